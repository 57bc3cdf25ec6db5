/*
 * Converts points between world, viewport and screen space, and keeps a list of live cameras from
 * which the main one is picked. The screen conversions scale the viewport ones by the pixel size,
 * so the projection maths sits in the two viewport methods. The screen size is read anew on each
 * call, so results follow a resize.
 */
#include "engine/ui/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/system_info.h"

namespace engine::ui {
namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.f;

// At least one pixel, so the divisions by width and height here can't hit zero.
float ScreenW() { return static_cast<float>(std::max(1, SystemInfo::ScreenWidth())); }
float ScreenH() { return static_cast<float>(std::max(1, SystemInfo::ScreenHeight())); }
}  // namespace

namespace {
// Every live camera, in the order they were made.
std::vector<Camera*>& LiveCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

Camera::Camera() { LiveCameras().push_back(this); }

Camera::~Camera() {
  auto& cameras = LiveCameras();
  cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

Camera* Camera::Main() {
  // Holds the last match, so it is usable only when the count below is at most one.
  Camera* found = nullptr;
  int candidates = 0;
  for (Camera* c : LiveCameras())
    if (c->IsActiveAndEnabled() && c->gameObject().CompareTag("MainCamera")) {
      found = c;
      ++candidates;
    }
  if (candidates <= 1) return found;
  for (GameObject* o : FindGameObjectsWithTag("MainCamera"))
    if (auto* c = o->GetComponent<Camera>())
      if (c->IsActiveAndEnabled()) return c;
  return nullptr;
}

float Camera::Aspect() const { return ScreenW() / ScreenH(); }

Vec3 Camera::Forward() const { return transform().Rotation() * Vec3{0, 0, 1}; }

float Camera::WorldUnitsPerPixel(float distance) const {
  // An orthographicSize of 5 on a screen 1000 pixels high gives 2 * 5 / 1000 = 0.01 units per
  // pixel at every distance.
  if (orthographic) return 2.f * orthographicSize / ScreenH();
  return 2.f * distance * std::tan(fieldOfView * 0.5f * kDegToRad) / ScreenH();
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec3 position;
  Quat rotation;
  transform().GetPositionAndRotation(position, rotation);
  Vec3 local = rotation.Inverse() * (world - position);
  // In perspective the half height grows with depth. Clamping the depth avoids dividing by zero at
  // the camera, while the returned z stays unclamped, so a negative z still tells that the point
  // is behind.
  float halfH = orthographic ? orthographicSize : std::max(1e-6f, local.z) * std::tan(fieldOfView * 0.5f * kDegToRad);
  float halfW = halfH * Aspect();
  if (halfH <= 0 || halfW <= 0) return {0.5f, 0.5f, local.z};
  // Maps -half..+half to 0..1: with halfH 5, a local y of 2.5 gives (0.5 + 1) * 0.5 = 0.75.
  return {(local.x / halfW + 1.f) * 0.5f, (local.y / halfH + 1.f) * 0.5f, local.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  const Transform& t = transform();
  // The depth isn't clamped here: in perspective, z = 0 maps every viewport point to the camera's
  // own position.
  float halfH = orthographic ? orthographicSize : viewport.z * std::tan(fieldOfView * 0.5f * kDegToRad);
  float halfW = halfH * Aspect();
  Vec3 local{(viewport.x * 2.f - 1.f) * halfW, (viewport.y * 2.f - 1.f) * halfH, viewport.z};
  return t.Rotation() * local + t.Position();
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 v = WorldToViewportPoint(world);
  return {v.x * ScreenW(), v.y * ScreenH(), v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  return ViewportToWorldPoint({screen.x / ScreenW(), screen.y / ScreenH(), screen.z});
}

void Camera::ReadFields(Fields& f) {
  f.Read("orthographic", orthographic);
  f.Read("orthographicSize", orthographicSize);
  f.Read("fieldOfView", fieldOfView);
  f.Read("nearClipPlane", nearClipPlane);
  f.Read("farClipPlane", farClipPlane);
  f.Read("depth", depth);
}

}  // namespace engine::ui
