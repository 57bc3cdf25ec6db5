/*
 * Counts a big win up on screen and keeps the jackpot meters current. The counter takes its data
 * from the spawn component, picks a presentation, which sets the counting time and life time, and
 * then runs a routine that steps the amount each frame until its speed has died down. The meters
 * do no work of their own between events: they change when a bet or a jackpot score arrives on the
 * bus.
 */
#include "slot/session/slot_big_win.h"

#include "slot/engine/components/slot_game_manager.h"

#include <cmath>

#include "engine/format.h"
#include "engine/log.h"
#include "engine/time.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/ui/spawners.h"

BigWinClass ClassifyBigWin(const SlotBigWinData& d) {
  // With thresholds 20 and 50, a range of 30 is super, 50 is mega and 19 is big.
  if (d.Range >= d.SuperRange && d.Range < d.MegaRange) return BigWinClass::Super;
  if (d.Range >= d.MegaRange) return BigWinClass::Mega;
  return BigWinClass::Big;
}

// `e` approximates exp(-x), which keeps the step stable for long frames. `smoothTime` must be
// above 0, as it is a divisor. A step with dt = 0 keeps the speed, so a paused count resumes where
// it was.
void BigWinCountStep(float& current, float& velocity, float target, float smoothTime, float dt) {
  const float omega = 2.f / smoothTime;
  const float x = omega * dt;
  const float e = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float d = current - target;
  const float t = (velocity + omega * d) * dt;
  const float before = current;
  velocity = (velocity - omega * t) * e;
  current = target + (d + t) * e;
  // Compares the side the step started from with the side it ended on, so it catches an overshoot
  // when counting up as well as down.
  if ((target - before > 0.f) == (current > target)) {
    current = target;
    velocity = 0;
  }
}

// ---- SlotBigWin ----

void SlotBigWin::ReadFields(engine::Fields& fields) {
  fields.Read("animator", animator);
  fields.Read("winNumText", winNumText);
  fields.Read("TextParent", TextParent);
  fields.Read("DestoryTime", DestoryTime);
}

void SlotBigWin::Start() {
  scrollTime = 1;
  if (winNumText) winNumText->SetText("0.00");
  const TriggerSpawnData* spawn = gameObject().GetComponent<TriggerSpawnData>();
  const SlotBigWinData* given = spawn ? spawn->data.As<SlotBigWinData>() : nullptr;
  if (given) {
    data = *given;
  } else {
    engine::log::Error("SlotBigWin on {}: spawned without its win data; it shows 0", gameObject().Name());
  }
  class_ = ClassifyBigWin(data);
  if (class_ == BigWinClass::Super) {
    scrollTime = 4;
    if (animator) animator->SetTrigger("SuperWin");
    // The life time is scaled before the destruction below is scheduled: the default 5 seconds
    // become 10 here and 15 for mega.
    DestoryTime *= 2;
  } else if (class_ == BigWinClass::Mega) {
    scrollTime = 5;
    if (animator) {
      // Mega fires both triggers, the super one first.
      animator->SetTrigger("SuperWin");
      animator->SetTrigger("MegaWin");
    }
    DestoryTime *= 3;
  }
  StartCoroutine(Count());
  engine::Destroy(&gameObject(), DestoryTime);
}

// The speed starts at 1 so that the loop is entered at all; it ends at 0.05 or below. The
// smoothing time is a fifth of `scrollTime`: 0.2 seconds for big, 0.8 for super and 1 for mega.
engine::Routine SlotBigWin::Count() {
  float current = 0;
  float velocity = 1;
  const float smoothTime = scrollTime * 0.2f;
  while (std::fabs(velocity) > 0.05f) {
    BigWinCountStep(current, velocity, data.Win, smoothTime, engine::Time::deltaTime);
    if (winNumText) winNumText->SetText(engine::Format(current, "N2"));
    co_await engine::NextFrame{};
  }
  counted_ = true;
  // The loop may stop just short of the target, so the exact amount is written once more.
  if (winNumText) winNumText->SetText(engine::Format(data.Win, "N2"));
  if (!TextParent) co_return;
  TextParent->transform().localScale = engine::Vec3{1.2f, 1.2f, 1};
  co_await engine::WaitForSeconds{0.2f};
  if (TextParent) TextParent->transform().localScale = engine::Vec3{1, 1, 1};
}

// ---- SlotJackPotUI ----

void SlotJackPotUI::ReadFields(engine::Fields& fields) {
  fields.Read("TextMini", TextMini);
  fields.Read("TextMinor", TextMinor);
  fields.Read("TextMajor", TextMajor);
  fields.Read("TextGrand", TextGrand);
  fields.Read("mini", mini);
  fields.Read("minor", minor);
  fields.Read("major", major);
  fields.Read("grand", grand);
  fields.Read("jpScoreEvent", jpScoreEvent);
}

void SlotJackPotUI::Awake() {
  jpInfo_ = TriggerManager::Connect(TriggerIDCollection::SlotGameManager::UpdaetJpInfo,
                                    TriggerCallBack::Bind(this, &SlotJackPotUI::UpdaetJpInfo), {});
  if (!jpScoreEvent.empty())
    jpScore_ = TriggerManager::Connect(jpScoreEvent, TriggerCallBack::Bind(this, &SlotJackPotUI::UpdateJpScore), {});
}

void SlotJackPotUI::UpdateJpScore(const std::string& /*s*/, const engine::Boxed& o) {
  const JPScore* score = o.As<JPScore>();
  if (!score) {
    engine::log::Warning("SlotJackPotUI: a jackpot score without its meters; the meters stay");
    return;
  }
  if (TextGrand) TextGrand->ScrollNumber(score->Grand, engine::Decimal(1), true, true, false);
  if (TextMajor) TextMajor->ScrollNumber(score->Major, engine::Decimal(1), true, true, false);
}

// All four parameters are floats in the order minor, grand, major, mini, so swapped arguments
// would compile unnoticed.
void SlotJackPotUI::InitUI(float minorValue, float grandValue, float majorValue, float miniValue) {
  if (TextMinor) TextMinor->SetText(minorValue);
  if (TextGrand) TextGrand->SetText(grandValue);
  if (TextMajor) TextMajor->SetText(majorValue);
  if (TextMini) TextMini->SetText(miniValue);
}

// Accepts a boxed double or float; any other payload leaves the meters as they are. A bet of 2
// shows 20, 50, 200 and 1000.
void SlotJackPotUI::UpdaetJpInfo(const std::string& /*s*/, const engine::Boxed& o) {
  double bet = 0;
  if (const double* d = o.As<double>()) {
    bet = *d;
  } else if (const float* f = o.As<float>()) {
    bet = *f;
  } else {
    engine::log::Warning("SlotJackPotUI: \"UpdaetJpInfo\" without a bet; the meters stay");
    return;
  }
  if (TextMini) TextMini->SetText(bet * 10);
  if (TextMinor) TextMinor->SetText(bet * 25);
  if (TextMajor) TextMajor->SetText(bet * 100);
  if (TextGrand) TextGrand->SetText(bet * 500);
}
