#pragma once
// Stored preferences in which the day's login gift counts as seen already, so that it does not
// open over what a window run clicks or pictures. Under --fast the client's clock starts at the
// simulated clock's first day; with --online it follows the real wall clock (both without a
// local offset).
#include <string>

#include "engine/clock.h"
#include "lobby/rewards/login_gift_opener.h"

namespace clienttest {

inline std::string LoginGiftSeenPrefs(bool online = false) {
  const int64_t wall = online ? engine::SystemClock().WallMillis() : engine::ManualClock().WallMillis();
  return std::string(R"({")") + LoginGiftOpener::kLastDayKey + R"(": {"type": "string", "value": ")" +
         std::to_string(LoginGiftOpener::LocalDay(wall)) + R"("}})";
}

}  // namespace clienttest
