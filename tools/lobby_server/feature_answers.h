#pragma once
// The local test server's built-in answers to the feature steps whose outcome the slot game server
// decides (a bet of 0 with three conditions), when the script scripts no bet replies or asks for
// them ("featureSteps"):
//   - a ball of the Xmas pyramid ([ball, 0, 0]): the opened balls so far and their values by
//     level, two picks per level (money, then up), the top ball a x3; a new bonus starts when the
//     previous one ended;
//   - a card of the Fafafa jackpot pick ([0, position, 0]): the reveal sequence {1, 3, 1} (a
//     Minor jackpot) and a win of 25.
#include <cstdint>
#include <optional>
#include <vector>

#include "slotgameproto.pb.h"

namespace varemo::testserver {

/// The feature-step answers of one game session.
class FeatureAnswers {
 public:
  /// The reply to `bet` when it is one of the feature steps above; nullopt otherwise.
  std::optional<slotgameproto::SCPlayerBetRes> Answer(const slotgameproto::CSPlayerBet& bet, double balance);

 private:
  std::vector<int32_t> opened_;               // the balls opened in the current bonus
  std::vector<std::vector<int32_t>> values_;  // their values by level reached
};

}  // namespace varemo::testserver
