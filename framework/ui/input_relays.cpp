/*
 * Turns pointer, toggle and lifecycle callbacks into event lists, and derives gestures from some
 * of them. UIButtonControl only records presses and releases in its pointer handlers; its Update
 * does the timing and raises the click events. UIDragRecognizer depends on a UITrigger on the same
 * object: the trigger passes drag data as JSON, the recognizer extracts the position and reports
 * threshold crossings. Components that listen to others connect in Start and disconnect in
 * OnDestroy with the same stored callback.
 */
#include "framework/ui/input_relays.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/time.h"

namespace {

constexpr engine::Color kPressedTint{0.5f, 0.5f, 0.5f, 1};
constexpr engine::Color kNormalTint{1, 1, 1, 1};

// Expects "position" to be an array of at least two numbers and ignores further elements. Data of
// another shape gives a default vector instead of an error.
engine::Vec2 PositionOf(const nlohmann::json& data) {
  if (data.is_object() && data.contains("position") && data["position"].is_array() && data["position"].size() >= 2)
    return {data["position"][0].get<float>(), data["position"][1].get<float>()};
  return {};
}

}  // namespace

void BindingAction::ReadFields(engine::Fields& f) {
  f.Read("Description", Description);
  f.Read("Event", Event);
}

void ButtonState::ReadFields(engine::Fields& f) {
  f.Read("Name", Name);
  f.Read("Event", Event);
}

// ---- UITrigger -------------------------------------------------------------------------------

void UITrigger::OnBeginDrag(engine::ui::PointerEventData& e) { EventOnStartDrag.Invoke(engine::ui::ToJson(e)); }
void UITrigger::OnDrag(engine::ui::PointerEventData& e) { EventOnDraging.Invoke(engine::ui::ToJson(e)); }
void UITrigger::OnEndDrag(engine::ui::PointerEventData& e) { EventOnEndDrag.Invoke(engine::ui::ToJson(e)); }
void UITrigger::OnPointerDown(engine::ui::PointerEventData&) { EventOnDown.Invoke(); }
void UITrigger::OnPointerUp(engine::ui::PointerEventData&) { EventOnUp.Invoke(); }
void UITrigger::OnPointerEnter(engine::ui::PointerEventData&) { EventOnEnter.Invoke(); }
void UITrigger::OnPointerExit(engine::ui::PointerEventData&) { EventOnExit.Invoke(); }
void UITrigger::OnPointerClick(engine::ui::PointerEventData&) { EventOnClick.Invoke(); }

void UITrigger::ReadFields(engine::Fields& f) {
  f.Read("EventOnStartDrag", EventOnStartDrag);
  f.Read("EventOnDraging", EventOnDraging);
  f.Read("EventOnEndDrag", EventOnEndDrag);
  f.Read("EventOnDown", EventOnDown);
  f.Read("EventOnUp", EventOnUp);
  f.Read("EventOnEnter", EventOnEnter);
  f.Read("EventOnExit", EventOnExit);
  f.Read("EventOnClick", EventOnClick);
}

// ---- UIButtonControl -------------------------------------------------------------------------

engine::effects::SkeletonGraphic* UIButtonControl::Graphic() {
  // Looked up on first use and kept in the handle; while nothing is found, the search is repeated
  // at the next call.
  if (!skeletonGraphic) skeletonGraphic = GetComponentInChildren<engine::effects::SkeletonGraphic>(true);
  return skeletonGraphic.Get();
}

void UIButtonControl::OnPointerDown(engine::ui::PointerEventData&) {
  if (!_canInteractable) return;
  isDown = true;
  if (auto* g = Graphic()) g->color = kPressedTint;
}

// A release counts as a click only when the hold had not already become a long press, so one
// gesture never raises both onPress and a click. The counted click is raised later, by Update.
void UIButtonControl::OnPointerUp(engine::ui::PointerEventData&) {
  if (!_canInteractable) return;
  isDown = false;
  if (auto* g = Graphic()) g->color = kNormalTint;
  if (!isPress) ++clickTimes;
  isPress = false;
  downTime = 0;
}

void UIButtonControl::Update() {
  const float dt = engine::Time::deltaTime;
  // Also keeps onPress from firing again during the same hold, since the code below is not reached
  // until the release clears both flags.
  if (isDown && isPress) return;  // a held long press suspends the click timer
  if (isDown) {
    downTime += dt;
    // The limit must be exceeded, not just reached: with a limit of 1 and frames of 0.25 seconds,
    // the fourth frame gives 1.0 and the fifth, at 1.25, raises onPress.
    if (downTime > pressDurationTime) {
      isPress = true;
      onPress.Invoke();
      downTime = 0;
    }
  }
  // The timer starts with the first counted release, so a single click is reported only after the
  // full interval. With 0.5 seconds, releases at 0 and 0.3 are both counted when the timer runs
  // out and raise one onDoubleClick; three or more releases do the same.
  if (clickTimes >= 1) {
    clickIntervalTime += dt;
    if (clickIntervalTime >= doubleClickIntervalTime) {
      // The count is copied and the state reset before the event is raised, so a handler sees the
      // button ready for a new series.
      const int32_t clicks = clickTimes;
      clickIntervalTime = 0;
      clickTimes = 0;
      if (clicks == 1) onClick.Invoke();
      else onDoubleClick.Invoke();
    }
  }
}

void UIButtonControl::interactable(bool canInteractable) {
  engine::effects::SkeletonGraphic* g = Graphic();
  // While this is false, both pointer handlers return at once, so neither a press nor a release
  // changes the state or the tint.
  _canInteractable = canInteractable;
  if (g) g->color = canInteractable ? kNormalTint : kPressedTint;
}

void UIButtonControl::ReadFields(engine::Fields& f) {
  f.Read("pressDurationTime", pressDurationTime);
  f.Read("doubleClickIntervalTime", doubleClickIntervalTime);
  f.Read("onClick", onClick);
  f.Read("onDoubleClick", onDoubleClick);
  f.Read("onPress", onPress);
  f.Read("skeletonGraphic", skeletonGraphic);
  f.Read("_canInteractable", _canInteractable);
}

// ---- UIDragRecognizer ------------------------------------------------------------------------

void UIDragRecognizer::Start() {
  _trigger = GetComponent<UITrigger>();
  UITrigger* t = _trigger.Get();
  // Without a UITrigger nothing is connected, and no drag reaches this component unless other code
  // calls the handlers directly.
  if (!t) return;
  // The callbacks are kept as members because OnDestroy has to pass the same ones to
  // RemoveListener.
  start_ = engine::Callback<const nlohmann::json&>::Bound(
      this, [this](const nlohmann::json& e) { OnStartDrag(PositionOf(e)); });
  drag_ = engine::Callback<const nlohmann::json&>::Bound(this,
                                                         [this](const nlohmann::json& e) { OnDraging(PositionOf(e)); });
  end_ = engine::Callback<const nlohmann::json&>::Bound(this,
                                                        [this](const nlohmann::json& e) { OnEndDrag(PositionOf(e)); });
  t->EventOnStartDrag.AddListener(start_);
  t->EventOnDraging.AddListener(drag_);
  t->EventOnEndDrag.AddListener(end_);
}

void UIDragRecognizer::OnDestroy() {
  if (UITrigger* t = _trigger.Get()) {
    t->EventOnStartDrag.RemoveListener(start_);
    t->EventOnDraging.RemoveListener(drag_);
    t->EventOnEndDrag.RemoveListener(end_);
  }
}

// Signed distance from the start along the chosen axis; a positive result is reported as right or
// up.
float UIDragRecognizer::Offset(engine::Vec2 position) const {
  return _isVerticle ? position.y - _posStart.y : position.x - _posStart.x;
}

void UIDragRecognizer::OnStartDrag(engine::Vec2 position) {
  _posStart = position;
  Notify(DragState::StartDrag);
}

// Reports only changes of the beyond state, not each movement. With a horizontal threshold of 50
// and a start at x 100, moving to 160 gives offset 60 and reports ReachDragRightThreahold; moving
// on to 170 reports nothing; going back to 130 gives offset 30 and reports
// LeaveDragRightThreahold.
void UIDragRecognizer::OnDraging(engine::Vec2 position) {
  const float offset = Offset(position);
  // A distance equal to the threshold already counts as beyond.
  const bool beyond = std::fabs(offset) >= _threahold;
  if (beyond != _reachThreahold) {
    DragState state;
    if (_isVerticle) {
      if (beyond) state = offset > 0 ? DragState::ReachDragUpThreahold : DragState::ReachDragDownThreahold;
      else state = offset > 0 ? DragState::LeaveDragUpThreahold : DragState::LeaveDragDownThreahold;
    } else {
      if (beyond) state = offset > 0 ? DragState::ReachDragRightThreahold : DragState::ReachDragLeftThreahold;
      else state = offset > 0 ? DragState::LeaveDragRightThreahold : DragState::LeaveDragLeftThreahold;
    }
    Notify(state);
  }
  _reachThreahold = beyond;
}

// Whether the drag triggered is decided by the last OnDraging call; the end position only picks
// the direction.
void UIDragRecognizer::OnEndDrag(engine::Vec2 position) {
  DragState state = DragState::DragOverNoTrigger;
  if (_reachThreahold) {
    const float offset = Offset(position);
    if (_isVerticle) state = offset > 0 ? DragState::DragOverTriggerUp : DragState::DragOverTriggerDown;
    else state = offset > 0 ? DragState::DragOverTriggerRight : DragState::DragOverTriggerLeft;
  }
  Notify(state);
  // Cleared after the notification, so handlers can still read the flag, and the next drag starts
  // as not reached.
  _reachThreahold = false;
}

void UIDragRecognizer::ReadFields(engine::Fields& f) {
  f.Read("_threahold", _threahold);
  f.Read("_isVerticle", _isVerticle);
}

// ---- ToggleRegister --------------------------------------------------------------------------

void ToggleRegister::Start() {
  _target = GetComponent<engine::ui::Toggle>();
  engine::ui::Toggle* t = _target.Get();
  if (!t) return;
  // A payload that is not a boolean is taken as false.
  listener_ = engine::Callback<const nlohmann::json&>::Bound(
      this, [this](const nlohmann::json& v) { OnToggleValueChange(v.is_boolean() && v.get<bool>()); });
  t->onValueChanged.AddListener(listener_);
}

void ToggleRegister::OnDestroy() {
  if (engine::ui::Toggle* t = _target.Get()) t->onValueChanged.RemoveListener(listener_);
}

void ToggleRegister::OnToggleValueChange(bool value) {
  engine::log::Info(std::string("OnToggleValueChange") + (value ? "True" : "False"));
  // The branch follows the toggle's present state; the argument is only logged. If the toggle is
  // gone, _onDisable is raised.
  engine::ui::Toggle* t = _target.Get();
  if (t && t->isOn()) _onEnable.Invoke();
  else _onDisable.Invoke();
}

void ToggleRegister::ReadFields(engine::Fields& f) {
  f.Read("_onEnable", _onEnable);
  f.Read("_onDisable", _onDisable);
}

// ---- EventComponentHelper, ButtonPlus, UnlockableButton --------------------------------------

void EventComponentHelper::Awake() { _awake.Invoke(); }
void EventComponentHelper::Start() { _start.Invoke(); }
void EventComponentHelper::OnEnable() { _enabled.Invoke(); }
void EventComponentHelper::OnDisable() { _disable.Invoke(); }
void EventComponentHelper::OnDestroy() { _destroy.Invoke(); }

void EventComponentHelper::ReadFields(engine::Fields& f) {
  f.Read("_awake", _awake);
  f.Read("_start", _start);
  f.Read("_enabled", _enabled);
  f.Read("_disable", _disable);
  f.Read("_destroy", _destroy);
}

void ButtonPlus::OnPointerDown(engine::ui::PointerEventData&) { OnDown.Invoke(); }

void ButtonPlus::ReadFields(engine::Fields& f) { f.Read("OnDown", OnDown); }

void UnlockableButton::Unlock() {
  // Does nothing when no animator is set or it no longer exists.
  if (engine::Animator* a = _anim.Get()) a->SetTrigger("Unlock");
}

void UnlockableButton::ReadFields(engine::Fields& f) { f.Read("_anim", _anim); }

// Types are registered under fixed names, and Op adds a named method to two of them. The strings
// are separate from the C++ names, so renaming a class or method does not change them.
void RegisterInputRelayTypes() {
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<UITrigger>("UITrigger");
  r.Register<UIButtonControl>("UIButtonControl").Op("interactable", &UIButtonControl::interactable);
  r.Register<UIDragRecognizer>("UIDragRecognizer");
  r.Register<ToggleRegister>("ToggleRegister");
  r.Register<EventComponentHelper>("EventComponentHelper");
  r.Register<ButtonPlus>("ButtonPlus");
  r.Register<UnlockableButton>("UnlockableButton").Op("Unlock", &UnlockableButton::Unlock);
}
