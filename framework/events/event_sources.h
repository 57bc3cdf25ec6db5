#pragma once
// Event sources: scene components that turn one engine event into broadcasts of their trigger
// records on the trigger bus (first frame, activation, deactivation, destruction, button clicks,
// long presses, double clicks, toggle and slider changes, pointer enter and exit, a delay's end,
// calls from animation events and scene-wired events, animation states entered and left), plus
// two state behaviours that deactivate or destroy an object and the destroy coupling
// (OnDestroyBinding / OnDestroyBorcastHelper) through "DB_"-prefixed events.
//
// A source fires its whole record array in order with no argument object unless said
// otherwise; a source whose required control (button, toggle, slider) is not on its object
// never fires.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animator.h"
#include "engine/connection.h"
#include "engine/delegate.h"
#include "engine/handle.h"
#include "engine/ui/event_system.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "framework/events/trigger_listener.h"

/// Fires its records on its first frame (once in its life).
class StartToTrigger : public GameTrigger {
 protected:
  void Start() override;
};

/// Fires its records each time it becomes active; with `Send` on, the argument is the object's
/// local position transformed from its own space into world space (a 3-component vector).
class EnableToTrigger : public GameTrigger {
 protected:
  void OnEnable() override;
};

/// Fires its records each time it becomes inactive, also just before its object is destroyed.
class DisableToTrigger : public GameTrigger {
 protected:
  void OnDisable() override;
};

/// Fires its records when it is destroyed.
class DestroyToTrigger : public GameTrigger {
 protected:
  void OnDestroy() override;
};

/// Fires its records when a scene-wired event calls CallTrigger.
class EventToTrigger : public GameTrigger {
 public:
  /// Fires the records.
  void CallTrigger();
};

/// Fires its records, or one of them, when an animation event calls it.
class AnimationEventToTrigger : public GameTrigger {
 public:
  /// Fires every record.
  void PlayEvent();
  /// Fires the record at `index`; an index out of range logs a warning and fires nothing.
  void PlayEventWithIndex(int index);
};

/// Fires its records on each click of the button on its object.
class ButtonToTrigger : public GameTrigger {
 public:
  /// The click handler added to the button.
  void OnClick();

 protected:
  void Start() override;
  /// Removes its own click handler (other listeners of the button stay).
  void OnDestroy() override;

 private:
  engine::Handle<engine::ui::Button> button_;
};

/// Fires its records when a press begins and again every `durationThreshold` seconds while the
/// interactable button is held; fires `ReleaseTriggers` when the press ends.
class ButtonPressToTrigger : public GameTrigger,
                             public engine::ui::IPointerDownHandler,
                             public engine::ui::IPointerUpHandler {
 public:
  /// The button on the same object, taken at creation.
  engine::Handle<engine::ui::Button> button;
  /// Fire the records at once when the press begins.
  bool bStartPressSendTrigger = true;
  /// Fired when the press ends (interactable button only).
  std::vector<GameTriggerData> ReleaseTriggers;
  /// A press is in progress.
  bool isPointerDown = false;
  /// Seconds between repeats while held.
  float durationThreshold = 1;
  /// Hold time since the press began or the last repeat.
  float time = 0;

  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  bool Interactable() const;
};

/// Fires its records for each click within `Interval` seconds (real time) of the remembered
/// click; a later click becomes the remembered one and fires nothing.
class ButtonDoubleClickToTrigger : public GameTrigger, public engine::ui::IPointerClickHandler {
 public:
  /// Real time since start-up of the remembered click.
  float firstClicked = 0;
  /// Seconds after the remembered click within which (strictly less) a click fires.
  float Interval = 1;

  void OnPointerClick(engine::ui::PointerEventData& e) override;
  void ReadFields(engine::Fields& fields) override;
};

/// Fires its records when the toggle on its object changes to on (or on every change with `UseOff`).
class ToggleToTrigger : public GameTrigger {
 public:
  /// The toggle value seen last.
  bool curren = false;
  /// Fire on every change, not only on a change to on.
  bool UseOff = false;

  /// The value-change handler.
  void OnValueChanged(bool value);
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Handle<engine::ui::Toggle> toggle_;
  engine::Callback<const nlohmann::json&> listener_;
};

/// Writes the slider's value into its first record and fires its records (OnChange is wired to
/// the slider's value-change event in the scene).
class SliderToTrigger : public GameTrigger {
 public:
  /// The slider on the same object, taken at creation.
  engine::Handle<engine::ui::Slider> sd;

  /// Stores the slider value as text in the first record's parameter and fires the records.
  void OnChange();

 protected:
  void Awake() override;
};

/// Fires its records when the pointer enters its object.
class HoverToTrigger : public GameTrigger, public engine::ui::IPointerEnterHandler {
 public:
  void OnPointerEnter(engine::ui::PointerEventData& e) override;
};

/// Fires its records when the pointer leaves its object.
class UnHoverToTrigger : public GameTrigger, public engine::ui::IPointerExitHandler {
 public:
  void OnPointerExit(engine::ui::PointerEventData& e) override;
};

/// Fires its records once, `DelayTime` seconds of game time after its first frame, then disables itself.
class DelayTrigger : public GameTrigger {
 public:
  /// Seconds from the first frame to the broadcast.
  float DelayTime = 0;
  /// Seconds left.
  float time = 0;

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void Update() override;
};

/// State behaviour: fires its records each time the animator enters the state.
class EnterStateToTrigger : public engine::StateMachineBehaviour {
 public:
  std::vector<GameTriggerData> EnterStateTriggers;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void ReadFields(engine::Fields& fields) override;
};

/// State behaviour: fires its records each time the animator leaves the state.
class ExitStateToTrigger : public engine::StateMachineBehaviour {
 public:
  std::vector<GameTriggerData> ExitStateTriggers;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void ReadFields(engine::Fields& fields) override;
};

/// State behaviour: on entering the state deactivates the animator's object (or its parent).
class EnterStateToDisable : public engine::StateMachineBehaviour {
 public:
  bool DisableParent = false;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void ReadFields(engine::Fields& fields) override;
};

/// State behaviour: on entering the state destroys the animator's object (or its parent).
class EnterStateToDestory : public engine::StateMachineBehaviour {
 public:
  bool DestroyParent = false;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void ReadFields(engine::Fields& fields) override;
};

/// Destroys its own object when "DB_" + `TargetBindingEventID` is fired as a Trigger.
class OnDestroyBinding : public engine::Component {
 public:
  /// The coupling key this object listens to.
  std::string TargetBindingEventID;

  /// The bus handler: destroys the object.
  void OnCoupledDestroy(const std::string& parameter, const engine::Boxed& parameterEx);
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;

 private:
  engine::ScopedConnection coupling_;  // "DB_" + the key as it stood at creation
};

/// Fires "DB_" + `BindingEventID` as a Trigger when it is destroyed.
class OnDestroyBorcastHelper : public engine::Component {
 public:
  /// Prefix of every coupling event ID.
  static constexpr std::string_view DestroyBindingKey = "DB_";
  /// The coupling key this object announces.
  std::string BindingEventID;

  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnDestroy() override;
};

/// Registers the event-source component and behaviour types (called by the component library's
/// registration).
void RegisterEventSourceTypes();
