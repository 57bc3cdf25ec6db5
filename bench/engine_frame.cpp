// The engine loop's own costs:
// - one frame with N updating components and N routines waiting on game seconds, N given as the
//   argument (targets: at most 0.5 ms at 10,000; the cost per object at 100,000 at most 1.3
//   times that at 10,000);
// - one frame in which 100 objects with routines are spawned and 100 destroyed among 10,000
//   live ones that each host a routine (target: at most 0.2 ms);
// - world positions read at the bottom of an eight-deep hierarchy, unchanged and after the top
//   moved.
#include <benchmark/benchmark.h>

#include <deque>
#include <vector>

#include "engine/application.h"
#include "engine/object.h"

namespace {

class Spinner : public engine::Component {
 public:
  float angle = 0;
  void Update() override { angle += 0.5f; }
};

class Waiter : public engine::Component {};

engine::Routine WaitLong() { co_await engine::WaitForSeconds{1e9f}; }

void FrameOf(benchmark::State& state, int updates, int routines) {
  engine::ManualClock clock;
  engine::Application app(&clock);
  engine::GameObject* root = engine::GameObject::Create("root");
  for (int i = 0; i < updates; ++i) engine::GameObject::Create("o", &root->transform())->AddComponent<Spinner>();
  auto* w = root->AddComponent<Waiter>();
  for (int i = 0; i < routines; ++i) w->StartCoroutine(WaitLong());
  app.Tick();
  for (auto _ : state) app.Tick(1.0 / 60.0);
  state.counters["per_object"] = benchmark::Counter(
      updates + routines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The two halves of BM_Frame apart.
void BM_FrameUpdatesOnly(benchmark::State& state) { FrameOf(state, static_cast<int>(state.range(0)), 0); }
void BM_FrameRoutinesOnly(benchmark::State& state) { FrameOf(state, 0, static_cast<int>(state.range(0))); }
BENCHMARK(BM_FrameUpdatesOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameRoutinesOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_Frame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  engine::ManualClock clock;
  engine::Application app(&clock);
  engine::GameObject* root = engine::GameObject::Create("root");
  for (int i = 0; i < n; ++i) {
    auto* o = engine::GameObject::Create("o", &root->transform());
    o->AddComponent<Spinner>();
  }
  auto* w = root->AddComponent<Waiter>();
  for (int i = 0; i < n; ++i) w->StartCoroutine(WaitLong());
  app.Tick();
  for (auto _ : state) app.Tick(1.0 / 60.0);
  state.counters["callbacks/frame"] = 2.0 * n;
  state.counters["per_object"] =
      benchmark::Counter(2.0 * n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A fish-table-like churn: the live objects sit in groups of 100 under one table object; every
// frame each of 100 groups loses its oldest member and gains a new one (object, component and
// routine).
void BM_Spawn100Destroy100Among10k(benchmark::State& state) {
  constexpr int kGroups = 100, kPerGroup = 100;
  engine::ManualClock clock;
  engine::Application app(&clock);
  engine::GameObject* table = engine::GameObject::Create("table");
  std::vector<engine::GameObject*> groups;
  std::vector<std::deque<engine::GameObject*>> live(kGroups);
  auto spawn = [&](int g) {
    auto* o = engine::GameObject::Create("fish", &groups[g]->transform());
    o->AddComponent<Waiter>()->StartCoroutine(WaitLong());
    live[g].push_back(o);
  };
  for (int g = 0; g < kGroups; ++g) groups.push_back(engine::GameObject::Create("group", &table->transform()));
  for (int i = 0; i < kPerGroup; ++i)
    for (int g = 0; g < kGroups; ++g) spawn(g);
  app.Tick();
  for (auto _ : state) {
    for (int g = 0; g < kGroups; ++g) {
      engine::Destroy(live[g].front());
      live[g].pop_front();
      spawn(g);
    }
    app.Tick(1.0 / 60.0);
  }
  state.counters["live"] = kGroups * kPerGroup;
}
BENCHMARK(BM_Spawn100Destroy100Among10k)->Unit(benchmark::kMicrosecond);

// The same churn with all 10,000 objects under one parent (removal shifts the sibling list).
void BM_Spawn100Destroy100Among10kOneParent(benchmark::State& state) {
  engine::ManualClock clock;
  engine::Application app(&clock);
  engine::GameObject* table = engine::GameObject::Create("table");
  std::deque<engine::GameObject*> live;
  auto spawn = [&] {
    auto* o = engine::GameObject::Create("fish", &table->transform());
    o->AddComponent<Waiter>()->StartCoroutine(WaitLong());
    live.push_back(o);
  };
  for (int i = 0; i < 10000; ++i) spawn();
  app.Tick();
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      engine::Destroy(live.front());
      live.pop_front();
      spawn();
    }
    app.Tick(1.0 / 60.0);
  }
}
BENCHMARK(BM_Spawn100Destroy100Among10kOneParent)->Unit(benchmark::kMicrosecond);

// World position of the bottom object of an eight-deep chain (rotated and scaled levels).
engine::Transform* Chain(int depth) {
  engine::Transform* t = nullptr;
  for (int i = 0; i < depth; ++i) {
    auto* o = engine::GameObject::Create("level", t);
    o->transform().localPosition = {1.f + i, 2.f, 0};
    o->transform().SetLocalEulerAngles({0, 0, 10.f * i});
    o->transform().localScale = {1.1f, 0.9f, 1};
    t = &o->transform();
  }
  return t;
}

void BM_WorldPositionDepth8(benchmark::State& state) {
  engine::ManualClock clock;
  engine::Application app(&clock);
  engine::Transform* leaf = Chain(8);
  for (auto _ : state) benchmark::DoNotOptimize(leaf->Position());
}
BENCHMARK(BM_WorldPositionDepth8);

void BM_WorldPositionDepth8TopMoved(benchmark::State& state) {
  engine::ManualClock clock;
  engine::Application app(&clock);
  engine::Transform* leaf = Chain(8);
  engine::Transform* top = leaf;
  while (top->Parent()) top = top->Parent();
  float x = 0;
  for (auto _ : state) {
    top->localPosition.x = x += 1.f;
    benchmark::DoNotOptimize(leaf->Position());
  }
}
BENCHMARK(BM_WorldPositionDepth8TopMoved);

}  // namespace

BENCHMARK_MAIN();
