/*
 * Turns the experience values of a player record into the fill of the gold and silver level bars.
 */
#include "lobby/profile/level_progress.h"

#include "player.pb.h"

float VipLevelProgress::Of(int64_t exp, int64_t start, int64_t next) {
  const float s = start == 0 ? 1.f : static_cast<float>(start);
  const float n = next == 0 ? 1.f : static_cast<float>(next);
  float divisor = n - s;
  // Equal bounds would divide by zero: with both at 500, an exp of 501 gives 1.
  if (divisor <= 0.f) divisor = 1.f;
  return (static_cast<float>(exp) - s) / divisor;
}

float VipLevelProgress::Gold(const lbyproto::PlayerMeRes& record) {
  return Of(record.vipexp(), record.currentgoldexp(), record.nextvipexp());
}

float VipLevelProgress::Silver(const lbyproto::PlayerMeRes& record) {
  return Of(record.vipsilverexp(), record.currentsilverexp(), record.nextvipsilver());
}
