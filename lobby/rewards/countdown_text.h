#pragma once
// Countdown texts and local-clock times shared by the lobby's reward corners (shop bonus, free
// coins): "hh:mm:ss" within a day, the days in front beyond a day ("1d 01:30:00"), "--:--:--"
// once over; and the engine clock's local time in milliseconds.
#include <cstdint>
#include <string>

/// The local time now (the engine clock's UTC milliseconds plus its zone offset).
int64_t LocalNowMillis();
/// The text of a countdown with `millisLeft` to go (whole seconds, cut).
std::string CountdownText(int64_t millisLeft);
/// The next reset of a daily limit that restarts at UTC midnight, after `utcMillis`.
int64_t NextUtcMidnightMillis(int64_t utcMillis);
