// A slot machine as the player sees it: entered from the lobby tile (machine 111 and a themed
// machine online against the local test server; the themed machine offline too), drawn by the
// offscreen painter and checked pixel by pixel against the engine's own layout: the fifteen reel
// cells show their symbols, the spin button and the balance are visible and nothing opaque covers
// the reels (the checks are in slot_screen.h; every shipped machine is run through them in
// every_machine_screen_test.cpp). Machine 111's first spin answer also reaches the spin milestones
// of the analytics.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scene_data.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/scene_loading.h"
#include "framework/native/desktop_sdk.h"
#include "slot/engine/slot_game_config.h"
#include "slot/engine/slot_utility.h"
#include "slot/session/slot_logos.h"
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
    // Six earlier days with a spin, 49 of them counted for the spin counts: this spin's answer
    // reaches every spin milestone of the shipped event table, handed to the SDK in order.
    engine::PlayerPrefs::SetFloat("login_first_spin_Tally", 6.f);
    engine::PlayerPrefs::SetFloat("spin_Tally", 49.f);
    const size_t eventsBefore = interop::DesktopSdk::Last()->CallsOf("gameEvent").size();
    SpinOnce();
    EXPECT_EQ(server->ReceivedWith(varemo::testserver::Endpoint::Game, 3, 0).size(), 1u) << "one bet was sent";
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("spin_Tally"), 50.f);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("login_first_spin_Tally"), 7.f);
    std::vector<std::string> milestones;
    const std::vector<interop::DesktopSdkCall> events = interop::DesktopSdk::Last()->CallsOf("gameEvent");
    for (size_t i = eventsBefore; i < events.size(); ++i) milestones.push_back(events[i].args.at(0));
    EXPECT_EQ(milestones, (std::vector<std::string>{"D7_F", "D5_F", "D3_F", "D2_F", "spin_50", "spin_30", "spin_10",
                                                    "spin_1", "first_spin"}));
    for (const std::string& name : milestones) EXPECT_EQ(engine::PlayerPrefs::GetString(name), "true") << name;
    ExpectMachineOnScreen("machine " + std::to_string(machine));
  }
};

// Machine 111 and a themed machine (201, the Fafafa theme), each online against the local
// server drawing that machine's spins, entered from its tile and spun once.
TEST_F(SlotScreen, Machine111FromTheLobbyTileShowsItsReelsAndInterface) {
  PlayFromTile(111);
  // The panel logos a spin's logos show sit over the cells they name: logo i over reel i % 5, row
  // i / 5 of the window.
  std::vector<clienttest::Box> cells;
  for (const auto& cell : CellsInView()) cells.push_back(cell.box);
  std::sort(cells.begin(), cells.end(), [](const clienttest::Box& a, const clienttest::Box& b) {
    return a.y0 / 10 != b.y0 / 10 ? a.y0 < b.y0 : a.x0 < b.x0;
  });
  ASSERT_EQ(cells.size(), 15u);
  const std::vector<PanelLogo*> logos = engine::FindObjectsOfType<PanelLogo>(true);
  ASSERT_EQ(logos.size(), 15u);
  for (PanelLogo* logo : logos) {
    const clienttest::Box b = clienttest::SlotPictureBoxOf(logo->gameObject());
    const int id = logo->_id;
    ASSERT_TRUE(id >= 0 && id < 15) << logo->gameObject().Name();
    EXPECT_EQ(logo->Colume, id % 5) << logo->gameObject().Name();
    EXPECT_TRUE(cells[static_cast<size_t>(id)].Contains((b.x0 + b.x1) / 2.f, (b.y0 + b.y1) / 2.f))
        << logo->gameObject().Name() << " lies over its cell";
  }
}
TEST_F(SlotScreen, AThemedMachineFromItsLobbyTileShowsItsReelsAndInterface) { PlayFromTile(201); }

// The themed machine offline, entered the way the lobby launches it (its configuration made
// current, the flow's "SlotGame", its scene), its bet-level panel closed and one demo spin played
// by clicks.
TEST_F(SlotScreen, AThemedMachineOfflineShowsItsReelsAndInterface) {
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
  // spin button are checked here, the balance online.
  ExpectMachineOnScreen("machine 201", /*withBalance=*/false);
}

}  // namespace
