// varemo: the game client's executable. Loads the assets, registers every component type,
// opens the stored preferences, loads the start-up scene that holds the persistent game-flow
// object, and runs frames until the given game time has passed or the game quits.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/composition.h"
#include "app/registration.h"
#include "engine/application.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/packages/content_packages.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/system_info.h"
#include "engine/time.h"
#include "engine/view/client_view.h"
#include "fish/fish_launch.h"
#include "fish/net/network.h"
#include "lobby/service_links.h"
#include "slot/engine/components/slot_autoplay.h"

namespace {

std::filesystem::path DefaultPrefsPath() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path base = data && *data   ? std::filesystem::path(data)
                               : home && *home ? std::filesystem::path(home) / ".local" / "share"
                                               : std::filesystem::current_path();
  return base / "varemo" / "prefs.json";
}

// The simulated clock with a live server: each frame is followed by a moment of real time, so
// that a local server's answers arrive within a frame or two of simulated time instead of the
// whole run passing before the first reply.
int RunSimulatedOnline(engine::Application& app, engine::ManualClock& clock, double seconds) {
  constexpr double kStep = 1.0 / 60.0;
  const double start = engine::Time::time;
  engine::SystemClock real;
  while (!app.QuitRequested()) {
    if (seconds > 0 && engine::Time::time - start >= seconds) break;
    // Game time runs ahead, but a live server's heartbeats and the deadlines waiting on them
    // keep the real clock's pace.
    clock.SetWallMillis(real.WallMillis());
    app.Tick(kStep);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  app.Shutdown();
  return app.ExitStatus();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"varemo: the social-casino game client (headless, or in a window with --window)"};
  std::string assets = VAREMO_DEFAULT_ASSETS;
  double seconds = 0;
  bool fast = false;
  std::string prefs;
  std::string level = "info";
  std::string online;
  int playSlot = 0;
  cli.add_option("--assets", assets, "folder of the data the client loads")->check(CLI::ExistingDirectory);
  cli.add_option("--seconds", seconds, "run this many seconds of game time, then quit (0: until the game quits)")
      ->check(CLI::Validator(
          [](const std::string& text) {
            // Not-a-number compares false with every bound, so it is refused here by name.
            double value = 0;
            if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value < 0)
              return "Value " + text + " is not a finite number of seconds, 0 or more";
            return std::string();
          },
          "NONNEGATIVE"));
  cli.add_flag("--fast", fast, "simulated clock: run frames as fast as possible");
  cli.add_option("--prefs", prefs, "stored-preference file (default: ~/.local/share/varemo/prefs.json)");
  cli.add_option("--log-level", level, "lowest level printed: info, warning, error or off")
      ->check(CLI::IsMember({"info", "warning", "error", "off"}));
  cli.add_option("--online", online,
                 "play against a lobby server: its lobby URL template with the placeholders {0} to {6}, as "
                 "varemo-test-server prints it (default: offline)")
      ->check([](const std::string& url) {
        return url.find("{0}") == std::string::npos ? std::string("the URL template has no {0} placeholder")
                                                    : std::string();
      });
  cli.add_option("--play-slot", playSlot,
                 "offline: once the lobby is open, enter this slot machine (111) and spin on by itself")
      ->excludes("--online");
  bool fishGame = false;
  int fishHall = 1;
  std::string fishServer;
  cli.add_flag("--fish", fishGame,
               "enter the fish game once the casino lobby is open: the room lobby opens and picks --fish-hall");
  cli.add_option("--fish-hall", fishHall, "with --fish: the hall (1 to 5) picked in the room lobby; 0 picks none")
      ->check(CLI::Range(0, 5));
  cli.add_option("--fish-server", fishServer,
                 "the fish server's ws:// or wss:// address, in place of the one the lobby server hands out (the "
                 "token still comes from the lobby server)");
  std::string packageStore;
  std::string packageCache;
  cli.add_option("--package-store", packageStore,
                 "where game packages are downloaded from: a folder or an http:// address such as "
                 "varemo-test-server prints it (default: the catalogue's store)");
  cli.add_option("--package-cache", packageCache,
                 "the folder downloaded packages are kept in (default: varemo-packages in the temporary folder)");
  std::optional<uint32_t> seed;
  cli.add_option("--seed", seed,
                 "seed of the client's random numbers, to repeat a run (default: taken from the clock and logged)");
  std::string screen;
  cli.add_option("--screen", screen,
                 "the screen (and window) size as WIDTHxHEIGHT, 1280x720 unless given; taller than wide is a "
                 "portrait screen")
      ->check(CLI::Validator(
          [](const std::string& text) {
            int w = 0, h = 0;
            char x = 0, rest = 0;
            if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x' || w < 1 || h < 1 ||
                w > 8192 || h > 8192)
              return "Value " + text + " is not a size such as 720x1280";
            return std::string();
          },
          "WIDTHxHEIGHT"));
  engine::view::ViewOptions view;
  view.AddTo(cli);
  CLI11_PARSE(cli, argc, argv);
  if (!screen.empty()) {
    int w = 0, h = 0;
    std::sscanf(screen.c_str(), "%dx%d", &w, &h);
    engine::SystemInfo::SetScreenSize(w, h);
  }

  engine::log::SetConsoleLevel(level);
  // Every draw of the run follows from this one number: the log names it, so --seed repeats a run.
  const uint32_t runSeed =
      seed ? *seed
           : static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch() / std::chrono::microseconds(1));
  engine::Random::SeedAll(runSeed);
  engine::log::Info("[varemo] random seed {} ({})", runSeed,
                    seed ? "from --seed" : "from the clock; --seed repeats it");
  engine::Resources::SetRoot(assets);
  engine::packages::ContentPackages::SetDefaultLocations(packageStore, packageCache);
  std::filesystem::path prefsPath = prefs.empty() ? DefaultPrefsPath() : std::filesystem::path(prefs);
  std::error_code ec;
  std::filesystem::create_directories(prefsPath.parent_path(), ec);
  engine::PlayerPrefs::Open(prefsPath);
  if (engine::PlayerPrefs::Path().empty()) {
    // The path names something that is not a preferences file (a folder, a device, a pipe): it
    // was left as it is, and running on would lose every setting the player makes.
    engine::log::Error(
        "[varemo] the preferences path must be a regular file or not exist yet (choose another with --prefs "
        "FILE); stopping");
    return 2;
  }

  varemo::RegisterAllTypes();
  varemo::ComposeClient(varemo::ClientOptions{online, fishServer});
  if (!varemo::CheckSeams()) return 1;
  if (playSlot != 0 && !PlaySlotAfterLobby(playSlot)) return 2;

  engine::ManualClock simulated;
  engine::Application app(fast ? static_cast<engine::ClockSource*>(&simulated) : nullptr);
  engine::log::Info("[varemo] assets {}, {} clock, {}, {}", assets, fast ? "simulated" : "real-time",
                    seconds > 0 ? fmt::format("{} s of game time", seconds) : std::string("until quit"),
                    online.empty() ? "offline" : "online");

  if (fishGame) fish::EnterFishGameWhenLobbyOpens(fishHall);
  engine::view::ClientView clientView(view, assets);
  if (!clientView.Open(app.world())) return 1;
  if (!engine::SceneData::LoadScene("StartUp")) {
    engine::log::Error("[varemo] the start-up scene could not be loaded from {}; nothing to run", assets);
    return 1;
  }
  int status = fast && !online.empty() ? RunSimulatedOnline(app, simulated, seconds) : app.Run(seconds);
  if (const int viewStatus = clientView.Close(); status == 0) status = viewStatus;
  engine::log::Info("[varemo] stopped after {} frames, {:.2f} s of game time", engine::Time::frameCount,
                    engine::Time::time);
  engine::PlayerPrefs::Close();
  return status;
}
