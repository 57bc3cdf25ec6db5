/*
 * Gives layouts delayed actions, access to the scene flow and the session, and feature steps that
 * work with or without a server. The flow and the session are looked up afresh on each call, and a
 * missing one is skipped or replaced by a fallback. ReportFreeSpinWin is built from two Later
 * waits, and RequestFeatureStep ends in the same callback online and offline.
 */
#include "slot/themes/common/theme_support.h"
#include "slot/ui/slot_game_ui.h"

#include <utility>

#include "engine/log.h"
#include "engine/routine.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/demo_play.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_utility.h"

namespace themes {

void Later(engine::Component& owner, float seconds, std::function<void()> fn) {
  // The lambda captures nothing: its temporary is gone when this statement ends, while the routine
  // still runs. The wait and the action travel as parameters, which live in the coroutine's own
  // frame.
  owner.StartCoroutine([](float wait, std::function<void()> action) -> engine::Routine {
    co_await engine::WaitForSeconds{wait};
    action();
  }(seconds, std::move(fn)));
}

void ReportFreeSpinWin(engine::Component& owner, float wait, const char* winEvent, bool showOnInterface,
                       engine::Decimal& win, engine::Decimal& total, const bool& isAuto, const float& autoDelay) {
  engine::Component* host = &owner;
  // The references point at the owner's members, so changes made during the wait count; a caller's
  // locals would dangle here.
  Later(owner, wait, [host, winEvent, showOnInterface, &win, &total, &isAuto, &autoDelay] {
    const std::string text = win.ToString();
    TriggerManager::Broadcast(winEvent, TriggerType::Trigger, text);
    if (showOnInterface)
      TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger, text);
    total += win;
    win = engine::Decimal();
    FlowTrigger("ShowResult");
    if (isAuto)
      Later(*host, autoDelay / TimeScale(), [] {
        // Zero passes too, so the flow is asked once more after the last spin; only a negative
        // count stops it.
        if (FreeGameCount() >= 0) FlowTrigger("FreeSpin");
      });
  });
}

engine::Animator* SlotFlow() {
  engine::GameObject* scene = engine::Find("SlotScene");
  return scene ? scene->GetComponent<engine::Animator>() : nullptr;
}

void FlowTrigger(std::string_view trigger) {
  if (engine::Animator* flow = SlotFlow()) flow->SetTrigger(trigger);
}

bool FlowInState(std::string_view state) {
  engine::Animator* flow = SlotFlow();
  return flow && flow->GetCurrentAnimatorStateInfo(0).IsName(state);
}

int32_t& FreeGameCount() {
  static int32_t none = 0;
  // Callers assign through the reference; without a session the value lands in one static that
  // keeps it until the next write.
  SlotGameManager* session = SlotGameManager::Instance();
  return session ? session->FreeGameCount : none;
}

SlotReels& ReelsOf(engine::GameObject* reelObject) {
  if (reelObject)
    for (const auto& component : reelObject->Components())
      if (auto* reels = dynamic_cast<SlotReels*>(component.get())) return *reels;
  if (SlotGameManager* session = SlotGameManager::Instance()) return session->Reels();
  return StandInReels::Instance();
}

void FeatureLog(std::string_view text) { engine::log::Info("<color=#CE0000>{}</color>", text); }

std::string NumberWord(int32_t number) {
  static const char* const kWords[] = {"ONE",  "TWO", "THREE",  "FOUR",   "FIVE",     "SIX",      "SEVEN",  "EIGHT",
                                       "NINE", "TEN", "ELEVEN", "TWELVE", "THIRTEEN", "FOURTEEN", "FIFTEEN"};
  return number >= 1 && number <= 15 ? kWords[number - 1] : "";
}

// A zero or negative scale counts as 1, since callers divide by the result.
float TimeScale() { return SlotHud::timeScale > 0 ? SlotHud::timeScale : 1; }

void SetBackButtonShown(bool shown) {
  if (SlotUtility::Hud) SlotUtility::Hud->SetBackButtonActive(shown);
}

void SetSpinButtonShown(bool shown) {
  if (SlotGameUI* ui = SlotGameUI::instance())
    if (UIButtonControl* spin = ui->ButtonSpin.Get()) spin->gameObject().SetActive(shown);
}

// The mode may lie under others: on top it is popped, deeper down it is taken out in place, and
// then the machine returns to whatever mode is on top. None, InMG and a mode no longer on the
// stack change nothing.
void ReleaseFeatureMode(CurrentSlotGameType pushed) {
  if (pushed == CurrentSlotGameType::None || pushed == CurrentSlotGameType::InMG) return;
  if (!GameModeStack::Contains(pushed)) return;
  if (GameModeStack::GetGameState() == pushed) GameModeStack::RemoveGameStatePeek();
  else GameModeStack::Remove(pushed);
  GameModeStack::ReturnToTopMode();
}

}  // namespace themes

namespace themes {

void RequestFeatureStep(std::vector<int32_t> conditions, int32_t offlineFGTimes,
                        std::function<void(std::shared_ptr<const BetResultData>)> onReply) {
  SlotGameManager* session = SlotGameManager::Instance();
  if (session && session->Online()) {
    session->SendFeatureStep(std::move(conditions),
                             [onReply](const std::shared_ptr<BetResultData>& reply) { onReply(reply); });
    return;
  }
  // Offline the callback runs before this function returns, so a caller must set its waiting state
  // before the call. The conditions play no part here.
  std::shared_ptr<BetResultData> local =
      DemoSpinSource::ToResult(session ? session->demo.GetWhellData(SlotUtility::CurrentMachine()) : WhellsData{});
  local->FGTimes = offlineFGTimes;
  // The local panel plays as a plain spin of the feature.
  local->ProcessFlag &= ~static_cast<uint32_t>(ResultProcessType::FreeSpinWin);
  onReply(local);
}

WhellsData PanelOf(const BetResultData& result) {
  WhellsData panel;
  panel.whell = result.Panel;
  panel.award = result.award;
  panel.logos = result.Logos;
  // Odd holds the win amount itself here, not a factor of the stake, so DesignerWin would multiply
  // it by the bet again.
  panel.Odd = result.WinMoney.ToDouble();
  panel.resultProcessType = result.ProcessFlag;
  return panel;
}

}  // namespace themes
