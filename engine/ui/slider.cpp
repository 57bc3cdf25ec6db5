/*
 * Keeps a value within two limits and turns it into anchors for the fill and the handle; pointer
 * input runs the other way, from a screen point to a 0..1 fraction to a value. Code and pointer
 * changes both end in Set, which clamps, skips unchanged values, redraws and then notifies.
 * Loading and enabling clamp the value directly and fire nothing.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/ui/rect_transform.h"

namespace engine::ui {

void Slider::SetMinValue(float v) {
  min_ = v;
  // Set returns early when the value still fits, yet its place in the range has moved: 0.5 goes
  // from half to a quarter when the maximum rises from 1 to 2. Hence the separate redraw here and
  // in the other two setters.
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  max_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
  whole_ = v;
  Set(value_, true);
  UpdateVisuals();
}

float Slider::Clamp(float v) const {
  // The limits may be given in reverse, and std::clamp needs them ordered.
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  if (whole_) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  v = Clamp(v);
  if (v == value_) return;
  // Stored before the event fires, so a listener reading value() gets the new one, and one that
  // sets the same value again ends at the test above.
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(nlohmann::json(value_));
}

float Slider::normalizedValue() const {
  // An empty range would divide by zero; it counts as the start.
  if (std::abs(max_ - min_) < 1e-9f) return 0.f;
  return std::clamp((value_ - min_) / (max_ - min_), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float v) { SetValue(min_ + (max_ - min_) * std::clamp(v, 0.f, 1.f)); }

// Works through anchors, which are fractions of the parent. At 0.25 left to right the fill spans 0
// to 0.25 and both handle anchors sit at 0.25; right to left the fill spans 0.75 to 1 and the
// handle sits at 0.75. The other axis stays stretched from 0 to 1.
void Slider::UpdateVisuals() {
  const float n = normalizedValue();
  const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  const bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const int axis = horizontal ? 0 : 1;
  auto set = [axis](Vec2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
  if (GameObject* fill = fillRect.Get()) {
    RectData& r = fill->transform().Rect();
    Vec2 mn{0, 0}, mx{1, 1};
    if (reverse) set(mn, 1 - n);
    else set(mx, n);
    r.anchorMin = mn;
    r.anchorMax = mx;
  }
  if (GameObject* handle = handleRect.Get()) {
    RectData& r = handle->transform().Rect();
    Vec2 mn{0, 0}, mx{1, 1};
    set(mn, reverse ? 1 - n : n);
    set(mx, reverse ? 1 - n : n);
    r.anchorMin = mn;
    r.anchorMax = mx;
  }
}

void Slider::UpdateDrag(PointerEventData& e) {
  Transform* area = &transform();
  // Measured in the parent of the handle, or else of the fill, because their anchors are fractions
  // of that same rectangle.
  if (GameObject* h = handleRect.Get(); h && h->transform().Parent()) area = h->transform().Parent();
  else if (GameObject* fl = fillRect.Get(); fl && fl->transform().Parent()) area = fl->transform().Parent();
  Vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, e.position, e.pressEventCamera(), local)) return;
  const Rect r = RectTransformUtility::GetRect(*area);
  const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  const bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  const float size = horizontal ? r.width : r.height;
  if (size <= 0) return;
  // With a left edge of -100 and a width of 200, a local x of -50 gives 0.25, which a reversed
  // slider turns into 0.75.
  float n = horizontal ? (local.x - r.x) / size : (local.y - r.y) / size;
  n = std::clamp(n, 0.f, 1.f);
  SetNormalizedValue(reverse ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  if (e.button != InputButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
  Selectable::OnPointerDown(e);
  UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (e.button != InputButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
  UpdateDrag(e);
}

// Without the threshold a drag follows the pointer from its first small movement.
void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnEnable() {
  Selectable::OnEnable();
  value_ = Clamp(value_);
  UpdateVisuals();
}

void Slider::ReadFields(Fields& f) {
  Selectable::ReadFields(f);
  f.Read("fillRect", fillRect);
  f.Read("handleRect", handleRect);
  f.Read("direction", direction);
  f.Read("minValue", min_);
  f.Read("maxValue", max_);
  f.Read("wholeNumbers", whole_);
  f.Read("value", value_);
  // Clamped only after the limits and the whole-number flag are read, since Clamp depends on them.
  value_ = Clamp(value_);
  f.Read("onValueChanged", onValueChanged);
}

}  // namespace engine::ui
