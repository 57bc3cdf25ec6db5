#pragma once
// The flow states of the two games: the slot game state returns with "BackToLobby" when the
// slot game leaves; the fish game state returns with "IsFinished" when the fish game fires
// "BACKTOLOBBY" on the trigger bus.
#include <string>
#include <string_view>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "framework/flow/game_state_base.h"

/// The slot game's flow state.
class SlotGameState : public Zolv::Varemo::GameFlow::GameStateBase {
 public:
  /// True from the state's preparation until the state is left.
  static inline bool IsInGame = false;

  /// Sets the flow's "BackToLobby" trigger.
  static void BackToLobby();

  void Preload() override;
  void Process() override;
  void Clear() override;
};

/// The fish game's flow state.
class FishGameState : public Zolv::Varemo::GameFlow::GameStateBase {
 public:
  /// The bus event that ends the fish game.
  static constexpr std::string_view keyWord = "BACKTOLOBBY";
  /// True from the state's preparation until the state is left.
  static inline bool IsInGame = false;

  /// Broadcasts "BACKTOLOBBY" as a Trigger with no parameter, object or targets.
  static void GoToLobby();

  void Preload() override;
  void Process() override;
  void Clear() override;

 private:
  void OnBackToLobby(const std::string& parameter, const engine::Boxed& parameterEx);
  engine::ScopedConnection backToLobby_;  // keyWord, from preparation until the state is left
};
