// One frame of a fish table: 300 fish in 60 groups of five swimming the shipped paths with their
// canvas proxies, 100 bullets bouncing across the canvas, every bullet touching a proxy reporting
// the hit to the local result simulation, whose answer the registry applies (target: at most
// 0.3 ms per frame on one core). The table is the shipped fish layer template. Logging off.
//
// The same program measures the table's contact step alone (the engine's contact world stepping
// the 400 shapes, its handlers included) against a bare loop over Box2D's dynamic tree that replays
// the very shapes and poses the table's step saw, frame by frame, and reports the same touches
// (target: the table's step within 3 x of the bare loop).
//
// Last, the shipped tables as a player meets them: the whole client booted offline and seated at
// the first hall's table and at the HP-bar table, with their seats, robots, cannons, bullets, nets
// and local simulation, 300 fish kept on the table as kills take them away.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/seated_table.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/prefs.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/system_info.h"
#include "engine/world.h"
#include "fish/fish_events.h"
#include "fish/fish_launch.h"
#include "fish/fish_types.h"
#include "fish/fishes/fish_manager.h"
#include "fish/fishes/fish_table_port.h"
#include "fish/fishes/simulation_control.h"
#include "fish/lobby/lobby_logic.h"
#include "fish/lobby/player_data.h"
#include "fish/net/fish_protocol.h"
#include "fish/table/game_logic.h"
#include "fish/table/player_seat.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_states.h"
#include "framework/framework_types.h"
#include "framework/utility/dont_destroy.h"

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
  static inline long enters = 0;
  engine::Vec3 velocity{};
  void Update() override {
    engine::Vec3 p = transform().localPosition + velocity * (1.f / 60.f);
    if (p.x < -640 || p.x > 640) velocity.x = -velocity.x;
    if (p.y < -360 || p.y > 360) velocity.y = -velocity.y;
    transform().localPosition = p;
  }
  void OnTriggerEnter2D(engine::Collider2D& other) override {
    ++enters;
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

// The shipped fish layer with 300 fish in 60 groups and 100 bouncing bullets, run 30 frames in.
/// Logging off, the assets' root and the component types, before the table's members are made.
struct Registered {
  Registered() {
    engine::log::SetEnabled(false);
    engine::Resources::SetRoot(AssetsDir());
    RegisterFrameworkTypes();
    engine::RegisterPhysics2DComponents(engine::ComponentRegistry::Instance());
    RegisterFishTypes();
    engine::ComponentRegistry::Instance().Register<BenchBullet>("BenchBullet");
  }
};

struct Table {
  Registered registered;
  engine::ManualClock clock;
  engine::Application app{&clock};
  BenchTable port{clock};
  FishManager* registry = nullptr;
  Simulation_Control* sim = nullptr;
  std::vector<engine::CircleCollider2D*> bullets;

  Table() {
    TriggerManager::BindedTriggers().clear();
    SetFishTablePort(&port);
    engine::GameObject* root = engine::Instantiate(engine::TemplateRef("FishGame/FishTable/FishLayer"));
    registry = root->GetComponent<FishManager>();
    engine::GameObject* canvas = registry->FishPool_2D.Get();
    sim = root->GetComponent<Simulation_Control>();
    sim->RTP = 0;  // hits are answered and applied, the fish stay for the next frame
    app.Tick();
    const int64_t now = port.Timestamp();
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
      bullets.push_back(c);
    }
    for (int i = 0; i < 30; ++i) app.Tick();
  }
  ~Table() { SetFishTablePort(nullptr); }
  bool Full() const { return registry->fish_dic.size() == 300; }
};

void BM_FishTable300Fish100Bullets(benchmark::State& state) {
  Table t;
  if (!t.Full()) state.SkipWithError("the table does not hold 300 fish");
  const long hits0 = t.sim->transaction_count;
  for (auto _ : state) t.app.Tick();
  state.counters["fish"] = static_cast<double>(t.registry->fish_dic.size());
  state.counters["hits"] =
      benchmark::Counter(static_cast<double>(t.sim->transaction_count - hits0), benchmark::Counter::kAvgIterations);
}
// 2,000 frames: 33 s of table time, within the life of every group.
BENCHMARK(BM_FishTable300Fish100Bullets)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// ---- the shipped table, as a player sits at it ----

void RunSeatedTable(benchmark::State& state, int hall) {
  benchtable::SeatedClient c(hall);
  if (!c.ok) {
    state.SkipWithError("the table was not reached");
    return;
  }
  const long hits0 = c.sim->transaction_count;
  const long groups0 = c.groups;
  double bullets = 0;
  std::size_t most = 0;
  for (auto _ : state) {
    c.Frame();
    state.PauseTiming();
    bullets += static_cast<double>(c.Bullets());
    most = std::max(most, c.Bullets());
    state.ResumeTiming();
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["fish"] = static_cast<double>(c.registry->fish_dic.size());
  state.counters["bullets"] = bullets / frames;
  // A seat fires at most every 0.25 s and holds at most 20 live bullets, and at most two robots
  // sit with the player: a real table never holds more than 60.
  state.counters["most bullets"] = static_cast<double>(most);
  state.counters["robots"] = c.Robots();
  state.counters["hits"] = static_cast<double>(c.sim->transaction_count - hits0) / frames;
  state.counters["new fish"] = static_cast<double>(c.groups - groups0) * 5 / frames;
}

// The table of the first hall ("Fish_Table").
void BM_SeatedTable300Fish(benchmark::State& state) { RunSeatedTable(state, 1); }
BENCHMARK(BM_SeatedTable300Fish)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The HP-bar table ("F3_Game", the fifth hall).
void BM_SeatedHpBarTable300Fish(benchmark::State& state) { RunSeatedTable(state, 5); }
BENCHMARK(BM_SeatedHpBarTable300Fish)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// ---- the contact step against a bare dynamic-tree loop ----

/// One shape as the contact step saw it: a box (centre, angle, half size) or a circle.
struct ShapePose {
  float x, y, angle, hx, hy;  // a circle has hy < 0 and radius hx
};
/// The poses of every frame the table's contact step ran: bullets first, then the fish proxies.
struct Trace {
  int bullets = 0;
  std::vector<std::vector<ShapePose>> frames;
  double tableEnters = 0;    // per frame
  double tableTouching = 0;  // after the last frame
};
Trace& RecordedTrace() {
  static Trace trace;
  return trace;
}

constexpr int kContactFrames = 2000;

ShapePose PoseOf(const engine::Collider2D& c) {
  const engine::Transform& t = c.transform();
  const engine::Vec3 s = t.LossyScale();
  const engine::Vec3 off = t.Rotation() * engine::Vec3{c.Offset().x * s.x, c.Offset().y * s.y, 0};
  const engine::Vec3 p = t.Position() + off;
  if (const auto* circle = dynamic_cast<const engine::CircleCollider2D*>(&c))
    return {p.x, p.y, 0, circle->Radius() * std::max(std::abs(s.x), std::abs(s.y)), -1};
  const auto* box = static_cast<const engine::BoxCollider2D*>(&c);
  return {p.x, p.y, t.Rotation().EulerAngles().z * 0.017453292f, 0.5f * box->Size().x * std::abs(s.x),
          0.5f * box->Size().y * std::abs(s.y)};
}

// The table's contact step alone, timed from the start of the contacts phase to its end, with
// every shape's pose recorded (untimed) for the bare loop below.
void BM_TableContactStep(benchmark::State& state) {
  Table t;
  if (!t.Full()) state.SkipWithError("the table does not hold 300 fish");
  std::vector<engine::Collider2D*> shapes(t.bullets.begin(), t.bullets.end());
  for (const auto& [id, fish] : t.registry->fish_dic)
    if (const Fish* f = fish.Get())
      if (const engine::GameObject* proxy = f->Fish2D.Get())
        if (auto* box = proxy->GetComponent<engine::BoxCollider2D>()) shapes.push_back(box);
  Trace& trace = RecordedTrace();
  trace = {};
  trace.bullets = static_cast<int>(t.bullets.size());
  using Clock = std::chrono::steady_clock;
  Clock::time_point start;
  double stepSeconds = 0;
  auto before = t.app.world().ConnectHook(engine::Phase::Contacts, [&] {
    std::vector<ShapePose> frame;
    frame.reserve(shapes.size());
    for (const engine::Collider2D* c : shapes) frame.push_back(PoseOf(*c));
    trace.frames.push_back(std::move(frame));
    start = Clock::now();
  });
  auto after = t.app.world().ConnectHook(
      engine::Phase::Animators, [&] { stepSeconds = std::chrono::duration<double>(Clock::now() - start).count(); });
  BenchBullet::enters = 0;
  for (auto _ : state) {
    t.app.Tick();
    state.SetIterationTime(stepSeconds);
  }
  trace.tableEnters = static_cast<double>(BenchBullet::enters) / static_cast<double>(state.iterations());
  trace.tableTouching = t.app.world().Contacts2D().TouchingCount();
  state.counters["shapes"] = static_cast<double>(shapes.size());
  state.counters["enters/frame"] = trace.tableEnters;
  state.counters["touching"] = trace.tableTouching;
}
BENCHMARK(BM_TableContactStep)->Unit(benchmark::kMicrosecond)->Iterations(kContactFrames)->UseManualTime();

/// Counts what the bare loop reports, as the table's handlers are called.
struct Heard {
  long enters = 0, stays = 0, exits = 0;
};

// The bare loop: two Box2D dynamic trees (bullets, fish proxies); each frame every shape is moved
// in its tree, each bullet queries the fish tree with its box, candidates are tested with the exact
// shapes, and the sorted list of touching pairs against the last frame's gives enter, stay and exit.
void BM_BareDynamicTreeSameWork(benchmark::State& state) {
  const Trace& trace = RecordedTrace();
  if (trace.frames.empty()) {
    state.SkipWithError("run BM_TableContactStep first (it records the poses)");
    return;
  }
  const int n = static_cast<int>(trace.frames.front().size());
  const int nb = trace.bullets;
  struct Body {
    b2CircleShape circle;
    b2PolygonShape box;
    b2Transform xf;
    b2AABB aabb;
    b2Vec2 center;
    int proxy = -1;
    bool isCircle = false;
  };
  std::vector<Body> bodies(static_cast<std::size_t>(n));
  b2DynamicTree bulletTree, fishTree;
  std::vector<uint32_t> touching, last;
  Heard heard;
  auto place = [&](Body& b, const ShapePose& p) {
    b.isCircle = p.hy < 0;
    b.center.Set(p.x, p.y);
    if (b.isCircle) {
      b.circle.m_radius = p.hx;
      b.xf.Set(b.center, 0);
      b.aabb.lowerBound.Set(p.x - p.hx, p.y - p.hx);
      b.aabb.upperBound.Set(p.x + p.hx, p.y + p.hx);
    } else {
      b.box.SetAsBox(p.hx, p.hy);
      b.xf.Set(b.center, p.angle);
      b.box.ComputeAABB(&b.aabb, b.xf, 0);
    }
  };
  std::size_t frame = 0;
  for (auto _ : state) {
    const std::vector<ShapePose>& poses = trace.frames[frame];
    frame = (frame + 1) % trace.frames.size();
    for (int i = 0; i < n; ++i) {
      Body& b = bodies[static_cast<std::size_t>(i)];
      const b2Vec2 was = b.center;
      place(b, poses[static_cast<std::size_t>(i)]);
      b2DynamicTree& tree = i < nb ? bulletTree : fishTree;
      if (b.proxy < 0) b.proxy = tree.CreateProxy(b.aabb, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
      else tree.MoveProxy(b.proxy, b.aabb, b.center - was);
    }
    touching.clear();
    for (int i = 0; i < nb; ++i) {
      const Body& bullet = bodies[static_cast<std::size_t>(i)];
      struct Query {
        const std::vector<Body>* bodies;
        const Body* bullet;
        const b2DynamicTree* tree;
        std::vector<uint32_t>* out;
        uint32_t self;
        bool QueryCallback(int32 id) {
          const auto other = static_cast<uint32_t>(reinterpret_cast<intptr_t>(tree->GetUserData(id)));
          const Body& fish = (*bodies)[other];
          if (b2TestOverlap(&bullet->circle, 0, &fish.box, 0, bullet->xf, fish.xf)) out->push_back(self << 16 | other);
          return true;
        }
      } q{&bodies, &bullet, &fishTree, &touching, static_cast<uint32_t>(i)};
      fishTree.Query(&q, bullet.aabb);
    }
    std::sort(touching.begin(), touching.end());
    // Merge against the last frame: in both a stay, only now an enter, only before an exit.
    std::size_t a = 0, b = 0;
    while (a < touching.size() || b < last.size()) {
      if (b == last.size() || (a < touching.size() && touching[a] < last[b])) ++heard.enters, ++a;
      else if (a == touching.size() || last[b] < touching[a]) ++heard.exits, ++b;
      else ++heard.stays, ++a, ++b;
    }
    std::swap(touching, last);
    benchmark::DoNotOptimize(heard);
  }
  state.counters["enters/frame"] = static_cast<double>(heard.enters) / static_cast<double>(state.iterations());
  state.counters["touching"] = static_cast<double>(last.size());
  state.counters["table enters/frame"] = trace.tableEnters;
}
BENCHMARK(BM_BareDynamicTreeSameWork)->Unit(benchmark::kMicrosecond)->Iterations(kContactFrames);

}  // namespace

BENCHMARK_MAIN();
