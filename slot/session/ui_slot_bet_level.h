#pragma once
// The bet-level panel of a slot scene: the player looks at the machine's levels (each level's
// first bet and the pay of its four highlighted symbols, which switch to big-odd pictures as the
// level rises) and picks one; closing the panel applies the pick through the session's bet
// ladder (a level request behind the mask, then the level's first bet). UISlotBetLevelForPirates
// is a four-level variant that shows level after level by itself until the player picks one.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

/// Holds the level enumeration of the bet-level panel.
class UISlotBetLevelData : public engine::Component {
 public:
  /// The game levels, counted from 0.
  enum class Level : int32_t { level1 = 0, level2 = 1, level3 = 2, level4 = 3, level5 = 4 };
};

/// The pay of one highlighted symbol for 5, 4 and 3 of a kind, in that order.
struct FafafaIconBetData {
  std::vector<std::string> Data;
  /// Reads the record from scene data.
  void ReadFields(engine::Fields& f);
};

/// The picture variant (0 normal, 1 big odd) of each highlighted symbol at a level of the base
/// panel; all normal for a number outside 0..4.
std::array<int32_t, 4> BetLevelIndexs(int32_t level);
/// The same for the four-level variant.
std::array<int32_t, 4> PiratesBetLevelIndexs(int32_t level);
/// The pay-table text of one symbol: "5 - a \n4 - b \n3 - c".
std::string BetLevelOddText(const FafafaIconBetData& odds);

/// The bet-level panel ("UISlotBetLevel" in scene data; the scene object bears the same name).
class UISlotBetLevel : public engine::Component {
 public:
  using Level = UISlotBetLevelData::Level;

  // ---- scene data ----
  /// The level toggles (one group) and the toggles that pick a level and stop the cycling.
  std::array<engine::Handle<engine::ui::Toggle>, 5> toggle_Level, toggle_Level_Stop;
  /// The variant's cycling order.
  std::vector<engine::Handle<engine::ui::Toggle>> toggles;
  /// The four highlighted symbols, the optional ones refreshed on close, the item icons.
  std::array<engine::Handle<engine::ui::Image>, 4> images, images_Active_goid, itemIcon;
  /// Per highlighted symbol: [0] the normal picture, [1] the big-odd picture ("Atlas/Sprite").
  std::array<std::vector<std::string>, 4> sprites;
  /// Per highlighted symbol: shown while its big-odd picture is used.
  std::vector<engine::Handle<engine::GameObject>> bigOddObjEffect;
  /// The first bet of each level, and the pay table of each highlighted symbol.
  std::vector<engine::Handle<engine::ui::Text>> bet_Texts, oddTexts;
  /// The odds of each level, one entry per highlighted symbol.
  std::array<std::vector<FafafaIconBetData>, 5> levelOdds;
  engine::Handle<engine::ui::Button> buttonClose;

  // ---- state ----
  std::array<int32_t, 4> indexs{0, 0, 0, 0};
  std::vector<FafafaIconBetData> currentOdds;
  int32_t _currentLevelID = 0;
  int32_t _currentSelectedLevelID = 0;
  bool _isInitLevel = false;
  int32_t currenyType = 0;

  /// Shows `level` in the panel.
  virtual void SelectLevel(Level level);
  /// Applies the shown level (or only hides the panel when it is the one in force).
  virtual void ChangeLevelOnClose();
  /// The close button.
  virtual void CloseBetLevelPanel();
  /// Shows the panel (the scene's bet-level button).
  void OpenBetLevelPanel();
  /// "UpdaetItemIcon": the level's picture variants, odds and item icons.
  void UpdaetItemIcon(const std::string& s, const engine::Boxed& o);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnEnable() override;
  void Start() override;
  /// Wires the buttons and toggles.
  void WireWidgets();
  /// The steps of each showing.
  void OnPanelOpen();
  /// Sets a picture from its "Atlas/Sprite" name.
  static void SetPicture(engine::ui::Image* image, const std::vector<std::string>& names, int32_t variant);
  /// The picture variants and odds of a level (base panel: its table).
  virtual std::array<int32_t, 4> IndexsOf(int32_t level) const { return BetLevelIndexs(level); }

 private:
  engine::ScopedConnection itemIcon_;
  bool wired_ = false;
};

/// The four-level variant that cycles through its levels ("UISlotBetLevelForPirates").
class UISlotBetLevelForPirates : public UISlotBetLevel {
 public:
  void SelectLevel(Level level) override;
  void CloseBetLevelPanel() override;

 protected:
  void Start() override;
  std::array<int32_t, 4> IndexsOf(int32_t level) const override { return PiratesBetLevelIndexs(level); }

 private:
  engine::Routine SwitchOnAfter(engine::Handle<engine::ui::Toggle> toggle, float seconds);
};
