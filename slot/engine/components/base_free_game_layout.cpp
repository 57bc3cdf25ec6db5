/*
 * Runs a free game as a loop between the slot flow, the reels and either the local panel list or
 * the slot game server. Execute sets the spin count and triggers the flow, whose start state calls
 * StartFreeGame; each AutoFreeSpin event then starts a spin or ends the game. A spin sets the
 * reels going and hands them a panel, and their ShowResult event reports the win and triggers the
 * flow again. The spins left live in the session, not in the layout, while the spinning_, asking_
 * and finishing_ flags keep late or repeated events out.
 */
#include "slot/engine/components/base_free_game_layout.h"

#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/slot_events.h"

namespace {

// The component side of the live layout (a layout is trackable through both of its bases).
engine::Handle<engine::Component>& LiveLayout() {
  static engine::Handle<engine::Component> live;
  return live;
}

// Returns a reference, so callers write the session's own count through it. Without a session the
// static takes those writes, so a count still runs down.
int32_t& FreeGameCount() {
  static int32_t none = 0;
  SlotGameManager* session = SlotGameManager::Instance();
  return session ? session->FreeGameCount : none;
}

}  // namespace

BaseFreeGameLayoutObject* BaseFreeGameLayoutObject::Live() {
  return dynamic_cast<BaseFreeGameLayoutObject*>(LiveLayout().Get());
}

void BaseFreeGameLayoutObject::ReadFields(engine::Fields& fields) {
  fields.Read("fadePanel", fadePanel);
  fields.Read("freeGamePanel", freeGamePanel);
  fields.Read("reelControl", reelControl);
  fields.Read("gameCountText", gameCountText);
  fields.Read("isAuto", isAuto);
  fields.Read("autoDelayTime", autoDelayTime);
  fields.Read("freeGameCount", freeGameCount);
  fields.Read("demowhells", demowhells);
  // The bet is read as a double and converted only when the read succeeds; otherwise the Decimal
  // stays as it was, with no round trip through double.
  double bet = playerBet.ToDouble();
  if (fields.Read("playerBet", bet)) playerBet = engine::Decimal::FromDouble(bet);
  int32_t type = static_cast<int32_t>(resultProcessType);
  fields.Read("resultProcessType", type);
  resultProcessType = static_cast<ResultProcessType>(type);
}

void BaseFreeGameLayoutObject::Init() {
  engine::log::Info("<color=#CE0000>Free game object Init()</color>");
  LiveLayout().Reset(static_cast<engine::Component*>(this));
  if (engine::GameObject* scene = engine::Find("SlotScene")) gameFlow.Reset(scene->GetComponent<engine::Animator>());
  if (!gameFlow) engine::log::Warning("BaseFreeGameLayoutObject: no flow on \"SlotScene\"");
  if (engine::GameObject* panel = freeGamePanel.Get()) panel->SetActive(false);
}

void BaseFreeGameLayoutObject::Start() {
  // Calling through a pointer to a virtual member still reaches a subclass's override, so themes
  // can replace these handlers without binding again.
  auto bind = [this](std::string_view id,
                     void (BaseFreeGameLayoutObject::*method)(const std::string&, const engine::Boxed&)) {
    bindings_.push_back(TriggerManager::Connect(
        id,
        TriggerCallBack::Bound(static_cast<engine::Component*>(this),
                               [this, method](const std::string& s, const engine::Boxed& o) { (this->*method)(s, o); }),
        {}));
  };
  bind(TriggerIDCollection::SlotGameFreeGame::AutoFreeSpin, &BaseFreeGameLayoutObject::AutoFreeSpin);
  bind(TriggerIDCollection::SlotReelController::OnPinning, &BaseFreeGameLayoutObject::OnPinning);
  bind(TriggerIDCollection::SlotReelController::ShowResult, &BaseFreeGameLayoutObject::ShowResult);
}

// The callbacks hold a raw `this`, so their connections must go when the layout does.
void BaseFreeGameLayoutObject::OnProcessDestroy() { bindings_.clear(); }

void BaseFreeGameLayoutObject::Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) {
  engine::log::Info("<color=#CE0000>Free game object Execute()</color>");
  // Kept until Destroy(), which continues the chain with it.
  _onFinish = std::move(onFinish);
  // Online the free spins are the server's: each one is a feature step whose reply gives the
  // panel, the win and the balance, so the win shown is the one the balance gets.
  SlotGameManager* session = SlotGameManager::Instance();
  serverSpins_ = session && session->Online() && !session->isTest;
  // The count comes with the result that starts the free game; a local result carries none,
  // and then the template's count applies.
  int32_t& count = FreeGameCount();
  // A count already above 0 is kept. From 0, a result with FGTimes 8 gives 8; a result with
  // FGTimes 0, or no result, gives freeGameCount.
  if (count <= 0) count = result && result->FGTimes > 0 ? result->FGTimes : freeGameCount;
  ShowCount();
  if (engine::Animator* flow = gameFlow.Get()) {
    flow->SetTrigger("SettlementFinish");
    flow->SetTrigger("StartFreeGame");
  }
}

void BaseFreeGameLayoutObject::StartFreeGame() {
  if (engine::GameObject* panel = freeGamePanel.Get()) panel->SetActive(true);
  // Without isAuto nothing here sets the first "FreeSpin" trigger; it has to come from outside
  // this class.
  if (isAuto)
    Later(2, [this] {
      if (engine::Animator* flow = gameFlow.Get()) flow->SetTrigger("FreeSpin");
    });
}

void BaseFreeGameLayoutObject::AutoFreeSpin(const std::string&, const engine::Boxed&) {
  // The count is tested before the spin takes one off: at 1 the last spin runs and leaves 0, and
  // the next event ends the game.
  if (FreeGameCount() <= 0) GameFinish();
  else FreeSpin();
}

void BaseFreeGameLayoutObject::OnPinning(const std::string&, const engine::Boxed&) {}

void BaseFreeGameLayoutObject::FreeSpin() {
  // No spin may start once the end is under way, nor while a feature step still waits for its
  // reply.
  if (finishing_ || asking_) return;
  if (serverSpins_) {
    ServerFreeSpin();
    return;
  }
  Reels().Spin();
  WhellsData panel = GetWhellData();
  whellsData = panel;
  // The chain gets the same panel as the reels, so both work from one result.
  if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->SetDemoData(panel);
  Reels().SetWhellData(whellsData);
  FreeGameCount() -= 1;
  ShowCount();
  // Marks the coming stop of the reels as ours; ShowResult ignores stops without it.
  spinning_ = true;
  if (isAuto) Later(autoDelayTime, [this] { StopFreeSpin(); });
}

void BaseFreeGameLayoutObject::ServerFreeSpin() {
  SlotGameManager* session = SlotGameManager::Instance();
  if (!session) return;
  Reels().Spin();
  FreeGameCount() -= 1;
  ShowCount();
  spinning_ = true;
  asking_ = true;
  // Captured beside `this` so that the reply handler can tell whether the layout still exists
  // before it touches a member.
  engine::Handle<engine::Component> self(static_cast<engine::Component*>(this));
  session->SendFeatureStep(
      {},
      [this, self](const std::shared_ptr<BetResultData>& reply) {
        if (!self || !reply) return;
        asking_ = false;
        // Starts from an empty panel so that nothing of the previous spin stays in fields the
        // reply does not fill.
        whellsData = WhellsData{};
        whellsData.whell = reply->Panel;
        whellsData.award = reply->award;
        // Here Odd holds the win itself; in local panels it is a multiplier of playerBet.
        whellsData.Odd = reply->WinMoney.ToDouble();
        winNumber = reply->WinMoney;
        // The step is the chain's current result: the round's end and the total's replay show
        // its balance, which holds every free spin paid so far.
        if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->SetInitCurResult(reply);
        Reels().SetWhellData(*reply);
        // The server's remaining count replaces ours (a retrigger on the step adds to it).
        FreeGameCount() = reply->FGTimes;
        // The label is written twice per server spin. With 5 left it shows 4 when the step is
        // sent; if the reply says 7 after a retrigger, it then shows 7.
        ShowCount();
        // The stop is timed from the reply, not from the start of the spin, so the reels have
        // their panel before they are told to stop.
        if (isAuto) Later(autoDelayTime, [this] { StopFreeSpin(); });
      },
      [this] {
        asking_ = false;
        spinning_ = false;
      });
}

void BaseFreeGameLayoutObject::StopFreeSpin() { Reels().StopSpin(); }

WhellsData BaseFreeGameLayoutObject::GetWhellData() {
  if (demowhells.empty()) {
    engine::log::Warning("BaseFreeGameLayoutObject on {}: no panels; the free spin wins nothing", gameObject().Name());
    winNumber = engine::Decimal();
    return WhellsData{};
  }
  // The list size is passed as the upper bound, so Range has to exclude it: three panels need
  // indices 0 to 2.
  const WhellsData& entry =
      demowhells[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(demowhells.size())))];
  // With playerBet 20 and Odd 2.5 the win is 50; with the default playerBet of 1 it is Odd itself.
  winNumber = playerBet * engine::Decimal::FromDouble(entry.Odd);
  return entry;
}

void BaseFreeGameLayoutObject::ShowResult(const std::string&, const engine::Boxed&) {
  if (!spinning_) return;  // the reels stopped for someone else
  spinning_ = false;
  Reels().ShowAwardEffect();
  // A higher time scale shortens the wait: at 2 the win is reported after 0.5 s.
  Later(1 / SlotHud::timeScale, [this] {
    // Both broadcasts carry this one spin's win, not the running total. The text is made before
    // winNumber is cleared below.
    const std::string win = winNumber.ToString();
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWinForFG, TriggerType::Trigger, win);
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger, win);
    totalWin += winNumber;
    winNumber = engine::Decimal();
    if (engine::Animator* flow = gameFlow.Get()) flow->SetTrigger("ShowResult");
    if (isAuto)
      Later(autoDelayTime / SlotHud::timeScale, [this] {
        // A count of 0 must pass: the trigger leads to one more AutoFreeSpin, which finds nothing
        // left and calls GameFinish.
        if (FreeGameCount() < 0) return;
        if (engine::Animator* flow = gameFlow.Get()) flow->SetTrigger("FreeSpin");
      });
  });
}

void BaseFreeGameLayoutObject::GameFinish() {
  // AutoFreeSpin may arrive again while the count is 0; without this guard a second fade and a
  // second Destroy() would be scheduled.
  if (finishing_) return;
  finishing_ = true;
  engine::log::Info("Free game over: {} won", totalWin.ToString());
  // Both delays start now, so the fade has 2 s before the layout goes.
  Later(1.5f, [this] { ShwoChangeScenePanel(); });
  Later(3.5f, [this] { Destroy(); });
}

void BaseFreeGameLayoutObject::ShwoChangeScenePanel() {
  engine::Animator* fade = fadePanel.Get();
  // Without an overlay only the fade is skipped; the end is scheduled separately.
  if (!fade) return;
  fade->gameObject().SetActive(true);
  fade->SetTrigger("Fast");
}

void BaseFreeGameLayoutObject::Destroy() {
  if (engine::Animator* flow = gameFlow.Get()) flow->SetTrigger("FreeGameEnd");
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::FreeGameFinish, TriggerType::Trigger);
  if (SlotUtility::Hud) SlotUtility::Hud->ShowSpinButton();
  // Moved into a local so that this call, not the layout, owns the continuation while it runs. The
  // object is destroyed last, after the chain has gone on.
  std::function<void()> finish = std::move(_onFinish);
  if (finish) finish();
  engine::Destroy(&gameObject());
}

SlotReels& BaseFreeGameLayoutObject::Reels() {
  if (engine::GameObject* object = reelControl.Get())
    for (const auto& component : object->Components())
      if (auto* reels = dynamic_cast<SlotReels*>(component.get())) return *reels;
  if (SlotGameManager* session = SlotGameManager::Instance()) return session->Reels();
  return StandInReels::Instance();
}

void BaseFreeGameLayoutObject::Later(float seconds, std::function<void()> fn) {
  // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
  // while captures would die with the temporary lambda before the wait is over.
  StartCoroutine([](float wait, std::function<void()> action) -> engine::Routine {
    co_await engine::WaitForSeconds{wait};
    action();
  }(seconds, std::move(fn)));
}

void BaseFreeGameLayoutObject::ShowCount() {
  if (engine::ui::Text* text = gameCountText.Get()) text->SetText(std::to_string(FreeGameCount()));
}

void SlotFreeGameStartHelper::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info,
                                           int layer) {
  // This is the step that starts the free game; Execute only sets the triggers that lead the flow
  // here.
  StateMachineBehaviour::OnStateEnter(animator, info, layer);
  // A theme's own feature layout (not a generic free game) starts itself: nothing to do then.
  if (BaseFreeGameLayoutObject* layout = BaseFreeGameLayoutObject::Live()) layout->StartFreeGame();
}
