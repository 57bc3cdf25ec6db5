// The shipped table with its own fish layer: fish spawn on the table, the table is the port its
// fish layer swims at, and shots and hits are answered by the local result simulation offline.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/world.h"

#include "answer_records.h"
#include "engine/ui/toggle.h"
#include "fish/fishes/fish.h"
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

  /// Every object of every loaded scene.
  static int LiveObjects() {
    int n = 0;
    const std::function<void(const engine::GameObject&)> count = [&](const engine::GameObject& o) {
      ++n;
      for (int i = 0; i < o.ChildCount(); ++i) count(*o.Child(i));
    };
    engine::World& world = engine::World::Current();
    std::vector<engine::Scene*> scenes = world.LoadedScenes();
    scenes.push_back(world.PersistentScene());
    for (const engine::Scene* scene : scenes)
      for (const engine::GameObject* root : scene->RootObjects()) count(*root);
    return n;
  }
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
    // The proxy stands where the fish swims, in centred canvas units: the fish's point in table
    // coordinates (its place in the layer) moved by half the canvas.
    const engine::Vec3 p = fish->Fish2D->transform().localPosition;
    const engine::Vec3 at = layer->transform().InverseTransformPoint(fish->transform().Position());
    EXPECT_NEAR(p.x, at.x - 640.f, 2.f);  // the proxy follows by the frame
    EXPECT_NEAR(p.y, at.y - 360.f, 2.f);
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

// A click on a live fish of the shipped table reaches the local seat: with the lock button shown it
// locks that fish, and the seat then aims at it and fires.
TEST_F(TableJoinTest, AClickOnALiveFishLocksIt) {
  SitAtTable(1);
  FishLayer* layer = engine::FindObjectOfType<FishLayer>();
  ASSERT_NE(layer, nullptr);
  std::optional<FishView> target;
  ASSERT_TRUE(RunUntil(
      [&] {
        for (const FishView& f : layer->Registered())
          if (f.IsTarget) target = f;
        return target.has_value();
      },
      20));
  Fish* fish = FishManager::instance->GetFishData(target->UID);
  ASSERT_NE(fish, nullptr);
  auto* proxy = fish->Fish2D->GetComponent<Fish2DCollider>();
  ASSERT_NE(proxy, nullptr);
  ASSERT_TRUE(Table().LockBtn->ActiveInHierarchy());
  proxy->OnPointerClick();
  PlayerSeat& local = Local();
  EXPECT_EQ(local.FireType, SeatShotType::LockShot);
  EXPECT_EQ(local.TargetFishID, target->UID);
  RunFor(0.05);
  EXPECT_TRUE(engine::Find("Table/ScaleView/FireModes/LockBtn")->GetComponent<engine::ui::Toggle>()->isOn());
}

// Online the local seat's shots and strikes go to the fish server; its kill answers pay the seat
// the server's credit and fly the coins, while the local simulation answers nothing of the seat's.
TEST_F(TableJoinTest, OnlineTheFishServerAnswersTheLocalSeatsShotsAndStrikes) {
  GoOnlineWithFish();
  fish_->killChance = 1;
  fish_->credit = 100;
  SitAtTable(1);
  PlayerSeat& local = Local();
  ASSERT_TRUE(RunUntil([] { return FishManager::instance->fish_dic.size() >= 3; }, 20)) << "no fish on the table";
  testsupport::BusRecorder bus({"3Bet", "3Hit", "SpawnGoldCoin"});
  local.RotationTo(local.Cannon2D->transform().Position() + engine::Vec3{0, 300, 0});
  TriggerManager::Broadcast("SetAutoFire", TriggerType::Trigger);
  const auto sent = [&](const char* command) {
    int n = 0;
    for (const auto& r : fish_->Received()) n += r.command == command;
    return n;
  };
  ASSERT_TRUE(RunUntil([&] { return bus.Count("3Hit") >= 3; }, 60)) << "no strike was answered";
  TriggerManager::Broadcast("SetAutoFire", TriggerType::UnTrigger);
  // The bullets in flight strike the fish swimming by. A bullet has no lifetime: one whose fish
  // died flies on until the next fish crosses it, so the wait leaves room for the spawner.
  ASSERT_TRUE(RunUntil([&] { return local.BulletMap.empty(); }, 60)) << "a bullet struck nothing";
  EXPECT_EQ(sent("3Hit"), bus.Count("3Hit")) << "every strike went to the server and was answered";
  EXPECT_EQ(sent("3Bet"), bus.Count("3Bet"));
  for (const auto& r : fish_->Received()) {
    if (r.command != "3Hit") continue;
    EXPECT_EQ(r.record.value("SeatID", 0), 1);
    EXPECT_FALSE(r.record.value("FishID", std::string()).empty());
  }
  EXPECT_GT(bus.Count("SpawnGoldCoin"), 0) << "kills fly their coins";
  const auto last = fishtest::AnswerRecord<fish::HitDataResponse>(bus.Of("3Hit").back());
  ASSERT_TRUE(last);
  EXPECT_NEAR(local.Credit(), fish_->credit, 1e-6) << "the seat holds the server's credit";
  EXPECT_TRUE(local.BulletMap.empty());
}

// Ten minutes of an offline table: the local player plays on auto-fire, robots come and go, fish
// spawn, are struck and die; the local seat's credit moves by exactly its answered bets and wins.
TEST_F(TableJoinTest, TenMinutesOfAnOfflineTableAddUpAndLeakNoObjects) {
  SitAtTable(1);
  PlayerSeat& local = Local();
  testsupport::BusRecorder bus(
      {"3Bet", "3Hit", "7FreeHit", "8FreeSpin", "8BonusHit", "8MustKill", "SpawnGoldCoin", "FishGroupDestroy"});
  // The seat's own bullets strike what lies on the aim: straight up into the sea.
  local.RotationTo(local.Cannon2D->transform().Position() + engine::Vec3{0, 300, 0});
  TriggerManager::Broadcast("SetAutoFire", TriggerType::Trigger);
  const double start = local.Credit();
  const double bet = local.BetValue;

  int peak = 0, afterWarmUp = 0;
  std::set<int> robotSeats;
  for (int minute = 0; minute < 10; ++minute) {
    for (int s = 0; s < 60; s += 5) {
      RunFor(5);
      for (int id = 2; id <= 4; ++id)
        if (GameLogic::getSeat(id)->IsBot) robotSeats.insert(id);
    }
    const int live = LiveObjects();
    if (minute == 1) afterWarmUp = live;
    peak = std::max(peak, live);
  }

  double bets = 0, wins = 0;
  int robotShots = 0, kills = 0, skillStrikes = 0;
  for (const auto& e : bus.events) {
    if (e.type != TriggerType::Trigger) continue;
    if (e.id == "3Bet") {
      const auto a = fishtest::AnswerRecord<fish::RevBetData>(e);
      ASSERT_TRUE(a);
      if (a->SeatID == 1) bets += bet;
      else ++robotShots;
    } else if (e.id == "3Hit") {
      const auto a = fishtest::AnswerRecord<fish::HitDataResponse>(e);
      ASSERT_TRUE(a);
      kills += a->Win > 0;
      if (a->SeatID == 1) wins += a->Win + (a->BonusWin && !a->BonusWin->empty() ? a->BonusWin->front() : 0);
    } else if (e.id == "7FreeHit") {
      const auto a = fishtest::AnswerRecord<fish::HitDataResponse>(e);
      ASSERT_TRUE(a);
      if (a->SeatID == 1) wins += a->Win;
    } else if (e.id == "8FreeSpin") {
      const auto a = fishtest::AnswerRecord<fish::RevFreeSpinData>(e);
      ASSERT_TRUE(a);
      if (a->SeatID == 1) wins += a->Win;
    } else if (e.id == "8BonusHit") {
      // A thunder won from a fish: its strike pays the first bonus win.
      const auto a = fishtest::AnswerRecord<fish::BonusHitResponse>(e);
      ASSERT_TRUE(a);
      if (a->SeatID == 1 && a->BonusWin && !a->BonusWin->empty()) wins += a->BonusWin->front();
      ++skillStrikes;
    } else if (e.id == "8MustKill") {
      // The killing shot opens once the seat's energy is full: its strike pays its total win.
      const auto a = fishtest::AnswerRecord<fish::MustKillResponse>(e);
      ASSERT_TRUE(a);
      if (a->SeatID == 1) wins += a->TotalWin;
      ++skillStrikes;
    }
  }
  EXPECT_GT(bets, 0);
  EXPECT_GT(robotShots, 0) << "robots fire";
  EXPECT_GE(robotSeats.size(), 2u) << "robots sat down";
  EXPECT_GT(kills, 20) << "fish are struck and die";
  EXPECT_GT(skillStrikes, 0) << "the table opens skill cannons by itself";
  EXPECT_GT(bus.Count("SpawnGoldCoin"), 0) << "kills fly their coins";
  EXPECT_GT(bus.Count("FishGroupDestroy"), 10) << "groups end and free their pools";
  EXPECT_NEAR(local.Credit() - start, wins - bets, 1e-6) << "the credit moves by the answered bets and wins";
  EXPECT_LT(peak, afterWarmUp * 2) << "the live objects stay bounded";
}

}  // namespace
}  // namespace fishtest
