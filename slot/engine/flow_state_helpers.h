#pragma once
// State behaviours of the slot flow state machine: the reset state re-enables spinning
// ("AleardyCanSpin"), and in offline play the result state starts the chain with the local result.
#include "engine/animator.h"

/// On entry: broadcasts "AleardyCanSpin" (the interface re-enables its spin controls).
class SlotResetStateHelper : public engine::StateMachineBehaviour {
 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
};

/// On entry, offline only: runs the live chain with its local result.
class SlotProcessHelper : public engine::StateMachineBehaviour {
 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
};
