#pragma once
// Random numbers with results that depend only on the seed, on every machine and library
// version: the generators are the standard Mersenne twisters (whose output the standard fixes)
// and the mapping to ranges is our own (the standard distributions differ between libraries).
//
// Random is the engine-wide generator (static; main thread only). Rng is a generator object
// that callers keep for their own sequence. Random::SeedAll fixes both at once: the engine-wide
// sequence and the seeds of every Rng made afterwards without a seed of its own, so a whole run
// repeats from one number.
#include <cstdint>
#include <random>

namespace engine {

/// The engine-wide random generator.
class Random {
 public:
  Random() = delete;

  /// Restarts the sequence from `seed` (until then it is seeded from the machine).
  static void InitState(int32_t seed);
  /// Restarts the engine-wide sequence from `seed` and derives the seeds of the generator objects
  /// made from now on without their own seed from it too (the n-th such object gets the n-th
  /// derived seed).
  static void SeedAll(uint32_t seed);
  /// A float in [0, 1], both ends included.
  static float Value();
  /// A float in [min, max], both ends included (the bounds may come in either order).
  static float Range(float min, float max);
  /// An integer in [min, max), max excluded; `min` when max <= min.
  static int32_t Range(int32_t min, int32_t max);
};

/// A seeded generator object: the same seed gives the same sequence.
class Rng {
 public:
  /// A generator seeded from the machine, or from the run's seed once Random::SeedAll was called.
  Rng();
  /// A generator whose sequence is fixed by `seed`.
  explicit Rng(int32_t seed);

  /// An integer in [0, 2147483647).
  int32_t Next();
  /// An integer in [0, max_exclusive); 0 when max_exclusive <= 0.
  int32_t Next(int32_t max_exclusive);
  /// An integer in [min, max_exclusive); `min` when max_exclusive <= min.
  int32_t Next(int32_t min, int32_t max_exclusive);
  /// A double in [0, 1), 1 excluded.
  double NextDouble();

 private:
  std::mt19937_64 engine_;
};

}  // namespace engine
