// Bullets at the shipped table with the engine's contacts: an accepted shot's pooled bullet at
// the muzzle, its speed and edge bounces, no lost shot on an empty sea, homing strikes within
// 30 units, one report per strike (the fish server for the local seat online, the simulation
// for robots and offline), nets from the pool with the right tint, and free bullets passing
// special fish.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "answer_records.h"
#include "engine/effects/particle_system.h"
#include "fish/bullets/weapon_links.h"
#include "support/bus_recorder.h"
#include "weapons_fixture.h"

namespace fishtest {
namespace {

using BulletSystem::Bullet;

// A turn of 0 degrees points up the table, and positive turns go counterclockwise: 90 gives (-1,
// 0), left, and -90 gives (1, 0), right. The factor converts degrees to radians.
engine::Vec2 Heading(const engine::Transform& t) {
  const float th = t.LocalEulerAngles().z * 0.017453292f;
  return {-std::sin(th), std::cos(th)};
}

// Shared ground for the offline and the online bullet tests, which differ in how their SetUp seats
// the player. Shots enter through Accept, as accepted answers, and the tests then follow the
// bullet object, the seat's BulletMap and the strike reports. Positions are kept in the
// coordinates of Root(), the parent of the bullets, so a muzzle, a fish and a bullet can be
// compared directly.
class BulletsAtTheTable : public WeaponsTest {
 protected:
  /// The muzzle of the local seat in bullet-root coordinates.
  engine::Vec3 Muzzle() {
    // The cannon is looked up at each call, so a test that changes the cannon has to ask again if
    // it needs the new muzzle.
    PlayerSeat& s = Local();
    return Root().InverseTransformPoint(s.CannonList[static_cast<size_t>(s.CannonIndex)]->transform().Position());
  }
  // Accepts a shot and finds its bullet by id among the live ones. The result is null when no
  // bullet was spawned, so callers that go on to use it assert first.
  Bullet* Fire(int32_t seat, const std::string& id) {
    Accept(seat, id);
    for (Bullet* b : Bullets())
      if (b->BulletUID == id) return b;
    return nullptr;
  }
  /// The hit reports of one kind the local simulation answered, as their fish ids.
  static std::vector<std::string> FishIds(const testsupport::BusRecorder& bus, const std::string& id) {
    std::vector<std::string> out;
    for (const auto& r : fishtest::AnswerRecords<fish::HitDataResponse>(bus, id)) out.push_back(r.FishID.value());
    return out;
  }
  /// Twenty accepted shots at an empty sea, then fish come into the bullets' lane: every bullet
  /// strikes once. `hits` counts the strike reports where they go.
  void TwentyShotsAtAnEmptySea(const std::function<int()>& hits) {
    // Where strikes are counted depends on the mode, so the caller passes the counter in: offline
    // it reads the bus, online the messages that reached the fish server.
    PlayerSeat& s = Local();
    std::vector<Bullet*> fired;
    for (int i = 0; i < 20; ++i) {
      fired.push_back(Fire(s.SeatID, "B" + std::to_string(i)));
      ASSERT_NE(fired.back(), nullptr);
      RunFor(0.1);  // spread along the lane
    }
    // Longer than a stray's flight would last if bullets had a lifetime, with many bounces.
    RunFor(40);
    // BulletMap holds the seat's shots still in flight. All twenty must remain in it, with their
    // objects active and nothing reported, after 40 seconds of bouncing.
    EXPECT_EQ(s.BulletMap.size(), 20u) << "no paid shot is thrown away while the sea is empty";
    for (Bullet* b : fired) EXPECT_TRUE(b->gameObject().ActiveSelf());
    EXPECT_EQ(hits(), 0);
    // Fish come in across the lane; one that dies is followed by the next.
    const engine::Vec3 m = Muzzle();
    std::string lane[3];
    int n = 0;
    // RunUntil polls this condition, and each poll also restocks the lane. The three places lie at
    // y -200, 0 and 200 above and below the middle, in line with the muzzle. A fish that is gone
    // or can no longer be targeted is replaced under a fresh id, so a kill never leaves the
    // remaining bullets without something to strike.
    const auto fishIn = [&] {
      for (int i = 0; i < 3; ++i) {
        const Fish* f = FishManager::instance->GetFishData(lane[i]);
        if (f != nullptr && f->CheckIsTarget()) continue;
        lane[i] = "F" + std::to_string(++n);
        AddFish(lane[i], 10001, 2, m.x, -200.f + 200.f * static_cast<float>(i));
      }
      return s.BulletMap.empty();
    };
    ASSERT_TRUE(RunUntil(fishIn, 5)) << s.BulletMap.size() << " bullets never struck";
    // An empty BulletMap shows only that the bullets are gone. Reports may arrive later, online
    // above all, so they get their own wait. The extra 0.3 seconds then gives a duplicate time to
    // show up before the exact count.
    ASSERT_TRUE(RunUntil([&] { return hits() >= 20; }, 2));
    RunFor(0.3);
    EXPECT_EQ(hits(), 20) << "bets equal hits";
  }
};

class BulletTest : public BulletsAtTheTable {
 protected:
  void SetUp() override { SitWithFish(); }
};

TEST_F(BulletTest, AnAcceptedShotFliesAPooledBulletFromTheMuzzleAtEightHundredTimesTheScale) {
  PlayerSeat& s = Local();
  Bullet* b = Fire(1, "B1");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(s.BulletMap.count("B1"));
  // Read before any frame runs, so this is the spawn point itself and not a point one step along
  // the flight.
  const engine::Vec3 start = b->transform().localPosition;
  EXPECT_NEAR((start - Muzzle()).Length(), 0, 0.01);
  app->Tick(clienttest::kFrame);
  EXPECT_FLOAT_EQ(b->SpeedBullet, 800.f * weapons::CanvasScale());
  // Two positions exactly one frame apart: the distance between them must be the speed times the
  // frame time, which ties SpeedBullet to the real movement.
  const engine::Vec3 p1 = b->transform().localPosition;
  app->Tick(clienttest::kFrame);
  EXPECT_NEAR((b->transform().localPosition - p1).Length(), b->SpeedBullet * clienttest::kFrame, 0.01);
  EXPECT_GT(b->transform().localPosition.y, p1.y) << "the upright cannon fires up the table";
  EXPECT_EQ(b->gameObject().transform().Parent(), &Root());
}

TEST_F(BulletTest, TheEdgesMirrorTheHeadingOfABulletHeadingOutAndKeepOneHeadingIn) {
  Bullet* b = Fire(1, "B1");
  ASSERT_NE(b, nullptr);
  // With no speed MoveLogic can only turn the bullet, so the position check below sees nothing but
  // a clamp, if there were one.
  b->SpeedBullet = 0;
  struct Case {
    engine::Vec3 at;
    float deg;  // heading (-sin, cos) of this turn
    engine::Vec2 after;
  };
  // Component of a unit heading along a diagonal. In the corner case -135 degrees heads (r, -r),
  // right and down, and both signs flip to (-r, r). The case at 641 with 90 degrees already heads
  // left and must stay so: a flip there would send the bullet out again.
  const float r = std::sqrt(0.5f);
  // clang-format off
  const Case cases[] = {
      {{641, 0, 0}, -90, {-1, 0}},        // right edge heading right
      {{-641, 0, 0}, 90, {1, 0}},         // left edge heading left
      {{0, -361, 0}, 180, {0, 1}},        // bottom heading down
      {{0, 361, 0}, 0, {0, -1}},          // top heading up
      {{641, -361, 0}, -135, {-r, r}},    // corner: both flip in one step
      {{641, 0, 0}, 90, {-1, 0}},         // beyond the edge already heading in
      {{0, 0, 0}, -45, {r, r}},           // inside: nothing changes
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each case overwrites both place and turn, so one bullet serves them all and nothing carries
    // over from the case before.
    b->transform().localPosition = c.at;
    b->transform().SetLocalEulerAngles({0, 0, c.deg});
    b->MoveLogic();
    const engine::Vec2 h = Heading(b->transform());
    EXPECT_NEAR(h.x, c.after.x, 1e-4) << c.at.x << "," << c.at.y << " at " << c.deg;
    EXPECT_NEAR(h.y, c.after.y, 1e-4) << c.at.x << "," << c.at.y << " at " << c.deg;
    EXPECT_NEAR((b->transform().localPosition - c.at).Length(), 0, 1e-4) << "the position is never clamped";
  }
}

TEST_F(BulletTest, TwentyShotsAtAnEmptySeaFlyOnUntilFishComeAndEveryOneStrikes) {
  testsupport::BusRecorder bus({"3Hit"});
  TwentyShotsAtAnEmptySea([&] { return bus.Count("3Hit"); });
}

TEST_F(BulletTest, AHomingBulletStrikesOnlyItsLockedFishWithinThirtyUnitsAndReportsItOnce) {
  testsupport::BusRecorder bus({"3Hit", "SpawnNet"});
  // B sits exactly halfway to A on the straight line from the muzzle, so a bullet that struck by
  // contact alone would hit B first.
  const engine::Vec3 m = Muzzle();
  AddFish("A", 10001, 2, m.x + 150, m.y + 300);
  AddFish("B", 10002, 2, m.x + 75, m.y + 150);  // on the way
  // The lock has to be set before the shot, because the bullet is expected to hold its target as
  // soon as it is spawned.
  Local().TargetFishID = "A";
  Bullet* b = Fire(1, "B1");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->TargetFish.Get(), FishManager::instance->GetFishData("A"));
  float closest = 1e9f;
  // The distance is taken before each tick, so the last one is what the bullet had when it entered
  // the frame of its strike. It must be below 30, but by no more than one frame's travel, or the
  // strike came a frame late. The limit of 120 frames ends the loop if the bullet never strikes.
  for (int i = 0; i < 120 && b->gameObject().ActiveSelf(); ++i) {
    const engine::Vec2 hit = FishManager::instance->GetFishData("A")->GetHitPos();
    const engine::Vec3 p = b->transform().Position();
    closest = std::min(closest, engine::Vec2::Distance(hit, {p.x, p.y}));
    app->Tick(clienttest::kFrame);
  }
  EXPECT_FALSE(b->gameObject().ActiveSelf());
  EXPECT_LT(closest, 30.f);
  EXPECT_GT(closest, 30.f - b->SpeedBullet * clienttest::kFrame - 0.01f) << "it strikes as soon as it is within 30";
  EXPECT_EQ(FishIds(bus, "3Hit"), std::vector<std::string>{"A"});
  EXPECT_EQ(bus.Count("SpawnNet"), 1);
  EXPECT_FALSE(Local().BulletMap.count("B1"));
}

TEST_F(BulletTest, AHomingBulletWhoseFishDiesFliesOnAndStrikesAnother) {
  testsupport::BusRecorder bus({"3Hit"});
  const engine::Vec3 m = Muzzle();
  Fish* a = AddFish("A", 10001, 2, m.x, m.y + 400);
  AddFish("C", 10001, 2, m.x, m.y + 250);
  Local().TargetFishID = "A";
  Bullet* b = Fire(1, "B1");
  ASSERT_NE(b, nullptr);
  RunFor(0.1);
  ASSERT_EQ(bus.Count("3Hit"), 0) << "the locked bullet passes over C";
  // The flag alone must make the bullet drop its lock. From then on it strikes by contact like an
  // unlocked one, and C, which lies on its path, takes the hit.
  a->IsDead = true;
  RunFor(0.5);
  EXPECT_EQ(b->TargetFish.Get(), nullptr);
  EXPECT_EQ(FishIds(bus, "3Hit"), std::vector<std::string>{"C"});
}

TEST_F(BulletTest, TwoFishEnteringTogetherGiveOneReportAndOneNet) {
  testsupport::BusRecorder bus({"3Hit", "SpawnNet"});
  const engine::Vec3 m = Muzzle();
  // The two fish are 10 units apart at the same height, on either side of the bullet's line, so it
  // can touch both in one step. The first contact must use the bullet up.
  AddFish("A", 10001, 2, m.x - 5, m.y + 200);
  AddFish("B", 10001, 2, m.x + 5, m.y + 200);
  Fire(1, "B1");
  RunFor(0.5);
  EXPECT_EQ(bus.Count("3Hit"), 1);
  EXPECT_EQ(bus.Count("SpawnNet"), 1);
}

TEST_F(BulletTest, NetsComeFromThePoolWhiteForTheLocalSeatHalfTransparentForRobotsAndGoBack) {
  PlayerSeat& robot = SeatRobot(2);
  testsupport::BusRecorder bus({"3Hit"});
  const engine::Vec3 m = Muzzle();
  AddFish("L", 10001, 2, m.x, m.y + 200);
  Fire(1, "B1");
  // Long enough for the bullet to reach the fish, short enough for the net to be still showing.
  RunFor(0.4);
  std::vector<Net*> nets = engine::FindObjectsOfType<Net>();
  ASSERT_EQ(nets.size(), 1u);
  Net* localNet = nets[0];
  EXPECT_FALSE(localNet->OpenAlpha);
  EXPECT_EQ(localNet->Particles[0]->startColorMin, (engine::Color{1, 1, 1, 1}));
  // Muzzle() covers only the local seat, so the robot's is worked out here in the same way.
  const engine::Vec3 rm =
      Root().InverseTransformPoint(robot.CannonList[static_cast<size_t>(robot.CannonIndex)]->transform().Position());
  AddFish("R", 10001, 2, rm.x, rm.y + 200);
  Fire(2, "R1");
  RunFor(0.4);
  ASSERT_EQ(bus.Texts("3Hit").size(), 2u);
  // The bus keeps its order: entry 0 is the local strike from before, entry 1 the robot's.
  EXPECT_EQ(fishtest::AnswerRecord<fish::HitDataResponse>(bus.Of("3Hit")[1])->SeatID, 2)
      << "the robot's strike is answered";
  Net* robotNet = nullptr;
  // The local net may still be on the table, so the robot's is picked out by its tint flag and not
  // by position in the list.
  for (Net* n : engine::FindObjectsOfType<Net>())
    if (n->OpenAlpha) robotNet = n;
  ASSERT_NE(robotNet, nullptr) << "the robot's net is tinted";
  EXPECT_EQ(robotNet->Particles[0]->startColorMin, robotNet->Alpha);
  EXPECT_FLOAT_EQ(robotNet->Alpha.a, 0.5f);
  RunFor(1.5);
  EXPECT_TRUE(engine::FindObjectsOfType<Net>().empty()) << "nets go back to the pool when their particles end";
  // The pooled net is still readable after its return. Its flag has to be cleared, or the next
  // local strike that takes this net from the pool would show it half transparent.
  EXPECT_FALSE(robotNet->OpenAlpha) << "a net back in the pool is white again";
}

TEST_F(BulletTest, FreeBulletsPassSpecialFishAndReportOthersAsFreeHitsWhileNormalOnesStrikeThem) {
  PlayerSeat& s = Local();
  testsupport::BusRecorder bus({"3Hit", "7FreeHit"});
  const engine::Vec3 m = Muzzle();
  // The special fish S stands in front of N on the same line. The free bullet can reach N only by
  // passing S, and the later normal bullet meets S first.
  AddFish("S", 20003, 30, m.x, m.y + 150);
  AddFish("N", 10001, 2, m.x, m.y + 300);
  s.ChangeCannon(s.CannonIndex, 3);  // the auto-cannon skin
  Fire(1, "F1");
  RunFor(0.6);
  EXPECT_EQ(bus.Count("3Hit"), 0);
  EXPECT_EQ(FishIds(bus, "7FreeHit"), std::vector<std::string>{"N"});
  // Back from cannon 3 to cannon 0, so the next shot is a normal one and its strike is reported as
  // 3Hit.
  s.ChangeCannon(3, 0);
  Fire(1, "B1");
  RunFor(0.4);
  EXPECT_EQ(FishIds(bus, "3Hit"), std::vector<std::string>{"S"}) << "a normal bullet strikes a special fish";
}

TEST_F(BulletTest, ALocalStrikeOfASkillItemFishMovesTheSignStart) {
  PlayerSeat& s = Local();
  // The first listed type whose item_id is 2 or 4 is used. The pointer stays null if none
  // qualifies, and the test is then skipped, since the outcome depends on the theme's data.
  const FishModel* item = nullptr;
  int32_t type = 0;
  for (int32_t t : {20001, 20002, 20004, 20003, 10001})
    if (const FishModel* f = GameSetting::GetFishModel(t); f && (f->item_id == 2 || f->item_id == 4)) {
      item = f;
      type = t;
      break;
    }
  if (item == nullptr) GTEST_SKIP() << "the shipped theme has no skill item fish";
  const engine::Vec3 m = Muzzle();
  Fish* f = AddFish("I", type, 2, m.x, m.y + 200);
  Fire(1, "B1");
  RunFor(0.4);
  const engine::Vec2 hit = f->GetHitPos();
  EXPECT_NEAR(s.FGSignPos.x, hit.x, 1e-3);
  EXPECT_NEAR(s.FGSignPos.y, hit.y, 1e-3);
}

class OnlineBulletTest : public BulletsAtTheTable {
 protected:
  void SetUp() override { SitWithFish(true); }
};

TEST_F(OnlineBulletTest, OnlineTwentyShotsAtAnEmptySeaAllReachTheFishServerOnceFishCome) {
  // Online the local strikes are counted where they arrive, at the fish server, so a report lost
  // on the way would leave the count short of twenty.
  TwentyShotsAtAnEmptySea([&] {
    int n = 0;
    for (const auto& r : fish_->Received()) n += r.command == "3Hit";
    return n;
  });
}

TEST_F(OnlineBulletTest, OnlineTheLocalStrikeGoesToTheFishServerAndARobotsToTheSimulation) {
  ASSERT_TRUE(Network::Online());
  PlayerSeat& local = Local();
  // The local seat's number is not taken for granted here; the robot gets whichever of seats 1 and
  // 2 is free.
  const int32_t robotSeat = local.SeatID == 1 ? 2 : 1;
  PlayerSeat& robot = SeatRobot(robotSeat);
  testsupport::BusRecorder bus({"3Hit"});
  const auto muzzle = [&](PlayerSeat& s) {
    return Root().InverseTransformPoint(s.CannonList[static_cast<size_t>(s.CannonIndex)]->transform().Position());
  };
  const engine::Vec3 lm = muzzle(local), rm = muzzle(robot);
  AddFish("L", 10001, 2, lm.x, lm.y + 200);
  AddFish("R", 10001, 2, rm.x, rm.y + 200);
  Accept(local.SeatID, "B1");
  Accept(robot.SeatID, "R1");
  // Both strikes must be over before the server's list is read: one report at the server and two
  // answers on the bus. The 0.3 seconds after that lets a wrongly sent robot report arrive and
  // fail the comparison.
  ASSERT_TRUE(RunUntil(
      [&] {
        int n = 0;
        for (const auto& r : fish_->Received()) n += r.command == "3Hit";
        return n >= 1 && bus.Count("3Hit") >= 2;
      },
      3));
  RunFor(0.3);
  std::vector<std::string> sent;
  for (const auto& r : fish_->Received())
    if (r.command == "3Hit") sent.push_back(r.record.value("FishID", ""));
  EXPECT_EQ(sent, std::vector<std::string>{"L"}) << "only the local seat's strike goes out";
}

}  // namespace
}  // namespace fishtest
