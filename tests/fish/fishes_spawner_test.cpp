// The local spawner on the sample theme and wave file, with a seeded random and the manual
// clock: the first tick's offsets and path reservations, the G/H alternation, the wave cycle,
// the shuffles and a bad group id.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/path.h"
#include "fishes_fixture.h"
#include "support/bus_recorder.h"

namespace fishtest {
namespace {

using testsupport::BusRecorder;

class FishSpawnerTest : public FishesTest {
 protected:
  std::vector<std::shared_ptr<FishData>> Records(const BusRecorder& bus) const {
    std::vector<std::shared_ptr<FishData>> out;
    for (const auto& e : bus.Of("8FishData")) out.push_back(e.object.Shared<FishData>());
    return out;
  }
};

TEST_F(FishSpawnerTest, TheFirstTickFillsThePreSpawnPoolInThePastAndReservesPaths) {
  BusRecorder bus({"8FishData"});
  TriggerManager::Broadcast("StartSpawnFish", TriggerType::Trigger);
  TickSeconds(1.9);
  EXPECT_EQ(bus.Count("8FishData"), 0);
  TickSeconds(0.15);
  const int64_t now = Now();
  std::vector<std::shared_ptr<FishData>> small;
  std::set<std::string> alternating;
  for (auto& r : Records(bus)) {
    if (r->SpawnPoolName == "small") small.push_back(r);
    if (r->SpawnPoolName == "G" || r->SpawnPoolName == "H") alternating.insert(r->SpawnPoolName);
  }
  ASSERT_EQ(small.size(), 4u);
  int id = 0;
  for (auto& r : small) {
    const auto& g = table.theme.fish_group_dic.at(r->GroupID);
    const int64_t base = r->PathEndTime - static_cast<int64_t>(std::nearbyint(g.life_time));
    const int64_t offset = r->PathStartTime - base;
    EXPECT_GE(offset, -15);
    EXPECT_LE(offset, -1);
    EXPECT_GE(base, now);
    EXPECT_EQ(r->Fishmodeldata.size(), g.fish_id_list.size());
    for (auto& f : r->Fishmodeldata) {
      EXPECT_EQ(std::stoi(f.FishID), id + 1);  // ids run on from 1
      ++id;
    }
    EXPECT_FALSE(r->IsSpawnd);
  }
  // Each path is reserved until the last group on it has passed its start (the group's length at
  // its speed along the path, whole seconds); a path used twice in the step makes the second
  // group wait for the first.
  const auto passTime = [&](const FishData& r) {
    const auto& g = table.theme.fish_group_dic.at(r.GroupID);
    const float speed = table.GetPath(r.PathID)->Length() / g.life_time;
    return static_cast<int64_t>(std::nearbyint(g.length / speed));
  };
  std::map<int32_t, int64_t> until;  // path -> reserved second, as the records give it
  for (auto& r : small) {
    const auto& g = table.theme.fish_group_dic.at(r->GroupID);
    const int64_t base = r->PathEndTime - static_cast<int64_t>(std::nearbyint(g.life_time));
    if (auto it = until.find(r->PathID); it != until.end()) EXPECT_GE(base, it->second) << "path " << r->PathID;
    until[r->PathID] = base + passTime(*r);
  }
  ASSERT_FALSE(until.empty());
  for (const auto& [path, second] : until) {
    ASSERT_TRUE(spawner->preSpawn_path_time_map.count(path)) << "path " << path;
    EXPECT_EQ(spawner->preSpawn_path_time_map.at(path), second) << "path " << path;
  }
  // Only one of the alternating pools has started.
  EXPECT_EQ(alternating.size(), 1u);
  EXPECT_EQ(spawner->LastTimeFishKind, *alternating.begin());
  // Later refills come 0 to 5 seconds ahead.
  bus.Clear();
  TickSeconds(60);
  for (auto& r : Records(bus)) {
    if (r->SpawnPoolName != "small") continue;
    const auto& g = table.theme.fish_group_dic.at(r->GroupID);
    const int64_t base = r->PathEndTime - static_cast<int64_t>(std::nearbyint(g.life_time));
    EXPECT_GE(r->PathStartTime - base, 0);
    EXPECT_LE(r->PathStartTime - base, 5);
  }
}

TEST_F(FishSpawnerTest, EveryFourHundredTwentySecondsAWaveClearsWaitsPlaysAndWaits) {
  BusRecorder bus({"8FishData", "StartFishWave", "ui_logo_fish_wave", "ChangeScene", "ClearSceneFish", "ShowFishWave"});
  TriggerManager::Broadcast("StartSpawnFish", TriggerType::Trigger);
  TickSeconds(419.9);
  EXPECT_EQ(bus.Count("StartFishWave"), 0);
  bus.Clear();
  TickSeconds(0.2);
  // The spawner hears "StartFishWave" first (it bound first) and sends the three in order.
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{
                            "ui_logo_fish_wave:T:", "ChangeScene:T:", "ClearSceneFish:T:", "StartFishWave:T:"}));
  EXPECT_EQ(spawner->fishspawnstate, FishSpawnState::WaitFinish);
  EXPECT_TRUE(registry->fish_spawn_array.empty());
  // A scene change during the wave's wait is ignored.
  TriggerManager::Broadcast("ChangeScene", TriggerType::Trigger);
  EXPECT_EQ(spawner->next_fish_spawn_state, FishSpawnState::ChangeSceneFishWave);
  bus.Clear();
  TickSeconds(1.8);
  EXPECT_EQ(bus.Count("ShowFishWave"), 0);
  TickSeconds(0.4);
  EXPECT_EQ(bus.Count("ShowFishWave"), 1);
  auto wave = Records(bus);
  ASSERT_FALSE(wave.empty());
  // The shipped wave keeps the sea full until the pools start again 50 s after it began.
  const int64_t began = Now();
  for (int64_t t = began; t < began + 48; ++t) {
    const bool swimming = std::any_of(wave.begin(), wave.end(), [t](const std::shared_ptr<FishData>& r) {
      return r->PathStartTime <= t && t < r->PathEndTime;
    });
    EXPECT_TRUE(swimming) << "no wave fish " << t - began << " s after the wave began";
  }
  for (auto& r : wave) {
    EXPECT_EQ(r->SpawnPoolName, "fish_wave");
    for (auto& f : r->Fishmodeldata) EXPECT_FALSE(f.IsAnnounce);
  }
  EXPECT_EQ(spawner->fishspawnstate, FishSpawnState::WaitFinish);
  EXPECT_EQ(spawner->next_fish_spawn_state, FishSpawnState::PoolFish);
  TriggerManager::Broadcast("ChangeScene", TriggerType::Trigger);
  EXPECT_EQ(spawner->next_fish_spawn_state, FishSpawnState::PoolFish);
  const size_t waveCount = wave.size();
  bus.Clear();
  TickSeconds(49.7);
  EXPECT_EQ(spawner->fishspawnstate, FishSpawnState::WaitFinish);
  EXPECT_EQ(bus.Count("8FishData"), 0);
  TickSeconds(0.5);
  EXPECT_EQ(spawner->fishspawnstate, FishSpawnState::PoolFish);
  TickSeconds(0.2);
  EXPECT_GT(bus.Count("8FishData"), 0);
  EXPECT_GT(waveCount, 0u);
}

TEST_F(FishSpawnerTest, TheShuffledListsFollowTheirRules) {
  const std::vector<int32_t> src{1, 2, 3};
  EXPECT_EQ(spawner->getRandomArray(7, src, false).size(), 9u);  // 1 + 7 / 3 copies
  for (int i = 0; i < 50; ++i) {
    auto list = spawner->getRandomArray(3, src, true);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], 1);
    EXPECT_NE(list[1], 1);
  }
  EXPECT_TRUE(spawner->getRandomArray(5, {}, true).empty());
  EXPECT_TRUE(spawner->getRandomArray(5, {}, false).empty());
}

TEST_F(FishSpawnerTest, AGroupTheHallCannotShowIsSkippedOnceAndThePoolGoesOn) {
  auto* hall = table.theme.Hall(1);
  hall->fish_pools[0].group_list = {99, 1};
  hall->fish_pools[0].randomGroup = {99, 1, 99, 1};
  BusRecorder bus({"8FishData"});
  TriggerManager::Broadcast("StartSpawnFish", TriggerType::Trigger);
  TickSeconds(2.1);
  int small = 0;
  for (auto& r : Records(bus)) {
    if (r->SpawnPoolName == "small") {
      ++small;
      EXPECT_EQ(r->GroupID, 1);
    }
  }
  EXPECT_EQ(small, 2);  // the two good entries of the working list
  EXPECT_EQ(hall->fish_pools[0].group_list, std::vector<int32_t>{1});
}

TEST_F(FishSpawnerTest, FishGroupDestroyLowersItsPoolNeverBelowZero) {
  auto& pools = table.theme.Hall(1)->fish_pools;
  pools[0].now_fish_count = 1;
  TriggerManager::Broadcast("FishGroupDestroy", TriggerType::Trigger, "small");
  TriggerManager::Broadcast("FishGroupDestroy", TriggerType::Trigger, "small");
  TriggerManager::Broadcast("FishGroupDestroy", TriggerType::Trigger, "fish_wave");
  EXPECT_EQ(pools[0].now_fish_count, 0);
}

}  // namespace
}  // namespace fishtest
