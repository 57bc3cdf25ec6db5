#pragma once
// How far a player is through the current gold or silver VIP level, as the progress bars of the
// profile panel, the player strip and the VIP panel show it.
#include <cstdint>

namespace lbyproto {
class PlayerMeRes;
}

/// Progress through a VIP level (static only).
class VipLevelProgress {
 public:
  VipLevelProgress() = delete;

  /// (exp - start) / (next - start) in single precision, where a start or next of 0 counts as 1
  /// and a divisor of 0 or less as 1. Not limited: the bar limits it to its own range.
  static float Of(int64_t exp, int64_t start, int64_t next);
  /// The gold bar of a record: VipExp between CurrentGoldExp and NextVipExp.
  static float Gold(const lbyproto::PlayerMeRes& record);
  /// The silver bar of a record: VipSilverExp between CurrentSilverExp and NextVipSilver.
  static float Silver(const lbyproto::PlayerMeRes& record);
};
