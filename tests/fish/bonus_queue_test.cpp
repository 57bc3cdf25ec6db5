// The grant queue and the skill signs at the shipped table, offline: prizes reported while they
// wait, skills before bonus games, the one-second reopen, grants held until the player sits, a
// type without a game holding the queue until its close, other seats ignored; signs of the local seat join the queue,
// signs of other seats open at their seat, and a sign that cannot land in time goes without an event.
#include <gtest/gtest.h>

#include <memory>

#include "engine/object.h"
#include "fish/bonus/extra_bonus_game.h"
#include "fish/bonus/fg_sign_fly.h"
#include "fish/bonus/lottery.h"
#include "fish/bonus/turntable.h"
#include "support/bus_recorder.h"
#include "table_fixture.h"

namespace fishtest {
namespace {

// Drives the queue by events alone: Add puts a grant in, Close plays the part of a finished game.
// The bus delivers within the call, so reported prizes can be checked without running a frame,
// while opening a grant needs a RunFor.
class BonusQueueTest : public TableTest {
 protected:
  void SetUp() override { SitAtTable(1); }
  // Seat 0 stands for the local seat. The prize is the first of six values, enough for either
  // lottery.
  std::shared_ptr<ExtraBonusMsg> Bonus(int type, double reward, int seat = 0) {
    auto m = std::make_shared<ExtraBonusMsg>();
    m->BonusType = type;
    m->Reward = reward;
    m->BonusWin = std::vector<double>{reward, 1, 2, 3, 4, 5};
    m->SeatId = seat != 0 ? seat : Local().SeatID;
    m->Is_Local = true;
    return m;
  }
  // A skill is told apart by FreeGameType; it sets no bonus type and no prize.
  std::shared_ptr<ExtraBonusMsg> Skill(int type, int seat = 0) {
    auto m = std::make_shared<ExtraBonusMsg>();
    m->FreeGameType = type;
    m->GameCount = 5;
    m->ConnonIndex = 3;
    m->SeatId = seat != 0 ? seat : Local().SeatID;
    return m;
  }
  static void Add(const std::shared_ptr<ExtraBonusMsg>& m) {
    TriggerManager::Broadcast("AddExtraBonus", TriggerType::Trigger, "", engine::Boxed(m));
  }
  // Carries only the local seat, which is enough to free the queue.
  void Close() {
    auto m = std::make_shared<ExtraBonusMsg>();
    m->SeatId = Local().SeatID;
    TriggerManager::Broadcast("ExtraBonusClose", TriggerType::Trigger, "", engine::Boxed(m));
  }
  /// Removes the bonus games the queue opened, so that only the test closes grants.
  static void RemoveGames() {
    // A game left open would in time pick by itself and send its own ExtraBonusClose, freeing the
    // queue behind the test's back.
    if (Turntable* t = engine::FindObjectOfType<Turntable>()) engine::Destroy(&t->gameObject());
    if (Lottery* l = engine::FindObjectOfType<Lottery>()) engine::Destroy(&l->gameObject());
  }
  // Each entry is the sum of the prizes waiting at that moment, not a single prize.
  static std::vector<double> Golds(const testsupport::BusRecorder& bus) {
    std::vector<double> out;
    for (const auto& e : bus.Of("UpgradeBonusGameValue")) out.push_back(e.object.As<fish::BonusGameUpdata>()->Gold);
    return out;
  }
  ExtraBonusGame& Queue() { return *engine::FindObjectOfType<ExtraBonusGame>(); }
};

TEST_F(BonusQueueTest, TwoBonusesReportTheirPrizesAndTheSecondOpensOneSecondAfterTheFirstCloses) {
  testsupport::BusRecorder bus(
      {"UpgradeBonusGameValue", "ShowLottery_2", "ShowTurntable", "SetBonusGameStopChangeVeiw"});
  Add(Bonus(2, 30));
  Add(Bonus(4, 12.5));
  // Nothing has opened yet, so both prizes wait: 30, then 30 + 12.5 = 42.5.
  EXPECT_EQ(Golds(bus), (std::vector<double>{30, 42.5}));
  RunFor(0.1);
  RemoveGames();
  EXPECT_EQ(bus.Count("ShowLottery_2"), 1);
  EXPECT_EQ(bus.Count("ShowTurntable"), 0) << "one grant at a time";
  EXPECT_EQ(Golds(bus).size(), 2u) << "opening reports nothing";
  EXPECT_DOUBLE_EQ(Queue().tempvalue, 30);
  Close();
  // The first prize left the queue when its game opened, so only 12.5 is still waiting.
  EXPECT_EQ(Golds(bus), (std::vector<double>{30, 42.5, 12.5})) << "the close reports what still waits";
  RunFor(0.9);
  EXPECT_EQ(bus.Count("ShowTurntable"), 0);
  RunFor(0.2);
  EXPECT_EQ(bus.Count("ShowTurntable"), 1);
  RemoveGames();
  // Set when the first game opens, cleared at its close and set again by the second.
  EXPECT_EQ(bus.Texts("SetBonusGameStopChangeVeiw"), (std::vector<std::string>{"true", "false", "true"}));
}

TEST_F(BonusQueueTest, ASkillOpensBeforeAnEarlierBonusAndTheBonusFollowsItsClose) {
  const std::string openSeat = "OpenFreeShot" + std::to_string(Local().SeatID);
  testsupport::BusRecorder bus({openSeat, "ShowLottery_3", "SetBonusGameStatus"});
  Add(Bonus(3, 8));
  // Added before any frame runs, so both grants are waiting when the queue chooses. Had the bonus
  // opened first, the skill would have had to wait for its close.
  Add(Skill(3));
  RunFor(0.1);
  ASSERT_EQ(bus.Count(openSeat), 1);
  EXPECT_EQ(bus.Count("ShowLottery_3"), 0);
  EXPECT_EQ(bus.Texts("SetBonusGameStatus"), (std::vector<std::string>{"true"}));
  Close();
  RunFor(0.9);
  EXPECT_EQ(bus.Count("ShowLottery_3"), 0);
  RunFor(0.2);
  EXPECT_EQ(bus.Count("ShowLottery_3"), 1);
  RemoveGames();
  // The skill sets the status and its close withdraws it. The lottery that has opened since adds
  // no third event.
  ASSERT_EQ(bus.Of("SetBonusGameStatus").size(), 2u);
  EXPECT_EQ(bus.Of("SetBonusGameStatus")[1].type, TriggerType::UnTrigger);
}

TEST_F(BonusQueueTest, GrantsWaitForThePlayerToSitAndForeignOrUnknownOnesOpenNothing) {
  testsupport::BusRecorder bus({"ShowLottery_2", "ShowTurntable", "UpgradeBonusGameValue"});
  // SetUp has already seated the player, so the flag is cleared by hand to bring back the state
  // before sitting.
  Queue().InSeat = false;
  const int other = Local().SeatID == 1 ? 2 : 1;
  Add(Bonus(4, 5, other));
  Add(Bonus(7, 1));
  Add(Bonus(2, 9));
  RunFor(0.5);
  EXPECT_EQ(bus.Count("ShowLottery_2"), 0) << "nothing opens before the player sits";
  TriggerManager::Broadcast("PlayerInSeat", TriggerType::Trigger);
  RunFor(0.2);
  EXPECT_EQ(bus.Count("ShowTurntable"), 0) << "another seat's grant is not queued";
  EXPECT_EQ(bus.Count("ShowLottery_2"), 0) << "a type without a game keeps the queue busy";
  EXPECT_TRUE(Queue().IsPlay);
  // The prize of the type 7 grant, which shows that this is the one holding the queue: the foreign
  // grant's 5 was dropped and the 9 still waits.
  EXPECT_DOUBLE_EQ(Queue().tempvalue, 1);
  Close();
  RunFor(1.1);
  EXPECT_EQ(bus.Count("ShowLottery_2"), 1) << "the seat's close frees the queue for the next grant";
  RemoveGames();
}

class SignTest : public BonusQueueTest {
 protected:
  /// Fires the sign event of a skill as the hit handling does, the bullet having hit at `from`.
  void Sign(const std::string& event, const std::shared_ptr<ExtraBonusMsg>& m, engine::Vec3 from) {
    // The grant has no place for the hit point; it is left on the seat, so it must be set before
    // the event is sent.
    GameLogic::getSeat(m->SeatId)->FGSignPos = from;
    TriggerManager::Broadcast(event, TriggerType::Trigger, "", engine::Boxed(m));
  }
};

TEST_F(SignTest, ALocalSignJoinsTheQueueAndARobotSignOpensAtItsSeat) {
  const int local = Local().SeatID;
  const int other = local == 1 ? 2 : 1;
  testsupport::BusRecorder bus(
      {"AddExtraBonus", "OpenFreeShot" + std::to_string(local), "OpenFreeShot" + std::to_string(other)});
  GameLogic::getSeat(other)->sitInSeat(false, 1000, "robot");
  const engine::Vec3 cannon = Local().Cannon2D->transform().Position();
  // About 85 units from the cannon (30 across, 80 up), near enough to land within the two seconds
  // a sign is given.
  Sign("SpawnDrillSign", Skill(4), cannon + engine::Vec3{30, 80, 0});
  Sign("SpawnMineSign", Skill(3, other), GameLogic::getSeat(other)->Cannon2D->transform().Position());
  RunFor(0.3);
  EXPECT_EQ(bus.Count("AddExtraBonus"), 0) << "the sign waits 0.4 s before it flies";
  // With the 0.3 s above this makes 2 s, the whole life of a sign.
  ASSERT_TRUE(RunUntil([&] { return bus.Count("AddExtraBonus") == 1; }, 1.7));
  RunFor(0.1);
  // One AddExtraBonus but two opened skills: the other seat's sign opens its skill directly,
  // without the queue.
  EXPECT_EQ(bus.Count("OpenFreeShot" + std::to_string(local)), 1) << "the queue opened the landed skill";
  EXPECT_EQ(bus.Count("OpenFreeShot" + std::to_string(other)), 1);
  EXPECT_EQ(bus.Of("AddExtraBonus")[0].object.As<ExtraBonusMsg>()->FreeGameType, 4);
  EXPECT_EQ(engine::FindObjectOfType<FGSignFly>(), nullptr) << "landed signs are gone";
}

TEST_F(SignTest, ASignThatHasNotLandedInTwoSecondsGoesWithoutAnEvent) {
  testsupport::BusRecorder bus({"AddExtraBonus"});
  // Much too far away to reach the cannon in two seconds.
  Sign("SpawnAutocannonsSign", Skill(2), {100000, 100000, 0});
  RunFor(1.9);
  EXPECT_NE(engine::FindObjectOfType<FGSignFly>(), nullptr) << "still on its way";
  RunFor(0.2);
  EXPECT_EQ(engine::FindObjectOfType<FGSignFly>(), nullptr) << "gone at two seconds";
  // One more second shows that no late event follows the removed sign.
  RunFor(1);
  EXPECT_EQ(bus.Count("AddExtraBonus"), 0);
}

TEST_F(SignTest, ASignForAHiddenCannonHandsItsGrantOnAtOnce) {
  // A sign parented under a hidden cannon would never run, and its skill would be lost.
  testsupport::BusRecorder bus({"AddExtraBonus"});
  // Hidden before the sign event, since the cannon's state when the sign is made decides the path.
  Local().Cannon2D->SetActive(false);
  Sign("SpawnMineSign", Skill(3), Local().transform().Position());
  // Far shorter than the 0.4 s a sign waits before flying, so an event by now cannot come from a
  // flight.
  RunFor(0.05);
  EXPECT_EQ(bus.Count("AddExtraBonus"), 1);
  EXPECT_EQ(engine::FindObjectOfType<FGSignFly>(), nullptr);
  Local().Cannon2D->SetActive(true);
}

}  // namespace
}  // namespace fishtest
