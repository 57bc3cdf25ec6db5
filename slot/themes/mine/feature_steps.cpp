/*
 * Plays one feature step and supplies the arithmetic the features share. RequestStep sends the
 * request through the running session when it is online, and otherwise builds a result from the
 * designer steps, with the position kept by the caller. Award and field sums stay in decimals,
 * while Slerp works in floats for movement only.
 */
#include "slot/themes/mine/feature_steps.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/log.h"
#include "slot/engine/components/slot_game_manager.h"

namespace mine {

void OfflineStep::ReadFields(engine::Fields& f) {
  f.Read("Panel", Panel);
  f.Read("award", award);
  f.Read("AGTimes", AGTimes);
  f.Read("BGTimes", BGTimes);
}

void RequestStep(const std::vector<OfflineStep>& offline, size_t& next,
                 std::function<void(std::shared_ptr<const BetResultData>)> onReply, std::function<void()> onNotSent) {
  SlotGameManager* session = SlotGameManager::Instance();
  if (session && session->Online()) {
    session->SendFeatureStep(
        {}, [onReply](const std::shared_ptr<BetResultData>& reply) { onReply(reply); }, std::move(onNotSent));
    return;
  }
  auto local = std::make_shared<BetResultData>();
  if (!offline.empty()) {
    // The counter itself is not wrapped, only the index: with 3 steps, `next` 4 plays step 1.
    const OfflineStep& step = offline[next % offline.size()];
    local->Panel = step.Panel;
    local->award = step.award;
    local->AGTimes = step.AGTimes;
    local->BGTimes = step.BGTimes;
    ++next;
  } else {
    engine::log::Warning("feature step: no designer steps to play offline");
  }
  // Padding with 1 gives each award index a panel cell.
  if (local->Panel.size() < local->award.size()) local->Panel.resize(local->award.size(), 1);
  if (session) local->blance = session->_balance.ToDouble();
  // Offline the reply runs inside this call, so a caller must set its waiting state beforehand.
  onReply(local);
}

engine::Decimal CellValue(int32_t award, double bet) {
  // Award 125 at bet 2 gives 5.
  return engine::Decimal(award) / engine::Decimal(50) * engine::Decimal::FromDouble(bet);
}

engine::Vec3 Slerp(engine::Vec3 from, engine::Vec3 to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float a = from.Length();
  const float b = to.Length();
  constexpr float kTiny = 1e-6f;
  if (a < kTiny || b < kTiny) return engine::Vec3::Lerp(from, to, t);
  const engine::Vec3 u = from * (1 / a);
  const engine::Vec3 v = to * (1 / b);
  // Rounding can push the dot product just past 1, where acos has no result.
  const float cosine = std::clamp(engine::Vec3::Dot(u, v), -1.0f, 1.0f);
  engine::Vec3 across = v - u * cosine;  // the part of v at right angles to u
  if (across.Length() < kTiny) return engine::Vec3::Lerp(from, to, t);
  across = across * (1 / across.Length());
  const float angle = std::acos(cosine) * t;
  // From (1,0,0) to (0,3,0) at t 0.5: 45 degrees, length 2, about (1.41, 1.41, 0).
  return (u * std::cos(angle) + across * std::sin(angle)) * (a + (b - a) * t);
}

double CurrentBet() {
  SlotGameManager* session = SlotGameManager::Instance();
  return session ? session->BetMoneyNow() : 0;
}

engine::Decimal SumPrepareFields(const std::vector<double>& fields, int32_t skip) {
  engine::Decimal sum;
  // Fields 5, 2, 3 with `skip` 1 give 8.
  for (size_t i = 0; i < fields.size(); ++i)
    if (static_cast<int32_t>(i) != skip) sum += engine::Decimal::FromDouble(fields[i]);
  return sum;
}

}  // namespace mine
