// Machine 111's whole spin cycle offline, as the shipped scene plays it: the interface's spin
// press, the local panel, the reels' spin and stop, the presentation and the result chain up to
// "SettlementFinish" and the flow's idle state. The manual clock steps 0.25 s a frame, so the
// presentation's waits cost frames, not time.
// Target: a full cycle at most 2 ms of CPU on one core.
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

  /// One cycle; false when it did not end within 4,000 frames.
  bool Cycle() {
    SlotGameUI::instance()->OnPressSpin();
    app.Tick(0.25);
    for (int frame = 0; frame < 4000; ++frame) {
      if (Idle()) return true;
      app.Tick(0.25);
    }
    return false;
  }
};

void BM_SpinCycleOffline(benchmark::State& state) {
  Session s;
  if (!s.session || !s.flow || !SlotGameUI::instance()) {
    state.SkipWithError("machine 111's scene did not load");
    return;
  }
  const auto before = SlotProcessManager::Instance()->GetCurentResult();
  if (!s.Cycle()) state.SkipWithError("a spin cycle did not end");
  if (SlotProcessManager::Instance()->GetCurentResult() == before) state.SkipWithError("no round was played");
  for (auto _ : state)
    if (!s.Cycle()) {
      state.SkipWithError("a spin cycle did not end");
      break;
    }
}
BENCHMARK(BM_SpinCycleOffline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
