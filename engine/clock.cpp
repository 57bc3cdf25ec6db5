/*
 * Reads the machine's steady and system clocks, and routes callers through one process-wide
 * pointer that selects either those readings or an installed replacement.
 */
#include "engine/clock.h"

#include <ctime>

namespace engine {

SystemClock::SystemClock() : start_(std::chrono::steady_clock::now()) {}

double SystemClock::RealSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

int64_t SystemClock::WallMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int SystemClock::LocalOffsetMinutes() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<int>(local.tm_gmtoff / 60);
}

namespace {
ClockSource* g_clock = nullptr;
}

ClockSource& Clock() {
  static SystemClock system;
  // The pointer is tested on each call, so a reference kept from an earlier call does not follow a
  // later SetClock.
  return g_clock ? *g_clock : system;
}

void SetClock(ClockSource* clock) { g_clock = clock; }

}  // namespace engine
