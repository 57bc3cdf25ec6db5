// Drawing the lobby: the client booted offline to the lobby in this process (real registration,
// composition and assets), then one frame of the lobby's canvases (every image, text and mask)
// and its world objects drawn by the view's software painter into a 1280 x 720 picture.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "app/composition.h"
#include "app/registration.h"
#include "engine/application.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/system_info.h"
#include "engine/view/painter.h"

namespace {

// The client in the lobby, made once for every benchmark of this program.
struct LobbyClient {
  LobbyClient() {
    engine::log::SetConsoleLevel("off");
    engine::SystemInfo::SetScreenSize(1280, 720);
    engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
    engine::PlayerPrefs::DeleteAll();
    varemo::RegisterAllTypes();
    varemo::ComposeClient();
    app = std::make_unique<engine::Application>(&clock);
    if (!engine::SceneData::LoadScene("StartUp")) std::fprintf(stderr, "bench_view: no start-up scene\n");
    // Boot, load the lobby scene, and let its opening animations settle.
    for (int i = 0; i < 60 * 20 && !engine::Find("LobbyCanvas/BottomBar"); ++i) app->Tick(1.0 / 60);
    app->RunFrames(60 * 3);
    if (!engine::Find("LobbyCanvas/BottomBar")) std::fprintf(stderr, "bench_view: the lobby did not open\n");
  }
  engine::ManualClock clock;
  std::unique_ptr<engine::Application> app;
};

LobbyClient& Lobby() {
  static LobbyClient client;
  return client;
}

// One lobby frame drawn, the texts' pictures already made (as in every frame after the first).
void BM_PaintLobby1280x720(benchmark::State& state) {
  Lobby();
  engine::view::Painter painter(1280, 720, VAREMO_ASSETS_DIR);
  if (!painter.Ok()) {
    state.SkipWithError(painter.Error().c_str());
    return;
  }
  painter.Paint();
  for (auto _ : state) {
    painter.Paint();
    benchmark::ClobberMemory();
  }
  const auto& s = painter.Stats();
  state.counters["texts"] = s.texts;
  state.counters["images"] = s.pictures + s.placeholders;
  state.counters["covered"] = s.covered;
}
BENCHMARK(BM_PaintLobby1280x720)->Unit(benchmark::kMillisecond);

// The first frame of a fresh painter: every text's picture rendered from the font.
void BM_PaintLobbyFirstFrame(benchmark::State& state) {
  Lobby();
  for (auto _ : state) {
    engine::view::Painter painter(1280, 720, VAREMO_ASSETS_DIR);
    painter.Paint();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PaintLobbyFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
