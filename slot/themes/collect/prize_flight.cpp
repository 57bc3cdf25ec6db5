/*
 * Runs one prize flight as a coroutine: it creates the glow, moves it to the target frame by
 * frame, shows the burst, announces the amount and finally calls the callback. Objects may be
 * destroyed while the routine is suspended, so those used after a wait are held by handles and
 * tested again. The amount is broadcast even if the glow or the target vanished on the way.
 */
#include "slot/themes/collect/prize_flight.h"

#include <utility>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/time.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"

namespace themes {

engine::Routine FlyPrize(PrizeFlight flight, std::function<void()> done) {
  // A coroutine lambda (no captures; its arguments live in its frame): the fuzzing build's
  // compiler cannot lay out this routine as a free coroutine function.
  return [](PrizeFlight flight, std::function<void()> done) -> engine::Routine {
    engine::Transform* launch = flight.launch ? &flight.launch->transform() : nullptr;
    engine::GameObject* glow = flight.glow ? engine::Instantiate(flight.glow, launch, false) : nullptr;
    if (!glow) glow = engine::GameObject::Create("PrizeGlow", launch);
    engine::Handle<engine::GameObject> moving(glow);
    if (flight.flyParent) glow->transform().SetParent(&flight.flyParent->transform(), flight.keepWorld);
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::Slot002_005, TriggerType::Trigger);
    engine::Handle<engine::GameObject> target(flight.target);
    engine::Handle<engine::GameObject> burstParent(flight.burstParent ? flight.burstParent : flight.target);
    const engine::Vec3 end = target ? target->transform().Position() : glow->transform().Position();
    // The speed is fixed at the start: a distance of 2 units gives 2 / 0.4 = 5 units per second. A
    // target that moves away is still followed, but the flight then takes longer.
    const float speed = engine::Vec3::Distance(glow->transform().Position(), end) / kPrizeFlightSeconds;
    while (moving && target &&
           engine::Vec3::Distance(moving->transform().Position(), target->transform().Position()) > 1e-3f) {
      co_await engine::NextFrame{};
      if (!moving || !target) break;
      moving->transform().SetPosition(engine::Vec3::MoveTowards(
          moving->transform().Position(), target->transform().Position(), speed * engine::Time::deltaTime));
    }
    if (moving) engine::Destroy(moving.Get());
    engine::Handle<engine::GameObject> burst;
    if (flight.burst) {
      burst = engine::Instantiate(flight.burst, burstParent ? &burstParent->transform() : nullptr, false);
      if (burst && target) burst->transform().SetPosition(target->transform().Position());
    }
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger, flight.amount);
    co_await engine::WaitForSeconds{flight.burstSeconds};
    // The handle behind keptBurst is written only after the pause, so it must live at least that
    // long.
    if (flight.keptBurst) *flight.keptBurst = burst;
    else if (burst) engine::Destroy(burst.Get());
    if (done) done();
  }(std::move(flight), std::move(done));
}

}  // namespace themes
