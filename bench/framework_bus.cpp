// The two event buses: one broadcast to ten bound listeners (targets: at most 0.5 µs each).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "framework/events/message_manager.h"
#include "framework/events/trigger_manager.h"

namespace {

// Measures one Broadcast per iteration on each of two static buses, with Counter objects as the
// listeners. Both benchmarks keep the same order: bind every counter, broadcast, then unbind while
// the vector still lives, since the callbacks are bound to the addresses of its elements.
struct Counter {
  int64_t hits = 0;
  void OnTrigger(const std::string&, const engine::Boxed&) { ++hits; }
  // The benchmark sends 1, so hits grows by one per call, as in OnTrigger.
  void OnLevel(int level) { hits += level; }
};

void BM_TriggerBusBroadcastTenListeners(benchmark::State& state) {
  // Sized once and not resized later, because growth could move the bound counters.
  std::vector<Counter> counters(10);
  for (Counter& c : counters) TriggerManager::Bind("bench.trigger", TriggerCallBack::Bind(&c, &Counter::OnTrigger), {});
  const std::string parameter = "parameter";
  const engine::Boxed object{7};
  for (auto _ : state) TriggerManager::Broadcast("bench.trigger", TriggerType::Trigger, parameter, object);
  benchmark::DoNotOptimize(counters[9].hits);
  for (Counter& c : counters)
    TriggerManager::UnBind("bench.trigger", TriggerCallBack::Bind(&c, &Counter::OnTrigger), {});
}
BENCHMARK(BM_TriggerBusBroadcastTenListeners);

void BM_TypedBusBroadcastTenListeners(benchmark::State& state) {
  std::vector<Counter> counters(10);
  for (Counter& c : counters)
    KvetCore::MessageManager::AddListener("bench.typed", engine::Callback<int>::Bind(&c, &Counter::OnLevel));
  for (auto _ : state) KvetCore::MessageManager::Broadcast<int>("bench.typed", 1);
  benchmark::DoNotOptimize(counters[9].hits);
  for (Counter& c : counters)
    KvetCore::MessageManager::RemoveListener("bench.typed", engine::Callback<int>::Bind(&c, &Counter::OnLevel));
}
BENCHMARK(BM_TypedBusBroadcastTenListeners);

}  // namespace

BENCHMARK_MAIN();
