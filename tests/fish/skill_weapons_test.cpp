// Skill cannons and skill bullets at the shipped table on the manual clock: the countdown and
// firing times (local, a tap on the seat's skill button, robot), a robot's drill that fires nothing ending its skill,
// the drill's strikes, explosion and end, the laser's re-strikes, bound and end, the thunder's goal odds, the lightning
// line, and the killing shot (targets in list order, the reward text, late wins that add but are not shown, the search
// that waits for fish and its final report).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "answer_records.h"
#include "engine/random.h"
#include "engine/system_info.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "engine/ui/input_script.h"
#include "fish/bullets/skill_bullets.h"
#include "fish/cannons/cannons.h"
#include "fish/cannons/one_shoot.h"
#include "support/bus_recorder.h"
#include "weapons_fixture.h"

namespace fishtest {
namespace {

// Consecutive repeats dropped: what a display shows over time.
std::vector<std::string> Shown(const std::vector<std::string>& texts) {
  // Only neighbours are compared, so 3, 3, 2, 2, 1 becomes 3, 2, 1, and a value that returns after
  // another one is kept. That lets a test compare a countdown without caring how often it was
  // redrawn.
  std::vector<std::string> out;
  for (const std::string& t : texts)
    if (out.empty() || out.back() != t) out.push_back(t);
  return out;
}

// Real fish are placed on the table and the skill cannons run on the manual clock. Most tests
// follow one path: open a skill with a message, wait about 2 s for the cannon to open, press, then
// time the weapon by the events it sends and the objects it leaves.
class SkillWeaponsTest : public WeaponsTest {
 protected:
  void SetUp() override { SitWithFish(); }
  // Works for robots as well as the local seat, since the seat number becomes part of the event
  // name.
  void Open(int32_t seat, const std::shared_ptr<ExtraBonusMsg>& m) {
    TriggerManager::Broadcast("OpenFreeShot" + std::to_string(seat), TriggerType::Trigger, "", engine::Boxed(m));
  }
  /// Counts the "SpawnNet" broadcasts with the time they came.
  struct NetLog {
    // The callback holds a pointer to this log, so a log must stay where it was made. The
    // connection is declared after the list and is therefore destroyed first, which means no
    // broadcast can reach a list that is already gone.
    std::vector<double> times;
    engine::ScopedConnection c =
        TriggerManager::Connect("SpawnNet", TriggerCallBack::From([this](const std::string&, const engine::Boxed&) {
                                  times.push_back(engine::Time::time);
                                }),
                                {});
  };
  // Gives the cannon's place in the coordinates of the table root. The tests place fish relative
  // to it, so that they stand in the line of fire.
  engine::Vec3 CannonMount(PlayerSeat& s) { return Root().InverseTransformPoint(s.Cannon2D->transform().Position()); }
};

TEST_F(SkillWeaponsTest, TheLocalCountdownShowsTwentyToOneAndTheDrillFiresAtTwentyTwoSeconds) {
  PlayerSeat& s = Local();
  testsupport::BusRecorder bus({"SetFreeShotTimeLeft", "sfx_weapon_count", "ShakeTrigger"});
  // The arguments are seat, free-game type and cannon; type 4 on cannon 2 is the drill.
  Open(1, SkillMsg(1, 4, 2));
  ASSERT_NE(s.CannonSkill.Get(), nullptr);
  EXPECT_NE(s.CannonSkill->GetComponent<SkillSystem::CannonSkillDrill>(), nullptr);
  // The cannon takes 2 s to open and then counts 20 s, so the shot is due at 22 s. The checks at
  // 21.9 s and 22.1 s stand on either side of it.
  RunFor(21.9);
  EXPECT_EQ(engine::FindObjectOfType<BulletDrill>(), nullptr);
  RunFor(0.2);
  EXPECT_NE(engine::FindObjectOfType<BulletDrill>(), nullptr) << "fired at 22 s";
  std::vector<std::string> expected;
  for (int i = 20; i >= 1; --i) expected.push_back(std::to_string(i));
  // Repeats are dropped before comparing, so the test holds however many times a number is sent.
  EXPECT_EQ(Shown(bus.Texts("SetFreeShotTimeLeft")), expected);
  // Twenty numbers and one more sound on the firing frame make 21.
  EXPECT_EQ(bus.Count("sfx_weapon_count"), 21) << "a tick per second and one on the firing frame";
  EXPECT_EQ(s.FireType, SeatShotType::FreeShotFire);
}

TEST_F(SkillWeaponsTest, APressFiresAtOnceAndNoAutomaticFireFollows) {
  PlayerSeat& s = Local();
  Open(1, SkillMsg(1, 4, 2));
  RunFor(7);  // 15 s left
  s.PressSkillButton();
  RunFor(0.1);
  EXPECT_EQ(engine::FindObjectsOfType<BulletDrill>().size(), 1u);
  // This runs to about 27 s after the opening, past the 22 s at which the countdown would have
  // fired. A countdown that was not stopped by the press would show up here as a second drill.
  RunFor(20);
  EXPECT_LE(engine::FindObjectsOfType<BulletDrill>().size(), 1u);
  EXPECT_EQ(s.CannonSkill.Get(), nullptr) << "the drill's end finished the skill";
}

class SkillButtonTest : public SkillWeaponsTest {
 protected:
  void SetUp() override {
    // The size is set before the table is built, because the tap is aimed at a point on the
    // screen.
    engine::SystemInfo::SetScreenSize(1280, 720);
    SkillWeaponsTest::SetUp();
  }
};

// The player taps the skill button over the cannon: the skill cannon fires long before its
// countdown ends, the button goes away (the thunder's stays, and a second tap fires nothing
// more), and the button is gone again once the skill has ended.
TEST_F(SkillButtonTest, TappingTheSeatsSkillButtonFiresTheSkillCannonBeforeItsCountdownEnds) {
  PlayerSeat& s = Local();
  const std::string button = "Table/ScaleView/Seat0/PlayerSeat/UI/SkillButton";
  ASSERT_NE(s.transform().Find("UI/SkillButton"), nullptr);
  // The button is reached through the seat here, and the check inside the loop makes sure that the
  // scene path used for the tap leads to the same object.
  engine::GameObject& shown = s.transform().Find("UI/SkillButton")->gameObject();
  struct Case {
    const char* name;
    int32_t freeType, cannon, bonus;
    double after;  // seconds from the tap to the weapon
    bool buttonStays;
  };
  // The waits differ because the weapons do: the drill leaves at once, the laser's beam needs 0.5
  // s and the thunder 2 s. Each wait is a little longer than that.
  const Case cases[] = {
      {"drill", 4, 2, 0, 0.1, false}, {"laser", 3, 1, 0, 0.6, false}, {"thunder", 0, 0, 1, 2.1, true}};
  // Counts the weapons in play for one kind of skill. The laser has no bullet of its own, so its
  // switched-on collider stands for it, and a thunder counts only while it is active in the scene.
  const auto fired = [&](const Case& c) -> std::size_t {
    if (c.freeType == 4) return engine::FindObjectsOfType<BulletDrill>().size();
    if (c.freeType == 3) return s.SkillCollider->ActiveSelf() ? 1 : 0;
    std::size_t n = 0;
    for (auto* t : engine::FindObjectsOfType<BulletSystem::BulletThunder>()) n += t->gameObject().ActiveInHierarchy();
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = SkillMsg(1, c.freeType, c.cannon, c.bonus);
    // Set for each case, though it is the thunder that spends these odds on fish.
    m->GoalOdds = 10;
    Open(1, m);
    ASSERT_NE(s.CannonSkill.Get(), nullptr);
    EXPECT_FALSE(shown.ActiveInHierarchy()) << "no button before the cannon opens";
    // The cannon needs 2 s to open, and the button must not be tapped before that.
    RunFor(2.1);
    ASSERT_TRUE(shown.ActiveInHierarchy()) << "the opened cannon shows the button";
    ASSERT_EQ(engine::Find(button), &shown) << "the local seat's button";
    ASSERT_TRUE(engine::ui::InputScript::Run("click-on " + button));
    RunFor(c.after);
    EXPECT_EQ(fired(c), 1u) << "fired at once, 20 s before the countdown's end";
    EXPECT_EQ(s.FireType, SeatShotType::FreeShotFire);
    EXPECT_EQ(shown.ActiveInHierarchy(), c.buttonStays);
    if (c.buttonStays) {
      // The thunder's bolt runs from the sky down onto the thunder.
      const auto thunders = engine::FindObjectsOfType<BulletSystem::BulletThunder>();
      ASSERT_FALSE(thunders.empty());
      const ChainLightning* bolt = thunders.front()->gameObject().GetComponentInChildren<ChainLightning>();
      ASSERT_NE(bolt, nullptr);
      // A bolt is drawn through 17 points, the last of them on the thunder.
      ASSERT_EQ(bolt->_linePosList.size(), 17u);
      EXPECT_NEAR((bolt->_linePosList.back() - thunders.front()->transform().Position()).Length(), 0, 1e-3);
      EXPECT_GT(bolt->_linePosList.front().y, bolt->_linePosList.back().y + 100) << "from above";
      ASSERT_TRUE(engine::ui::InputScript::Run("click-on " + button));
      // As long as the first thunder took to appear, so a second one would be visible by now.
      RunFor(2.1);
      EXPECT_EQ(fired(c), 1u) << "a second tap fires no second weapon";
    }
    // The skills end after different times, so the test waits for the cannon to go, with 15 s as
    // the limit for the slowest.
    ASSERT_TRUE(RunUntil([&] { return s.CannonSkill.Get() == nullptr; }, 15)) << "the skill ends";
    EXPECT_FALSE(shown.ActiveInHierarchy()) << "the closed free shot hides the button";
    RunFor(2.5);
  }
}

TEST_F(SkillWeaponsTest, ARobotsDrillCannonCountsThreeFiresAtFiveSecondsAndEndsItsSkill) {
  PlayerSeat& robot = SeatRobot(2);
  // The seat needs a mode to return to when the skill closes, and the last checks look for this
  // one.
  robot.FireType = SeatShotType::AFKShot;
  testsupport::BusRecorder bus({"SetFreeShotTimeLeft", "ExtraBonusClose"});
  Open(2, SkillMsg(2, 4, 2));
  ASSERT_NE(robot.CannonSkill.Get(), nullptr);
  // A robot's cannon also opens for 2 s but counts only 3, so it is due at 5 s. At 4.9 s the whole
  // count has been shown and the cannon is still there.
  RunFor(4.9);
  EXPECT_EQ(Shown(bus.Texts("SetFreeShotTimeLeft")), (std::vector<std::string>{"3", "2", "1"}));
  EXPECT_NE(robot.CannonSkill.Get(), nullptr);
  // At 5.2 s the firing time has passed. The robot's drill leaves no bullet whose end could finish
  // the skill, so the cannon has to finish it itself, or the robot would stay in its free shot.
  RunFor(0.3);
  EXPECT_EQ(engine::FindObjectOfType<BulletDrill>(), nullptr) << "a robot's drill fires nothing";
  EXPECT_EQ(robot.CannonSkill.Get(), nullptr) << "so its skill ends at once";
  EXPECT_EQ(robot.FireType, SeatShotType::AFKShot) << "the robot plays on";
  EXPECT_EQ(bus.Count("ExtraBonusClose"), 0) << "only the local seat closes a bonus";
}

TEST_F(SkillWeaponsTest, LeavingTheTableDestroysAnOpenSkillCannonWithoutTouchingTheSeat) {
  PlayerSeat& s = Local();
  testsupport::BusRecorder bus({"ExtraBonusClose", "Trigger_SkillBlock"});
  Open(1, SkillMsg(1, 4, 2));
  RunFor(3);
  // A handle and not a pointer, because it can still be asked after the object is gone and then
  // gives null.
  const engine::Handle<engine::GameObject> cannon = s.CannonSkill;
  // Opening the cannon may send events of its own, and the test is about those sent on leaving.
  // After the broadcast below the seat is destroyed with the table, so s must not be used again.
  bus.Clear();
  TriggerManager::Broadcast("ExitGame", TriggerType::Trigger);  // the table goes with its seats
  RunFor(1);
  EXPECT_EQ(cannon.Get(), nullptr);
  EXPECT_EQ(bus.Count("ExtraBonusClose"), 0);
  EXPECT_EQ(bus.Count("Trigger_SkillBlock"), 0) << "the seat's free shot is not closed";
}

TEST_F(SkillWeaponsTest, TheDrillStrikesThirtyTimesAtMostExplodesAtSixSecondsWithTheRestAndEndsAtNineAndAHalf) {
  struct Case {
    // With 12 fish that each drop out after one strike, the drill uses 12 of its 30 strikes and
    // leaves 18 for the bomb. When the fish stay, later passes use up all 30 and the bomb gets 0.
    bool fishStay;  // false: the fish stop being targets after the drill's first pass
    int32_t left;   // strikes handed to the bomb
  };
  for (const Case c : {Case{false, 18}, Case{true, 0}}) {
    PlayerSeat& s = Local();
    testsupport::BusRecorder bus({"BoomSkillEvent1", "FinishSkill1", "ExtraBonusClose"});
    // Made anew for each case, so the strikes of the first case do not count in the second.
    NetLog nets;
    Open(1, SkillMsg(1, 4, 2));
    RunFor(2.1);
    const engine::Vec3 m = CannonMount(s);
    std::vector<Fish*> fish;
    // Special fish take strikes without reports, so no answer kills them.
    for (int i = 0; i < 12; ++i)
      fish.push_back(AddFish("S" + std::to_string(i), 20003, 30, m.x, m.y + 150 + 35.f * static_cast<float>(i)));
    // Without staying, a fish is no target after its first strike.
    engine::ScopedConnection once =
        TriggerManager::Connect("SpawnNet", TriggerCallBack::From([&](const std::string&, const engine::Boxed& o) {
                                  // The net carries a position and the test finds the fish by it:
                                  // the one whose hit point lies on the net was struck. Clearing
                                  // CanHit takes it out of the following passes.
                                  const auto* net = o.As<BulletSystem::ShowNetData>();
                                  if (c.fishStay || net == nullptr) return;
                                  for (Fish* f : fish)
                                    if (engine::Vec2::Distance(f->GetHitPos(), net->Pos) < 1e-3f) f->CanHit = false;
                                }),
                                {});
    // The fish and the listener are in place before the shot, so the first strike is already
    // handled.
    s.PressSkillButton();
    ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<BulletDrill>() != nullptr; }, 1));
    BulletDrill* drill = engine::FindObjectOfType<BulletDrill>();
    const double start = engine::Time::time;  // each wait ends on the first frame past its time
    RunUntil([&] { return bus.Count("BoomSkillEvent1") > 0; }, 7);
    ASSERT_EQ(bus.Count("BoomSkillEvent1"), 1);
    // The explosion comes at 6 s and the bomb 0.6 s later. The tolerance of 0.09 s covers the few
    // frames by which chained waits run late.
    EXPECT_NEAR(engine::Time::time - start, 6.6, 0.09) << "the bomb comes 0.6 s after the explosion";
    const ExtraBonusMsg* boom = nullptr;
    // The recorder keeps the object that was sent, so the strikes handed over can be read from the
    // message itself.
    for (auto& e : bus.events)
      if (e.id == "BoomSkillEvent1") boom = e.object.As<ExtraBonusMsg>();
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->GameCount, c.left);
    // Strikes of the drill and strikes of the bomb must add up to 30: 12 and 18 in the first case,
    // 30 and 0 in the second.
    EXPECT_EQ(static_cast<int>(nets.times.size()), 30 - c.left);
    // The drill stands still once it has exploded but exists until its end at 9.5 s, so the
    // pointer can still be read here.
    EXPECT_FALSE(drill->canmove);
    RunUntil([&] { return bus.Count("FinishSkill1") > 0; }, 4);
    EXPECT_NEAR(engine::Time::time - start, 9.5, 0.1);
    RunFor(0.1);
    EXPECT_EQ(engine::FindObjectOfType<BulletDrill>(), nullptr);
    EXPECT_EQ(s.CannonSkill.Get(), nullptr);
    EXPECT_EQ(bus.Count("ExtraBonusClose"), 1);
    EXPECT_NE(s.FireType, SeatShotType::FreeShotFire) << "the seat has its shot mode back";
    // The fish survive the strikes and would be in the way of the next case. They leave the
    // registry before they are destroyed, so that it does not keep pointers to dead fish.
    for (Fish* f : fish) {
      FishManager::instance->fish_dic.erase(f->UID);
      engine::Destroy(&f->gameObject());
    }
    RunFor(0.1);
  }
}

TEST_F(SkillWeaponsTest, TheLaserStrikesALingeringFishEveryOneAndAHalfSecondsWithoutBoundAndEnds) {
  PlayerSeat& s = Local();
  testsupport::BusRecorder bus({"FinishSkill1"});
  Open(1, SkillMsg(1, 3, 1));
  ASSERT_NE(s.CannonSkill->GetComponent<SkillSystem::CannonSkillLaser>(), nullptr);
  RunFor(2.1);
  const engine::Vec3 m = CannonMount(s);
  // The two fish stand side by side above the cannon, 20 units apart, so the beam reaches both in
  // the same frame. They are special fish, so the strikes do not kill them and they linger.
  AddFish("A", 20003, 30, m.x - 10, m.y + 300);
  AddFish("B", 20003, 30, m.x + 10, m.y + 300);
  NetLog nets;
  s.PressSkillButton();
  // The beam is due 0.5 s after the press: off at 0.45 s, on at 0.55 s.
  RunFor(0.45);
  EXPECT_FALSE(s.SkillCollider->ActiveSelf()) << "the beam comes 0.5 s after the fire";
  RunFor(0.1);
  ASSERT_TRUE(s.SkillCollider->ActiveSelf());
  // The first strikes come as the beam opens and the next ones 1.5 s and 3 s later. Two fish and
  // three rounds give at least six nets by now.
  RunFor(4.5);
  ASSERT_GE(nets.times.size(), 6u);
  EXPECT_EQ(nets.times[0], nets.times[1]) << "two fish entering together are struck once each";
  // The nets come in pairs, so each one is compared with the net two places earlier, which is the
  // same place in the round before.
  for (std::size_t i = 2; i < 6; i += 2) {
    EXPECT_GE(nets.times[i] - nets.times[i - 2], 1.5 - 1e-6);
    // Two frames of slack, since a strike can only fall on a frame.
    EXPECT_LE(nets.times[i] - nets.times[i - 2], 1.5 + 2 * clienttest::kFrame);
  }
  // A shoal in the beam: nothing limits the strikes, each fish comes again every 1.5 s.
  for (int i = 0; i < 40; ++i) AddFish("S" + std::to_string(i), 20003, 30, m.x, m.y + 150.f + 10.f * i);
  const std::size_t before = nets.times.size();
  // The shoal is struck on entering, after 1.5 s and after 3 s, which is 3 x 40 = 120 nets. The
  // first two fish may add a few more, so the check is a lower bound.
  RunFor(3.1);
  EXPECT_GE(nets.times.size() - before, 120u) << "three rounds of forty fish";
  RunUntil([&] { return bus.Count("FinishSkill1") > 0; }, 5);
  EXPECT_EQ(bus.Count("FinishSkill1"), 1) << "the laser ends after its duration";
  RunFor(0.1);
  EXPECT_EQ(s.CannonSkill.Get(), nullptr);
  EXPECT_FALSE(s.SkillCollider->ActiveSelf());
}

TEST_F(SkillWeaponsTest, ARobotsLaserStillSwitchesItsBeamOnAndItsStrikesGoToTheSimulation) {
  PlayerSeat& robot = SeatRobot(2);
  robot.FireType = SeatShotType::AFKShot;
  // All the robot's cannon pictures are checked, not just the one now shown, because the skill
  // changes cannons.
  for (const auto& skin : robot.CannonList)
    if (auto* image = skin->GetComponent<engine::ui::Image>()) EXPECT_FLOAT_EQ(image->color.a, 0.5f);
  testsupport::BusRecorder bus({"8FreeSpin"});
  Open(2, SkillMsg(2, 3, 1));
  const engine::Vec3 m = CannonMount(robot);
  // An ordinary fish this time, since its strike is reported, and the test follows that report to
  // its answer.
  AddFish("A", 10001, 2, m.x, m.y + 300);
  // At 5.2 s the robot has fired but the beam is still 0.3 s away.
  RunFor(5.2);
  EXPECT_FALSE(robot.SkillCollider->ActiveSelf());
  RunFor(0.5);
  EXPECT_TRUE(robot.SkillCollider->ActiveSelf()) << "fired at 5 s, the beam on 0.5 s later";
  RunFor(0.2);
  ASSERT_EQ(bus.Count("8FreeSpin"), 1) << "the robot's strike is answered by the simulation";
  // The answer must name the robot's seat, or the win would go to the wrong player.
  EXPECT_EQ(fishtest::AnswerRecord<fish::RevFreeSpinData>(bus.Of("8FreeSpin")[0])->SeatID, 2);
}

TEST_F(SkillWeaponsTest, TheThunderSpendsItsGoalOddsInRegistryOrderAndStrikesOnlyTheFishItChoseOnScreen) {
  struct Case {
    int32_t goal;
    std::vector<std::pair<int32_t, bool>> fish;  // first odds, on screen
    std::vector<std::string> struck;
  };
  // Goal 100 takes a (70 left) and b (20 left), passes over c with 40, and takes d with 10. In the
  // second case the fish off the screen is chosen first and spends all 30, so the one with 20 no
  // longer fits; the chosen one is not struck, being off the screen. A goal of 0 chooses nothing.
  const Case cases[] = {
      {100, {{30, true}, {50, true}, {40, true}, {10, true}}, {"a", "b", "d"}},
      {30, {{30, false}, {20, true}}, {}},
      {0, {{10, true}}, {}},
  };
  PlayerSeat& s = Local();
  for (const Case& c : cases) {
    testsupport::BusRecorder bus({"8BonusHit", "FinishSkill1", "SetBonusGameStatus"});
    // A second recorder without the hits, so the order of the closing events can be compared as
    // one short tape.
    testsupport::BusRecorder ends({"FinishSkill1", "SetBonusGameStatus", "ExtraBonusClose"});
    std::vector<Fish*> fish;
    // Fish on the screen stand 100 units apart from -200 on, and those meant to be off it stand at
    // 700. They are added in the order of their letters, which is the order in which the thunder
    // goes through them.
    for (std::size_t i = 0; i < c.fish.size(); ++i)
      fish.push_back(AddFish(std::string(1, static_cast<char>('a' + i)), 10001, c.fish[i].first,
                             c.fish[i].second ? -200.f + 100.f * static_cast<float>(i) : 700.f, 100));
    RunFor(0.05);
    auto m = SkillMsg(1, 0, 0, 1);
    m->GoalOdds = c.goal;
    Open(1, m);
    ASSERT_NE(s.CannonSkill->GetComponent<SkillSystem::CannonSkillThunder>(), nullptr);
    RunFor(2.1);
    s.PressSkillButton();
    // The thunder appears about 2 s after the press, and the strikes follow at once.
    RunFor(2.2);
    std::vector<std::string> struck;
    for (const auto& r : fishtest::AnswerRecords<fish::BonusHitResponse>(bus, "8BonusHit"))
      struck.push_back(r.FishID.value_or(""));
    EXPECT_EQ(struck, c.struck) << "goal " << c.goal;
    RunFor(3);
    // Cases that strike nothing must finish too, or the seat would stay locked in the skill.
    EXPECT_EQ(bus.Count("FinishSkill1"), 1) << "goal " << c.goal;
    RunFor(2.2);
    EXPECT_EQ(s.CannonSkill.Get(), nullptr);
    // The thunder leaves the bonus state as it finishes; the cannon's close then tells the bonus
    // queue, which leaves it too while it handles the close (heard here before the close itself).
    EXPECT_EQ(ends.Tape(), (std::vector<std::string>{"FinishSkill1:T:", "SetBonusGameStatus:U:false",
                                                     "SetBonusGameStatus:U:false", "ExtraBonusClose:T:"}))
        << "goal " << c.goal;
    // Struck fish may have been killed and destroyed by their answers, so a pointer is checked
    // before it is used. Survivors are removed, because the thunder of the next case would choose
    // them.
    for (Fish* f : fish)
      if (engine::Alive(f)) {
        FishManager::instance->fish_dic.erase(f->UID);
        engine::Destroy(&f->gameObject());
      }
    RunFor(0.1);
  }
}

TEST_F(SkillWeaponsTest, TheLightningLineHasSeventeenPointsFromStartToEndRedrawnEveryFrameItIsDue) {
  // The bolt's bends are random. A fixed seed makes the comparison of points give the same result
  // on each run.
  engine::Random::InitState(3);
  engine::GameObject* o = engine::GameObject::Create("Chain", &Root());
  engine::GameObject* a = engine::GameObject::Create("A", &Root());
  engine::GameObject* b = engine::GameObject::Create("B", &Root());
  a->transform().localPosition = {-100, 0, 0};
  b->transform().localPosition = {100, 50, 0};
  auto* chain = o->AddComponent<ChainLightning>();
  chain->StartPosition = engine::Handle<engine::GameObject>(a);
  chain->EndPostion = engine::Handle<engine::GameObject>(b);
  // A new line is due every second frame.
  chain->frame = 2;
  // Two and a half frames are enough for the first line to be drawn.
  RunFor(clienttest::kFrame * 2.5);
  ASSERT_EQ(chain->_linePosList.size(), 17u);
  EXPECT_NEAR((chain->_linePosList.front() - a->transform().Position()).Length(), 0, 1e-3);
  EXPECT_NEAR((chain->_linePosList.back() - b->transform().Position()).Length(), 0, 1e-3);
  std::vector<engine::Vec3> before = chain->_linePosList;
  int changes = 0;
  for (int i = 0; i < 6; ++i) {
    app->Tick(clienttest::kFrame);
    // Point 5 lies inside the line. The ends would not do for this check, as they are tied to the
    // two objects.
    if (chain->_linePosList[5].x != before[5].x) ++changes;
    before = chain->_linePosList;
  }
  // Six frames at one redraw in two make three changes.
  EXPECT_EQ(changes, 3) << "redrawn every second frame";
}

// The same weapons with the table online: strikes go to a test fish server, and the tests read
// what it received and what its answers did.
class OnlineSkillWeaponsTest : public WeaponsTest {
 protected:
  void SetUp() override { SitWithFish(true); }
  // Counts the received records of one command. The records are appended to the list without
  // clearing it, so a caller that uses a list twice must empty it in between.
  int Sent(const std::string& command, std::vector<nlohmann::json>* records = nullptr) {
    int n = 0;
    for (const auto& r : fish_->Received())
      if (r.command == command) {
        ++n;
        if (records) records->push_back(r.record);
      }
    return n;
  }
};

TEST_F(OnlineSkillWeaponsTest, OnlineTheThunderSendsOneReportPerStrikeThenItsEnd) {
  PlayerSeat& s = Local();
  // The seat number is taken from the seat and not assumed to be 1, and the event name is built
  // from it.
  const std::string id = std::to_string(s.SeatID);
  const int32_t odds[] = {30, 50, 40, 10};
  // The same odds as in the offline case with a goal of 100, so a, b and d are struck and c is
  // passed over.
  for (int i = 0; i < 4; ++i)
    AddFish(std::string(1, static_cast<char>('a' + i)), 10001, odds[i], -200.f + 100.f * i, 100);
  auto m = SkillMsg(s.SeatID, 0, 0, 1);
  m->GoalOdds = 100;
  TriggerManager::Broadcast("OpenFreeShot" + id, TriggerType::Trigger, "", engine::Boxed(m));
  RunFor(2.1);
  s.PressSkillButton();
  // Three strikes and one end make four reports. The short wait after this gives a fifth the time
  // to arrive and be caught by the exact count.
  ASSERT_TRUE(RunUntil([&] { return Sent("8BonusHit") >= 4; }, 4));
  RunFor(0.2);
  std::vector<nlohmann::json> sent;
  ASSERT_EQ(Sent("8BonusHit", &sent), 4);
  // The default is the opposite of what is expected, so a record without the End field fails the
  // test. The last check does the same the other way round.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(sent[static_cast<size_t>(i)].value("End", true));
  EXPECT_EQ(sent[0].value("FishID", ""), "a");
  EXPECT_EQ(sent[2].value("FishID", ""), "d");
  EXPECT_TRUE(sent[3].value("End", false));
}

TEST_F(OnlineSkillWeaponsTest, AKillingShotOnAnEmptySeaWaitsForFishThenStrikesReportsItsWinAndEnds) {
  PlayerSeat& s = Local();
  // The cannon is spawned here by a bare broadcast, which skips the energy step that normally sets
  // this flag. It is set by hand so that its clearing at the end can be seen.
  s.IsOneShootOpening = true;
  testsupport::BusRecorder bus({"OneShootCannonEnd", "SetOneShootReward", "SetOneShootEnergyValue"});
  AddFish("high", 10001, 40, 0, 100);  // too high odds: never a target
  auto answer = std::make_shared<fish::HitDataResponse>();
  answer->GoalOdds = std::vector<int32_t>{50};
  TriggerManager::Broadcast("SpawnOneShootCannon", TriggerType::Trigger, "", engine::Boxed(answer));
  RunFor(0.1);
  CannonOneShoot* cannon = engine::FindObjectOfType<CannonOneShoot>();
  ASSERT_NE(cannon, nullptr);
  // Searches fall at 2 s and then every 3 s, so the twentieth is at 2 + 3 x 19 = 59 s. Stopping
  // 1.5 s later keeps the check clear of the one at 62 s.
  RunFor(2 + 3 * 19 + 1.5);  // a minute of an empty sea
  EXPECT_EQ(cannon->Searches(), 20) << "one search every 3 s, none spun in a frame";
  EXPECT_EQ(bus.Count("OneShootCannonEnd"), 0) << "the shot keeps waiting";
  EXPECT_EQ(Sent("8MustKill"), 0);
  EXPECT_TRUE(s.IsOneShootOpening);
  const engine::Vec3 c = Root().InverseTransformPoint(cannon->transform().Position());
  // Both fish fit the goal of 50 together, 20 + 20 = 40, so both are expected as targets.
  AddFish("a", 10001, 20, c.x - 100, c.y + 200);
  AddFish("b", 10001, 20, c.x + 100, c.y + 200);
  ASSERT_TRUE(RunUntil([&] { return bus.Count("SetOneShootReward") > 0; }, 15)) << "the shot strikes";
  std::vector<nlohmann::json> sent;
  Sent("8MustKill", &sent);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].value("FishID", ""), "a");
  EXPECT_EQ(sent[1].value("FishID", ""), "b");
  EXPECT_GT(cannon->Reward, 0) << "the fish server's answers pay the kills";
  EXPECT_EQ(bus.Texts("SetOneShootReward").back(), GameLogic::CoverToPavilionWinValue(cannon->Reward, false));
  // The third report is the end, which comes some time after the reward is shown.
  ASSERT_TRUE(RunUntil([&] { return Sent("8MustKill") >= 3; }, 6));
  // Sent appends, so the two strikes read earlier would otherwise be in the list twice.
  sent.clear();
  Sent("8MustKill", &sent);
  EXPECT_TRUE(sent.back().value("End", false)) << "the end goes out when the cannon ends";
  EXPECT_FALSE(s.IsOneShootOpening) << "the seat can open a later killing shot";
  EXPECT_EQ(bus.Texts("SetOneShootEnergyValue").back(), "0");
  EXPECT_EQ(engine::FindObjectOfType<CannonOneShoot>(), nullptr);
}

TEST_F(OnlineSkillWeaponsTest, OnlineTheKillingShotsWinsComeFromTheFishServersAnswers) {
  testsupport::BusRecorder bus({"SetOneShootReward"});
  auto answer = std::make_shared<fish::HitDataResponse>();
  answer->GoalOdds = std::vector<int32_t>{50};
  TriggerManager::Broadcast("SpawnOneShootCannon", TriggerType::Trigger, "", engine::Boxed(answer));
  RunFor(0.05);
  CannonOneShoot* cannon = engine::FindObjectOfType<CannonOneShoot>();
  ASSERT_NE(cannon, nullptr);
  const engine::Vec3 c = Root().InverseTransformPoint(cannon->transform().Position());
  // The fish arrive 0.05 s after the cannon and before its first search at about 2 s, so this shot
  // does not have to wait for them.
  AddFish("a", 10001, 20, c.x - 100, c.y + 200);
  AddFish("b", 10001, 20, c.x + 100, c.y + 200);
  ASSERT_TRUE(RunUntil([&] { return bus.Count("SetOneShootReward") > 0; }, 15));
  std::vector<nlohmann::json> sent;
  Sent("8MustKill", &sent);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].value("FishID", ""), "a");
  EXPECT_GT(cannon->Reward, 0) << "the answers' wins are summed";
  EXPECT_EQ(bus.Texts("SetOneShootReward").back(), GameLogic::CoverToPavilionWinValue(cannon->Reward, false));
  // The strike alone does not remove the fish; it is gone from the registry because the server's
  // answer reported the kill.
  EXPECT_EQ(FishManager::instance->GetFishData("a"), nullptr) << "the answer killed the fish";
}

TEST_F(SkillWeaponsTest, TheKillingShotFiresAtItsTargetsInListOrderAndShowsTheRewardTwoAndAHalfSecondsAfter) {
  testsupport::BusRecorder bus({"8MustKill", "OneShootCannonFire", "SetOneShootReward", "OneShootCannonEnd"});
  std::vector<double> fired;
  // Keeps the time of each shot, because the reward is timed from the last one.
  engine::ScopedConnection onFire = TriggerManager::Connect(
      "OneShootCannonFire",
      TriggerCallBack::From([&](const std::string&, const engine::Boxed&) { fired.push_back(engine::Time::time); }),
      {});
  auto answer = std::make_shared<fish::HitDataResponse>();
  answer->GoalOdds = std::vector<int32_t>{50};
  TriggerManager::Broadcast("SpawnOneShootCannon", TriggerType::Trigger, "", engine::Boxed(answer));
  RunFor(0.05);
  CannonOneShoot* cannon = engine::FindObjectOfType<CannonOneShoot>();
  ASSERT_NE(cannon, nullptr);
  const engine::Vec3 c = Root().InverseTransformPoint(cannon->transform().Position());
  // "a" lies straight behind the cannon (opposite its up direction).
  AddFish("a", 10001, 20, c.x, c.y - 150);
  // Of the goal of 50, a and b take 40. The 20 of c would make 60, so it is passed over, and d
  // with 5 still fits.
  AddFish("b", 10001, 20, c.x + 300, c.y + 100);
  AddFish("c", 10001, 20, c.x - 300, c.y + 100);
  AddFish("d", 10001, 5, c.x, c.y + 250);
  AddFish("e", 10001, 31, c.x + 100, c.y + 250);  // never a killing-shot target
  ASSERT_TRUE(RunUntil([&] { return bus.Count("OneShootCannonEnd") > 0; }, 20)) << "the shot finishes";
  std::vector<std::string> killed;
  for (const auto& r : fishtest::AnswerRecords<fish::MustKillResponse>(bus, "8MustKill"))
    killed.push_back(r.FishID.value_or(""));
  // The order is that of the list and not of the distance or the turn: a comes first although the
  // cannon has to turn right round for it.
  EXPECT_EQ(killed, (std::vector<std::string>{"a", "b", "d"}));
  ASSERT_EQ(fired.size(), 3u);
  // This wait must end on the very frame the reward appears, since the next check reads the clock.
  ASSERT_TRUE(RunUntil([&] { return bus.Count("SetOneShootReward") > 0; }, 5));
  EXPECT_NEAR(engine::Time::time - fired.back(), 2.5, 0.05);
  const std::string shown = bus.Texts("SetOneShootReward").back();
  EXPECT_EQ(shown, GameLogic::CoverToPavilionWinValue(cannon->Reward, false));
  const double before = cannon->Reward;
  // Stands for a win whose answer arrives after the text was shown.
  TriggerManager::Broadcast("SaveOneShootReward", TriggerType::Trigger, "", engine::Boxed(5.0));
  EXPECT_DOUBLE_EQ(cannon->Reward, before + 5) << "a late win still adds to the reward";
  EXPECT_EQ(bus.Count("SetOneShootReward"), 1) << "but the shown text stays";
  EXPECT_EQ(bus.Texts("SetOneShootReward").back(), shown);
  // The cannon stays a few seconds so the player can read the reward, and then it destroys itself
  // and frees the seat.
  RunFor(3.2);
  EXPECT_EQ(engine::FindObjectOfType<CannonOneShoot>(), nullptr) << "the cannon ends itself";
  EXPECT_FALSE(Local().IsOneShootOpening);
}

}  // namespace
}  // namespace fishtest
