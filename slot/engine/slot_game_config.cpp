/*
 * Builds a machine's configuration and its bet table from JSON assets, and hands out only complete
 * ones. Each Load fetches the JSON, lets ReadAsset run the ReadFields methods down through the
 * nested records, then applies its rules and returns null after logging if one fails.
 * SlotGameConfig::Load runs Check before it follows the BetConfig path, so the bet table is loaded
 * only for a machine whose own data passed. The remaining methods resize, clone or look up parts
 * of the loaded records.
 */
#include "slot/engine/slot_game_config.h"

#include <cctype>
#include <set>

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/resources.h"

namespace {

// Equal length is tested first so that one index serves both strings. The casts to unsigned char
// are required because toupper is undefined for negative char values.
bool SameCode(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Reads a whole asset's top-level object with a reader named after the file; true when no field
// was of the wrong kind.
template <class T>
bool ReadAsset(const nlohmann::json& data, const std::string& file, const char* typeName, T& out) {
  // The context keeps a pointer to this set, so it must outlive the reader. Being still empty
  // after reading is the success test; on failure out may be partly filled, and the callers
  // discard it.
  std::set<std::string> reported;
  engine::FieldContext ctx{file, "", typeName, nullptr, nullptr, &reported};
  engine::Fields fields(data, ctx);
  out.ReadFields(fields);
  return reported.empty();
}

}  // namespace

void LineShapeData::ReadFields(engine::Fields& f) {
  f.Read("LineID", LineID);
  f.Read("StartPoint", StartPoint);
  f.Read("EndPoint", EndPoint);
  f.Read("Reels", Reels);
  std::vector<int32_t> rows;
  // Read after "Reels" so that the short form replaces the long one when the data has both.
  if (f.Read("Rows", rows)) {
    Reels.clear();
    for (int32_t row : rows) {
      ReelData reel(3);
      // A reel starts with 3 cells and grows only for deeper rows: row 1 gives {false, true,
      // false}, row 4 gives five cells with the last set. The size is cast to a signed type so
      // that a negative row compares as negative; it then leaves the reel with no cell marked.
      if (row >= static_cast<int32_t>(reel.Cells.size())) reel.Cells.resize(static_cast<size_t>(row) + 1, false);
      if (row >= 0) reel.Cells[static_cast<size_t>(row)] = true;
      Reels.push_back(std::move(reel));
    }
  }
  f.Read("ShapeSprite", ShapeSprite);
  f.Read("FrameColor", FrameColor);
  f.Read("LineColor", LineColor);
}

void WayGameIconScoreData::ReadFields(engine::Fields& f) {
  f.Read("Name", Name);
  f.Read("ConnectCount", ConnectCount);
  f.Read("Reward", Reward);
}

// Existing entries keep their values and only the tail changes. Clamping at 0 stops a negative
// count from turning into a huge size.
void SlotGameIconData::AdjustShowSetting(int reelCount) {
  ShowSetting.resize(static_cast<size_t>(std::max(reelCount, 0)), ReelShowType::None);
}

// The quoted keys have to match the asset's spelling, "WildReplase" included, so renaming a C++
// field must not change its key.
void SlotGameIconData::ReadFields(engine::Fields& f) {
  f.Read("ID", ID);
  f.Read("Layer", Layer);
  f.Read("IconName", IconName);
  f.Read("Type", Type);
  f.Read("ShowSetting", ShowSetting);
  f.Read("WildReplase", WildReplase);
  f.Read("CallGameCount", CallGameCount);
  f.Read("SpriteIconNormal", SpriteIconNormal);
  f.Read("AnimatedIconObj", AnimatedIconObj);
  f.Read("PrizeFrameType", PrizeFrameType);
  f.Read("SpritePrizeFrame", SpritePrizeFrame);
  f.Read("SpritePrizeFrameObj", SpritePrizeFrameObj);
  f.Read("PrizeFrameLayer", PrizeFrameLayer);
  f.Read("CallGameFrameType", CallGameFrameType);
  f.Read("SpriteCallGameFrame", SpriteCallGameFrame);
  f.Read("SpriteCallGameFrameObj", SpriteCallGameFrameObj);
  f.Read("CallGameFrameLayer", CallGameFrameLayer);
  f.Read("SpriteCallGameBG", SpriteCallGameBG);
  f.Read("UpdateDate", UpdateDate);
  f.Read("MultiWild", MultiWild);
  f.Read("Lock", Lock);
  f.Read("Extending", Extending);
  f.Read("Magnification", Magnification);
  f.Read("WayGameScoreSetting", WayGameScoreSetting);
}

std::string SlotGameIconSetting::Title() const { return fmt::format("<Level ID:{}>{}", LevelID, LevelName); }

SlotGameIconSetting SlotGameIconSetting::Clone(int32_t levelID) const {
  SlotGameIconSetting copy(levelID);
  copy.UnitBet = UnitBet;
  copy.LevelName = LevelName;
  // Plain assignment of the list would copy the icons; ShareWith is what makes both levels use one
  // list object.
  copy.NormalIcons.ShareWith(NormalIcons);
  return copy;
}

void SlotGameIconSetting::ReadFields(engine::Fields& f) {
  f.Read("LevelID", LevelID);
  f.Read("UnitBet", UnitBet);
  f.Read("LevelName", LevelName);
  // Fills the list object in place, so reading into a set that shares its list also changes the
  // other level.
  f.Read("NormalIcons", NormalIcons.items());
}

void SlotProcessCondition::AdjustConditionReelCount(int newReelCount) {
  OrderReels.resize(static_cast<size_t>(std::max(newReelCount, 0)), false);
}

void SlotProcessCondition::ReadFields(engine::Fields& f) {
  f.Read("TriggerType", TriggerType);
  f.Read("TriggerIconID", TriggerIconID);
  f.Read("TriggerCount", TriggerCount);
  f.Read("OrderReels", OrderReels);
}

// Starts with a condition present, unlike the default constructor, because there must be one to
// hold the reel flags.
SlotGameProcessData::SlotGameProcessData(int reelCount) : Condition(SlotProcessCondition{}) {
  Condition->AdjustConditionReelCount(reelCount);
}

void SlotGameProcessData::AdjustConditionReelCount(int newReelCount) {
  if (Condition) Condition->AdjustConditionReelCount(newReelCount);
}

void SlotGameProcessData::ReadFields(engine::Fields& f) {
  f.Read("ID", ID);
  f.Read("Delay", Delay);
  f.Read("Type", Type);
  // The condition is read into a local and stored only if the read succeeds, so an absent or
  // unreadable one leaves the previous value, normally none.
  if (f.Has("Condition")) {
    SlotProcessCondition condition;
    if (f.Read("Condition", condition)) Condition = condition;
  }
  f.Read("LayoutObject", LayoutObject);
}

void BetOption::ReadFields(engine::Fields& f) {
  f.Read("BetOptionID", BetOptionID);
  f.Read("OptionName", OptionName);
  f.Read("Bet", Bet);
  f.Read("MoneyLimit", MoneyLimit);
}

void BetValueData::ReadFields(engine::Fields& f) {
  f.Read("Threadhold", Threadhold);
  f.Read("BetMoneyLevels", BetMoneyLevels);
}

void CurrencyBetData::ReadFields(engine::Fields& f) {
  f.Read("currency", currency);
  f.Read("BetDatas", BetDatas);
}

// An unknown currency falls back to the first entry, so a non-null result need not match the code
// asked for. The pointer refers into currencyBetDatas and is valid while that vector is unchanged.
const CurrencyBetData* BetConfig::FindCurrency(std::string_view currency) const {
  for (const CurrencyBetData& entry : currencyBetDatas)
    if (SameCode(entry.currency, currency)) return &entry;
  return currencyBetDatas.empty() ? nullptr : &currencyBetDatas.front();
}

void BetConfig::ReadFields(engine::Fields& f) {
  f.Read("IsBetMoneyInt", IsBetMoneyInt);
  f.Read("DefaultDataIndex", DefaultDataIndex);
  f.Read("currencyBetDatas", currencyBetDatas);
}

// The checks run from general to specific: field kinds, at least one currency, the amounts of each
// currency, then the fixed row. The first failure logs and returns null, so a returned table
// satisfies them all.
std::shared_ptr<BetConfig> BetConfig::Load(std::string_view resourcePath) {
  const std::string file(resourcePath);
  std::optional<nlohmann::json> data = engine::Resources::LoadJson(resourcePath);
  if (!data) {
    engine::log::Error("BetConfig {}: missing or not JSON", file);
    return nullptr;
  }
  auto config = std::make_shared<BetConfig>();
  if (!ReadAsset(*data, file, "BetConfig", *config)) {
    engine::log::Error("BetConfig {}: refused (a field has the wrong kind)", file);
    return nullptr;
  }
  if (config->currencyBetDatas.empty()) {
    engine::log::Error("BetConfig {}: refused (no currency entry)", file);
    return nullptr;
  }
  // Set by the first currency and required of the rest. If its rows hold 3 and 2 amounts, every
  // currency must total 5, though the split over rows may differ.
  size_t expected = 0;
  for (size_t c = 0; c < config->currencyBetDatas.size(); ++c) {
    size_t count = 0;
    for (const BetValueData& row : config->currencyBetDatas[c].BetDatas) {
      count += row.BetMoneyLevels.size();
      for (size_t i = 1; i < row.BetMoneyLevels.size(); ++i)
        if (!(row.BetMoneyLevels[i - 1] < row.BetMoneyLevels[i])) {
          engine::log::Error("BetConfig {}: refused (amounts of level {} not ascending)", file, row.Threadhold);
          return nullptr;
        }
    }
    if (c == 0) expected = count;
    if (count == 0 || count != expected) {
      engine::log::Error("BetConfig {}: refused (currency {} holds {} amounts, expected {})", file,
                         config->currencyBetDatas[c].currency, count, expected);
      return nullptr;
    }
  }
  // Negative values skip this check. The tests below run left to right, so each index is known to
  // be in range before the next expression uses it.
  if (config->DefaultDataIndex >= 0) {
    const auto k = static_cast<size_t>(config->DefaultDataIndex);
    if (k >= config->currencyBetDatas.size() || k >= config->currencyBetDatas[k].BetDatas.size() ||
        config->currencyBetDatas[k].BetDatas[k].BetMoneyLevels.empty()) {
      engine::log::Error("BetConfig {}: refused (fixed row {} does not exist)", file, k);
      return nullptr;
    }
  }
  return config;
}

// Overwrites existing entries without changing the list lengths, so an icon with no entries stays
// that way.
void SlotGameConfig::ResetIcon() {
  for (SlotGameIconSetting& set : IconSetting)
    for (SlotGameIconData& icon : set.NormalIcons)
      std::fill(icon.ShowSetting.begin(), icon.ShowSetting.end(), ReelShowType::NG);
}

void SlotGameConfig::ReadFields(engine::Fields& f) {
  f.Read("SlotGameID", SlotGameID);
  f.Read("GameType", GameType);
  f.Read("LayoutData", LayoutData);
  f.Read("SizeData", SizeData);
  f.Read("Cell_Reel", Cell_Reel);
  f.Read("LineCount", LineCount);
  f.Read("Lines", Lines);
  f.Read("BetOptions", BetOptions);
  f.Read("IconSetting", IconSetting);
  f.Read("DefaultIcons", DefaultIcons);
  f.Read("ProcessSetting", ProcessSetting);
  f.Read("SpinButtonSetting", SpinButtonSetting);
  f.Read("ReelSetting", ReelSetting);
}

// Returns the first broken rule as text for the log. The order matters: the grid must be positive
// before reels sizes a vector, and each icon's entry count is verified before the loop indexes it.
std::optional<std::string> SlotGameConfig::Check() const {
  const int reels = Reels(), rows = Rows();
  if (reels <= 0 || rows <= 0) return fmt::format("cell grid {}x{} is empty", rows, reels);
  if (IconSetting.empty()) return std::string("no icon setting");
  std::set<int32_t> levels;
  for (const SlotGameIconSetting& set : IconSetting) {
    if (!levels.insert(set.LevelID).second) return fmt::format("level {} is set twice", set.LevelID);
    if (set.NormalIcons.empty()) return fmt::format("level {} has an empty icon list", set.LevelID);
    std::set<int32_t> ids;
    // One flag per reel, set by any NG or FGNG icon. A reel with only FG icons is refused, since
    // the main-game draw would have nothing to pick. Free-game lists are not checked and may be
    // empty.
    std::vector<bool> reelHasMainGameIcon(static_cast<size_t>(reels), false);
    for (const SlotGameIconData& icon : set.NormalIcons) {
      if (!ids.insert(icon.ID).second) return fmt::format("level {} has icon ID {} twice", set.LevelID, icon.ID);
      if (icon.ShowSetting.size() != static_cast<size_t>(reels))
        return fmt::format("level {} icon {} has {} reel entries for {} reels", set.LevelID, icon.ID,
                           icon.ShowSetting.size(), reels);
      for (int k = 0; k < reels; ++k) {
        const ReelShowType show = icon.ShowSetting[static_cast<size_t>(k)];
        if (show == ReelShowType::NG || show == ReelShowType::FGNG) reelHasMainGameIcon[static_cast<size_t>(k)] = true;
      }
    }
    for (int k = 0; k < reels; ++k)
      if (!reelHasMainGameIcon[static_cast<size_t>(k)])
        return fmt::format("level {} has no main-game icon on reel {}", set.LevelID, k);
  }
  // An absent panel is allowed, but a given one must fill the grid: 15 cells for 5 reels of 3
  // rows.
  if (!DefaultIcons.empty() && DefaultIcons.size() != static_cast<size_t>(reels * rows))
    return fmt::format("default panel has {} cells for {}", DefaultIcons.size(), reels * rows);
  return std::nullopt;
}

std::shared_ptr<SlotGameConfig> SlotGameConfig::Load(std::string_view resourcePath) {
  const std::string file(resourcePath);
  std::optional<nlohmann::json> data = engine::Resources::LoadJson(resourcePath);
  if (!data) {
    engine::log::Error("SlotGameConfig {}: missing or not JSON", file);
    return nullptr;
  }
  auto config = std::make_shared<SlotGameConfig>();
  // Drops the default level 0 set, which has no icons, so an asset that supplies no sets is
  // refused as having no icon setting.
  config->IconSetting.clear();
  if (!ReadAsset(*data, file, "SlotGameConfig", *config)) {
    engine::log::Error("SlotGameConfig {}: refused (a field has the wrong kind)", file);
    return nullptr;
  }
  if (std::optional<std::string> fault = config->Check()) {
    engine::log::Error("SlotGameConfig {}: refused ({})", file, *fault);
    return nullptr;
  }
  std::string betPath;
  // A missing key and a value that is not a string both leave the path empty and meet the same
  // refusal.
  if (auto it = data->find("BetConfig"); it != data->end() && it->is_string()) betPath = it->get<std::string>();
  if (betPath.empty()) {
    engine::log::Error("SlotGameConfig {}: refused (no BetConfig)", file);
    return nullptr;
  }
  // The leading :: is needed because the member named BetConfig hides the type inside this class.
  std::shared_ptr<::BetConfig> bet = ::BetConfig::Load(betPath);
  if (!bet) {
    engine::log::Error("SlotGameConfig {}: refused (its BetConfig {} is broken)", file, betPath);
    return nullptr;
  }
  // Stored as a pointer to const, so users of the configuration can read the bet table but not
  // change it.
  config->BetConfig = std::move(bet);
  return config;
}

// The path has no file extension and is in the form Load passes on to engine::Resources.
std::string SlotGameConfig::AssetPath(int32_t slotGameID) {
  return fmt::format("SlotConfig/SlotGameConfig_{}", slotGameID);
}
