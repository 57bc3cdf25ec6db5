#pragma once
// The stop schedule of a spin as plain numbers: when each reel shows its anticipation frame, when
// it lands, at what speed factor, and how long the whole stop takes (seconds from the stop request).
#include <cstdint>
#include <limits>
#include <vector>

#include "slot/reels/reel_data.h"

/// What the stop schedule is computed from.
struct StopScheduleInput {
  /// Per-reel stop seconds (S) and anticipation speed factors (V); at least one per reel.
  std::vector<float> stopTimes, speedScales;
  /// Number of reels (R).
  int reels = 5;
  /// The turbo factor (T, 1 or 2).
  float timeScale = 1;
  /// The first anticipation reel (d); the int32 maximum when there is none.
  int32_t firstCallReel = std::numeric_limits<int32_t>::max();
  /// Reels per machine (`Cell_Reel` y): anticipation applies only when d is at most this.
  int reelLimit = 5;
  /// The final panel has 9 cells (never anticipation).
  bool ninePanel = false;
  /// The machine number (118: anticipation limit 3; 111: limit 4 for a wild anticipation).
  int32_t machine = 0;
  /// The anticipation was triggered by a Wild.
  bool wildAnticipation = false;
  SpinType spinType = SpinType::Normal;
  float stayReelTime = 1.2f, cashSpinStopTime = 5, cashSpinWaitTime = 5;
};

/// One reel's entry of the schedule.
struct ReelStopEntry {
  /// Seconds until the anticipation frame shows on the reel; negative: none.
  float frameAt = -1;
  /// Seconds until the reel starts landing.
  float landAt = 0;
  /// Speed factor of the reel's anticipation.
  float factor = 1;
};

/// A whole stop schedule.
struct StopSchedule {
  std::vector<ReelStopEntry> reels;
  /// Seconds until the presentation may start.
  float total = 0;
};

/// Computes the schedule; the input's lists must hold an entry per reel.
StopSchedule ComputeStopSchedule(const StopScheduleInput& in);
