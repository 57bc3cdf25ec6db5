// The shipped table with its own fish layer: fish spawn on the table, the table is the port its
// fish layer swims at, and shots and hits are answered by the local result simulation offline.
#include <gtest/gtest.h>

#include "fish/fishes/fish_layer.h"
#include "fish/fishes/fish_manager.h"
#include "fish/fishes/simulation_control.h"
#include "fish/fishes/simulation_fish.h"
#include "support/bus_recorder.h"
#include "table_fixture.h"

namespace fishtest {
namespace {

class TableJoinTest : public TableTest {
 protected:
  TableJoinTest() { fakeLayer = false; }
};

TEST_F(TableJoinTest, TheShippedTableSpawnsFishOnItsCanvasAndIsThePortOfItsFishLayer) {
  SitAtTable(1);
  ASSERT_NE(FishManager::instance, nullptr);
  FishLayer* layer = engine::FindObjectOfType<FishLayer>();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(GetFishLayerPort(), layer);
  EXPECT_EQ(GetFishTablePort(), &Table().Port());
  EXPECT_EQ(GetFishTablePort()->GetSeat(1)->SeatID(), 1);
  EXPECT_TRUE(GetFishTablePort()->GetSeat(1)->IsLocal());
  EXPECT_EQ(GetFishTablePort()->GetSeat(9), nullptr);

  ASSERT_TRUE(RunUntil([] { return FishManager::instance->fish_dic.size() >= 3; }, 20)) << "no fish on the table";
  // The fish's proxies lie on the centred table canvas.
  int onScreen = 0;
  RunFor(3);
  for (const FishView& f : layer->Registered()) {
    const Fish* fish = FishManager::instance->GetFishData(f.UID);
    ASSERT_NE(fish, nullptr);
    ASSERT_TRUE(fish->Fish2D);
    const engine::Vec3 p = fish->Fish2D->transform().localPosition;
    EXPECT_LT(std::abs(p.x), 800.f);
    EXPECT_LT(std::abs(p.y), 400.f);
    onScreen += f.IsTarget ? 1 : 0;
  }
  EXPECT_GT(onScreen, 0) << "some fish are on screen and may be aimed at";
}

TEST_F(TableJoinTest, OfflineTheLocalSimulationAnswersTheShotAndTheSeatKeepsItsBullet) {
  SitAtTable(1);
  testsupport::BusRecorder bus({"3Bet"});
  PlayerSeat& local = Local();
  const double credit = local.Credit();
  const double bet = local.BetValue;
  ASSERT_GT(bet, 0);
  local.Touch(true, {0, 200, 0});
  RunFor(0.1);
  local.Touch(false, {0, 0, 0});
  ASSERT_EQ(bus.Count("3Bet"), 1) << "the shot is answered";
  EXPECT_NEAR(local.Credit(), credit - bet, 1e-9);
}

}  // namespace
}  // namespace fishtest
