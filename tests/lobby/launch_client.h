/*
 * Boots the client against a scripted server with a fixed session token, clicks its way into a
 * game as a player would, and searches the captured log for tokens. BootOnline has to succeed
 * before Start, whose clicks need the lobby that the boot opened. An ASSERT leaves only the helper
 * it stands in, so a test that must stop after a failed boot has to check for the fatal failure
 * itself.
 */
#pragma once
// The shipped client booted online against the local test server, with the launch road's
// clicks: a tile, a coin, confirm.
#include <gtest/gtest.h>

#include "support/in_process_client.h"

#include <string>

#include "engine/scene_data.h"
#include "engine/ui/event_system.h"
#include "framework/account/player_account_data.h"
#include "lobby/hub/game_select.h"
#include "lobby/hub/ui_coin_select.h"
#include "lobby/hub/ui_lobby.h"
#include "tools/lobby_server/test_server.h"

namespace launchtest {

using varemo::testserver::Endpoint;
using Zolv::Varemo::DataStructure::PlayerAccountData;

inline constexpr const char* kSessionToken = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

class LaunchClient : public clienttest::InProcessClient {
 protected:
  LaunchClient() { UILobby::_isFristLoginIn = false; }  // no activity popup over the tiles
  // The flag is static and outlives the fixture, so true is put back for the next test in the
  // process.
  ~LaunchClient() override { UILobby::_isFristLoginIn = true; }

  void BootOnline(varemo::testserver::Script script = varemo::testserver::Script::Default()) {
    GoOnline(std::move(script), kSessionToken);
    ASSERT_NE(engine::SceneData::LoadScene("StartUp"), nullptr);
    ASSERT_TRUE(RunUntil([this] { return lobbies == 1 && engine::Find("LobbyCanvas") != nullptr; }, 30));
    ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5)) << "the logo screen went";
    ASSERT_TRUE(RunUntil([] { return PlayerAccountData::GoldCoin() > 0; }, 5)) << "the player's balances came";
  }

  // Returns null when no object has that path.
  static GameSelect* Tile(const std::string& name) {
    engine::GameObject* tile = engine::Find("LobbyCanvas/GameList/Tiles/" + name);
    return tile ? tile->GetComponent<GameSelect>() : nullptr;
  }

  // Clicks the tile, then the coin, then confirm.
  void Start(const std::string& tileName, const std::string& coin) {
    engine::ui::PointerInput::ClickOn("LobbyCanvas/GameList/Tiles/" + tileName);
    ASSERT_TRUE(RunUntil([] { return UICoinSelect::Instance.Get() && UICoinSelect::Instance.Get()->IsOpen(); }, 2))
        << "the tile's click opened the currency chooser";
    engine::ui::PointerInput::ClickOn("CoinSelect/Panel/" + coin);
    RunFor(0.1);
    engine::ui::PointerInput::ClickOn("CoinSelect/Panel/Confirm");
    ASSERT_TRUE(RunUntil([] { return !UICoinSelect::Instance.Get()->IsOpen(); }, 2)) << "the choice was confirmed";
  }

  void ExpectNoTokenLogged() {
    // The last two spellings are one token, raw and percent-encoded, so a logged URL is caught as
    // well.
    for (const char* secret : {kSessionToken, "gT0k+en/9==", "gT0k%2Ben%2F9%3D%3D"})
      EXPECT_FALSE(log.Contains(secret)) << "a token reached the log";
  }
};

}  // namespace launchtest
