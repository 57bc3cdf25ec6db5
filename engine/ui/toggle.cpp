/*
 * Keeps an on/off state per toggle and makes grouped toggles exclusive. A change goes through Set,
 * which asks the group to turn the others off; those calls re-enter Set on each of them. A toggle
 * is registered with its group while enabled, and the group holds handles, so entries for
 * destroyed toggles are skipped and later pruned.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace engine::ui {

void Toggle::SetGroup(ToggleGroup* group) {
  // Must leave the old group before group_ is overwritten. An inactive toggle only stores the new
  // group; OnEnable registers it later.
  if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(this);
  group_ = Handle<ToggleGroup>(group);
  if (group && IsActiveAndEnabled()) {
    group->RegisterToggle(this);
    if (is_on_) group->NotifyToggleOn(this);
  }
}

void Toggle::Set(bool value, bool notify) {
  // Also ends the recursion through NotifyToggleOn for toggles that are already off.
  if (is_on_ == value) return;
  is_on_ = value;
  ToggleGroup* g = group_.Get();
  if (g && g->IsActiveAndEnabled() && IsActiveAndEnabled()) {
    // is_on_ is already updated here. When B replaces A, A's nested Set finds B on and stays off;
    // when the last one is turned off, none is found and it goes back on.
    if (is_on_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
      is_on_ = true;
      g->NotifyToggleOn(this, notify);
    }
  }
  ShowState();
  if (notify) onValueChanged.Invoke(nlohmann::json(is_on_));
}

void Toggle::ShowState() {
  if (Graphic* g = graphic.Get()) g->CrossFadeAlpha(is_on_ ? 1.f : 0.f, 0.f, true);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != InputButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!is_on_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group_.Get()) {
    g->RegisterToggle(this);
    if (is_on_ && g->IsActiveAndEnabled()) g->NotifyToggleOn(this, true);
  }
  ShowState();
}

// group_ is kept, so enabling the toggle again puts it back, at the end of the list.
void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(this);
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(this);
}

void Toggle::ReadFields(Fields& f) {
  Selectable::ReadFields(f);
  // State and group are stored without events or registration; OnEnable does the registering.
  f.Read("isOn", is_on_);
  f.Read("graphic", graphic);
  f.Read("group", group_);
  f.Read("onValueChanged", onValueChanged);
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
  if (!toggle) return;
  std::erase_if(toggles_, [](const Handle<Toggle>& h) { return !h; });
  if (std::find(toggles_.begin(), toggles_.end(), Handle<Toggle>(toggle)) == toggles_.end())
    toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
  std::erase_if(toggles_, [toggle](const Handle<Toggle>& h) { return !h || h.Get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
  // Toggles() returns a copy, so callbacks may change toggles_ during the loop.
  for (Toggle* t : Toggles()) {
    if (t == toggle) continue;
    if (sendCallback) t->SetIsOn(false);
    else t->SetIsOnWithoutNotify(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const { return GetFirstActiveToggle() != nullptr; }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : Toggles())
    if (t->isOn()) out.push_back(t);
  return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
  for (Toggle* t : Toggles())
    if (t->isOn()) return t;
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  const bool saved = allowSwitchOff;
  // Without this, Set would turn the last toggle back on.
  allowSwitchOff = true;
  for (Toggle* t : Toggles()) {
    if (sendCallback) t->SetIsOn(false);
    else t->SetIsOnWithoutNotify(false);
  }
  allowSwitchOff = saved;
}

void ToggleGroup::EnsureValidState() {
  auto list = Toggles();
  if (!allowSwitchOff && !AnyTogglesOn() && !list.empty()) list.front()->SetIsOn(true);
  // More than one on: keep the first.
  auto on = ActiveToggles();
  // First means registration order; the others are turned off with their events.
  if (on.size() > 1) NotifyToggleOn(on.front(), true);
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
  std::vector<Toggle*> out;
  for (const auto& h : toggles_)
    if (Toggle* t = h.Get()) out.push_back(t);
  return out;
}

void ToggleGroup::Start() { EnsureValidState(); }

void ToggleGroup::ReadFields(Fields& f) { f.Read("allowSwitchOff", allowSwitchOff); }

}  // namespace engine::ui
