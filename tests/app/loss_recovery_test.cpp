// The shipped client against the local test server, losing its connections again and again in
// one run: after every loss the player answers the disconnect pop-up with a click, the flow goes
// back to the logo, logs in, and the lobby must be as usable as after the first boot (the logo
// screen gone, a panel opening from its button, a machine starting from its tile).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "brand.pb.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/scene_loader.h"
#include "engine/ui/event_system.h"
#include "engine/ui/sprite.h"
#include "engine/world.h"
#include "fish/fish_launch.h"
#include "fish/table/table_arrival.h"
#include "framework/flow/game_states.h"
#include "framework/flow/scene_loading.h"
#include "framework/ui/dialogs.h"
#include "lobby/hub/ui_coin_select.h"
#include "lobby/launch_client.h"
#include "tools/fish_server/fish_server.h"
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

// The shipped assets copied, without machine 111's sprite atlas.
class MissingAtlasTest : public BrokenMachineTest {
 protected:
  MissingAtlasTest() {
    std::filesystem::remove(root_ / "SpriteAtlas" / "Slot_111.json");
    engine::ui::SpriteAtlasLibrary::Clear();  // atlases read by earlier tests are not kept
    // The scene file above was broken on purpose; this machine's scene stays whole.
    std::filesystem::copy_file(std::filesystem::path(VAREMO_ASSETS_DIR) / "Scenes" / "Slot_111.json",
                               root_ / "Scenes" / "Slot_111.json", std::filesystem::copy_options::overwrite_existing);
    engine::SceneData::ClearCache();
  }
  ~MissingAtlasTest() override { engine::ui::SpriteAtlasLibrary::Clear(); }
};

TEST_F(MissingAtlasTest, AMissingAtlasIsReportedOnceByItsFileNotAsTheMachinesScene) {
  BootOnline();
  Start("GameSelect_111", "Gold");
  ASSERT_TRUE(RunUntil([this] { return log.Contains("[GameSelect] game 111 is ready"); }, 10));
  RunFor(2);
  EXPECT_EQ(log.Count("the sprite atlas Slot_111 is missing: no file SpriteAtlas/Slot_111.json"), 1);
  EXPECT_FALSE(log.Contains("Scenes/Slot_111.json")) << "the machine's scene was read as its atlas";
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

namespace {

// The fish table online against the local lobby and fish servers, entered by the hall's click.
class QuietFishTest : public launchtest::LaunchClient {
 protected:
  ~QuietFishTest() override {
    app.reset();
    fish_.reset();
  }
  // Boots online, enters the fish game and clicks hall 3 until its table is reached.
  void SitAtATable() {
    FishTableArrival::reached = 0;
    varemo::testserver::Script script = varemo::testserver::Script::Default();
    auto address = std::make_shared<lbyproto::GameUrlResp>();
    address->set_gameurl(fish_->Url() + "?gameId=1001012010&fun=true&token=fIsH&wallet_mechanism=seamless");
    script.replies.push_back(varemo::testserver::ReplyRule{12, 0, {varemo::testserver::ScriptedFrame{12, 0, address}}});
    BootOnline(script);
    fish::EnterFishGame();
    const std::string hall = "RoomLobby/Halls/Hall3";
    ASSERT_TRUE(RunUntil([&] { return engine::ui::PointerInput::ScreenPointOf(hall).has_value(); }, 20));
    RunFor(0.5);
    engine::ui::PointerInput::ClickOn(hall);
    ASSERT_TRUE(RunUntil([] { return FishTableArrival::reached == 1; }, 20)) << "the hall's click reached a table";
  }
  // The player taps the sea for `seconds`, twice a second, at points across it.
  void ShootFor(double seconds, const std::function<bool()>& until = {}) {
    const std::string sea = "Table/ScaleView/Sea";
    ASSERT_TRUE(engine::ui::PointerInput::ScreenPointOf(sea).has_value());
    for (int i = 0; i < static_cast<int>(seconds * 2) && !(until && until()); ++i) {
      const engine::Vec2 at{static_cast<float>((i % 7) * 60 - 180), 200};
      engine::ui::PointerInput::DownOn(sea, at);
      RunFor(1.0 / 60);
      engine::ui::PointerInput::UpOn(sea, at);
      RunFor(0.5 - 1.0 / 60);
    }
  }
  // The "3Bet" requests the fish server has received.
  size_t Shots() const {
    size_t n = 0;
    for (const varemo::fishserver::FishRequest& r : fish_->Received()) n += r.command == "3Bet" ? 1 : 0;
    return n;
  }
  std::unique_ptr<varemo::fishserver::FishServer> fish_ = std::make_unique<varemo::fishserver::FishServer>();
};

TEST_F(QuietFishTest, AMinuteAtAFishTableWritesNoLineMoreThanOnceASecond) {
  SitAtATable();
  if (HasFatalFailure()) return;
  RunFor(1);
  log.Clear();
  // The player shoots all the minute long.
  const size_t before = Shots();
  ShootFor(60);
  if (HasFatalFailure()) return;
  EXPECT_GE(Shots() - before, 60u) << "the taps fired the cannon";
  std::map<std::string, int> counts;
  // The local fish server's own lines ("[FishServer] received ...") are not the client's.
  for (const engine::log::Line& line : log.Lines())
    if (!line.text.starts_with("[FishServer]")) ++counts[line.text];
  for (const auto& [text, count] : counts) EXPECT_LE(count, 60) << text;
  EXPECT_EQ(fish_->LiveCount(), 1) << "the table's connection stayed open";
}

// A fish server that stops answering the shots is told once, however long the player shoots on.
TEST_F(QuietFishTest, AServerThatStopsAnsweringShotsIsToldOnce) {
  SitAtATable();
  if (HasFatalFailure()) return;
  fish_->silentCommands = {"3Bet"};
  const std::string line = "[FishTable] the fish server has answered none of the last";
  const size_t before = Shots();
  ShootFor(10);
  if (HasFatalFailure()) return;
  ASSERT_LE(Shots() - before, 20u);
  EXPECT_EQ(log.Count(line), 0) << "not before more shots than a seat may have bullets";
  ShootFor(30);
  if (HasFatalFailure()) return;
  EXPECT_EQ(log.Count(line), 1) << "told once, however long the player shoots on";
  EXPECT_TRUE(log.Contains(line + " 21 shots of seat")) << "told at the first shot past the bullets a seat may have";
  // Answered again, a later silence is told again.
  fish_->silentCommands.clear();
  const std::string again = "[FishTable] the fish server answers the shots again";
  ShootFor(10, [&] { return log.Contains(again); });
  EXPECT_TRUE(log.Contains(again));
  fish_->silentCommands = {"3Bet"};
  ShootFor(30, [&] { return log.Count(line) == 2; });
  EXPECT_EQ(log.Count(line), 2);
}

}  // namespace
