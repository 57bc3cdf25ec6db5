/*
 * Turns stop times and anticipation settings into each reel's landing time and the total, choosing
 * between an anticipated, a cash and a plain stop, without touching shared state.
 */
#include "slot/reels/stop_schedule.h"

StopSchedule ComputeStopSchedule(const StopScheduleInput& in) {
  StopSchedule out;
  const int R = in.reels;
  const float T = in.timeScale > 0 ? in.timeScale : 1;
  out.reels.resize(static_cast<size_t>(R > 0 ? R : 0));
  if (R <= 0) return out;
  auto S = [&](int i) { return in.stopTimes[static_cast<size_t>(i)]; };
  auto V = [&](int i) { return in.speedScales[static_cast<size_t>(i)]; };
  const int64_t d = in.firstCallReel;
  if (d <= in.reelLimit && !in.ninePanel) {
    // Reels from d up to but not including c show a frame and take two extra seconds each; later
    // reels only shift. With d = 2 and c = R = 5, reel 2 lands at S + 2 and reel 4 at S + 6.
    int64_t c = R;
    if (in.machine == 118) c = 3;
    else if (in.machine == 111 && in.wildAnticipation) c = 4;
    for (int i = 0; i < R; ++i) {
      ReelStopEntry& e = out.reels[static_cast<size_t>(i)];
      if (d >= c || i < d) {
        e.landAt = S(i) / T;
      } else if (i < c) {
        e.frameAt = (S(i) + 2.f * static_cast<float>(i - d)) / T;
        e.landAt = (S(i) + 2.f * static_cast<float>(i - d + 1)) / T;
        e.factor = V(i);
      } else {
        e.landAt = (S(i) + 2.f * static_cast<float>(i - d)) / T;
        e.factor = V(i);
      }
    }
    out.total =
        d < c ? (S(R - 1) + 2.f * static_cast<float>(R - d) + in.stayReelTime) / T : (S(R - 1) + in.stayReelTime) / T;
    return out;
  }
  if (in.spinType == SpinType::CashReelSpin) {
    // The first two reels stop normally; reel 2 lands 0.3 seconds after the cash stop time, reel 4
    // at 0.9.
    for (int i = 0; i < R; ++i)
      out.reels[static_cast<size_t>(i)].landAt =
          i < 2 ? S(i) / T : (in.cashSpinStopTime + 0.3f * static_cast<float>(i - 1)) / T;
    out.total = (in.cashSpinStopTime + in.cashSpinWaitTime) / T;
    return out;
  }
  for (int i = 0; i < R; ++i) out.reels[static_cast<size_t>(i)].landAt = S(i) / T;
  out.total = (S(R - 1) + in.stayReelTime) / T;
  return out;
}
