/*
 * Pins down two sources of random numbers: the static Random, whose one state is shared by its
 * callers, and Rng objects, which each run their own sequence. The tests seed before they draw,
 * because a result depends on the seed and on how many draws came before it. They compare exact
 * values, then bounds over many draws, then empty or reversed ranges, and last how a run seed
 * reaches generators built without one.
 */
#include "engine/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using engine::Random;
using engine::Rng;

// Fixed outputs for seed 42: the mapping to ranges must not drift between builds or machines.
TEST(Random, SeedGivesTheSameSequenceEverywhere) {
  Random::InitState(42);
  EXPECT_EQ(Random::Value(), 0.37454012f);
  EXPECT_EQ(Random::Value(), 0.796543002f);
  EXPECT_EQ(Random::Value(), 0.95071435f);
  std::vector<int32_t> ints;
  // Each draw moves the shared state on, so adding, dropping or reordering a call here shifts the
  // values expected after it.
  for (int i = 0; i < 5; ++i) ints.push_back(Random::Range(0, 100));
  EXPECT_EQ(ints, (std::vector<int32_t>{14, 26, 35, 20, 24}));
  EXPECT_EQ(Random::Range(-5.0f, 5.0f), -3.43981361f);

  Rng rng(42);
  EXPECT_EQ(rng.Next(), 1904845267);
  EXPECT_EQ(rng.Next(), 5513758);
  EXPECT_EQ(rng.Next(), 259500043);
  std::vector<int32_t> ranged;
  for (int i = 0; i < 5; ++i) ranged.push_back(rng.Next(10, 20));
  EXPECT_EQ(ranged, (std::vector<int32_t>{12, 11, 18, 16, 14}));
  EXPECT_EQ(rng.NextDouble(), 0.27387410173717075);

  // Re-seeding restarts; two objects with one seed agree; another seed differs.
  Random::InitState(42);
  EXPECT_EQ(Random::Value(), 0.37454012f);
  Rng a(-7), b(-7), c(8);
  int same = 0, differ = 0;
  for (int i = 0; i < 100; ++i) {
    const int32_t x = a.Next(1000);
    // The comparison is made first and its bool added as 0 or 1. All three generators draw once
    // per pass, which keeps them in step.
    same += x == b.Next(1000);
    differ += x != c.Next(1000);
  }
  EXPECT_EQ(same, 100);
  // Two unrelated draws below 1000 agree about once in 1000, so 90 leaves ample room.
  EXPECT_GT(differ, 90);
}

TEST(Random, ResultsStayInTheirBoundsAndReachTheEnds) {
  Random::InitState(7);
  Rng rng(7);
  // Four buckets each: -2..1 shifted by 2 and -1..2 shifted by 1 both give indexes 0..3.
  std::array<int, 4> hits_range{}, hits_next{};
  for (int i = 0; i < 20000; ++i) {
    const float v = Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    const float f = Random::Range(-2.0f, 3.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 3.0f);
    const int32_t r = Random::Range(-2, 2);
    ASSERT_GE(r, -2);
    ASSERT_LT(r, 2);
    ++hits_range[static_cast<std::size_t>(r + 2)];
    const int32_t n = rng.Next(-1, 3);
    ASSERT_GE(n, -1);
    ASSERT_LT(n, 3);
    ++hits_next[static_cast<std::size_t>(n + 1)];
    ASSERT_LT(rng.Next(5), 5);
    ASSERT_GE(rng.Next(), 0);
    ASSERT_LT(rng.Next(), std::numeric_limits<int32_t>::max());
    const double d = rng.NextDouble();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
  }
  // 20000 draws over 4 values give 5000 each, with a standard deviation near 61, so a miss by 400
  // is not chance.
  for (int count : hits_range) EXPECT_NEAR(count, 5000, 400);  // every value, about equally often
  for (int count : hits_next) EXPECT_NEAR(count, 5000, 400);

  // The widest ranges do not overflow.
  for (int i = 0; i < 1000; ++i) {
    const int32_t wide = Random::Range(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    ASSERT_LT(wide, std::numeric_limits<int32_t>::max());
    const int32_t wide_next = rng.Next(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    ASSERT_LT(wide_next, std::numeric_limits<int32_t>::max());
    // The width of this range is infinite in float; an infinite or NaN result would fail one of
    // the checks below.
    const float huge = Random::Range(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    ASSERT_LE(huge, std::numeric_limits<float>::max());
    ASSERT_GE(huge, -std::numeric_limits<float>::max());
  }
}

// An integer range whose max is at or below min gives min, Next(max) gives 0 for a max of 0 or
// less, and a float range takes its ends in either order.
TEST(Random, DegenerateRanges) {
  Random::InitState(1);
  Rng rng(1);
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 3), 5);
  EXPECT_EQ(Random::Range(4, 5), 4);
  EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
  for (int i = 0; i < 100; ++i) {
    const float swapped = Random::Range(3.0f, 1.0f);
    ASSERT_GE(swapped, 1.0f);
    ASSERT_LE(swapped, 3.0f);
  }
  EXPECT_EQ(rng.Next(0), 0);
  EXPECT_EQ(rng.Next(-5), 0);
  EXPECT_EQ(rng.Next(1), 0);
  EXPECT_EQ(rng.Next(5, 5), 5);
  EXPECT_EQ(rng.Next(7, 3), 7);
  EXPECT_EQ(rng.Next(-3, -2), -3);
}

}  // namespace

// One run seed fixes the engine-wide draws and the generators made without their own seed, in
// the order they are made; another seed gives other draws.
TEST(Random, RunSeedRepeatsEveryUnseededGenerator) {
  auto run = [](uint32_t seed) {
    Random::SeedAll(seed);
    // Slots 0-2 hold the shared draws, 3-5 those of first and 6-8 those of second; the slices at
    // the end rely on that.
    std::vector<int64_t> draws;
    for (int i = 0; i < 3; ++i) draws.push_back(Random::Range(0, 1000000));
    Rng first, second;
    for (int i = 0; i < 3; ++i) draws.push_back(first.Next());
    for (int i = 0; i < 3; ++i) draws.push_back(second.Next());
    return draws;
  };
  const std::vector<int64_t> once = run(99), again = run(99), other = run(100);
  EXPECT_EQ(once, again);
  EXPECT_NE(once, other);
  // Two generators made one after the other do not share a sequence.
  EXPECT_NE(std::vector<int64_t>(once.begin() + 3, once.begin() + 6),
            std::vector<int64_t>(once.begin() + 6, once.end()));
}
