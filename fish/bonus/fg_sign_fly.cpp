/*
 * Carries one skill grant from the kill to the owning seat as a small homing object. Start takes
 * the grant from the spawn data, finds the seat and its target, and sets two timers, one that
 * begins the flight and one that removes the sign. Update then closes in on the target until it is
 * near enough and calls Deliver, which broadcasts the grant. The delivered_ flag is shared by
 * these steps and keeps the grant from going out twice.
 */
#include "fish/bonus/fg_sign_fly.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/time.h"
#include "fish/fish_events.h"
#include "fish/table/game_logic.h"
#include "fish/table/player_seat.h"
#include "framework/events/delay_do.h"
#include "framework/events/trigger_manager.h"
#include "framework/ui/spawners.h"

void FGSignFly::Start() {
  if (const TriggerSpawnData* spawn = gameObject().GetComponent<TriggerSpawnData>()) {
    data = spawn->data.Shared<ExtraBonusMsg>();
    if (!data) {
      if (const ExtraBonusMsg* v = spawn->data.As<ExtraBonusMsg>()) data = std::make_shared<ExtraBonusMsg>(*v);
    }
  }
  PlayerSeat* s = data ? GameLogic::getSeat(data->SeatId) : nullptr;
  if (s == nullptr) {
    engine::log::Warning("[FGSignFly] a sign without its seat ({}); removed", data ? data->SeatId : 0);
    delivered_ = true;
    engine::Destroy(&gameObject());
    return;
  }
  seat = engine::Handle<PlayerSeat>(s);
  // A seat without a cannon object is its own target, so targetPos is set from here on.
  targetPos = s->Cannon2D.Get() ? s->Cannon2D : engine::Handle<engine::GameObject>(&s->gameObject());
  if (!targetPos->ActiveInHierarchy()) {
    // A hidden cannon cannot carry a flying sign: the grant goes on at once.
    Deliver();
    engine::Destroy(&gameObject());
    return;
  }
  transform().SetParent(&targetPos->transform(), true);
  transform().SetPosition(s->FGSignPos);
  if (s->IsVFlip) transform().localScale = {1, 1, 1};
  bStartMove = false;
  StartFly(0.4f);
  engine::Handle<FGSignFly> self(this);
  StartCoroutine(DelayDoFunc::DelayDo(
      [self] {
        // Landed or not, the sign goes at 2 seconds; one still on its way hands nothing on.
        if (FGSignFly* f = self.Get()) engine::Destroy(&f->gameObject());
      },
      2.f));
}

void FGSignFly::StartFly(float delay) {
  engine::Handle<FGSignFly> self(this);
  // Drops a wait still pending, so a second call restarts the delay instead of leaving two timers.
  StopCoroutine(fly_);
  fly_ = StartCoroutine(DelayDoFunc::DelayDo(
      [self] {
        if (FGSignFly* f = self.Get()) f->bStartMove = true;
      },
      delay));
}

void FGSignFly::Update() {
  if (!bStartMove || delivered_) return;
  if (seat.Get() == nullptr || targetPos.Get() == nullptr) {
    delivered_ = true;
    engine::Destroy(&gameObject());
    return;
  }
  const engine::Vec3 target = targetPos->transform().Position();
  const engine::Vec3 here = transform().Position();
  transform().localRotation = engine::Quat{};
  if (engine::Vec3::Distance(here, target) < kArriveDistance) {
    Deliver();
    engine::Destroy(&gameObject());
    return;
  }
  // Covers a share of the remaining distance each frame: at 1/60 s that is about 0.067, so the
  // sign slows as it nears and needs kArriveDistance to count as landed. The cap at 1 keeps a
  // frame longer than 0.25 s from overshooting.
  const float f = std::min(1.f, engine::Time::deltaTime * 4.f);
  transform().SetPosition(here + (target - here) * f);
}

void FGSignFly::Deliver() {
  if (delivered_) return;
  // Set before the broadcast, so a handler that leads back here cannot hand the grant on again.
  delivered_ = true;
  PlayerSeat* s = seat.Get();
  if (s == nullptr || !data) return;
  if (s->IsLocal) TriggerManager::Broadcast(fish_events::kAddExtraBonus, TriggerType::Trigger, "", engine::Boxed(data));
  else
    TriggerManager::Broadcast(fish_events::kOpenFreeShot + std::to_string(s->SeatID), TriggerType::Trigger, "",
                              engine::Boxed(data));
}

void FGSignFly::OnDestroy() { StopAllCoroutines(); }
