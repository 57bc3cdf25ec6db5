// One reel on the manual clock: rolling targets and the wrap, the landing's distances and frame
// counts, motion scaled by frame time, the stop cue by the landing symbols, and refused reels.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "reels_fixture.h"
#include "support/bus_recorder.h"

namespace {

// Reel 0 of machine 111's reel set, at rest at y = 0.
struct StripFixture : reelstest::MachineFixture {
  explicit StripFixture(int machine = 111) : MachineFixture(machine) {
    control = Load();
    reel = control ? control->reelList[0].Get() : nullptr;
  }
  SlotReelControl* control = nullptr;
  SlotReel* reel = nullptr;
};

}  // namespace

TEST(ReelsStrip, RollingStepsThroughItsTargetsAndWrapsTheStack) {
  StripFixture fx;
  ASSERT_NE(fx.reel, nullptr);
  const std::vector<int32_t> before = fx.reel->StackOrder();
  fx.reel->Rolling();
  std::vector<float> ys{fx.reel->LocalY()};
  for (int i = 0; i < 7; ++i) {
    fx.Frames(1);
    ys.push_back(fx.reel->LocalY());
  }
  // 170 units a frame: -510 after 3 frames, -1020 after 6; then the wrap puts the reel back at 0
  // and it heads for -510 again in the same frame.
  EXPECT_EQ(ys, (std::vector<float>{-170, -340, -510, -680, -850, -1020, -170, -340}));
  EXPECT_EQ(fx.reel->GetTurns(), 1);
  EXPECT_EQ(before, (std::vector<int32_t>{2, 1, 0})) << "group 0 in view at rest";
  EXPECT_EQ(fx.reel->StackOrder(), (std::vector<int32_t>{1, 0, 2}))
      << "the top container, at the column index, went last";
  EXPECT_EQ(fx.reel->_columnIndex, 1);
  fx.Frames(5);  // to -1020, then the second wrap
  EXPECT_EQ(fx.reel->GetTurns(), 2);
  EXPECT_EQ(fx.reel->StackOrder(), (std::vector<int32_t>{0, 2, 1})) << "then container 1";
  EXPECT_EQ(fx.reel->_columnIndex, 0);
}

TEST(ReelsStrip, MotionIsScaledByFrameTime) {
  StripFixture fx;
  fx.Frames(1, 1.0 / 30.0);
  fx.reel->Rolling();  // first step at this frame's time: two frames' worth at 30 fps
  fx.Frames(2, 1.0 / 30.0);
  EXPECT_FLOAT_EQ(fx.reel->LocalY(), -1020);  // the same 0.1 s as six frames at 60 fps
  fx.Frames(1, 1.0 / 120.0);
  EXPECT_FLOAT_EQ(fx.reel->LocalY(), -85);  // wrapped, then half a frame's distance
}

TEST(ReelsStrip, LandingTravelsOvershootsAndSpringsBackInThePartsFrames) {
  StripFixture fx;
  testsupport::BusRecorder bus({"ShowResult", "OnPinning", "slot_stop_N", "ListenSingleReel"});
  fx.reel->Rolling();
  fx.Frames(4);
  ImageGroup* target = fx.reel->GetTargetImageGroup();
  ASSERT_NE(target, nullptr);
  target->_imageIndex = {1, 2, 3};
  fx.reel->RollStop();
  EXPECT_EQ(fx.reel->_reelType, ReelType::RollingStop);
  EXPECT_EQ(bus.Count("ListenSingleReel"), 1);
  EXPECT_EQ(bus.Texts("ListenSingleReel"), (std::vector<std::string>{"0"}));
  std::vector<float> ys{fx.reel->LocalY()};
  int frames = 0;
  while (fx.reel->_reelType != ReelType::Stop && frames < 100) {
    fx.Frames(1);
    ys.push_back(fx.reel->LocalY());
    ++frames;
  }
  // From y = 0 to -1020 in six steps, 51 below in three, back in one, at rest the frame after.
  EXPECT_EQ(ys, (std::vector<float>{-170, -340, -510, -680, -850, -1020, -1037, -1054, -1071, -1020, -1020}));
  EXPECT_EQ(bus.Count("slot_stop_N"), 1);
  EXPECT_EQ(bus.Count("ShowResult"), 0) << "only the final reel announces the result";
  EXPECT_EQ(fx.reel->GetTurns(), 0);

  SlotReel* last = fx.control->reelList[4].Get();
  last->Rolling();
  fx.Frames(2);
  last->GetTargetImageGroup()->_imageIndex = {1, 2, 3};
  last->RollStop();
  fx.Frames(9);
  EXPECT_EQ(bus.Count("ShowResult"), 0) << "not before the spring-back";
  fx.Frames(1);
  ASSERT_EQ(bus.Count("ShowResult"), 1);
  EXPECT_EQ(bus.Count("OnPinning"), 1);
  EXPECT_EQ(bus.events.back().id, "OnPinning");
}

TEST(ReelsStrip, TheStopCueFollowsTheLandingSymbols) {
  struct Case {
    std::vector<int32_t> symbols;  // top row first
    std::vector<int32_t> logos;
    const char* cue;
  };
  // IDs of machine 111: 0 Wild, 1-6 Normal, 7-9 NormalHigh, 10 Scatter, 11 Bonus.
  const std::vector<Case> cases = {
      {{10, 1, 0}, {0, 0, 0}, "slot_stop_Wild"},       // the Wild is of a higher type than the Normal above it
      {{0, 10, 2}, {0, 0, 0}, "slot_stop_Scatter_1"},  // Wild, then Scatter
      {{11, 2, 3}, {0, 0, 0}, "slot_stop_Bonus"},     {{1, 2, 3}, {0, 0, 0}, "slot_stop_N"},
      {{10, 2, 3}, {1, 0, 0}, "slot_stop_N"},  // a cell with logo 1 changes nothing
  };
  for (const Case& c : cases) {
    StripFixture fx;
    testsupport::BusRecorder bus({"slot_stop_N", "slot_stop_Wild", "slot_stop_Scatter_1", "slot_stop_Bonus"});
    ImageGroup* group = fx.reel->GetTargetImageGroup();
    group->_imageIndex = c.symbols;
    group->_logos = c.logos;
    fx.reel->RollStop();
    fx.Frames(12);
    ASSERT_EQ(bus.events.size(), 1u) << c.cue;
    EXPECT_EQ(bus.events[0].id, c.cue);
    EXPECT_EQ(fx.reel->_reelKind, ReelKind::Normal) << "back to Normal after the stop";
  }
}

TEST(ReelsStrip, APinnedCellInTheAnyGameResetsTheKind) {
  StripFixture fx;
  GameModeStack::AddGameState(CurrentSlotGameType::InAG);
  testsupport::BusRecorder bus({"slot_stop_N", "slot_stop_Scatter_1"});
  // Reel 2's top cell is cell 2, its middle cell 2 + 5 (the machine's reel count is the stride).
  SlotReel* reel = fx.control->reelList[2].Get();
  fx.control->piningIndexList = {7};
  ImageGroup* group = reel->GetTargetImageGroup();
  group->_imageIndex = {1, 10, 2};
  reel->RollStop();
  fx.Frames(12);
  ASSERT_EQ(bus.events.size(), 1u);
  EXPECT_EQ(bus.events[0].id, "slot_stop_N");
}

TEST(ReelsStrip, Machine118CountsItsScatterReels) {
  StripFixture fx(118);
  ASSERT_NE(fx.control, nullptr);
  testsupport::BusRecorder bus({"slot008_006", "slot008_007", "slot008_008"});
  const std::vector<int32_t> scatter = {10, 1, 2};
  for (int r : {0, 1, 2}) {
    SlotReel* reel = fx.control->reelList[static_cast<size_t>(r)].Get();
    reel->GetTargetImageGroup()->_imageIndex = scatter;
    const SlotGameIconData* d = SlotUtility::GetIconData(0, 10);
    ASSERT_TRUE(d && d->Type == SlotIconType::Scatter);
    reel->RollStop();
    fx.Frames(12);
  }
  ASSERT_EQ(bus.events.size(), 3u);
  EXPECT_EQ(bus.events[0].id, "slot008_006");
  EXPECT_EQ(bus.events[1].id, "slot008_007");
  EXPECT_EQ(bus.events[2].id, "slot008_008");
}

TEST(ReelsStrip, AReelWithoutGroupsIsRefused) {
  reelstest::MachineFixture fx;
  engine::log::Capture log;
  engine::GameObject* obj = engine::GameObject::Create("BareReel");
  SlotReel* reel = obj->AddComponent<SlotReel>();
  EXPECT_FALSE(reel->Init(ReelLayoutData{}, 0, true));
  EXPECT_TRUE(log.Contains("no column groups"));
  reel->Rolling();
  reel->RollStop();
  EXPECT_EQ(reel->_reelType, ReelType::Stop);
  EXPECT_TRUE(log.Contains("spin refused"));
  engine::Destroy(obj);
}
