/*
 * Fills the lobby's VIP panels from the figures held in PlayerAccountData. UILobbyVip_v2 builds
 * one row per entry of a JSON table: the text becomes a VIPDataModel, and each VIPData in it is
 * handed to a UIVipObject on a fresh copy of the row template. Its gold and silver sliders are
 * redrawn on UpdateUI and whenever the player-info trigger fires. UILobbyVip builds no rows:
 * UpdateUI turns the level text into a number, and SetVIP derives the toggle, icons, bar and
 * percentage from it.
 */
#include "lobby/vip/ui_lobby_vip.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/format.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/scene_loading.h"

using Zolv::Varemo::DataStructure::PlayerAccountData;

// ---- table -------------------------------------------------------------------------------

void VIPData::ReadFields(engine::Fields& fields) {
  fields.Read("_level", _level);
  fields.Read("_goldConditions", _goldConditions);
  fields.Read("_goldReward", _goldReward);
  fields.Read("_silverConditions", _silverConditions);
  fields.Read("_silverReward", _silverReward);
}

void VIPDataModel::ReadFields(engine::Fields& fields) { fields.Read("_dataList", _dataList); }

// Parses without exceptions and accepts comments in the JSON. A syntax error or a root that is not
// an object is logged and gives an empty model, so the caller sees a table with no rows instead of
// a failure. The root has to be an object because the fields are looked up by key.
VIPDataModel VIPDataModel::FromJson(const std::string& text, const std::string& where) {
  VIPDataModel model;
  nlohmann::json data = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (data.is_discarded() || !data.is_object()) {
    engine::log::Error("[UILobbyVip_v2] the VIP table {} is not a JSON object", where);
    return model;
  }
  engine::FieldContext context;
  context.file = where;
  engine::Fields fields(data, context);
  model.ReadFields(fields);
  return model;
}

// The keys match those of VIPData, but here they name the labels that show the values, not the
// values themselves.
void UIVipObject::ReadFields(engine::Fields& fields) {
  fields.Read("_level", _level);
  fields.Read("_goldConditions", _goldConditions);
  fields.Read("_goldReward", _goldReward);
  fields.Read("_silverConditions", _silverConditions);
  fields.Read("_silverReward", _silverReward);
}

// Keeps a copy of the row and writes its texts to the labels unchanged; a label that does not
// resolve is skipped.
void UIVipObject::Init(const VIPData& data) {
  _data = data;
  auto set = [](engine::Handle<engine::ui::Text>& t, const std::string& v) {
    if (engine::ui::Text* text = t.Get()) text->SetText(v);
  };
  set(_level, data._level);
  set(_goldConditions, data._goldConditions);
  set(_goldReward, data._goldReward);
  set(_silverConditions, data._silverConditions);
  set(_silverReward, data._silverReward);
}

void VIPSliderData::ReadFields(engine::Fields& fields) {
  fields.Read("_vipLVTop", _vipLVTop);
  fields.Read("_vipLV", _vipLV);
  fields.Read("_expCurrent", _expCurrent);
  fields.Read("_expNext", _expNext);
  fields.Read("_bar", _bar);
}

// Share of the way from `start` to `next`. With start 100, next 300 and exp 150 it gives 50 / 200
// = 0.25. The result is not limited to 0..1: exp below start gives a negative value, exp above
// next more than 1.
float VipLevelProgress(int64_t start, int64_t next, int64_t exp) {
  // A zero bound counts as 1, so start 0, next 101 and exp 51 give 50 / 100 = 0.5.
  if (start == 0) start = 1;
  if (next == 0) next = 1;
  float divisor = static_cast<float>(next - start);
  // Equal or reversed bounds would divide by zero or flip the sign, so the divisor falls back to
  // 1.
  if (!(divisor > 0)) divisor = 1;
  return static_cast<float>(exp - start) / divisor;
}

// ---- UILobbyVip_v2 -------------------------------------------------------------------------

void UILobbyVip_v2::ReadFields(engine::Fields& fields) {
  StackableUIBase::ReadFields(fields);
  fields.Read("_gold", _gold);
  fields.Read("_silver", _silver);
  fields.Read("_json", _json);
  fields.Read("_vipContent", _vipContent);
  fields.Read("_vipObj", _vipObj);
}

void UILobbyVip_v2::Start() {
  _playerInfo = TriggerManager::Connect(TriggerIDCollection::LobbyUI::UpdateUIPlayerInfo,
                                        TriggerCallBack::Bind(this, &UILobbyVip_v2::UIPlayerInfo), {});
  // UpdateUI may have built the list already; `_built` keeps the rows from being created twice,
  // whichever runs first.
  if (!_built) InitVIPList();
}

void UILobbyVip_v2::OnDestroy() {
  // The callback is bound to this object, so the connection is dropped before the base class tears
  // down.
  _playerInfo.Reset();
  StackableUIBase::OnDestroy();
}

void UILobbyVip_v2::UpdateUI() {
  if (!_built) InitVIPList();
  UIPlayerInfo({}, {});
}

// Serves both as trigger callback and as a direct call from UpdateUI; the arguments are ignored
// because everything is read afresh from PlayerAccountData.
void UILobbyVip_v2::UIPlayerInfo(const std::string&, const engine::Boxed&) {
  // The shared pointer keeps this reply alive while it is read. It may be null, in which case the
  // bars and top labels keep their last state while the texts below are still refreshed.
  std::shared_ptr<lbyproto::PlayerMeRes> info = PlayerAccountData::PlayerInfo();
  auto text = [](engine::Handle<engine::ui::Text>& t, const std::string& v) {
    if (engine::ui::Text* label = t.Get()) label->SetText(v);
  };
  auto exp = [](int64_t v) { return engine::Format(static_cast<double>(v), "N2"); };
  if (info) {
    if (engine::ui::Slider* bar = _gold._bar.Get())
      bar->SetValue(VipLevelProgress(info->currentgoldexp(), info->nextvipexp(), info->vipexp()));
    if (engine::ui::Slider* bar = _silver._bar.Get())
      bar->SetValue(VipLevelProgress(info->currentsilverexp(), info->nextvipsilver(), info->vipsilverexp()));
    text(_gold._vipLVTop, "VIP" + info->viplvl());
    text(_silver._vipLVTop, "VIP" + info->vipsilver());
  }
  text(_gold._vipLV, PlayerAccountData::VipLv());
  text(_gold._expCurrent, exp(PlayerAccountData::VipExp()));
  text(_gold._expNext, "/" + exp(PlayerAccountData::VipMaxExp()));
  text(_silver._vipLV, PlayerAccountData::VipSLv());
  text(_silver._expCurrent, exp(PlayerAccountData::VipSExp()));
  text(_silver._expNext, "/" + exp(PlayerAccountData::VipSMaxExp()));
}

void UILobbyVip_v2::InitVIPList() {
  // Set before loading, so a table that cannot be read is reported once and not tried again on
  // every UpdateUI.
  _built = true;
  _vipDataList.clear();
  std::optional<std::string> text = engine::Resources::LoadText(_json);
  if (!text) {
    engine::log::Error("[UILobbyVip_v2] the VIP table \"{}\" could not be read", _json);
    return;
  }
  _vipDataList = VIPDataModel::FromJson(*text, _json)._dataList;
  engine::GameObject* parent = _vipContent.Get();
  for (const VIPData& row : _vipDataList) {
    // Without a content object the row is created with no parent. If the template yields nothing,
    // the loop ends, since the remaining rows would use the same template.
    engine::GameObject* obj = engine::Instantiate(_vipObj, parent ? &parent->transform() : nullptr);
    if (obj == nullptr) return;
    obj->SetActive(true);
    if (UIVipObject* view = obj->GetComponent<UIVipObject>()) view->Init(row);
  }
}

// ---- UILobbyVip ----------------------------------------------------------------------------

void UILobbyVip::ReadFields(engine::Fields& fields) {
  StackableUIBase::ReadFields(fields);
  fields.Read("_currentPoints", _currentPoints);
  fields.Read("_nextPoints", _nextPoints);
  fields.Read("_perPoints", _perPoints);
  fields.Read("_perPointsBar", _perPointsBar);
  fields.Read("_currentVIPIcon", _currentVIPIcon);
  fields.Read("_nextVIPIcon", _nextVIPIcon);
  fields.Read("_vipIcon", _vipIcon);
  fields.Read("_toggles", _toggles);
  fields.Read("currentPoints", currentPoints);
  fields.Read("nextPoints", nextPoints);
  fields.Read("VIPLevel", VIPLevel);
}

void UILobbyVip::UpdateUI() {
  std::string level = PlayerAccountData::VipLv();
  // Strips each marker wherever it occurs, so "VIP 3" becomes "3". The match is case-sensitive:
  // "vip 3" keeps its letters, fails to convert and ends as level 0 with a warning.
  for (const char* cut : {"VIP", "Vip", " "}) {
    for (size_t at = level.find(cut); at != std::string::npos; at = level.find(cut))
      level.erase(at, std::char_traits<char>::length(cut));
  }
  int32_t value = 0;
  try {
    // An empty text means level 0 without a warning. std::stoi throws both for text with no
    // leading number and for one out of range; either leaves `value` at 0.
    value = level.empty() ? 0 : std::stoi(level);
  } catch (const std::exception&) {
    engine::log::Warning("[UILobbyVip] the VIP level \"{}\" is not a number", PlayerAccountData::VipLv());
  }
  SetVIP(value, static_cast<float>(PlayerAccountData::VipExp()), static_cast<float>(PlayerAccountData::VipMaxExp()));
}

// Gives the percentage text and, through `fraction` when it is not null, the ratio rounded to two
// decimals, so bar and label show the same figure.
std::string UILobbyVip::PercentText(float current, float next, float* fraction) {
  if (!(next != 0)) {
    // No threshold: nothing is reached yet.
    if (fraction) *fraction = 0;
    return "0";
  }
  const double raw = static_cast<double>(current) / static_cast<double>(next);
  // Ties go to the even hundredth: 25 of 200 is 0.125, which becomes 0.12.
  const double rounded = std::nearbyint(raw * 100.0) / 100.0;  // the default rounding is to even
  if (fraction) *fraction = static_cast<float>(rounded);
  // Rounds again because the product may fall just short of a whole number: 0.29 * 100 is slightly
  // under 29 in binary, and truncating would give 28.
  const long long hundredths = std::llround(rounded * 100.0);
  // The decimals shown depend on the trailing zeros of the percentage: 100 gives "100", 50 gives
  // "50.0" and 33 gives "33.00".
  const int places = hundredths % 100 == 0 ? 0 : (hundredths % 10 == 0 ? 1 : 2);
  return engine::Format(static_cast<double>(hundredths), "F" + std::to_string(places));
}

void UILobbyVip::SetVIP(int32_t Level, float current, float next) {
  currentPoints = current;
  nextPoints = next;
  // Levels count from 1 and toggles from 0; level 0, or one beyond the list, leaves the toggles
  // untouched.
  const int32_t toggle = Level - 1;
  if (toggle >= 0 && toggle < static_cast<int32_t>(_toggles.size())) {
    if (engine::ui::Toggle* t = _toggles[static_cast<size_t>(toggle)].Get()) {
      // Going through off first makes the switch to on a real change even when this toggle was
      // already on.
      t->SetIsOn(false);
      t->SetIsOn(true);
    }
  }
  const int32_t last = static_cast<int32_t>(_vipIcon.size()) - 1;
  // With five icons, level 2 shows indexes 1 and 2, while level 5 shows index 4 for both because
  // there is no later one. Level 0 shows index 0 twice. An empty list gives -1, which the `icon`
  // helper below skips.
  _currentIcon = last < 0 ? -1 : std::clamp(Level - 1, 0, last);
  _nextIcon = last < 0 ? -1 : std::clamp(Level, 0, last);
  float fraction = 0;
  const std::string percent = PercentText(current, next, &fraction);
  if (engine::ui::Slider* bar = _perPointsBar.Get()) bar->SetValue(fraction);
  auto icon = [this](engine::Handle<engine::GameObject>& h, int32_t index) {
    engine::GameObject* o = h.Get();
    engine::ui::Image* image = o ? o->GetComponent<engine::ui::Image>() : nullptr;
    if (image == nullptr || index < 0) return;
    image->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(_vipIcon[static_cast<size_t>(index)]));
  };
  icon(_currentVIPIcon, _currentIcon);
  icon(_nextVIPIcon, _nextIcon);
  if (engine::ui::Text* t = _currentPoints.Get()) t->SetText(engine::Format(static_cast<double>(current), "G"));
  if (engine::ui::Text* t = _nextPoints.Get()) t->SetText(engine::Format(static_cast<double>(next), "G"));
  if (engine::ui::Text* t = _perPoints.Get()) t->SetText(percent + "%");
}
