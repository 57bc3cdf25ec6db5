#pragma once
// What the window tests read off a painted picture: colours compared within a tolerance, the
// picture rectangle of an interface object from the engine's own layout, and how many pixels of a
// colour a rectangle holds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/view/painter.h"

namespace clienttest {

using engine::view::Rgb;

inline bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

/// A colour as the picture's bytes.
inline Rgb Bytes(engine::Color c) {
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
  return Rgb{byte(c.r), byte(c.g), byte(c.b)};
}

/// A rectangle of the picture, from the top left corner.
struct Box {
  int x0, y0, x1, y1;
  int Area() const { return std::max(0, x1 - x0) * std::max(0, y1 - y0); }
  bool Contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

/// The picture rectangle of an interface object in a picture `height` pixels tall.
inline Box PictureBoxOf(engine::GameObject& o, int height) {
  engine::Vec3 corners[4];
  engine::ui::RectTransformUtility::GetWorldCorners(o.transform(), corners);
  const engine::ui::Camera* camera = engine::ui::RectTransformUtility::EventCameraOf(o);
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const engine::Vec3& c : corners) {
    const engine::Vec2 s = engine::ui::RectTransformUtility::WorldToScreenPoint(camera, c);
    x0 = std::min(x0, s.x);
    x1 = std::max(x1, s.x);
    y0 = std::min(y0, static_cast<float>(height) - s.y);
    y1 = std::max(y1, static_cast<float>(height) - s.y);
  }
  return Box{static_cast<int>(std::ceil(x0)), static_cast<int>(std::ceil(y0)), static_cast<int>(x1),
             static_cast<int>(y1)};
}

/// How many pixels of `b` the painter drew within `tolerance` of `colour`.
inline int CountIn(const engine::view::Painter& p, Box b, Rgb colour, int tolerance) {
  int n = 0;
  for (int y = std::max(0, b.y0); y < std::min(p.Height(), b.y1); ++y)
    for (int x = std::max(0, b.x0); x < std::min(p.Width(), b.x1); ++x) n += Near(p.Pixel(x, y), colour, tolerance);
  return n;
}

/// The same for a picture read back from a file.
inline int CountIn(const engine::view::Picture& p, Box b, Rgb colour, int tolerance) {
  int n = 0;
  for (int y = std::max(0, b.y0); y < std::min(p.height, b.y1); ++y)
    for (int x = std::max(0, b.x0); x < std::min(p.width, b.x1); ++x) n += Near(p.At(x, y), colour, tolerance);
  return n;
}

}  // namespace clienttest
