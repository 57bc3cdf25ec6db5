#pragma once
// The feature steps of the server-driven bonus boards and hold-and-spin features: online one bet
// of 0 without conditions to the slot game server; offline the next of the layout's own designer
// steps, so the feature plays the same way without a server.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/decimal.h"
#include "engine/fields.h"
#include "engine/math.h"
#include "slot/engine/bet_result_data.h"

namespace mine {

/// One designer step played offline (the fields of a server reply the features read).
struct OfflineStep {
  std::vector<int32_t> Panel;
  std::vector<int32_t> award;
  int32_t AGTimes = 0;
  int32_t BGTimes = 0;
  void ReadFields(engine::Fields& f);
};

/// Asks for one feature step and hands the reply to `onReply` whenever it comes (`onNotSent` when
/// the connection is missing); offline the step `next` of `offline` (wrapping round; an empty list gives a step with
/// no prizes and no spins left) is played and `next` advances.
void RequestStep(const std::vector<OfflineStep>& offline, size_t& next,
                 std::function<void(std::shared_ptr<const BetResultData>)> onReply,
                 std::function<void()> onNotSent = {});

/// A cell or bonus object with award `award` at bet `bet`: award / 50 x bet, in decimals.
engine::Decimal CellValue(int32_t award, double bet);

/// The session's current bet (0 when no session runs).
double CurrentBet();

/// Turns `from` towards `to` by the share `t` (0..1) of the angle between them while its length
/// goes from one's to the other's: an amount flying on an arc about a centre moves to centre +
/// Slerp(position - centre, target - centre, t). Opposite or zero vectors go the straight way.
engine::Vec3 Slerp(engine::Vec3 from, engine::Vec3 to, float t);

/// The sum of `fields` leaving out index `skip` (-1: none).
engine::Decimal SumPrepareFields(const std::vector<double>& fields, int32_t skip = -1);

}  // namespace mine
