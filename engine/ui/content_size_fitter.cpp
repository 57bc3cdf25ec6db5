/*
 * Fits a rectangle to its content's minimum or preferred size. Late update compares the wanted
 * sizes with those last applied and forces a layout rebuild when they differ or the fitter is
 * dirty.
 */
#include "engine/ui/content_size_fitter.h"

#include <cmath>

#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {

LayoutGroup* ActiveGroup(const GameObject& o) {
  for (LayoutGroup* g : o.GetComponents<LayoutGroup>())
    if (g->IsActiveAndEnabled()) return g;
  return nullptr;
}

}  // namespace

void ContentSizeFitter::Apply() {
  Transform& t = transform();
  if (!t.IsRect()) return;
  const FitMode modes[2] = {horizontalFit, verticalFit};
  for (int axis = 0; axis < 2; ++axis) {
    if (modes[axis] == FitMode::Unconstrained) continue;
    // Sizes are read per axis inside the loop, so the width is already set when the height is
    // asked for.
    LayoutSizes s = LayoutUtility::GetSizes(t, axis);
    float value = modes[axis] == FitMode::MinSize ? s.min : s.preferred;
    RectTransformUtility::SetSizeWithCurrentAnchors(t, axis == 0 ? Axis::Horizontal : Axis::Vertical, value);
    last_[axis] = value;
  }
}

void ContentSizeFitter::LateUpdate() {
  if (!dirty_) {
    // Rebuild when the content's wanted size moved.
    bool changed = false;
    const FitMode modes[2] = {horizontalFit, verticalFit};
    // Recalculated first so that the comparison sees the content as it is now.
    if (LayoutGroup* g = ActiveGroup(gameObject())) g->CalculateLayoutInput();
    for (int axis = 0; axis < 2; ++axis) {
      if (modes[axis] == FitMode::Unconstrained) continue;
      LayoutSizes s = LayoutUtility::GetSizes(transform(), axis);
      float value = modes[axis] == FitMode::MinSize ? s.min : s.preferred;
      // The tolerance keeps rounding noise from causing a rebuild every frame.
      if (std::fabs(value - last_[axis]) > 1e-4f) changed = true;
    }
    if (!changed) return;
  }
  LayoutRebuilder::ForceRebuildLayoutImmediate(transform());
  dirty_ = false;
}

void ContentSizeFitter::ReadFields(Fields& f) {
  f.Read("horizontalFit", horizontalFit);
  f.Read("verticalFit", verticalFit);
}

}  // namespace engine::ui
