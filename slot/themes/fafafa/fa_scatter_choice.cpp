/*
 * Offers two features by button, starts the chosen one and then removes itself. Execute skips the
 * choice when the result already carries rounds of a feature, and otherwise the layout waits for a
 * press. Choose gets a reply from the server or from TestResult, hands it to the process chain,
 * plays the animation and spawns the feature's panel. Both spawn methods end in DestroySelf, and
 * the stored finish callback runs in OnProcessDestroy. ScatterFGSelect is a smaller companion
 * whose buttons only fire animator triggers.
 */
#include "slot/themes/fafafa/fa_scatter_choice.h"
#include "slot/ui/slot_game_ui.h"

#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/utility/seam.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/themes/common/theme_support.h"
#include "slot/themes/fafafa/fa_free_game.h"
#include "slot/themes/mine/mine_any_game.h"
#include "slot/ui/slot_ag_game.h"

void FaScatterGameProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("animator", animator);
  fields.Read("buttonAnyGame", buttonAnyGame);
  fields.Read("buttonHiFG", buttonHiFG);
  fields.Read("panelAnyGame", panelAnyGame);
  fields.Read("panelFreeGame", panelFreeGame);
}

// Canned reply for offline and test play: choice 1 grants 3 AGTimes, any other choice 8 HGTimes.
// The lists have 15 entries each and match by index: award is non-zero exactly where Panel holds 1
// in the first case or 13 in the second, so edit them together.
std::shared_ptr<BetResultData> FaScatterGameProcessLayout::TestResult(int32_t choice) {
  auto result = std::make_shared<BetResultData>();
  result->award = {38000, 0, 38000, 0, 0, 68000, 0, 38000, 0, 0, 0, 38000, 38000, 0, 38000};
  if (choice == 1) {
    result->AGTimes = 3;
    result->Panel = {1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1};
  } else {
    result->HGTimes = 8;
    result->Panel = {13, 3, 13, 7, 2, 13, 11, 13, 3, 8, 11, 13, 13, 3, 13};
  }
  return result;
}

void FaScatterGameProcessLayout::Init() { themes::FeatureLog("SG Object Init"); }

void FaScatterGameProcessLayout::Start() {
  if (engine::ui::Button* any = buttonAnyGame.Get()) any->onClick.AddListener([this] { OnClickAnyGame(); });
  if (engine::ui::Button* high = buttonHiFG.Get()) high->onClick.AddListener([this] { OnClickHiFG(); });
  // The flag is set only when the flow exists and is already auto-spinning.
  if (engine::Animator* flow = themes::SlotFlow(); flow && flow->GetBool("AutoSpin")) flow->SetBool("InFreeGame", true);
  // The player strip makes room for the choice until the layout goes.
  SlotGameUI::CloseTopPlayerUI();
}

// Stores the callback before anything can spawn, because spawning destroys this layout and
// OnProcessDestroy needs the callback by then. AGTimes is tested first, so it wins if both counts
// are positive. Features started here get isFirst false, since they resume and do not follow a
// fresh choice.
void FaScatterGameProcessLayout::Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) {
  themes::FeatureLog("SG Object Execute");
  _onFinish = std::move(onFinish);
  // An empty result stands in for null, so the reads below need no checks.
  if (!result) result = std::make_shared<BetResultData>();
  engine::log::Info("result AGTimes: {}", result->AGTimes);
  engine::log::Info("result HGTimes: {}", result->HGTimes);
  engine::log::Info("result SMTimes: {}", result->SMTimes);
  // A resumed game without a bet yet takes the feature's bet and its level.
  if (ResumedBetTaker* session = seam::Get<ResumedBetTaker>()) session->AdoptResumedBet(result->BetMoney);
  if (result->AGTimes > 0) {
    gameObject().SetActive(false);
    SpawnAnyGame(result, false);
  } else if (result->HGTimes > 0) {
    gameObject().SetActive(false);
    SpawnHightGame(result, false);
  }
}

void FaScatterGameProcessLayout::OnClickAnyGame() { Choose(1); }
void FaScatterGameProcessLayout::OnClickHiFG() { Choose(2); }

void FaScatterGameProcessLayout::Choose(int32_t choice) {
  // Only the pressed button goes dead; the other stays live until the layout goes, and a press
  // on it asks again (each answer spawns its own feature unless the layout has gone by then).
  if (engine::ui::Button* pressed = (choice == 1 ? buttonAnyGame : buttonHiFG).Get()) pressed->SetInteractable(false);
  auto alive = std::weak_ptr<const void>(ProcessLayoutBase::Watch());
  // Used by both the server and the offline path. It is copied into the request's callback because
  // Choose has returned by the time the server answers, and the liveness token drops replies that
  // arrive after the layout has gone.
  auto onReply = [this, alive, choice](std::shared_ptr<const BetResultData> reply) {
    if (alive.expired() || !reply) return;
    // The chain runs on the reply (its first step's wins); the chosen feature, created below,
    // runs without a chain callback and ends through its own finish event.
    if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->OnGetResult(reply);
    if (engine::Animator* own = animator.Get()) own->SetTrigger(choice == 1 ? "AnyGame" : "HiFG");
    // Waits 1.3 seconds after the trigger before the panel replaces the choice. The lambda
    // captures nothing, and its parameters live in the coroutine frame, so the shared pointer
    // keeps the reply alive across the wait.
    StartCoroutine([](FaScatterGameProcessLayout* self, int32_t type,
                      std::shared_ptr<const BetResultData> result) -> engine::Routine {
      co_await engine::WaitForSeconds{1.3f};
      if (type == 1) self->SpawnAnyGame(result, true);
      else self->SpawnHightGame(result, true);
    }(this, choice, reply));
  };
  SlotGameManager* session = SlotGameManager::Instance();
  if (session && session->Online() && !session->isTest) {
    // The third value carries the choice, 1 or 2; the first two stay zero.
    session->SendFeatureStep({0, 0, choice}, [onReply](const std::shared_ptr<BetResultData>& reply) { onReply(reply); },
                             {});
  } else {
    onReply(TestResult(choice));
  }
}

// Creates the panel beside this layout, under the same parent, so that destroying the layout does
// not take the new feature with it. Returns null for an empty template name or a failed
// instantiation, which callers must check.
engine::GameObject* FaScatterGameProcessLayout::Spawn(const std::string& layoutTemplate) {
  engine::Transform* parent = gameObject().transform().Parent();
  if (layoutTemplate.empty()) return nullptr;
  engine::GameObject* panel = engine::Instantiate(engine::TemplateRef(layoutTemplate), parent, false);
  if (panel) panel->transform().SetAsFirstSibling();
  return panel;
}

// Accepts a panel with either of two game components and tries SlotAGGame first. A missing panel
// or component only logs a warning; DestroySelf still runs, so the choice ends and its callback is
// not left hanging.
void FaScatterGameProcessLayout::SpawnAnyGame(std::shared_ptr<const BetResultData> result, bool isFirst) {
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger, "-1");
  engine::GameObject* panel = Spawn(panelAnyGame);
  if (!panel) {
    engine::log::Warning("FaScatterGameProcessLayout: no any-game panel; the choice ends");
  } else if (auto* board = panel->GetComponent<SlotAGGame>()) {
    // The engine's hold-and-collect panel starts from the reply (entering) or the resumed state.
    board->Init(std::move(result), isFirst);
  } else if (auto* holdAndSpin = panel->GetComponent<MineAnyGameProcessLayout>()) {
    // Set before Init and Execute, so both already see whether this is a fresh entry or a resumed
    // game.
    holdAndSpin->isFirst_ = isFirst;
    holdAndSpin->Init();
    holdAndSpin->Execute(std::move(result), {});
  } else {
    engine::log::Warning("FaScatterGameProcessLayout: the any-game panel carries no any game; the choice ends");
  }
  DestroySelf();
}

void FaScatterGameProcessLayout::SpawnHightGame(std::shared_ptr<const BetResultData> result, bool isFirst) {
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger, "-1");
  engine::GameObject* panel = Spawn(panelFreeGame);
  auto* layout = panel ? panel->GetComponent<FaFreeGameProcessLayout>() : nullptr;
  if (!layout)
    engine::log::Warning("FaScatterGameProcessLayout: the high-free-game panel has no FaFreeGameProcessLayout");
  else {
    // Must precede Execute: it tells the free game whether the result in hand already contains its
    // first spin.
    layout->isFirst = isFirst;
    layout->Execute(std::move(result), {});
  }
  DestroySelf();
}

void FaScatterGameProcessLayout::DestroySelf() { engine::Destroy(&gameObject()); }

// Undoes the CloseTopPlayerUI call from Start, then runs the callback. Doing this here covers
// every way the layout can end, and moving the callback to a local keeps it valid while it runs.
void FaScatterGameProcessLayout::OnProcessDestroy() {
  SlotGameUI::OpenTopPlayerUI();
  std::function<void()> finish = std::move(_onFinish);
  if (finish) finish();
}

void ScatterFGSelect::ReadFields(engine::Fields& fields) {
  fields.Read("animator", animator);
  fields.Read("buttonAnyGame", buttonAnyGame);
  fields.Read("buttonHiFG", buttonHiFG);
}

// Buttons missing from the template are skipped, so either may be left out. Presses send no
// request and spawn nothing; they only set a trigger on the animator.
void ScatterFGSelect::Start() {
  if (engine::ui::Button* any = buttonAnyGame.Get()) any->onClick.AddListener([this] { OnClickAnyGame(); });
  if (engine::ui::Button* high = buttonHiFG.Get()) high->onClick.AddListener([this] { OnClickHiFG(); });
}

void ScatterFGSelect::OnClickAnyGame() {
  if (engine::Animator* own = animator.Get()) own->SetTrigger("AnyGame");
}

void ScatterFGSelect::OnClickHiFG() {
  if (engine::Animator* own = animator.Get()) own->SetTrigger("HiFG");
}
