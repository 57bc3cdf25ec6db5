#include "lobby/vip/vip_level_up.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/clock.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_manager.h"

namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

int64_t NowMillis() {
  engine::ClockSource& clock = engine::Clock();
  return clock.WallMillis() + static_cast<int64_t>(clock.LocalOffsetMinutes()) * 60000;
}

}  // namespace

// ---- VIPLevelUp ----------------------------------------------------------------------------

void VIPLevelUp::ReadFields(engine::Fields& fields) {
  fields.Read("_delayOnReceiveMilliseconds", _delayOnReceiveMilliseconds);
}

void VIPLevelUp::Awake() {
  _showTime = kNever;
  SetInstance(this);
}

void VIPLevelUp::OnDestroy() {
  if (_instance.Get() == this) _instance.Reset();
}

void VIPLevelUp::AddLvlUpNotify(const lbyproto::VipLvlUp& lvlUp) {
  switch (_state) {
    case LayoutType::Off:
    case LayoutType::Waiting:
      _showTime = NowMillis() + static_cast<int64_t>(std::llround(_delayOnReceiveMilliseconds));
      _cacheLvlUpDatas.push_back(lvlUp);
      _state = LayoutType::Waiting;
      return;
    case LayoutType::Playing:
    case LayoutType::PlayingAndWaiting:
      _cacheLvlUpDatas.push_back(lvlUp);
      _state = LayoutType::PlayingAndWaiting;
      return;
  }
}

void VIPLevelUp::Update() {
  if (_state != LayoutType::Waiting || NowMillis() < _showTime) return;
  _showTime = kNever;
  GetAllData();
}

void VIPLevelUp::GetAllData() {
  _maxLvl = 0;
  _totalGold = 0;
  // Newest first: the popup's currency ends up that of the oldest gathered record.
  for (auto it = _cacheLvlUpDatas.rbegin(); it != _cacheLvlUpDatas.rend(); ++it) {
    _isGold = it->level_type() == "gold";
    _maxLvl = std::max(_maxLvl, Zolv::Varemo::DataStructure::PlayerAccountData::FormatVIPToInt(it->viplvl()));
    engine::log::Info("升等獎金:{}", it->getcoin());
    _totalGold += it->getcoin();
  }
  _cacheLvlUpDatas.clear();
  OpenPanel(_isGold, _totalGold, std::to_string(_maxLvl));
}

void VIPLevelUp::OpenPanel(bool isGold, double money, const std::string& lv) {
  _state = LayoutType::Playing;
  engine::log::Info("[VIPLevelUp] {} level {} with a bonus of {}", isGold ? "gold" : "silver", lv, money);
  TriggerManager::Broadcast("PauseBGM", TriggerType::Trigger);
  TriggerManager::Broadcast("Lobby_009", TriggerType::Trigger);
}

void VIPLevelUp::CloseAllItems() {
  TriggerManager::Broadcast("ReplayBGM", TriggerType::Trigger);
  if (_state == LayoutType::Playing) {
    _state = LayoutType::Off;
  } else if (_state == LayoutType::PlayingAndWaiting) {
    _showTime = NowMillis() + static_cast<int64_t>(std::llround(_delayOnReceiveMilliseconds));
    _state = LayoutType::Waiting;
  }
}

// ---- LevelUpSwitcher -----------------------------------------------------------------------

void LevelUpSwitcher::ReadFields(engine::Fields& fields) {
  fields.Read("_overlay", _overlay);
  fields.Read("_camera", _camera);
}

void LevelUpSwitcher::Awake() { _instance = this; }

void LevelUpSwitcher::OnDestroy() {
  if (_instance.Get() == this) _instance.Reset();
}

void LevelUpSwitcher::SwitchToOverlay() {
  if (_overlay.Get() == nullptr) engine::log::Warning("[LevelUpSwitcher] no overlay popup is set");
  VIPLevelUp::SetInstance(_overlay.Get());
}

void LevelUpSwitcher::SwitchToCamera() {
  if (_camera.Get() == nullptr) engine::log::Warning("[LevelUpSwitcher] no camera popup is set");
  VIPLevelUp::SetInstance(_camera.Get());
}
