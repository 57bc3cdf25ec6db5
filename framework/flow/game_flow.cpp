/*
 * Hosts the game flow's state machine and gives the rest of the program static access to it. Awake
 * publishes the flow object and its animator through two shared handles; triggers and flags go
 * through the second. Entering a state hands its routine to StartState, which keeps one current
 * routine. A restart resets the bridge, connection, account flags and UI around a single trigger.
 */
#include "framework/flow/game_flow.h"

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/system_info.h"
#include "framework/account/player_account_data.h"
#include "framework/flow/boot_services.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/flow_services.h"
#include "framework/native/native_bridge.h"
#include "framework/ui/hint_node.h"
#include "framework/ui/stackable_ui.h"
#include "framework/utility/seam.h"

namespace Zolv::Varemo::GameFlow {

// A function-local static is built on first use, so a call made before any Awake finds an empty
// handle.
engine::Handle<GameFlow>& GameFlow::InstanceRef() {
  static engine::Handle<GameFlow> instance;
  return instance;
}

engine::Handle<engine::Animator>& GameFlow::ControllerRef() {
  static engine::Handle<engine::Animator> controller;
  return controller;
}

GameFlow* GameFlow::Instance() { return InstanceRef().Get(); }

engine::Animator* GameFlow::Controller() { return ControllerRef().Get(); }

// A trigger without a controller is lost, not queued for a later one.
void GameFlow::SetTrigger(int32_t hash) {
  if (engine::Animator* controller = Controller()) {
    controller->SetTrigger(hash);
    return;
  }
  engine::log::Error("[GameFlow] no flow state machine: trigger {} is dropped", hash);
}

void GameFlow::SetBool(int32_t hash, bool value) {
  if (engine::Animator* controller = Controller()) {
    controller->SetBool(hash, value);
    return;
  }
  engine::log::Error("[GameFlow] no flow state machine: flag {} is dropped", hash);
}

engine::Animator* GameFlow::AnimatorController() {
  if (_animator.Get() == nullptr) _animator = GetComponent<engine::Animator>();
  return _animator.Get();
}

// Stopping the old routine first matters when a state is left while its Preload is still waiting:
// otherwise its Process could run after the machine has moved on.
void GameFlow::StartState(engine::Routine stateProcess) {
  if (_stateCoroutine.Running()) StopCoroutine(_stateCoroutine);
  _stateCoroutine = StartCoroutine(std::move(stateProcess));
}

// The bridge, connection, badge tree and lobby screens are each skipped when absent, so a restart
// also works before the lobby exists.
void GameFlow::GoBackLogo(const std::string& /*reason*/, EnterLobbyState state) {
  if (NativeBridge* bridge = NativeBridge::Instance()) bridge->OnFlowRestart(state);
  if (LobbyConnection* connection = seam::Get<LobbyConnection>()) connection->TurnOffHeartBeat();
  engine::log::Info("=================回到LOGO畫面=================");
  StackableUISystem::UnloadCachedScenes();
  SetTrigger(BackToLogo);
  Zolv::Varemo::DataStructure::PlayerAccountData::InitPlayerDataGetState();
  if (HintNodeSystem::Instance) HintNodeSystem::Instance->ClearTree();
  if (LobbyScreens* lobby = seam::Get<LobbyScreens>()) lobby->ClearMarqueeList();
}

void GameFlow::ReLoginFinish() {
  if (NativeBridge* bridge = NativeBridge::Instance()) bridge->OnFlowRestart(EnterLobbyState::WithLogin);
}

void GameFlow::ReadFields(engine::Fields& fields) { fields.Read("_stateNames", _stateNames); }

void GameFlow::Awake() {
  // The first live flow object keeps the role; a later one takes it only once the handle yields
  // null.
  if (Instance() == nullptr) InstanceRef() = this;
  engine::SystemInfo::SetRunInBackground(true);
  engine::SystemInfo::SetSleepTimeout(engine::SystemInfo::kNeverSleep);
  ControllerRef() = AnimatorController();
  if (Controller() == nullptr) engine::log::Error("[GameFlow] the flow object '{}' has no Animator", name());
}

void GameFlow::Start() {
  // A state machine whose graph did not load (its error is logged already) runs no state ever:
  // the boot cannot begin. (A flow object without a state machine reported that in Awake.)
  const engine::Animator* animator = AnimatorController();
  // A negative default state means the graph has no state to begin in.
  if (animator != nullptr && (animator->Controller() == nullptr || animator->Controller()->DefaultState() < 0))
    StopBoot("the flow object '" + name() + "' has no playable state graph");
  FlowServices& services = FlowServices::Instance();
  // Runs after the graph check, so StopBoot's error is issued before a released build turns
  // logging off.
  if (services.isReleasedVersion) engine::log::SetEnabled(!services.isReleasedVersion());
}

}  // namespace Zolv::Varemo::GameFlow
