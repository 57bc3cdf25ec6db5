#pragma once
// One coin or win flight, shared by the slot machines (gold cells flying to the treasure) and
// the fish tables (kill coins and win flights): the spawner of a flight hands it on as its extra.
#include <cstdint>

#include "engine/math.h"

/// A coin or win flight: where it starts and lands, what it is worth and how it looks.
struct FlyCoinMsg {
  engine::Vec3 Pos{};
  engine::Vec3 TargetPos{};
  double Odds = 0;
  double Win = 0;
  bool IsLocal = false;
  int32_t CoinCount = 0;
  int32_t FreegameType = 0;
  float BombDelayTime = 0;
};
