/*
 * Plays the free games of two modes, InFG and InHG, with server replies or, when offline, with a
 * demo outcome. Execute grants spins to a shared count and seeds the total with wins already made;
 * Start binds the events and opens the flow after a delay. Each AutoFreeSpin event leads to
 * FreeSpin, which picks the source of the outcome, and the reels' ShowResult event then announces
 * the win. When the count has run out, AutoFreeSpin gives back the borrowed treasure object and
 * calls Destroy. The result in hand, the spin's win and the running total are shared by all these
 * steps.
 */
#include "slot/themes/fafafa/fa_free_game.h"

#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/reels/slot_reel_manager.h"
#include "slot/themes/common/layout_bindings.h"
#include "slot/themes/common/theme_support.h"

void FaFreeGameProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("isAuto", isAuto);
  fields.Read("autoDelayTime", autoDelayTime);
  fields.Read("textCount", textCount);
  fields.Read("FreeGameCount", FreeGameCount);
  fields.Read("reelControl", reelControl);
  fields.Read("demowhells", demowhells);
  fields.Read("TreasuretObj", TreasuretObj);
  // Enums are read through an integer that starts at the present value and is written back just
  // when the field was read, so a template without the field keeps the default.
  int32_t type = static_cast<int32_t>(resultProcessType);
  if (fields.Read("resultProcessType", type)) resultProcessType = static_cast<ResultProcessType>(type);
  int32_t gameType = static_cast<int32_t>(mode);
  if (fields.Read("_gameType", gameType)) mode = static_cast<CurrentSlotGameType>(gameType);
}

// In InFG the reply's FGTimes counts, 12 giving 12 spins. In the other modes the first grant is a
// fixed 8 and later ones take HGTimes.
int32_t FaFreeGameProcessLayout::GrantedCount(const BetResultData& result, CurrentSlotGameType mode, bool isFirst) {
  if (mode == CurrentSlotGameType::InFG) return result.FGTimes;
  return isFirst ? 8 : result.HGTimes;
}

// Adds up the prepared wins. With the fields 1, 2, 3, 4, 5 the sum is 15, or 13 with skipSecond;
// on machine 111 it starts at the fourth field and gives 9.
engine::Decimal FaFreeGameProcessLayout::Seed(const std::vector<double>& prepareFields, int32_t machine,
                                              bool skipSecond) {
  engine::Decimal seed;
  for (size_t i = machine == 111 ? 3 : 0; i < prepareFields.size(); ++i) {
    // Index 1 is the second field. On machine 111 the loop starts beyond it, so the flag changes
    // nothing there.
    if (skipSecond && i == 1) continue;
    seed += engine::Decimal::FromDouble(prepareFields[i]);
  }
  return seed;
}

void FaFreeGameProcessLayout::Init() {
  themes::FeatureLog("FG Object Init");
  // Offline wins are this bet times the outcome's odds, so a bet of 1 makes the win equal to the
  // odds.
  playerBet = engine::Decimal(1);
}

// Takes over the triggering result, adds its spins to the shared count, borrows the treasure
// object for this layout and seeds the total. It may run again while spins are left; the grant
// then adds to them and the chain goes on immediately.
void FaFreeGameProcessLayout::Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) {
  // An empty result stands in for a missing one, so the code below and FreeSpin can read curResult
  // without a null test.
  if (!result) result = std::make_shared<BetResultData>();
  // The high free game's last tier starts from a clean reel result: the panel of the spin that
  // led here is not shown again on its reels.
  if (mode == CurrentSlotGameType::InHG && result->HGTimes == 7)
    if (SlotReelManager* manager = SlotReelManager::instance)
      if (SlotReelControl* control = manager->_controller.Get()) control->_curentResult.reset();
  curResult = result;
  themes::FeatureLog("FG Object Execute");
  const bool offline = !SlotGameManager::Instance() || !SlotGameManager::Instance()->Online();
  // Offline the template's number is used, because there is no server count to read.
  const int32_t granted = offline ? FreeGameCount : GrantedCount(*result, mode, isFirst);
  // A reference to the shared counter, so the later test against 8 sees the count with the grant
  // already added.
  int32_t& count = themes::FreeGameCount();
  if (count > 0) {
    count += granted;
    if (onFinish) onFinish();
  } else {
    count += granted;
    _onFinish = std::move(onFinish);
  }
  ShowCount();
  if (engine::GameObject* treasure = engine::Find("TreasureCollectObj");
      treasure && TreasuretObj && treasure->transform().ChildCount() > 0) {
    // The first child is moved, not copied; AutoFreeSpin hands it back at the end. Position and
    // scale are set after the new parent because they are relative to it.
    engine::Transform* child = treasure->transform().GetChild(0);
    child->SetParent(&TreasuretObj->transform(), false);
    child->localPosition = {-25.5f, -25.6f, 0};
    child->localScale = {0.4f, 0.4f, 0.4f};
  }
  if (!result->PrepareFields.empty()) {
    // PrepareFields holds the server's wins of the feature so far, added to what the layout
    // has counted.
    totalWin += Seed(result->PrepareFields, SlotUtility::CurrentMachine(), count == 8 && HighFreeGame());
  }
}

void FaFreeGameProcessLayout::Start() {
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::AutoFreeSpin,
                    &FaFreeGameProcessLayout::AutoFreeSpin);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotReelController::ShowResult,
                    &FaFreeGameProcessLayout::ShowResult);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::FinalHighPayFinish,
                    &FaFreeGameProcessLayout::FinalHighPayFinish);
  // Restores the InHG game type if something else has replaced it during the first second.
  themes::Later(*this, 1, [this] {
    if (mode == CurrentSlotGameType::InHG && GameType() != CurrentSlotGameType::InHG)
      SetGameType(CurrentSlotGameType::InHG);
  });
  isGameOver = false;
  animator.Reset(themes::SlotFlow());
  // Set just when the flow is in auto spin; Destroy clears it under the same test.
  if (engine::Animator* flow = animator.Get(); flow && flow->GetBool("AutoSpin")) flow->SetBool("InFreeGame", true);
  engine::log::Info("totalWin:   {} ", totalWin.ToString());
  // The first spin starts from this timer. Before it does, the balance and the total so far are
  // put on display, and the flow is moved out of the old round.
  if (isAuto)
    themes::Later(*this, 5, [this] {
      // A balance of 0 or less is not shown, which covers the empty result that Execute creates
      // when it gets none.
      if (curResult && curResult->blance > 0)
        SlotGameManager::UpdateTopUI(engine::Decimal::FromDouble(curResult->blance));
      // Here both broadcasts carry the feature's total so far, whereas those in ShowResult carry
      // the win of a single spin.
      const std::string total = totalWin.ToString();
      TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWinForFG, TriggerType::Trigger, total);
      TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger, total);
      // The round that brought the feature is still on show when the chain made this layout:
      // it is settled first, so the flow can go on to the free spins.
      if (themes::FlowInState("ResetUI") || themes::FlowInState("ShowResult")) themes::FlowTrigger("SettlementFinish");
      themes::FlowTrigger("StartFreeGame");
      themes::FlowTrigger("FreeSpin");
    });
}

void FaFreeGameProcessLayout::OnProcessDestroy() { bindings_.clear(); }

// Decides between another spin and the end. The end waits one second after the treasure object has
// been put back.
void FaFreeGameProcessLayout::AutoFreeSpin(const std::string&, const engine::Boxed&) {
  if (themes::FreeGameCount() > 0) {
    FreeSpin();
    return;
  }
  // Events that arrive during the closing second would otherwise start a second ending.
  if (finishing_) return;
  finishing_ = true;
  StartCoroutine([](FaFreeGameProcessLayout* self) -> engine::Routine {
    engine::GameObject* treasure = engine::Find("TreasureCollectObj");
    // Reverses the move made in Execute, and must come before Destroy removes this layout's
    // object.
    if (treasure && self->TreasuretObj && self->TreasuretObj->transform().ChildCount() > 0) {
      engine::Transform* child = self->TreasuretObj->transform().GetChild(0);
      child->SetParent(&treasure->transform(), false);
      child->localPosition = {0, 60, 0};
      child->localScale = {0.4f, 0.4f, 0.4f};
    }
    co_await engine::WaitForSeconds{1};
    self->Destroy();
  }(this));
}

// Chooses one of three sources for the spin: the demo outcome when offline, the result already in
// hand for the first spin of a high free game, or a new request. It does nothing while a request
// or a spin is under way, or after the game is over.
void FaFreeGameProcessLayout::FreeSpin() {
  if (isGameOver || waiting_ || spinning_) return;
  SlotGameManager* session = SlotGameManager::Instance();
  const bool offline = !session || !session->Online();
  if (offline) {
    SlotReels& reels = themes::ReelsOf(reelControl.Get());
    reels.Spin();
    // Index 4 is the fifth demo outcome, so shorter lists fall back to an empty one and the
    // warning below is logged.
    whellsData = demowhells.size() > 4 ? demowhells[4] : WhellsData{};
    if (demowhells.size() <= 4) engine::log::Warning("FaFreeGameProcessLayout: fewer than five demo outcomes");
    // With a bet of 1 and odds of 2.5 the spin wins 2.5, which goes straight into the total.
    curMoney = playerBet * engine::Decimal::FromDouble(whellsData.Odd);
    totalWin += curMoney;
    reels.SetWhellData(whellsData);
    // Offline the count is lowered here, since no reply brings a new one.
    themes::FreeGameCount() -= 1;
    ShowCount();
    spinning_ = true;
    if (isAuto) themes::Later(*this, autoDelayTime, [this] { StopFreeSpin(); });
    return;
  }
  if (isFirst && themes::FreeGameCount() == 8 && HighFreeGame()) {
    // The choice's reply is the first spin: no request.
    isFirst = false;
    // The count goes from 8 to 7 by hand because this spin has no new reply to set it.
    themes::FreeGameCount() -= 1;
    Play(curResult, false);
    return;
  }
  waiting_ = true;
  // Lets the callback notice that the layout is gone before it uses any member.
  auto alive = std::weak_ptr<const void>(ProcessLayoutBase::Watch());
  session->SendFeatureStep({}, [this, alive](const std::shared_ptr<BetResultData>& reply) {
    if (alive.expired() || !reply) return;
    waiting_ = false;
    curResult = reply;
    // The server's number replaces the local count; the mode decides which of its two counters
    // applies.
    themes::FreeGameCount() = mode == CurrentSlotGameType::InFG ? reply->FGTimes : reply->HGTimes;
    Play(reply, true);
  });
}

// Plays one server result. The win enters the total when the reels start, not when it is
// announced, so ShowResult must not add it again. The reply must not be null; both callers see to
// that.
void FaFreeGameProcessLayout::Play(std::shared_ptr<const BetResultData> reply, bool /*fromServer*/) {
  curMoney = reply->WinMoney;
  totalWin += curMoney;
  whellsData = themes::PanelOf(*reply);
  SlotReels& reels = themes::ReelsOf(reelControl.Get());
  reels.Spin();
  reels.SetWhellData(*reply);
  ShowCount();
  spinning_ = true;
  if (isAuto) themes::Later(*this, autoDelayTime, [this] { StopFreeSpin(); });
}

void FaFreeGameProcessLayout::StopFreeSpin() { themes::ReelsOf(reelControl.Get()).StopSpin(); }

void FaFreeGameProcessLayout::ShowResult(const std::string&, const engine::Boxed&) {
  // Ignores results of reels that this layout did not start, and a second event for the same spin.
  if (!spinning_) return;
  spinning_ = false;
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::ShowAwardIcon, TriggerType::Trigger, "",
                            engine::Boxed(whellsData));
  SlotReels& reels = themes::ReelsOf(reelControl.Get());
  const float g = reels.ShowGoldCollect();
  const float e = reels.ShowAwardEffectTime();
  reels.ShowAwardEffect();
  // The delay covers the gold collect, one second and the award effect: 0.5 + 1 + 1.5 = 3 s, or
  // 1.5 s at time scale 2. The win is read from curMoney when the timer fires, not when it is set.
  themes::Later(*this, (g + 1 + e) / themes::TimeScale(), [this] {
    if (curMoney > engine::Decimal())
      TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::AwardSFX, TriggerType::Trigger);
    const std::string win = curMoney.ToString();
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWinForFG, TriggerType::Trigger, win);
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger, win,
                              engine::Boxed(std::string("fg")));
    SlotProcessManager* chain = SlotProcessManager::Instance();
    SlotGameManager* session = SlotGameManager::Instance();
    if (chain && session && session->Online() && curResult) {
      // The spin's win runs through the win displays as a plain line win.
      auto shown = std::make_shared<BetResultData>(*curResult);
      shown->ProcessFlag = static_cast<uint32_t>(ResultProcessType::NormalWin);
      shown->WinMoney = curMoney;
      chain->OnGetResult(shown);
    } else if (chain) {
      // Without a server result the chain gets the demo outcome and the win directly.
      chain->SetDemoData(whellsData);
      chain->SetShowData(curMoney, resultProcessType, false);
    }
    themes::FlowTrigger("ShowResult");
    curMoney = engine::Decimal();
  });
}

// Continues the automatic run once the win displays are through. The state is tested again inside
// the timer, as the game can end during the delay.
void FaFreeGameProcessLayout::FinalHighPayFinish(const std::string&, const engine::Boxed&) {
  if (!isAuto || isGameOver) return;
  themes::Later(*this, autoDelayTime / themes::TimeScale(), [this] {
    // A count of 0 passes as well: the ending is decided in AutoFreeSpin, which finishes when no
    // spin is left.
    if (!isGameOver && themes::FreeGameCount() >= 0) themes::FlowTrigger("FreeSpin");
  });
}

void FaFreeGameProcessLayout::Destroy() {
  engine::log::Info("Fafafa free game total: {}", totalWin.ToString());
  // Set first, so that neither FreeSpin nor a waiting timer of FinalHighPayFinish starts another
  // spin during the shutdown.
  isGameOver = true;
  // The win displays' round ends of the feature's spins are not the feature's end.
  if (engine::Animator* flow = animator.Get()) flow->ResetTrigger("SettlementFinish");
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::FreeGameFinish, TriggerType::Trigger);
  themes::FlowTrigger("FreeGameEnd");
  themes::SetBackButtonShown(true);
  // The counterpart of the flag set in Start.
  if (engine::Animator* flow = animator.Get(); flow && flow->GetBool("AutoSpin")) flow->SetBool("InFreeGame", false);
  engine::Destroy(&gameObject());
}

// Shows the shared count, so it has to be called after each change to that count.
void FaFreeGameProcessLayout::ShowCount() {
  if (engine::ui::Text* text = textCount.Get()) text->SetText(std::to_string(themes::FreeGameCount()));
}
