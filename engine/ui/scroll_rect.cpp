/*
 * Moves a content object inside a view in answer to drags, the wheel, code and its own momentum,
 * and reports the movement. The input handlers change the content's anchored position at once;
 * LateUpdate then glides or springs back, samples the drag speed and fires the events. Bounds
 * measures content and view in the view's local space, and CalculateOffset turns that into the
 * correction that limits and spring work from. velocity_ links the phases: a drag builds it up,
 * LateUpdate spends it after the release, and a new left press clears it. OnContentMoved follows
 * these moves so that a subclass can keep up.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/smooth_damp.h"
#include "engine/time.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {

// How far an elastic content gives when pulled `over` units past its end in a view of `size`.
float RubberDelta(float over, float size) {
  if (size <= 0) return 0;
  float magnitude = std::fabs(over);
  // The give grows ever more slowly and stays below `size`: 100 units too far in a view of 300
  // gives 300 x (1 - 1 / 1.183), about 46. The sign of `over` is kept.
  return (1.f - 1.f / (magnitude * 0.55f / size + 1.f)) * size * (over < 0 ? -1.f : 1.f);
}

float& Comp(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

Transform& ScrollRect::ViewTransform() const {
  if (GameObject* v = viewport.Get()) return v->transform();
  return transform();
}

Vec2 ScrollRect::ContentPosition() const {
  GameObject* c = content.Get();
  if (!c) return {};
  return RectTransformUtility::AnchoredPosition(c->transform());
}

// An axis that is switched off keeps its current value whatever the caller passes, so input and
// momentum cannot move it.
void ScrollRect::SetContentPosition(Vec2 anchored) {
  GameObject* c = content.Get();
  if (!c) return;
  Vec2 current = RectTransformUtility::AnchoredPosition(c->transform());
  if (!horizontal) anchored.x = current.x;
  if (!vertical) anchored.y = current.y;
  if (anchored == current) return;
  RectTransformUtility::SetAnchoredPosition(c->transform(), anchored);
}

bool ScrollRect::Bounds(Vec2& contentMin, Vec2& contentMax, Vec2& viewMin, Vec2& viewMax) const {
  GameObject* c = content.Get();
  Transform& view = ViewTransform();
  Rect vr = RectTransformUtility::GetRect(view);
  viewMin = vr.Min();
  viewMax = vr.Max();
  // Without content the view bounds are filled in but the content bounds are left untouched.
  if (!c) return false;
  Vec3 corners[4];
  RectTransformUtility::GetWorldCorners(c->transform(), corners);
  contentMin = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  contentMax = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  for (const Vec3& w : corners) {
    Vec3 p = view.InverseTransformPoint(w);
    contentMin = {std::min(contentMin.x, p.x), std::min(contentMin.y, p.y)};
    contentMax = {std::max(contentMax.x, p.x), std::max(contentMax.y, p.y)};
  }
  // A content smaller than the view counts as view-sized around its pivot.
  const RectData* rd = c->transform().RectOrNull();
  Vec2 pivot = rd ? rd->pivot : Vec2{0.5f, 0.5f};
  for (int axis = 0; axis < 2; ++axis) {
    // Content 200 tall in a view of 300 has an excess of 100. With pivot y at 1 all of it is added
    // below, so the content rests against the view's top; with 0.5 each side gets 50.
    float excess = (Comp(viewMax, axis) - Comp(viewMin, axis)) - (Comp(contentMax, axis) - Comp(contentMin, axis));
    if (excess > 0) {
      Comp(contentMin, axis) -= excess * Comp(pivot, axis);
      Comp(contentMax, axis) += excess * (1 - Comp(pivot, axis));
    }
  }
  return true;
}

// Returns the move that brings the content back over the view once it has shifted by `delta`; zero
// means it is within its limits. A content left edge at -130 against a view edge at -150 gives
// -20. Bounds makes the content at least view-sized, so a gap opens on only one side of an axis
// and the else branches suffice.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
  Vec2 offset{};
  if (movementType == MovementType::Unrestricted) return offset;
  Vec2 cmin, cmax, vmin, vmax;
  if (!Bounds(cmin, cmax, vmin, vmax)) return offset;
  cmin = cmin + delta;
  cmax = cmax + delta;
  if (horizontal) {
    if (cmin.x > vmin.x) offset.x = vmin.x - cmin.x;
    else if (cmax.x < vmax.x) offset.x = vmax.x - cmax.x;
  }
  if (vertical) {
    if (cmax.y < vmax.y) offset.y = vmax.y - cmax.y;
    else if (cmin.y > vmin.y) offset.y = vmin.y - cmin.y;
  }
  return offset;
}

float ScrollRect::NormalizedPosition(int axis) {
  Vec2 cmin, cmax, vmin, vmax;
  if (!Bounds(cmin, cmax, vmin, vmax)) return 0;
  float contentSize = Comp(cmax, axis) - Comp(cmin, axis);
  float viewSize = Comp(vmax, axis) - Comp(vmin, axis);
  float hidden = contentSize - viewSize;
  // With nothing hidden there is nothing to divide by, so the answer is just 0 or 1.
  if (hidden <= 1e-4f) return Comp(vmin, axis) > Comp(cmin, axis) + 1e-4f ? 1.f : 0.f;
  // 0 means the left or bottom edges meet, 1 the right or top ones, so a vertical list at its top
  // reads 1. Content of 565 in a view of 300 hides 265; with its bottom 53 below the view's, the
  // result is 0.2.
  return (Comp(vmin, axis) - Comp(cmin, axis)) / hidden;
}

Vec2 ScrollRect::normalizedPosition() { return {NormalizedPosition(0), NormalizedPosition(1)}; }

void ScrollRect::SetNormalizedPosition(Vec2 value) {
  SetNormalizedPosition(value.x, 0);
  SetNormalizedPosition(value.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  GameObject* c = content.Get();
  Vec2 cmin, cmax, vmin, vmax;
  if (!c || !Bounds(cmin, cmax, vmin, vmax)) return;
  float hidden = (Comp(cmax, axis) - Comp(cmin, axis)) - (Comp(vmax, axis) - Comp(vmin, axis));
  // Solves NormalizedPosition for the content's minimum edge. `value` is not clamped, so one
  // outside 0 to 1 places the content past its end.
  float wantedMin = Comp(vmin, axis) - value * hidden;
  float shift = wantedMin - Comp(cmin, axis);
  if (std::fabs(shift) < 1e-5f) return;
  Vec2 pos = RectTransformUtility::AnchoredPosition(c->transform());
  Comp(pos, axis) += shift;
  RectTransformUtility::SetAnchoredPosition(c->transform(), pos);
  // A leftover glide would carry the content away from the position just set.
  velocity_ = {};
  OnContentMoved();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  // A press stops gliding content even if no drag follows.
  velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != InputButton::Left || !IsActiveAndEnabled() || !content) return;
  Vec2 local;
  // The drag counts from the press point, so the pixels before the drag threshold move too.
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(ViewTransform(), e.pressPosition, e.pressEventCamera(),
                                                                local))
    return;
  pointer_start_ = local;
  content_start_ = ContentPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.button != InputButton::Left || !IsActiveAndEnabled()) return;
  Vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(ViewTransform(), e.position, e.pressEventCamera(),
                                                                local))
    return;
  // Counting from the start of the drag, not from the last event, keeps the rubber give from
  // adding up.
  Vec2 position = content_start_ + (local - pointer_start_);
  Vec2 offset = CalculateOffset(position - ContentPosition());
  position = position + offset;
  if (movementType == MovementType::Elastic) {
    Vec2 vmin, vmax, cmin, cmax;
    Bounds(cmin, cmax, vmin, vmax);
    // `position` is back at the edge here. Content pulled 100 too far right has offset.x = -100,
    // and subtracting RubberDelta(-100, 300) lets it stand about 46 past the edge.
    if (offset.x != 0) position.x -= RubberDelta(offset.x, vmax.x - vmin.x);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, vmax.y - vmin.y);
  }
  SetContentPosition(position);
  OnContentMoved();
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  // velocity_ stays as it is, so LateUpdate can turn it into a glide.
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!IsActiveAndEnabled() || !content) return;
  Vec2 delta = e.delta;  // the event system puts the wheel turn here
  // Anchored y grows upward, so a positive wheel turn moves the content down and shows what lies
  // above.
  delta.y *= -1;
  // A view that scrolls on one axis also follows a turn that is stronger on the other.
  if (vertical && !horizontal && std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
  if (horizontal && !vertical && std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
  Vec2 position = ContentPosition() + delta * scrollSensitivity;
  if (movementType == MovementType::Clamped) position = position + CalculateOffset(position - ContentPosition());
  SetContentPosition(position);
  OnContentMoved();
}

void ScrollRect::OnEnable() {
  // Makes the next FireIfMoved record the position without firing events.
  has_prev_ = false;
  prev_normalized_ = {-1, -1};
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

void ScrollRect::LateUpdate() {
  if (!content) return;
  // Unscaled time keeps the scrolling independent of the game's time scale.
  const float dt = Time::unscaledDeltaTime;
  Vec2 offset = CalculateOffset({});
  if (!dragging_ && dt > 0 && (offset != Vec2{} || velocity_ != Vec2{})) {
    Vec2 position = ContentPosition();
    for (int axis = 0; axis < 2; ++axis) {
      float& v = Comp(velocity_, axis);
      // The spring comes before inertia, so content past its end is pulled back even with inertia
      // off. SmoothDamp updates `v` through the reference, which carries the speed over to the
      // next frame.
      if (movementType == MovementType::Elastic && Comp(offset, axis) != 0) {
        float p = Comp(position, axis);
        Comp(position, axis) =
            SmoothDamp(p, p + Comp(offset, axis), v, elasticity, std::numeric_limits<float>::infinity(), dt);
        if (std::fabs(v) < 1) v = 0;
      } else if (inertia) {
        // decelerationRate is the share of speed left after one second, whatever the frame rate:
        // at 0.25, a speed of 1000 is 500 after half a second. Below 1 it is cut to 0, as decay
        // alone would hardly ever end the glide.
        v *= std::pow(decelerationRate, dt);
        if (std::fabs(v) < 1) v = 0;
        Comp(position, axis) += v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType == MovementType::Clamped) position = position + CalculateOffset(position - ContentPosition());
    SetContentPosition(position);
    OnContentMoved();
  }
  if (dragging_ && inertia && dt > 0 && has_prev_) {
    // prev_position_ is still last frame's, because FireIfMoved below replaces it. Blending by dt
    // * 10, a fifth of the way at 0.02 s, smooths jerky input and lets the speed fade while the
    // pointer rests.
    Vec2 fresh = (ContentPosition() - prev_position_) / dt;
    velocity_ = Vec2::Lerp(velocity_, fresh, dt * 10);
  }
  FireIfMoved();
}

void ScrollRect::FireIfMoved() {
  Vec2 position = ContentPosition();
  Vec2 normalized = normalizedPosition();
  // The normalized position is compared too, since it changes when content or view is resized
  // while the anchored position stays.
  bool moved = !has_prev_ || position != prev_position_ || std::fabs(normalized.x - prev_normalized_.x) > 1e-6f ||
               std::fabs(normalized.y - prev_normalized_.y) > 1e-6f;
  bool first = !has_prev_;
  // Stored before the events fire, so a listener that scrolls the content is noticed on the next
  // pass.
  prev_position_ = position;
  prev_normalized_ = normalized;
  has_prev_ = true;
  if (!moved || first) return;
  onValueChanged.Invoke(nlohmann::json::array({normalized.x, normalized.y}));
  positionChanged.Invoke(normalized);
}

void ScrollRect::ReadFields(Fields& f) {
  f.Read("content", content);
  f.Read("viewport", viewport);
  f.Read("horizontal", horizontal);
  f.Read("vertical", vertical);
  f.Read("movementType", movementType);
  f.Read("elasticity", elasticity);
  f.Read("inertia", inertia);
  f.Read("decelerationRate", decelerationRate);
  f.Read("scrollSensitivity", scrollSensitivity);
  f.Read("onValueChanged", onValueChanged);
}

}  // namespace engine::ui
