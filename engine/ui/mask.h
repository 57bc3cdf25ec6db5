#pragma once
// Masks: a Mask clips what is below it to its graphic's rectangle, a RectMask2D to its own
// rectangle. Pointer hits outside the mask do not reach anything below it.
#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

/// Clips the subtree to the rectangle of the graphic on the same object.
class Mask : public Component, public ICanvasRaycastFilter {
 public:
  /// Whether the mask's own graphic is shown (it clips either way).
  bool showMaskGraphic = true;

  /// Inside the rectangle, or the mask is not active.
  bool IsRaycastLocationValid(Vec2 screen, const Camera* eventCamera) override;
  /// True when `screen` falls inside the mask.
  bool Contains(Vec2 screen, const Camera* eventCamera);

  void ReadFields(Fields& fields) override;
};

/// Clips the subtree to the object's own rectangle (no graphic needed).
class RectMask2D : public Component, public ICanvasRaycastFilter {
 public:
  /// Inside the rectangle, or the mask is not active.
  bool IsRaycastLocationValid(Vec2 screen, const Camera* eventCamera) override;
};

}  // namespace engine::ui
