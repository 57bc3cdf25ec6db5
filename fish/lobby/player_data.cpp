/*
 * Keeps one component registered as the shared store, and turns an answer's seat text into a seat
 * number, leaving the old seat when the text is refused.
 */
#include "fish/lobby/player_data.h"

#include <charconv>

#include "engine/log.h"

void PlayerData::Awake() {
  if (instance_ == nullptr) instance_ = this;
}

void PlayerData::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

bool PlayerData::TakeSeat(const fish::Text& seat) {
  int32_t value = 0;
  bool ok = seat.has_value() && !seat->empty();
  if (ok) {
    const char* end = seat->data() + seat->size();
    const auto [at, ec] = std::from_chars(seat->data(), end, value);
    // The `at == end` test refuses leftovers: "3a" parses as 3 but stops before the "a".
    ok = ec == std::errc() && at == end && value >= 1 && value <= 4;
  }
  if (!ok) {
    engine::log::Error("[PlayerData] the answer's seat \"{}\" is not a seat number 1 to 4; seat {} kept",
                       seat.value_or("null"), SeatId);
    return false;
  }
  SeatId = value;
  return true;
}
