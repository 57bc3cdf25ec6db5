/*
 * Runs a bonus wheel and the free spins it awards. Execute fades the scene and opens the wheel; a
 * click or the end of the countdown lands in ClickSpin, which picks an outcome list and sets the
 * shared free-game count to its length. From there the AutoFreeSpin event drives play: FreeSpin
 * takes the next outcome, ShowResult settles it, and a count of zero leads to GameFinish. Rounds
 * won on the way are kept in the session's FreeGameRoundCount; GameFinish spends one to reopen the
 * wheel or, with none left, ends in Destroy, which calls the stored callback.
 */
#include "slot/themes/tigerlion/tigerlion_scatter_game.h"

#include <algorithm>
#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/ui/sprite.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/utility/extensions.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/slot_events.h"
#include "slot/themes/common/layout_bindings.h"
#include "slot/themes/common/theme_support.h"

namespace {

// Returns a reference so that callers can change the count in place. With no session the
// function-local static takes its place, and a count written there stays for later calls.
int32_t& Rounds() {
  static int32_t none = 0;
  SlotGameManager* session = SlotGameManager::Instance();
  return session ? session->FreeGameRoundCount : none;
}

}  // namespace

void demowheels_EX::ReadFields(engine::Fields& f) { f.Read("demowhells", demowhells); }

// The keys are data names: changing a spelling here cuts the field off from templates that use it.
void TigerLionScatterGameProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("fadePanel", fadePanel);
  fields.Read("wheel", wheel);
  fields.Read("freeGamePanel", freeGamePanel);
  fields.Read("wheelGamePanel", wheelGamePanel);
  fields.Read("reelControl", reelControl);
  fields.Read("gameCountText", gameCountText);
  fields.Read("textTimer", textTimer);
  fields.Read("textEngTimer", textEngTimer);
  fields.Read("WheelObj", WheelObj);
  fields.Read("WheelPanel", WheelPanel);
  fields.Read("wheelImageList", wheelImageList);
  fields.Read("timerNumber", timerNumber);
  fields.Read("isAuto", isAuto);
  fields.Read("autoDelayTime", autoDelayTime);
  fields.Read("demowhells_Ex", demowhells_Ex);
  fields.Read("wheelSpriteList", wheelSpriteList);
  fields.Read("demoStep", demoStep);
}

std::string TigerLionScatterGameProcessLayout::GetNumberEnglisth(int32_t number) { return themes::NumberWord(number); }

void TigerLionScatterGameProcessLayout::Init() {
  themes::FeatureLog("Scatter Object Init");
  if (engine::GameObject* panel = freeGamePanel.Get()) panel->SetActive(false);
  if (engine::GameObject* panel = wheelGamePanel.Get()) panel->SetActive(false);
  // A template that lists no segments carries the one they are made from.
  if (wheelImageList.empty() && WheelObj && WheelPanel) CreatWheelObj();
  // Runs after CreatWheelObj because it loops over wheelImageList, which may have been filled just
  // above.
  RandomWheelImage();
  playerBet = engine::Decimal(1);
}

void TigerLionScatterGameProcessLayout::RandomWheelImage() {
  // The loop stops at the shorter list: surplus sprites go unused, and surplus segments keep the
  // picture they had.
  const std::vector<std::string> shuffled = Extension::GetRandomList(wheelSpriteList);
  for (size_t i = 0; i < wheelImageList.size() && i < shuffled.size(); ++i)
    if (engine::ui::Image* image = wheelImageList[i].Get()) ShowPicture(*image, shuffled[i]);
}

void TigerLionScatterGameProcessLayout::ShowPicture(engine::ui::Image& image, const std::string& sprite) {
  auto picture = engine::ui::SpriteAtlasLibrary::FindSprite(sprite);
  // Checked before the move below, which leaves `picture` empty. A failed lookup is logged and the
  // null picture is still handed to the image.
  if (!picture) engine::log::Warning("TigerLionScatterGameProcessLayout: no wheel picture \"{}\"", sprite);
  image.SetSprite(std::move(picture));
}

void TigerLionScatterGameProcessLayout::Start() {
  // The connections are collected in bindings_ so that OnProcessDestroy can drop them together,
  // before an event can reach a layout that is gone.
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::AutoFreeSpin,
                    &TigerLionScatterGameProcessLayout::AutoFreeSpin);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotReelController::OnPinning,
                    &TigerLionScatterGameProcessLayout::OnPinning);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotReelController::ShowResult,
                    &TigerLionScatterGameProcessLayout::ShowResult);
}

void TigerLionScatterGameProcessLayout::OnProcessDestroy() { bindings_.clear(); }

void TigerLionScatterGameProcessLayout::Execute(std::shared_ptr<const BetResultData> /*result*/,
                                                std::function<void()> onFinish) {
  themes::FeatureLog("FG Object Execute");
  _onFinish = std::move(onFinish);
  themes::FlowTrigger("SettlementFinish");
  // With no round outstanding this is a fresh entry: the 2 s wait lets the transition panel cover
  // the switch to the wheel.
  if (Rounds() <= 0) {
    ShwoChangeScenePanel();
    themes::Later(*this, 2, [this] { OpenWheel(); });
  }
}

void TigerLionScatterGameProcessLayout::OpenWheel() {
  IsClicked = false;
  if (engine::GameObject* panel = wheelGamePanel.Get()) panel->SetActive(true);
  // Takes a new id for this countdown. ClickSpin bumps the counter, so the loop below finds a
  // different id after its current wait and ends; a reopened wheel gets its own id and an older
  // loop cannot tick it.
  const uint64_t run = ++countdown_;
  // The lambda captures nothing and gets its state as arguments: arguments are copied into the
  // coroutine frame, while captures would die with the temporary lambda at the end of this
  // statement.
  StartCoroutine([](TigerLionScatterGameProcessLayout* self, uint64_t id) -> engine::Routine {
    co_await engine::WaitForSeconds{2};
    while (self->countdown_ == id) {
      self->SelectTimer();
      co_await engine::WaitForSeconds{1};
    }
  }(this, run));
}

void TigerLionScatterGameProcessLayout::SelectTimer() {
  if (engine::ui::Text* text = textTimer.Get()) text->SetText(std::to_string(timerNumber));
  if (engine::ui::Text* text = textEngTimer.Get()) text->SetText(GetNumberEnglisth(timerNumber));
  // From 15 the ticks show 15, 14 ... 0, so the tick that shows 0 is the sixteenth and spins the
  // wheel. The -1 marks the countdown as spent until GameFinish sets a new start value.
  if (timerNumber != 0) {
    timerNumber -= 1;
  } else {
    ClickSpin();
    timerNumber = -1;
  }
}

void TigerLionScatterGameProcessLayout::ClickSpin() {
  // The player's click and the countdown both arrive here; the flag lets one of them through per
  // opened wheel, so demoStep advances once. OpenWheel clears it.
  if (IsClicked) return;
  IsClicked = true;
  // Chosen at random, but it decides just where the wheel stops. The award comes from demoStep
  // below, and the delayed picture swap makes the two agree.
  const int32_t segment = engine::Random::Range(0, 2);
  if (engine::Animator* spin = wheel.Get()) {
    spin->SetTrigger("Start");
    spin->SetInteger("Type", segment);
  }
  if (engine::ui::Text* text = textTimer.Get()) text->gameObject().SetActive(false);
  if (engine::ui::Text* text = textEngTimer.Get()) text->gameObject().SetActive(false);
  ++countdown_;  // the countdown stops
  // Successive wheels walk through demoStep and then stay on its last entry: with {3, 6} the types
  // are 3, 6, 6 and so on. An empty list gives type 0.
  const int32_t type = demoStep.empty() ? 0 : demoStep[static_cast<size_t>(dempIndex)];
  if (dempIndex + 1 < static_cast<int32_t>(demoStep.size())) ++dempIndex;
  demoWhellsType = type;
  if (type >= 0 && static_cast<size_t>(type) < demowhells_Ex.size())
    demowhells = demowhells_Ex[static_cast<size_t>(type)].demowhells;
  else {
    engine::log::Warning("TigerLionScatterGameProcessLayout: no designer list for type {}", type);
    demowhells.clear();
  }
  // The number of spins is the length of the chosen list. An unknown type leaves it at 0, so the
  // next AutoFreeSpin goes straight to GameFinish.
  themes::FreeGameCount() = static_cast<int32_t>(demowhells.size());
  ShowCount();
  engine::log::Info(">>> 選中的類型：[{}]", type);
  // Two seconds into the spin the segment the wheel will stop on gets the picture of the awarded
  // type, replacing the shuffled one. Both indexes are checked because the lists come from the
  // template.
  themes::Later(*this, 2, [this, segment, type] {
    if (static_cast<size_t>(segment) < wheelImageList.size() && static_cast<size_t>(type) < wheelSpriteList.size())
      if (engine::ui::Image* image = wheelImageList[static_cast<size_t>(segment)].Get())
        ShowPicture(*image, wheelSpriteList[static_cast<size_t>(type)]);
  });
  themes::Later(*this, 8, [this] {
    if (engine::GameObject* panel = wheelGamePanel.Get()) panel->SetActive(false);
    engine::log::Info(">>> 開始遊戲轉盤");
    StartFreeGame();
  });
}

void TigerLionScatterGameProcessLayout::ShwoChangeScenePanel() {
  engine::Animator* fade = fadePanel.Get();
  if (!fade) return;
  // Activated first, so that the animator gets its trigger while its object is active.
  fade->gameObject().SetActive(true);
  fade->SetTrigger("Fast");
}

void TigerLionScatterGameProcessLayout::StartFreeGame() {
  if (engine::GameObject* panel = freeGamePanel.Get()) panel->SetActive(true);
  // After a reopened wheel the flow can already be in one of these states, and then the start
  // trigger is not sent again.
  if (!themes::FlowInState("FreeSpin") && !themes::FlowInState("FreeResult")) themes::FlowTrigger("StartFreeGame");
  if (isAuto) themes::Later(*this, 2, [] { themes::FlowTrigger("FreeSpin"); });
}

void TigerLionScatterGameProcessLayout::AutoFreeSpin(const std::string&, const engine::Boxed&) {
  if (themes::FreeGameCount() <= 0) GameFinish();
  else FreeSpin();
}

// Reels that are not a SlotReelControl make the cast null and the event is ignored.
void TigerLionScatterGameProcessLayout::OnPinning(const std::string&, const engine::Boxed&) {
  // The reels pin the cells their stop asked to keep.
  if (auto* control = dynamic_cast<SlotReelControl*>(&themes::ReelsOf(reelControl.Get()))) control->PinningObjects();
}

void TigerLionScatterGameProcessLayout::FreeSpin() {
  // Refuses a second spin while one is turning, and a new one once GameFinish has begun, so an
  // outcome is not consumed twice.
  if (spinning_ || finishing_) return;
  SlotReels& reels = themes::ReelsOf(reelControl.Get());
  reels.Spin();
  // Past the end of the list an empty WhellsData is played instead of reading out of range.
  whellsData = static_cast<size_t>(demoWhellIndex) < demowhells.size() ? demowhells[static_cast<size_t>(demoWhellIndex)]
                                                                       : WhellsData{};
  ++demoWhellIndex;
  winNumber = playerBet * engine::Decimal::FromDouble(whellsData.Odd);
  // resultProcessType is a set of bits, hence the mask. The win is just noted here; ShowResult
  // turns it into a round.
  if (whellsData.resultProcessType & static_cast<uint32_t>(ResultProcessType::FreeSpinWin)) IsFreeGameWin = true;
  // The outcome goes to the process manager and the reels before StopFreeSpin can stop them, so
  // they have it when they come to rest.
  if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->SetDemoData(whellsData);
  reels.SetWhellData(whellsData);
  themes::FreeGameCount() -= 1;
  ShowCount();
  spinning_ = true;
  if (isAuto) themes::Later(*this, autoDelayTime, [this] { StopFreeSpin(); });
}

void TigerLionScatterGameProcessLayout::StopFreeSpin() { themes::ReelsOf(reelControl.Get()).StopSpin(); }

void TigerLionScatterGameProcessLayout::ShowResult(const std::string&, const engine::Boxed&) {
  // Ignores results that do not belong to a spin started by FreeSpin, and a repeated event for the
  // same spin, so a win is reported once.
  if (!spinning_) return;
  spinning_ = false;
  themes::ReelsOf(reelControl.Get()).ShowAwardEffect();
  if (IsFreeGameWin) {
    Rounds() += 1;  // a round is won when its outcome is shown
    IsFreeGameWin = false;
  }
  themes::ReportFreeSpinWin(*this, 1 / themes::TimeScale(), TriggerIDCollection::SlotGameManager::UpdateTotalWinForFG,
                            true, winNumber, totalWin, isAuto, autoDelayTime);
}

void TigerLionScatterGameProcessLayout::GameFinish() {
  if (finishing_) return;
  finishing_ = true;
  // Example: one winning outcome makes the count 1, so the first run ends by lowering it to 0 and
  // reopening the wheel; if the second run wins nothing, the count is 0 here and the feature
  // closes. finishing_ stays set on this path, which keeps further spins out until Destroy.
  if (Rounds() <= 0) {
    engine::log::Info("TigerLion free spins total: {}", totalWin.ToString());
    themes::Later(*this, 1.5f, [this] { ShwoChangeScenePanel(); });
    themes::Later(*this, 3.5f, [this] { Destroy(); });
    return;
  }
  themes::FlowTrigger("ShowResult");
  // The next wheel fills demowhells anew, so reading has to start at its first entry.
  demoWhellIndex = 0;
  Rounds() -= 1;
  ShwoChangeScenePanel();
  // Undoes what the previous wheel left behind, the spent timer and the texts hidden by ClickSpin,
  // before OpenWheel starts a new countdown. finishing_ is released here too, or FreeSpin would
  // refuse the new run.
  themes::Later(*this, 2, [this] {
    finishing_ = false;
    timerNumber = 15;
    if (engine::ui::Text* text = textTimer.Get()) text->gameObject().SetActive(true);
    if (engine::ui::Text* text = textEngTimer.Get()) text->gameObject().SetActive(true);
    OpenWheel();
  });
}

void TigerLionScatterGameProcessLayout::Destroy() {
  themes::FlowTrigger("FreeGameEnd");
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::FreeGameFinish, TriggerType::Trigger);
  themes::SetSpinButtonShown(true);
  // Moved into a local first: _onFinish no longer holds the callback while it runs, and the
  // callback is called before this object is handed over for destruction.
  std::function<void()> finish = std::move(_onFinish);
  if (finish) finish();
  engine::Destroy(&gameObject());
}

void TigerLionScatterGameProcessLayout::ShowCount() {
  if (engine::ui::Text* text = gameCountText.Get()) text->SetText(std::to_string(themes::FreeGameCount()));
}

void TigerLionScatterGameProcessLayout::CreatWheelObj() {
  engine::GameObject* segment = WheelObj.Get();
  engine::GameObject* panel = WheelPanel.Get();
  if (!segment || !panel) {
    engine::log::Warning("TigerLionScatterGameProcessLayout: CreatWheelObj needs WheelObj and WheelPanel");
    return;
  }
  // Ten copies 36 degrees apart close the circle: copy 0 stands at 18 and copy 9 at -306, which
  // equals 54, one step from copy 0.
  for (int32_t i = 0; i < 10; ++i) {
    engine::GameObject* copy = engine::Instantiate(*segment, &panel->transform());
    if (!copy) continue;
    copy->transform().SetLocalEulerAngles({0, 0, 18.0f - 36.0f * static_cast<float>(i)});
    copy->SetActive(true);
    copy->SetName("WheelObj " + std::to_string(i));
    engine::GameObject* child = copy->Child(0);
    // A copy without a picture still adds an empty handle, so the segment numbers of the copies
    // after it do not shift.
    wheelImageList.emplace_back(child ? child->GetComponent<engine::ui::Image>() : nullptr);
  }
}
