/*
 * Computes a size from the object's own or its parent's rectangle and writes it back. Apply then
 * records both sizes, and LateUpdate calls it again only when one of them differs from that
 * record.
 */
#include "engine/ui/ratio_fitter.h"

#include "engine/ui/rect_transform.h"

namespace engine::ui {

void AspectRatioFitter::SetAspectMode(AspectMode mode) {
  mode_ = mode;
  Apply();
}

void AspectRatioFitter::SetAspectRatio(float ratio) {
  // The lower limit keeps the divisions by ratio_ in Apply away from zero.
  ratio_ = ratio > 0.001f ? ratio : 0.001f;
  Apply();
}

void AspectRatioFitter::Apply() {
  Transform& t = transform();
  if (!t.IsRect() || !IsActiveAndEnabled()) return;
  const Vec2 own = RectTransformUtility::RectSize(t);
  Vec2 parent{};
  if (Transform* p = t.Parent(); p && p->IsRect()) parent = RectTransformUtility::RectSize(*p);
  switch (mode_) {
    case AspectMode::None: break;
    case AspectMode::WidthControlsHeight:
      RectTransformUtility::SetSizeWithCurrentAnchors(t, Axis::Vertical, own.x / ratio_);
      break;
    case AspectMode::HeightControlsWidth:
      RectTransformUtility::SetSizeWithCurrentAnchors(t, Axis::Horizontal, own.y * ratio_);
      break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
      Vec2 wanted = parent;
      bool widthLimits = parent.y * ratio_ > parent.x;  // the parent is narrower than the ratio
      // For a 200 x 100 parent and ratio 1, widthLimits is false: fitting takes the height and
      // gives 100 x 100, covering takes the width and gives 200 x 200.
      if ((mode_ == AspectMode::FitInParent) == widthLimits) wanted = {parent.x, parent.x / ratio_};
      else wanted = {parent.y * ratio_, parent.y};
      RectData& r = t.Rect();
      RectTransformUtility::SyncLayout(t);
      r.anchorMin = {0, 0};
      r.anchorMax = {1, 1};
      // With stretched anchors the delta is relative to the parent, so 100 x 100 in 200 x 100 is
      // stored as (-100, 0).
      RectTransformUtility::SetSizeDelta(t, wanted - parent);
      RectTransformUtility::SetAnchoredPosition(t, {});
      break;
    }
  }
  // Read after the change, so that LateUpdate does not mistake this resize for an outside one.
  last_own_ = RectTransformUtility::RectSize(t);
  last_parent_ = parent;
}

void AspectRatioFitter::LateUpdate() {
  if (mode_ == AspectMode::None) return;
  Vec2 parent{};
  Transform& t = transform();
  if (Transform* p = t.Parent(); p && p->IsRect()) parent = RectTransformUtility::RectSize(*p);
  if (parent == last_parent_ && RectTransformUtility::RectSize(t) == last_own_) return;
  Apply();
}

void AspectRatioFitter::ReadFields(Fields& f) {
  f.Read("aspectMode", mode_);
  float ratio = ratio_;
  if (f.Read("aspectRatio", ratio)) ratio_ = ratio > 0.001f ? ratio : 0.001f;
}

}  // namespace engine::ui
