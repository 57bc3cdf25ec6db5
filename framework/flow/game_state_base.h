#pragma once
// The protocol every state of the game flow follows. On entry the behaviour names itself from
// the flow's state-name list, logs, and starts its routine on the flow object: Preload, a wait
// (checked once per frame) until PreloadFinish, then Process. On exit it clears PreloadFinish
// and runs Clear. Entering a state stops the routine of the state entered before.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/routine.h"
#include "engine/trackable.h"

namespace Zolv::Varemo::GameFlow {

/// Base of every flow state behaviour.
class GameStateBase : public engine::StateMachineBehaviour, public engine::Trackable {
 public:
  /// The entered state's name as found in the flow's state names; empty when none matches.
  std::string CurrentStateName;
  /// True once the preparation is done; the routine waits for it; cleared when the state is left.
  bool PreloadFinish = false;

  /// The preparation (the base finishes at once).
  virtual void Preload();
  /// The state's work, run once the preparation has finished.
  virtual void Process() = 0;
  /// The clean-up when the state is left (the base does nothing).
  virtual void Clear();

  /// Hands Load() to the flow object's StartState.
  void StartStateFlow();
  /// The state's routine: Preload, wait for PreloadFinish, Process, then the log line.
  engine::Routine Load();
  /// Runs Clear.
  void OnClear();

  /// Entries of the running log text kept: the current one and the one before it.
  static constexpr int kKeptLogEntries = 2;

  /// The running log text of this state: appended on every entry; only the last
  /// kKeptLogEntries entries are kept, so it stays short however often the state is entered.
  const std::string& LogText() const { return _log; }

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) final;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) final;

 protected:
  /// The state's log text.
  std::string _log;

 private:
  /// Where each kept entry of _log begins, oldest first.
  std::vector<std::size_t> _entryStarts;
};

/// The state after a return to the logo: its work sets "IsFinished".
class GoBackLogoState : public GameStateBase {
 public:
  void Process() override;
};

/// Stands in for a flow state whose behaviour is not part of the build yet: it logs once that
/// the flow stops there.
class PendingState : public GameStateBase {
 public:
  void Process() override;

 private:
  bool logged_ = false;
};

}  // namespace Zolv::Varemo::GameFlow
