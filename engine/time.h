#pragma once
// Frame time as the game reads it: scaled game time, unscaled real time and the frame count,
// advanced once per frame by the application from its clock.
namespace engine {

struct Time {
  /// Scaled seconds of the last frame (real delta times the time scale, capped).
  static inline float deltaTime = 0;
  static inline float unscaledDeltaTime = 0;
  /// Scaled seconds since start.
  static inline double time = 0;
  /// Unscaled seconds since start.
  static inline double unscaledTime = 0;
  static inline double realtimeSinceStartup = 0;
  static inline float timeScale = 1;
  static inline int frameCount = 0;
  /// Largest scaled step of one frame (a long stall does not jump game time).
  static inline float maximumDeltaTime = 1.f / 3.f;

  /// Advances by one frame of `realDelta` seconds.
  static void Advance(double realDelta);
  static void Reset();
};

}  // namespace engine
