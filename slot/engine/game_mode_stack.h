#pragma once
// The game-mode stack: which part of the machine has the reels. The main game (InMG) is pushed by
// the first session and stays at the bottom; a feature layout pushes its mode when it is created
// and pops it when it is destroyed. A mode is on the stack at most once. The stack lives for the
// whole process (it outlives the slot scene).
#include <string_view>
#include <vector>

#include "slot/engine/slot_enums.h"

/// What follows the top of the stack: the live reel controller (a seam the composition root sets;
/// unset, nothing follows).
class ReelModeFollower {
 public:
  static constexpr std::string_view kSeamName = "ReelModeFollower";
  virtual ~ReelModeFollower() = default;
  /// The mode now on top; the reels play it.
  virtual void FollowMode(CurrentSlotGameType mode) = 0;
};

/// The process-wide game-mode stack (static only; main thread).
class GameModeStack {
 public:
  GameModeStack() = delete;

  /// Shows the back button for None/InMG, hides it for the feature modes; pushes `state` unless
  /// it is on the stack already; then tells the reel controller `state` (even if nothing was pushed).
  static void AddGameState(CurrentSlotGameType state);
  /// The top of the stack; None when empty.
  static CurrentSlotGameType GetGameState();
  /// Pops the top (nothing when empty), then shows or hides the back button by the new top.
  static void RemoveGameStatePeek();
  /// Takes `state` off the stack wherever it is (a feature ending out of order), with a warning.
  static void Remove(CurrentSlotGameType state);
  /// After a feature's end: pushes InMG when the stack lacks it, then gives the back button and
  /// the reel controller the mode now on top, so a feature still running keeps its reels.
  static void ReturnToTopMode();
  /// True when `state` is anywhere on the stack.
  static bool Contains(CurrentSlotGameType state);
  /// The stack, bottom first.
  static const std::vector<CurrentSlotGameType>& States();
  /// Empties the stack (tests and a new process state only).
  static void Clear();
};
