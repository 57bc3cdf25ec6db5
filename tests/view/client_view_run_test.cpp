// The built client with its view, run as a user runs it: the offline boot to the lobby drawn
// offscreen and checked pixel by pixel against the lobby's own layout, the lobby disconnect
// pop-up answered by an input plan against the local test server's close mode, a window run that
// logs the same flow as a headless one, a portrait window of the fish table, and a plan that cannot
// be read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/client_run.h"
#include "engine/object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/view/painter.h"
#include "support/in_process_client.h"
#include "view/login_gift_prefs.h"
#include "view/picture_checks.h"

namespace {

namespace fs = std::filesystem;
using clienttest::RunResult;
using engine::view::Rgb;

constexpr Rgb kBackground{24, 24, 32};
constexpr const char* kToken = "2b7e151628aed2a6abf7158809cf4f3c";

fs::path TempPath(const std::string& name) {
  return fs::temp_directory_path() / ("varemo-view-run-" + std::to_string(::getpid()) + "-" + name);
}

fs::path WriteFile(const std::string& name, const std::string& text) {
  fs::path path = TempPath(name);
  std::ofstream(path) << text;
  return path;
}

// Runs the client with `args` and `env` in front, with its own preferences (`prefsJson` when
// given), bounded in time.
RunResult RunClient(const std::string& args, const std::string& env = {}, const std::string& prefsJson = {}) {
  const fs::path prefs = TempPath("prefs.json");
  if (!prefsJson.empty()) std::ofstream(prefs) << prefsJson;
  RunResult r = clienttest::RunCommand(env + " timeout 300 " + VAREMO_BINARY + " --assets " + VAREMO_ASSETS_DIR +
                                       " --prefs " + prefs.string() + " " + args);
  fs::remove(prefs);
  return r;
}

// The log lines that tell the flow: without the time stamps, the view's own lines and the
// wall-clock timings.
std::vector<std::string> FlowLines(const RunResult& r) {
  std::vector<std::string> lines;
  for (const std::string& line : r.Lines()) {
    if (line.find("[view]") != std::string::npos || line.find("〔計時器〕") != std::string::npos) continue;
    const size_t space = line.find(' ');
    lines.push_back(space == std::string::npos ? line : line.substr(space + 1));
  }
  return lines;
}

using clienttest::Box;
using clienttest::Bytes;
using clienttest::CountIn;
using clienttest::Near;
using clienttest::PictureBoxOf;

// The lobby as the executable draws it offscreen, against the layout of the same lobby booted here.
class LobbyScreenshot : public clienttest::InProcessClient {};

}  // namespace

TEST_F(LobbyScreenshot, TheLobbyButtonLabelsAreDrawnWhereTheirRectanglesAre) {
  const fs::path shot = TempPath("lobby.png");
  // The lobby opens its first-run activity pop-up over the lobby; the plan closes it with the back key.
  const fs::path plan = WriteFile("close_popup.json", R"([
    {"wait": "LobbyActivityPanel", "timeout": 20},
    {"after": 0.5, "back": true},
    {"waitGone": "LobbyActivityPanel", "timeout": 5}
  ])");
  RunResult r = RunClient("--fast --seconds 20 --window --input " + plan.string() + " --screenshot " + shot.string(),
                          "SDL_VIDEODRIVER=offscreen", clienttest::LoginGiftSeenPrefs());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.Count("[LobbyState] → LoadingLobby"), 1) << r.output;
  EXPECT_TRUE(r.Has("[view] screenshot " + shot.string())) << r.output;
  std::string error;
  auto picture = engine::view::ReadPng(shot, &error);
  fs::remove(shot);
  ASSERT_TRUE(picture) << error;
  ASSERT_EQ(picture->width, 1280);
  ASSERT_EQ(picture->height, 720);

  // Not blank: many colours, and much more than the background.
  std::set<uint32_t> colours;
  int background = 0;
  for (const Rgb& p : picture->pixels) {
    colours.insert(p.r << 16 | p.g << 8 | p.b);
    background += p == kBackground;
  }
  EXPECT_GT(colours.size(), 20u);
  EXPECT_LT(background, static_cast<int>(picture->pixels.size() * 9 / 10));

  BootToLobby();
  // The lobby scene loads after the flow's "LoadingLobby".
  ASSERT_TRUE(RunUntil([] { return engine::Find("LobbyCanvas/BottomBar") != nullptr; }, 10));
  RunFor(1);
  const char* labels[] = {"LobbyCanvas/TopBar/ButtonMain/Label",    "LobbyCanvas/TopBar/ButtonVIP/Label",
                          "LobbyCanvas/TopBar/ButtonShop/Label",    "LobbyCanvas/BottomBar/ButtonInbox/Label",
                          "LobbyCanvas/BottomBar/ButtonRank/Label", "LobbyCanvas/BottomBar/ButtonTreasure/Label"};
  for (const char* path : labels) {
    engine::GameObject* o = engine::Find(path);
    ASSERT_NE(o, nullptr) << path;
    auto* text = o->GetComponent<engine::ui::Text>();
    ASSERT_NE(text, nullptr) << path;
    ASSERT_FALSE(text->VisibleText().empty()) << path;
    const Rgb ink = Bytes(text->VisibleColor());
    const Box box = PictureBoxOf(*o, 720);
    ASSERT_GT(box.Area(), 100) << path;
    // The letters: pixels in the label's colour, with the button's face between them.
    const int inked = CountIn(*picture, box, ink, 40);
    EXPECT_GT(inked, 30) << path << " \"" << text->VisibleText() << "\" is not drawn in its rectangle";
    EXPECT_LT(inked, box.Area() * 6 / 10) << path << ": its rectangle is filled, not lettered";
  }
  // Right of the bottom bar's last button the lobby shows its plain background.
  auto* backdrop = engine::Find("LobbyCanvas/Background")->GetComponent<engine::ui::Image>();
  ASSERT_NE(backdrop, nullptr);
  const Rgb plain = Bytes(backdrop->VisibleColor());
  const Box last = PictureBoxOf(*engine::Find("LobbyCanvas/BottomBar/ButtonTreasure"), 720);
  ASSERT_LT(last.x1 + 60, picture->width);
  const Box gap{last.x1 + 20, last.y0, picture->width - 20, last.y1};
  EXPECT_EQ(CountIn(*picture, gap, plain, 1), gap.Area());
}

TEST_F(LobbyScreenshot, TheDaysFirstLobbyEntryShowsTheLoginGiftOnTop) {
  // Fresh preferences: the first lobby entry of the day opens the login-gift wheel over the lobby
  // (and over the first-run activity pop-up that opens a moment later).
  const fs::path shot = TempPath("login-gift.png");
  RunResult r = RunClient("--fast --seconds 6 --window --screenshot " + shot.string(), "SDL_VIDEODRIVER=offscreen");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.Count("[LoginGiftOpener] login day 1: the login gift opens"), 1) << r.output;
  std::string error;
  auto picture = engine::view::ReadPng(shot, &error);
  fs::remove(shot);
  ASSERT_TRUE(picture) << error;

  showLoginGift = true;
  BootToLobby();
  ASSERT_TRUE(RunUntil([] { return engine::Find("LobbyLoginGiftPanel/Spin") != nullptr; }, 10));
  RunFor(1);
  // The wheel's spin button is drawn in its rectangle, uncovered.
  engine::GameObject* spin = engine::Find("LobbyLoginGiftPanel/Spin");
  auto* image = spin->GetComponent<engine::ui::Image>();
  ASSERT_NE(image, nullptr);
  const Box box = PictureBoxOf(*spin, 720);
  ASSERT_GT(box.Area(), 1000);
  EXPECT_GT(CountIn(*picture, box, Bytes(image->VisibleColor()), 6), box.Area() / 2) << "the wheel is not on top";
}

// A portrait window of the fish table: the table turns by -90 degrees to fill the tall window, so
// the red leave button of its top left corner (100 x 60) stands 60 wide and 100 tall at the top right.
TEST(ClientView, APortraitWindowShowsTheFishTableTurned) {
  const fs::path shot = TempPath("portrait.png");
  RunResult r =
      RunClient("--fast --seconds 8 --fish --fish-hall 1 --window --screen 720x1280 --screenshot " + shot.string(),
                "SDL_VIDEODRIVER=offscreen");
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_TRUE(r.Has("[FishTable] table reached")) << r.output;
  std::string error;
  auto picture = engine::view::ReadPng(shot, &error);
  fs::remove(shot);
  ASSERT_TRUE(picture) << error;
  ASSERT_EQ(picture->width, 720);
  ASSERT_EQ(picture->height, 1280);
  int x0 = picture->width, y0 = picture->height, x1 = -1, y1 = -1;
  for (int y = 0; y < picture->height; ++y)
    for (int x = 0; x < picture->width; ++x)
      if (Near(picture->At(x, y), Rgb{153, 26, 26}, 3)) {
        x0 = std::min(x0, x), y0 = std::min(y0, y);
        x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  ASSERT_GE(x1, 0) << "the leave button is drawn";
  EXPECT_NEAR(x1 - x0 + 1, 60, 3);
  EXPECT_NEAR(y1 - y0 + 1, 100, 3);
  EXPECT_GT(x0, 600) << "at the right";
  EXPECT_LT(y1, 200) << "at the top";
}

TEST(ClientView, TheDisconnectPopUpIsAnsweredByAnInputPlan) {
  // The server closes every lobby connection 1.5 s after it opened; the client judges the lobby
  // lost, opens the pop-up, the plan presses its button, and the flow logs in again from the logo.
  // Online the wall clock keeps real time, so the loss comes some 32 real seconds after the last
  // answer, while game time runs some 13 to 17 times faster: the run lasts long enough for that.
  const fs::path script = WriteFile("script.json", R"({"lobby": {"closeAfterMs": 1500}})");
  const fs::path plan = WriteFile("plan.json", R"([
    {"wait": "DialogCanvas/PopUpPanel/Panel", "timeout": 850},
    {"click": "DialogCanvas/PopUpPanel/Panel/Button"},
    {"waitGone": "DialogCanvas/PopUpPanel/Panel", "timeout": 10}
  ])");
  const fs::path sdk = WriteFile("sdk.json", std::string(R"({"account": {"token": ")") + kToken +
                                                 R"(", "userId": 10001, "userName": "desktop%player", )"
                                                 R"("country": "TW", "ip": "127.0.0.1"}})");
  const fs::path serverLog = TempPath("server.log");
  const fs::path prefs = WriteFile("prefs.json", clienttest::LoginGiftSeenPrefs(/*online=*/true));
  const std::string cmd =
      "(" + std::string(VAREMO_TEST_SERVER_BINARY) + " --port 0 --script " + script.string() + " > " +
      serverLog.string() + " 2>&1 & server=$!; for i in $(seq 200); do grep -q 'lobby URL template' " +
      serverLog.string() + " && break; sleep 0.05; done; url=$(sed -n 's/^lobby URL template: //p' " +
      serverLog.string() + "); VAREMO_DESKTOP_SDK=" + sdk.string() + " timeout 300 " + VAREMO_BINARY + " --assets " +
      VAREMO_ASSETS_DIR + " --prefs " + prefs.string() + " --fast --seconds 900 --online \"$url\" --input " +
      plan.string() + "; status=$?; kill $server; wait $server; exit $status)";
  RunResult r = clienttest::RunCommand(cmd);
  for (const fs::path& p : {script, plan, sdk, serverLog, prefs}) fs::remove(p);

  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.Has("[input] step 1/3: \"DialogCanvas/PopUpPanel/Panel\" is active")) << r.output;
  EXPECT_TRUE(r.Has("[input] step 2/3: click-on DialogCanvas/PopUpPanel/Panel/Button")) << r.output;
  EXPECT_TRUE(r.Has("[input] step 3/3: \"DialogCanvas/PopUpPanel/Panel\" is gone")) << r.output;
  // Back to the logo, and the second login reaches the lobby after it.
  const size_t logo = r.output.find("=================回到LOGO畫面=================");
  ASSERT_NE(logo, std::string::npos) << r.output;
  EXPECT_GT(logo, r.output.find("[input] step 2/3")) << "the pop-up's button took the flow back";
  EXPECT_NE(r.output.find("[LobbyState] → LoadingLobby", logo), std::string::npos) << r.output;
  EXPECT_GE(r.Count("[LobbyState] → LoadingLobby"), 2) << r.output;
  EXPECT_FALSE(r.Has(kToken)) << "the session token reached the output";
}

TEST(ClientView, AWindowRunLogsTheSameFlowAsAHeadlessRun) {
  // One seed for both: the flow's draws (and the seed's own log line) are the same.
  RunResult headless = RunClient("--fast --seconds 15 --seed 4");
  RunResult windowed = RunClient("--fast --seconds 15 --seed 4 --window", "SDL_VIDEODRIVER=offscreen");
  ASSERT_EQ(headless.status, 0) << headless.output;
  ASSERT_EQ(windowed.status, 0) << windowed.output;
  EXPECT_TRUE(windowed.Has("[view] window 1280x720")) << windowed.output;
  EXPECT_FALSE(headless.Has("[view]")) << "a plain run starts no view";
  EXPECT_EQ(FlowLines(headless), FlowLines(windowed));
  EXPECT_EQ(windowed.Count("[LobbyState] → LoadingLobby"), 1);
}

TEST(ClientView, APlanThatCannotBeReadStopsTheRunBeforeItStarts) {
  const fs::path plan = WriteFile("bad-plan.json", R"([{"click": "Lobby/Ok"}, {"wait": 3}])");
  RunResult r = RunClient("--fast --seconds 5 --input " + plan.string());
  fs::remove(plan);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_TRUE(r.Has("[view] the input plan " + plan.string() +
                    " is refused: step 2: \"wait\" needs an object path without spaces"))
      << r.output;
  EXPECT_FALSE(r.Has("[GameFlow] → ")) << "nothing ran";
}

TEST(ClientView, AWindowOrAScreenshotThatCannotBeHadFailsTheRun) {
  // No such video driver: the window cannot open, and the run does not start.
  RunResult r = RunClient("--fast --seconds 2 --window", "SDL_VIDEODRIVER=no-such-driver");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_TRUE(r.Has("(SDL_VIDEODRIVER=offscreen runs the window without a display)")) << r.output;
  EXPECT_FALSE(r.Has("[GameFlow] → ")) << "nothing ran";
  // A screenshot into a folder that does not exist: refused before the run.
  r = RunClient("--fast --seconds 2 --screenshot /nonexistent-folder/shot.png");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_TRUE(
      r.Has("[view] the screenshot /nonexistent-folder/shot.png cannot be written: the folder "
            "/nonexistent-folder does not exist"))
      << r.output;
  EXPECT_FALSE(r.Has("[GameFlow] → ")) << "nothing ran";
  // A screenshot onto a folder: the run goes on, then fails with the reason.
  const fs::path folder = TempPath("folder");
  fs::create_directories(folder);
  r = RunClient("--fast --seconds 2 --screenshot " + folder.string());
  fs::remove_all(folder);
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_TRUE(r.Has("[GameFlow] → ")) << r.output;
  EXPECT_TRUE(r.Has("[view] the screenshot " + folder.string() + " cannot be written: ")) << r.output;
}
