#include "slot/slot_links.h"

#include "slot/engine/slot_utility.h"

std::shared_ptr<BetResultData> SlotResultsLink::ConvertBetResult(const slotgameproto::SCPlayerBetRes& reply) {
  return SlotUtility::ConvertToResultData(reply);
}

std::shared_ptr<BetResultData> SlotResultsLink::ConvertSceneData(const slotgameproto::GameSceneData& scene) {
  return SlotUtility::ConvertToResultData(scene);
}

std::string SlotResultsLink::SlotProcessManagerName() { return std::string(); }

void SlotResultsLink::RecoverSlotResult(const std::shared_ptr<BetResultData>&) {}
