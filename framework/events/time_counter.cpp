/*
 * Keeps one process-wide stopwatch in a function-local static that the TimeCounter methods share.
 * CountStart stores the title and start time, and CountFinish computes the seconds, logs them and
 * returns the state to idle through Reset. A second start is refused until CountFinish or Reset
 * has run.
 */
#include "framework/events/time_counter.h"

#include <limits>

#include "engine/clock.h"
#include "engine/log.h"

namespace {

// The stopwatch's state: one task for the whole process.
struct Stopwatch {
  // The maximum marks idle; CountFinish checks isCounting before it subtracts this.
  int64_t start = std::numeric_limits<int64_t>::max();  // local wall-clock milliseconds
  bool isCounting = false;
  std::string currentCountingThing;
};

Stopwatch& State() {
  static Stopwatch state;
  return state;
}

int64_t LocalNowMillis() {
  engine::ClockSource& clock = engine::Clock();
  // Minutes become milliseconds: an offset of 480 adds 28,800,000.
  return clock.WallMillis() + static_cast<int64_t>(clock.LocalOffsetMinutes()) * 60000;
}

}  // namespace

void TimeCounter::CountStart(const std::string& title) {
  Stopwatch& s = State();
  if (s.isCounting) {
    engine::log::Info("〔計時器〕" + s.currentCountingThing + "目前正在計時中，不可新開任務");
    return;
  }
  s.currentCountingThing = title;
  s.start = LocalNowMillis();
  s.isCounting = true;
}

double TimeCounter::CountFinish() {
  Stopwatch& s = State();
  if (!s.isCounting) {
    engine::log::Info("〔計時器〕無計時中的任務");
    return 0;
  }
  // A start of 1000 and a finish of 3500 give 2.5.
  const double seconds = static_cast<double>(LocalNowMillis() - s.start) / 1000.0;
  engine::log::Info("〔計時器〕【{}】秒數:{:.3f}", s.currentCountingThing, seconds);
  // Runs after the log line, which still needs the title that Reset clears.
  Reset();
  return seconds;
}

void TimeCounter::Reset() {
  Stopwatch& s = State();
  s.start = std::numeric_limits<int64_t>::max();
  s.isCounting = false;
  s.currentCountingThing.clear();
}

bool TimeCounter::IsCounting() { return State().isCounting; }
