// The shared flying object: it waits its delay, glides on the critically damped trace toward
// its target, shrinks on the way, and on arrival rewrites its flight record to the target and
// announces it ("PlayGoldEffect", then "SpawnCoinTextMini" with the same record) before ending.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "component_fixture.h"
#include "engine/scene_data.h"
#include "framework/ui/fly_object.h"
#include "framework/ui/spawners.h"

namespace {

using engine::Boxed;
using engine::Handle;
using engine::Vec3;

constexpr const char* kFlight = R"({"objects": [{"name": "Flight", "active": false,
    "components": [{"type": "FlyObject", "fields": {"delayTime": 0.5, "smoothTime": 0.5, "triggerDis": 10}}]}]})";

// The smoothing step written out from its definition, to hold the flight against.
void ReferenceStep(Vec3& pos, Vec3& vel, Vec3 target, float smoothTime, float dt) {
  const float omega = 2.f / smoothTime;
  const float x = omega * dt;
  const float factor = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vec3 c = pos - target;
  const Vec3 t = (vel + c * omega) * dt;
  vel = (vel - t * omega) * factor;
  Vec3 next = target + (c + t) * factor;
  if (Vec3::Dot(target - pos, next - target) > 0) {
    next = target;
    vel = {};
  }
  pos = next;
}

class FlyObjectTest : public comptest::ComponentTest {
 protected:
  FlyObjectTest() { engine::SceneData::AddDocument("Test/Flight", kFlight); }
  ~FlyObjectTest() override { engine::SceneData::ClearCache(); }

  // A spawner at the origin bound to "Fly", and one flight spawned through it.
  FlyObject* Spawn(const std::shared_ptr<FlyCoinMsg>& msg) {
    engine::GameObject* o = engine::GameObject::Create("Spawner");
    o->SetActive(false);
    auto* spawner = o->AddComponent<TriggerToSpawn>();
    spawner->EventId = "Fly";
    spawner->Prefab = engine::TemplateRef("Test/Flight");
    o->SetActive(true);
    spawner_ = Handle<TriggerToSpawn>(spawner);
    TriggerManager::Broadcast("Fly", TriggerType::Trigger, {}, msg ? Boxed(msg) : Boxed());
    return spawner->obj ? spawner->obj->GetComponent<FlyObject>() : nullptr;
  }
  void Frame(double dt = 0.02) {
    clock.Advance(dt);
    app.Frame();
  }

  Handle<TriggerToSpawn> spawner_;
  comptest::BusRecorder bus{{"PlayGoldEffect", "SpawnCoinTextMini"}};
};

TEST_F(FlyObjectTest, WaitsThenFollowsTheDampedTraceAndAnnouncesArrivalOnce) {
  auto msg = std::make_shared<FlyCoinMsg>();
  msg->Pos = {300, 400, 0};  // the flight's target
  msg->TargetPos = {40, 50, 9};
  msg->Win = 12.5;
  Handle<FlyObject> fly(Spawn(msg));
  ASSERT_TRUE(fly);

  // The delay: no movement for half a second of game time.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_NEAR(fly->transform().Position().x, 0, 1e-4);
  EXPECT_FLOAT_EQ(fly->disTotal, 500);

  Vec3 pos{}, vel{};
  const Vec3 target{300, 400, 0};
  int frames = 0;
  while (fly && frames < 1000) {
    const bool moving = fly->bStartMove;
    Frame();
    ++frames;
    if (!fly || !moving) continue;
    const float before = (target - pos).Length();  // the shrink follows the distance the frame began at
    ReferenceStep(pos, vel, target, 0.5f, 0.02f);
    if (bus.Count("PlayGoldEffect") > 0) break;
    const Vec3 p = fly->transform().Position();
    ASSERT_NEAR(p.x, pos.x, 1e-2) << "frame " << frames;
    ASSERT_NEAR(p.y, pos.y, 1e-2) << "frame " << frames;
    EXPECT_NEAR(fly->transform().localScale.x, 1.2f - (500 - before) / 500, 1e-3);
  }
  Frame();
  EXPECT_FALSE(fly) << "the flight ends its object on arrival";
  ASSERT_EQ(bus.events.size(), 2u);
  EXPECT_EQ(bus.events[0].id, "PlayGoldEffect");
  EXPECT_EQ(bus.events[1].id, "SpawnCoinTextMini");
  auto heard = bus.events[1].object.Shared<FlyCoinMsg>();
  EXPECT_EQ(heard, msg) << "the win text gets the flight's own record";
  EXPECT_FLOAT_EQ(heard->Pos.x, 40);
  EXPECT_FLOAT_EQ(heard->Pos.y, 50);
  EXPECT_FLOAT_EQ(heard->Pos.z, 0);
}

TEST_F(FlyObjectTest, SpawnedWithinReachArrivesOnItsFirstMovingFrame) {
  auto msg = std::make_shared<FlyCoinMsg>();
  msg->Pos = {10, 0, 0};  // exactly the arrival distance away
  Handle<FlyObject> fly(Spawn(msg));
  for (int i = 0; i < 40 && fly && bus.events.empty(); ++i) Frame();
  EXPECT_EQ(bus.Count("PlayGoldEffect"), 1);
  EXPECT_NEAR(fly ? fly->transform().Position().x : 0, 0, 1e-4) << "it never moved";
  Frame();
  EXPECT_FALSE(fly);
}

TEST_F(FlyObjectTest, DisablingStopsTheFlightAndAMissingRecordBreaksNothing) {
  Handle<FlyObject> fly(Spawn(nullptr));  // a template wired to an event without a record
  ASSERT_TRUE(fly);
  Frame();
  ASSERT_NE(fly->data, nullptr);
  fly->targetPos = {1000, 0, 0};
  for (int i = 0; i < 30; ++i) Frame();
  ASSERT_TRUE(fly->bStartMove);
  fly->gameObject().SetActive(false);
  EXPECT_FALSE(fly->bStartMove);
  const float x = fly->transform().Position().x;
  fly->gameObject().SetActive(true);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_FLOAT_EQ(fly->transform().Position().x, x) << "a disabled flight does not resume by itself";
}

}  // namespace
