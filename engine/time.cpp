/*
 * Folds one clock step per frame into static counters, keeping capped, scaled time apart from real
 * time.
 */
#include "engine/time.h"

#include <algorithm>

namespace engine {

void Time::Advance(double realDelta) {
  if (realDelta < 0) realDelta = 0;
  unscaledDeltaTime = static_cast<float>(realDelta);
  // A 2 s stall at scale 0.5 adds about 0.167 s.
  double scaled = std::min<double>(realDelta, maximumDeltaTime) * std::max(0.f, timeScale);
  deltaTime = static_cast<float>(scaled);
  time += scaled;
  unscaledTime += realDelta;
  realtimeSinceStartup += realDelta;
  ++frameCount;
}

void Time::Reset() {
  deltaTime = unscaledDeltaTime = 0;
  time = unscaledTime = realtimeSinceStartup = 0;
  timeScale = 1;
  frameCount = 0;
}

}  // namespace engine
