// Seat skills at the shipped table, offline: the auto-cannons' lifecycle (free bullets, the old
// cannon back, "ExtraBonusClose", the 3 s idle wait and 10 s countdown, then fire by itself), the
// bomb (its count over the fish again and again, the end reports, no hits for a count of 0), closing a free shot
// back to each earlier mode, the killing-shot energy and the held-back bonus.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/ui/text.h"
#include "framework/account/player_account_data.h"

#include "support/bus_recorder.h"
#include "table_fixture.h"

namespace fishtest {
namespace {

// The tests drive the local player's seat through the same broadcasts the game uses. The local
// seat answers to number 1, so event names end in 1 and the messages carry SeatId 1. Helpers live
// on the fixture because opening a free shot and answering its bullets are separate steps that a
// test must order itself.
class SeatSkillsTest : public TableTest {
 protected:
  void SetUp() override { SitAtTable(1); }
  // Builds the message that opens a bonus. The type picks the skill: in these tests 2 is the
  // auto-cannons, 4 the drill and 1 the bomb. The count is the number of free bullets or of bomb
  // strikes.
  std::shared_ptr<ExtraBonusMsg> Msg(int type, int count, int cannon = 1, const std::string& fishId = "20004") {
    auto m = std::make_shared<ExtraBonusMsg>();
    m->FreeGameType = type;
    m->GameCount = count;
    m->ConnonIndex = cannon;
    m->FreeGameFishId = fishId;
    m->SeatId = 1;
    return m;
  }
  // The seat number is part of the event name, so this reaches the local seat alone. The message
  // is boxed as a shared_ptr, the same form the other bonus broadcasts here use.
  void Open(const std::shared_ptr<ExtraBonusMsg>& m) {
    TriggerManager::Broadcast("OpenFreeShot1", TriggerType::Trigger, "", engine::Boxed(m));
  }
  // Plays the server's part for free bullets that are still unanswered. The answered_ index
  // survives between calls, so a free bet gets one answer however often this runs, and the ids
  // follow the order of firing: F0, F1 and so on. The credit sent back is the seat's current one.
  void AnswerFreeShots() {
    for (; answered_ < fake.freeBets.size(); ++answered_) {
      fish::RevBetData a;
      a.SeatID = 1;
      a.BulletID = "F" + std::to_string(answered_);
      a.Credit = Local().Credit();
      TriggerManager::Broadcast("7FreeBet", TriggerType::Trigger, fish::ToJson(a));
    }
  }
  std::size_t answered_ = 0;
};

TEST_F(SeatSkillsTest, AutoCannonsFireTheirFreeBulletsThenComeOffAndSaySo) {
  PlayerSeat& s = Local();
  // The recorder has to exist before the opening, since the install sound is part of the tape
  // checked at the end. Tape entries read id, then T for Trigger or U for UnTrigger, then the
  // text.
  testsupport::BusRecorder bus({"ExtraBonusClose", "sfx_Install_auto_cannon"});
  const int cannon = s.CannonIndex;
  Open(Msg(2, 5, 2));
  EXPECT_TRUE(s.IsAutoCannons);
  EXPECT_EQ(s.CannonIndex, 2);
  EXPECT_EQ(s.FreeBuletCount(), 5);
  // The second message differs in both count and cannon, so a replaced or added free shot would
  // show as 9 or 14 bullets.
  Open(Msg(2, 9, 1));
  EXPECT_EQ(s.FreeBuletCount(), 5) << "one free shot at a time";
  // Waiting 0.3 s lets the 0.25 s fire period pass before the next press. The answers must go out
  // inside the loop, because it is the fifth answer, not the fifth shot, that puts the old cannon
  // back.
  for (int shot = 0; shot < 5; ++shot) {
    s.Touch(true, {0, 100, 0});
    RunFor(0.3);
    AnswerFreeShots();
  }
  EXPECT_EQ(fake.freeBets.size(), 5u);
  EXPECT_TRUE(fake.bets.empty()) << "free bullets go out as free shots";
  EXPECT_EQ(s.FreeBuletCount(), 0);
  EXPECT_EQ(s.CannonIndex, cannon) << "the fifth answer brings the old cannon back";
  // Ids count from 0, so F4 is the last of the five free bullets.
  EXPECT_EQ(s.BulletMap.at("F4").FreeBulletID, 1);
  // The count is 0 by now but the seat is still in its auto-cannon state. This press is what ends
  // that state, and it sends no sixth free bet.
  s.Touch(true, {0, 100, 0});
  RunFor(0.3);
  EXPECT_EQ(fake.freeBets.size(), 5u) << "the next due shot ends the auto-cannons instead";
  EXPECT_FALSE(s.IsAutoCannons);
  // One install sound in the tape also proves that the refused second opening installed nothing.
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"sfx_Install_auto_cannon:T:", "ExtraBonusClose:T:"}));
  EXPECT_EQ(s.FireType, SeatShotType::NormalShot);
}

TEST_F(SeatSkillsTest, IdleAutoCannonsCountTenSecondsAfterThreeThenFireByThemselves) {
  PlayerSeat& s = Local();
  // Fifty bullets are far more than the test can use, so the free shot cannot end by running out.
  Open(Msg(2, 50, 1));
  testsupport::BusRecorder bus({"sfx_weapon_count", "SetFreeShotTimeLeft"});
  RunFor(2.5);
  EXPECT_TRUE(bus.Tape().empty()) << "no countdown before 3 idle seconds";
  // This brings the idle time to 3.5 s. The first count came at 3 s and shows 10, and the next is
  // due at 4 s.
  RunFor(1);
  ASSERT_FALSE(bus.Tape().empty());
  EXPECT_EQ(bus.Tape().back(), "SetFreeShotTimeLeft:T:10");
  // At 13.5 s the counts from 3 s to 12 s have sounded, which makes ten, and the seat has been
  // firing by itself since 13 s.
  RunFor(10);
  int ticks = 0;
  for (const auto& e : bus.Tape()) ticks += e == "sfx_weapon_count:T:";
  EXPECT_EQ(ticks, 10) << "one count per second, 10 to 1";
  EXPECT_EQ(s.FireType, SeatShotType::AutoShot_Autocannons);
  RunFor(1.1);
  EXPECT_GE(fake.freeBets.size(), 3u) << "firing by itself every 0.25 s";
}

TEST_F(SeatSkillsTest, TheBombStrikesItsCountGoingOverTheFishAgainAndAZeroCountDoesNothing) {
  PlayerSeat& s = Local();
  // A count above the fish goes over them again from the first; each pass that ran out of fish
  // reports the end once.
  struct Case {
    // Fish on the table, strikes asked for, the fish hit in order, and the number of end reports.
    int fish, count;
    std::vector<std::string> hits;
    std::size_t ends;
  };
  // With 3 fish and count 5 the first pass hits f0, f1, f2 and runs out, giving one end; the
  // second hits f0 and f1 and stops on the count. With 2 fish and count 7 the passes hit 2, 2, 2
  // and 1, giving three ends. Ten fish and count 3 never run out. A lone fish is not hit even for
  // a count of 4.
  for (const Case& c :
       {Case{3, 5, {"f0", "f1", "f2", "f0", "f1"}, 1}, Case{2, 7, {"f0", "f1", "f0", "f1", "f0", "f1", "f0"}, 3},
        Case{10, 3, {"f0", "f1", "f2"}, 0}, Case{3, 0, {}, 0}, Case{1, 4, {}, 0}, Case{4, -2, {}, 0}}) {
    SCOPED_TRACE(testing::Message() << c.fish << " fish, count " << c.count);
    fake.fish.clear();
    fake.hits.clear();
    fake.freeSpins.clear();
    for (int i = 0; i < c.fish; ++i) fake.fish.push_back(FishView{"f" + std::to_string(i), 10001, {}});
    TriggerManager::Broadcast("BoomSkillEvent1", TriggerType::Trigger, "", engine::Boxed(Msg(1, c.count, 0, "20001")));
    EXPECT_EQ(fake.hits, c.hits);
    std::size_t ends = 0;
    for (const auto& r : fake.freeSpins) ends += r.End;
    // Hits and ends share one list of reports, so taking the ends away must leave exactly one
    // report per hit.
    EXPECT_EQ(fake.freeSpins.size() - ends, c.hits.size());
    EXPECT_EQ(ends, c.ends);
    // With 3 fish and count 5 the pass runs out after the third hit, yet the last of the six
    // reports is the end, after the hits of the second pass.
    if (!fake.freeSpins.empty()) EXPECT_EQ(fake.freeSpins.back().End, c.ends > 0) << "the end reports come last";
    EXPECT_EQ(s.BoomShotCount, 0);
  }
  // Special fish and fish that are no target are looked at but not hit.
  fake.fish = {FishView{"s", 20002, {}}, FishView{"n", 10001, {}}, FishView{"x", 10002, {}}};
  // The flag is set afterwards because the initializer above gives just the id, type and position.
  // With a count of 3 and one fish fit to be hit, the expected result is a single hit, not three.
  fake.fish[2].IsTarget = false;
  fake.hits.clear();
  TriggerManager::Broadcast("BoomSkillEvent1", TriggerType::Trigger, "", engine::Boxed(Msg(1, 3, 0, "20001")));
  EXPECT_EQ(fake.hits, (std::vector<std::string>{"n"}));
}

TEST_F(SeatSkillsTest, ClosingAFreeShotRestoresEachEarlierMode) {
  PlayerSeat& s = Local();
  struct Case {
    // The mode before the free shot, the mode after its close, and the event that announces it,
    // where null means that none of the three is expected.
    SeatShotType before, after;
    const char* event;
  };
  // A lock falls back to normal fire, since its target is dropped with the close. Auto-play and
  // auto-fire come back as they were.
  for (const Case& c : {Case{SeatShotType::LockShot, SeatShotType::NormalShot, "Trigger_NormalShot:T:"},
                        Case{SeatShotType::AFKShot, SeatShotType::AFKShot, "Trigger_AFK:T:"},
                        Case{SeatShotType::AutoShot, SeatShotType::AutoShot, "Trigger_Auto:T:"},
                        Case{SeatShotType::NormalShot, SeatShotType::NormalShot, nullptr}}) {
    testsupport::BusRecorder bus({"Trigger_NormalShot", "Trigger_AFK", "Trigger_Auto"});
    // Mode and target are written straight into the seat, so no mode event lands in the tape
    // before the close. The target is set in each case to show that closing clears it whatever the
    // mode.
    s.FireType = c.before;
    s.TargetFishID = "t";
    Open(Msg(4, 1, 0));  // a drill: a skill cannon opens
    EXPECT_EQ(s.FireType, SeatShotType::FreeShotOpen);
    EXPECT_EQ(s.FireTypeOld, c.before);
    // Closing by hand skips the drill's countdown and flight, which leaves the seat's own
    // restoring as the thing under test.
    s.CloseFreeShot();
    EXPECT_EQ(s.FireType, c.after) << static_cast<int>(c.before);
    EXPECT_TRUE(s.TargetFishID.empty());
    if (c.event) EXPECT_EQ(bus.Tape(), (std::vector<std::string>{c.event}));
    else EXPECT_TRUE(bus.Tape().empty());
  }
}

TEST_F(SeatSkillsTest, KillingShotEnergyPerBetAndTheHeldBackBonus) {
  PlayerSeat& s = Local();
  testsupport::BusRecorder bus({"SetOneShootEnergyValue", "SpawnOneShootCannon"});
  // Energy is a share of a full charge: 50 gives 0.4, so 125 would fill it.
  s.UpdateOneShoot(50, 0, {});
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"SetOneShootEnergyValue:T:0.4"}));
  TriggerManager::Broadcast("BetPlus", TriggerType::Trigger);
  EXPECT_EQ(bus.Tape().back(), "SetOneShootEnergyValue:T:0") << "each bet keeps its own energy";
  TriggerManager::Broadcast("BetMinus", TriggerType::Trigger);
  EXPECT_EQ(bus.Tape().back(), "SetOneShootEnergyValue:T:0.4");
  bus.Clear();
  // The second argument opens the killing shot. The display jumps to 1, while the stored energy is
  // 100 / 125 = 0.8, as the check below on the log shows.
  s.UpdateOneShoot(100, 1, {});
  EXPECT_TRUE(s.IsOneShootOpening);
  EXPECT_EQ(bus.Tape().back(), "SetOneShootEnergyValue:T:1");
  // If this were taken in, the first bet's energy would drop to 0.08.
  s.UpdateOneShoot(10, 0, {});
  EXPECT_EQ(s.BetOneShootLog[0], 0.8) << "no change while the killing shot opens";
  const auto spawned = [&] {
    const auto tape = bus.Tape();
    return std::count(tape.begin(), tape.end(), "SpawnOneShootCannon:T:");
  };
  // The two waits bracket the 1 s delay: nothing at 0.9 s, one cannon at 1.1 s.
  RunFor(0.9);
  EXPECT_EQ(spawned(), 0);
  RunFor(0.2);
  EXPECT_EQ(spawned(), 1) << "the killing-shot cannon comes 1 second later";

  auto held = std::make_shared<fish::BonusGameUpdata>();
  held->SeatId = 1;
  held->Gold = 20000.5;
  TriggerManager::Broadcast("UpgradeBonusGameValue", TriggerType::Trigger, "", engine::Boxed(held));
  // The label shows the credit less the held-back bonus: 29,999.50 and 20,000.50 make 50,000.
  EXPECT_EQ(engine::Find("Table/ScaleView/Seat0/PlayerSeat/UI/GoldNum")->GetComponent<engine::ui::Text>()->text(),
            "29,999.50");
}

}  // namespace
}  // namespace fishtest

namespace fishtest {
namespace {

class SeatEffectsTest : public TableTest {
 protected:
  void SetUp() override { SitAtTable(1); }
};

TEST_F(SeatEffectsTest, AGrandPrizeBurstsAtTheWinningSeatsCannonAndArrivingCoinsPlayTheGoldEffect) {
  PlayerSeat& s = Local();
  ASSERT_EQ(s.GrandPrizeList.size(), 4u);
  ASSERT_TRUE(s.GoldEffect);
  // Counts the bursts under each cannon's effect holder. A lost holder gives -1, so it cannot pass
  // for one that is merely still.
  const auto bursts = [](PlayerSeat& seat) {
    std::vector<int> out;
    for (const auto& h : seat.GrandPrizeList) out.push_back(h ? h->transform().ChildCount() : -1);
    return out;
  };
  std::vector<int> expected(4, 0);
  // One burst is expected at the index of the cannon the seat is showing, and 0 at the other
  // three.
  expected[static_cast<std::size_t>(s.CannonIndex)] = 1;
  testsupport::BusRecorder bus({"CoinSampleData"});
  TriggerManager::Broadcast("SpawnGrandPrize1", TriggerType::Trigger, "", engine::Boxed(200.0));
  EXPECT_EQ(bursts(s), expected) << "the effect of the seat's cannon";
  EXPECT_EQ(bus.Tape().size(), 1u);
  PlayerSeat* other = Table().getSeat(2);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(bursts(*other), std::vector<int>(4, 0)) << "another seat's effects stay still";
  RunFor(3);
  EXPECT_EQ(bursts(s), std::vector<int>(4, 0)) << "the burst goes when it has played";

  EXPECT_FALSE(s.GoldEffect->isPlaying());
  // This event carries no seat number, so the check on the other seat matters: both could have
  // heard it.
  TriggerManager::Broadcast("PlayGoldEffect", TriggerType::Trigger, "");
  EXPECT_TRUE(s.GoldEffect->isPlaying());
  EXPECT_FALSE(other->GoldEffect->isPlaying()) << "only the local seat listens";
}

TEST_F(SeatEffectsTest, SeatsShowTheCurrencysCoinAndRobotsSitOnAHalfSeeThroughBase) {
  PlayerSeat& s = Local();
  RunFor(0.5);  // the lobby atlas arrives
  ASSERT_TRUE(s.CoinIcon);
  ASSERT_TRUE(s.CoinIcon->sprite()) << "the coin of the chosen currency";
  EXPECT_EQ(s.CoinIcon->sprite()->name, Zolv::Varemo::DataStructure::PlayerAccountData::CurrentCurrency());
  PlayerSeat* robot = nullptr;
  // Robots sit down in their own time, so this polls for up to 30 s. The predicate also stores the
  // seat it found, which the checks below use.
  ASSERT_TRUE(RunUntil(
      [&] {
        // The loop stops at the first robot, so a later robot does not replace it.
        for (int id = 2; id <= 4 && robot == nullptr; ++id)
          if (PlayerSeat* seat = Table().getSeat(id); seat != nullptr && seat->IsBot) robot = seat;
        return robot != nullptr;
      },
      30))
      << "a robot sits down";
  ASSERT_TRUE(robot->Bottom);
  EXPECT_FLOAT_EQ(robot->Bottom->GetComponent<engine::ui::Image>()->color.a, 0.5f);
  EXPECT_FLOAT_EQ(s.Bottom->GetComponent<engine::ui::Image>()->color.a, 1.f);
}

}  // namespace
}  // namespace fishtest
