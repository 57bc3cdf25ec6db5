// Drawing the client's screens: the client booted offline in this process (real registration,
// composition and assets), then one frame of a screen's canvases (every image, text and mask) and
// its world objects drawn by the view's software painter into a 1280 x 720 picture. The screens:
// the lobby, machine 111 entered from its tile, and the first hall's fish table at 300 fish.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/composition.h"
#include "app/registration.h"
#include "bench/seated_table.h"
#include "engine/application.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/system_info.h"
#include "engine/ui/event_system.h"
#include "engine/view/painter.h"
#include "framework/account/player_account_data.h"
#include "lobby/hub/ui_coin_select.h"
#include "lobby/hub/ui_lobby.h"
#include "lobby/rewards/login_gift_opener.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/slot_utility.h"

namespace {

// The client in the lobby, made once for every benchmark of this program.
struct LobbyClient {
  /// `quiet`: the lobby opens without its first-entry pop-ups (the activity page, the day's login
  /// gift), as for a player who has seen them today, so its tiles take the clicks.
  explicit LobbyClient(bool quiet = false) {
    // Logging off (VAREMO_BENCH_LOG set: on, to see why a screen was not reached).
    if (!std::getenv("VAREMO_BENCH_LOG")) engine::log::SetConsoleLevel("off");
    engine::SystemInfo::SetScreenSize(1280, 720);
    engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
    engine::PlayerPrefs::DeleteAll();
    // A client made after another in this process boots as a fresh process does.
    Zolv::Varemo::GameFlow::LogoState::fristLogin = true;
    const_cast<std::vector<std::string>&>(DontDestroyHelper::ContainInstance()).clear();
    TriggerManager::BindedTriggers().clear();
    varemo::RegisterAllTypes();
    varemo::ComposeClient();
    if (quiet) {
      UILobby::_isFristLoginIn = false;
      // The day's login gift counts as seen once the boot reaches the lobby (it clears the
      // preferences on its way).
      TriggerManager::Bind("LoadingLobby", TriggerCallBack::From([](const std::string&, const engine::Boxed&) {
                             engine::PlayerPrefs::SetString(LoginGiftOpener::kLastDayKey,
                                                            std::to_string(LoginGiftOpener::Today()));
                           }),
                           {});
    }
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

std::unique_ptr<LobbyClient>& LobbyHolder() {
  static std::unique_ptr<LobbyClient> client;
  return client;
}
LobbyClient& Lobby() {
  if (!LobbyHolder()) LobbyHolder() = std::make_unique<LobbyClient>();
  return *LobbyHolder();
}

/// Runs the lobby client's frames until `done` holds or `seconds` of game time have passed.
bool RunUntil(LobbyClient& c, const std::function<bool()>& done, double seconds) {
  for (double t = 0; t < seconds; t += 1.0 / 60) {
    if (done()) return true;
    c.app->Tick(1.0 / 60);
  }
  return done();
}

// Machine 111 entered from the lobby as a player does: its tile, the gold coin in the currency
// chooser, confirm; the bet-level panel the machine opens at entry closed with its close button.
// Offline, so the machine plays against its local panel. Returns whether the machine is on screen.
bool Failed(const char* why) {
  std::fprintf(stdout, "bench_view: machine 111 not entered: %s\n", why);
  std::fflush(stdout);
  return false;
}
bool EnterMachine111() {
  static int entered = -1;
  if (entered >= 0) return entered == 1;
  LobbyHolder().reset();
  LobbyHolder() = std::make_unique<LobbyClient>(true);
  LobbyClient& c = *LobbyHolder();
  auto runFor = [&c](double seconds) {
    RunUntil(
        c, [] { return false; }, seconds);
  };
  auto chooserOpen = [] { return UICoinSelect::Instance.Get() && UICoinSelect::Instance.Get()->IsOpen(); };
  auto closeButton = [] {
    engine::GameObject* p = engine::Find("UISlotBetLevel/Panel/ButtonClose");
    return p && p->ActiveInHierarchy();
  };
  entered = 0;
  const std::string tile = "LobbyCanvas/GameList/Tiles/GameSelect_111";
  if (!RunUntil(
          c, [&] { return engine::Find(tile) != nullptr; }, 30))
    return Failed("no tile");
  // Offline the account holds no coins (no server to say otherwise): give it a player's balance.
  Zolv::Varemo::DataStructure::PlayerAccountData::UpdateBalance(100000, 100000);
  runFor(1);
  engine::ui::PointerInput::ClickOn(tile);
  if (!RunUntil(c, chooserOpen, 2)) return Failed("the currency chooser did not open");
  runFor(0.5);
  engine::ui::PointerInput::ClickOn("CoinSelect/Panel/Gold");
  runFor(0.5);
  engine::ui::PointerInput::ClickOn("CoinSelect/Panel/Confirm");
  if (!RunUntil(
          c, [] { return SlotGameManager::Instance() != nullptr; }, 20))
    return Failed("no machine scene");
  if (!RunUntil(c, closeButton, 10)) return Failed("no bet-level panel");
  runFor(0.5);
  engine::ui::PointerInput::ClickOn("UISlotBetLevel/Panel/ButtonClose");
  runFor(2);
  entered = 1;
  return true;
}

void PaintFrames(benchmark::State& state) {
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

// One lobby frame drawn, the texts' pictures already made (as in every frame after the first).
void BM_PaintLobby1280x720(benchmark::State& state) {
  Lobby();
  PaintFrames(state);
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

// One frame of machine 111 after entry (reels at rest, its interface, the lobby's top bar), the
// texts' pictures already made.
void BM_PaintMachine111AfterEntry1280x720(benchmark::State& state) {
  if (!EnterMachine111()) {
    state.SkipWithError("machine 111 was not entered from its tile");
    return;
  }
  PaintFrames(state);
}
BENCHMARK(BM_PaintMachine111AfterEntry1280x720)->Unit(benchmark::kMillisecond);

// The first frame of machine 111's screen in a fresh painter.
void BM_PaintMachine111FirstFrame(benchmark::State& state) {
  if (!EnterMachine111()) {
    state.SkipWithError("machine 111 was not entered from its tile");
    return;
  }
  for (auto _ : state) {
    engine::view::Painter painter(1280, 720, VAREMO_ASSETS_DIR);
    painter.Paint();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PaintMachine111FirstFrame)->Unit(benchmark::kMillisecond);

// One frame of the first hall's fish table with 300 fish, its seats firing (a fresh client seated
// at the table, the lobby's client gone), the table running a frame between paints (untimed).
void BM_PaintFishTable300Fish1280x720(benchmark::State& state) {
  LobbyHolder().reset();
  SlotUtility::ClearCurrentSlotConfig();
  benchtable::SeatedClient c(1);
  if (!c.ok) {
    state.SkipWithError("the table was not reached");
    return;
  }
  engine::view::Painter painter(1280, 720, VAREMO_ASSETS_DIR);
  if (!painter.Ok()) {
    state.SkipWithError(painter.Error().c_str());
    return;
  }
  painter.Paint();
  for (auto _ : state) {
    state.PauseTiming();
    c.Frame();
    state.ResumeTiming();
    painter.Paint();
    benchmark::ClobberMemory();
  }
  const auto& s = painter.Stats();
  state.counters["fish"] = static_cast<double>(c.registry->fish_dic.size());
  state.counters["images"] = s.pictures + s.placeholders;
  state.counters["covered"] = s.covered;
}
BENCHMARK(BM_PaintFishTable300Fish1280x720)->Unit(benchmark::kMillisecond);

}  // namespace

// The clients go before the program's statics do.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  LobbyHolder().reset();
  SlotUtility::ClearCurrentSlotConfig();
  benchmark::Shutdown();
  return 0;
}
