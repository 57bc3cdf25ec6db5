#pragma once
// Input relays and gestures: components between the engine's pointer and lifecycle events and
// scene-wired event lists (no trigger bus). UITrigger re-raises pointer events, ToggleRegister
// toggle changes, EventComponentHelper lifecycle steps, ButtonPlus presses; UIButtonControl
// tells a click, a double click and a long press apart (the slot machine's spin button);
// UIDragRecognizer turns a drag into threshold states for page flippers. BindingAction and
// ButtonState are the records other components hold event lists in.
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/animator.h"
#include "engine/delegate.h"
#include "engine/effects/skeleton_animation.h"
#include "engine/event_list.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/ui/event_system.h"
#include "engine/ui/toggle.h"

/// A designer's note and an event list (used by TriggerToDo).
struct BindingAction {
  /// A designer's note; not read.
  std::string Description;
  engine::EventList Event;
  void ReadFields(engine::Fields& fields);
};

/// A designer's label and an event list (used by StateSwitchObject).
struct ButtonState {
  /// A designer's label; not read.
  std::string Name;
  engine::EventList Event;
  void ReadFields(engine::Fields& fields);
};

/// Re-raises the pointer events of its object as scene-wired event lists (the drag lists get
/// the pointer data as their argument).
class UITrigger : public engine::Component,
                  public engine::ui::IBeginDragHandler,
                  public engine::ui::IDragHandler,
                  public engine::ui::IEndDragHandler,
                  public engine::ui::IPointerDownHandler,
                  public engine::ui::IPointerUpHandler,
                  public engine::ui::IPointerEnterHandler,
                  public engine::ui::IPointerExitHandler,
                  public engine::ui::IPointerClickHandler {
 public:
  engine::EventList EventOnStartDrag, EventOnDraging, EventOnEndDrag;
  engine::EventList EventOnDown, EventOnUp, EventOnEnter, EventOnExit, EventOnClick;

  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  void OnPointerEnter(engine::ui::PointerEventData& e) override;
  void OnPointerExit(engine::ui::PointerEventData& e) override;
  void OnPointerClick(engine::ui::PointerEventData& e) override;
  void ReadFields(engine::Fields& fields) override;
};

/// A button that tells a click, a double click and a long press apart.
class UIButtonControl : public engine::Component,
                        public engine::ui::IPointerDownHandler,
                        public engine::ui::IPointerUpHandler {
 public:
  /// Seconds a press must last to count as a long press.
  float pressDurationTime = 1;
  /// Seconds after the first release in which further releases make a double click.
  float doubleClickIntervalTime = 0.5f;
  engine::EventList onClick, onDoubleClick, onPress;
  /// Tinted while pressed; looked up on the object or below it when not set.
  engine::Handle<engine::effects::SkeletonGraphic> skeletonGraphic;
  bool isDown = false;
  bool isPress = false;
  float downTime = 0;
  float clickIntervalTime = 0;
  int32_t clickTimes = 0;
  bool _canInteractable = true;

  /// Turns presses on or off and tints the graphic (white when on, gray when off).
  void interactable(bool canInteractable);

  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Update() override;

 private:
  engine::effects::SkeletonGraphic* Graphic();
};

/// Turns a drag into threshold states.
class UIDragRecognizer : public engine::Component {
 public:
  /// The states a drag reports.
  enum class DragState : int32_t {
    StartDrag = 0,
    ReachDragRightThreahold = 1,
    ReachDragLeftThreahold = 2,
    LeaveDragRightThreahold = 3,
    LeaveDragLeftThreahold = 4,
    DragOverNoTrigger = 5,
    DragOverTriggerRight = 6,
    DragOverTriggerLeft = 7,
    ReachDragUpThreahold = 8,
    ReachDragDownThreahold = 9,
    LeaveDragUpThreahold = 10,
    LeaveDragDownThreahold = 11,
    DragOverTriggerUp = 12,
    DragOverTriggerDown = 13,
  };

  /// Handlers of state changes; callers add and remove themselves.
  engine::Multicast<DragState> OnDragStateChange;
  /// Distance in screen pixels that counts as beyond the threshold.
  float _threahold = 0;
  /// Measure along y instead of x.
  bool _isVerticle = false;
  /// The UITrigger on the same object, taken on the first frame.
  engine::Handle<UITrigger> _trigger;
  /// The drag is beyond the threshold.
  bool _reachThreahold = false;
  /// Screen point where the drag began.
  engine::Vec2 _posStart{};

  /// Drag start, each drag movement and drag end, with the pointer's screen position.
  void OnStartDrag(engine::Vec2 position);
  void OnDraging(engine::Vec2 position);
  void OnEndDrag(engine::Vec2 position);
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  float Offset(engine::Vec2 position) const;
  void Notify(DragState state) { OnDragStateChange.Invoke(state); }
  engine::Callback<const nlohmann::json&> start_, drag_, end_;
};

/// Raises `_onEnable` or `_onDisable` when the toggle on its object changes.
class ToggleRegister : public engine::Component {
 public:
  engine::Handle<engine::ui::Toggle> _target;
  engine::EventList _onEnable, _onDisable;

  /// The toggle's value-change handler.
  void OnToggleValueChange(bool value);
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Callback<const nlohmann::json&> listener_;
};

/// Raises an event list at each lifecycle step of its object.
class EventComponentHelper : public engine::Component {
 public:
  engine::EventList _awake, _start, _enabled, _disable, _destroy;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

/// Raises `OnDown` when the pointer is pressed on its object.
class ButtonPlus : public engine::Component, public engine::ui::IPointerDownHandler {
 public:
  engine::EventList OnDown;
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void ReadFields(engine::Fields& fields) override;
};

/// Plays the unlock animation of a button.
class UnlockableButton : public engine::Component {
 public:
  engine::Handle<engine::Animator> _anim;
  /// Sets the trigger "Unlock" on `_anim`.
  void Unlock();
  void ReadFields(engine::Fields& fields) override;
};

/// Registers the relay component types.
void RegisterInputRelayTypes();
