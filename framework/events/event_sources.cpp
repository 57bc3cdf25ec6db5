/*
 * Turns engine callbacks, UI events and animator states into broadcasts on the trigger bus. Most
 * sources pass their record array through Fire, while a single indexed record and the destroy
 * coupling go to TriggerManager directly. Sources that need a control look it up in Awake or Start
 * and keep a handle, which is tested before use. RegisterEventSourceTypes makes the types
 * available by name, and exposes as named operations the methods that scene or animation events
 * call.
 */
#include "framework/events/event_sources.h"

#include <nlohmann/json.hpp>

#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/time.h"

namespace {

// Without a second argument the listeners receive an empty box, so only callers with a real
// payload need to pass one.
void Fire(const std::vector<GameTriggerData>& records, const engine::Boxed& argument = {}) {
  TriggerManager::Broadcast(records, argument);
}

}  // namespace

// ---- lifecycle sources -----------------------------------------------------------------------

void StartToTrigger::Start() { Fire(Triggers); }

void EnableToTrigger::OnEnable() {
  if (Send) {
    engine::Transform& t = transform();
    Fire(Triggers, engine::Boxed(t.TransformPoint(t.localPosition)));
  } else {
    Fire(Triggers);
  }
}

void DisableToTrigger::OnDisable() { Fire(Triggers); }

void DestroyToTrigger::OnDestroy() { Fire(Triggers); }

void EventToTrigger::CallTrigger() { Fire(Triggers); }

void AnimationEventToTrigger::PlayEvent() { Fire(Triggers); }

void AnimationEventToTrigger::PlayEventWithIndex(int index) {
  // The negative test comes first and the size is cast to int, so -1 is rejected rather than
  // turned into a huge unsigned index. With three records, 0 to 2 pass.
  if (index < 0 || index >= static_cast<int>(Triggers.size())) {
    engine::log::Warning("物件" + name() + "內AnimationEvent，指定了超出範圍的Index");
    return;
  }
  // A copy, so the record stays valid if a listener changes Triggers or destroys this source
  // during the broadcast.
  const GameTriggerData record = Triggers[static_cast<size_t>(index)];
  TriggerManager::Broadcast(record, engine::Boxed{});
}

// ---- button click ----------------------------------------------------------------------------

void ButtonToTrigger::Start() {
  button_ = GetComponent<engine::ui::Button>();
  if (engine::ui::Button* b = button_.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &ButtonToTrigger::OnClick));
}

void ButtonToTrigger::OnClick() { Fire(Triggers); }

// Binding the same object and method again is what identifies the handler, so this pair must stay
// the same as the one in Start.
void ButtonToTrigger::OnDestroy() {
  // Only this source's handler goes; handlers that other code added to the button stay.
  if (engine::ui::Button* b = button_.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &ButtonToTrigger::OnClick));
}

// ---- long press ------------------------------------------------------------------------------

void ButtonPressToTrigger::Awake() {
  button = GetComponent<engine::ui::Button>();
  time = 0;
  isPointerDown = false;
}

// A missing button counts as not interactable. Repeats and the release broadcast depend on this,
// while the first shot does not.
bool ButtonPressToTrigger::Interactable() const {
  engine::ui::Button* b = button.Get();
  return b != nullptr && b->interactable();
}

void ButtonPressToTrigger::OnPointerDown(engine::ui::PointerEventData&) {
  if (!button) return;
  isPointerDown = true;
  // The first shot does not look at the interactable flag.
  if (bStartPressSendTrigger) Fire(Triggers);
}

void ButtonPressToTrigger::OnPointerUp(engine::ui::PointerEventData&) {
  if (!button) return;
  // Zeroed on every release, even when nothing fires, so the next press starts its hold time from
  // zero.
  time = 0;
  // isPointerDown is tested before it is cleared, so a release without a matching press fires
  // nothing.
  if (isPointerDown && Interactable()) Fire(ReleaseTriggers);
  isPointerDown = false;
}

void ButtonPressToTrigger::Update() {
  // While the button is not interactable the hold time stands still; it is not reset, so the count
  // resumes where it stopped.
  if (!isPointerDown || !Interactable()) return;
  // Tested before this frame's time is added. With a threshold of 1 and frames of 0.25 s, time
  // reaches 1 at the end of the fourth Update and the fifth fires; the reset frame then adds its
  // own 0.25, so the next repeats come on the ninth and thirteenth. A threshold of 0 fires on
  // every Update.
  if (time >= durationThreshold) {
    Fire(Triggers);
    time = 0;
  }
  time += engine::Time::deltaTime;
}

void ButtonPressToTrigger::ReadFields(engine::Fields& f) {
  GameTrigger::ReadFields(f);
  f.Read("bStartPressSendTrigger", bStartPressSendTrigger);
  f.Read("ReleaseTriggers", ReleaseTriggers);
  f.Read("durationThreshold", durationThreshold);
}

// ---- double click ----------------------------------------------------------------------------

void ButtonDoubleClickToTrigger::OnPointerClick(engine::ui::PointerEventData&) {
  const float now = static_cast<float>(engine::Time::realtimeSinceStartup);
  // Firing does not move the remembered click. With Interval 1 and clicks at 5.0, 5.4, 5.9 and 6.0
  // s, the first is remembered, the next two fire, and the last, exactly 1 s later, becomes the
  // new remembered click.
  if (now - firstClicked < Interval) {
    Fire(Triggers);
    return;
  }
  firstClicked = now;
}

void ButtonDoubleClickToTrigger::ReadFields(engine::Fields& f) {
  GameTrigger::ReadFields(f);
  f.Read("Interval", Interval);
}

// ---- toggle and slider -----------------------------------------------------------------------

void ToggleToTrigger::Start() {
  toggle_ = GetComponent<engine::ui::Toggle>();
  engine::ui::Toggle* t = toggle_.Get();
  if (!t) return;
  // Kept in a member so that OnDestroy can pass the same callback to RemoveListener.
  listener_ = engine::Callback<const nlohmann::json&>::Bound(this, [this](const nlohmann::json& v) {
    // A payload that is not a boolean is ignored and the toggle's current state is read instead,
    // or false when the toggle is gone.
    OnValueChanged(v.is_boolean() ? v.get<bool>() : (toggle_ && toggle_->isOn()));
  });
  t->onValueChanged.AddListener(listener_);
}

void ToggleToTrigger::OnDestroy() {
  if (engine::ui::Toggle* t = toggle_.Get()) t->onValueChanged.RemoveListener(listener_);
}

void ToggleToTrigger::OnValueChanged(bool value) {
  // Without UseOff, the values on, on, off, on fire at the first and last only. With UseOff each
  // notification fires, even one that repeats the value.
  if (UseOff || (value && !curren)) Fire(Triggers);
  // Updated after the broadcast, so listeners that run inside Fire still see the previous value in
  // curren.
  curren = value;
}

void ToggleToTrigger::ReadFields(engine::Fields& f) {
  GameTrigger::ReadFields(f);
  f.Read("UseOff", UseOff);
}

void SliderToTrigger::Awake() { sd = GetComponent<engine::ui::Slider>(); }

void SliderToTrigger::OnChange() {
  engine::ui::Slider* slider = sd.Get();
  if (!slider || Triggers.empty()) return;
  // Replaces whatever parameter the scene gave the first record; later records keep theirs. The
  // empty check above guards this index.
  Triggers[0].Parameter = engine::ToString(slider->value());
  Fire(Triggers);
}

// ---- pointer enter and exit ------------------------------------------------------------------

void HoverToTrigger::OnPointerEnter(engine::ui::PointerEventData&) { Fire(Triggers); }

void UnHoverToTrigger::OnPointerExit(engine::ui::PointerEventData&) { Fire(Triggers); }

// ---- delay -----------------------------------------------------------------------------------

void DelayTrigger::Start() { time = DelayTime; }

// Counts down and fires on the first Update that brings time to zero or below. A delay of 1 with
// frames of 0.25 s fires on the fourth Update; a delay of 0 fires on the first.
void DelayTrigger::Update() {
  time -= engine::Time::deltaTime;
  if (time > 0) return;
  Fire(Triggers);
  // Stops further updates; time stays at or below zero, so the next one would fire again.
  SetEnabled(false);
}

void DelayTrigger::ReadFields(engine::Fields& f) {
  GameTrigger::ReadFields(f);
  f.Read("DelayTime", DelayTime);
}

// ---- state behaviours ------------------------------------------------------------------------

void EnterStateToTrigger::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  Fire(EnterStateTriggers);
}

void EnterStateToTrigger::ReadFields(engine::Fields& f) { f.Read("EnterStateTriggers", EnterStateTriggers); }

void ExitStateToTrigger::OnStateExit(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  Fire(ExitStateTriggers);
}

void ExitStateToTrigger::ReadFields(engine::Fields& f) { f.Read("ExitStateTriggers", ExitStateTriggers); }

void EnterStateToDisable::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  // An object at the root has no parent, so with DisableParent set nothing is deactivated.
  engine::GameObject* target = DisableParent ? animator.gameObject().Parent() : &animator.gameObject();
  if (target) target->SetActive(false);
}

void EnterStateToDisable::ReadFields(engine::Fields& f) { f.Read("DisableParent", DisableParent); }

void EnterStateToDestory::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  // The parent choice takes the animator's object with it, since destroying a parent destroys its
  // children.
  engine::GameObject* target = DestroyParent ? animator.gameObject().Parent() : &animator.gameObject();
  if (target) engine::Destroy(target);
}

void EnterStateToDestory::ReadFields(engine::Fields& f) { f.Read("DestroyParent", DestroyParent); }

// ---- destroy coupling ------------------------------------------------------------------------

void OnDestroyBinding::Awake() {
  // The key is built once, here, so TargetBindingEventID must be filled in before Awake and later
  // changes have no effect. "Panel" listens for "DB_Panel". The scoped connection ends the
  // subscription when this component goes.
  coupling_ =
      TriggerManager::Connect(std::string(OnDestroyBorcastHelper::DestroyBindingKey) + TargetBindingEventID,
                              TriggerCallBack::Bind(this, &OnDestroyBinding::OnCoupledDestroy), TriggerCallBack{});
}

void OnDestroyBinding::OnCoupledDestroy(const std::string&, const engine::Boxed&) { engine::Destroy(&gameObject()); }

void OnDestroyBinding::ReadFields(engine::Fields& f) { f.Read("TargetBindingEventID", TargetBindingEventID); }

void OnDestroyBorcastHelper::OnDestroy() {
  // Must build the key exactly as OnDestroyBinding does, from the same prefix and with the Trigger
  // type, or the bound objects stay alive.
  TriggerManager::Broadcast(std::string(DestroyBindingKey) + BindingEventID, TriggerType::Trigger);
}

void OnDestroyBorcastHelper::ReadFields(engine::Fields& f) { f.Read("BindingEventID", BindingEventID); }

// ---- registration ----------------------------------------------------------------------------

void RegisterEventSourceTypes() {
  auto& r = engine::ComponentRegistry::Instance();
  // The base type has to exist before the entries below name it as their parent; the lookup avoids
  // registering it twice when it is already there.
  if (r.Find("GameTrigger") == nullptr) r.Register<GameTrigger>("GameTrigger");
  r.Register<StartToTrigger>("StartToTrigger", "GameTrigger");
  r.Register<EnableToTrigger>("EnableToTrigger", "GameTrigger");
  r.Register<DisableToTrigger>("DisableToTrigger", "GameTrigger");
  r.Register<DestroyToTrigger>("DestroyToTrigger", "GameTrigger");
  // Op publishes the method under a text name, so renaming the string breaks callers that use it.
  r.Register<EventToTrigger>("EventToTrigger", "GameTrigger").Op("CallTrigger", &EventToTrigger::CallTrigger);
  r.Register<AnimationEventToTrigger>("AnimationEventToTrigger", "GameTrigger")
      .Op("PlayEvent", &AnimationEventToTrigger::PlayEvent)
      .Op("PlayEventWithIndex", &AnimationEventToTrigger::PlayEventWithIndex);
  r.Register<ButtonToTrigger>("ButtonToTrigger", "GameTrigger");
  r.Register<ButtonPressToTrigger>("ButtonPressToTrigger", "GameTrigger");
  r.Register<ButtonDoubleClickToTrigger>("ButtonDoubleClickToTrigger", "GameTrigger");
  r.Register<ToggleToTrigger>("ToggleToTrigger", "GameTrigger");
  r.Register<SliderToTrigger>("SliderToTrigger", "GameTrigger").Op("OnChange", &SliderToTrigger::OnChange);
  r.Register<HoverToTrigger>("HoverToTrigger", "GameTrigger");
  r.Register<UnHoverToTrigger>("UnHoverToTrigger", "GameTrigger");
  r.Register<DelayTrigger>("DelayTrigger", "GameTrigger");
  // This type and the next derive straight from Component, so they name no parent.
  r.Register<OnDestroyBinding>("OnDestroyBinding");
  r.Register<OnDestroyBorcastHelper>("OnDestroyBorcastHelper");

  // State behaviours are not components and go into their own registry.
  auto& b = engine::BehaviourRegistry::Instance();
  b.Register<EnterStateToTrigger>("EnterStateToTrigger");
  b.Register<ExitStateToTrigger>("ExitStateToTrigger");
  b.Register<EnterStateToDisable>("EnterStateToDisable");
  b.Register<EnterStateToDestory>("EnterStateToDestory");
}
