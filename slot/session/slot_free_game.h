#pragma once
// A free-game panel that plays its spins from a designer list of ready-made panels instead of
// asking the server: each spin draws one entry at random, lets the machine's reels spin and stop
// on it, shows the wins and reports the entry's win to the session's total. When the spins are
// used up it announces the end of the free game ("FreeGameFinish") and removes itself.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/decimal.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "slot/engine/slot_reels.h"
#include "slot/engine/whells_data.h"

class SlotReel;

namespace SlotFreeGameSystem {

/// Seconds the settlement of a win of `totalWin` at `playerBet` waits before the next spin: 0
/// without a win, else 2, plus 2 from 80 bets, plus 2 above 170, plus 3.5 above 320.
float SettleWait(const engine::Decimal& totalWin, const engine::Decimal& playerBet);

/// The demo free-game panel ("SlotFreeGame" in scene data).
class SlotFreeGame : public engine::Component {
 public:
  // ---- template data ----
  /// Reel pictures and reels of the template; the spins run on the reel controller's own reels.
  std::vector<std::string> reelSprites;
  std::vector<engine::Handle<SlotReel>> reelList;
  engine::Handle<engine::ui::Button> ButtonFreeSpin, ButtonStopFreeSpin;
  /// Spins start and stop by themselves, `autoDelayTime` seconds apart.
  bool isAuto = false;
  float autoDelayTime = 1;
  /// Spins left, and their text.
  engine::Handle<engine::ui::Text> textCount;
  int32_t FreeGameCount = 0;
  /// The object of the reel controller; unset: the session's reels.
  engine::Handle<engine::GameObject> reelControl;
  /// The ready-made panels, each with its win as a multiple of the bet (`Odd`).
  std::vector<WhellsData> demowhells;

  // ---- state ----
  engine::Decimal playerBet = engine::Decimal(1);
  engine::Decimal totalWin;
  WhellsData whellsData;

  /// Wires the buttons; the bet is 1.
  virtual void Init();
  /// One spin on a randomly drawn panel.
  virtual void FreeSpin();
  /// Stops the reels; the result follows after 4 s (a win) or 2 s.
  virtual void StopFreeSpin();
  /// Shows the spin's result (after its delay).
  virtual void ShowResult(float delaytime);
  /// Reports the spin's win ("UpdateTotalWin").
  virtual void SettleMent();
  /// Ends the free game ("FreeGameFinish") and removes the panel.
  virtual void Destroy();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  SlotReels& Reels();
  bool HasAwards();
  engine::Routine After(float seconds, void (SlotFreeGame::*step)());
  engine::Routine ShowResultAfter(float seconds);
  engine::Routine Settle(float goldSeconds, float wait, bool last);
  engine::Routine AwardSound(float seconds);
  bool ending_ = false;
};

}  // namespace SlotFreeGameSystem
