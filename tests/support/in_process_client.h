#pragma once
// The whole client in this process, registered and composed as the executable does it, with the
// shipped assets; optionally against the local lobby test server on the same I/O context.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/composition.h"
#include "app/registration.h"
#include "engine/application.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/net_io.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_states.h"
#include "framework/native/desktop_sdk.h"
#include "framework/utility/dont_destroy.h"
#include "lobby/rewards/login_gift_opener.h"
#include "lobby/service_links.h"
#include "tools/lobby_server/test_server.h"

namespace clienttest {

inline constexpr double kFrame = 1.0 / 60.0;

/// A test that runs the real client in-process; counts each "LoadingLobby" in `lobbies`. The
/// lobby's daily login gift stays closed unless `showLoginGift` is set.
class InProcessClient : public ::testing::Test {
 protected:
  InProcessClient() {
    engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
    engine::PlayerPrefs::DeleteAll();
    // Each client here boots as a fresh process does: its logo unloads the start-up scene, not the
    // scene an earlier client in this process loaded last.
    Zolv::Varemo::GameFlow::LogoState::fristLogin = true;
    // Each test's client starts afresh: the kept-object names of an earlier client's run would
    // stop this run's start-up objects (the loading screen) from being kept across scenes.
    const_cast<std::vector<std::string>&>(DontDestroyHelper::ContainInstance()).clear();
    varemo::RegisterAllTypes();
    varemo::ComposeClient();
    TriggerManager::BindedTriggers().clear();
    TriggerManager::Bind("LoadingLobby", TriggerCallBack::From([this](const std::string&, const engine::Boxed&) {
                           ++lobbies;
                           // The day's login gift counts as seen unless the test asks for it.
                           if (!showLoginGift)
                             engine::PlayerPrefs::SetString(LoginGiftOpener::kLastDayKey,
                                                            std::to_string(LoginGiftOpener::Today()));
                         }),
                         {});
  }
  ~InProcessClient() override {
    SetOnlineLobbyUrl("");
    interop::DesktopSdkSettings::Preset(std::nullopt);
    app.reset();
    server.reset();
    engine::PlayerPrefs::DeleteAll();
  }

  /// Plays against a local server running `script`, logged in by the desktop SDK stand-in as
  /// `userName` with the session token `token`.
  void GoOnline(varemo::testserver::Script script = {}, const std::string& token = "0f1e2d3c4b5a69788796a5b4c3d2e1f0",
                const std::string& userName = "desktop%player") {
    interop::DesktopSdkSettings sdk;
    sdk.account.token = token;
    sdk.account.userId = 10001;
    sdk.account.userName = userName;
    sdk.account.country = "TW";
    sdk.account.ip = "127.0.0.1";
    interop::DesktopSdkSettings::Preset(sdk);
    server = std::make_unique<varemo::testserver::TestServer>(serverOptions, std::move(script));
    SetOnlineLobbyUrl(server->LobbyUrlTemplate());
  }

  /// Runs frames until `done` holds or `seconds` of game time have passed. With a server, the
  /// loopback traffic gets up to 2 ms between frames to arrive (none with `waitForNetwork` off).
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (double t = 0; t < seconds; t += kFrame) {
      if (done()) return true;
      app->Tick(kFrame);
      if (!server) continue;
      if (waitForNetwork) {
        engine::NetIO::PollUntil([] { return false; }, 2);
      } else {
        engine::NetIO::Poll();
      }
    }
    return done();
  }
  void RunFor(double seconds) {
    RunUntil([] { return false; }, seconds);
  }

  /// Boots from the start-up scene to the lobby.
  void BootToLobby() {
    ASSERT_NE(engine::SceneData::LoadScene("StartUp"), nullptr);
    ASSERT_TRUE(RunUntil([this] { return lobbies == 1; }, 30)) << "the lobby did not open";
  }

  engine::log::Capture log;
  engine::ManualClock clock;
  std::unique_ptr<engine::Application> app = std::make_unique<engine::Application>(&clock);
  std::unique_ptr<varemo::testserver::TestServer> server;
  /// The options GoOnline starts the server with.
  varemo::testserver::TestServer::Options serverOptions;
  int lobbies = 0;
  /// Lets the lobby open the login gift at the day's first entry (off: it counts as seen).
  bool showLoginGift = false;
  bool waitForNetwork = true;
};

}  // namespace clienttest
