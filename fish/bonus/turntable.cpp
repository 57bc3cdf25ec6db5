/*
 * Plays a prize wheel whose result is already fixed by the grant. Start subscribes to the three
 * turn events and begins the countdown; Type tells the countdown which step to fire when time runs
 * out, first the pick, then the spin. OnTurnStart builds the amounts in showtext with the prize at
 * index 0, and OnTurnRun moves them to their final labels. OnTurnEnd schedules the close message
 * and the destroy, and OnDestroy sends the win text for the seat.
 */
#include "fish/bonus/turntable.h"

#include <algorithm>

#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "fish/config/game_setting.h"
#include "fish/fish_events.h"
#include "fish/table/game_logic.h"
#include "fish/table/player_seat.h"
#include "framework/events/delay_do.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_manager.h"
#include "framework/localisation/language.h"
#include "framework/ui/fly_coin_msg.h"
#include "framework/ui/spawners.h"

namespace {

void Fire(std::string_view id, const std::string& text = {}, const engine::Boxed& o = {}) {
  TriggerManager::Broadcast(id, TriggerType::Trigger, text, o);
}

/// The hall's coin value as the decimal it was written as (0.6, not 0.5999999642372131).
double CoinValue() {
  GameLogic* table = GameLogic::GetInstance();
  // Without a table the coin value of pavilion 1 is used.
  const float coin = GameSetting::GetSenceValue(table != nullptr ? table->pavilion_id : 1);
  return engine::ParseDouble(engine::ToString(coin)).value_or(static_cast<double>(coin));
}

std::string LangText(const std::string& id) {
  Language* language = Language::Instance();
  // Falls back to the text id itself when there is no language object.
  return language != nullptr ? language->GetText(id) : id;
}

}  // namespace

void Turntable::ReadFields(engine::Fields& f) {
  f.Read("lowShowBetValue", lowShowBetValue);
  f.Read("turn", turn);
  f.Read("select", select);
  f.Read("RedSelect", RedSelect);
  f.Read("BetValue", BetValue);
  f.Read("Title", Title);
  f.Read("CountDown", CountDown);
  f.Read("SpinTime", SpinTime);
}

std::string Turntable::getshow(double amount) {
  // The larger unit is tested first: 2000000 gives "2M", 1500 gives "1.5K" and 999 stays "999".
  if (amount >= 1000000) return engine::ToString(amount / 1000000) + "M";
  if (amount >= 1000) return engine::ToString(amount / 1000) + "K";
  return engine::ToString(amount);
}

void Turntable::Start() {
  events_.push_back(
      TriggerManager::Connect(fish_events::kOnTurnStart, TriggerCallBack::Bind(this, &Turntable::OnTurnStart), {}));
  events_.push_back(
      TriggerManager::Connect(fish_events::kOnTurnRun, TriggerCallBack::Bind(this, &Turntable::OnTurnRun), {}));
  events_.push_back(
      TriggerManager::Connect(fish_events::kOnTurnEnd, TriggerCallBack::Bind(this, &Turntable::OnTurnEnd), {}));
  // When the field was not filled in, a child named "Select" is used if there is one.
  if (select.Get() == nullptr) {
    if (engine::Transform* t = transform().Find("Select"))
      select = engine::Handle<engine::GameObject>(&t->gameObject());
  }
  if (const TriggerSpawnData* spawn = gameObject().GetComponent<TriggerSpawnData>()) {
    SpwanData = spawn->data.Shared<ExtraBonusMsg>();
    if (!SpwanData) {
      if (const ExtraBonusMsg* v = spawn->data.As<ExtraBonusMsg>()) SpwanData = std::make_shared<ExtraBonusMsg>(*v);
    }
  }
  if (!SpwanData) {
    engine::log::Warning("[Turntable] opened without its grant; the prize shows as 0");
    SpwanData = std::make_shared<ExtraBonusMsg>();
  }
  if (PlayerSeat* s = GameLogic::getSeat(SpwanData->SeatId)) {
    seat = engine::Handle<PlayerSeat>(s);
    s->FireTypeOld = s->FireType;
  }
  if (select.Get()) select->SetActive(true);
  showleng = static_cast<int32_t>(BetValue.size());
  // Must stay the same length as BetValue, because SetLabel checks an index against labels_ and
  // then uses it on BetValue.
  labels_.assign(BetValue.size(), std::string());
  if (Title.Get()) Title->SetText(LangText("text_turn_titlte01"));
  count_ = "10";
  if (CountDown.Get()) CountDown->SetText(count_);
  // May start before Type is set, since the routine reads Type only after its first one-second
  // wait.
  StartCountDown();
  Type = Select;
  selectpos = 1;
  Fire(fish_events::kSfx_golden_wheel_spawn);
}

void Turntable::StartCountDown() { countdown_ = StartCoroutine(CountDownNumber()); }

// Handles one second and then starts the next run. From 10 it shows 9 down to 1; at 0 the select
// phase goes back to 10, fires the pick and counts again, while the spin phase fires the spin and
// stops. A pick by the player leaves count_ alone, so one made at 4 carries on from 4.
engine::Routine Turntable::CountDownNumber() {
  co_await engine::WaitForSeconds{1.f};
  const int64_t n = engine::ParseInt64(count_).value_or(0) - 1;
  if (n <= 0 && Type == Spin) {
    Fire(fish_events::kOnTurnRun);
  } else if (n <= 0 && Type == Select) {
    count_ = "10";
    if (CountDown.Get()) CountDown->SetText(count_);
    Fire(fish_events::kOnTurnStart, std::to_string(selectpos));
    StartCountDown();
  } else if (n > 0) {
    count_ = std::to_string(n);
    if (CountDown.Get()) CountDown->SetText(count_);
    if (Type != None) StartCountDown();
    Fire(fish_events::kSfx_golden_wheel_count);
  }
}

void Turntable::OnTurnStart(const std::string& s, const engine::Boxed&) {
  // Text that is not a number becomes 0 and is rejected by the range check below.
  const int64_t p = engine::ParseInt64(s).value_or(0);
  if (p < 1 || p > 3) {
    engine::log::Warning("[Turntable] pointer position \"{}\" is not 1, 2 or 3; ignored", s);
    return;
  }
  Fire(fish_events::kSfx_golden_wheel_select);
  if (turn.Get()) turn->SetTrigger("Next");
  if (RedSelect.Get()) RedSelect->SetActive(true);
  if (select.Get()) select->SetActive(false);
  selectpos = static_cast<int32_t>(p);
  // The three positions lie 36 degrees apart, one label on a wheel of ten: position 1 gives 36,
  // position 2 gives 0 and position 3 gives -36.
  if (RedSelect.Get()) RedSelect->transform().localRotation = engine::Quat::Euler({0, 0, 36.f * (2 - selectpos)});
  SettempBetValue(SpwanData ? SpwanData->Reward : 0);
  if (Title.Get()) Title->SetText(LangText("text_turn_titlte02"));
  Type = Spin;
}

void Turntable::SettempBetValue(double prize) {
  const double coin = CoinValue();
  // At least 1, so that showtext[0] exists for the prize even on a wheel without labels.
  const std::size_t n = static_cast<std::size_t>(std::max(showleng, 1));
  std::vector<double> candidates;
  for (std::size_t i = 0; i < std::min(n, lowShowBetValue.size()); ++i) {
    // Rounded to 6 decimals so that a decimal coin value gives decimal amounts (70 x 0.6 = 42).
    const double amount = engine::RoundToEven(lowShowBetValue[i] * coin, 6);
    // A decoy equal to the prize is left out, so the prize amount appears once. With ten labels, a
    // coin value of 0.6 and a prize of 42, the entry 70 drops out and the other nine fill the nine
    // remaining labels.
    if (amount != prize) candidates.push_back(amount);
  }
  showtext.assign(n, std::string());
  showtext[0] = getshow(prize);
  for (std::size_t k = 1; k < n && !candidates.empty(); ++k) {
    const int32_t at = random.Next(static_cast<int32_t>(candidates.size()));
    showtext[k] = getshow(candidates[static_cast<std::size_t>(at)]);
    // Removing the drawn amount keeps it from being drawn again.
    candidates.erase(candidates.begin() + at);
  }
  SetInitNumber(random.Next(0, std::max(static_cast<int32_t>(n) - 1, 1)));
}

void Turntable::SetInitNumber(int32_t offset) {
  const std::size_t n = labels_.size();
  // Lays the texts round the wheel from the offset: with 10 labels and offset 3, the prize goes to
  // label 3 and text 7 wraps to label 0.
  for (std::size_t i = 0; i < n && i < showtext.size(); ++i)
    SetLabel((static_cast<std::size_t>(offset) + i) % n, showtext[i]);
}

void Turntable::SetShowBetValue() {
  const std::size_t n = std::min(labels_.size(), showtext.size());
  if (n == 0) return;
  // The prize goes to label 0 for position 2, to the last label for position 1 and to label 1 for
  // position 3, with the other texts filling the rest once each. With 10 labels and position 3,
  // label 0 takes text 9 and labels 2 to 9 take texts 1 to 8.
  if (n == 1 || selectpos == 2) {
    for (std::size_t i = 0; i < n; ++i) SetLabel(i, showtext[i]);
  } else if (selectpos == 1) {
    SetLabel(n - 1, showtext[0]);
    for (std::size_t i = 0; i + 1 < n; ++i) SetLabel(i, showtext[i + 1]);
  } else {
    SetLabel(1, showtext[0]);
    SetLabel(0, showtext[n - 1]);
    for (std::size_t i = 2; i < n; ++i) SetLabel(i, showtext[i - 1]);
  }
}

void Turntable::SetLabel(std::size_t label, const std::string& text) {
  if (label >= labels_.size()) return;
  labels_[label] = text;
  if (engine::ui::Text* t = BetValue[label].Get()) t->SetText(text);
}

std::string Turntable::LabelText(std::size_t label) const {
  return label < labels_.size() ? labels_[label] : std::string();
}

void Turntable::OnTurnRun(const std::string&, const engine::Boxed&) {
  // The spin can be triggered before the countdown ends; a tick left running would reach 0 with
  // Type still at Spin and fire the spin again.
  StopCoroutine(countdown_);
  Fire(fish_events::kSfx_golden_wheel_rolling);
  if (CountDown.Get()) CountDown->gameObject().SetActive(false);
  if (Title.Get()) Title->gameObject().SetActive(false);
  if (turn.Get()) turn->SetTrigger("Next");
  engine::Handle<Turntable> self(this);
  StartCoroutine(DelayDoFunc::DelayDo(
      [self] {
        if (Turntable* t = self.Get()) t->SetShowBetValue();
      },
      1.f));
  if (SpinTime > 0) StartCoroutine(DelayDoFunc::DelayDo([] { Fire(fish_events::kOnTurnEnd); }, SpinTime));
}

void Turntable::OnTurnEnd(const std::string&, const engine::Boxed&) {
  // The end can be announced by the SpinTime timer or from outside, and only the first
  // announcement may schedule a close.
  if (ended_) return;
  ended_ = true;
  extrabonumsg->SeatId = SpwanData ? SpwanData->SeatId : 0;
  engine::Handle<Turntable> self(this);
  StartCoroutine(DelayDoFunc::DelayDo(
      [self] {
        if (Turntable* t = self.Get()) {
          Fire(fish_events::kExtraBonusClose, {}, engine::Boxed(t->extrabonumsg));
          engine::Destroy(&t->gameObject());
        }
      },
      4.f));
}

void Turntable::OnDestroy() {
  // Unsubscribes first, so the broadcast below finds no handler of this wheel.
  events_.clear();
  PlayerSeat* s = seat.Get();
  if (s == nullptr || !SpwanData) return;
  auto coin = std::make_shared<FlyCoinMsg>();
  engine::GameObject* icon = s->GoldIcon.Get() ? s->GoldIcon.Get() : &s->gameObject();
  coin->Pos = icon->transform().Position();
  coin->Pos.z = 0;
  // The amount comes from the grant, not from the label text, and is rounded to cents: 7.126
  // becomes 7.13.
  coin->Win = engine::RoundToEven(SpwanData->Reward, 2);
  coin->IsLocal = s->IsLocal;
  Fire(framework_events::kSpawnCoinTextMini, {}, engine::Boxed(coin));
}
