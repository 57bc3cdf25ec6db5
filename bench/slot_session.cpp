// Machine 111's whole spin cycle offline, as the shipped scene plays it: the interface's spin
// press, the local panel, the reels' spin and stop, the presentation and the result chain up to
// "SettlementFinish" and the flow's idle state. The manual clock steps 0.25 s a frame, so the
// presentation's waits cost frames, not time.
// Target: a full cycle at most 2 ms of CPU on one core. A second benchmark plays the cycle at
// 60 frames a second and reports the cost of one frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "fish/fish_types.h"
#include "framework/assets/content_types.h"
#include "framework/flow/boot_types.h"
#include "framework/ui/component_types.h"
#include "framework/ui/ui_service_types.h"
#include "lobby/lobby_types.h"
#include "net/net_types.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/slot_types.h"
#include "slot/ui/slot_game_ui.h"

namespace {

std::filesystem::path AssetsDir() {
  if (const char* env = std::getenv("VAREMO_ASSETS_DIR")) return env;
  if (std::filesystem::exists("assets/catalog.json")) return "assets";
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
}

struct Session {
  engine::ManualClock clock;
  engine::Application app{&clock};
  SlotGameManager* session = nullptr;
  engine::Animator* flow = nullptr;

  Session() {
    engine::log::SetEnabled(false);
    engine::Resources::SetRoot(AssetsDir());
    RegisterComponentLibraryTypes();
    engine::RegisterPhysics2DComponents(engine::ComponentRegistry::Instance());
    RegisterInterfaceServiceTypes();
    RegisterContentTypes();
    RegisterBootTypes();
    RegisterNetTypes();
    RegisterLobbyBasics();
    RegisterSlotBasics();
    RegisterFishTypes();
    GameModeStack::Clear();
    SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(111)));
    engine::SceneData::LoadScene("Slot_111");
    app.RunFrames(5);
    session = SlotGameManager::Instance();
    flow = session ? session->slotGameFlow.Get() : nullptr;
    if (engine::GameObject* levels = engine::Find("UISlotBetLevel")) levels->SetActive(false);
    engine::Random::InitState(5);
  }

  bool Idle() const {
    return flow->GetCurrentAnimatorStateInfo(0).IsName("Idle") && !session->isSpining &&
           !session->SettlementPending() && !SlotProcessManager::Instance()->IsRunning();
  }

  /// One cycle stepping `step` seconds a frame; the frames it ran, or -1 when it did not end
  /// within `limit` frames.
  long Cycle(double step = 0.25, long limit = 4000) {
    SlotGameUI::instance()->OnPressSpin();
    app.Tick(step);
    for (long frame = 1; frame <= limit; ++frame) {
      if (Idle()) return frame;
      app.Tick(step);
    }
    return -1;
  }
};

void BM_SpinCycleOffline(benchmark::State& state) {
  Session s;
  if (!s.session || !s.flow || !SlotGameUI::instance()) {
    state.SkipWithError("machine 111's scene did not load");
    return;
  }
  const auto before = SlotProcessManager::Instance()->GetCurentResult();
  if (s.Cycle() < 0) state.SkipWithError("a spin cycle did not end");
  if (SlotProcessManager::Instance()->GetCurentResult() == before) state.SkipWithError("no round was played");
  for (auto _ : state)
    if (s.Cycle() < 0) {
      state.SkipWithError("a spin cycle did not end");
      break;
    }
}
BENCHMARK(BM_SpinCycleOffline)->Unit(benchmark::kMillisecond);

// The same cycle as a player's screen runs it: one frame every 1/60 s, so the reels' spin, the
// presentation's waits and the count-ups take their real number of frames. The figure is the
// cost of one frame, averaged over every frame of the cycles run (target: at most 8 us).
void BM_SpinCycle60FpsPerFrame(benchmark::State& state) {
  Session s;
  if (!s.session || !s.flow || !SlotGameUI::instance()) {
    state.SkipWithError("machine 111's scene did not load");
    return;
  }
  constexpr double kStep = 1.0 / 60.0;
  constexpr long kLimit = 60 * 120;  // two minutes of frames
  if (s.Cycle(kStep, kLimit) < 0) state.SkipWithError("a spin cycle did not end");
  long frames = 0, cycles = 0;
  for (auto _ : state) {
    const long n = s.Cycle(kStep, kLimit);
    if (n < 0) {
      state.SkipWithError("a spin cycle did not end");
      break;
    }
    frames += n;
    ++cycles;
  }
  if (frames > 0) {
    state.counters["frames/cycle"] = static_cast<double>(frames) / static_cast<double>(cycles);
    // Seconds per frame: the cycle's time divided by its frames.
    state.counters["per frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
}
BENCHMARK(BM_SpinCycle60FpsPerFrame)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
