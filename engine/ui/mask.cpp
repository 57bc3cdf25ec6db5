/*
 * Filters pointer hits by testing the screen point against the object's own rectangle, and lets
 * every point through while the mask is inactive.
 */
#include "engine/ui/mask.h"

#include "engine/ui/rect_transform.h"

namespace engine::ui {

// Tests the rectangle even when the mask is disabled; IsRaycastLocationValid checks that first.
bool Mask::Contains(Vec2 screen, const Camera* eventCamera) {
  return RectTransformUtility::RectangleContainsScreenPoint(transform(), screen, eventCamera);
}

bool Mask::IsRaycastLocationValid(Vec2 screen, const Camera* eventCamera) {
  if (!IsActiveAndEnabled()) return true;
  return Contains(screen, eventCamera);
}

void Mask::ReadFields(Fields& f) { f.Read("showMaskGraphic", showMaskGraphic); }

bool RectMask2D::IsRaycastLocationValid(Vec2 screen, const Camera* eventCamera) {
  if (!IsActiveAndEnabled()) return true;
  return RectTransformUtility::RectangleContainsScreenPoint(transform(), screen, eventCamera);
}

}  // namespace engine::ui
