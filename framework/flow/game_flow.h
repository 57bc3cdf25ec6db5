#pragma once
// The application's top level: one animation state machine on the persistent "GameFlow"
// object. Each state of the graph carries a GameStateBase behaviour: entering runs its
// preparation, then (once the preparation reports finished) its work; leaving runs its
// clean-up. States move the machine on by setting the flow's parameters through Controller.
// GoBackLogo is the one restart path (lost connection, pause time-out, account switch,
// language change).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/handle.h"
#include "engine/hash.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "framework/native/enter_lobby_state.h"

namespace Zolv::Varemo::GameFlow {

/// The flow object: hosts the state machine and the routine of the current state.
class GameFlow : public engine::Component {
 public:
  /// Hash of the trigger "IsFinished": the current state is done.
  static constexpr int32_t IsFinished = engine::StringToHash("IsFinished");
  /// Hash of the trigger "FishGame": leave the lobby for the fish game.
  static constexpr int32_t FishGame = engine::StringToHash("FishGame");
  /// Hash of the trigger "SlotGame": leave the lobby for a slot game.
  static constexpr int32_t SlotGame = engine::StringToHash("SlotGame");
  /// Hash of the flag "BundleUpdated": leave the package check without the download step.
  static constexpr int32_t BundleUpdated = engine::StringToHash("BundleUpdated");
  /// Hash of the trigger "BackToLogo": restart from the logo.
  static constexpr int32_t BackToLogo = engine::StringToHash("BackToLogo");
  /// Hash of the trigger "BackToLobby": return from a slot game to the lobby.
  static constexpr int32_t BackToLobby = engine::StringToHash("BackToLobby");

  /// The flow object (the first one created), or null.
  static GameFlow* Instance();
  /// The state machine every part sets the flow's parameters on, or null before a flow object exists.
  static engine::Animator* Controller();
  /// Sets a trigger of the flow through Controller (an error line when there is no controller).
  static void SetTrigger(int32_t hash);
  /// Sets a flag of the flow through Controller (an error line when there is no controller).
  static void SetBool(int32_t hash, bool value);

  /// The state machine component on this object, looked up on first use and cached.
  engine::Animator* AnimatorController();
  /// The scene-set names of the graph's states (used to name a state in the log).
  const std::vector<std::string>& StateNames() const { return _stateNames; }
  /// Replaces the state names (scene data normally sets them).
  void SetStateNames(std::vector<std::string> names) { _stateNames = std::move(names); }
  /// Stops the routine started last here, if any, and starts `stateProcess` as the current one.
  void StartState(engine::Routine stateProcess);
  /// The routine of the state entered last (may have ended).
  const engine::RoutineHandle& CurrentStateRoutine() const { return _stateCoroutine; }

  /// The restart path: login state, heartbeat off, panel cache unloaded, "BackToLogo", account
  /// flags cleared, badge tree and marquee cleared, in that order. `reason` names the road taken.
  static void GoBackLogo(const std::string& reason, EnterLobbyState state);
  /// Puts the bridge's login state back to WithLogin (after a lobby re-entry without SDK login).
  static void ReLoginFinish();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;

 private:
  static engine::Handle<GameFlow>& InstanceRef();
  static engine::Handle<engine::Animator>& ControllerRef();

  engine::Handle<engine::Animator> _animator;
  engine::RoutineHandle _stateCoroutine;
  std::vector<std::string> _stateNames;
};

}  // namespace Zolv::Varemo::GameFlow
