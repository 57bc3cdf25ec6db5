/*
 * Builds a running fish layer around a table port that tests can steer through public fields. The
 * port is registered first, then the layer is instantiated inactive, its components are looked up
 * and seeded, and only then is it activated and ticked once. From there a test queues a group,
 * which travels as a broadcast to the layer, and ticks the app until the fish appear. The layer
 * asks the port for time, seats, theme, templates and canvas, so a field changed on the table is
 * what the next query returns. The port is unregistered when the fixture ends.
 */
#pragma once
// A fish table for the fish tests: the client's real registration, the shipped fish, group and
// proxy templates, the sample theme, paths and wave file, and a table port made in the test
// (clock from the manual clock, seats with plain credit rules, the canvas projection).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/registration.h"
#include "engine/clock.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "fish/fishes/fish.h"
#include "fish/fishes/fish_manager.h"
#include "fish/fishes/fish_table_port.h"
#include "fish/fishes/simulation_control.h"
#include "fish/fishes/simulation_fish.h"
#include "fish_fixture.h"

namespace fishtest {

/// A seat with the plain credit rules of an offline table.
class TestSeat : public FishSeatPort {
 public:
  TestSeat(int32_t id, bool local, bool bot) : id_(id), local_(local), bot_(bot) {}
  int32_t SeatID() const override { return id_; }
  bool IsLocal() const override { return local_; }
  bool IsBot() const override { return bot_; }
  bool IsAutoCannons() const override { return autoCannons; }
  int32_t FireType() const override { return fireType; }
  double Credit() const override { return credit; }
  // A credit never goes below zero by this route: setting -5 stores 0.
  void SetCredit(double c) override { credit = c < 0 ? 0 : c; }
  int32_t BetIndex() const override { return betIndex; }
  int32_t BetID() const override { return betId; }
  // Online, the local seat takes the balance given in the answer; in the other cases the win is
  // added to the seat's own credit. With credit 1000, a win of 80 and an answered balance of 500,
  // the result is 500 online for the local seat and 1080 otherwise.
  void updateCreditByKill(const fish::HitDataResponse& k) override {
    ++creditByKill;
    SetCredit(online && local_ ? k.Credit : credit + k.Win);
  }
  void updateOfflineCredit(double win) override { credit += win; }
  void UpdateOneShoot(const fish::HitDataResponse&) override { ++oneShoot; }
  // Seats lie 100 apart in x, so a test can tell whose icon was used. The z of 5 shows whether a
  // receiver keeps or drops the depth.
  engine::Vec3 GoldIconPosition() const override { return {100.f * id_, -300, 5}; }
  std::string SeatName() const override { return "Seat" + std::to_string(id_); }

  double credit = 1000;
  int32_t betIndex = 1;
  int32_t betId = 1;
  int32_t fireType = 0;
  bool autoCannons = false;
  bool online = false;
  // Counts calls rather than money, so a test can see that a kill was credited through the port
  // even if the balance did not change.
  int creditByKill = 0;
  int oneShoot = 0;

 private:
  int32_t id_;
  bool local_, bot_;
};

/// The table port of the tests.
class TestTable : public FishTablePort {
 public:
  // Keeps a reference to the clock, which must therefore outlive the table. A theme that does not
  // parse is replaced by an empty one.
  explicit TestTable(engine::ManualClock& clock) : clock_(clock) {
    auto text = engine::Resources::LoadText("FishGame/FishTheme/FishTheme_Sample");
    EXPECT_TRUE(text.has_value());
    theme = FishMachineModel::Parse(*text).value_or(FishMachineModel{});
    // One seat of each kind: the local player, a robot and another player.
    seats[1] = std::make_unique<TestSeat>(1, true, false);
    seats[2] = std::make_unique<TestSeat>(2, false, true);
    seats[3] = std::make_unique<TestSeat>(3, false, false);
  }
  // Whole seconds, rounded down by the integer division: 1999 ms gives 1. Path start and end times
  // use this unit.
  int64_t Timestamp() const override { return clock_.WallMillis() / 1000; }
  int64_t CurrentTimeMillis() const override { return clock_.WallMillis(); }
  bool Online() const override { return online; }
  int64_t TimeOffset() const override { return offset; }
  bool IsReverse() const override { return reverse; }
  int32_t PavilionId() const override { return 1; }
  int32_t PavilionMode() const override { return 0; }
  bool IsBonusGameOpen() const override { return bonusOpen; }
  // An unknown id gives null, so a caller can ask about a seat that is not there.
  FishSeatPort* GetSeat(int32_t id) override {
    auto it = seats.find(id);
    return it == seats.end() ? nullptr : it->second.get();
  }
  FishSeatPort* GetLocalSeat() override { return seats[1].get(); }
  fishes::ThemeRecords& Theme() override { return theme; }
  // Looks up by bet id, not by position in a list, and gives no value for an unknown id.
  std::optional<double> GetBetNum(int32_t id) override {
    auto it = theme.game_model.bet_dic.find(id);
    if (it == theme.game_model.bet_dic.end()) return std::nullopt;
    return it->second;
  }
  // Hall 1 scales by 0.1, which makes a fish with base odds 150 worth 15 in the HP-bar tests.
  float GetSenceValue(int32_t hall) override { return hall == 1 ? 0.1f : 0.f; }
  const engine::Path* GetPath(int32_t id) override { return fishes::DefaultPath(id); }
  // The HP-bar table needs other fish prefabs for the same ids; the group templates are shared by
  // both tables.
  std::string FishTemplate(int32_t id) override {
    return hpBars ? fishes::DefaultFishF3Template(id) : fishes::DefaultFishTemplate(id);
  }
  std::string GroupTemplate(int32_t id) override { return fishes::DefaultGroupTemplate(id); }
  // Moves the origin from the corner to the middle of a 1280 x 720 canvas and drops the depth:
  // world (1280, 360) becomes (640, 0), exactly on the right edge.
  engine::Vec3 WorldToCanvasPoint(engine::Vec3 w) const override { return {w.x - 640.f, w.y - 360.f, 0}; }
  engine::Vec2 CanvasHalfSize() const override { return half; }
  float CanvasScaleX() const override { return canvasScaleX; }

  // For ids 1 to 3 only: the result is dereferenced without a check, unlike GetSeat.
  TestSeat& Seat(int32_t id) { return *seats[id]; }

  fishes::ThemeRecords theme;
  std::map<int32_t, std::unique_ptr<TestSeat>> seats;
  bool online = false, reverse = false, bonusOpen = false, hpBars = false;
  int64_t offset = 0;
  engine::Vec2 half{640, 360};
  float canvasScaleX = 1;

 private:
  engine::ManualClock& clock_;
};

/// A table's fish layer from its shipped template (registry with its roots and pools, spawner,
/// simulation), seeded, on the test's table port.
class FishesTest : public FishTest {
 protected:
  // The clock comes from the base class, which is built before the table member that refers to it.
  FishesTest() : FishesTest("FishGame/FishTable/FishLayer", false) {}
  /// The fish layer of another template (the HP-bar table's, with its fish templates).
  FishesTest(const char* layerTemplate, bool hpBars) : table(clock) {
    varemo::RegisterAllTypes();
    engine::Random::InitState(7);
    table.hpBars = hpBars;
    SetFishTablePort(&table);
    // Instantiated inactive so that the port and both seeds are in place before the components
    // start; starting them earlier would let them run with other seeds.
    layer = engine::InstantiateInactive(engine::TemplateRef(layerTemplate));
    EXPECT_NE(layer, nullptr);
    for (int i = 0; i < 3; ++i) roots.push_back(&layer->transform().Find("FishRoot" + std::to_string(i))->gameObject());
    pool = &layer->transform().Find("FishPool")->gameObject();
    pool2D = &layer->transform().Find("FishPool_2D")->gameObject();
    registry = layer->GetComponent<FishManager>();
    spawner = layer->GetComponent<Simulation_Fish>();
    sim = layer->GetComponent<Simulation_Control>();
    spawner->seed = 11;
    sim->seed = 5;
    layer->SetActive(true);
    app.Tick();
  }
  // The port is a plain pointer to a member of this fixture, so it is cleared before that member
  // is destroyed.
  ~FishesTest() override { SetFishTablePort(nullptr); }

  /// Queues a group as the spawner would.
  void Queue(int32_t group, int32_t path, int64_t start, int64_t end, std::vector<std::string> ids,
             const std::string& poolName = "small") {
    // One fish is made for each id given, so the list's length sets the size of the group whatever
    // the theme says. Nothing appears until the app ticks.
    auto d = std::make_shared<FishData>();
    d->GroupID = group;
    d->PathID = path;
    d->PathStartTime = start;
    d->PathEndTime = end;
    d->SpawnPoolName = poolName;
    // An id the theme lacks throws here and fails the test at once.
    const auto& g = table.theme.fish_group_dic.at(group);
    for (size_t i = 0; i < ids.size(); ++i) {
      FishModelData m;
      // Types repeat in turn: five ids over a list of two types take entries 0, 1, 0, 1, 0.
      m.TypeID = g.fish_id_list[i % g.fish_id_list.size()];
      m.FishID = ids[i];
      for (int32_t o : table.theme.fish_model_dic.at(m.TypeID).odds) m.Odds.push_back(std::to_string(o));
      m.IsAnnounce = table.theme.fish_model_dic.at(m.TypeID).is_announce;
      d->Fishmodeldata.push_back(m);
    }
    TriggerManager::Broadcast("8FishData", TriggerType::Trigger, {}, engine::Boxed(d));
  }
  int64_t Now() const { return table.Timestamp(); }
  std::vector<FishGroup*> Groups() {
    std::vector<FishGroup*> out;
    for (auto* r : roots) {
      for (int i = 0; i < r->ChildCount(); ++i) {
        // A destroyed group can still hang under its root until the engine removes it, so groups
        // marked for destruction are left out.
        if (auto* g = r->Child(i)->GetComponent<FishGroup>(); g && !r->Child(i)->IsPendingDestroy()) out.push_back(g);
      }
    }
    return out;
  }

  TestTable table;
  // These pointers refer to objects inside the layer and do not own them.
  std::vector<engine::GameObject*> roots;
  engine::GameObject* pool = nullptr;
  engine::GameObject* pool2D = nullptr;
  engine::GameObject* layer = nullptr;
  FishManager* registry = nullptr;
  Simulation_Fish* spawner = nullptr;
  Simulation_Control* sim = nullptr;
};

}  // namespace fishtest
