/*
 * Runs the box-picking game as a chain of broadcast events rather than direct calls. Start takes
 * the grant and subscribes; StartCount launches the countdown and the idle shakes; a pick, by the
 * player or by the expired countdown, arrives as ShowResult. That method locks the choice, shows
 * the prize and, after a pause, fires the event that brings EndLottery, which reveals the decoys
 * and later closes the game. The grant in extrabonumsg is read by each later step, and isGetWin
 * lets only the first valid pick through.
 */
#include "fish/bonus/lottery.h"

#include <algorithm>

#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/ui/graphic.h"
#include "fish/config/zolv_game.h"
#include "fish/fish_events.h"
#include "fish/table/game_logic.h"
#include "fish/table/player_seat.h"
#include "framework/events/delay_do.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/ui/fly_coin_msg.h"
#include "framework/ui/spawners.h"
#include "slot/slot_events.h"

namespace {

void Fire(std::string_view id, const std::string& text = {}, const engine::Boxed& o = {}) {
  TriggerManager::Broadcast(id, TriggerType::Trigger, text, o);
}

}  // namespace

void Lottery::ReadFields(engine::Fields& f) {
  f.Read("Grid", Grid);
  f.Read("GridBtn", GridBtn);
  f.Read("GridText", GridText);
  f.Read("timer", timer);
  f.Read("timeOut", timeOut);
  f.Read("FlyDelayTime", FlyDelayTime);
  f.Read("StartCountDelay", StartCountDelay);
}

// The three lists may differ in length and the longest one counts, so 8 animators and 9 labels
// make 9 boxes. Code that indexes one of the lists must therefore check that list's own size.
std::size_t Lottery::BoxCount() const { return std::max({Grid.size(), GridBtn.size(), GridText.size()}); }

std::string Lottery::BoxText(std::size_t i) const { return i < texts_.size() ? texts_[i] : std::string(); }

void Lottery::SetBoxText(std::size_t i, const std::string& text) {
  if (i >= texts_.size()) return;
  // The text is stored even when the box has no label object, so BoxText still reports it.
  texts_[i] = text;
  if (i < GridText.size())
    if (engine::ui::Text* t = GridText[i].Get()) t->SetText(text);
}

double Lottery::Prize() const {
  return extrabonumsg && extrabonumsg->BonusWin && !extrabonumsg->BonusWin->empty() ? extrabonumsg->BonusWin->front()
                                                                                    : 0.0;
}

void Lottery::Start() {
  if (const TriggerSpawnData* spawn = gameObject().GetComponent<TriggerSpawnData>()) {
    extrabonumsg = spawn->data.Shared<ExtraBonusMsg>();
    if (!extrabonumsg) {
      if (const ExtraBonusMsg* v = spawn->data.As<ExtraBonusMsg>()) extrabonumsg = std::make_shared<ExtraBonusMsg>(*v);
    }
  }
  // An empty grant stands in for a missing one, because the later steps read extrabonumsg without
  // a null check.
  if (!extrabonumsg) extrabonumsg = std::make_shared<ExtraBonusMsg>();
  if (!extrabonumsg->BonusWin || extrabonumsg->BonusWin->empty())
    engine::log::Warning("[Lottery] bonus {} of seat {} has no prize list; the boxes show nothing",
                         extrabonumsg->BonusType, extrabonumsg->SeatId);
  // Sized before the labels are copied; BoxCount is at least GridText.size(), so each label index
  // fits.
  texts_.resize(BoxCount());
  for (std::size_t i = 0; i < GridText.size(); ++i)
    if (const engine::ui::Text* t = GridText[i].Get()) texts_[i] = t->text();
  events_.push_back(
      TriggerManager::Connect(fish_events::kStartCount, TriggerCallBack::Bind(this, &Lottery::StartCount), {}));
  events_.push_back(TriggerManager::Connect(TriggerIDCollection::SlotReelController::ShowResult,
                                            TriggerCallBack::Bind(this, &Lottery::ShowResult), {}));
  events_.push_back(
      TriggerManager::Connect(fish_events::kEndLottery, TriggerCallBack::Bind(this, &Lottery::EndLottery), {}));
  if (StartCountDelay >= 0)
    StartCoroutine(DelayDoFunc::DelayDo([] { Fire(fish_events::kStartCount); }, StartCountDelay));
}

void Lottery::OnDestroy() { events_.clear(); }

void Lottery::StartCount(const std::string&, const engine::Boxed&) {
  count_ = StartCoroutine(CountTime());
  idle_ = StartCoroutine(MoneyIdle());
}

// Has no end of its own: it shakes a random box every 3 seconds until ShowResult stops it through
// idle_.
engine::Routine Lottery::MoneyIdle() {
  while (true) {
    if (!Grid.empty()) {
      const int32_t box = engine::Random::Range(0, static_cast<int32_t>(Grid.size()));
      if (engine::Animator* a = Grid[static_cast<std::size_t>(box)].Get()) a->SetTrigger("shake");
    }
    co_await engine::WaitForSeconds{3.f};
  }
}

engine::Routine Lottery::CountTime() {
  // With timeOut at 11, i runs from 1 to 10 and the timer shows 10 down to 1, one second each. The
  // "0" written after each wait is replaced at once by the next round and stays only after the
  // last one.
  for (int i = 1; static_cast<float>(i) < timeOut; ++i) {
    if (timer.Get()) timer->SetText(engine::ToString(static_cast<double>(timeOut - static_cast<float>(i))));
    Fire(fish_events::kSfx_count);
    co_await engine::WaitForSeconds{1.f};
    if (timer.Get()) timer->SetText("0");
  }
  const int32_t boxes = static_cast<int32_t>(BoxCount());
  // The random pick takes the same event as a player's pick. Without boxes it sends "0", which
  // ShowResult accepts.
  Fire(TriggerIDCollection::SlotReelController::ShowResult,
       std::to_string(boxes > 0 ? engine::Random::Range(0, boxes) : 0));
}

void Lottery::ShowResult(const std::string& s, const engine::Boxed&) {
  if (isGetWin) return;
  // Bad text is turned away before any state changes, so the countdown goes on. With 9 boxes "8"
  // is accepted and "9" is not; with none, "0" still passes, so the game can reach its close.
  const std::optional<int64_t> p = engine::ParseInt64(s);
  if (!p || *p < 0 || static_cast<std::size_t>(*p) >= std::max<std::size_t>(BoxCount(), 1)) {
    engine::log::Warning("[Lottery] picked box \"{}\" is not one of the {} boxes; ignored", s, BoxCount());
    return;
  }
  // The random pick is broadcast by CountTime itself as its last statement, so stopping that
  // routine here cuts nothing short. Work added after that broadcast could be lost.
  StopCoroutine(count_);
  StopCoroutine(idle_);
  isGetWin = true;
  if (timer.Get()) timer->gameObject().SetActive(false);
  selectIndex = static_cast<int32_t>(*p);
  const std::size_t picked = static_cast<std::size_t>(selectIndex);
  for (std::size_t i = 0; i < GridBtn.size(); ++i)
    if (engine::ui::Button* b = GridBtn[i].Get()) b->SetInteractable(false);
  for (std::size_t i = 0; i < GridText.size(); ++i) {
    engine::ui::Text* t = GridText[i].Get();
    if (t == nullptr) continue;
    if (i == picked) t->transform().localScale = {1.5f, 1.5f, t->transform().localScale.z};
    else t->color = engine::Color{0.75f, 0.75f, 0.75f, 0.5f};
  }
  const bool hasPrize = extrabonumsg->BonusWin && !extrabonumsg->BonusWin->empty();
  if (hasPrize) {
    // The coin is built after a delay, so the lambda holds a handle and does nothing if the
    // lottery has gone by then.
    engine::Handle<Lottery> self(this);
    StartCoroutine(DelayDoFunc::DelayDo(
        [self, picked] {
          Lottery* l = self.Get();
          if (l == nullptr) return;
          auto coin = std::make_shared<FlyCoinMsg>();
          coin->Win = l->Prize();
          // The coin starts from the first object the picked box has, in the order animator,
          // button, label, and from the lottery itself if it has none.
          engine::GameObject* box = nullptr;
          if (picked < l->Grid.size() && l->Grid[picked].Get()) box = &l->Grid[picked]->gameObject();
          else if (picked < l->GridBtn.size() && l->GridBtn[picked].Get()) box = &l->GridBtn[picked]->gameObject();
          else if (picked < l->GridText.size() && l->GridText[picked].Get()) box = &l->GridText[picked]->gameObject();
          coin->Pos = box != nullptr ? box->transform().Position() : l->transform().Position();
          coin->Pos.z = 0;
          GameLogic* table = GameLogic::GetInstance();
          PlayerSeat* seat = table != nullptr ? table->getLocalPlayerSeat() : nullptr;
          if (seat != nullptr) {
            engine::GameObject* icon = seat->GoldIcon.Get() ? seat->GoldIcon.Get() : &seat->gameObject();
            coin->TargetPos = icon->transform().Position();
          }
          coin->CoinCount = 100;
          coin->IsLocal = true;
          Fire(fish_events::kSpawnLotteryCoin, {}, engine::Boxed(coin));
        },
        FlyDelayTime));
  }
  if (picked < Grid.size())
    if (engine::Animator* a = Grid[picked].Get()) {
      a->SetTrigger("put");
      a->SetBool("isSelect", true);
    }
  if (hasPrize) SetBoxText(picked, engine::ToString(Prize()));
  // Scheduled with or without a prize, since EndLottery is the step that leads to the close.
  StartCoroutine(DelayDoFunc::DelayDo([] { Fire(fish_events::kEndLottery); }, 0.75f));
}

void Lottery::EndLottery(const std::string&, const engine::Boxed&) {
  // Works on a copy, so the grant sent with the close event keeps its full list.
  std::vector<double> decoys = extrabonumsg->BonusWin.value_or(std::vector<double>{});
  // Leaves at most one decoy for each unpicked box. With 3 boxes, {50, 10, 20, 30} first loses 30
  // for being too long, then the prize 50, which leaves 10 and 20.
  if (decoys.size() > BoxCount()) decoys.pop_back();
  if (!decoys.empty()) decoys.erase(decoys.begin());
  decoys = ZolvGame::GetRandomList(decoys);
  // Counts decoys apart from boxes because the picked box is skipped: with box 1 picked, the first
  // two decoys go to boxes 0 and 2. A box left without a decoy keeps its text but still gets
  // "put".
  std::size_t next = 0;
  for (std::size_t i = 0; i < BoxCount(); ++i) {
    if (i == static_cast<std::size_t>(selectIndex)) continue;
    if (next < decoys.size()) SetBoxText(i, engine::ToString(decoys[next++]));
    if (i < Grid.size())
      if (engine::Animator* a = Grid[i].Get()) a->SetTrigger("put");
  }
  engine::Handle<Lottery> self(this);
  StartCoroutine(DelayDoFunc::DelayDo(
      [self] {
        Lottery* l = self.Get();
        if (l == nullptr) return;
        // Sent before the destroy, while the component still holds the grant.
        Fire(fish_events::kExtraBonusClose, {}, engine::Boxed(l->extrabonumsg));
        engine::Destroy(&l->gameObject());
      },
      4.5f));
}
