// Cost of one broadcast through a Multicast to 10 bound member callbacks (target: <= 0.5 us),
// plus the cost with Trackable targets (the liveness check) and of bind/unbind churn.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/delegate.h"

namespace {

struct Listener {
  int sum = 0;
  void On(const std::string& parameter, int value) { sum += value + static_cast<int>(parameter.size()); }
};

// Has the same body as Listener, so a difference between the two timings comes from the Trackable
// base.
struct TrackedListener : engine::Trackable {
  int sum = 0;
  void On(const std::string& parameter, int value) { sum += value + static_cast<int>(parameter.size()); }
};

using Cb = engine::Callback<const std::string&, int>;

template <class L>
void InvokeTen(benchmark::State& state) {
  // Sized once, before binding: the callbacks point at the elements, so growing the vector later
  // would leave them dangling.
  std::vector<L> listeners(10);
  engine::Multicast<const std::string&, int> list;
  for (L& l : listeners) list.Add(Cb::Bind(&l, &L::On));
  // Built outside the timed loop. Its 18 characters plus the value 1 add 19 to each listener's sum
  // per broadcast.
  const std::string parameter = "UpdateUIPlayerInfo";
  for (auto _ : state) {
    list.Invoke(parameter, 1);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(listeners[0].sum);
}

void BM_MulticastInvoke10Plain(benchmark::State& state) { InvokeTen<Listener>(state); }
void BM_MulticastInvoke10Trackable(benchmark::State& state) { InvokeTen<TrackedListener>(state); }

void BM_MulticastAddRemove(benchmark::State& state) {
  std::vector<TrackedListener> listeners(10);
  engine::Multicast<const std::string&, int> list;
  for (TrackedListener& l : listeners) list.Add(Cb::Bind(&l, &TrackedListener::On));
  TrackedListener extra;
  // Each pass goes from ten entries to eleven and back. Remove gets a newly built callback, so it
  // must match by target and method; otherwise the list would grow with every iteration.
  for (auto _ : state) {
    list.Add(Cb::Bind(&extra, &TrackedListener::On));
    list.Remove(Cb::Bind(&extra, &TrackedListener::On));
  }
}

}  // namespace

BENCHMARK(BM_MulticastInvoke10Plain);
BENCHMARK(BM_MulticastInvoke10Trackable);
BENCHMARK(BM_MulticastAddRemove);
BENCHMARK_MAIN();
