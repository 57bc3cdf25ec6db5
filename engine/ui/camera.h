#pragma once
// A camera as data: where it looks from and how it projects, so that screen points, viewport
// points and world points convert into each other. Nothing is drawn; the screen size comes from
// SystemInfo (engine/system_info.h).
#include "engine/fields.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine::ui {

/// The projection and placement of a view onto the screen.
class Camera : public Component {
 public:
  /// Orthographic (true) or perspective projection.
  bool orthographic = true;
  /// Half the view height in world units (orthographic).
  float orthographicSize = 5.f;
  /// Vertical field of view in degrees (perspective).
  float fieldOfView = 60.f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  /// Draw order among cameras (higher draws later, on top).
  float depth = 0.f;

  Camera();
  ~Camera() override;
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;

  /// The first enabled camera on an active object tagged "MainCamera", or nullptr. Every camera is
  /// listed while it lives, so this reads the few cameras there are, not the world; only when
  /// several qualify does it walk the world for the first of them in the world's order.
  static Camera* Main();

  /// Screen width divided by height.
  float Aspect() const;
  /// Screen point (pixels; z = distance along the view) of a world point.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  /// World point of a screen point whose z is the distance along the view.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  /// Viewport point (0..1 across the screen; z = distance) of a world point.
  Vec3 WorldToViewportPoint(Vec3 world) const;
  /// World point of a viewport point whose z is the distance along the view.
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  /// The view's forward direction in world space.
  Vec3 Forward() const;
  /// World units covered by one screen pixel at `distance` along the view.
  float WorldUnitsPerPixel(float distance) const;

  void ReadFields(Fields& fields) override;
};

}  // namespace engine::ui
