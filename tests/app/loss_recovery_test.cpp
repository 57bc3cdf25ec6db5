// The shipped client against the local test server, losing its connections again and again in
// one run: after every loss the player answers the disconnect pop-up with a click, the flow goes
// back to the logo, logs in, and the lobby must be as usable as after the first boot (the logo
// screen gone, a panel opening from its button, a machine starting from its tile).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/scene_loader.h"
#include "engine/ui/event_system.h"
#include "engine/world.h"
#include "framework/flow/game_states.h"
#include "framework/flow/scene_loading.h"
#include "framework/ui/dialogs.h"
#include "lobby/hub/ui_coin_select.h"
#include "lobby/launch_client.h"
#include "tools/lobby_server/test_server.h"

namespace {

using launchtest::Endpoint;

class LossRecoveryTest : public launchtest::LaunchClient {
 protected:
  static bool PopUpShown() {
    PopUpPanel* popUp = PopUpPanel::Instance();
    return popUp != nullptr && popUp->_panel && popUp->_panel->ActiveSelf();
  }

  // Answers the shown pop-up by clicking its button (retried while a mask still covers it).
  bool AnswerPopUp() {
    return RunUntil(
        [] {
          if (!PopUpShown()) return true;
          engine::ui::PointerInput::ClickOn("DialogCanvas/PopUpPanel/Panel/Button");
          return false;
        },
        5);
  }

  // The lobby is back and nothing of the logo's screen is left over it.
  bool LobbyBack(int lobby) {
    return RunUntil(
        [this, lobby] {
          return lobbies == lobby && engine::Find("LobbyCanvas") != nullptr && engine::Find("LogoCanvas") == nullptr &&
                 !engine::SceneLoader::IsLoaded("Logo");
        },
        30);
  }

  // Opens the mailbox by its button and closes it by its own.
  void OpenAndClosePanel() {
    engine::ui::PointerInput::ClickOn("LobbyCanvas/BottomBar/ButtonInbox");
    auto open = [] {
      engine::GameObject* panel = engine::Find("LobbyInboxPanel");
      return panel != nullptr && panel->ActiveInHierarchy();
    };
    ASSERT_TRUE(RunUntil(open, 3)) << "the mailbox button answered";
    RunFor(0.5);
    engine::ui::PointerInput::ClickOn("LobbyInboxPanel/Close");
    ASSERT_TRUE(RunUntil([open] { return !open(); }, 3)) << "the mailbox closed by its button";
  }

  // Starts machine 111 from its tile and waits until it is ready.
  void StartMachine() {
    const size_t before = log.Count("[GameSelect] game 111 is ready");
    Start("GameSelect_111", "Gold");
    ASSERT_TRUE(RunUntil([] { return SlotGameState::IsInGame; }, 5)) << "the tile's launch reached the game";
    ASSERT_TRUE(RunUntil([] { return engine::World::Current().FindScene("Slot_111") != nullptr; }, 5));
    ASSERT_TRUE(RunUntil([&] { return static_cast<size_t>(log.Count("[GameSelect] game 111 is ready")) > before; }, 5));
  }
};

TEST_F(LossRecoveryTest, ThreeLobbyLossesAndTwoGameLossesEachEndInAUsableLobby) {
  BootOnline();
  // Lobby, game, lobby, game, lobby: the first loss happens in the lobby, the others in a machine.
  const bool gameLoss[] = {false, true, false, true, false};
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (gameLoss[round]) {
      server->SetSilent(Endpoint::Game, true);
      clock.SetWallMillis(clock.WallMillis() + 20'000);  // past the game's 5 s x 3 heartbeats
    } else {
      clock.SetWallMillis(clock.WallMillis() + 40'000);  // no ping answer for 40 s
    }
    ASSERT_TRUE(RunUntil(PopUpShown, 3)) << "the disconnect pop-up opened";
    if (round > 0) {
      // In the machine the bet-level panel is still up: the pop-up must be above it.
      engine::GameObject* levels = engine::Find("UISlotBetLevel");
      ASSERT_TRUE(levels != nullptr && levels->ActiveInHierarchy());
    }
    ASSERT_TRUE(AnswerPopUp()) << "the pop-up took the click";
    server->SetSilent(Endpoint::Game, false);
    ASSERT_TRUE(LobbyBack(round + 2)) << "the lobby came back without the logo over it";
    EXPECT_FALSE(SlotGameState::IsInGame);
    EXPECT_EQ(engine::World::Current().FindScene("Slot_111"), nullptr) << "the machine's scene went";
    OpenAndClosePanel();
    StartMachine();
  }
  EXPECT_FALSE(log.Contains("已讀取的Scene:Lobby"));
  EXPECT_FALSE(log.Contains("已讀取的Scene:Logo"));
}

}  // namespace

namespace {

// The shipped assets copied, with machine 111's scene file broken.
class BrokenMachineTest : public launchtest::LaunchClient {
 protected:
  BrokenMachineTest() {
    root_ = std::filesystem::temp_directory_path() / ("varemo-broken-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::copy(VAREMO_ASSETS_DIR, root_, std::filesystem::copy_options::recursive);
    std::ofstream(root_ / "Scenes" / "Slot_111.json", std::ios::trunc) << "{\"name\": \"Slot_111\", \"objects\": [";
    engine::Resources::SetRoot(root_.string());
    engine::SceneData::ClearCache();  // documents read by earlier tests are not read again
  }
  ~BrokenMachineTest() override {
    engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
    engine::SceneData::ClearCache();
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path root_;
};

TEST_F(BrokenMachineTest, ABrokenMachineSceneStopsThatMachineAndTheLobbyAnswersAgain) {
  BootOnline();
  Start("GameSelect_111", "Gold");
  ASSERT_TRUE(RunUntil([this] { return log.Contains("the game scene \"Slot_111\" could not be loaded"); }, 10));
  ASSERT_TRUE(RunUntil([] { return !SlotGameState::IsInGame; }, 5)) << "the flow went back to the lobby";
  ASSERT_TRUE(RunUntil([this] { return server->LiveCount(Endpoint::Game) == 0; }, 5)) << "the game connection closed";
  // The tile answers again: its click opens the currency chooser.
  engine::ui::PointerInput::ClickOn("LobbyCanvas/GameList/Tiles/GameSelect_111");
  EXPECT_TRUE(RunUntil([] { return UICoinSelect::Instance.Get() && UICoinSelect::Instance.Get()->IsOpen(); }, 2));
}

// The shipped assets copied, with machine 111's configuration broken.
class BrokenMachineConfigTest : public BrokenMachineTest {
 protected:
  BrokenMachineConfigTest() {
    std::ofstream(root_ / "SlotConfig" / "SlotGameConfig_111.json", std::ios::trunc) << "{\"BetConfig\": ";
    engine::SceneData::ClearCache();
  }
};

TEST_F(BrokenMachineConfigTest, AMachineWithABrokenConfigurationDoesNotOpenAndSaysWhichFile) {
  BootOnline();
  engine::ui::PointerInput::ClickOn("LobbyCanvas/GameList/Tiles/GameSelect_111");
  RunFor(1);
  EXPECT_TRUE(log.Contains("[GameSelect] game 111 does not open: its configuration SlotConfig/SlotGameConfig_111"));
  EXPECT_FALSE(UICoinSelect::Instance.Get() && UICoinSelect::Instance.Get()->IsOpen()) << "no currency choice";
  EXPECT_FALSE(SlotGameState::IsInGame);
  EXPECT_EQ(server->LiveCount(Endpoint::Game), 0);
}

}  // namespace

namespace {

using QuietLogTest = launchtest::LaunchClient;

TEST_F(QuietLogTest, AMinuteAtAMachineWritesNoLineMoreThanOnceASecond) {
  BootOnline();
  Start("GameSelect_111", "Gold");
  ASSERT_TRUE(RunUntil([this] { return log.Contains("[GameSelect] game 111 is ready"); }, 10));
  log.Clear();
  RunFor(60);
  std::map<std::string, int> counts;
  for (const engine::log::Line& line : log.Lines()) ++counts[line.text];
  for (const auto& [text, count] : counts) EXPECT_LE(count, 60) << text;
  EXPECT_FALSE(log.Contains("Game斷線")) << "the live server's heartbeats kept the machine";
}

}  // namespace
