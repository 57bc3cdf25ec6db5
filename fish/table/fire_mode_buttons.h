#pragma once
// FireModeButtons: the table's three shot-mode toggles (auto fire, auto-play, lock). Switching one
// on fires its mode event ("SetAutoFire", "SetAFKFire", "SetLockFire") as a trigger, switching it
// off as an untrigger; the local seat binds those events. The toggles show the local seat's mode,
// followed every frame without firing anything, so a mode the seat leaves by itself (credit
// shortage, a touch, a fish click that locks) shows at once, and only one toggle is ever on.
#include <array>

#include "engine/delegate.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/toggle.h"

#include <nlohmann/json_fwd.hpp>

/// The table's shot-mode toggles.
class FireModeButtons : public engine::Component {
 public:
  engine::Handle<engine::ui::Toggle> AutoToggle, AFKToggle, LockToggle;

  /// A toggle changed: its mode event, as a trigger when on, as an untrigger when off.
  void OnToggle(int index, bool on);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  std::array<engine::Handle<engine::ui::Toggle>*, 3> Toggles() { return {&AutoToggle, &AFKToggle, &LockToggle}; }
  std::array<engine::Callback<const nlohmann::json&>, 3> listeners_;
};
