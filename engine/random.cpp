#include "engine/random.h"

#include <algorithm>
#include <limits>

namespace engine {
namespace {

std::mt19937& Engine() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}

// The seeds of generator objects made without one: from the machine until SeedAll fixes a base.
struct DerivedSeeds {
  bool fixed = false;
  uint64_t base = 0;
  uint64_t made = 0;
};

DerivedSeeds& Derived() {
  static DerivedSeeds seeds;
  return seeds;
}

// SplitMix64's finaliser: neighbouring inputs give unrelated outputs.
uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t NextObjectSeed() {
  DerivedSeeds& d = Derived();
  if (!d.fixed) return std::random_device{}();
  return Mix(d.base + 0x9E3779B97F4A7C15ull * ++d.made);
}

// A uniform value in [0, span) from 32-bit draws; span >= 1. Draws below (2^32 mod span) are
// thrown away so every result is equally likely.
uint32_t Below32(std::mt19937& e, uint32_t span) {
  const uint32_t reject_below = (0u - span) % span;
  uint32_t u;
  do {
    u = static_cast<uint32_t>(e());
  } while (u < reject_below);
  return u % span;
}

// The same from 64-bit draws; span >= 1.
uint64_t Below64(std::mt19937_64& e, uint64_t span) {
  const uint64_t reject_below = (uint64_t{0} - span) % span;
  uint64_t u;
  do {
    u = e();
  } while (u < reject_below);
  return u % span;
}

}  // namespace

void Random::InitState(int32_t seed) { Engine().seed(static_cast<uint32_t>(seed)); }

void Random::SeedAll(uint32_t seed) {
  Engine().seed(seed);
  DerivedSeeds& d = Derived();
  d.fixed = true;
  d.base = seed;
  d.made = 0;
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 steps: exact in a float, and 1 is reachable.
  const uint32_t bits = static_cast<uint32_t>(Engine()()) >> 8;
  return static_cast<float>(bits) / 16777215.0f;
}

float Random::Range(float min, float max) {
  const double v = Value();
  const double r = static_cast<double>(min) + (static_cast<double>(max) - static_cast<double>(min)) * v;
  const float lo = std::min(min, max), hi = std::max(min, max);
  return std::clamp(static_cast<float>(r), lo, hi);
}

int32_t Random::Range(int32_t min, int32_t max) {
  if (max <= min) return min;
  const auto span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
  return static_cast<int32_t>(min + static_cast<int64_t>(Below32(Engine(), span)));
}

Rng::Rng() : engine_(NextObjectSeed()) {}

Rng::Rng(int32_t seed) : engine_(static_cast<uint32_t>(seed)) {}

int32_t Rng::Next() { return static_cast<int32_t>(Below64(engine_, std::numeric_limits<int32_t>::max())); }

int32_t Rng::Next(int32_t max_exclusive) {
  if (max_exclusive <= 0) return 0;
  return static_cast<int32_t>(Below64(engine_, static_cast<uint64_t>(max_exclusive)));
}

int32_t Rng::Next(int32_t min, int32_t max_exclusive) {
  if (max_exclusive <= min) return min;
  const auto span = static_cast<uint64_t>(static_cast<int64_t>(max_exclusive) - min);
  return static_cast<int32_t>(min + static_cast<int64_t>(Below64(engine_, span)));
}

double Rng::NextDouble() {
  // 53 random bits: every double of the form k / 2^53 in [0, 1).
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

}  // namespace engine
