// Seats aim every frame: a seat that locked a fish follows it, and a robot drawing its auto-play
// target picks one fish, through the fish layer's look-ups by id and by index; no seat lists every
// fish of a full table each frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_fixture.h"

namespace fishtest {
namespace {

// The test's fish layer, counting how the seats ask for fish.
class CountingLayer : public FakeFishLayer {
 public:
  mutable int listed = 0, found = 0, drawn = 0;
  std::vector<FishView> Registered() const override {
    ++listed;
    return FakeFishLayer::Registered();
  }
  std::optional<FishView> FindFish(const std::string& uid) const override {
    ++found;
    return FakeFishLayer::FindFish(uid);
  }
  std::size_t RegisteredCount() const override { return fish.size(); }
  std::optional<FishView> RegisteredAt(std::size_t index) const override {
    ++drawn;
    if (index >= fish.size()) return std::nullopt;
    return fish[index];
  }
};

class SeatFishLookupTest : public TableTest {
 protected:
  void SetUp() override {
    SitAtTable(1);
    for (int i = 0; i < 300; ++i)
      layer.fish.push_back(FishView{"F" + std::to_string(i), i % 7 ? 10001 : 10009, {100.f + i, 300.f, 0}});
    SetFishLayerPort(&layer);
  }
  void TearDown() override {
    if (GetFishLayerPort() == &layer) SetFishLayerPort(nullptr);
  }
  CountingLayer layer;
};

TEST_F(SeatFishLookupTest, ALockedSeatFollowsItsFishByIdWithoutListingTheTable) {
  PlayerSeat& s = Local();
  const FishView target = layer.fish[42];
  TriggerManager::Broadcast("DoubleClickFish", TriggerType::Trigger, "", engine::Boxed(target));
  ASSERT_EQ(s.FireType, SeatShotType::LockShot);
  layer.listed = layer.found = 0;
  RunFor(1);
  EXPECT_EQ(s.TargetFishID, "F42");
  EXPECT_GT(layer.found, 30) << "the lock is checked every frame";
  EXPECT_EQ(layer.listed, 0) << "no frame lists every fish";
  EXPECT_FALSE(layer.bets.empty()) << "the seat fires at its fish";

  // The fish leaves the table: the next frame's look-up ends the lock.
  layer.fish.erase(layer.fish.begin() + 42);
  RunFor(0.1);
  EXPECT_TRUE(s.TargetFishID.empty());
}

TEST_F(SeatFishLookupTest, ARobotDrawsItsTargetByIndexWithoutListingTheTable) {
  PlayerSeat& bot = *GameLogic::getSeat(3);
  bot.playerLeave();
  bot.sitInSeat(false, 1000, "");
  bot.setSeatbot();
  layer.poolState = true;
  bot.StartAFK();
  layer.listed = layer.drawn = 0;
  RunFor(0.5);
  EXPECT_GE(layer.drawn, 1);
  EXPECT_EQ(layer.listed, 0);
  ASSERT_FALSE(bot.TargetFishID.empty()) << "in the pool state any fish is taken";
  EXPECT_EQ(bot.TargetFishID.front(), 'F');
}

}  // namespace
}  // namespace fishtest
