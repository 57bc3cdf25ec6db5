#pragma once
// The engine's outside clocks, injectable so tests step time without sleeping:
// - the real-time clock (monotonic seconds since start) that drives unscaled time and frames;
// - the wall clock (milliseconds since the Unix epoch, UTC) for heartbeats, deadlines, dates,
//   plus the local zone offset used for "local time".
// Scaled game time is derived from the real clock by the frame loop (engine/time.h).
#include <chrono>
#include <cstdint>
#include <memory>

namespace engine {

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  /// Monotonic seconds since an arbitrary start.
  virtual double RealSeconds() = 0;
  /// Milliseconds since 1970-01-01T00:00:00Z.
  virtual int64_t WallMillis() = 0;
  /// Offset of local time from UTC in minutes (local = UTC + offset).
  virtual int LocalOffsetMinutes() = 0;
};

/// The machine's own clocks.
class SystemClock final : public ClockSource {
 public:
  SystemClock();
  double RealSeconds() override;
  int64_t WallMillis() override;
  int LocalOffsetMinutes() override;

 private:
  std::chrono::steady_clock::time_point start_;
};

/// A clock that moves only when told to: tests and the --fast simulated run.
class ManualClock final : public ClockSource {
 public:
  explicit ManualClock(int64_t wall_start_ms = 1767225600000 /* 2026-01-01T00:00:00Z */, int offset_minutes = 0)
      : wall_ms_(wall_start_ms), offset_(offset_minutes) {}
  double RealSeconds() override { return real_; }
  int64_t WallMillis() override { return wall_ms_ + static_cast<int64_t>(real_ * 1000.0); }
  int LocalOffsetMinutes() override { return offset_; }

  /// Moves real time (and the wall clock with it) forward.
  void Advance(double seconds) { real_ += seconds; }
  /// Jumps the wall clock alone (a changed system time), real time stays.
  void SetWallMillis(int64_t ms) { wall_ms_ = ms - static_cast<int64_t>(real_ * 1000.0); }
  void SetLocalOffsetMinutes(int minutes) { offset_ = minutes; }

 private:
  double real_ = 0.0;
  int64_t wall_ms_;
  int offset_;
};

/// The clock every engine part reads. Defaults to the system clock.
ClockSource& Clock();
/// Installs a clock (not owned; pass nullptr to go back to the system clock).
void SetClock(ClockSource* clock);

}  // namespace engine
