// The lobby tour's launch segment: the shipped client, booted online against the local test
// server, starts the tile of slot machine 111 by injected clicks (tile, gold coin, confirm) and
// goes all the way to the game: the address request, the game connection, the "SlotGame" flow
// switch, the game scene, the "Lobby" atlas, the closed mask and the init-over frame. The fish
// room's tile asks for no address and loads its own scene after the "FishGame" switch.
#include <gtest/gtest.h>

#include "launch_client.h"
#include "support/bus_recorder.h"

#include <string>

#include "brand.pb.h"
#include "engine/scene_data.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "framework/account/player_account_data.h"
#include "framework/assets/assets_manager.h"
#include "framework/flow/game_states.h"
#include "lobby/hub/game_select.h"
#include "lobby/hub/ui_coin_select.h"
#include "lobby/hub/ui_lobby.h"
#include "tools/lobby_server/test_server.h"

namespace {

using LobbyTourLaunchTest = launchtest::LaunchClient;
using launchtest::Endpoint;
using launchtest::PlayerAccountData;

TEST_F(LobbyTourLaunchTest, TheSlotTileGoesFromItsClickToTheGameSceneAndTheInitOver) {
  BootOnline();
  GameSelect* tile = Tile("GameSelect_111");
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->GameID(), 111);
  EXPECT_NE(tile->SlotConfig(), nullptr) << "the tile carries machine 111's configuration";
  EXPECT_GE(tile->JackpotMoney(), 1500000) << "the ticker started from the tile's base value";
  const int atlasRefs = AssetsManager::Packages().RefCount("LobbyAtlas");
  testsupport::BusRecorder mask({"OpenMask"});
  // The server's sample collect list reached the inbox badge at login: two gifts, one request.
  ASSERT_TRUE(RunUntil(
      [] {
        engine::GameObject* badge = engine::Find("LobbyCanvas/BottomBar/ButtonInbox/Badge/Dot/Count");
        return badge && badge->GetComponent<engine::ui::Text>()->text() == "3";
      },
      3));

  Start("GameSelect_111", "Gold");
  EXPECT_EQ(PlayerAccountData::CurrentCurrency(), "gcn");
  ASSERT_TRUE(RunUntil([this] { return server->ReceivedWith(Endpoint::Lobby, 12, 0).size() == 1; }, 3))
      << "the address request went out";
  lbyproto::GameUrlReq request;
  ASSERT_TRUE(request.ParseFromString(server->ReceivedWith(Endpoint::Lobby, 12, 0)[0].payload));
  EXPECT_EQ(request.gameid(), "111");
  EXPECT_EQ(request.currency(), "gcn") << "the game is asked for the currency the chooser checked";
  EXPECT_EQ(request.platform_currency(), "gcn");
  EXPECT_TRUE(engine::Find("CoinSelect/LaunchMask") != nullptr) << "the launch mask shows";

  ASSERT_TRUE(RunUntil([this] { return server->OpenCount(Endpoint::Game) == 1; }, 3)) << "the game connection opened";
  ASSERT_TRUE(RunUntil([] { return SlotGameState::IsInGame; }, 3)) << "the flow took the \"SlotGame\" trigger";
  ASSERT_TRUE(RunUntil([] { return engine::World::Current().FindScene("Slot_111") != nullptr; }, 5))
      << "the game scene loaded";
  ASSERT_TRUE(RunUntil([this] { return log.Contains("[GameSelect] game 111 is ready"); }, 5));
  // The launch road holds the atlas once; the machine scene may hold it too.
  EXPECT_GT(AssetsManager::Packages().RefCount("LobbyAtlas"), atlasRefs) << "the \"Lobby\" atlas loaded";
  EXPECT_EQ(engine::Find("CoinSelect/LaunchMask"), nullptr) << "the mask closed";
  const auto marks = mask.Of("OpenMask");
  ASSERT_FALSE(marks.empty());
  EXPECT_EQ(marks.front().type, TriggerType::Trigger);
  EXPECT_EQ(marks.back().type, TriggerType::UnTrigger);
  EXPECT_FALSE(tile->Launching());
  EXPECT_TRUE(tile->IsRegisit());
  ASSERT_TRUE(RunUntil([this] { return !server->ReceivedWith(Endpoint::Game, 1, 2).empty(); }, 3))
      << "the game server heard the init-over";
  EXPECT_FALSE(log.Contains("unknown component type"));
  ExpectNoTokenLogged();
}

TEST_F(LobbyTourLaunchTest, TheFishTileAsksForNoAddressAndLoadsTheFishRoom) {
  BootOnline();
  ASSERT_NE(Tile("GameSelect_Fish"), nullptr);
  Start("GameSelect_Fish", "Silver");
  ASSERT_TRUE(RunUntil([] { return FishGameState::IsInGame; }, 3)) << "the flow took the \"FishGame\" trigger";
  ASSERT_TRUE(RunUntil([] { return engine::World::Current().FindScene("Fish_Lobby") != nullptr; }, 5));
  ASSERT_TRUE(RunUntil([this] { return log.Contains("[GameSelect] game 1000 is ready"); }, 5));
  // The tile asks for no address (its request would have the fun flag on); the only request is
  // the room lobby's own, for the fish server, which then opens the fish game's own connection.
  for (const auto& frame : server->ReceivedWith(Endpoint::Lobby, 12, 0)) {
    lbyproto::GameUrlReq request;
    ASSERT_TRUE(request.ParseFromString(frame.payload));
    EXPECT_FALSE(request.fun()) << "no address request from the fish tile";
  }
  EXPECT_EQ(engine::Find("CoinSelect/LaunchMask"), nullptr);
  ExpectNoTokenLogged();
}

}  // namespace
