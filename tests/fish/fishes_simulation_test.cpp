// The local result simulation with a seeded random against the registry's live fish: credit,
// bullet ids, the jackpot meter, kill odds ranges, bonus prizes, the "4Odds"-before-"3Hit" order,
// and a ten-minute offline table whose wins add up to the credit change.
#include <gtest/gtest.h>

#include <algorithm>

#include "answer_records.h"
#include "engine/world.h"
#include "fishes_fixture.h"
#include "support/bus_recorder.h"

namespace fishtest {
namespace {

using testsupport::BusRecorder;

class FishSimulationTest : public FishesTest {
 protected:
  fish::HitDataRequest HitOn(const std::string& fishId, int seat = 2, int bet = 1) {
    fish::HitDataRequest h;
    h.SeatID = seat;
    h.BetIndex = bet;
    h.FishID = fishId;
    h.BulletID = "1";
    return h;
  }
  // Hits a fresh fish of the group until the simulation kills it; the kill's answer.
  fish::HitDataResponse HitUntilKilled(int32_t group, int bet = 1) {
    const std::string id = std::to_string(++nextId_);
    Queue(group, 4, Now(), Now() + 40, {id});
    app.Tick();
    BusRecorder bus({"3Hit"});
    for (int i = 0; i < 20000; ++i) {
      sim->Hit(HitOn(id, 2, bet));
      auto r = fishtest::AnswerRecord<fish::HitDataResponse>(bus.events.back());
      if (r && r->Win > 0) return *r;
    }
    ADD_FAILURE() << "never killed";
    return {};
  }
  int nextId_ = 1000;
};

TEST_F(FishSimulationTest, BetsTakeTheCreditAndNumberTheBullets) {
  BusRecorder bus({"3Bet", "7FreeBet"});
  table.Seat(2).credit = 3;
  fish::BetData b;
  b.SeatID = 2;
  b.BetIndex = 2;  // 2 credits
  sim->Bet(b);
  sim->Bet(b);  // 1 left: no answer
  b.FreeGame = true;
  sim->Bet(b);
  sim->FreeSpinBet(b);
  ASSERT_EQ(bus.Count("3Bet"), 2);
  auto first = fishtest::AnswerRecord<fish::RevBetData>(bus.Of("3Bet")[0]);
  EXPECT_EQ(first->BulletID, std::optional<std::string>("1"));
  EXPECT_DOUBLE_EQ(first->Credit, 1);
  EXPECT_EQ(fishtest::AnswerRecord<fish::RevBetData>(bus.Of("7FreeBet")[0])->BulletID, std::optional<std::string>("3"));
  EXPECT_DOUBLE_EQ(table.Seat(2).credit, 1);
}

TEST_F(FishSimulationTest, TheFiftiethHitAtABetPositionIsTheJackpotOverAllSeats) {
  BusRecorder bus({"3Hit"});
  for (int i = 0; i < 49; ++i) sim->Hit(HitOn("missing", i % 2 ? 2 : 3));
  auto r = fishtest::AnswerRecord<fish::HitDataResponse>(bus.events.back());
  EXPECT_EQ(r->JpPercent, 98);
  EXPECT_EQ(r->JackpotType, 0);
  sim->Hit(HitOn("missing"));
  r = fishtest::AnswerRecord<fish::HitDataResponse>(bus.events.back());
  EXPECT_EQ(r->JpPercent, 100);
  EXPECT_EQ(r->JackpotType, 1);
  EXPECT_GE(r->GameCount, 2);
  EXPECT_LE(r->GameCount, 4);
  ASSERT_TRUE(r->GoalOdds && r->GoalOdds->size() == 1);
  EXPECT_NE(std::find(std::begin({20, 40, 60, 80, 100}), std::end({20, 40, 60, 80, 100}), (*r->GoalOdds)[0]), nullptr);
  sim->Hit(HitOn("missing"));
  EXPECT_EQ(fishtest::AnswerRecord<fish::HitDataResponse>(bus.events.back())->JpPercent, 2);
  EXPECT_EQ(sim->transaction_count, 51);
  // A bet position past the six meters has none.
  table.Seat(2).betIndex = 6;
  sim->Hit(HitOn("missing"));
  EXPECT_EQ(fishtest::AnswerRecord<fish::HitDataResponse>(bus.events.back())->JpPercent, 0);
  // No seat, no answer.
  bus.Clear();
  sim->Hit(HitOn("missing", 9));
  EXPECT_TRUE(bus.events.empty());
}

TEST_F(FishSimulationTest, KillOddsComeFromTheFishsRange) {
  for (int i = 0; i < 5; ++i) {
    const fish::HitDataResponse r = HitUntilKilled(3, 2);  // 10003: odds 20 to 49, bet 2
    EXPECT_GE(r.Odds, 20);
    EXPECT_LT(r.Odds, 50);
    EXPECT_DOUBLE_EQ(r.Win, 2 * r.Odds);
  }
  const fish::HitDataResponse plain = HitUntilKilled(5);  // 10004: odds 40
  EXPECT_DOUBLE_EQ(plain.Odds, 40);
}

TEST_F(FishSimulationTest, ABonusFishPaysAPermutationOfThePrizesAtOnce) {
  table.Seat(2).credit = 1000000;
  const double before = table.Seat(2).credit;
  int hits = 0;
  BusRecorder bus({"3Hit"});
  const fish::HitDataResponse r = HitUntilKilled(6);  // 20003, bonus 2
  hits = static_cast<int>(sim->transaction_count);
  EXPECT_EQ(r.BonusType, 2);
  std::vector<int32_t> odds = *r.BonusOdds;
  std::sort(odds.begin(), odds.end());
  EXPECT_EQ(odds, (std::vector<int32_t>{20, 40, 60, 80, 100, 200}));
  for (size_t i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ((*r.BonusWin)[i], (*r.BonusOdds)[i] * 1.0);
  EXPECT_DOUBLE_EQ(table.Seat(2).credit, before + r.Win + r.BonusWin->front());
  EXPECT_DOUBLE_EQ(r.Credit, table.Seat(2).credit);
  // Every hit is answered once, and the kill's answer, the last, carries the prizes.
  ASSERT_GT(hits, 1) << "the bonus fish takes more than one hit";
  EXPECT_EQ(bus.Count("3Hit"), hits);
  const auto last = fishtest::AnswerRecord<fish::HitDataResponse>(bus.events.back());
  ASSERT_TRUE(last);
  EXPECT_EQ(last->BulletID, r.BulletID);
  EXPECT_DOUBLE_EQ(last->Win, r.Win);
}

TEST_F(FishSimulationTest, ABigKillAnnouncesItsOddsBeforeTheHit) {
  BusRecorder bus({"4Odds", "3Hit"});
  const fish::HitDataResponse big = HitUntilKilled(4);  // 30001: odds 150
  ASSERT_GE(bus.events.size(), 2u);
  EXPECT_EQ(bus.events[bus.events.size() - 2].id, "4Odds");
  EXPECT_EQ(bus.events.back().id, "3Hit");
  EXPECT_EQ(bus.Count("4Odds"), 1);
  const auto* odds = bus.Of("4Odds")[0].object.As<fish::RevOdds>();
  EXPECT_EQ(odds->UserID, std::optional<std::string>("Guest"));
  EXPECT_DOUBLE_EQ(odds->Win, big.Win);
  bus.Clear();
  HitUntilKilled(3);  // below 100: no "4Odds"
  EXPECT_EQ(bus.Count("4Odds"), 0);
}

TEST_F(FishSimulationTest, TheAlwaysKillingShotsPayByTheirOwnRules) {
  Queue(5, 4, Now(), Now() + 40, {"1"});
  Queue(5, 5, Now(), Now() + 40, {"2"});
  app.Tick();
  BusRecorder bus({"8BonusHit", "SaveOneShootReward", "8MustKill"});
  fish::BonusHitRequest b;
  b.SeatID = 2;
  b.FishID = "1";
  sim->FreeBonusHit(b);
  auto bonus = fishtest::AnswerRecord<fish::BonusHitResponse>(bus.Of("8BonusHit")[0]);
  EXPECT_EQ(bonus->Odds, 40);
  EXPECT_NEAR((*bonus->BonusWin)[0], 4, 1e-5);  // coin value 0.1 x 40
  EXPECT_NEAR(engine::ToDouble(bus.Of("SaveOneShootReward")[0].object), 4, 1e-9);
  fish::MustKillRequest m;
  m.SeatID = 2;
  m.FishID = "2";
  m.BetIndex = 3;
  sim->FreeMustKillHit(m);
  auto must = fishtest::AnswerRecord<fish::MustKillResponse>(bus.Of("8MustKill")[0]);
  EXPECT_DOUBLE_EQ(must->TotalWin, 200);
  EXPECT_DOUBLE_EQ(must->Win, 0);
}

// Ten minutes of an offline table: the spawner fills it, two robot seats fire at the fish on
// screen four times a second through the simulation, the registry applies the answers.
TEST_F(FishSimulationTest, TenMinutesOfRobotsAddUpAndLeakNothing) {
  registry->PreSpawn();  // warms the pools as the template lists them and starts the spawner
  double wins = 0, bets = 0;
  int kills = 0;
  auto onHit =
      TriggerManager::Connect("3Hit", TriggerCallBack::From([&](const std::string& text, const engine::Boxed& object) {
                                auto r = fishtest::AnswerRecord<fish::HitDataResponse>(text, object);
                                wins += r->Win + (r->BonusWin && !r->BonusWin->empty() ? r->BonusWin->front() : 0);
                                kills += r->Win > 0 ? 1 : 0;
                              }),
                              {});
  auto onBet = TriggerManager::Connect(
      "3Bet", TriggerCallBack::From([&](const std::string&, const engine::Boxed&) { bets += 1; }), {});
  const double start = table.Seat(2).credit + table.Seat(3).credit;
  size_t maxObjects = 0, maxFish = 0;
  for (int step = 0; step < 600 * 4; ++step) {
    TickSeconds(0.25);
    for (int seat : {2, 3}) {
      std::vector<Fish*> targets;
      for (Fish* f : registry->GetFishListCurrentGame()) {
        if (f->CheckIsTarget()) targets.push_back(f);
      }
      if (targets.empty()) continue;
      fish::BetData b;
      b.SeatID = seat;
      b.BetIndex = 1;
      sim->Bet(b);
      sim->Hit(HitOn(targets[step % targets.size()]->UID, seat));
    }
    maxFish = std::max(maxFish, registry->fish_dic.size());
    size_t objects = 0;
    for (auto* r : roots) objects += static_cast<size_t>(r->ChildCount());
    objects += static_cast<size_t>(pool->ChildCount() + pool2D->ChildCount());
    maxObjects = std::max(maxObjects, objects);
  }
  EXPECT_GT(kills, 50);
  EXPECT_GT(maxFish, 5u);
  EXPECT_NEAR(table.Seat(2).credit + table.Seat(3).credit, start - bets + wins, 1e-6);
  EXPECT_LT(maxObjects, 400u);  // pooled, not growing with the run
}

}  // namespace
}  // namespace fishtest
