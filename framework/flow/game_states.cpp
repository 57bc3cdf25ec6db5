/*
 * Preload and Clear bracket each game, raising IsInGame before the base class prepares and
 * dropping it before the base class clears, and the fish state holds its bus connection for the
 * same span.
 */
#include "framework/flow/game_states.h"

#include "framework/events/trigger_manager.h"
#include "framework/flow/game_flow.h"

using Zolv::Varemo::GameFlow::GameFlow;
using Zolv::Varemo::GameFlow::GameStateBase;

void SlotGameState::BackToLobby() { GameFlow::SetTrigger(GameFlow::BackToLobby); }

void SlotGameState::Preload() {
  IsInGame = true;
  GameStateBase::Preload();
}

void SlotGameState::Process() {}

void SlotGameState::Clear() {
  IsInGame = false;
  GameStateBase::Clear();
}

// Reaches OnBackToLobby through the bus, so it ends the game only while the connection made in
// Preload lives.
void FishGameState::GoToLobby() { TriggerManager::Broadcast(keyWord, TriggerType::Trigger); }

void FishGameState::Preload() {
  IsInGame = true;
  backToLobby_ = TriggerManager::Connect(keyWord, TriggerCallBack::Bind(this, &FishGameState::OnBackToLobby), {});
  GameStateBase::Preload();
}

void FishGameState::Process() {}

void FishGameState::Clear() {
  IsInGame = false;
  backToLobby_.Reset();
  GameStateBase::Clear();
}

void FishGameState::OnBackToLobby(const std::string& /*parameter*/, const engine::Boxed& /*parameterEx*/) {
  GameFlow::SetTrigger(GameFlow::IsFinished);
}
