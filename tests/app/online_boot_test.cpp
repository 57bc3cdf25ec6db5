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
#include "support/in_process_client.h"
#include "tools/lobby_server/test_server.h"

namespace {

using varemo::testserver::Endpoint;
using Zolv::Varemo::DataStructure::PlayerAccountData;

constexpr const char* kToken = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// Online from the start, logged in with kToken.
class OnlineBootTest : public clienttest::InProcessClient {
 protected:
  OnlineBootTest() { GoOnline({}, kToken); }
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
