/*
 * Reads the engine clock as local milliseconds, formats a remaining time as text and finds the
 * next UTC day boundary; the functions keep no state.
 */
#include "lobby/rewards/countdown_text.h"

#include <cstdio>

#include "engine/clock.h"

int64_t LocalNowMillis() {
  engine::ClockSource& clock = engine::Clock();
  return clock.WallMillis() + static_cast<int64_t>(clock.LocalOffsetMinutes()) * 60000;
}

std::string CountdownText(int64_t millisLeft) {
  if (millisLeft <= 0) return "--:--:--";
  const int64_t seconds = millisLeft / 1000;
  const int64_t days = seconds / 86400;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600 % 24),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return days > 0 ? std::to_string(days) + "d " + buffer : std::string(buffer);
}

int64_t NextUtcMidnightMillis(int64_t utcMillis) {
  constexpr int64_t kDay = 86400000;
  // Rounds down for times before the epoch too, since division cuts toward zero: -1 gives day -1,
  // so the result is 0.
  const int64_t day = utcMillis >= 0 ? utcMillis / kDay : (utcMillis - kDay + 1) / kDay;
  return (day + 1) * kDay;
}
