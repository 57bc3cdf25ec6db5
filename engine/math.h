/*
 * Does the arithmetic for positions, colours and rotations with small value types that share no
 * state. Interpolations clamp t to 0..1, so they stop at their end points. Rotations are built
 * from an angle and an axis, combined by multiplication with the right-hand factor applied first,
 * and turned back into angles by EulerAngles. Rotating a vector, Inverse and Slerp count on
 * quaternions of length 1.
 */
#pragma once
// Small vector, colour and rotation types for transforms and interface layout.
#include <algorithm>
#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
  static Vec2 Lerp(Vec2 a, Vec2 b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return a + (b - a) * t;
  }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec2 xy() const { return {x, y}; }
  static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  float Length() const { return std::sqrt(Dot(*this, *this)); }
  Vec3 Normalized() const {
    float l = Length();
    // A vector too short to have a reliable direction gives zero instead of a division by almost
    // nothing.
    return l > 1e-6f ? *this / l : Vec3{};
  }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
  static Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return a + (b - a) * t;
  }
  static Vec3 MoveTowards(Vec3 cur, Vec3 target, float maxDelta) {
    Vec3 d = target - cur;
    float l = d.Length();
    // The last step lands exactly on the target: with target 10 and maxDelta 3, x goes from 0 to
    // 3, but from 8 to 10 and not 11. The second test keeps a zero distance from being a divisor.
    if (l <= maxDelta || l < 1e-9f) return target;
    return cur + d / l * maxDelta;
  }
};

/// RGBA colour, components 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static Color Lerp(Color x, Color y, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
};

/// Unit quaternion rotation.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  // Compares components, so q and -q differ here although they turn a vector the same way.
  constexpr bool operator==(const Quat&) const = default;
  static Quat Identity() { return {}; }
  /// Rotation from Euler angles in degrees, applied z, then x, then y.
  static Quat Euler(Vec3 deg);
  static Quat AngleAxis(float deg, Vec3 axis);
  /// Euler angles in degrees (0..360), inverse of Euler.
  Vec3 EulerAngles() const;
  Quat operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // Works out v + 2w(q × v) + 2q × (q × v), a shorter form of q * v * inverse(q) that holds for a
  // unit quaternion.
  Vec3 operator*(Vec3 v) const {
    Vec3 q{x, y, z};
    Vec3 t = Vec3::Cross(q, v) * 2.f;
    return v + t * w + Vec3::Cross(q, t);
  }
  Quat Inverse() const { return {-x, -y, -z, w}; }
  static Quat Slerp(Quat a, Quat b, float t);
};

inline Quat Quat::AngleAxis(float deg, Vec3 axis) {
  Vec3 n = axis.Normalized();
  // Half the angle in radians: 90 degrees gives pi/4, so s and w are both about 0.707.
  float h = deg * 3.14159265358979f / 360.f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

inline Quat Quat::Euler(Vec3 deg) {
  return AngleAxis(deg.y, {0, 1, 0}) * AngleAxis(deg.x, {1, 0, 0}) * AngleAxis(deg.z, {0, 0, 1});
}

inline Vec3 Quat::EulerAngles() const {
  const float rad = 180.f / 3.14159265358979f;
  float sinx = 2.f * (w * x - y * z);
  // Rounding can push the value just past 1, where asin returns NaN.
  sinx = std::clamp(sinx, -1.f, 1.f);
  // asin gives -90..90 degrees, so an x angle beyond that comes back as other angles for the same
  // rotation: Euler({100, 0, 0}) reads as about (80, 180, 180).
  float ex = std::asin(sinx);
  float ey = std::atan2(2.f * (w * y + x * z), 1.f - 2.f * (x * x + y * y));
  float ez = std::atan2(2.f * (w * z + x * y), 1.f - 2.f * (x * x + z * z));
  auto wrap = [](float d) {
    // fmod keeps the sign, so -30 stays -30 here and then becomes 330.
    d = std::fmod(d, 360.f);
    return d < 0 ? d + 360.f : d;
  };
  return {wrap(ex * rad), wrap(ey * rad), wrap(ez * rad)};
}

inline Quat Quat::Slerp(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.f, 1.f);
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (d < 0) {
    // Both signs stand for the same rotation; flipping b takes the shorter way round.
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal rotations bring sin(th) close to 0 and make the division below unstable, so blend
  // linearly and restore length 1.
  if (d > 0.9995f) {
    Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    float l = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    return {r.x / l, r.y / l, r.z / l, r.w / l};
  }
  float th = std::acos(d), s = std::sin(th);
  // The weights move along the arc at an even rate: for d = 0 and t = 0.5 both are sin(45°) / 1,
  // about 0.707.
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

}  // namespace engine
