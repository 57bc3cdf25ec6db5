/*
 * Forwards calls that arrive through lower-layer interfaces to the slot engine. The classes keep
 * no state: a method that needs a live manager or reel controller looks it up on each call, and
 * does nothing or returns an empty name when there is none. The two result conversions go straight
 * to SlotUtility.
 */
#include "slot/slot_links.h"

#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/session/slot_layers.h"

std::shared_ptr<BetResultData> SlotResultsLink::ConvertBetResult(const slotgameproto::SCPlayerBetRes& reply) {
  return SlotUtility::ConvertToResultData(reply);
}

std::shared_ptr<BetResultData> SlotResultsLink::ConvertSceneData(const slotgameproto::GameSceneData& scene) {
  return SlotUtility::ConvertToResultData(scene);
}

std::string SlotResultsLink::SlotProcessManagerName() {
  return SlotProcessManager::Instance() ? std::string("SlotProcessManager") : std::string();
}

void SlotResultsLink::RecoverSlotResult(const std::shared_ptr<BetResultData>& result) {
  SlotProcessManager* chain = SlotProcessManager::Instance();
  if (!chain || !result) return;
  // The result becomes the chain's current one before Recover runs, so recovery starts with the
  // chain already holding it.
  chain->SetInitCurResult(result);
  chain->Recover(result);
}

void SlotLayerLink::TakeSlotLayers(const SlotLayerSettings& settings) {
  SlotLayerConfig::SetInstance(SlotLayerConfig{settings.SpacingValue, settings.LayerCountPerReel});
}

void SlotReelModeLink::FollowMode(CurrentSlotGameType mode) {
  if (SlotReelControl* main = SlotReelControl::Main()) main->_gameType = mode;
}

void SlotResumedBetLink::AdoptResumedBet(double betMoney) {
  if (SlotGameManager* live = SlotGameManager::Instance()) live->AdoptResumedBet(betMoney);
}
