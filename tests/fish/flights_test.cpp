// Coin and win flights at the shipped table: the scene's spawners make them from the flight
// events; a local particle flight pulls at most 10 coins a frame and announces its arrival once,
// another seat's announces nothing, both end their objects; the win text; the grand-prize roll
// reaching exactly its reward, and a second reward during a roll replacing the first.
#include <gtest/gtest.h>

#include <vector>

#include "engine/effects/particle_system.h"
#include "fish/flights/flights.h"
#include "support/bus_recorder.h"
#include "table_fixture.h"

namespace fishtest {
namespace {

// Every test here starts with the local player seated at the shipped table and raises its events
// itself. Flight builds the record and Send broadcasts it, so the test keeps a pointer to the
// record the flight works on and can read what the flight wrote into it.
class FlightsTest : public TableTest {
 protected:
  void SetUp() override { SitAtTable(1); }
  std::shared_ptr<FlyCoinMsg> Flight(bool local, int32_t coins, double win) {
    auto m = std::make_shared<FlyCoinMsg>();
    // The start is a point in the table's own space turned into world space, since the target
    // taken from the seat is a world position too. The target's z is then set to 0, which the
    // arrival check relies on.
    m->Pos = Table().transform().TransformPoint({200, 100, 0});
    m->TargetPos = Local().transform().Position();
    m->TargetPos.z = 0;
    m->IsLocal = local;
    m->CoinCount = coins;
    m->Win = win;
    return m;
  }
  static void Send(const char* id, const std::shared_ptr<FlyCoinMsg>& m) {
    TriggerManager::Broadcast(id, TriggerType::Trigger, "", engine::Boxed(m));
  }
};

TEST_F(FlightsTest, ALocalFlightPullsTenCoinsAFrameAnnouncesItsArrivalOnceAndEnds) {
  testsupport::BusRecorder bus({"PlayGoldEffect", "SpawnCoinTextMini", "sfx_win", "sfx_win_collect"});
  auto m = Flight(true, 15, 12.5);
  // Copied before the event goes out, because the flight writes its arrival place into the shared
  // record.
  const engine::Vec3 target = m->TargetPos;
  Send("SpawnGoldCoin", m);
  FlyCoin* flight = engine::FindObjectOfType<FlyCoin>();
  ASSERT_NE(flight, nullptr);
  ASSERT_NE(flight->ps.Get(), nullptr);
  EXPECT_EQ(flight->ps->maxParticles, 15) << "the flight's coin count limits its particles";
  RunFor(0.1);
  // More than 10 coins must be alive before the move begins, or the count of 10 after one frame
  // would prove nothing about the limit.
  flight->ps->Emit(15);
  ASSERT_GT(flight->ps->particleCount(), 10);
  EXPECT_EQ(bus.Count("sfx_win"), 1);
  ASSERT_TRUE(RunUntil([&] { return flight->bStartMove; }, 1));
  app->Tick(clienttest::kFrame);
  EXPECT_EQ(flight->ps->particleCount(), 10) << "one frame moves 10 coins";
  ASSERT_TRUE(RunUntil([&] { return bus.Count("SpawnCoinTextMini") > 0; }, 3));
  // The whole tape is compared, so this fixes the order of the four events and that none came
  // twice so far.
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{
                            "sfx_win:T:", "sfx_win_collect:T:", "PlayGoldEffect:T:", "SpawnCoinTextMini:T:"}));
  EXPECT_EQ(bus.events.back().object.Shared<FlyCoinMsg>(), m) << "the text gets the flight's own record";
  EXPECT_NEAR((m->Pos - target).Length(), 0, 1e-4);
  EXPECT_EQ(m->Pos.z, 0);
  EXPECT_FALSE(flight->bStartMove);
  bool shown = false;
  for (CoinFX* fx : engine::FindObjectsOfType<CoinFX>())
    shown = shown || (fx->textCom.Get() && fx->textCom->text() == "+12.50");
  EXPECT_TRUE(shown) << "the small win text shows the win";
  RunFor(5.1);
  EXPECT_EQ(engine::FindObjectOfType<FlyCoin>(), nullptr) << "the flight ends its object";
  // Still one after the flight has ended, so the arrival was not announced again in its last
  // seconds.
  EXPECT_EQ(bus.Count("PlayGoldEffect"), 1);
  EXPECT_TRUE(engine::FindObjectsOfType<CoinFX>().empty()) << "the win text goes too";
}

TEST_F(FlightsTest, AnotherSeatsFlightAnnouncesNothingAndStillEnds) {
  testsupport::BusRecorder bus({"PlayGoldEffect", "SpawnCoinTextMini"});
  Send("SpawnSilverCoin", Flight(false, 5, 3));
  ASSERT_NE(engine::FindObjectOfType<FlyCoin>(), nullptr);
  RunFor(4);
  EXPECT_EQ(bus.Count("PlayGoldEffect") + bus.Count("SpawnCoinTextMini"), 0);
  // Together with the 4 seconds above this makes 5.2 s, by which time the flight has ended
  // although it announced nothing.
  RunFor(1.2);
  EXPECT_EQ(engine::FindObjectOfType<FlyCoin>(), nullptr);
}

// The coins of a thunder kill fly to the seat's coin icon on their very first flight too (not
// back to where they started), and the small win text shows there.
TEST_F(FlightsTest, AThunderKillsCoinsWaitTwoSecondsThenSnapOntoTheSeatsTarget) {
  testsupport::BusRecorder bus({"PlayGoldEffect", "SpawnCoinTextMini"});
  auto m = Flight(true, 10, 1);
  const engine::Vec3 start = m->Pos, target = m->TargetPos;
  // Start and target must lie well apart, or a flight aimed back at its start would pass the
  // checks below.
  ASSERT_GT((target - start).Length(), 100.f);
  Send("SpawnGoldCoinRec", m);
  FlyCoinRec* flight = engine::FindObjectOfType<FlyCoinRec>();
  ASSERT_NE(flight, nullptr);
  RunFor(1.9);
  EXPECT_FALSE(flight->bStartMove);
  EXPECT_NEAR((flight->targetPos - target).Length(), 0, 1e-3) << "the first flight aims at the seat";
  ASSERT_TRUE(RunUntil([&] { return bus.Count("PlayGoldEffect") > 0; }, 2));
  EXPECT_EQ(bus.Count("PlayGoldEffect"), 1);
  ASSERT_EQ(bus.Count("SpawnCoinTextMini"), 1);
  const FlyCoinMsg* arrived = bus.Of("SpawnCoinTextMini")[0].object.As<FlyCoinMsg>();
  ASSERT_NE(arrived, nullptr);
  EXPECT_NEAR(arrived->Pos.x, target.x, 1e-3);
  EXPECT_NEAR(arrived->Pos.y, target.y, 1e-3);
  ASSERT_NE(flight->ps.Get(), nullptr);
  // Particle positions are given in the system's simulation space, so the world target is
  // converted when that space is local.
  const engine::Vec3 local = flight->ps->simulationSpace == engine::effects::SimulationSpace::Local
                                 ? flight->ps->transform().InverseTransformPoint(target)
                                 : target;
  std::vector<engine::effects::Particle> coins(10);
  const int n = flight->ps->GetParticles(coins);
  ASSERT_GT(n, 0);
  EXPECT_NEAR((coins[static_cast<std::size_t>(n - 1)].position - local).Length(), 0, 1e-2)
      << "the arriving coin sits on the seat's target";
}

TEST_F(FlightsTest, TheWinTextShowsTheAmountOfItsHallAtThePlaceOfTheWin) {
  // No coins are needed for the text; 1234.5 tests both the group separator and the padding to two
  // decimals.
  auto m = Flight(true, 0, 1234.5);
  Send("SpawnCoinText", m);
  CoinFX* fx = engine::FindObjectOfType<CoinFX>();
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->textCom->text(), "+1,234.50");
  EXPECT_NEAR(fx->transform().Position().x, m->Pos.x, 1e-3);
  EXPECT_NEAR(fx->transform().Position().y, m->Pos.y, 1e-3);
}

TEST_F(FlightsTest, TheGrandPrizeRollsUpToExactlyItsRewardAndASecondRewardRestartsTheRoll) {
  CoinSimple* counter = engine::FindObjectOfType<CoinSimple>();
  ASSERT_NE(counter, nullptr);
  const auto send = [](double v) {
    TriggerManager::Broadcast("CoinSampleData", TriggerType::Trigger, "", engine::Boxed(v));
  };
  send(123.45);
  // Half of the roll's 3 seconds, so the value has to be strictly between zero and the reward.
  RunFor(1.5);
  EXPECT_GT(counter->result, 0);
  EXPECT_LT(counter->result, 123.45);
  // 30 steps of 0.1 s (each wait ends on the first frame past it).
  EXPECT_TRUE(RunUntil([&] { return counter->result == 123.45; }, 2.5));
  // The value is compared exactly here too: the roll has to stop on the reward and not step past
  // it.
  RunFor(0.5);
  EXPECT_EQ(counter->result, 123.45);
  EXPECT_EQ(counter->text->text(), "+123.45");

  send(100);
  RunFor(1);
  send(60);
  double highest = 0;
  // The predicate returns false on purpose, so RunUntil runs its full 2.5 s and works as a sampler
  // of the highest value. A first roll still running towards 100 would push it past 60.
  RunUntil(
      [&] {
        highest = std::max(highest, counter->result);
        return false;
      },
      2.5);
  EXPECT_LT(counter->result, 60) << "the second reward rolls from zero on its own";
  EXPECT_LE(highest, 60.0);
  EXPECT_TRUE(RunUntil([&] { return counter->result == 60; }, 1.5));
  EXPECT_EQ(counter->text->text(), "+60.00");

  counter->gameObject().SetActive(false);
  send(7);
  EXPECT_EQ(counter->Reward, 7);
  EXPECT_EQ(counter->text->text(), "+60.00") << "an inactive counter stores the reward and shows nothing new";
}

}  // namespace
}  // namespace fishtest
