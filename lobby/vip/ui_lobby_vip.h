#pragma once
// The VIP panels of the scene "Lobby_Vip_V2". UILobbyVip_v2 (the one the hub opens) shows the
// gold and silver ladders (level, experience towards the next level, a progress bar) and the
// table of every level with its conditions and rewards, read from a JSON asset. UILobbyVip is
// the older single-ladder view with level icons and toggles.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/scene_data.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/ui/stackable_ui.h"

/// One row of the level table (texts shown as they are).
struct VIPData {
  std::string _level, _goldConditions, _goldReward, _silverConditions, _silverReward;
  void ReadFields(engine::Fields& fields);
};

/// The level table asset.
struct VIPDataModel {
  std::vector<VIPData> _dataList;
  void ReadFields(engine::Fields& fields);
  /// Reads the table from JSON text; an empty table (and one error line) when it does not read.
  static VIPDataModel FromJson(const std::string& text, const std::string& where);
};

/// A row of the level table.
class UIVipObject : public engine::Component {
 public:
  VIPData _data;
  engine::Handle<engine::ui::Text> _level, _goldConditions, _goldReward, _silverConditions, _silverReward;
  /// Shows a row.
  void Init(const VIPData& data);
  void ReadFields(engine::Fields& fields) override;
};

/// One ladder's widgets.
struct VIPSliderData {
  engine::Handle<engine::ui::Text> _vipLVTop, _vipLV, _expCurrent, _expNext;
  engine::Handle<engine::ui::Slider> _bar;
  void ReadFields(engine::Fields& fields);
};

/// The level progress of a ladder: (exp - start) / (next - start), 0 bounds read as 1 and a
/// divisor of 0 or less as 1, in single precision.
float VipLevelProgress(int64_t start, int64_t next, int64_t exp);

/// The VIP panel with both ladders and the level table.
class UILobbyVip_v2 : public StackableUIBase {
 public:
  VIPSliderData _gold, _silver;
  /// Resource path of the level table (JSON).
  std::string _json;
  /// Parent of the rows and the row template (with a UIVipObject).
  engine::Handle<engine::GameObject> _vipContent;
  engine::TemplateRef _vipObj;
  /// The table read.
  std::vector<VIPData> _vipDataList;

  std::string UIName() const override { return "Lobby_Vip_V2"; }
  void UpdateUI() override;
  /// Redraws both ladders from the account store.
  void UIPlayerInfo(const std::string& s, const engine::Boxed& o);
  /// Builds the level table.
  void InitVIPList();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::ScopedConnection _playerInfo;
  bool _built = false;
};

/// The older single-ladder VIP view.
class UILobbyVip : public StackableUIBase {
 public:
  engine::Handle<engine::ui::Text> _currentPoints, _nextPoints, _perPoints;
  engine::Handle<engine::ui::Slider> _perPointsBar;
  /// Icons of the current and next level.
  engine::Handle<engine::GameObject> _currentVIPIcon, _nextVIPIcon;
  /// Sprite paths per level, index 0 for level 1.
  std::vector<std::string> _vipIcon;
  /// Toggle per level, index 0 for level 1.
  std::vector<engine::Handle<engine::ui::Toggle>> _toggles;
  float currentPoints = 0, nextPoints = 0;
  int32_t VIPLevel = 1;

  /// The icon indices shown last (current, next).
  int32_t CurrentIconIndex() const { return _currentIcon; }
  int32_t NextIconIndex() const { return _nextIcon; }

  std::string UIName() const override { return "Lobby_Vip_V2"; }
  void UpdateUI() override;
  /// Shows a level with its experience and the next threshold.
  void SetVIP(int32_t Level, float currentPoints, float nextPoints);
  /// Shows the designer's test values.
  void ToolsTest() { SetVIP(VIPLevel, currentPoints, nextPoints); }
  /// The percentage text of a fraction rounded to two decimals (halves to even), printed with
  /// the rounded fraction's own decimal places ("50.0", "57.00"); "0" for a threshold of 0.
  static std::string PercentText(float current, float next, float* fraction = nullptr);

  void ReadFields(engine::Fields& fields) override;

 private:
  int32_t _currentIcon = -1, _nextIcon = -1;
};
