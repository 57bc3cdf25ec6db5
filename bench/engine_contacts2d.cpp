// One frame of 2D contacts: 300 trigger circles moving on parametric curves across a 1280x720
// table plus 100 small solid boxes on a grid, every contact heard by a component on each side
// (target: at most 0.3 ms per frame on one core).
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/application.h"
#include "engine/physics2d.h"

namespace {

/// Moves its object along a Lissajous curve, one step a frame.
class Swimmer : public engine::Component {
 public:
  float phase = 0, speed = 0.01f, ax = 600, ay = 330, fx = 1, fy = 2;
  void Update() override {
    phase += speed;
    transform().localPosition =
        engine::Vec3{640 + ax * std::sin(fx * phase), 360 + ay * std::sin(fy * phase + 0.5f), 0};
  }
};

/// Counts what it hears.
class Counter : public engine::Component {
 public:
  static inline long events = 0;
  void OnTriggerEnter2D(engine::Collider2D&) override { ++events; }
  void OnTriggerStay2D(engine::Collider2D&) override { ++events; }
  void OnTriggerExit2D(engine::Collider2D&) override { ++events; }
};

void BM_Contacts300Circles100Boxes(benchmark::State& state) {
  engine::ManualClock clock;
  engine::Application app(&clock);
  engine::GameObject* table = engine::GameObject::Create("table");
  for (int i = 0; i < 300; ++i) {
    auto* o = engine::GameObject::Create("bullet", &table->transform());
    auto* s = o->AddComponent<Swimmer>();
    s->phase = static_cast<float>(i) * 0.37f;
    s->speed = 0.004f + 0.00003f * static_cast<float>(i);
    s->fx = 1.f + static_cast<float>(i % 3);
    s->fy = 1.f + static_cast<float>(i % 5) * 0.5f;
    auto* c = o->AddComponent<engine::CircleCollider2D>();
    c->SetRadius(12);
    c->SetTrigger(true);
    o->AddComponent<Counter>();
  }
  for (int i = 0; i < 100; ++i) {
    auto* o = engine::GameObject::Create("fish", &table->transform());
    o->transform().localPosition =
        engine::Vec3{80.f + 112.f * static_cast<float>(i % 10), 60.f + 66.f * static_cast<float>(i / 10), 0};
    o->AddComponent<engine::BoxCollider2D>()->SetSize({16, 16});
    o->AddComponent<Counter>();
  }
  app.RunFrames(10);
  Counter::events = 0;
  long frames = 0;
  for (auto _ : state) {
    app.Tick(1.0 / 60.0);
    ++frames;
  }
  state.counters["events/frame"] = static_cast<double>(Counter::events) / static_cast<double>(frames);
  state.counters["touching"] = app.world().Contacts2D().TouchingCount();
}
BENCHMARK(BM_Contacts300Circles100Boxes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
