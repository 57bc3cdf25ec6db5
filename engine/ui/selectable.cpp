/*
 * Pointer and selection events set three flags here (pressed, hovered, selected), and after each
 * change the shown state is worked out again from the flags and tinted onto the target graphic.
 * The state is never stored, so a new flag or input has to end in UpdateTransition to become
 * visible. The button adds a click on top, which goes through the same interactable check.
 */
#include "engine/ui/selectable.h"

#include "engine/ui/canvas_group.h"

namespace engine::ui {

void ColorBlock::ReadFields(Fields& f) {
  f.Read("normalColor", normalColor);
  f.Read("highlightedColor", highlightedColor);
  f.Read("pressedColor", pressedColor);
  f.Read("selectedColor", selectedColor);
  f.Read("disabledColor", disabledColor);
  f.Read("colorMultiplier", colorMultiplier);
  f.Read("fadeDuration", fadeDuration);
}

// Turning input off also drops a held press and gives up the selection, so the control does not
// keep the event system's focus while disabled.
void Selectable::SetInteractable(bool value) {
  if (interactable_ == value) return;
  interactable_ = value;
  if (!value) {
    pressed_ = false;
    if (auto* es = EventSystem::current(); es && es->currentSelectedGameObject() == &gameObject())
      es->SetSelectedGameObject(nullptr);
  }
  UpdateTransition();
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::GroupsAllowInteraction(gameObject()); }

// The order of the tests is the priority: a control that is both selected and hovered shows
// Selected, and a disabled one shows Disabled whatever its flags say.
SelectionState Selectable::CurrentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pressed_) return SelectionState::Pressed;
  if (selected_) return SelectionState::Selected;
  if (hovered_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::Select() {
  if (auto* es = EventSystem::current()) es->SetSelectedGameObject(&gameObject());
}

void Selectable::UpdateTransition() {
  if (transition != Transition::ColorTint) return;
  Graphic* g = targetGraphic ? targetGraphic.Get() : GetComponent<Graphic>();
  if (!g) return;
  Color c = colors.normalColor;
  switch (CurrentSelectionState()) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  // Only the colour channels are multiplied: pressed 0.78 with a multiplier of 1.2 gives 0.936,
  // with alpha as set in the block.
  c = {c.r * colors.colorMultiplier, c.g * colors.colorMultiplier, c.b * colors.colorMultiplier, c.a};
  // The tint's alpha is left to fades; the state colour changes at once.
  g->CrossFadeColor(c, 0.f, true, false);
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != InputButton::Left || !IsInteractable()) return;
  pressed_ = true;
  Select();
  UpdateTransition();
}

// Interactability is not tested, so a press still ends when input was turned off while the button
// was held.
void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  pressed_ = false;
  UpdateTransition();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  hovered_ = true;
  UpdateTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
  hovered_ = false;
  UpdateTransition();
}

void Selectable::OnSelect() {
  selected_ = true;
  UpdateTransition();
}

void Selectable::OnDeselect() {
  selected_ = false;
  UpdateTransition();
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = Handle<Graphic>(GetComponent<Graphic>());
}

void Selectable::OnEnable() { UpdateTransition(); }

// The selected flag is left alone, as OnSelect and OnDeselect keep it; the tint is refreshed by
// the next OnEnable.
void Selectable::OnDisable() { pressed_ = hovered_ = false; }

void Selectable::ReadFields(Fields& f) {
  bool value = interactable_;
  // Written straight to the member: loading neither changes the event system's selection nor
  // tints, which OnEnable does.
  if (f.Read("interactable", value)) interactable_ = value;
  f.Read("transition", transition);
  f.Read("colors", colors);
  f.Read("targetGraphic", targetGraphic);
}

void Button::Press() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  Press();
}

void Button::ReadFields(Fields& f) {
  Selectable::ReadFields(f);
  f.Read("onClick", onClick);
}

}  // namespace engine::ui
