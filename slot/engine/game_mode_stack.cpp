/*
 * Keeps the order of running game modes and passes changes on to the HUD's back button and the
 * reel follower, both optional. AddGameState and ReturnToTopMode inform both. Popping updates only
 * the button and Remove informs neither, so the end of a feature has to be followed by
 * ReturnToTopMode.
 */
#include "slot/engine/game_mode_stack.h"

#include <algorithm>

#include "engine/log.h"
#include "framework/utility/seam.h"
#include "slot/engine/slot_utility.h"

namespace {

// Built on first use, so it is ready even for a caller in another static initialiser.
std::vector<CurrentSlotGameType>& Stack() {
  static std::vector<CurrentSlotGameType> stack;
  return stack;
}

bool IsMainOrNone(CurrentSlotGameType state) {
  return state == CurrentSlotGameType::None || state == CurrentSlotGameType::InMG;
}

void ShowBackButtonFor(CurrentSlotGameType state) {
  if (SlotUtility::Hud != nullptr) SlotUtility::Hud->SetBackButtonActive(IsMainOrNone(state));
}

}  // namespace

void GameModeStack::AddGameState(CurrentSlotGameType state) {
  ShowBackButtonFor(state);
  // Keeps modes unique, which lets Remove stop at the first match.
  if (!Contains(state)) Stack().push_back(state);
  if (ReelModeFollower* reels = seam::Get<ReelModeFollower>()) reels->FollowMode(state);
}

CurrentSlotGameType GameModeStack::GetGameState() {
  return Stack().empty() ? CurrentSlotGameType::None : Stack().back();
}

void GameModeStack::RemoveGameStatePeek() {
  if (Stack().empty()) {
    engine::log::Warning("GameModeStack: pop of an empty stack");
    return;
  }
  Stack().pop_back();
  // An emptied stack reads as None, which shows the button.
  ShowBackButtonFor(GetGameState());
}

void GameModeStack::Remove(CurrentSlotGameType state) {
  auto it = std::find(Stack().begin(), Stack().end(), state);
  if (it == Stack().end()) return;
  engine::log::Warning("GameModeStack: {} ended below {}", ToString(state), ToString(GetGameState()));
  Stack().erase(it);
}

void GameModeStack::ReturnToTopMode() {
  // Inserted at the bottom, so a running feature stays on top: [feature] becomes [InMG, feature].
  if (!Contains(CurrentSlotGameType::InMG)) Stack().insert(Stack().begin(), CurrentSlotGameType::InMG);
  const CurrentSlotGameType top = GetGameState();
  ShowBackButtonFor(top);
  if (ReelModeFollower* reels = seam::Get<ReelModeFollower>()) reels->FollowMode(top);
}

bool GameModeStack::Contains(CurrentSlotGameType state) {
  return std::find(Stack().begin(), Stack().end(), state) != Stack().end();
}

const std::vector<CurrentSlotGameType>& GameModeStack::States() { return Stack(); }

void GameModeStack::Clear() { Stack().clear(); }
