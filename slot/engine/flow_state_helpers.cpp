/*
 * Links two states of the slot flow to the game: one reopens spinning through the HUD and a
 * broadcast, the other feeds a local result into the process chain when no server is in use.
 */
#include "slot/engine/flow_state_helpers.h"

#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "net/client_socket.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"

void SlotResetStateHelper::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) {
  StateMachineBehaviour::OnStateEnter(animator, info, layer);
  // The round is settled: the interface may spin again (its next press checks the balance).
  if (SlotUtility::Hud) SlotUtility::Hud->SettlementFishish();
  // Sent even when there is no HUD.
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::AleardyCanSpin, TriggerType::Trigger);
}

void SlotProcessHelper::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) {
  StateMachineBehaviour::OnStateEnter(animator, info, layer);
  net::ClientSocket* socket = net::ClientSocket::Instance.Get();
  // A missing socket counts as offline, like one that does not use the server.
  const bool online = socket != nullptr && socket->UseServer();
  if (online) return;
  if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->OnGetResult(chain->DemoData());
}
