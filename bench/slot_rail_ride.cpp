// The Mine rail bonus board: one frame of a ride, the board scrolling under the cart while the
// cart's trigger collider meets the diamonds and lane guards of three rails (engine contacts).
// Target: a frame at most 0.05 ms on one core.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/ui/ui_types.h"
#include "framework/framework_types.h"
#include "framework/ui/component_types.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_utility.h"
#include "slot/slot_types.h"
#include "slot/themes/mine/mine_bonus_game.h"

namespace {

// The shipped assets: $VAREMO_ASSETS_DIR, else assets/ under the current directory, else next to
// this source file.
std::filesystem::path AssetsDir() {
  if (const char* env = std::getenv("VAREMO_ASSETS_DIR")) return env;
  if (std::filesystem::exists("assets/catalog.json")) return "assets";
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
}

void BM_FrameRailRideWithContacts(benchmark::State& state) {
  engine::ManualClock clock;
  engine::Application app(&clock);
  engine::log::SetEnabled(false);
  engine::Resources::SetRoot(AssetsDir());
  RegisterEngineUiTypes();
  engine::RegisterPhysics2DComponents(engine::ComponentRegistry::Instance());
  RegisterFrameworkTypes();
  RegisterComponentLibraryTypes();
  RegisterSlotBasics();
  GameModeStack::Clear();
  SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(113)));
  engine::GameObject* root = engine::Instantiate(engine::TemplateRef("Prefabs/Slot/Themes/Mine/MineBonusGame"));
  auto* board = root ? root->GetComponent<MineBonusGameProcessLayout>() : nullptr;
  if (!board) {
    state.SkipWithError("the board template did not load");
    return;
  }
  // Every ride has a next one: offline picks that always leave one more.
  mine::OfflineStep step;
  step.Panel.assign(12, 1);
  step.award = {30, 25, 20, 15, 20, 25, 25, 20, 60, 15, 25, 30};
  step.BGTimes = 1;
  board->offlineSteps = {step};
  app.RunFrames(2);
  int64_t rides = 0;
  auto* cart = engine::Find("MineCart")->GetComponent<SlotMineBonusPlayer>();
  for (auto _ : state) {
    if (!board->startRun && !board->pending) {
      state.PauseTiming();
      board->SelectRail(static_cast<int32_t>(rides % 3) + 1, 10);
      ++rides;
      state.ResumeTiming();
    }
    app.RunFrames(1);
  }
  state.counters["rides"] = static_cast<double>(rides);
  state.counters["diamonds"] = cart ? cart->collected : 0;
  if (cart && rides > 1 && cart->collected == 0) state.SkipWithError("the cart met no diamonds");
  engine::Destroy(root);
  app.RunFrames(1);
}
BENCHMARK(BM_FrameRailRideWithContacts)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
