#pragma once
// A slot machine's configuration (`SlotGameConfig`) and its bet table (`BetConfig`), read from
// the machine's JSON assets (assets/SlotConfig/). The loader checks the rules the engine relies
// on (no empty icon list, unique icon IDs per level, one reel-visibility entry per reel, every
// reel with a main-game symbol) and refuses an asset that breaks them with one error line.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fields.h"
#include "engine/math.h"
#include "slot/engine/slot_enums.h"
#include "slot/reels/reel_data.h"
#include "slot/session/slot_layers.h"

/// One step of a machine's way-game pay table.
struct WayGameIconScoreData {
  /// Editor name.
  std::string Name;
  /// Connected reels needed.
  int32_t ConnectCount = 0;
  /// The pay.
  float Reward = 0;
  /// Reads the record from machine data.
  void ReadFields(engine::Fields& f);
};

/// One symbol of one bet level.
struct SlotGameIconData {
  /// Symbol ID used in panels; unique within a level.
  int32_t ID = 0;
  /// Sort weight inside a reel group.
  int32_t Layer = 0;
  /// Editor name.
  std::string IconName;
  /// The symbol's kind.
  SlotIconType Type = SlotIconType::Normal;
  /// Where the symbol may appear, one entry per reel.
  std::vector<ReelShowType> ShowSetting;
  /// Editor data.
  bool WildReplase = false;
  /// Above 0 for the symbols that count toward anticipation.
  int32_t CallGameCount = 0;
  /// The symbol's image (sprite name); replaceable at run time.
  std::string SpriteIconNormal;
  /// The symbol's animated object (template path); replaceable at run time.
  std::string AnimatedIconObj;
  /// The win frame's kind, picture and animated object (template path), and its layer.
  IconFrameType PrizeFrameType = IconFrameType::Default;
  std::string SpritePrizeFrame, SpritePrizeFrameObj;
  SlotLayerType PrizeFrameLayer = SlotLayerType::L04_InnerFrame;
  /// The anticipation frame's kind, picture, animated object and layer, and its background.
  IconFrameType CallGameFrameType = IconFrameType::Default;
  std::string SpriteCallGameFrame, SpriteCallGameFrameObj;
  SlotLayerType CallGameFrameLayer = SlotLayerType::L04_InnerFrame;
  std::string SpriteCallGameBG;
  /// Editor note.
  std::string UpdateDate;
  /// Symbol flags.
  bool MultiWild = false, Lock = false, Extending = false;
  /// Display scale.
  float Magnification = 1;
  /// Way-game pays.
  std::vector<WayGameIconScoreData> WayGameScoreSetting;

  SlotGameIconData() = default;
  /// A symbol with `reelCount` reels of `None`.
  explicit SlotGameIconData(int reelCount)
      : ShowSetting(static_cast<size_t>(std::max(reelCount, 0)), ReelShowType::None) {}
  /// Trims or pads (with `None`) the reel-visibility list to exactly `reelCount` entries.
  void AdjustShowSetting(int reelCount);
  /// Reads the record from machine data.
  void ReadFields(engine::Fields& f);
};

/// The symbols of one bet level. A copy is a copy of its own; SlotGameIconSetting::Clone gives
/// another level the same list object, so an edit of one level's symbols shows in the other.
class SlotIconList {
 public:
  using Items = std::vector<SlotGameIconData>;
  SlotIconList() : items_(std::make_shared<Items>()) {}
  SlotIconList(std::initializer_list<SlotGameIconData> icons) : items_(std::make_shared<Items>(icons)) {}
  SlotIconList(const SlotIconList& other) : items_(std::make_shared<Items>(*other.items_)) {}
  SlotIconList& operator=(const SlotIconList& other) {
    if (this != &other) items_ = std::make_shared<Items>(*other.items_);
    return *this;
  }
  SlotIconList(SlotIconList&&) noexcept = default;
  SlotIconList& operator=(SlotIconList&&) noexcept = default;

  /// The same list object as `other` (the cloned level's).
  void ShareWith(const SlotIconList& other) { items_ = other.items_; }
  bool SharesWith(const SlotIconList& other) const { return items_ == other.items_; }

  Items& items() { return *items_; }
  const Items& items() const { return *items_; }
  Items::iterator begin() { return items_->begin(); }
  Items::iterator end() { return items_->end(); }
  Items::const_iterator begin() const { return items_->begin(); }
  Items::const_iterator end() const { return items_->end(); }
  size_t size() const { return items_->size(); }
  bool empty() const { return items_->empty(); }
  SlotGameIconData& front() { return items_->front(); }
  const SlotGameIconData& front() const { return items_->front(); }
  SlotGameIconData& operator[](size_t i) { return (*items_)[i]; }
  const SlotGameIconData& operator[](size_t i) const { return (*items_)[i]; }
  template <typename... Args>
  SlotGameIconData& emplace_back(Args&&... args) {
    return items_->emplace_back(std::forward<Args>(args)...);
  }
  void push_back(const SlotGameIconData& icon) { items_->push_back(icon); }

 private:
  std::shared_ptr<Items> items_;
};

/// The symbol set of one bet level.
struct SlotGameIconSetting {
  /// The bet level (counted from 0).
  int32_t LevelID = 0;
  /// The level's unit bet.
  int64_t UnitBet = 0;
  /// Editor name.
  std::string LevelName;
  /// The level's symbols, in configuration order.
  SlotIconList NormalIcons;

  SlotGameIconSetting() = default;
  /// A set for `levelID` with no symbols.
  explicit SlotGameIconSetting(int32_t levelID) : LevelID(levelID) {}
  /// "<Level ID:{LevelID}>{LevelName}".
  std::string Title() const;
  /// Sets the level.
  void SetLevelID(int32_t levelID) { LevelID = levelID; }
  /// A set for another level with the same unit bet and name and the same symbol list object.
  SlotGameIconSetting Clone(int32_t levelID) const;
  /// Reads the record from machine data.
  void ReadFields(engine::Fields& f);
};

/// A feature entry's condition (data only).
struct SlotProcessCondition {
  /// How the condition is met.
  SlotProcessTriggerType TriggerType = SlotProcessTriggerType::OnSelectedReel;
  /// The symbol that triggers.
  int32_t TriggerIconID = 0;
  /// How many are needed.
  int32_t TriggerCount = 0;
  /// The reels that count, one entry per reel.
  std::vector<bool> OrderReels;
  /// Trims or pads (with false) `OrderReels` to `newReelCount` entries.
  void AdjustConditionReelCount(int newReelCount);
  /// Reads the record from machine data.
  void ReadFields(engine::Fields& f);
};

/// One feature of the result chain.
struct SlotGameProcessData {
  /// Editor ID.
  int32_t ID = 0;
  /// Seconds before the feature's layout is shown.
  float Delay = 0;
  /// Which handler the entry creates.
  SlotProcessType Type = SlotProcessType::LowPay;
  /// The entry's condition.
  std::optional<SlotProcessCondition> Condition;
  /// The layout template's resource path; empty: none.
  std::string LayoutObject;

  SlotGameProcessData() = default;
  /// An entry whose condition has `reelCount` reels.
  explicit SlotGameProcessData(int reelCount);
  /// Forwards to the condition when there is one.
  void AdjustConditionReelCount(int newReelCount);
  /// Reads the record from machine data.
  void ReadFields(engine::Fields& f);
};

/// One bet option (data only).
struct BetOption {
  int32_t BetOptionID = 0;
  std::string OptionName;
  int64_t Bet = 0;
  int64_t MoneyLimit = 0;
  /// Reads the record from machine data.
  void ReadFields(engine::Fields& f);
};

/// The bet amounts of one level.
struct BetValueData {
  /// The level the amounts belong to, counted from 1.
  int32_t Threadhold = 0;
  /// The amounts, ascending.
  std::vector<double> BetMoneyLevels;
  /// Reads the record from machine data.
  void ReadFields(engine::Fields& f);
};

/// The bet rows of one currency.
struct CurrencyBetData {
  /// The currency code ("GCN", "SCN"); compared without regard to case.
  std::string currency;
  /// The rows, level after level.
  std::vector<BetValueData> BetDatas;
  /// Reads the record from machine data.
  void ReadFields(engine::Fields& f);
};

/// A machine's bet table.
struct BetConfig {
  /// Bet amounts are shown as integers.
  bool IsBetMoneyInt = false;
  /// -1: the ladder spans every level; k >= 0: the fixed row k.
  int32_t DefaultDataIndex = -1;
  /// One entry per currency.
  std::vector<CurrencyBetData> currencyBetDatas;

  /// The entry of `currency` (case ignored), else the first entry; null when there is none.
  const CurrencyBetData* FindCurrency(std::string_view currency) const;
  /// Reads the record from machine data.
  void ReadFields(engine::Fields& f);
  /// Loads and checks a bet table asset; null (one error line) when it is missing or broken.
  static std::shared_ptr<BetConfig> Load(std::string_view resourcePath);
};

/// One reel of a payline: which rows (top first) the line passes.
struct ReelData {
  std::vector<bool> Cells;
  ReelData() = default;
  explicit ReelData(int cellCount) : Cells(static_cast<size_t>(cellCount > 0 ? cellCount : 0), false) {}
  /// Reads the record from machine data.
  void ReadFields(engine::Fields& f) { f.Read("Cells", Cells); }
};

/// One payline of a machine.
struct LineShapeData {
  int32_t LineID = 0, StartPoint = 0, EndPoint = 0;
  std::vector<ReelData> Reels;
  std::string ShapeSprite;
  engine::Color FrameColor{1, 1, 1, 1}, LineColor{1, 1, 1, 1};
  LineShapeData() = default;
  explicit LineShapeData(std::vector<ReelData> reelDatas) : Reels(std::move(reelDatas)) {}
  /// Reads the record from machine data; "Rows" ([row per reel]) is a short form of "Reels".
  void ReadFields(engine::Fields& f);
};

/// The size of a machine's reel frame and its object.
struct SlotFrameSizeData {
  float ReelFrameWidth = 0, ReelFrameHeight = 0;
  std::string FrameObject;
  /// Reads the record from machine data.
  void ReadFields(engine::Fields& f) {
    f.Read("ReelFrameWidth", ReelFrameWidth);
    f.Read("ReelFrameHeight", ReelFrameHeight);
    f.Read("FrameObject", FrameObject);
  }
};

/// The paylines of a machine.
struct SlotLine {
  std::vector<LineShapeData> LineDatas;
  /// Reads the record from machine data.
  void ReadFields(engine::Fields& f) { f.Read("LineDatas", LineDatas); }
};

/// A machine's configuration.
struct SlotGameConfig {
  /// The machine's number.
  int32_t SlotGameID = 0;
  /// The bet table.
  std::shared_ptr<const BetConfig> BetConfig;
  /// How wins are evaluated.
  SlotGameType GameType = SlotGameType::LineGame;
  /// Sizes, templates and effects of the reel area.
  SlotGameLayoutData LayoutData;
  /// The reel frame.
  SlotFrameSizeData SizeData;
  /// x: cells per reel (rows), y: reels.
  engine::Vec2 Cell_Reel{3, 5};
  /// Number of paylines.
  int32_t LineCount = 0;
  /// The paylines.
  SlotLine Lines;
  /// Bet options (data only).
  std::vector<BetOption> BetOptions;
  /// Symbol sets by bet level.
  std::vector<SlotGameIconSetting> IconSetting{SlotGameIconSetting(0)};
  /// The panel shown before the first spin.
  std::vector<int32_t> DefaultIcons;
  /// The features of the result chain.
  std::vector<SlotGameProcessData> ProcessSetting;
  /// The spin-area buttons' art, matched by name by the skin loader.
  std::vector<SpinButtonLayoutData> SpinButtonSetting;
  /// Per-reel motion settings.
  std::vector<ReelLayoutData> ReelSetting;

  /// Rows per reel (x truncated).
  int Rows() const { return static_cast<int>(Cell_Reel.x); }
  /// Number of reels (y truncated).
  int Reels() const { return static_cast<int>(Cell_Reel.y); }
  /// Sets every symbol's visibility on every reel to the main game.
  void ResetIcon();
  /// Reads the record from machine data (the bet table is a resource path, loaded by Load).
  void ReadFields(engine::Fields& f);
  /// The rule the configuration breaks, or nullopt when it is sound.
  std::optional<std::string> Check() const;
  /// Loads and checks a configuration asset and its bet table; null (one error line) when broken.
  static std::shared_ptr<SlotGameConfig> Load(std::string_view resourcePath);
  /// The resource path of machine `slotGameID`'s configuration ("SlotConfig/SlotGameConfig_111").
  static std::string AssetPath(int32_t slotGameID);
};
