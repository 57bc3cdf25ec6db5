// Every bonus of the grant queue once, at the shipped table, offline and against the local fish
// server: each grant arrives as the hit handling sends it, its game runs by itself to its close,
// and the queue is free for the next one.
#include <gtest/gtest.h>

#include <memory>

#include "engine/object.h"
#include "fish/bonus/extra_bonus_game.h"
#include "support/bus_recorder.h"
#include "table_fixture.h"

namespace fishtest {
namespace {

struct BonusRun {
  const char* name;
  const char* grantEvent;  // what the hit handling fires
  int bonusType, skillType;
  const char* opens;  // what the queue fires when it opens it
};

const BonusRun kRuns[] = {
    {"golden wheel", "AddExtraBonus", 4, 0, "ShowTurntable"},
    {"mermaid lottery", "AddExtraBonus", 2, 0, "ShowLottery_2"},
    {"pirate lottery", "AddExtraBonus", 3, 0, "ShowLottery_3"},
    {"drill sign", "SpawnDrillSign", 0, 4, "OpenFreeShot"},
};

class BonusRunTest : public TableTest {
 protected:
  void PlayEveryBonus() {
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
        // The skill cannon reports its end when it goes; the seat has none of this kind here.
        auto end = std::make_shared<ExtraBonusMsg>();
        end->SeatId = seat.SeatID;
        TriggerManager::Broadcast("ExtraBonusClose", TriggerType::Trigger, "", engine::Boxed(end));
      }
      ASSERT_TRUE(RunUntil([&] { return bus.Count("ExtraBonusClose") == 1; }, 40)) << "the game did not close";
      EXPECT_EQ(bus.Count("SpawnCoinTextMini") + bus.Count("SpawnLotteryCoin"), run.bonusType > 0 ? 1 : 0);
      RunFor(1.1);
      ExtraBonusGame* queue = engine::FindObjectOfType<ExtraBonusGame>();
      ASSERT_NE(queue, nullptr);
      EXPECT_FALSE(queue->IsPlay) << "the queue is free again";
      EXPECT_EQ(queue->tempvalue, 0);
    }
  }
};

TEST_F(BonusRunTest, OfflineEveryBonusRunsOnce) {
  SitAtTable(1);
  PlayEveryBonus();
}

TEST_F(BonusRunTest, OnlineEveryBonusRunsOnce) {
  GoOnlineWithFish();
  SitAtTable(1);
  PlayEveryBonus();
}

}  // namespace
}  // namespace fishtest
