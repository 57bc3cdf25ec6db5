// Every bonus of the grant queue once, at the shipped table, offline and against the local fish
// server: each grant arrives as the hit handling sends it, its game runs to its close (the drill
// sign's by the seat's real drill cannon), its win flies once, and the queue is free for the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "engine/object.h"
#include "engine/ui/event_system.h"
#include "fish/bonus/extra_bonus_game.h"
#include "fish/bonus/turntable.h"
#include "fish/cannons/cannons.h"
#include "framework/ui/fly_coin_msg.h"
#include "support/bus_recorder.h"
#include "weapons_fixture.h"

namespace fishtest {
namespace {

struct BonusRun {
  const char* name;
  const char* grantEvent;  // what the hit handling fires
  int bonusType, skillType;
  const char* opens;  // what the queue fires when it opens it
  // The win's flight: the wheel shows its small win text at the seat itself; a lottery flies its
  // coins from the picked box, and their arrival at the seat shows the small win text.
  int lotteryCoins, winTexts;
};

const BonusRun kRuns[] = {
    {"golden wheel", "AddExtraBonus", 4, 0, "ShowTurntable", 0, 1},
    {"mermaid lottery", "AddExtraBonus", 2, 0, "ShowLottery_2", 1, 1},
    {"pirate lottery", "AddExtraBonus", 3, 0, "ShowLottery_3", 1, 1},
    {"drill sign", "SpawnDrillSign", 0, 4, "OpenFreeShot", 0, 0},
};

class BonusRunTest : public TableTest {
 protected:
  /// Plays every bonus in turn; `closed` counts those that ran to their close.
  void PlayEveryBonus(std::size_t& closed) {
    PlayerSeat& seat = Local();
    const std::string openSeat = "OpenFreeShot" + std::to_string(seat.SeatID);
    for (const BonusRun& run : kRuns) {
      SCOPED_TRACE(run.name);
      const std::string opens = run.skillType > 0 ? openSeat : run.opens;
      testsupport::BusRecorder bus({opens, "ExtraBonusClose", "SpawnCoinTextMini", "SpawnLotteryCoin"});
      auto m = std::make_shared<ExtraBonusMsg>();
      m->BonusType = run.bonusType;
      m->FreeGameType = run.skillType;
      m->Reward = run.bonusType > 0 ? 40 : 0;
      if (run.bonusType > 0) m->BonusWin = std::vector<double>{40, 5, 10, 15, 20, 25};
      m->GameCount = 3;
      m->ConnonIndex = 2;
      m->SeatId = seat.SeatID;
      m->Is_Local = true;
      seat.FGSignPos = seat.Cannon2D->transform().Position() + engine::Vec3{0, 120, 0};
      TriggerManager::Broadcast(run.grantEvent, TriggerType::Trigger, "", engine::Boxed(m));
      ASSERT_TRUE(RunUntil([&] { return bus.Count(opens) == 1; }, 3)) << "the grant did not open";
      if (run.skillType > 0) {
        // The seat opens its drill cannon; the player fires it once it counts, and the cannon
        // closes the skill when it goes.
        ASSERT_TRUE(RunUntil(
            [&] {
              const engine::GameObject* c = seat.CannonSkill.Get();
              return c != nullptr && c->GetComponent<SkillSystem::CannonSkillDrill>() != nullptr;
            },
            3))
            << "the seat opened no drill cannon";
        RunFor(2.1);
        seat.PressSkillButton();
      }
      ASSERT_TRUE(RunUntil([&] { return bus.Count("ExtraBonusClose") == 1; }, 40)) << "the game did not close";
      RunFor(1.1);
      EXPECT_EQ(bus.Count("ExtraBonusClose"), 1);
      EXPECT_EQ(bus.Count("SpawnLotteryCoin"), run.lotteryCoins);
      EXPECT_EQ(bus.Count("SpawnCoinTextMini"), run.winTexts);
      if (run.skillType > 0) EXPECT_EQ(seat.CannonSkill.Get(), nullptr) << "the drill cannon is gone";
      ExtraBonusGame* queue = engine::FindObjectOfType<ExtraBonusGame>();
      ASSERT_NE(queue, nullptr);
      EXPECT_FALSE(queue->IsPlay) << "the queue is free again";
      EXPECT_EQ(queue->tempvalue, 0);
      ++closed;
    }
  }
};

TEST_F(BonusRunTest, OfflineEveryBonusRunsOnce) {
  SitAtTable(1);
  std::size_t closed = 0;
  PlayEveryBonus(closed);
  EXPECT_EQ(closed, std::size(kRuns)) << "every bonus ran to its close";
}

TEST_F(BonusRunTest, OnlineEveryBonusRunsOnce) {
  GoOnlineWithFish();
  SitAtTable(1);
  std::size_t closed = 0;
  PlayEveryBonus(closed);
  EXPECT_EQ(closed, std::size(kRuns)) << "every bonus ran to its close";
}

// The fish server's hit answer grants the golden wheel; the player taps a pointer and the wheel
// shows the server's prize at the seat when it closes.
class ServerBonusTest : public WeaponsTest {};

TEST_F(ServerBonusTest, TheServersWheelGrantOpensAndAPlayerTapPicksItsPointer) {
  SitWithFish(true);
  PlayerSeat& seat = Local();
  AddFish("W", 3, 10, 0, 120);
  testsupport::BusRecorder bus({"ShowTurntable", "OnTurnStart", "ExtraBonusClose", "SpawnCoinTextMini"});
  fish_->Push(varemo::fishserver::Envelope("3Hit", {{"SeatID", seat.SeatID},
                                                    {"FishID", "W"},
                                                    {"BulletID", "B1"},
                                                    {"Win", 5},
                                                    {"Odds", 10},
                                                    {"BonusType", 4},
                                                    {"BonusWin", {70, 1, 2}},
                                                    {"BonusOdds", {70, 1, 2}},
                                                    {"Credit", seat.Credit()}}));
  ASSERT_TRUE(RunUntil([&] { return engine::FindObjectOfType<Turntable>() != nullptr; }, 5)) << "no wheel opened";
  EXPECT_EQ(bus.Count("ShowTurntable"), 1);
  RunFor(1);
  Turntable* wheel = engine::FindObjectOfType<Turntable>();
  const engine::Transform* pick = wheel->transform().Find("Select/Pick2");
  ASSERT_NE(pick, nullptr);
  std::string path = pick->gameObject().Name();
  for (const engine::Transform* p = pick->Parent(); p != nullptr; p = p->Parent())
    path = p->gameObject().Name() + "/" + path;
  engine::ui::PointerInput::ClickOn(path);
  RunFor(0.1);
  EXPECT_EQ(bus.Texts("OnTurnStart"), (std::vector<std::string>{"2"}));
  ASSERT_TRUE(RunUntil([&] { return bus.Count("ExtraBonusClose") == 1; }, 30)) << "the wheel did not close";
  RunFor(0.1);
  // The kill's own win shows at the seat too; the wheel adds its prize once, when it goes.
  std::vector<double> wins;
  for (const auto& e : bus.Of("SpawnCoinTextMini")) wins.push_back(e.object.As<FlyCoinMsg>()->Win);
  EXPECT_EQ(std::count(wins.begin(), wins.end(), 70.0), 1) << "the wheel's prize";
  EXPECT_EQ(engine::FindObjectOfType<Turntable>(), nullptr);
}

}  // namespace
}  // namespace fishtest
