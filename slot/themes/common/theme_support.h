#pragma once
// Small services every theme layout uses: waits as routines on the layout's own object (so they
// die with it), the scene's flow state machine, the session's shared free-spin counter, the
// reels in use, and the coloured feature log line.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/animator.h"
#include "engine/decimal.h"
#include "engine/object.h"
#include "slot/engine/slot_enums.h"
#include "slot/engine/slot_reels.h"

namespace themes {

/// Runs `fn` after `seconds` of game time as a routine on `owner` (cancelled when it is destroyed).
void Later(engine::Component& owner, float seconds, std::function<void()> fn);
/// The flow state machine on the scene object "SlotScene", or null.
engine::Animator* SlotFlow();
/// Sets a flow trigger when the flow exists.
void FlowTrigger(std::string_view trigger);
/// The current state on layer 0 of the flow is `state`.
bool FlowInState(std::string_view state);
/// The session's free spins left (a throw-away counter when no session runs).
int32_t& FreeGameCount();
/// The reels of `reelObject` when it holds a reel controller, else the session's reels.
SlotReels& ReelsOf(engine::GameObject* reelObject);
/// Logs `text` in the feature colour.
void FeatureLog(std::string_view text);
/// The English word of a count from 1 to 15 for the boards' timers ("ONE" .. "FIFTEEN"); empty
/// outside.
std::string NumberWord(int32_t number);
/// The turbo factor that divides presentation waits (1 when no interface runs).
float TimeScale();
/// Shows or hides the interface's back button (nothing when no interface runs).
void SetBackButtonShown(bool shown);
/// Shows or hides the interface's spin button (a feature that spins on its own hides it).
void SetSpinButtonShown(bool shown);

/// The end of one free spin's presentation: after `wait` seconds the spin's `win` is broadcast as
/// `winEvent` (and as "UpdateTotalWinUI" when `showOnInterface`), added to `total` and cleared; the
/// flow shows the result and, in auto play, the next free spin is asked for `autoDelay` seconds
/// later while spins are left. `win`, `total`, `isAuto` and `autoDelay` are members of `owner`, read
/// when the wait is over; the waits run on `owner`.
void ReportFreeSpinWin(engine::Component& owner, float wait, const char* winEvent, bool showOnInterface,
                       engine::Decimal& win, engine::Decimal& total, const bool& isAuto, const float& autoDelay);

/// A one-shot that stays alive between results hands back the feature mode the chain pushed for
/// it when it was created, so the machine is back in the mode below (the main game) while it waits.
void ReleaseFeatureMode(CurrentSlotGameType pushed);

}  // namespace themes

#include <memory>
#include <vector>

#include "slot/engine/bet_result_data.h"
#include "slot/engine/whells_data.h"

namespace themes {

/// Asks the slot game server for one feature step (a bet of 0 with `conditions`) and hands the
/// reply to `onReply`. Offline the step is played from the machine's demo panels: a local result
/// whose free-spin count is `offlineFGTimes`.
void RequestFeatureStep(std::vector<int32_t> conditions, int32_t offlineFGTimes,
                        std::function<void(std::shared_ptr<const BetResultData>)> onReply);
/// The panel record of a server result (symbols, awards, logos, win), as the award icons show it.
WhellsData PanelOf(const BetResultData& result);

}  // namespace themes
