/*
 * Picks the slot table for a game connection, loading each machine's configuration the first time
 * its ID is asked for and keeping the result. Whichever table is chosen, its balance is then
 * brought level with the table used before it, so the player's money follows from machine to
 * machine.
 */
#include "tools/lobby_server/machine_tables.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/log.h"

namespace varemo::testserver {

// The shared table is held by reference and must outlive this object.
MachineTables::MachineTables(std::string folder, SlotTable::Settings settings, SlotTable& shared)
    : folder_(std::move(folder)), settings_(std::move(settings)), shared_(shared) {}

SlotTable& MachineTables::For(const std::string& gameId) {
  if (folder_.empty() || settings_.machine || !settings_.bets.empty()) return shared_;
  auto it = tables_.find(gameId);
  if (it == tables_.end()) {
    std::unique_ptr<SlotTable> table;
    // Only a plain number names a file: the id comes from the client's address.
    const bool number = !gameId.empty() && gameId.size() <= 9 &&
                        std::all_of(gameId.begin(), gameId.end(), [](char c) { return c >= '0' && c <= '9'; });
    // The path is put together for any ID, but the file is opened only when the ID passed the
    // digit check.
    const std::filesystem::path file = std::filesystem::path(folder_) / ("SlotGameConfig_" + gameId + ".json");
    std::string error = "no such machine";
    if (number) {
      if (std::ifstream in(file); in) {
        try {
          const auto config = nlohmann::json::parse(in, nullptr, true, true);
          if (auto machine = SlotMachineDraw::FromJson(config, &error)) {
            // Works on a copy: a machine set in settings_ itself would send every later call to
            // the shared table.
            SlotTable::Settings settings = settings_;
            settings.machine = std::move(machine);
            table = std::make_unique<SlotTable>(std::move(settings));
          }
        } catch (const nlohmann::json::exception& e) {
          error = std::string("not JSON: ") + e.what();
        }
      }
    }
    if (table) engine::log::Info("[TestServer] machine {} draws from {}", gameId, file.string());
    else engine::log::Info("[TestServer] machine {}: {}; its spins lose", number ? gameId : "?", error);
    // A failure is stored too, as null, so the file is not read or logged again for that ID.
    it = tables_.emplace(gameId, std::move(table)).first;
  }
  SlotTable& table = it->second ? *it->second : shared_;
  // Credits the difference, which may be negative: coming from 80 to a table holding 100 credits
  // -20. The first table taken keeps its own balance.
  if (last_ && last_ != &table) table.Credit(last_->Balance() - table.Balance());
  last_ = &table;
  return table;
}

}  // namespace varemo::testserver
