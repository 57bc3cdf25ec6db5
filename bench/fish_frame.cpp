// One frame of a fish table: 300 fish in 60 groups of five swimming the shipped paths with their
// canvas proxies, 100 bullets bouncing across the canvas, every bullet touching a proxy reporting
// the hit to the local result simulation, whose answer the registry applies (target: at most
// 0.3 ms per frame on one core). The table is the shipped fish layer template. Logging off.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "fish/fish_types.h"
#include "fish/fishes/fish_manager.h"
#include "fish/fishes/fish_table_port.h"
#include "fish/fishes/simulation_control.h"
#include "framework/events/trigger_manager.h"
#include "framework/framework_types.h"

namespace {

class BenchSeat : public FishSeatPort {
 public:
  int32_t SeatID() const override { return 2; }
  bool IsLocal() const override { return false; }
  bool IsBot() const override { return true; }
  bool IsAutoCannons() const override { return false; }
  int32_t FireType() const override { return 0; }
  double Credit() const override { return credit; }
  void SetCredit(double c) override { credit = c; }
  int32_t BetIndex() const override { return 1; }
  int32_t BetID() const override { return 1; }
  void updateCreditByKill(const fish::HitDataResponse& k) override { credit += k.Win; }
  void updateOfflineCredit(double w) override { credit += w; }
  void UpdateOneShoot(const fish::HitDataResponse&) override {}
  engine::Vec3 GoldIconPosition() const override { return {0, -300, 0}; }
  std::string SeatName() const override { return "Seat2"; }
  double credit = 1e9;
};

class BenchTable : public FishTablePort {
 public:
  explicit BenchTable(engine::ManualClock& c) : clock_(c) {
    theme = *FishMachineModel::Parse(*engine::Resources::LoadText("FishGame/FishTheme/FishTheme_Sample"));
  }
  int64_t Timestamp() const override { return clock_.WallMillis() / 1000; }
  int64_t CurrentTimeMillis() const override { return clock_.WallMillis(); }
  bool Online() const override { return false; }
  int64_t TimeOffset() const override { return 0; }
  bool IsReverse() const override { return false; }
  int32_t PavilionId() const override { return 1; }
  int32_t PavilionMode() const override { return 0; }
  bool IsBonusGameOpen() const override { return false; }
  FishSeatPort* GetSeat(int32_t id) override { return id == 2 ? &seat : nullptr; }
  FishSeatPort* GetLocalSeat() override { return nullptr; }
  fishes::ThemeRecords& Theme() override { return theme; }
  std::optional<double> GetBetNum(int32_t) override { return 1.0; }
  float GetSenceValue(int32_t) override { return 0.1f; }
  const engine::Path* GetPath(int32_t id) override { return fishes::DefaultPath(id); }
  std::string FishTemplate(int32_t id) override { return fishes::DefaultFishTemplate(id); }
  std::string GroupTemplate(int32_t id) override { return fishes::DefaultGroupTemplate(id); }
  engine::Vec3 WorldToCanvasPoint(engine::Vec3 w) const override { return {w.x - 640.f, w.y - 360.f, 0}; }
  engine::Vec2 CanvasHalfSize() const override { return {640, 360}; }
  float CanvasScaleX() const override { return 1; }
  fishes::ThemeRecords theme;
  BenchSeat seat;

 private:
  engine::ManualClock& clock_;
};

/// A bouncing bullet that reports the fish it touches.
class BenchBullet : public engine::Component {
 public:
  engine::Vec3 velocity{};
  void Update() override {
    engine::Vec3 p = transform().localPosition + velocity * (1.f / 60.f);
    if (p.x < -640 || p.x > 640) velocity.x = -velocity.x;
    if (p.y < -360 || p.y > 360) velocity.y = -velocity.y;
    transform().localPosition = p;
  }
  void OnTriggerEnter2D(engine::Collider2D& other) override {
    auto* proxy = other.gameObject().GetComponent<Fish2DCollider>();
    if (!proxy || !proxy->fish || !Simulation_Control::Instance) return;
    fish::HitDataRequest h;
    h.SeatID = 2;
    h.BetIndex = 1;
    h.FishID = proxy->fish->UID;
    Simulation_Control::Instance->Hit(h);
  }
};

const char* AssetsDir() {
  const char* env = std::getenv("VAREMO_ASSETS_DIR");
  return env ? env : "assets";
}

void BM_FishTable300Fish100Bullets(benchmark::State& state) {
  engine::log::SetEnabled(false);
  engine::Resources::SetRoot(AssetsDir());
  RegisterFrameworkTypes();
  engine::RegisterPhysics2DComponents(engine::ComponentRegistry::Instance());
  RegisterFishTypes();
  engine::ComponentRegistry::Instance().Register<BenchBullet>("BenchBullet");
  TriggerManager::BindedTriggers().clear();
  engine::ManualClock clock;
  engine::Application app(&clock);
  BenchTable table(clock);
  SetFishTablePort(&table);
  engine::GameObject* root = engine::Instantiate(engine::TemplateRef("FishGame/FishTable/FishLayer"));
  auto* registry = root->GetComponent<FishManager>();
  engine::GameObject* canvas = registry->FishPool_2D.Get();
  auto* sim = root->GetComponent<Simulation_Control>();
  sim->RTP = 0;  // hits are answered and applied, the fish stay for the next frame
  app.Tick();
  const int64_t now = table.Timestamp();
  int id = 0;
  for (int g = 0; g < 60; ++g) {
    auto d = std::make_shared<FishData>();
    d->GroupID = 1;
    d->PathID = 1 + g % 6;
    d->PathStartTime = now - (g / 6) * 54;  // ten groups a path, spread along it
    d->PathEndTime = d->PathStartTime + 600;
    for (int i = 0; i < 5; ++i) d->Fishmodeldata.push_back({10001, {"2"}, false, std::to_string(++id)});
    TriggerManager::Broadcast("8FishData", TriggerType::Trigger, {}, engine::Boxed(d));
  }
  for (int i = 0; i < 100; ++i) {
    engine::GameObject* b = engine::GameObject::Create("bullet", &canvas->transform());
    b->transform().localPosition = {-600.f + 12.f * i, -340.f + 6.8f * i, 0};
    b->AddComponent<BenchBullet>()->velocity = {(i % 2 ? 1.f : -1.f) * 800.f * 0.6f, (i % 3 ? 1.f : -1.f) * 480.f};
    auto* c = b->AddComponent<engine::CircleCollider2D>();
    c->SetRadius(8);
    c->SetTrigger(true);
  }
  for (int i = 0; i < 30; ++i) app.Tick();
  if (registry->fish_dic.size() != 300) state.SkipWithError("the table does not hold 300 fish");
  for (auto _ : state) app.Tick();
  state.counters["fish"] = static_cast<double>(registry->fish_dic.size());
  state.counters["hits"] =
      benchmark::Counter(static_cast<double>(sim->transaction_count), benchmark::Counter::kAvgIterations);
  SetFishTablePort(nullptr);
}
// 2,000 frames: 33 s of table time, within the life of every group.
BENCHMARK(BM_FishTable300Fish100Bullets)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
