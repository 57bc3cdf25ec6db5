// A slot machine as the player sees it: entered from the lobby tile (machine 111 online against
// the local test server, a themed machine offline), drawn by the offscreen painter and checked
// pixel by pixel against the engine's own layout: the fifteen reel cells show their symbols, the
// spin button and the balance are visible and nothing opaque covers the reels (the checks are in
// slot_screen.h; every shipped machine is run through them in every_machine_screen_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scene_data.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/scene_loading.h"
#include "slot/engine/slot_game_config.h"
#include "slot/engine/slot_utility.h"
#include "tools/lobby_server/test_server.h"
#include "view/slot_screen.h"

namespace {

class SlotScreen : public clienttest::SlotScreenClient {
 protected:
  void PlayFromTile(int machine) {
    GoOnlineDrawing(machine);
    ASSERT_NE(engine::SceneData::LoadScene("StartUp"), nullptr);
    EnterFromTile(machine);
    // Before the first spin the reels rest on the machine's default panel, not on one symbol.
    ExpectMachineOnScreen("machine " + std::to_string(machine) + " at entry");
    SpinOnce();
    EXPECT_EQ(server->ReceivedWith(varemo::testserver::Endpoint::Game, 3, 0).size(), 1u) << "one bet was sent";
    // The server's answer counted the spin for the spin milestones of the analytics.
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("spin_Tally"), 1.f);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("login_first_spin_Tally"), 1.f);
    ExpectMachineOnScreen("machine " + std::to_string(machine));
  }
};

// Machine 111 and a themed machine (201, the Fafafa theme), each online against the local
// server drawing that machine's spins, entered from its tile and spun once.
TEST_F(SlotScreen, Machine111FromTheLobbyTileShowsItsReelsAndInterface) { PlayFromTile(111); }

// A themed machine (201, the Fafafa theme) offline, entered the way the lobby launches it (its
// configuration made current, the flow's "SlotGame", its scene), its bet-level panel closed and
// one demo spin played by clicks.
TEST_F(SlotScreen, AThemedMachineShowsItsReelsAndInterface) {
  ASSERT_NE(engine::SceneData::LoadScene("StartUp"), nullptr);
  ASSERT_TRUE(RunUntil([this] { return lobbies == 1; }, 30)) << "the lobby opened";
  SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(201)));
  Zolv::Varemo::GameFlow::LobbyState::GoToSlotGame();
  LoadSceneHelper::LoadAdditiveScene("Slot_201");
  CloseBetLevelPanel();
  ExpectMachineOnScreen("machine 201 at entry", /*withBalance=*/false);
  // A seeded draw of the demo panels: a plain spin, not one that opens the scatter choice, which
  // waits for the player over the reels.
  engine::Random::InitState(3);
  SpinOnce();
  // Offline the wallet is empty, and no text of the themed machine's screen shows the balance yet
  // (an earlier form of this check matched the total-win text's "0.00"): the reels, symbols and
  // spin button are checked here, the balance on machine 111.
  ExpectMachineOnScreen("machine 201", /*withBalance=*/false);
}

}  // namespace
