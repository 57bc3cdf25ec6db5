// The first command a player types, scripts/run.sh, as the player runs it: it starts the local
// lobby, slot and fish servers, plays the client online against them and stops them when the
// client ends; headless it logs in and reaches the lobby's adverts; in an offscreen window a
// player spins and closes the login gift, clicks machine 111's tile, gold and confirm, spins once, and the reels show
// symbols that differ from each other.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/client_run.h"
#include "engine/view/painter.h"
#include "view/login_gift_prefs.h"

namespace {

using clienttest::RunResult;
namespace fs = std::filesystem;

fs::path Temp(const std::string& name) {
  return fs::temp_directory_path() / ("varemo-first-" + std::to_string(::getpid()) + "-" + name);
}

// scripts/run.sh from the source tree with this build's binaries, no display announced, a
// preferences file of its own (`prefsJson` when given); `env` goes before it.
RunResult RunScript(const std::string& args, const std::string& env = {}, const std::string& prefsJson = {}) {
  const fs::path prefs = Temp("prefs.json");
  if (!prefsJson.empty()) std::ofstream(prefs) << prefsJson;
  std::string cmd = "cd " + std::string(VAREMO_SOURCE_DIR) + " && env -u DISPLAY -u WAYLAND_DISPLAY VAREMO_BUILD=0 " +
                    "VAREMO_BUILD_DIR=" + VAREMO_BUILD_DIR + " " + env + " timeout 240 bash scripts/run.sh --prefs " +
                    prefs.string() + " " + args;
  RunResult r = clienttest::RunCommand(cmd);
  fs::remove(prefs);
  return r;
}

// The ports of the servers run.sh announced.
std::vector<std::string> ServerPorts(const std::string& output) {
  std::vector<std::string> ports;
  static const std::regex line(
      R"(run\.sh: local lobby and slot server ws://127\.0\.0\.1:(\d+), fish server ws://127\.0\.0\.1:(\d+))");
  std::smatch m;
  if (std::regex_search(output, m, line)) ports = {m[1].str(), m[2].str()};
  return ports;
}

bool Listening(const std::string& port) {
  return clienttest::RunCommand("bash -c 'exec 3<>/dev/tcp/127.0.0.1/" + port + "'").status == 0;
}

TEST(FirstCommand, HeadlessItLogsInAgainstTheLocalServersAndStopsThemAtTheEnd) {
  RunResult r = RunScript("--seconds 40");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.Has("[ClientSocket] online: the lobby URL template comes from --online")) << r.output;
  EXPECT_TRUE(r.Has("[Boot] 85% Login Success")) << r.output;
  EXPECT_TRUE(r.Has("advert list shown")) << r.output;
  EXPECT_TRUE(r.Has("[varemo] random seed ")) << r.output;
  EXPECT_FALSE(r.Has("SOCKET ERROR")) << r.output;
  const std::vector<std::string> ports = ServerPorts(r.output);
  ASSERT_EQ(ports.size(), 2u) << r.output;
  for (const std::string& port : ports)
    EXPECT_FALSE(Listening(port)) << "the server on " << port << " was left running";
  EXPECT_FALSE(r.Has("local-test-token")) << "the account's token stays out of the log";
}

TEST(FirstCommand, OfflineKeepsTheServersOut) {
  RunResult r = RunScript("--offline --seconds 5");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(ServerPorts(r.output).empty()) << r.output;
  EXPECT_FALSE(r.Has("[TestServer]")) << r.output;
  EXPECT_TRUE(r.Has("offline")) << r.output;
}

TEST(FirstCommand, AWindowPlayerStartsMachine111FromItsTileAndSpins) {
  const fs::path plan = Temp("plan.json"), shot = Temp("shot.png");
  // The day's login gift counts as seen (the preferences below); the first-run activity card
  // opens over the lobby and the player closes it first.
  std::ofstream(plan) << R"([
    {"wait": "LobbyActivityPanel/Card/Close", "timeout": 60},
    {"after": 0.5, "click": "LobbyActivityPanel/Card/Close"},
    {"waitGone": "LobbyActivityPanel/Card/Close", "timeout": 10},
    {"after": 0.5, "click": "LobbyCanvas/GameList/Tiles/GameSelect_111"},
    {"wait": "CoinSelect/Panel/Gold", "timeout": 10},
    {"click": "CoinSelect/Panel/Gold"},
    {"after": 0.3, "click": "CoinSelect/Panel/Confirm"},
    {"wait": "UISlotBetLevel/Panel/ButtonClose", "timeout": 60},
    {"after": 1, "click": "UISlotBetLevel/Panel/ButtonClose"},
    {"waitGone": "UISlotBetLevel/Panel/ButtonClose", "timeout": 10},
    {"wait": "SlotGameUI/BottomBar/ButtonSpin", "timeout": 60},
    {"after": 1, "click": "SlotGameUI/BottomBar/ButtonSpin"}
  ])";
  RunResult r =
      RunScript("--window --fast --seconds 40 --seed 5 --input " + plan.string() + " --screenshot " + shot.string(),
                "SDL_VIDEODRIVER=offscreen", clienttest::LoginGiftSeenPrefs(/*online=*/true));
  fs::remove(plan);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.Has("[GameSelect] game 111 is ready")) << r.output;
  EXPECT_EQ(r.Count("[SlotGameManager] spin result: panel ["), 1) << r.output;
  std::string error;
  auto picture = engine::view::ReadPng(shot, &error);
  fs::remove(shot);
  ASSERT_TRUE(picture) << error;
  // The 5 x 3 cells of 170 pixels around the middle: a corner of each cell's symbol tile, away
  // from its name and the win in the middle.
  std::set<std::tuple<int, int, int>> colours;
  for (int reel = 0; reel < 5; ++reel)
    for (int row = 0; row < 3; ++row) {
      const engine::view::Rgb p = picture->At(300 + 170 * reel - 60, 190 + 170 * row - 60);
      colours.insert({p.r, p.g, p.b});
    }
  EXPECT_GE(colours.size(), 4u) << "the symbols on the reels look alike";
}

}  // namespace
