/*
 * Shows the theme's win results and then lets the result chain go on. For a big win, Execute
 * grades the win by its ratio to the bet, NumberStep counts the amount up, finishScroll pops the
 * exact figure and EndOfCount chooses how to leave. A skip replaces the running count with a short
 * one that meets the same EndOfCount. The finish callback waits in _onFinish until one of the
 * endings takes it out and runs it, after which DestroySelf removes the object. The low-pay and
 * bonus layouts have no display of their own and only hand the chain on.
 */
#include "slot/themes/fafafa/fa_win_layouts.h"

#include <cmath>
#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/time.h"
#include "framework/events/delay_do.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_utility.h"
#include "slot/themes/common/theme_support.h"

void FaHighPayProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("animator", animator);
  fields.Read("winNumText", winNumText);
  fields.Read("TextParent", TextParent);
  fields.Read("DisableTime", DisableTime);
  fields.Read("_bigWinRange", _bigWinRange);
  fields.Read("_superRange", _superRange);
  fields.Read("_megaRange", _megaRange);
}

// The negated test also turns away a NaN bet, which a plain "bet <= 0" would let through. A win of
// 50 on a bet of 2 gives 25, which meets the default _superRange exactly.
float FaHighPayProcessLayout::WinRatio(const engine::Decimal& win, double bet) {
  if (!(bet > 0) || !std::isfinite(bet)) return 0;
  const float ratio = static_cast<float>(win.ToDouble()) / static_cast<float>(bet);
  return std::isfinite(ratio) ? ratio : 0;
}

void FaHighPayProcessLayout::Init() {
  scrollTime = 8;
  if (engine::ui::Text* text = winNumText.Get()) text->SetText("0.00");
  if (engine::Animator* panel = animator.Get()) panel->SetTrigger("Reset");
}

void FaHighPayProcessLayout::Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) {
  // A null result becomes a default one, so the code below can read it unchecked. When it carries
  // no bet, the session's current bet serves as the divisor.
  _betResultData = result ? std::move(result) : std::make_shared<BetResultData>();
  _onFinish = std::move(onFinish);
  double bet = _betResultData->BetMoney;
  if (bet == 0)
    if (SlotGameManager* session = SlotGameManager::Instance()) bet = session->BetMoneyNow();
  const float ratio = WinRatio(_betResultData->WinMoney, bet);
  engine::log::Info("Execute  result.blance : {}result.WinMoney : {}", _betResultData->blance,
                    _betResultData->WinMoney.ToString());
  // Too small for the counter: with the default threshold of 10, a win of 18 on a bet of 2 gives 9
  // and the chain continues at once, without the panel being shown.
  if (ratio < _bigWinRange) {
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameFreeGame::FinalHighPayFinish, TriggerType::Trigger);
    std::function<void()> finish = std::move(_onFinish);
    if (finish) finish();
    DestroySelf();
    return;
  }
  gameObject().SetActive(true);
  themes::FeatureLog("HighPay Object Execute");
  engine::Animator* panel = animator.Get();
  // Grades are tested from the top, since a mega ratio also passes the super test. With the
  // default thresholds 60 counts for 23 s and sets both flags, 30 counts for 15 s, and 12 keeps
  // the 8 s that Init put in scrollTime.
  if (ratio >= _megaRange) {
    scrollTime = 23;
    if (panel) {
      panel->SetBool("SuperWin", true);
      panel->SetBool("MegaWin", true);
    }
  } else if (ratio >= _superRange) {
    scrollTime = 15;
    if (panel) panel->SetBool("SuperWin", true);
  } else {
    // A plain big win lets the player spin again while it counts.
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::AleardyCanSpin, TriggerType::Trigger);
  }
  StartCoroutine(
      NumberStep(engine::Decimal(), _betResultData->WinMoney, scrollTime, DisableTime, [this] { EndOfCount(); }));
}

// Decides how a finished count leaves. An ordinary win runs the callback and destroys the layout
// immediately; a settlement display waits 1 s, starts the coin collection, and reaches the
// callback through coinFinish 3 s after that.
void FaHighPayProcessLayout::EndOfCount() {
  if (_betResultData && _betResultData->OnlyHighPay) {
    themes::Later(*this, 1, [this] {
      TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::CollectCoin, TriggerType::Trigger);
      TriggerManager::Broadcast(TriggerIDCollection::SlotGameFreeGame::FinalHighPayFinish, TriggerType::Trigger);
      TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::Slot001_014, TriggerType::Trigger);
      // Hidden, the object's own routines stop: the shared host calls the collection's end
      // 3 s later, which finishes the chain and destroys the layout.
      gameObject().SetActive(false);
      // The object is looked up again through the handle after the wait, so nothing is called on a
      // layout destroyed in the meantime.
      engine::Handle<engine::GameObject> self(&gameObject());
      DelayDoFunc::DelayInvoke(3, [self] {
        if (engine::GameObject* object = self.Get())
          if (auto* layout = object->GetComponent<FaHighPayProcessLayout>()) layout->coinFinish();
      });
    });
    return;
  }
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameFreeGame::FinalHighPayFinish, TriggerType::Trigger);
  std::function<void()> finish = std::move(_onFinish);
  if (finish) finish();
  DestroySelf();
}

// Adds target / time per second, scaled by the frame's duration, and hands over at 98 %. A win of
// 100 over 8 s grows by 12.5 a second, refuses skips after about 6.4 s and ends after about 7.8 s.
// A zero target goes straight to finishScroll.
engine::Routine FaHighPayProcessLayout::NumberStep(engine::Decimal current, engine::Decimal target, float time,
                                                   float finishDuration, std::function<void()> end) {
  const engine::Decimal stop = target * engine::Decimal::FromDouble(0.98);
  const engine::Decimal skipLimit = target * engine::Decimal::FromDouble(0.8);
  const engine::Decimal rate = time > 0 ? target / engine::Decimal::FromFloat(time) : target;
  while (true) {
    if (current >= stop) {
      StartCoroutine(finishScroll(target, finishDuration, std::move(end)));
      co_return;
    }
    if (current > skipLimit) skipStatus = true;
    current += rate * engine::Decimal::FromFloat(engine::Time::deltaTime);
    ShowAmount(current);
    co_await engine::NextFrame{};
  }
}

// The count stops short of or slightly past the target, so the exact amount is written here, once
// the 0.2 s enlargement is over.
engine::Routine FaHighPayProcessLayout::finishScroll(engine::Decimal target, float finishDuration,
                                                     std::function<void()> end) {
  engine::GameObject* parent = TextParent.Get();
  if (parent) parent->transform().localScale = {1.4f, 1.4f, 1};
  co_await engine::WaitForSeconds{0.2f};
  if (parent) parent->transform().localScale = {1, 1, 1};
  ShowAmount(target);
  co_await engine::WaitForSeconds{finishDuration};
  if (end) end();
}

void FaHighPayProcessLayout::ShowAmount(const engine::Decimal& amount) {
  if (engine::ui::Text* text = winNumText.Get()) text->SetText(SlotUtility::CutDecimalWithN(amount, 2).ToString());
}

void FaHighPayProcessLayout::skipScroll() {
  // Tested before skipStatus, which is already true once a skipped count has ended; the other way
  // round this branch could not be reached. A press here leaves without waiting for the delayed
  // coinFinish.
  if (isResultEnd) {
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameFreeGame::FinalHighPayFinish, TriggerType::Trigger);
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::Slot001_014, TriggerType::Trigger);
    coinFinish();
    return;
  }
  if (skipStatus) return;
  skipStatus = true;
  // The old count has to stop before the new one starts: both write the same text, and stopping
  // afterwards would end the new one too. A win of 100 restarts at 30, passes 98 in about 0.7 s
  // and then stays for 3 s.
  StopAllCoroutines();
  if (engine::Animator* panel = animator.Get()) panel->SetTrigger("Skip");
  const engine::Decimal win = _betResultData ? _betResultData->WinMoney : engine::Decimal();
  StartCoroutine(NumberStep(win * engine::Decimal::FromDouble(0.3), win, 1, 3, [this] {
    isResultEnd = true;
    EndOfCount();
  }));
}

void FaHighPayProcessLayout::coinFinish() {
  std::function<void()> finish = std::move(_onFinish);
  if (finish) finish();
  DestroySelf();
}

void FaHighPayProcessLayout::DestroySelf() {
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameFreeGame::ReCallFreeSpin, TriggerType::Trigger);
  engine::Destroy(&gameObject());
}

void FaHighPayProcessLayout::OnEnable() {
  skipStatus = false;
  isResultEnd = false;
}

// Also runs when EndOfCount hides the object. Inside the three feature modes the balance display
// and the flow's flag stay untouched; elsewhere the balance is refreshed, and "InFreeGame" is
// cleared only during auto spin.
void FaHighPayProcessLayout::OnDisable() {
  const CurrentSlotGameType mode = GameModeStack::GetGameState();
  if (mode == CurrentSlotGameType::InFG || mode == CurrentSlotGameType::InScatter || mode == CurrentSlotGameType::InHG)
    return;
  if (_betResultData) SlotGameManager::UpdateTopUI(engine::Decimal::FromDouble(_betResultData->blance));
  if (engine::Animator* flow = themes::SlotFlow(); flow && flow->GetBool("AutoSpin"))
    flow->SetBool("InFreeGame", false);
}

void FaHighPayProcessLayout::OnDestroy() { ProcessLayoutBase::MarkDead(); }

void FaLowPayProcessLayout::Init() { themes::FeatureLog("LowPay Object Init"); }

// A settlement display returns before ReleaseFeatureMode, so the current mode stays in place. A
// null result takes the ordinary 3 s pause.
void FaLowPayProcessLayout::Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) {
  if (result && result->OnlyHighPay) {
    if (onFinish) onFinish();
    return;
  }
  themes::FeatureLog("LowPay Object Execute");
  themes::Later(*this, 3, [this, done = std::move(onFinish)] {
    themes::ReleaseFeatureMode(GameType());
    if (done) done();
  });
}

void FaBonusGameProcessLayout::Init() { themes::FeatureLog("BG Object Init"); }

void FaBonusGameProcessLayout::Execute(std::shared_ptr<const BetResultData> /*result*/,
                                       std::function<void()> onFinish) {
  themes::FeatureLog("BG Object Execute");
  // The mode is released before the callback, so whatever the chain runs next starts after the
  // release.
  themes::ReleaseFeatureMode(GameType());
  if (onFinish) onFinish();
}
