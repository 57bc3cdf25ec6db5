#include "framework/flow/game_state_base.h"

#include "engine/hash.h"
#include "engine/log.h"
#include "framework/flow/game_flow.h"

namespace Zolv::Varemo::GameFlow {

void GameStateBase::Preload() { PreloadFinish = true; }

void GameStateBase::Clear() {}

void GameStateBase::OnClear() { Clear(); }

void GameStateBase::StartStateFlow() {
  GameFlow* flow = GameFlow::Instance();
  if (flow == nullptr) {
    engine::log::Error("[GameFlow] no flow object: state '{}' cannot run", CurrentStateName);
    return;
  }
  flow->StartState(Load());
}

engine::Routine GameStateBase::Load() {
  // The routine runs on the flow object while this behaviour lives in the animator; the watch
  // ends the routine quietly if the behaviour goes away first (a new graph assigned).
  const std::weak_ptr<const void> alive = Watch();
  Preload();
  _log += "Preload(✓) ";
  // A named wait: GCC 12 destroys a non-trivial temporary in a co_await operand twice.
  engine::WaitUntil preloaded{[this, alive] { return alive.expired() || PreloadFinish; }};
  co_await preloaded;
  if (alive.expired()) co_return;
  Process();
  if (alive.expired()) co_return;
  _log += "Execute(✓) ";
  engine::log::Info(_log);
}

void GameStateBase::OnStateEnter(engine::Animator& /*animator*/, const engine::AnimatorStateInfo& info, int /*layer*/) {
  CurrentStateName.clear();
  if (GameFlow* flow = GameFlow::Instance()) {
    // The walk does not stop at a match: the last matching entry wins.
    for (const std::string& name : flow->StateNames())
      if (engine::StringToHash(name) == info.shortNameHash) CurrentStateName = name;
  }
  // A new entry: drop the oldest ones beyond what is kept. A state entered again on every return
  // to the logo would otherwise log, and hold, the text of all its earlier entries.
  if (static_cast<int>(_entryStarts.size()) >= kKeptLogEntries) {
    const std::size_t drop = _entryStarts[_entryStarts.size() - kKeptLogEntries + 1];
    _log.erase(0, drop);
    _entryStarts.erase(_entryStarts.begin(), _entryStarts.end() - kKeptLogEntries + 1);
    for (std::size_t& start : _entryStarts) start -= drop;
  }
  _entryStarts.push_back(_log.size());
  _log += "[GameFlow] → " + CurrentStateName + " EnterState(✓) ";
  StartStateFlow();
}

void GameStateBase::OnStateExit(engine::Animator& /*animator*/, const engine::AnimatorStateInfo& /*info*/,
                                int /*layer*/) {
  PreloadFinish = false;
  OnClear();
}

void GoBackLogoState::Process() { GameFlow::SetTrigger(GameFlow::IsFinished); }

void PendingState::Process() {
  if (logged_) return;
  logged_ = true;
  engine::log::Info("[GameFlow] state {} has no behaviour yet; the flow stops here",
                    CurrentStateName.empty() ? std::string("(unnamed)") : CurrentStateName);
}

}  // namespace Zolv::Varemo::GameFlow
