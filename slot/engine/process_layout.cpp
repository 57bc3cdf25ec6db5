/*
 * Carries the steps of a feature layout's life that layouts share. SetGameType remembers the mode
 * it pushes, so that OnLayoutDestroyed can take the same one off. The destructor here does not run
 * that step: it calls a virtual clean-up, so it has to happen while the derived object still
 * exists.
 */
#include "slot/engine/process_layout.h"

#include "framework/utility/seam.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_utility.h"

ProcessLayoutBase::~ProcessLayoutBase() = default;

bool ProcessLayoutBase::IsRecoverOnStart(ResultProcessType type, const BetResultData& result) const {
  return DefaultRecoverOnStart(type, result, SlotUtility::CurrentMachine());
}

bool ProcessLayoutBase::DefaultRecoverOnStart(ResultProcessType type, const BetResultData& result, int32_t machine) {
  switch (type) {
    // Machine 118 also resumes on SMTimes alone; with none left it falls back to FGTimes like the
    // others.
    case ResultProcessType::FreeSpinWin: return machine == 118 && result.SMTimes > 0 ? true : result.FGTimes > 0;
    case ResultProcessType::BonusGameWin: return result.BGTimes > 0;
    case ResultProcessType::JacketPotWin: return result.JPTimes > 0;
    case ResultProcessType::NoWin:
    case ResultProcessType::NormalWin:
    case ResultProcessType::ScatterWin:
    case ResultProcessType::All:
      return (machine == 111 || machine == 114) && (result.SMTimes > 0 || result.AGTimes > 0 || result.HGTimes > 0);
  }
  return false;
}

void ProcessLayoutBase::SetGameType(CurrentSlotGameType gameType) {
  gameType_ = gameType;
  GameModeStack::AddGameState(gameType);
}

void ProcessLayoutBase::Recover(const BetResultData& recoverData) {
  if (ResumedBetTaker* session = seam::Get<ResumedBetTaker>()) session->AdoptResumedBet(recoverData.BetMoney);
  RecoverBeforeExecute(recoverData);
}

void ProcessLayoutBase::OnLayoutDestroyed() {
  if (destroyed_) return;
  // Set before the clean-up, so a call that leads back here cannot pop a second time.
  destroyed_ = true;
  MarkDead();
  OnProcessDestroy();
  if (gameType_ != CurrentSlotGameType::None && gameType_ != CurrentSlotGameType::InMG) {
    // A feature that ends before one it started takes only its own mode off the stack.
    if (GameModeStack::GetGameState() == gameType_) GameModeStack::RemoveGameStatePeek();
    else GameModeStack::Remove(gameType_);
  }
  // Comes last, once the layout's own mode is gone, so the reels get the mode that remains.
  GameModeStack::ReturnToTopMode();
}
