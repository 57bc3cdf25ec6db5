/*
 * Links three toggles to the local seat's shot mode in both directions. A click goes through
 * OnToggle to a mode event; LateUpdate then sets the toggles from the seat's FireType. No mode is
 * stored here, so the seat decides what is shown.
 */
#include "fish/table/fire_mode_buttons.h"

#include <nlohmann/json.hpp>

#include "engine/fields.h"
#include "fish/fish_events.h"
#include "fish/table/game_logic.h"
#include "framework/events/trigger_manager.h"

namespace {

// This array, kModes and Toggles() share one index: 0 auto, 1 AFK, 2 lock. A change of order must
// be made in all three.
constexpr const char* kModeEvents[3] = {fish_events::kSetAutoFire, fish_events::kSetAFKFire, fish_events::kSetLockFire};
constexpr SeatShotType kModes[3] = {SeatShotType::AutoShot, SeatShotType::AFKShot, SeatShotType::LockShot};

}  // namespace

void FireModeButtons::ReadFields(engine::Fields& fields) {
  fields.Read("AutoToggle", AutoToggle);
  fields.Read("AFKToggle", AFKToggle);
  fields.Read("LockToggle", LockToggle);
}

void FireModeButtons::Start() {
  auto toggles = Toggles();
  for (int i = 0; i < 3; ++i) {
    engine::ui::Toggle* t = toggles[static_cast<std::size_t>(i)]->Get();
    if (t == nullptr) continue;
    t->SetIsOnWithoutNotify(false);
    // Kept so that OnDestroy can remove the same callback that was added.
    listeners_[static_cast<std::size_t>(i)] =
        engine::Callback<const nlohmann::json&>::Bound(this, [this, i](const nlohmann::json& v) {
          engine::ui::Toggle* toggle = Toggles()[static_cast<std::size_t>(i)]->Get();
          OnToggle(i, v.is_boolean() ? v.get<bool>() : (toggle != nullptr && toggle->isOn()));
        });
    t->onValueChanged.AddListener(listeners_[static_cast<std::size_t>(i)]);
  }
}

void FireModeButtons::OnDestroy() {
  auto toggles = Toggles();
  for (std::size_t i = 0; i < 3; ++i)
    if (engine::ui::Toggle* t = toggles[i]->Get()) t->onValueChanged.RemoveListener(listeners_[i]);
}

void FireModeButtons::OnToggle(int index, bool on) {
  if (index < 0 || index >= 3) return;
  TriggerManager::Broadcast(kModeEvents[index], on ? TriggerType::Trigger : TriggerType::UnTrigger);
  LateUpdate();  // the others show the mode the seat is in now
}

void FireModeButtons::LateUpdate() {
  const GameLogic* table = GameLogic::GetInstance();
  const PlayerSeat* local = table != nullptr ? table->PlayerLocal.Get() : nullptr;
  const SeatShotType mode = local != nullptr ? local->FireType : SeatShotType::NormalShot;
  auto toggles = Toggles();
  for (std::size_t i = 0; i < 3; ++i) {
    engine::ui::Toggle* t = toggles[i]->Get();
    // Set without notifying, or following the seat would broadcast a mode event again. With
    // NormalShot, also used when there is no seat, no entry of kModes matches and all three
    // toggles go off.
    if (t != nullptr && t->isOn() != (mode == kModes[i])) t->SetIsOnWithoutNotify(mode == kModes[i]);
  }
}
