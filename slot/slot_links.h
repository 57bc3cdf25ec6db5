#pragma once
// The slot module's implementations of what lower parts ask of it: the connection layer's spin
// replies and states to resume become a BetResultData through the slot engine's converters (a
// resumed state goes to the slot scene's result manager); the game-mode stack's top reaches the
// main reel controller; a resumed round's bet reaches the live session. The client's composition
// root (app/composition.cpp) hands them in.
#include <memory>
#include <string>

#include "lobby/hub/lobby_config_loader.h"
#include "net/seams.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/process_layout.h"

/// The game-mode stack's follower: the machine's main reel controller, while one lives.
class SlotReelModeLink final : public ReelModeFollower {
 public:
  void FollowMode(CurrentSlotGameType mode) override;
};

/// The resumed-bet taker: the live session (SlotGameManager), while one lives.
class SlotResumedBetLink final : public ResumedBetTaker {
 public:
  void AdoptResumedBet(double betMoney) override;
};

/// The layer settings the lobby scene publishes become the machines' canvas layer settings.
class SlotLayerLink final : public SlotLayerTaker {
 public:
  void TakeSlotLayers(const SlotLayerSettings& settings) override;
};

/// The slot engine's result conversion and recovery.
class SlotResultsLink final : public net::SlotResults {
 public:
  std::shared_ptr<BetResultData> ConvertBetResult(const slotgameproto::SCPlayerBetRes& reply) override;
  std::shared_ptr<BetResultData> ConvertSceneData(const slotgameproto::GameSceneData& scene) override;
  /// "SlotProcessManager" while a slot scene's result chain exists, else empty.
  std::string SlotProcessManagerName() override;
  /// Makes the resumed state the chain's current result and resumes the features it leaves pending.
  void RecoverSlotResult(const std::shared_ptr<BetResultData>& result) override;
};
