#pragma once
// Critically damped smoothing: moves a value toward a target like a spring that never
// overshoots, reaching it in roughly `smoothTime` seconds. The caller keeps the velocity between
// calls (start it at zero). The step uses the closed-form approximation of the damped spring
// from Game Programming Gems 4 ("Critically Damped Ease-In/Ease-Out Smoothing").
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math.h"
#include "engine/time.h"

namespace engine {

namespace detail {
// The spring's decay factor for one step.
inline float DampFactor(float omega, float dt) {
  float x = omega * dt;
  return 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
}
}  // namespace detail

/// One smoothing step of a float toward `target`; `velocity` is updated. `maxSpeed` caps the
/// speed (infinity: no cap); `deltaTime` is the step (default: this frame's scaled time).
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                        float maxSpeed = std::numeric_limits<float>::infinity(), float deltaTime = Time::deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  if (deltaTime <= 0) return current;
  float omega = 2.f / smoothTime;
  float decay = detail::DampFactor(omega, deltaTime);
  float change = current - target;
  const float goal = target;
  float maxChange = maxSpeed * smoothTime;
  change = std::clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never pass the goal.
  if ((goal - current > 0.f) == (output > goal)) {
    output = goal;
    velocity = (output - goal) / deltaTime;
  }
  return output;
}

/// One smoothing step of a 3D point toward `target` (the speed cap applies to the distance).
inline Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime,
                       float maxSpeed = std::numeric_limits<float>::infinity(), float deltaTime = Time::deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  if (deltaTime <= 0) return current;
  float omega = 2.f / smoothTime;
  float decay = detail::DampFactor(omega, deltaTime);
  Vec3 change = current - target;
  const Vec3 goal = target;
  float maxChange = maxSpeed * smoothTime;
  float len = change.Length();
  if (len > maxChange && len > 0) change = change / len * maxChange;
  target = current - change;
  Vec3 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * decay;
  Vec3 output = target + (change + temp) * decay;
  // Never pass the goal: when the step crossed it, stop there.
  if (Vec3::Dot(goal - current, output - goal) > 0) {
    output = goal;
    velocity = (output - goal) / deltaTime;
  }
  return output;
}

/// One smoothing step of a 2D point toward `target`.
inline Vec2 SmoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime,
                       float maxSpeed = std::numeric_limits<float>::infinity(), float deltaTime = Time::deltaTime) {
  Vec3 v{velocity.x, velocity.y, 0};
  Vec3 out = SmoothDamp(Vec3{current.x, current.y, 0}, Vec3{target.x, target.y, 0}, v, smoothTime, maxSpeed, deltaTime);
  velocity = {v.x, v.y};
  return {out.x, out.y};
}

}  // namespace engine
