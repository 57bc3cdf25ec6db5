// One frame of the engine loop with 1,000 running tweens on 1,000 objects: local moves, scales,
// rotations and canvas-group fades with easing and endless yoyo loops (target: at most 0.1 ms
// per frame on one core). The empty-frame figure is the loop's own cost without tweens.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/application.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui/canvas_group.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counts heap allocations, so the benchmark shows that running tweens allocate nothing per frame.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

void BM_Frame1kTweens(benchmark::State& state) {
  engine::ManualClock clock;
  engine::Application app(&clock);
  engine::GameObject* root = engine::GameObject::Create("root");
  for (int i = 0; i < 1000; ++i) {
    auto* o = engine::GameObject::Create("o", &root->transform());
    engine::Transform& t = o->transform();
    engine::Tween tw;
    switch (i % 4) {
      case 0: tw = engine::tween::MoveLocal(t, {100, 50, 0}, 1.5f).SetEase(engine::Ease::OutBack); break;
      case 1: tw = engine::tween::Scale(t, {2, 2, 2}, 0.7f).SetEase(engine::Ease::InOutSine); break;
      case 2: tw = engine::tween::RotateLocal(t, {0, 0, 90}, 1.1f).SetEase(engine::Ease::OutBounce); break;
      default: tw = engine::tween::Fade(*o->AddComponent<engine::ui::CanvasGroup>(), 0, 0.9f); break;
    }
    tw.SetLoops(-1, engine::LoopType::Yoyo).OnUpdate([] {});
  }
  app.Tick();
  const long before = g_allocations.load();
  for (auto _ : state) app.Tick(1.0 / 60.0);
  state.counters["tweens"] = app.world().Tweens().Count();
  state.counters["allocs/frame"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Frame1kTweens)->Unit(benchmark::kMicrosecond);

void BM_FrameEmpty(benchmark::State& state) {
  engine::ManualClock clock;
  engine::Application app(&clock);
  for (int i = 0; i < 1000; ++i) engine::GameObject::Create("o");
  app.Tick();
  for (auto _ : state) app.Tick(1.0 / 60.0);
}
BENCHMARK(BM_FrameEmpty)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
