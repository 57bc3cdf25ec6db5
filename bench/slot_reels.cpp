// Machine 111's reels: one frame with its five reels spinning (15 visible cells, 45 in all), and the
// construction of its reel set from the configuration and the templates.
// Targets: a frame at most 0.1 ms, a construction at most 2 ms, on one core.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/ui/ui_types.h"
#include "framework/framework_types.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/slot_types.h"

namespace {

// The shipped assets: $VAREMO_ASSETS_DIR, else assets/ under the current directory (the tree's
// root, as bench/README.md runs the programs), else next to this source file.
std::filesystem::path AssetsDir() {
  if (const char* env = std::getenv("VAREMO_ASSETS_DIR")) return env;
  if (std::filesystem::exists("assets/catalog.json")) return "assets";
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
}

struct Machine {
  engine::ManualClock clock;
  engine::Application app{&clock};
  Machine() {
    engine::log::SetEnabled(false);
    engine::Resources::SetRoot(AssetsDir());
    RegisterEngineUiTypes();
    RegisterFrameworkTypes();
    RegisterSlotBasics();
    GameModeStack::Clear();
    GameModeStack::AddGameState(CurrentSlotGameType::InMG);
    SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(111)));
  }
};

void BM_FrameFiveSpinningReels(benchmark::State& state) {
  Machine m;
  engine::GameObject* root = engine::Instantiate(engine::TemplateRef("Prefabs/Slot/Reels_111"));
  m.app.RunFrames(2);
  auto* control = root->GetComponent<SlotReelControl>();
  BetResultData result;
  result.Panel = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6};
  control->SetWhellData(result);
  control->Spin();
  m.app.RunFrames(60);
  int rolling = 0;
  for (auto& reel : control->reelList) rolling += reel->_reelType == ReelType::Rolling ? 1 : 0;
  if (rolling != 5) state.SkipWithError("the reels are not spinning");
  for (auto _ : state) m.app.RunFrames(1);
  state.counters["reels"] = rolling;
  engine::Destroy(root);
  m.app.RunFrames(1);
}
BENCHMARK(BM_FrameFiveSpinningReels)->Unit(benchmark::kMicrosecond);

void BM_BuildReels111(benchmark::State& state) {
  Machine m;
  engine::TemplateRef reels("Prefabs/Slot/Reels_111");
  for (auto _ : state) {
    engine::GameObject* root = engine::Instantiate(reels);
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    engine::Destroy(root);
    m.app.RunFrames(1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildReels111)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
