// The seats of the shipped fish table in the whole client, offline: fire timing (0.25 s, one
// pending press), the 20-bullet cap and its notice, credit shortage, the aim clamp, the mode
// events and fish clicks, the auto-play and robot target choice, and the cannon of each hall.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/system_info.h"
#include "engine/time.h"
#include "engine/ui/event_system.h"
#include "fish/cannons/cannons.h"
#include "support/bus_recorder.h"
#include "table_fixture.h"

namespace fishtest {
namespace {

// The shared fake table records the bets and hits that the seat sends, and the tests read those
// records instead of the screen. Frames advance only through the waits, so the order of presses
// and waits decides the outcome.
class SeatTest : public TableTest {
 protected:
  void SetUp() override {
    SitAtTable(1);
    // Landscape is set for all these tests because the limits of the aim depend on the shape of
    // the screen.
    engine::SystemInfo::SetScreenSize(1280, 720);
  }
  // Counts bets as they are sent, whether or not an answer has come back.
  int Shots() const { return static_cast<int>(fake.bets.size()); }
  // A press without a release. It asks for one shot and does not fire on while held, as the checks
  // on five quick presses show.
  void Press() { Local().Touch(true, {0, 100, 0}); }
};

TEST_F(SeatTest, EachPressFiresOnceEveryQuarterSecondAndFasterPressesLeaveOneShotPending) {
  Press();
  ASSERT_TRUE(RunUntil([&] { return Shots() == 1; }, 0.1));
  const double first = engine::Time::time;
  // Five presses 0.03 s apart take 0.15 s, so all of them fall inside the 0.25 s period of the
  // first shot.
  for (int i = 0; i < 5; ++i) {
    Press();
    RunFor(0.03);
  }
  EXPECT_EQ(Shots(), 1) << "not before the fire period has passed";
  ASSERT_TRUE(RunUntil([&] { return Shots() == 2; }, 0.5));
  EXPECT_GE(engine::Time::time - first, 0.25);
  // The upper bound allows three frames at 60 per second, so the pending shot must leave between
  // 0.25 and 0.30 s after the first.
  EXPECT_LT(engine::Time::time - first, 0.25 + 3.0 / 60);
  // A second is four fire periods. If the presses were queued one by one, the other four would go
  // out here.
  RunFor(1);
  EXPECT_EQ(Shots(), 2) << "five quick presses left one shot pending";
}

// Two taps on the sea through the pointer, the second pressed and released inside the fire period
// of the first: that tap still makes its shot once the period has passed, and only one.
TEST_F(SeatTest, ATapOnTheSeaShorterThanTheFirePeriodStillMakesItsShot) {
  using engine::ui::PointerInput;
  const std::string sea = "Table/ScaleView/Sea";
  // Without a point on the screen the taps would reach nothing, and the failure would look like a
  // fault in the firing.
  ASSERT_TRUE(PointerInput::ScreenPointOf(sea).has_value());
  // A press of one frame and a release of one frame, about 0.03 s in all. The seat therefore sees
  // the finger already up when the fire period ends, and has to remember the press.
  auto tap = [&] {
    PointerInput::DownOn(sea, {0, 200});
    RunFor(1.0 / 60);
    PointerInput::UpOn(sea, {0, 200});
    RunFor(1.0 / 60);
  };
  tap();
  ASSERT_TRUE(RunUntil([&] { return Shots() == 1; }, 0.2));
  tap();
  EXPECT_EQ(Shots(), 1) << "not inside the fire period";
  ASSERT_TRUE(RunUntil([&] { return Shots() == 2; }, 0.5)) << "the short tap is not lost";
  // Long enough for several more shots if the remembered press were not used up by the one it
  // fired.
  RunFor(1);
  EXPECT_EQ(Shots(), 2) << "one tap, one shot";
}

TEST_F(SeatTest, TwentyLiveBulletsStopTheShotWithoutUsingTheFirePeriodAndTheNoticeShowsOncePerFiveSeconds) {
  PlayerSeat& s = Local();
  // The bullets are put straight into the map, which reaches the cap of 20 without 20 bets, so the
  // shot count stays at 0 and NextFire stays unmoved.
  for (int i = 0; i < 20; ++i) s.BulletMap["B" + std::to_string(i)] = SeatBullet{};
  testsupport::BusRecorder bus({"ShowBulletMax"});
  const float next = s.NextFire;
  Press();
  RunFor(0.1);
  EXPECT_EQ(Shots(), 0);
  EXPECT_EQ(s.NextFire, next) << "the refused shot does not move NextFire";
  EXPECT_EQ(bus.Tape().size(), 1u);
  RunFor(1);
  Press();
  RunFor(0.1);
  EXPECT_EQ(bus.Tape().size(), 1u) << "at most once per 5 seconds";
  // The first notice came at the first press. The waits since then add up to about 5.2 s, just
  // past the 5 s limit, so the next refusal may show it again.
  RunFor(4);
  Press();
  RunFor(0.1);
  EXPECT_EQ(bus.Tape().size(), 2u);
  // One bullet fewer is enough. The shot goes out within 0.1 s because the refused presses did not
  // push NextFire forward.
  s.RemoveBullet("B0");
  Press();
  RunFor(0.1);
  EXPECT_EQ(Shots(), 1) << "with 19 live bullets the seat fires again at once";
}

TEST_F(SeatTest, ALocalSeatThatCannotPayItsBetEndsEveryAutomaticModeAndSaysSo) {
  PlayerSeat& s = Local();
  testsupport::BusRecorder bus({"SetAutoFire", "SetAFKFire", "SetLockFire", "ShowMsg"});
  // The edge case comes first: the credit need not exceed the bet.
  s.SetCredit(s.BetValue);
  Press();
  RunFor(0.1);
  EXPECT_EQ(Shots(), 1) << "a credit equal to the bet fires";
  EXPECT_TRUE(bus.Tape().empty());
  // One hundredth short of the bet is already too little.
  s.SetCredit(s.BetValue - 0.01);
  // The fire period of the paid shot has to pass first, or the next press would be held back by
  // time and not by credit.
  RunFor(0.3);
  Press();
  RunFor(0.1);
  EXPECT_EQ(Shots(), 1);
  // The order matters here: the three modes are switched off before the message is shown. The same
  // three events go out although none of those modes was on.
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{
                            "SetAutoFire:U:", "SetAFKFire:U:", "SetLockFire:U:", "ShowMsg:T:MessageBox_Error13"}));
  // The press is dropped and does not wait for credit, so topping up later would not release a
  // stored shot.
  EXPECT_FALSE(s.NeedFire);
}

TEST_F(SeatTest, TheAimStaysBetweenFiveAndOneHundredSeventyFiveDegreesInLandscape) {
  PlayerSeat& s = Local();
  // The aim is measured from the cannon's own position, so the test points are laid on a circle of
  // 100 units around it.
  const engine::Vec3 o = s.Cannon2D->transform().Position();
  struct Case {
    float at, expect;
  };
  // Angles between the limits pass unchanged, and 3 and 179 go to the nearer limit. Directions
  // below the horizon split by side: -10 points down to the right and becomes 5, while -120 points
  // down to the left and becomes 175, not 5.
  for (const Case& c : {Case{-120, 175}, Case{3, 5}, Case{90, 90}, Case{179, 175}, Case{-10, 5}, Case{60, 60}}) {
    const float r = c.at * 3.14159265f / 180.f;
    s.RotationTo({o.x + 100 * std::cos(r), o.y + 100 * std::sin(r), 0});
    EXPECT_NEAR(s.AimAngle(), c.expect, 0.01) << c.at;
    // The picture points up when it is not rotated, so its rotation is the aim less 90 degrees,
    // brought into 0 to 360. An aim of 175 gives 85, and an aim of 5 gives -85, which reads as
    // 275.
    EXPECT_NEAR(s.Cannon2D->transform().Rotation().EulerAngles().z, std::fmod(c.expect - 90 + 360, 360.f), 0.05);
  }
  engine::SystemInfo::SetScreenSize(720, 1280);
  // -2 radians is about -115 degrees. Portrait raises it to -85, where landscape would have turned
  // it to 175.
  s.RotationTo({o.x + 100 * std::cos(-2.0f), o.y + 100 * std::sin(-2.0f), 0});
  EXPECT_NEAR(s.AimAngle(), -85, 0.01) << "portrait: only the lower limit";
  // The size is set through a static call and outlives this table, so it is put back.
  engine::SystemInfo::SetScreenSize(1280, 720);
}

TEST_F(SeatTest, ModeEventsAndFishClicks) {
  PlayerSeat& s = Local();
  testsupport::BusRecorder bus({"SetLockFireCheck", "Trigger_Lock", "StopSkill"});
  const FishView fish{"F1", 10003, {100, 100, 0}};
  TriggerManager::Broadcast("SetAutoFire", TriggerType::Trigger);
  EXPECT_EQ(s.FireType, SeatShotType::AutoShot);
  // The first click just remembers the fish in PreLockFishID; mode and target stay as they are.
  TriggerManager::Broadcast("ClickFish", TriggerType::Trigger, "", engine::Boxed(fish));
  EXPECT_EQ(s.FireType, SeatShotType::AutoShot) << "a first click turns the cannon";
  EXPECT_EQ(s.PreLockFishID, "F1");
  // The two clicks are 2 s apart, so the lock comes from clicking the same fish again and not from
  // a double click.
  RunFor(2);
  TriggerManager::Broadcast("ClickFish", TriggerType::Trigger, "", engine::Boxed(fish));
  EXPECT_EQ(s.FireType, SeatShotType::LockShot) << "a second click on the same fish locks it";
  EXPECT_EQ(s.TargetFishID, "F1");
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"SetLockFireCheck:T:LockToggle"}));
  // Ending the lock leads to normal fire and not back to the auto-fire that was on before it.
  TriggerManager::Broadcast("SetLockFire", TriggerType::UnTrigger);
  EXPECT_EQ(s.FireType, SeatShotType::NormalShot);
  EXPECT_TRUE(s.TargetFishID.empty());

  bus.Clear();
  // The lock update below looks the fish up in the registry, so it has to be there before the
  // double click.
  fake.fish = {fish};
  // A double click locks in one step and also announces Trigger_Lock, which the two single clicks
  // did not.
  TriggerManager::Broadcast("DoubleClickFish", TriggerType::Trigger, "", engine::Boxed(fish));
  EXPECT_EQ(s.FireType, SeatShotType::LockShot);
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"SetLockFireCheck:T:LockToggle", "Trigger_Lock:T:Lock"}));

  // A locked fish that leaves the registry ends the lock; the mode stays.
  EXPECT_EQ(s.TargetFishID, "F1");
  // The update is called by hand, with no frame run in between, so each check sees the effect of
  // exactly one update.
  s.UpdateLockShot();
  EXPECT_TRUE(s.NeedFire);
  fake.fish.clear();
  s.UpdateLockShot();
  EXPECT_FALSE(s.NeedFire);
  EXPECT_TRUE(s.TargetFishID.empty());
  EXPECT_EQ(s.FireType, SeatShotType::LockShot);

  // In auto-play a click turns the cannon and stops the skill.
  TriggerManager::Broadcast("SetLockFire", TriggerType::UnTrigger);
  TriggerManager::Broadcast("SetAFKFire", TriggerType::Trigger);
  EXPECT_EQ(s.FireType, SeatShotType::AFKShot);
  // Cleared so that the next tape holds the click's events alone. The absence of SetLockFireCheck
  // in it shows that a click in auto-play does not lock.
  bus.Clear();
  TriggerManager::Broadcast("ClickFish", TriggerType::Trigger, "", engine::Boxed(fish));
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"StopSkill:T:"}));
  TriggerManager::Broadcast("SetAFKFire", TriggerType::UnTrigger);
  EXPECT_EQ(s.FireType, SeatShotType::NormalShot);
}

TEST_F(SeatTest, AutoPlayTakesTheLastTargetTypeInTheMapsOrderAndRobotsTakeOnlyEliteFishOutsideThePoolState) {
  PlayerSeat& s = Local();
  // The map is emptied first so that the two types put in below are the only ones auto-play may
  // choose.
  s.AfkTargetFishTypeMap = {};
  s.AfkTargetFishTypeMap.Put(1, 10001);
  s.AfkTargetFishTypeMap.Put(2, 10002);
  fake.fish = {FishView{"b1", 10002, {}}, FishView{"a1", 10001, {}}, FishView{"c1", 10003, {}}};
  s.StartAFK();
  s.UpdateAFKShot();
  // Both types have a fish present. Type 10002 stands second in the map and wins over 10001; c1 is
  // of a type the map does not hold.
  EXPECT_EQ(s.TargetFishID, "b1");
  fake.fish = {FishView{"a1", 10001, {}}};
  // With no target left, the next update has to choose afresh.
  s.TargetFishID.clear();
  s.UpdateAFKShot();
  EXPECT_EQ(s.TargetFishID, "a1");
  fake.fish[0].IsTarget = false;
  s.TargetFishID.clear();
  s.UpdateAFKShot();
  EXPECT_TRUE(s.TargetFishID.empty()) << "a fish that is no target now is not taken";

  PlayerSeat& bot = *GameLogic::getSeat(3);
  // The seat is emptied before it is filled again, so the test does not depend on who sat there.
  // The first argument of sitInSeat marks the newcomer as not the local player.
  bot.playerLeave();
  bot.sitInSeat(false, 1000, "");
  bot.setSeatbot();
  fake.fish = {FishView{"n1", 10003, {}}};
  // A single call need not take a fish, so ten calls are made to tell a refusal from a call that
  // merely took nothing.
  for (int i = 0; i < 10; ++i) bot.TakeBotAFKTargetFish();
  EXPECT_TRUE(bot.TargetFishID.empty()) << "outside the pool state only elite fish";
  fake.fish.push_back(FishView{"e1", 10009, {}});
  // Up to 40 calls are allowed for the same reason, and the loop stops at the first fish taken.
  // The normal fish n1 is still on the table and must be passed over.
  for (int i = 0; i < 40 && bot.TargetFishID.empty(); ++i) bot.TakeBotAFKTargetFish();
  EXPECT_EQ(bot.TargetFishID, "e1");
  bot.TargetFishID.clear();
  fake.fish = {FishView{"n1", 10003, {}}};
  // In the pool state the same normal fish is taken, and by a single call.
  fake.poolState = true;
  bot.TakeBotAFKTargetFish();
  EXPECT_EQ(bot.TargetFishID, "n1");
}

// A seat whose cannon has no bullet to fire strikes with its own stand-in: the nearest fish in
// its lane along the aim after 0.3 s, or it leaves after 3 s more; strikes are reported by the
// bullet's kind, on the route every bullet reports on.
TEST_F(SeatTest, TheSeatsOwnBulletStrikesTheFishOnItsAimOrLeavesAndReportsByItsKind) {
  PlayerSeat& s = Local();
  Cannon* shown = s.CannonList[static_cast<std::size_t>(s.CannonIndex)]->GetComponent<Cannon>();
  ASSERT_NE(shown, nullptr);
  // Without a bullet prefab the shown cannon cannot fire, and the seat falls back on its own
  // bullet.
  shown->BulletPrefab = {};
  // Bets must be answered here, since the test needs the bullet to appear in BulletMap.
  fake.answer = true;
  fake.bet = 0.1;
  const engine::Vec3 cannon = s.Cannon2D->transform().Position();
  // With the aim straight up, near stands 10 units beside the line and far stands on it but twice
  // as high. The fish aside is 200 units off the line and outside the lane.
  fake.fish = {FishView{"far", 10002, cannon + engine::Vec3{0, 400, 0}},
               FishView{"aside", 10003, cannon + engine::Vec3{200, 200, 0}},
               FishView{"near", 10001, cannon + engine::Vec3{10, 200, 0}}};
  // One shot straight up. The release after 0.05 s keeps the later waits free of further shots.
  const auto shoot = [&] {
    s.Touch(true, cannon + engine::Vec3{0, 300, 0});  // straight up
    RunFor(0.05);
    s.Touch(false, {0, 0, 0});
  };
  shoot();
  ASSERT_EQ(s.BulletMap.size(), 1u);
  // Together with the 0.05 s in the helper this makes 0.35 s, just past the strike at 0.3 s.
  RunFor(0.3);
  EXPECT_TRUE(s.BulletMap.empty()) << "the bullet struck";
  ASSERT_EQ(fake.hitRequests.size(), 1u);
  const fish::HitDataRequest& hit = fake.hitRequests[0];
  EXPECT_EQ(hit.FishID.value_or(""), "near");
  EXPECT_EQ(hit.TypeID, 10001);
  EXPECT_EQ(hit.SeatID, 1);
  EXPECT_EQ(hit.BetIndex, s.BetID);
  EXPECT_EQ(hit.BulletID.value_or(""), "L1");
  EXPECT_EQ(fake.hits, (std::vector<std::string>{"near"})) << "the fish shows its hit";

  fake.fish.clear();
  shoot();
  ASSERT_EQ(s.BulletMap.size(), 1u);
  // The bullet looks for fish at 0.3 s and leaves at 3.3 s. This check falls at 3.05 s and the
  // next at 3.55 s, one on each side.
  RunFor(3.0);
  EXPECT_EQ(s.BulletMap.size(), 1u) << "a bullet that met nothing flies on a while";
  RunFor(0.5);
  EXPECT_TRUE(s.BulletMap.empty()) << "and leaves the table";
  EXPECT_EQ(fake.hitRequests.size(), 1u);

  // A free bullet passes special fish and reports the others as free hits of the auto-cannons.
  const SeatBullet free{"F1", true, 0, "", ""};
  // The second field of the bullet marks it as free. Type 20001 is a special fish, so nothing may
  // be reported.
  s.ReportHit(free, "s1", 20001);
  EXPECT_TRUE(fake.freeSpins.empty());
  s.ReportHit(free, "n1", 10001);
  ASSERT_EQ(fake.freeSpins.size(), 1u);
  EXPECT_EQ(fake.freeSpins[0].FreegameType, 2);
  // A free hit goes out on the first bet of the list, while the ordinary hit above carried the
  // seat's current bet.
  EXPECT_EQ(fake.freeSpins[0].BetIndex, s.BetIDList.front());
  EXPECT_EQ(fake.freeSpins[0].FishID.value_or(""), "n1");
  EXPECT_EQ(fake.freeSpins[0].BulletID.value_or(""), "F1");
}

TEST_F(SeatTest, HallsShowCannonsZeroOneTwoTwoTwoAndABetChangeKeepsTheCannon) {
  PlayerSeat& s = Local();
  const int expected[5] = {0, 1, 2, 2, 2};
  for (int hall = 1; hall <= 5; ++hall) {
    // The hall is written straight into the table. GetCannonIndex is static and answers for the
    // table's hall, not for a given seat.
    Table().pavilion_id = hall;
    EXPECT_EQ(PlayerSeat::GetCannonIndex(), expected[hall - 1]) << hall;
  }
  // The hall goes back to 1 before the bet events, so the cannon compared below belongs to the
  // hall the seat started in.
  Table().pavilion_id = 1;
  const int cannon = s.CannonIndex;
  const int bet = s.BetIndex;
  TriggerManager::Broadcast("BetPlus", TriggerType::Trigger);
  EXPECT_EQ(s.BetIndex, bet + 1);
  EXPECT_EQ(s.CannonIndex, cannon);
  // There are five bets, with indexes 0 to 4. The seat starts at 0, the first BetPlus gives 1, and
  // four more give 2, 3, 4 and then 0.
  for (int i = 0; i < 4; ++i) TriggerManager::Broadcast("BetPlus", TriggerType::Trigger);
  EXPECT_EQ(s.BetIndex, 0) << "back to the first past the last";
  // The wrap works the other way too: one step down from 0 lands on the last bet, which is worth
  // 2.0.
  TriggerManager::Broadcast("BetMinus", TriggerType::Trigger);
  EXPECT_EQ(s.BetIndex, 4);
  EXPECT_DOUBLE_EQ(s.BetValue, 2.0);
  // A cannon index out of range is refused.
  s.ChangeCannon(s.CannonIndex, 7);
  // The refusal leaves the cannon as it was and writes a line to the log.
  EXPECT_EQ(s.CannonIndex, cannon);
  EXPECT_TRUE(log.Contains("has no cannon 7"));
}

}  // namespace
}  // namespace fishtest
