/*
 * Plays a series of free spins over a list of prepared panels. FreeSpin starts the reels and picks
 * the panel, StopFreeSpin stops them, and after a pause ShowResult presents the win and Settle
 * reports it. Settle then starts the next spin in automatic mode or ends the game after the last
 * one; otherwise the buttons drive the spins. The current panel, the win and the remaining count
 * are members shared by these steps, so the steps must run in this order.
 */
#include "slot/session/slot_free_game.h"

#include <algorithm>

#include "engine/boxed.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/reels/slot_reel.h"
#include "slot/reels/slot_reel_control.h"

namespace SlotFreeGameSystem {

// Seconds to leave for showing a win, growing with r, a tenth of the win-to-bet ratio. A win of
// 200 at bet 1 gives r = 20 and 2 + 2 + 2 = 6 seconds; r = 33 gives 9.5. The early return also
// keeps a zero bet out of the division.
float SettleWait(const engine::Decimal& totalWin, const engine::Decimal& playerBet) {
  if (!(totalWin > engine::Decimal(0)) || !(playerBet > engine::Decimal(0))) return 0;
  const engine::Decimal r = totalWin / playerBet / engine::Decimal(10);
  float w = 2;
  if (r >= engine::Decimal(8)) w += 2;
  if (r > engine::Decimal(17)) w += 2;
  if (r > engine::Decimal(32)) w += 3.5f;
  return w;
}

void SlotFreeGame::ReadFields(engine::Fields& f) {
  f.Read("reelSprites", reelSprites);
  f.Read("reelList", reelList);
  f.Read("ButtonFreeSpin", ButtonFreeSpin);
  f.Read("ButtonStopFreeSpin", ButtonStopFreeSpin);
  f.Read("isAuto", isAuto);
  f.Read("autoDelayTime", autoDelayTime);
  f.Read("textCount", textCount);
  f.Read("FreeGameCount", FreeGameCount);
  f.Read("reelControl", reelControl);
  f.Read("demowhells", demowhells);
}

SlotReels& SlotFreeGame::Reels() {
  if (engine::GameObject* object = reelControl.Get())
    for (const auto& component : object->Components())
      if (auto* reels = dynamic_cast<SlotReels*>(component.get())) return *reels;
  if (SlotGameManager* session = SlotGameManager::Instance()) return session->Reels();
  return StandInReels::Instance();
}

// Only the real reel control can say whether it has awards; with other reels the panel's odds
// decide.
bool SlotFreeGame::HasAwards() {
  if (auto* control = dynamic_cast<SlotReelControl*>(&Reels())) return control->IsAwards();
  return whellsData.Odd > 0;
}

void SlotFreeGame::Start() {
  Init();
  if (isAuto) StartCoroutine(After(autoDelayTime, &SlotFreeGame::FreeSpin));
}

void SlotFreeGame::Init() {
  // The listeners hold a handle instead of `this`, so a click that comes after the component is
  // gone does nothing.
  engine::Handle<SlotFreeGame> self(this);
  if (ButtonFreeSpin)
    ButtonFreeSpin->onClick.AddListener([self] {
      if (self) self->FreeSpin();
    });
  if (ButtonStopFreeSpin)
    ButtonStopFreeSpin->onClick.AddListener([self] {
      if (self) self->StopFreeSpin();
    });
  playerBet = engine::Decimal(1);
  if (textCount) textCount->SetText(std::to_string(FreeGameCount));
}

engine::Routine SlotFreeGame::After(float seconds, void (SlotFreeGame::*step)()) {
  co_await engine::WaitForSeconds{seconds};
  (this->*step)();
}

void SlotFreeGame::FreeSpin() {
  if (ending_) return;
  // An empty list would leave nothing to pick from, so the game ends here and still reports its
  // finish.
  if (demowhells.empty()) {
    engine::log::Error("SlotFreeGame on {}: no panels to play; the free game ends", gameObject().Name());
    Destroy();
    return;
  }
  // A spin is under way until its result: the spin button waits for it.
  if (ButtonFreeSpin) ButtonFreeSpin->SetInteractable(false);
  Reels().Spin();
  const int pick = engine::Random::Range(0, static_cast<int>(demowhells.size()));
  whellsData = demowhells[static_cast<size_t>(pick)];
  totalWin = playerBet * engine::Decimal::FromDouble(whellsData.Odd);
  // The panel is handed over after the spin has started and before StopSpin, which comes in a
  // later step.
  Reels().SetWhellData(whellsData);
  // Counted down at the start of the spin, so ShowResult sees 0 while presenting the last one.
  --FreeGameCount;
  if (textCount) textCount->SetText(std::to_string(FreeGameCount));
  if (isAuto) StartCoroutine(After(autoDelayTime, &SlotFreeGame::StopFreeSpin));
}

void SlotFreeGame::StopFreeSpin() {
  Reels().StopSpin();
  // A winning panel waits 4 seconds before its result, a losing one 2.
  StartCoroutine(ShowResultAfter(whellsData.Odd > 0 ? 4.f : 2.f));
}

engine::Routine SlotFreeGame::ShowResultAfter(float seconds) {
  co_await engine::WaitForSeconds{seconds};
  ShowResult(seconds);
}

void SlotFreeGame::ShowResult(float /*delaytime*/) {
  const float w = SettleWait(totalWin, playerBet);
  if (totalWin > engine::Decimal(0)) engine::log::Info("totalwin : {} wait :{}", totalWin.ToString(), w);
  // Decided once here and passed on to Settle. After the last spin the button stays disabled.
  const bool last = FreeGameCount <= 0;
  if (!last && ButtonFreeSpin) ButtonFreeSpin->SetInteractable(true);
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::ShowAwardIcon, TriggerType::Trigger, {},
                            engine::Boxed(whellsData));
  // The gold collection's length holds back both the award sound and the settlement below.
  const float g = Reels().ShowGoldCollect();
  Reels().ShowAwardEffect();
  if (HasAwards()) {
    const float scale = engine::Time::timeScale > 0 ? engine::Time::timeScale : 1.f;
    StartCoroutine(AwardSound(g / scale));
  }
  StartCoroutine(Settle(g, w, last));
}

engine::Routine SlotFreeGame::AwardSound(float seconds) {
  if (seconds > 0) co_await engine::WaitForSeconds{seconds};
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::AwardSFX, TriggerType::Trigger);
}

// Reports the win once the gold has been collected. With 6 seconds of gold and a wait of 6, the
// last game ends 4 seconds after the report; with 15 seconds of gold it ends without a further
// pause.
engine::Routine SlotFreeGame::Settle(float goldSeconds, float wait, bool last) {
  if (goldSeconds > 0) co_await engine::WaitForSeconds{goldSeconds};
  SettleMent();
  // Cleared only after SettleMent, which reads it for the broadcast.
  totalWin = engine::Decimal(0);
  if (last) {
    // The end follows w + 4 seconds after the result, and never before the win was reported.
    const float rest = std::max(0.f, wait + 4 - goldSeconds);
    co_await engine::WaitForSeconds{rest};
    Destroy();
    co_return;
  }
  if (!isAuto) co_return;
  co_await engine::WaitForSeconds{autoDelayTime + wait};
  if (FreeGameCount > 0) FreeSpin();
}

void SlotFreeGame::SettleMent() {
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWin, TriggerType::Trigger,
                            totalWin.ToString());
}

// The flag lets the finish event go out only once and also makes FreeSpin ignore later calls.
void SlotFreeGame::Destroy() {
  if (ending_) return;
  ending_ = true;
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::FreeGameFinish, TriggerType::Trigger);
  engine::Destroy(&gameObject());
}

}  // namespace SlotFreeGameSystem
