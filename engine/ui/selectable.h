#pragma once
// Controls that take input: the selectable base (interactable flag, colour transition of a
// target graphic, pressed and hovered state) and the button. A control takes input only when
// it is interactable and no canvas group above it says otherwise.
#include "engine/event_list.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_enums.h"

namespace engine::ui {

/// How a control shows its state.
enum class Transition : int32_t { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };

/// The state a control shows.
enum class SelectionState : int32_t { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

/// Tints of the target graphic per state.
struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.f;
  float fadeDuration = 0.1f;
  void ReadFields(Fields& fields);
};

/// Base of controls that take pointer input.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  /// The graphic tinted by the transition (the graphic on the object when not set).
  Handle<Graphic> targetGraphic;

  /// The control's own interactable flag.
  bool interactable() const { return interactable_; }
  /// Turns input on or off (the disabled tint shows when off).
  void SetInteractable(bool value);
  /// True when the control takes input: its own flag and every canvas group above allow it.
  bool IsInteractable() const;
  /// The state shown now.
  SelectionState CurrentSelectionState() const;
  /// Makes this control the event system's selected object.
  void Select();
  /// True while a press that began on the control is held.
  bool IsPressed() const { return pressed_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;

  void ReadFields(Fields& fields) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  /// Shows the current state on the target graphic.
  void UpdateTransition();

 private:
  bool interactable_ = true;
  bool pressed_ = false;
  bool hovered_ = false;
  bool selected_ = false;
};

/// A push button: a click invokes onClick.
class Button : public Selectable, public IPointerClickHandler {
 public:
  /// Fired by a click (scene-wired calls, then listeners added in code).
  EventList onClick;

  /// Clicks the button from code: fires onClick when it is active and interactable.
  void Press();
  void OnPointerClick(PointerEventData& e) override;

  void ReadFields(Fields& fields) override;
};

}  // namespace engine::ui

ENGINE_UI_ENUM_NAMES(engine::ui::Transition, {"None", None}, {"ColorTint", ColorTint}, {"SpriteSwap", SpriteSwap},
                     {"Animation", Animation})
