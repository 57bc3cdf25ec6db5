// Critically damped smoothing: reaches the target without passing it, respects the speed cap.
#include <gtest/gtest.h>

#include "engine/smooth_damp.h"

namespace {

TEST(SmoothDamp, ApproachesWithoutOvershootAndArrives) {
  struct Case {
    float from, to, smoothTime;
  };
  const Case cases[] = {{0, 100, 0.2f}, {100, -50, 0.5f}, {3, 3, 0.2f}};
  for (const Case& c : cases) {
    float x = c.from, v = 0;
    bool overshot = false;
    for (int i = 0; i < 240; ++i) {
      x = engine::SmoothDamp(x, c.to, v, c.smoothTime, 1e9f, 1.f / 60.f);
      if ((c.to - c.from) * (x - c.to) > 1e-4f) overshot = true;
    }
    EXPECT_FALSE(overshot) << c.from << "->" << c.to;
    EXPECT_NEAR(x, c.to, 0.01f) << c.from << "->" << c.to;
  }
  // Roughly the smooth time to get most of the way (the spring is ~90 % there after 2 smooth times).
  float x = 0, v = 0;
  for (int i = 0; i < 24; ++i) x = engine::SmoothDamp(x, 100.f, v, 0.2f, 1e9f, 1.f / 60.f);
  EXPECT_GT(x, 85.f);
  EXPECT_LT(x, 100.f);
}

TEST(SmoothDamp, SpeedCapAndVectors) {
  float x = 0, v = 0;
  x = engine::SmoothDamp(x, 1000.f, v, 0.1f, 10.f, 0.1f);
  EXPECT_LE(x, 1.01f);  // at most 10 units per second
  engine::Vec3 p{}, pv{};
  for (int i = 0; i < 600; ++i) p = engine::SmoothDamp(p, engine::Vec3{30, -40, 0}, pv, 0.2f, 1e9f, 1.f / 60.f);
  EXPECT_NEAR(engine::Vec3::Distance(p, {30, -40, 0}), 0.f, 0.05f);
  // A zero step changes nothing.
  float still = 5, sv = 0;
  EXPECT_EQ(engine::SmoothDamp(still, 10.f, sv, 0.2f, 1e9f, 0.f), 5.f);
}

}  // namespace
