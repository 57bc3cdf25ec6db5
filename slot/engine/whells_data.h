#pragma once
// A panel record: the symbols of every cell with their awards, pins and logos, the win `Odd`, the
// multiplier, the gold reels and the feature bits. The local and designer panels of offline play
// and of the theme free games.
#include <cstdint>
#include <vector>

#include "engine/decimal.h"
#include "engine/fields.h"
#include "slot/engine/slot_enums.h"

/// The gold cells of one reel.
struct goldReelsItem {
  std::vector<int32_t> item;
  goldReelsItem() = default;
  /// An entry from a list.
  explicit goldReelsItem(std::vector<int32_t> values) : item(std::move(values)) {}
  /// Reads the record from data (an object {"item": [...]}).
  void ReadFields(engine::Fields& f) { f.Read("item", item); }
};

/// One panel.
struct WhellsData {
  /// Symbol IDs, row-major (cell = reel + reels x row).
  std::vector<int32_t> whell;
  /// Per-cell award values.
  std::vector<int32_t> award;
  /// Per-cell logos.
  std::vector<int32_t> logos;
  /// Pinned cells.
  std::vector<bool> pinning;
  /// The symbols whose award sprites show.
  std::vector<int32_t> awardspriteIndex;
  /// The winning lines (indices into the machine's paylines) and how many reels each covers.
  std::vector<int32_t> LinesID, LinesEnd;
  /// Theme data.
  std::vector<int32_t> powerReels;
  /// The win, in bets.
  double Odd = 0;
  /// The multiplier.
  int32_t MultiWild = 0;
  /// Gold cells per reel.
  std::vector<goldReelsItem> goldReels;
  /// The feature bits.
  uint32_t resultProcessType = 0;

  /// Reads the record from data.
  void ReadFields(engine::Fields& f) {
    f.Read("whell", whell);
    f.Read("award", award);
    f.Read("logos", logos);
    f.Read("pinning", pinning);
    f.Read("awardspriteIndex", awardspriteIndex);
    f.Read("LinesID", LinesID);
    f.Read("LinesEnd", LinesEnd);
    f.Read("powerReels", powerReels);
    f.Read("Odd", Odd);
    f.Read("MultiWild", MultiWild);
    f.Read("goldReels", goldReels);
    f.Read("ResultProcessType", resultProcessType);
  }
};

/// The local panels of one machine.
struct DemowhellsData {
  int32_t GameID = 0;
  std::vector<WhellsData> demowhells;
  /// Reads the record from data.
  void ReadFields(engine::Fields& f) {
    f.Read("GameID", GameID);
    f.Read("demowhells", demowhells);
  }
};
