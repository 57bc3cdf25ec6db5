#pragma once
// A line through points in world space, drawn over the interface of its canvas (a payline, say).
// It has no rectangle of its own and never takes the pointer.
#include <vector>

#include "engine/math.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

class PolyLine : public Graphic {
 public:
  PolyLine() { raycastTarget = false; }
  /// The corners of the line, in world space.
  std::vector<Vec3> points;
  /// Closes the line back to its first point.
  bool loop = false;
  /// Thickness in picture pixels.
  float width = 4.f;

  bool Raycast(Vec2, const Camera*) override { return false; }
};

}  // namespace engine::ui
