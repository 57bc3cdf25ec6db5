// One frame of the engine loop with 10,000 updating components and 10,000 routines waiting on
// game seconds (target: at most 0.5 ms per frame on one core).
#include <benchmark/benchmark.h>

#include "engine/application.h"
#include "engine/object.h"

namespace {

class Spinner : public engine::Component {
 public:
  float angle = 0;
  void Update() override { angle += 0.5f; }
};

class Waiter : public engine::Component {};

void BM_Frame10kUpdates10kRoutines(benchmark::State& state) {
  engine::ManualClock clock;
  engine::Application app(&clock);
  engine::GameObject* root = engine::GameObject::Create("root");
  for (int i = 0; i < 10000; ++i) {
    auto* o = engine::GameObject::Create("o", &root->transform());
    o->AddComponent<Spinner>();
  }
  auto* w = root->AddComponent<Waiter>();
  for (int i = 0; i < 10000; ++i)
    w->StartCoroutine([]() -> engine::Routine { co_await engine::WaitForSeconds{1e9f}; }());
  app.Tick();
  for (auto _ : state) app.Tick(1.0 / 60.0);
  state.counters["callbacks/frame"] = 20000;
}
BENCHMARK(BM_Frame10kUpdates10kRoutines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
