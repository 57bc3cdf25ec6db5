#pragma once
// The slot tables of every machine the server knows: a game connection's bets go to the table of
// the machine its address names ("gameId"), drawn from that machine's configuration
// (SlotGameConfig_<id>.json in the script's machine folder). A script that scripts its own replies
// or names one machine keeps the single shared table, as does a machine without a readable
// configuration (logged once). The player has one wallet: a table taken up after another starts
// from the balance the other left.
#include <map>
#include <memory>
#include <string>

#include "tools/lobby_server/slot_table.h"

namespace varemo::testserver {

class MachineTables {
 public:
  /// `folder` empty: every bet goes to `shared`.
  MachineTables(std::string folder, SlotTable::Settings settings, SlotTable& shared);

  /// The table for the machine `gameId` names.
  SlotTable& For(const std::string& gameId);

 private:
  std::string folder_;
  SlotTable::Settings settings_;
  SlotTable& shared_;
  std::map<std::string, std::unique_ptr<SlotTable>> tables_;  // null: no configuration, the shared one
  SlotTable* last_ = nullptr;                                 // the table of the last connection
};

}  // namespace varemo::testserver
