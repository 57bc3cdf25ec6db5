#pragma once
// The local spin source of offline play: panels prepared per machine, one drawn at random per
// spin, and the two debug events that choose the next panel (by number, or a built-in panel that
// triggers a chosen feature). The debug events act only offline and check their numbers.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/random.h"
#include "slot/engine/bet_result_data.h"
#include "slot/engine/whells_data.h"

/// Offline panels and the debug choices of one slot session.
class DemoSpinSource {
 public:
  /// The machines' panels.
  std::vector<DemowhellsData> demowhellsData;
  /// The next spin uses `whellsData` as prepared.
  bool demofreegame = false;
  /// The current local panel.
  WhellsData whellsData;

  /// Loads the panels of every machine from a resource ("SlotConfig/DemoWhells"); false (one
  /// error line) when missing or broken.
  bool Load(std::string_view resourcePath);
  /// The next local panel for `machine`: the prepared one once after a debug event, else a random
  /// entry of the machine's list; an empty panel with an error line when it has none.
  WhellsData GetWhellData(int32_t machine);
  /// "SetDemoWhells": the panel at number `text` of the machine's list for the next spin. Refused
  /// (with a warning, nothing changed) online, for a text that is not an integer, and out of range.
  bool SetDemoWhells(std::string_view text, int32_t machine, bool online);
  /// "SetDemoFreeGame": the built-in panel of mode "FG", "BG", "AG" or "JP" for `machine` for the
  /// next spin. Refused online; ">>> 無對應模式" for a mode the machine lacks.
  bool SetDemoFreeGame(std::string_view mode, int32_t machine, bool online);

  /// The local result of a panel: its symbols, logos, awards, win (`Odd`), bet 1 and bits.
  static std::shared_ptr<BetResultData> ToResult(const WhellsData& panel);

 private:
  const std::vector<WhellsData>* PanelsOf(int32_t machine) const;
};
