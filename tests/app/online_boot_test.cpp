// The whole client in this process against the local test server on the same I/O context: the
// online boot to the lobby with the player's record and the heartbeat, then a server that goes
// silent, the lobby disconnect pop-up, a press of its button, the return to the logo and the
// second login. Every log line of the session is scanned for the session token.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/composition.h"
#include "app/registration.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/net_io.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/ui/event_system.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_manager.h"
#include "framework/native/desktop_sdk.h"
#include "framework/ui/dialogs.h"
#include "lobby/service_links.h"
#include "net/client_socket.h"
#include "tools/lobby_server/test_server.h"

namespace {

using varemo::testserver::Endpoint;
using varemo::testserver::TestServer;
using Zolv::Varemo::DataStructure::PlayerAccountData;

constexpr const char* kToken = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
constexpr double kFrame = 1.0 / 60.0;

class OnlineBootTest : public ::testing::Test {
 protected:
  OnlineBootTest() {
    engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
    engine::PlayerPrefs::DeleteAll();
    varemo::RegisterAllTypes();
    varemo::ComposeClient();
    TriggerManager::BindedTriggers().clear();
    interop::DesktopSdkSettings sdk;
    sdk.account.token = kToken;
    sdk.account.userId = 10001;
    sdk.account.userName = "desktop%player";
    sdk.account.country = "TW";
    sdk.account.ip = "127.0.0.1";
    interop::DesktopSdkSettings::Preset(sdk);
    server = std::make_unique<TestServer>(TestServer::Options{});
    SetOnlineLobbyUrl(server->LobbyUrlTemplate());
    TriggerManager::Bind("LoadingLobby", TriggerCallBack::From([this](const std::string&, const engine::Boxed&) {
                           ++lobbies;
                         }),
                         {});
  }
  ~OnlineBootTest() override {
    SetOnlineLobbyUrl("");
    interop::DesktopSdkSettings::Preset(std::nullopt);
    app.reset();
    server.reset();
    engine::PlayerPrefs::DeleteAll();
  }

  // Runs frames until `done` holds or `seconds` of game time have passed; between frames the
  // loopback traffic gets a moment to arrive.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (double t = 0; t < seconds; t += kFrame) {
      if (done()) return true;
      app->Tick(kFrame);
      engine::NetIO::PollUntil([] { return false; }, 2);
    }
    return done();
  }
  void RunFor(double seconds) { RunUntil([] { return false; }, seconds); }

  engine::log::Capture log;
  engine::ManualClock clock;
  std::unique_ptr<engine::Application> app = std::make_unique<engine::Application>(&clock);
  std::unique_ptr<TestServer> server;
  int lobbies = 0;
};

}  // namespace

TEST_F(OnlineBootTest, LobbyLossShowsThePopUpAndItsButtonLogsInAgain) {
  ASSERT_NE(engine::SceneData::LoadScene("StartUp"), nullptr);
  ASSERT_TRUE(RunUntil([this] { return lobbies == 1; }, 30)) << "the lobby did not open";
  EXPECT_EQ(server->OpenCount(Endpoint::Lobby), 1);
  ASSERT_NE(PlayerAccountData::PlayerInfo(), nullptr) << "the player's record reached the account store";
  EXPECT_EQ(PlayerAccountData::NickName(), PlayerAccountData::PlayerInfo()->nickname());
  EXPECT_TRUE(PlayerAccountData::IsGetDataFromGameServer());

  // The heartbeat keeps the lobby: a ping every 10 s, each answered.
  const int pongs = server->PongCount();
  RunFor(35);
  EXPECT_GE(server->PongCount() - pongs, 3);
  EXPECT_FALSE(log.Contains("Lobby斷線"));

  // The server goes silent: 32 s after the last answer the lobby counts as lost.
  server->SetSilent(Endpoint::Lobby, true);
  ASSERT_TRUE(RunUntil([this] { return log.Contains("Lobby斷線"); }, 40));
  PopUpPanel* popUp = PopUpPanel::Instance();
  ASSERT_NE(popUp, nullptr);
  ASSERT_TRUE(popUp->_panel && popUp->_panel->ActiveSelf()) << "the disconnect pop-up is shown";

  // The server is back; the player presses the pop-up's button.
  server->SetSilent(Endpoint::Lobby, false);
  engine::ui::PointerInput::ClickOn("DialogCanvas/PopUpPanel/Panel/Button");
  ASSERT_TRUE(RunUntil([this] { return lobbies == 2; }, 40)) << "the client did not log in again";
  EXPECT_TRUE(log.Contains("=================回到LOGO畫面================="));
  EXPECT_EQ(server->OpenCount(Endpoint::Lobby), 2);
  EXPECT_FALSE(popUp->_panel->ActiveSelf());

  for (const engine::log::Line& line : log.Lines()) EXPECT_EQ(line.text.find(kToken), std::string::npos) << line.text;
}
