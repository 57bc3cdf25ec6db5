// The turn-counting reel controller of the reel test scene: it answers the flow's "ClickSpin" and
// "StopSpin", stops every reel after four turns, and writes no panel.
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "reels_fixture.h"
#include "slot/reels/slot_reel_control_turns.h"
#include "support/bus_recorder.h"

// Drives a reel controller through broadcasts and follows its answers as triggers on the flow's
// animator. "ClickSpin" starts the reels and sets "Stop" a second later; "StopSpin" lets them
// finish their turns and land, and "ShowResult" follows a second after the last result. The
// symbols in the target groups must be the same afterwards.
TEST(ReelsTurns, TheFlowSpinsAndTheReelsStopAfterFourTurns) {
  reelstest::MachineFixture fx;
  fx.Load("Prefabs/Slot/Reels_TurnTest");
  ASSERT_NE(fx.Root(), nullptr);
  auto* turns = fx.Root()->GetComponent<SlotReelControl_Test>();
  ASSERT_NE(turns, nullptr);
  ASSERT_EQ(turns->wheelsList.size(), 5u);
  auto* flow = fx.Root()->GetComponent<engine::Animator>();
  // The single state declares no transitions that could use up a trigger, so GetBool can still
  // read it later.
  flow->SetController(engine::AnimatorController::FromText(
      R"({"parameters": [{"name": "Stop", "kind": "trigger"}, {"name": "ShowResult", "kind": "trigger"},
          {"name": "Spin", "kind": "trigger"}], "states": [{"name": "Idle"}]})",
      "reel test flow"));
  std::vector<std::vector<int32_t>> before;
  for (auto& reel : turns->wheelsList) before.push_back(reel->GetTargetImageGroupForTurns()->_imageIndex);

  testsupport::BusRecorder bus({"ShowAwardIcon", "CollectData", "slot001_012"});
  TriggerManager::Broadcast("ClickSpin", TriggerType::Trigger);
  fx.Seconds(0.9);
  EXPECT_FALSE(flow->GetBool("Stop"));
  fx.Seconds(0.2);
  EXPECT_TRUE(flow->GetBool("Stop")) << "one second after the click";
  // The "Stop" trigger alone does not land the reels; they keep rolling until "StopSpin" arrives.
  for (auto& reel : turns->wheelsList) EXPECT_EQ(reel->_reelType, ReelType::Rolling);

  TriggerManager::Broadcast("StopSpin", TriggerType::Trigger);
  EXPECT_EQ(turns->disReelindex, turns->_startCallGameReelIndex);
  // Four turns of three 510-unit groups at 170 a frame: at most 36 frames, then the landing.
  int landed = 0;
  // `landed` is recounted on each pass, so it holds the reels at rest in that frame. The limit of
  // 120 frames leaves ample room for 36 rolling frames and a landing of about ten.
  for (int frame = 0; frame < 120 && landed < 5; ++frame) {
    fx.Frames(1);
    landed = 0;
    for (auto& reel : turns->wheelsList) landed += reel->_reelType == ReelType::Stop ? 1 : 0;
  }
  EXPECT_EQ(landed, 5);
  EXPECT_EQ(bus.Count("ShowAwardIcon"), 1);
  EXPECT_FALSE(flow->GetBool("ShowResult"));
  fx.Seconds(1.05);
  EXPECT_TRUE(flow->GetBool("ShowResult")) << "one second after the final reel's result";
  EXPECT_EQ(bus.Count("CollectData"), 0) << "no panel is written";
  for (size_t r = 0; r < 5; ++r) EXPECT_EQ(turns->wheelsList[r]->GetTargetImageGroupForTurns()->_imageIndex, before[r]);

  turns->OnPressSpin();
  EXPECT_TRUE(flow->GetBool("Spin"));
}
