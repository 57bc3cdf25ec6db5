// Fish and fish groups on the shipped paths and templates: where a late group joins its path,
// the reverse view, the coin message of a kill, a group's single end, the edge test and clicks.
#include <gtest/gtest.h>

#include "engine/path.h"
#include "engine/system_info.h"
#include "engine/time.h"
#include "engine/world.h"
#include "fish/config/game_setting.h"
#include "fishes_fixture.h"
#include "support/bus_recorder.h"

namespace fishtest {
namespace {

using testsupport::BusRecorder;

// Uses the default constructor, so these tests run on the plain layer without HP bars.
class FishPathTest : public FishesTest {};

// Builds the text of a hit answer as a client would receive it. Odds and Win are independent, so
// callers choose both, and Credit keeps its default.
std::string HitJson(const std::string& fishId, int seat, double odds, double win) {
  fish::HitDataResponse r;
  r.FishID = fishId;
  r.SeatID = seat;
  r.Odds = odds;
  r.Win = win;
  r.BulletIndex = 1;
  r.ServerTime = 1767225600;
  return fish::ToJson(r);
}

TEST_F(FishPathTest, AGroupThreeSecondsLateWithLifeThirtyStartsAtATenthOnThePath) {
  // Started 3 s ago and ending in 27 s gives a life of 30 s, so the group belongs at 3 / 30 = 0.1
  // of its path.
  Queue(1, 1, Now() - 3, Now() + 27, {"1", "2", "3", "4", "5"});
  app.Tick();
  auto groups = Groups();
  ASSERT_EQ(groups.size(), 1u);
  FishGroup* g = groups[0];
  EXPECT_FLOAT_EQ(g->LifeTime, 30.f);
  // init places it at t = 3/30 on the path itself; the frame after moves it on by one frame.
  EXPECT_NEAR(g->time, 0.1f, 0.002f);
  // The expected point is taken at the group's actual time rather than at 0.1, so the extra frame
  // does not disturb the position check.
  const engine::Vec3 expected = fishes::DefaultPath(1)->PointAt(g->time);
  EXPECT_NEAR(g->transform().localPosition.x, expected.x, 0.01f);
  EXPECT_NEAR(g->transform().localPosition.y, expected.y, 0.01f);
  EXPECT_EQ(g->childCount, 5);
  EXPECT_EQ(registry->fish_dic.size(), 5u);
  // Three more seconds make 6 / 30 = 0.2; the tolerance of 0.003 stands for 0.09 s of the life.
  TickSeconds(3);
  EXPECT_NEAR(g->time, 0.2f, 0.003f);
}

TEST_F(FishPathTest, TheReverseViewMirrorsPointsAndDirections) {
  engine::Path p = engine::Path::Polyline({{100, 100, 5}, {300, 100, 5}});
  // The mirror turns the view about the middle of the 1280 x 720 field: 1280 - 100 = 1180 and 720
  // - 100 = 620, with the depth unchanged.
  const engine::Vec3 m = SamplePathPoint(p, 0, true);
  EXPECT_FLOAT_EQ(m.x, 1180);
  EXPECT_FLOAT_EQ(m.y, 620);
  EXPECT_FLOAT_EQ(m.z, 5);
  // The path runs towards positive x, so its mirrored direction must be -1; mirroring points alone
  // would leave fish facing backwards.
  EXPECT_FLOAT_EQ(SamplePathDirection(p, 0.5f, true).x, -1);
  table.reverse = true;
  // Queued after the view is reversed, so the group is already placed by the mirrored rule on its
  // first frame.
  Queue(5, 4, Now(), Now() + 36, {"9"});
  app.Tick();
  auto groups = Groups();
  ASSERT_EQ(groups.size(), 1u);
  const engine::Vec3 plain = fishes::DefaultPath(4)->PointAt(groups[0]->time);
  EXPECT_NEAR(groups[0]->transform().localPosition.x, 1280 - plain.x, 0.01f);
  EXPECT_NEAR(groups[0]->transform().localPosition.y, 720 - plain.y, 0.01f);
}

// The cases probe the edges of the coin count: 2.5 gives 2 and 3.5 gives 4, so a half goes to the
// even number, and from 25 upwards the count stays at 10. Odds of 99.99 bring no grand prize while
// 100 does.
TEST_F(FishPathTest, AKillSendsTheCoinMessageAndAGrandPrizeFromOddsOneHundred) {
  struct Case {
    double odds;
    int coins;
    bool grand;
  };
  int id = 100;
  for (const Case c :
       {Case{2.5, 2, false}, Case{3.5, 4, false}, Case{25, 10, false}, Case{99.99, 10, false}, Case{100, 10, true}}) {
    // Each case gets a new fish id, because the fish killed in the case before may still be
    // playing its death.
    const std::string fishId = std::to_string(++id);
    Queue(5, 4, Now(), Now() + 36, {fishId});
    app.Tick();
    ASSERT_NE(registry->GetFishData(fishId), nullptr);
    // A new recorder for each case, made after the spawn, starts its counts at zero and sees only
    // what the hit causes.
    BusRecorder bus({"SpawnGoldCoin", "SpawnCoinText", "SpawnSilverCoin", "SpawnGrandPrize1"});
    TriggerManager::Broadcast("3Hit", TriggerType::Trigger, HitJson(fishId, 1, c.odds, c.odds * 2));
    ASSERT_EQ(bus.Count("SpawnGoldCoin"), 1) << c.odds;
    EXPECT_EQ(bus.Count("SpawnCoinText"), 1);
    EXPECT_EQ(bus.Count("SpawnSilverCoin"), 0);
    const auto* msg = bus.Of("SpawnGoldCoin")[0].object.As<FlyCoinMsg>();
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->CoinCount, c.coins) << c.odds;
    EXPECT_TRUE(msg->IsLocal);
    // The seat's icon lies at z 5, yet the message must carry a flat target.
    EXPECT_FLOAT_EQ(msg->TargetPos.z, 0);
    EXPECT_EQ(bus.Count("SpawnGrandPrize1"), c.grand ? 1 : 0) << c.odds;
    // The win passed in is twice the odds, so odds of 100 announce 200.
    if (c.grand) EXPECT_DOUBLE_EQ(engine::ToDouble(bus.Of("SpawnGrandPrize1")[0].object), 200);
  }
  // A robot's kill flies silver coins.
  Queue(5, 4, Now(), Now() + 36, {"200"});
  app.Tick();
  BusRecorder bus({"SpawnGoldCoin", "SpawnSilverCoin"});
  // Seat 2 is the robot of the test table, so the same hit message now has to choose the other
  // coin.
  TriggerManager::Broadcast("3Hit", TriggerType::Trigger, HitJson("200", 2, 40, 80));
  EXPECT_EQ(bus.Count("SpawnSilverCoin"), 1);
  EXPECT_EQ(bus.Count("SpawnGoldCoin"), 0);
  // A second win on the dying fish (online, the local seat's) still shows its coins and credit.
  table.online = table.Seat(1).online = true;
  // Fish 200 was already killed by the robot just above and no frame has passed, so it is still
  // dying when the local seat's win arrives.
  TriggerManager::Broadcast("3Hit", TriggerType::Trigger, HitJson("200", 1, 10, 20));
  EXPECT_EQ(bus.Count("SpawnGoldCoin"), 1);
  // A count of 1 also requires that the five offline kills by this seat did not go through the
  // same credit call.
  EXPECT_EQ(table.Seat(1).creditByKill, 1);
  table.online = table.Seat(1).online = false;
}

TEST_F(FishPathTest, AGroupWhoseFishAllDieEndsOnceAndItsFishGoBackToThePool) {
  BusRecorder bus({"FishGroupDestroy"});
  Queue(2, 2, Now(), Now() + 32, {"1", "2", "3"});
  app.Tick();
  ASSERT_EQ(Groups().size(), 1u);
  // All three fish die within one frame, which would expose a group that ends once for each fish.
  for (const char* id : {"1", "2", "3"}) TriggerManager::Broadcast("3Hit", TriggerType::Trigger, HitJson(id, 1, 5, 10));
  EXPECT_EQ(bus.Count("FishGroupDestroy"), 0);  // the death animations still play
  TickSeconds(1);
  // The message carries the name of the spawn pool the group was queued with, and exactly one
  // entry is expected.
  EXPECT_EQ(bus.Texts("FishGroupDestroy"), std::vector<std::string>{"small"});
  EXPECT_TRUE(registry->fish_dic.empty());
  EXPECT_TRUE(registry->fish_list.empty());
  // The pool is keyed by fish type; all three fish of this group are of type 10002.
  EXPECT_EQ(registry->fish_Pool[10002].size(), 3u);
  EXPECT_TRUE(Groups().empty());
  // The pooled fish are reused by the next group: no new objects.
  const int before = pool->ChildCount();
  // Three new ids of the same type use up exactly the three pooled fish, so the pool must be empty
  // afterwards and its parent object must have three children fewer.
  Queue(2, 2, Now(), Now() + 32, {"4", "5", "6"});
  app.Tick();
  EXPECT_EQ(registry->fish_Pool[10002].size(), 0u);
  EXPECT_EQ(pool->ChildCount(), before - 3);
  // This time nobody shoots: 40 s is past the life of 32 s, so the second end comes from the path
  // and the fish must return to the pool all the same.
  TickSeconds(40);  // the path's end
  EXPECT_EQ(bus.Count("FishGroupDestroy"), 2);
  EXPECT_EQ(registry->fish_Pool[10002].size(), 3u);
}

TEST_F(FishPathTest, AZeroLifeGroupEndsAtOnceAndOnce) {
  BusRecorder bus({"FishGroupDestroy"});
  // Start and end are the same second, so the life is 0 and there is no fraction of the path to
  // work out.
  Queue(5, 4, Now(), Now(), {"1"});
  // Half a second covers many frames, in any of which a repeated end would raise the count above
  // 1.
  TickSeconds(0.5);
  EXPECT_EQ(bus.Count("FishGroupDestroy"), 1);
  EXPECT_TRUE(registry->fish_dic.empty());
}

TEST_F(FishPathTest, TheCanvasEdgeCountsAsOffScreenAndAPortraitScreenSwapsTheHalves) {
  Queue(5, 4, Now(), Now() + 36, {"1"});
  // A few frames pass so that the fish has started and owns its proxy, which the checks below
  // need.
  TickSeconds(0.05);
  Fish* f = registry->GetFishData("1");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->Fish2D);
  engine::GameObject* proxy = f->Fish2D.Get();
  f->gameObject().GetComponent<Posto2D>()->SetEnabled(false);  // hold the proxy where the test puts it
  // 640 is half the canvas width, so the proxy sits exactly on the edge; 639 in the next step is
  // the nearest whole position inside.
  proxy->transform().localPosition = {640, 0, 0};
  app.Tick();
  EXPECT_TRUE(f->NotInScreen);
  proxy->transform().localPosition = {639, 0, 0};
  app.Tick();
  EXPECT_FALSE(f->NotInScreen);
  // The screen decides: a portrait screen swaps the 1280 x 720 canvas's halves, a portrait
  // canvas on a landscape screen keeps its own.
  engine::SystemInfo::SetScreenSize(720, 1280);
  app.Tick();
  EXPECT_FLOAT_EQ(f->side_x, 360);
  EXPECT_FLOAT_EQ(f->side_y, 640);
  // Back to landscape, which undoes the swap and leaves the shared screen size as the later tests
  // expect it. The canvas half is then made portrait by itself, and 360 x 640 must come through
  // unswapped.
  engine::SystemInfo::SetScreenSize(1280, 720);
  table.half = {360, 640};
  app.Tick();
  EXPECT_FLOAT_EQ(f->side_x, 360);
  EXPECT_FLOAT_EQ(f->side_y, 640);
}

TEST_F(FishPathTest, ClicksWithinTheWindowAreDoubleClicks) {
  Queue(5, 4, Now() - 18, Now() + 18, {"1"});  // mid-path: on screen
  TickSeconds(0.2);
  Fish* f = registry->GetFishData("1");
  ASSERT_NE(f, nullptr);
  // The click steps below assume a fish that can be targeted, so the test stops here if it is off
  // screen.
  ASSERT_TRUE(f->CheckIsTarget());
  auto* click = f->Fish2D->GetComponent<Fish2DCollider>();
  BusRecorder bus({"ClickFish", "DoubleClickFish", "PressLockBtn", "PressFireBullet"});
  // The first click is single. The next two follow after 0.5 s and 0.3 s and both count as double,
  // so a double click does not start the counting over.
  click->OnPointerClick();
  TickSeconds(0.5);
  click->OnPointerClick();
  TickSeconds(0.3);
  click->OnPointerClick();
  EXPECT_EQ(bus.Count("ClickFish"), 1);
  EXPECT_EQ(bus.Count("DoubleClickFish"), 2);
  // Each double click also presses the lock button, hence two presses for the two of them.
  EXPECT_EQ(bus.Count("PressLockBtn"), 2);
  bus.Clear();
  TickSeconds(1.5);
  click->OnPointerClick();
  // With a pause of 1.05 s the click is single again, which places the limit between 0.5 s and
  // 1.05 s.
  TickSeconds(1.05);
  click->OnPointerClick();
  EXPECT_EQ(bus.Count("ClickFish"), 2);
  table.Seat(1).autoCannons = true;
  // With automatic cannons on, a click also fires; the recorder has seen no other shot, so the
  // count is 1.
  click->OnPointerClick();
  EXPECT_EQ(bus.Count("PressFireBullet"), 1);
  table.Seat(1).autoCannons = false;
  table.Seat(1).fireType = 6;
  bus.Clear();
  // With fire type 6 a click sends none of the four recorded messages, not even the plain one.
  click->OnPointerClick();
  EXPECT_TRUE(bus.events.empty());
}

TEST_F(FishPathTest, BonusGamesLeaveOnlyTypeTwentyThousandFiveHittable) {
  Queue(5, 4, Now(), Now() + 36, {"1"});
  app.Tick();
  Fish* f = registry->GetFishData("1");
  ASSERT_NE(f, nullptr);
  for (int32_t type : {20005, 20001}) {
    // The type is written straight onto the spawned fish, so one fish serves for both cases.
    // Turning the bonus off again must make either type hittable, which also resets it for the
    // next round.
    f->TypeID = type;
    f->SetHitStatus_Special(true);
    EXPECT_EQ(f->CanHit, type == 20005);
    f->SetHitStatus_Special(false);
    EXPECT_TRUE(f->CanHit);
  }
}

// A decoration object runs the settings' path by time, its part catching up, and is gone at the end;
// one whose path the settings lack stays where it is.
TEST_F(FishPathTest, MoveOnPathRunsItsPathOverItsLifeThenEnds) {
  engine::GameObject* settings = engine::GameObject::Create("Settings");
  // Adding the component is what makes GetInstance return something, and the path is then put into
  // its table by hand under id 7.
  settings->AddComponent<GameSetting>();
  ASSERT_NE(GameSetting::GetInstance(), nullptr);
  GameSetting::GetInstance()->PathDic[7] =
      std::make_shared<const engine::Path>(engine::Path::Polyline({{0, 0, 0}, {100, 0, 0}}));
  engine::GameObject* deco = engine::GameObject::Create("Deco", &roots[0]->transform());
  engine::GameObject* slot = engine::GameObject::Create("Slot", &deco->transform());
  // The part hangs two levels below the moving object and starts 10 off its slot, so its own
  // approach can be told apart from the movement along the path.
  engine::GameObject* part = engine::GameObject::Create("Part", &slot->transform());
  part->transform().localPosition = {0, 10, 0};
  MoveOnPath* mover = deco->AddComponent<MoveOnPath>();
  mover->init(7, 2.f);
  engine::GameObject* lost = engine::GameObject::Create("Lost", &roots[0]->transform());
  lost->transform().localPosition = {5, 5, 0};
  // Id 8 is not in the path table, so this object has nothing to follow.
  lost->AddComponent<MoveOnPath>()->init(8, 2.f);
  // The handle turns false once the object is destroyed, whereas the plain pointer could no longer
  // be used to ask.
  engine::Handle<engine::GameObject> decoHandle(deco);

  TickSeconds(1.0);
  ASSERT_TRUE(decoHandle);
  // The expected x follows from the mover's own time over its life of 2 s, about 50 after one
  // second, so frame rounding does not matter.
  EXPECT_NEAR(deco->transform().localPosition.x, 100.f * mover->current_t / 2.f, 0.01f);
  EXPECT_LT(part->transform().localPosition.y, 10.f) << "the part is pulled in";
  EXPECT_GT(part->transform().localPosition.y, 0.f);
  EXPECT_FLOAT_EQ(lost->transform().localPosition.x, 5.f) << "no path: nothing moves";
  // The total is now 2.1 s, just past the life of 2 s.
  TickSeconds(1.1);
  EXPECT_FALSE(decoHandle) << "the object ends with its path";
  // The settings object was created without a parent, outside the fish layer, so the test ends it
  // itself.
  engine::World::Current().MarkDestroy(settings);
}

}  // namespace
}  // namespace fishtest

namespace fishtest {
namespace {

// The turtle's treasure stays upright and its proxy does not turn as the fish turns; a plain fish's
// proxy turns with it.
TEST_F(FishPathTest, TheTurtleKeepsItsTreasureUprightAndItsProxyUnturned) {
  for (const char* type : {"20005", "10002"}) {
    // Each type has its own root, so turning the second parent does not touch the first fish.
    engine::GameObject* parent = roots[std::string(type) == "20005" ? 0 : 1];
    // Made straight from its template, without a group or the spawner, so only the parent's turn
    // moves it.
    engine::GameObject* fish =
        engine::Instantiate(engine::TemplateRef(std::string("FishGame/Fish/") + type), &parent->transform());
    ASSERT_NE(fish, nullptr) << type;
    // The first frame creates the proxy; the turn comes afterwards, so the next frame has to carry
    // it over or hold it back.
    app.Tick();
    parent->transform().SetRotation(engine::Quat::Euler({0, 0, 40}));
    app.Tick();
    const Posto2D* proxy = fish->GetComponent<Posto2D>();
    ASSERT_TRUE(proxy && proxy->fish2d) << type;
    // For an unturned object this vector is (1, 0), so its y is the sine of the proxy's angle.
    const engine::Vec3 proxyRight = proxy->fish2d->transform().Right();
    if (std::string(type) == "20005") {
      EXPECT_TRUE(proxy->is_dontrot);
      EXPECT_NEAR(proxyRight.y, 0.f, 1e-4f) << "the proxy stays unturned";
      const engine::Vec3 up = fish->transform().Find("TreasureTurtle")->Up();
      EXPECT_NEAR(up.x, 0.f, 1e-4f);
      EXPECT_NEAR(up.y, 1.f, 1e-4f) << "the treasure stays upright";
    } else {
      EXPECT_FALSE(proxy->is_dontrot);
      // 57.29578 is the number of degrees in a radian, so the expected value is the sine of 40
      // degrees, about 0.643.
      EXPECT_NEAR(proxyRight.y, std::sin(40.f / 57.29578f), 1e-3f) << "a plain fish's proxy turns with it";
    }
  }
}

// The mirrored side lasts until the object passes 15 on the other side.
TEST_F(FishPathTest, LookAtMainCameraMirrorsOnTheLeftUntilPastFifteen) {
  engine::GameObject* o = engine::GameObject::Create("Part", &roots[0]->transform());
  // Different sizes in x and y show that only the sign of x changes and the size is kept.
  o->transform().localScale = {2, 3, 1};
  o->AddComponent<LookAtMainCamera>();
  struct Step {
    float x, scaleX;
  };
  // The steps walk through both switches. From -20 the object is mirrored and stays so at 0 and at
  // 15 itself; 16 turns it back, 0 and -15 keep that, and -16 mirrors it again. The same x of 0
  // thus gives both answers, depending on the side it came from.
  for (const Step st :
       {Step{-20, -2}, Step{0, -2}, Step{15, -2}, Step{16, 2}, Step{0, 2}, Step{-15, 2}, Step{-16, -2}}) {
    o->transform().SetPosition({st.x, 0, 0});
    app.Tick();
    EXPECT_FLOAT_EQ(o->transform().localScale.x, st.scaleX) << st.x;
    EXPECT_FLOAT_EQ(o->transform().localScale.y, 3) << st.x;
  }
}

}  // namespace
}  // namespace fishtest
