/*
 * Runs a free game made of rounds of spins, with a pick of the spin count between rounds. A pick,
 * or a result that already holds spins, starts a round; AutoFreeSpin events then lead through
 * FreeSpin and CallBetResult to the reels, and the ShowResult event books the win. When the count
 * runs out, SettleMent and GameFinish reopen the pick or end the feature. The spin and round
 * counts live in the session, while waiting_, spinning_ and settling_ keep the steps from
 * overlapping. Two smaller layouts open the next panel after a selection and announce a
 * multiplier.
 */
#include "slot/themes/dragon/dragon_layouts.h"

#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/time.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/slot_events.h"
#include "slot/themes/common/layout_bindings.h"
#include "slot/themes/common/theme_support.h"

namespace {

// True while the flow plays free spins (its free-spin states), where its entry triggers would linger.
bool InFreeSpinStates() { return themes::FlowInState("FreeSpin") || themes::FlowInState("FreeResult"); }

}  // namespace

void DragonFreeGameProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("animator", animator);
  fields.Read("isAuto", isAuto);
  fields.Read("autoDelayTime", autoDelayTime);
  fields.Read("FreeSpinCountText", FreeSpinCountText);
  fields.Read("FreeGameRoundCountObj", FreeGameRoundCountObj);
  fields.Read("FreeGameRoundCountText", FreeGameRoundCountText);
  fields.Read("MultiWildText", MultiWildText);
  fields.Read("reelControl", reelControl);
  fields.Read("spins_5", spins_5);
  fields.Read("spins_8", spins_8);
  fields.Read("spins_10", spins_10);
  fields.Read("spins_15", spins_15);
  fields.Read("spins_20", spins_20);
  fields.Read("whellsData", whellsData);
}

int32_t& DragonFreeGameProcessLayout::Rounds() {
  static int32_t none = 0;
  SlotGameManager* session = SlotGameManager::Instance();
  return session ? session->FreeGameRoundCount : none;
}

void DragonFreeGameProcessLayout::Init() {
  themes::FeatureLog("FG Object Init");
  if (engine::ui::Text* text = MultiWildText.Get()) text->SetText("");
  // Execute seeds the total and Start skips the pick only while this count is 0.
  Rounds() = 0;
}

void DragonFreeGameProcessLayout::Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) {
  themes::FeatureLog("FG Object Execute");
  if (!result) result = std::make_shared<BetResultData>();
  // The first entry's continuation is kept for the end; a retrigger's run of the chain goes on.
  if (!_onFinish) _onFinish = std::move(onFinish);
  else if (onFinish) onFinish();
  betResult = result;
  // The starting total is the sum of PrepareFields, taken only while no extra round is counted.
  // Machine 111 skips the first three: {1, 2, 3, 4, 6} gives 10 there and 16 elsewhere. The sum is
  // shown at once only when no process flag is set.
  if (Rounds() == 0 && !result->PrepareFields.empty()) {
    TotalWin = engine::Decimal();
    for (size_t i = SlotUtility::CurrentMachine() == 111 ? 3 : 0; i < result->PrepareFields.size(); ++i)
      TotalWin += engine::Decimal::FromDouble(result->PrepareFields[i]);
    if (result->ProcessFlag == 0)
      TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger,
                                TotalWin.ToString());
  }
  engine::log::Info("init  totalWin   :   {}  ", TotalWin.ToString());
}

void DragonFreeGameProcessLayout::Start() {
  // The handlers are bound after 2 seconds. The start below also waits 2, and StartFreeGame 1 more
  // before its FreeSpin trigger, so the handlers are in place by then.
  themes::Later(*this, 2, [this] {
    themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::AutoFreeSpin,
                      &DragonFreeGameProcessLayout::AutoFreeSpin);
    themes::BindEvent(bindings_, this, TriggerIDCollection::SlotReelController::ShowMultiWild,
                      &DragonFreeGameProcessLayout::ShowMultiWild);
    themes::BindEvent(bindings_, this, TriggerIDCollection::SlotReelController::ShowResult,
                      &DragonFreeGameProcessLayout::ShowResult);
  });
  if (engine::Animator* flow = themes::SlotFlow(); flow && flow->GetBool("AutoSpin")) flow->SetBool("InFreeGame", true);
  // A result that already brings spins needs no pick: IsClick and the disabled buttons lock it,
  // and the count comes from the result. Otherwise the layout waits for OnClickFreeGame.
  if (betResult && betResult->FGTimes > 0 && Rounds() == 0) {
    if (engine::Animator* own = animator.Get()) own->SetTrigger("Ready");
    IsClick = true;
    SetPickOpen(false);
    themes::FreeGameCount() = betResult->FGTimes;
    ShowCount();
    themes::Later(*this, 2, [this] {
      themes::FlowTrigger("SettlementFinish");
      StartFreeGame();
    });
  }
}

void DragonFreeGameProcessLayout::OnProcessDestroy() {
  // Dropping the bindings first keeps this layout from hearing its own "-1", which is left to the
  // other listeners.
  bindings_.clear();
  TriggerManager::Broadcast(TriggerIDCollection::SlotReelController::ShowMultiWild, TriggerType::Trigger, "-1");
}

void DragonFreeGameProcessLayout::SetPickOpen(bool open) {
  for (auto* button : {spins_5.Get(), spins_8.Get(), spins_10.Get(), spins_15.Get(), spins_20.Get()})
    if (button) button->SetInteractable(open);
}

void DragonFreeGameProcessLayout::OnClickFreeGame(int32_t i) {
  // Ignored once the count is fixed; until the answer comes every pick sends its own request and
  // the later answer wins.
  if (IsClick) return;
  // The reply can come after the layout is gone; the weak pointer lets the callback return before
  // it touches a member.
  auto alive = std::weak_ptr<const void>(ProcessLayoutBase::Watch());
  auto onReply = [this, alive, i](std::shared_ptr<const BetResultData> reply) {
    if (alive.expired() || !reply) return;
    if (engine::GameObject* rounds = FreeGameRoundCountObj.Get()) rounds->SetActive(false);
    betResult = reply;
    // The reply to the pick is already the first spin's result, so FreeSpin plays it without a new
    // request.
    isFirst = true;
    IsClick = true;
    if (engine::Animator* own = animator.Get()) own->SetTrigger("Ready");
    TriggerManager::Broadcast(slot_events::kSlot008_002, TriggerType::Trigger);
    TriggerManager::Broadcast(slot_events::kSlot008_009, TriggerType::Trigger);
    themes::FreeGameCount() = i;
    ShowCount();
    themes::Later(*this, 2, [this] {
      if (!InFreeSpinStates()) {
        themes::FlowTrigger("SettlementFinish");
        themes::FlowTrigger("ShowResult");
      }
      StartFreeGame();
    });
  };
  SlotGameManager* session = SlotGameManager::Instance();
  if (session && session->Online()) {
    session->SendFeatureStep({0, 0, i}, [onReply](const std::shared_ptr<BetResultData>& reply) { onReply(reply); }, {});
  } else {
    // The reply also serves as the first spin, hence i - 1: after a pick of 10 the label shows 10,
    // then 9 once CallBetResult takes over FGTimes.
    themes::RequestFeatureStep({0, 0, i}, i - 1, onReply);
  }
}

void DragonFreeGameProcessLayout::StartFreeGame() {
  themes::SetSpinButtonShown(false);
  if (!InFreeSpinStates()) themes::FlowTrigger("StartFreeGame");
  if (isAuto) themes::Later(*this, 1, [] { themes::FlowTrigger("FreeSpin"); });
}

void DragonFreeGameProcessLayout::AutoFreeSpin(const std::string&, const engine::Boxed&) {
  if (themes::FreeGameCount() <= 0) SettleMent();
  else FreeSpin();
}

void DragonFreeGameProcessLayout::FreeSpin() {
  // Events that come during a request, a running spin or the settlement pause are dropped, not
  // queued, so one spin runs at a time.
  if (waiting_ || spinning_ || settling_) return;
  if (isFirst) {
    isFirst = false;
    CallBetResult();
    return;
  }
  // Set before the request because offline the callback runs inside the call; set afterwards, it
  // would stay true and block later spins.
  waiting_ = true;
  auto alive = std::weak_ptr<const void>(ProcessLayoutBase::Watch());
  themes::RequestFeatureStep({}, themes::FreeGameCount() - 1,
                             [this, alive](std::shared_ptr<const BetResultData> reply) {
                               if (alive.expired() || !reply) return;
                               waiting_ = false;
                               betResult = reply;
                               CallBetResult();
                             });
}

void DragonFreeGameProcessLayout::CallBetResult() {
  if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->OnGetResult(betResult);
  if (engine::ui::Text* text = MultiWildText.Get()) text->SetText("");
  SlotReels& reels = themes::ReelsOf(reelControl.Get());
  reels.Spin();
  GetWhellData();
  if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->SetDemoData(whellsData);
  reels.SetWhellData(*betResult);
  engine::log::Info("CallBetResult  betResult.FGTimes   :   {}  ", betResult->FGTimes);
  themes::FreeGameCount() = betResult->FGTimes;
  ShowCount();
  // ShowResult ignores its event unless this is set, so it has to be true before the reels stop.
  spinning_ = true;
  if (isAuto) themes::Later(*this, autoDelayTime, [this] { StopFreeSpin(); });
}

// Sorts one result into flags and amounts for ShowResult. The flags are cleared first, so a
// multiplier or retrigger of the last spin isn't announced again.
void DragonFreeGameProcessLayout::GetWhellData() {
  IsFreeGameWin = false;
  IsMultiWildWin = false;
  WinNumber = betResult->WinMoney;
  if (betResult->MultiWild > 1) {
    IsMultiWildWin = true;
    // Matches the 2.5 + 0.4 seconds that ShowMultiWild waits. At time scale 1 the win follows 4.9
    // seconds after the result, 2 seconds after the label.
    MultiWildEffectTime = 2.9f;
    MultiWild = engine::Decimal::FromDouble(betResult->MultiWild);
  }
  engine::log::Info("betResult.RetriggerTimes  :  {}", betResult->RetriggerTimes);
  // RetriggerTimes is compared with the rounds already counted: 2 against 1 announces a retrigger,
  // 2 against 2 doesn't.
  if (betResult->RetriggerTimes > 0 && betResult->RetriggerTimes != Rounds()) IsFreeGameWin = true;
}

void DragonFreeGameProcessLayout::StopFreeSpin() { themes::ReelsOf(reelControl.Get()).StopSpin(); }

void DragonFreeGameProcessLayout::ShowResult(const std::string&, const engine::Boxed&) {
  if (!spinning_) return;
  spinning_ = false;
  themes::ReelsOf(reelControl.Get()).ShowAwardEffect();
  const float t = MultiWildEffectTime;
  MultiWildEffectTime = 0;
  if (IsFreeGameWin) {
    IsFreeGameWin = false;
    Rounds() = betResult->RetriggerTimes;
    ShowRounds();
    TriggerManager::Broadcast(slot_events::kSlot008_010, TriggerType::Trigger);
    if (engine::GameObject* rounds = FreeGameRoundCountObj.Get(); rounds && Rounds() > 0) rounds->SetActive(true);
  }
  // Settles here only when another round follows; the 5-second pause outlasts the win wait of up
  // to 4.9 seconds at time scale 1. With no round left, settlement is left to AutoFreeSpin.
  if (themes::FreeGameCount() == 0 && Rounds() > 0) SettleMent();
  if (IsMultiWildWin)
    TriggerManager::Broadcast(TriggerIDCollection::SlotReelController::ShowMultiWild, TriggerType::Trigger,
                              MultiWild.ToString());
  themes::Later(*this, (t + 2) / themes::TimeScale(), [this] {
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger,
                              WinNumber.ToString());
    TotalWin += WinNumber;
    WinNumber = engine::Decimal();
    themes::FlowTrigger("ShowResult");
    if (isAuto)
      themes::Later(*this, autoDelayTime / themes::TimeScale(), [] {
        // Zero passes as well: the final round is settled by an AutoFreeSpin event at count 0, so
        // the flow is asked once more after the last spin.
        if (themes::FreeGameCount() >= 0) themes::FlowTrigger("FreeSpin");
      });
  });
}

void DragonFreeGameProcessLayout::ShowMultiWild(const std::string& s, const engine::Boxed&) {
  // The multiplier comes as the text of a decimal ("2.5"); 0, negative or unreadable shows nothing.
  engine::Decimal n;
  if (!engine::Decimal::TryParse(s, n) || n <= engine::Decimal()) return;
  // The object and the value are passed as parameters because the lambda itself is gone before the
  // waits end. The waits run on real time, so the game's time scale doesn't stretch or shorten
  // them.
  StartCoroutine([](DragonFreeGameProcessLayout* self, engine::Decimal value) -> engine::Routine {
    co_await engine::WaitForSecondsRealtime{2.5f};
    co_await engine::WaitForSecondsRealtime{0.4f};
    if (engine::ui::Text* text = self->MultiWildText.Get()) text->SetText("x" + value.ToString());
  }(this, n));
}

void DragonFreeGameProcessLayout::SettleMent() {
  // One settlement per round: the last spin of a round reaches here from its result and from the
  // next "AutoFreeSpin".
  if (settling_) return;
  settling_ = true;
  engine::log::Info("TotalWin{}", TotalWin.ToString());
  themes::Later(*this, 5, [this] { GameFinish(); });
}

// With no rounds owed the feature reports its total and destroys itself; otherwise the pick opens
// again. From 2 rounds, the first new pick leaves 1 and the second 0, and the end of that second
// round finishes the feature, if no retrigger adds more.
void DragonFreeGameProcessLayout::GameFinish() {
  if (Rounds() <= 0) {
    engine::log::Info("Dragon  GameFinish  winmoney   :   {}", TotalWin.ToString());
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWinForFG, TriggerType::Trigger,
                              TotalWin.ToString());
    // The win displays' round ends of the spins are not the feature's end.
    if (engine::Animator* flow = themes::SlotFlow()) flow->ResetTrigger("SettlementFinish");
    themes::FlowTrigger("FreeGameEnd");
    TriggerManager::Broadcast(slot_events::kSlot008_001, TriggerType::Trigger);
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::FreeGameFinish, TriggerType::Trigger);
    // Auto play keeps the spin button hidden: its own stop button stands there.
    engine::Animator* flow = themes::SlotFlow();
    if (!flow || !flow->GetBool("AutoSpin")) themes::SetSpinButtonShown(true);
    // The chain's continuation stays unused: the session's settlement on "FreeGameFinish" starts
    // the next round.
    engine::Destroy(&gameObject());
    return;
  }
  TriggerManager::Broadcast(slot_events::kSlot008_003, TriggerType::Trigger);
  // These locks are undone together: settling_ would block FreeSpin, IsClick would drop the pick,
  // and the buttons would stay disabled.
  settling_ = false;
  IsClick = false;
  SetPickOpen(true);
  if (engine::Animator* own = animator.Get()) own->SetTrigger("Restart");
  Rounds() -= 1;
  ShowRounds();
  if (engine::GameObject* rounds = FreeGameRoundCountObj.Get(); rounds && Rounds() <= 0) rounds->SetActive(false);
}

void DragonFreeGameProcessLayout::ShowCount() {
  if (engine::ui::Text* text = FreeSpinCountText.Get()) text->SetText(std::to_string(themes::FreeGameCount()));
}

void DragonFreeGameProcessLayout::ShowRounds() {
  if (engine::ui::Text* text = FreeGameRoundCountText.Get()) text->SetText(std::to_string(Rounds()));
}

void DragonFreeGameSelectProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("spins_5", spins_5);
  fields.Read("spins_8", spins_8);
  fields.Read("spins_10", spins_10);
  fields.Read("spins_15", spins_15);
  fields.Read("spins_20", spins_20);
  fields.Read("panelFreeSpinsGame", panelFreeSpinsGame);
}

void DragonFreeGameSelectProcessLayout::Init() { themes::FeatureLog("FG Select Object Init"); }

void DragonFreeGameSelectProcessLayout::Execute(std::shared_ptr<const BetResultData> /*result*/,
                                                std::function<void()> onFinish) {
  engine::log::Info("FG Select Execute");
  _onFinish = std::move(onFinish);
}

// All five buttons share one handler, so the chosen number of spins isn't used here; a click only
// moves on to the next panel.
void DragonFreeGameSelectProcessLayout::Start() {
  for (auto* button : {spins_5.Get(), spins_8.Get(), spins_10.Get(), spins_15.Get(), spins_20.Get()})
    if (button) button->onClick.AddListener([this] { OnClickFreeGame(); });
}

void DragonFreeGameSelectProcessLayout::OnClickFreeGame() {
  if (IsClick) return;
  IsClick = true;
  for (auto* button : {spins_5.Get(), spins_8.Get(), spins_10.Get(), spins_15.Get(), spins_20.Get()})
    if (button) button->SetInteractable(false);
  // The new panel becomes the first child of the same parent while this one stays 2 more seconds.
  // Without a template name only the closing remains.
  if (!panelFreeSpinsGame.empty())
    if (engine::GameObject* panel =
            engine::Instantiate(engine::TemplateRef(panelFreeSpinsGame), gameObject().transform().Parent(), false))
      panel->transform().SetAsFirstSibling();
  themes::Later(*this, 2, [this] { DestroySelf(); });
}

void DragonFreeGameSelectProcessLayout::DestroySelf() { engine::Destroy(&gameObject()); }

void DragonMultiWildProcesLayout::Init() { engine::log::Info("MultiWild Init"); }

// A multiplier of 1 or less, or a missing result, passes straight on and keeps the object for the
// next result; a larger one holds the chain for 3 seconds and then destroys the object. The
// broadcast goes out in both cases.
void DragonMultiWildProcesLayout::Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) {
  const double multiWild = result ? result->MultiWild : 0;
  TriggerManager::Broadcast(TriggerIDCollection::SlotReelController::ShowMultiWild, TriggerType::Trigger,
                            engine::Decimal::FromDouble(multiWild).ToString());
  if (multiWild <= 1) {
    themes::ReleaseFeatureMode(GameType());
    if (onFinish) onFinish();
    return;
  }
  themes::FeatureLog("MultiWild Object Execute");
  // Three seconds cover the 2.9 that the free game's ShowMultiWild waits before its label. The
  // continuation is moved into the routine, which outlives this call.
  themes::Later(*this, 3, [this, done = std::move(onFinish)] {
    if (done) done();
    engine::Destroy(&gameObject());
  });
}
