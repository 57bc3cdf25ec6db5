// The treasure flight on the Pirates machine: a gold cell's "CollectTreasure" spawns the coin
// burst at the cell; the coins hang for the delay, then steer to the raised target, and the
// burst switches itself off on the frame after the first coin comes within `triggerDis`.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "framework/events/trigger_manager.h"
#include "slot/themes/collect/slot_fly_treasure.h"
#include "themes_kit.h"

namespace {

constexpr int32_t kPirates = 211;

class ThemesTreasure : public themekit::ThemeMachine {
 protected:
  static SlotFlyTreasure* Flight() {
    engine::GameObject* spawner = engine::Find("TreasureFlights");
    if (!spawner || spawner->ChildCount() == 0) return nullptr;
    return spawner->Child(spawner->ChildCount() - 1)->GetComponent<SlotFlyTreasure>();
  }
  static float Nearest(const SlotFlyTreasure& flight) {
    float best = std::numeric_limits<float>::max();
    for (const auto& p : flight.ps->Particles()) best = std::min(best, (p.position - flight.targetPos).Length());
    return best;
  }
};

TEST_F(ThemesTreasure, CoinsHangThenSteerAndTheBurstSwitchesOffOnArrival) {
  EnterMachine(kPirates, {"CollectTreasure"});
  auto msg = std::make_shared<FlyCoinMsg>();
  msg->Pos = {-200, -100, 0};
  msg->TargetPos = {95, 40, 90};
  msg->CoinCount = 8;
  TriggerManager::Broadcast("CollectTreasure", TriggerType::Trigger, "", engine::Boxed(msg));
  SlotFlyTreasure* flight = Flight();
  ASSERT_NE(flight, nullptr) << "the scene's spawner made the flight";
  EXPECT_EQ(flight->transform().Position(), msg->Pos);
  EXPECT_EQ(flight->targetPos, (engine::Vec3{95, 50, 90})) << "the target is raised by 10";
  RunFor(0.1);
  ASSERT_NE(flight->ps.Get(), nullptr);
  EXPECT_EQ(flight->ps->particleCount(), 8);
  EXPECT_EQ(flight->ps->maxParticles, 8);
  RunFor(0.3);
  EXPECT_FALSE(flight->bStartMove) << "the coins hang for the delay";
  for (const auto& p : flight->ps->Particles()) EXPECT_NE(p.position.z, 90.f);
  RunFor(0.2);
  EXPECT_TRUE(flight->bStartMove);

  // Frame by frame: the flight ends on the frame after a coin first came within 10 units.
  bool withinBefore = false;
  int frames = 0;
  while (flight->gameObject().ActiveSelf() && frames < 600) {
    EXPECT_FALSE(withinBefore) << "a coin within reach ends the flight on the next frame";
    withinBefore = Nearest(*flight) <= flight->triggerDis;
    RunFor(1.0 / 60);
    ++frames;
  }
  EXPECT_FALSE(flight->gameObject().ActiveSelf());
  EXPECT_TRUE(withinBefore);
  EXPECT_FALSE(flight->bStartMove);
  EXPECT_EQ(msg->Pos, (engine::Vec3{95, 50, 0})) << "the record lands at the target, depth 0";
  for (const auto& p : flight->ps->Particles()) EXPECT_EQ(p.velocity, (engine::Vec3{}));
}

}  // namespace
