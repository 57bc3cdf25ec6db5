#include "slot/themes/mine/feature_steps.h"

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
    const OfflineStep& step = offline[next % offline.size()];
    local->Panel = step.Panel;
    local->award = step.award;
    local->AGTimes = step.AGTimes;
    local->BGTimes = step.BGTimes;
    ++next;
  } else {
    engine::log::Warning("feature step: no designer steps to play offline");
  }
  if (local->Panel.size() < local->award.size()) local->Panel.resize(local->award.size(), 1);
  if (session) local->blance = session->_balance.ToDouble();
  onReply(local);
}

engine::Decimal CellValue(int32_t award, double bet) {
  return engine::Decimal(award) / engine::Decimal(50) * engine::Decimal::FromDouble(bet);
}

double CurrentBet() {
  SlotGameManager* session = SlotGameManager::Instance();
  return session ? session->BetMoneyNow() : 0;
}

engine::Decimal SumPrepareFields(const std::vector<double>& fields, int32_t skip) {
  engine::Decimal sum;
  for (size_t i = 0; i < fields.size(); ++i)
    if (static_cast<int32_t>(i) != skip) sum += engine::Decimal::FromDouble(fields[i]);
  return sum;
}

}  // namespace mine
