// Machine 111's scene with its real reels, as the shipped client enters it offline: the reel set
// built from the configuration when the scene wakes, the session's spin starting the reels on the
// demo panel, the stop landing them one after another, the panel written onto the cells, the win
// lines drawn and the wins presented, and the round handed to the chain.
#include <gtest/gtest.h>

#include <vector>

#include "engine/animator.h"
#include "engine/time.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/game_states.h"
#include "framework/flow/scene_loading.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/components/slot_game_setting.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_line_manager.h"
#include "slot/reels/slot_reel.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/reels/slot_reel_manager.h"
#include "support/bus_recorder.h"
#include "support/in_process_client.h"

namespace {

class SlotSceneReelsTest : public clienttest::InProcessClient {
 protected:
  SlotSceneReelsTest() {
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
  }
  ~SlotSceneReelsTest() override {
    app.reset();
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
  }

  /// The lobby's launch of machine 111: its configuration current, the flow's "SlotGame", the scene.
  void EnterMachine() {
    SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(111)));
    Zolv::Varemo::GameFlow::LobbyState::GoToSlotGame();
    LoadSceneHelper::LoadAdditiveScene("Slot_111");
    ASSERT_TRUE(RunUntil([] { return SlotGameManager::Instance() && SlotProcessManager::Instance(); }, 10));
    session = SlotGameManager::Instance();
    flow = session->slotGameFlow.Get();
    ASSERT_NE(flow, nullptr);
    RunFor(0.1);
    // The bet-level panel opens with the machine: the player closes it (keeping level 1).
    engine::GameObject* levels = engine::Find("UISlotBetLevel");
    ASSERT_TRUE(levels && levels->ActiveSelf()) << "the bet-level panel is shown at entry";
    engine::ui::PointerInput::ClickOn("UISlotBetLevel/Panel/ButtonClose");
    ASSERT_TRUE(RunUntil([levels] { return !levels->ActiveSelf(); }, 5)) << "the bet-level panel closed";
  }

  bool Settled() const {
    return flow->GetCurrentAnimatorStateInfo(0).IsName("Idle") && !session->isSpining &&
           !SlotProcessManager::Instance()->IsRunning();
  }

  SlotGameManager* session = nullptr;
  engine::Animator* flow = nullptr;
};

// The symbol picture each cell of the resting reels shows (row-major, as a panel is written).
std::vector<std::string> ShownSprites(const SlotReelControl& control) {
  const size_t reels = control.reelList.size();
  std::vector<std::string> out;
  for (size_t r = 0; r < reels; ++r) {
    ImageGroup* group = control.reelList[r]->GetTargetImageGroupForTurns();
    if (out.empty()) out.resize(reels * static_cast<size_t>(group->Count()));
    for (int i = 0; i < group->Count(); ++i) {
      auto* image = group->_group[static_cast<size_t>(i)].Get();
      out[r + reels * static_cast<size_t>(i)] = image && image->sprite() ? image->sprite()->name : "";
    }
  }
  return out;
}

TEST_F(SlotSceneReelsTest, AnOfflineSpinPlaysOnTheSceneReels) {
  BootToLobby();
  EnterMachine();

  // The scene's reel set: five reels of three cells, built from the configuration, driven by the session.
  engine::GameObject* reelSet = engine::Find("Reels_111");
  ASSERT_NE(reelSet, nullptr);
  auto* control = reelSet->GetComponent<SlotReelControl>();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(dynamic_cast<SlotReelControl*>(&session->Reels()), control);
  EXPECT_EQ(SlotReelControl::Main(), control);
  EXPECT_EQ(SlotReelManager::instance, reelSet->GetComponent<SlotReelManager>());
  ASSERT_TRUE(control->Ready());
  // The scene's art setting gives the gold collection its coin art and treasure.
  ASSERT_NE(SlotGameSetting::instance, nullptr);
  ASSERT_EQ(control->wildObject.size(), 2u);
  EXPECT_EQ(control->wildObject[0].Name(), "SlotGoldCoin");
  EXPECT_EQ(control->wildObject[1].Name(), "SlotGoldCoinSmall");
  ASSERT_TRUE(control->treasure);
  EXPECT_EQ(control->treasure->Name(), "TreasureCollectObj");
  ASSERT_EQ(control->reelList.size(), 5u);
  for (auto& reel : control->reelList) {
    ASSERT_TRUE(reel);
    EXPECT_EQ(reel->_imageGroup.size(), 3u);
    EXPECT_EQ(reel->_reelType, ReelType::Stop);
  }

  // The skin puts the machine's spin-button art on the interface's spin button, where the pointer
  // meets it first; the click below still spins.
  engine::GameObject* art = engine::Find("SlotGameUI/BottomBar/ButtonSpin/Image");
  ASSERT_NE(art, nullptr) << "the spin button carries the machine's art";
  auto* artImage = art->GetComponent<engine::ui::Image>();
  ASSERT_TRUE(artImage && artImage->sprite());
  EXPECT_EQ(artImage->sprite()->name, "SpinButton");
  const auto spinPoint = engine::ui::PointerInput::ScreenPointOf("SlotGameUI/BottomBar/ButtonSpin");
  ASSERT_TRUE(spinPoint.has_value());
  EXPECT_EQ(engine::ui::EventSystem::current()->RaycastTop(*spinPoint), art) << "drawn on top of the button";

  // The tester's panel 1 of machine 111 wins on two lines.
  testsupport::BusRecorder bus({"ClickSpin", "StopSpin", "ShowResult", "OnPinning", "AwardLineSFX", "ShowAwardEffect"});
  TriggerManager::Broadcast("SetDemoWhells", TriggerType::Trigger, "1");
  const int settledBefore = log.Count(">>>SettlementFinish");
  // The interface's spin button (its click counts once the double-click interval is over).
  engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ButtonSpin");
  ASSERT_TRUE(RunUntil([&] { return bus.Count("ClickSpin") == 1; }, 1));
  RunFor(0.7);  // the reels start 0.1 s apart
  ASSERT_EQ(bus.Count("ClickSpin"), 1);
  EXPECT_TRUE(session->isSpining);
  for (auto& reel : control->reelList) EXPECT_EQ(reel->_reelType, ReelType::Rolling) << "the reels spin";
  const WhellsData panel = session->demo.whellsData;
  ASSERT_EQ(panel.whell.size(), 15u);
  EXPECT_DOUBLE_EQ(control->betMoney, session->BetMoneyNow()) << "the reels know the bet";
  EXPECT_EQ(bus.Count("StopSpin"), 0) << "nobody stopped yet";

  // The interface presses stop after its spin time; the reels land in turn.
  ASSERT_TRUE(RunUntil([&] { return bus.Count("StopSpin") == 1; }, session->autoSpinTime + 0.2));
  const double stopAt = engine::Time::time;
  std::vector<double> landed(5, -1);
  ASSERT_TRUE(RunUntil(
      [&] {
        for (size_t r = 0; r < 5; ++r)
          if (landed[r] < 0 && control->reelList[r]->_reelType == ReelType::Stop)
            landed[r] = engine::Time::time - stopAt;
        return bus.Count("ShowResult") == 1;
      },
      5));
  for (size_t r = 0; r < 5; ++r) {
    EXPECT_GE(landed[r], 0) << "reel " << r << " landed";
    // The configured stop times: 0.5 s for the first reel, 0.3 s more for each further one.
    EXPECT_NEAR(landed[r], control->ReelStopTimeList[r], 0.35) << "reel " << r;
    if (r > 0) EXPECT_GT(landed[r], landed[r - 1]) << "reel " << r << " lands after its left neighbour";
  }
  RunFor(0.05);
  EXPECT_EQ(bus.Count("OnPinning"), 1);

  // What each cell shows at the end is the panel that was played.
  std::vector<std::string> expected;
  for (int32_t symbol : panel.whell) expected.push_back(SlotUtility::GetIconData(0, symbol)->IconName);
  EXPECT_EQ(ShownSprites(*control), expected);

  // The line game draws the panel's winning lines.
  ASSERT_FALSE(panel.LinesID.empty());
  EXPECT_EQ(control->linesID, panel.LinesID) << "the panel's own lines";
  EXPECT_TRUE(control->awardImage.empty()) << "outside test mode a local panel names no winning cells";
  EXPECT_EQ(bus.Count("ShowAwardEffect"), 1);
  EXPECT_GE(bus.Count("AwardLineSFX"), 1);
  ASSERT_NE(SlotLineManager::instance, nullptr);
  EXPECT_FALSE(SlotLineManager::instance->ShownLines().empty()) << "a win line is on show";

  // The round reaches the chain and its end; the machine is ready for the next spin.
  ASSERT_TRUE(RunUntil([&] { return log.Count(">>>SettlementFinish") > settledBefore && Settled(); }, 30));
  const auto played = SlotProcessManager::Instance()->GetCurentResult();
  ASSERT_NE(played, nullptr);
  EXPECT_EQ(played->Panel, panel.whell);
  std::string shown;
  for (int32_t symbol : panel.whell) shown += (shown.empty() ? "" : " ") + std::to_string(symbol);
  EXPECT_TRUE(log.Contains("[SlotGameManager] spin result: panel [" + shown + "]")) << "the spin is logged";

  // A second spin clears the first spin's wins and plays again.
  engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ButtonSpin");
  ASSERT_TRUE(RunUntil([&] { return bus.Count("ShowResult") == 2; }, 10));
  std::vector<std::string> second;
  for (int32_t symbol : session->demo.whellsData.whell) second.push_back(SlotUtility::GetIconData(0, symbol)->IconName);
  EXPECT_EQ(ShownSprites(*control), second);
  ASSERT_TRUE(RunUntil([&] { return Settled(); }, 60));
}

}  // namespace

namespace {

// The anticipation frame is drawn on its machine layer over the reels that wait for a third scatter.
TEST_F(SlotSceneReelsTest, TheAnticipationFrameShowsOnItsLayerOverTheWaitingReels) {
  BootToLobby();
  EnterMachine();
  engine::GameObject* layer = engine::Find("SlotSkin/Layer_OutterMotion");
  ASSERT_NE(layer, nullptr);
  engine::Transform* placed = layer->transform().Find("CallFrame");
  ASSERT_NE(placed, nullptr) << "the machine's anticipation frame waits on its layer";
  engine::GameObject* frame = &placed->gameObject();
  EXPECT_FALSE(frame->ActiveSelf()) << "hidden until a reel listens";

  // Panel 3 has scatters on reels 0 and 2: reels 3 and 4 listen.
  testsupport::BusRecorder bus({"ShowResult", "slot001_012"});
  TriggerManager::Broadcast("SetDemoWhells", TriggerType::Trigger, "3");
  engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ButtonSpin");
  ASSERT_TRUE(RunUntil([&] { return frame->ActiveSelf(); }, 10)) << "the frame is shown";
  EXPECT_EQ(frame->transform().Parent(), &layer->transform()) << "still on its layer";
  EXPECT_EQ(bus.Count("ShowResult"), 0) << "shown while reels are still turning";
  EXPECT_GE(bus.Count("slot001_012"), 1) << "with its sound cue";
  ASSERT_TRUE(RunUntil([&] { return bus.Count("ShowResult") == 1; }, 10));
  RunFor(0.05);
  EXPECT_FALSE(frame->ActiveSelf()) << "hidden once the result shows";
}

}  // namespace
