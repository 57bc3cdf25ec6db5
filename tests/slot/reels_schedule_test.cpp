// The stop schedule of every timing case, as numbers and on the manual clock through machine
// 111's reel set; the controller's initialisation and final-panel rules.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/log.h"
#include "framework/utility/seam.h"
#include "reels_fixture.h"
#include "slot/reels/stop_schedule.h"
#include "slot/slot_links.h"
#include "support/bus_recorder.h"

namespace {

// Checks reel stop timing twice: as plain numbers from ComputeStopSchedule, and as landing frames
// counted while a loaded controller spins on the manual clock. In the clock tests a panel goes in
// through SetWhellData, Spin starts the reels, and StopSpin fixes the schedule and returns its
// total in seconds. SpinAndStop wraps that sequence for the tests that compare frames. The
// remaining tests cover what surrounds a spin: resetting the spin type, reading line groups,
// following the game mode and refusing an incomplete configuration.
constexpr int32_t kNone = CallGameHandler::kNone;
// Stop times in seconds before any listening or turbo. The total adds 1.2 s after the last one, so
// a plain spin takes 1.7 + 1.2 = 2.9 s.
const std::vector<float> kS = {0.5f, 0.8f, 1.1f, 1.4f, 1.7f};
const std::vector<float> kV = {2, 2, 2, 2, 2};

// Builds a five-reel input in which `d` is the first listening reel, or kNone. `cells` matters
// only as 9 or not 9, since it sets nothing but ninePanel.
StopScheduleInput Input(int32_t d, float T = 1, int32_t machine = 111, bool wild = false, int cells = 15,
                        SpinType type = SpinType::Normal) {
  StopScheduleInput in;
  in.stopTimes = kS;
  in.speedScales = kV;
  in.reels = 5;
  in.timeScale = T;
  in.firstCallReel = d;
  in.reelLimit = 5;
  in.ninePanel = cells == 9;
  in.machine = machine;
  in.wildAnticipation = wild;
  in.spinType = type;
  return in;
}

}  // namespace

TEST(ReelsSchedule, EveryTimingCase) {
  struct Case {
    const char* name;
    StopScheduleInput in;
    // Expected values per reel, in seconds except for factor. A frameAt of -1 means the reel gets
    // no anticipation frame.
    std::vector<float> frameAt, landAt, factor;
    float total;
  };
  const float S0 = kS[0], S1 = kS[1], S2 = kS[2], S3 = kS[3], S4 = kS[4];
  // Listening waits add up. From reel 2, frames show at 1.1, 3.4 and 5.7 s, the reels land at 3.1,
  // 5.4 and 7.7 s, and the total is 8.9 s. A listening reel past the frame limit lands without a
  // wait of its own but still delays what follows: on machine 118 reel 3 lands at 1.4 + 4, reel 4
  // at 1.7 + 6, and the total is 1.7 + 8 + 1.2 = 10.9 s.
  const std::vector<Case> cases = {
      {"no anticipation", Input(kNone), {-1, -1, -1, -1, -1}, {S0, S1, S2, S3, S4}, {1, 1, 1, 1, 1}, S4 + 1.2f},
      {"turbo halves every wait",
       Input(kNone, 2),
       {-1, -1, -1, -1, -1},
       {S0 / 2, S1 / 2, S2 / 2, S3 / 2, S4 / 2},
       {1, 1, 1, 1, 1},
       (S4 + 1.2f) / 2},
      {"listening from reel 2",
       Input(2, 1, 113),
       {-1, -1, S2, S3 + 2, S4 + 4},
       {S0, S1, S2 + 2, S3 + 4, S4 + 6},
       {1, 1, 2, 2, 2},
       S4 + 6 + 1.2f},
      {"listening from reel 2 in turbo",
       Input(2, 2, 113),
       {-1, -1, S2 / 2, (S3 + 2) / 2, (S4 + 4) / 2},
       {S0 / 2, S1 / 2, (S2 + 2) / 2, (S3 + 4) / 2, (S4 + 6) / 2},
       {1, 1, 2, 2, 2},
       (S4 + 6 + 1.2f) / 2},
      {"machine 118 frames only up to reel 2",
       Input(1, 1, 118),
       {-1, S1, S2 + 2, -1, -1},
       {S0, S1 + 2, S2 + 4, S3 + 4, S4 + 6},
       {1, 2, 2, 2, 2},
       S4 + 8 + 1.2f},
      {"machine 111 wild anticipation stops its frames at reel 3",
       Input(2, 1, 111, true),
       {-1, -1, S2, S3 + 2, -1},
       {S0, S1, S2 + 2, S3 + 4, S4 + 4},
       {1, 1, 2, 2, 2},
       S4 + 6 + 1.2f},
      {"machine 118 with the first listening reel at the limit",
       Input(3, 1, 118),
       {-1, -1, -1, -1, -1},
       {S0, S1, S2, S3, S4},
       {1, 1, 1, 1, 1},
       S4 + 1.2f},
      {"a 9-cell panel never listens",
       Input(1, 1, 111, false, 9),
       {-1, -1, -1, -1, -1},
       {S0, S1, S2, S3, S4},
       {1, 1, 1, 1, 1},
       S4 + 1.2f},
      {"cash-reel spin",
       Input(kNone, 1, 111, false, 15, SpinType::CashReelSpin),
       {-1, -1, -1, -1, -1},
       {S0, S1, 5.3f, 5.6f, 5.9f},
       {1, 1, 1, 1, 1},
       10},
  };
  for (const Case& c : cases) {
    const StopSchedule s = ComputeStopSchedule(c.in);
    // The size has to be asserted first, because the loop below indexes five reels.
    ASSERT_EQ(s.reels.size(), 5u) << c.name;
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_NEAR(s.reels[i].frameAt, c.frameAt[i], 1e-5) << c.name << " reel " << i;
      EXPECT_NEAR(s.reels[i].landAt, c.landAt[i], 1e-5) << c.name << " reel " << i;
      EXPECT_FLOAT_EQ(s.reels[i].factor, c.factor[i]) << c.name << " reel " << i;
    }
    EXPECT_NEAR(s.total, c.total, 1e-5) << c.name;
  }
}

namespace {

// Spins machine 111 with `panel` and records, per reel, the frame its landing started.
struct SpinRun {
  // Frames are counted from 1 after StopSpin; -1 means the reel has not left Rolling.
  std::vector<int> landFrame = std::vector<int>(5, -1);
  // The highest speed seen while the reel was still rolling, not the speed at one particular
  // frame.
  std::vector<float> speedAtFrame = std::vector<float>(5, 0);
  float total = 0;
};

// The panel must be set before StopSpin, because its scatters decide which reels listen. The loop
// runs 720 frames without leaving early: the longest schedule used here, 8.9 s or 534 frames, fits
// inside, and the reels have come to rest before the next call spins them again.
SpinRun SpinAndStop(reelstest::MachineFixture& fx, SlotReelControl& control, const std::vector<int32_t>& panel) {
  BetResultData result;
  result.Panel = panel;
  control.SetWhellData(result);
  control.Spin();
  fx.Seconds(1);
  SpinRun run;
  run.total = control.StopSpin();
  for (int frame = 1; frame <= 60 * 12; ++frame) {
    fx.Frames(1);
    for (size_t r = 0; r < 5; ++r) {
      SlotReel* reel = control.reelList[r].Get();
      // The landing is noted before the speed is sampled, so the landing motion does not enter the
      // recorded maximum.
      if (run.landFrame[r] < 0 && reel->_reelType != ReelType::Rolling) run.landFrame[r] = frame;
      if (run.landFrame[r] < 0) run.speedAtFrame[r] = std::max(run.speedAtFrame[r], reel->_tempSpeed);
    }
  }
  return run;
}

}  // namespace

TEST(ReelsSchedule, TheReelsLandOnTheScheduleOnTheManualClock) {
  reelstest::MachineFixture fx;
  SlotReelControl* control = fx.Load();
  ASSERT_NE(control, nullptr);
  // No scatters: every reel lands at its stop time (0.5 s + 0.3 s per reel, as frames at 60).
  const std::vector<int32_t> plain = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6};
  SpinRun run = SpinAndStop(fx, *control, plain);
  EXPECT_NEAR(run.total, 1.7f + 1.2f, 1e-5);
  // Expected frames are 30, 48, 66, 84 and 102. One frame of tolerance covers a stop time that
  // falls on a frame boundary.
  for (int r = 0; r < 5; ++r)
    EXPECT_NEAR(run.landFrame[static_cast<size_t>(r)], std::lround((0.5 + 0.3 * r) * 60), 1) << r;

  // Two scatters by reel 1: reels 2 to 4 listen, stop two seconds apart and spin at 2 x speed.
  testsupport::BusRecorder bus({"slot001_012"});
  // Cells run row by row with five to a row, so cells 0 and 1 are the top cells of reels 0 and 1.
  // The second scatter is on reel 1, which makes reel 2 the first to listen.
  const std::vector<int32_t> scatters = {10, 10, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6};
  run = SpinAndStop(fx, *control, scatters);
  EXPECT_EQ(control->disReelindex, 2);
  EXPECT_NEAR(run.total, 1.7f + 6 + 1.2f, 1e-5);
  // In frames: 30, 48, 186, 324 and 462.
  const double expectedLand[] = {0.5, 0.8, 1.1 + 2, 1.4 + 4, 1.7 + 6};
  for (int r = 0; r < 5; ++r)
    EXPECT_NEAR(run.landFrame[static_cast<size_t>(r)], std::lround(expectedLand[r] * 60), 1) << r;
  // Reel 1 lands before the listening starts and keeps the base 170 units a frame; reel 3 reaches
  // 170 x 2 = 340.
  EXPECT_FLOAT_EQ(run.speedAtFrame[1], 170);
  EXPECT_FLOAT_EQ(run.speedAtFrame[3], 340);
  EXPECT_EQ(bus.Count("slot001_012"), 3) << "one cue per frame shown";
  ASSERT_FALSE(control->CallGame()->FrameMapping().empty());
  EXPECT_FALSE(control->CallGame()->FrameMapping().begin()->second->ActiveSelf()) << "frames hidden at landing";

  // The anticipation speed does not carry into the next spin.
  run = SpinAndStop(fx, *control, plain);
  for (size_t r = 0; r < 5; ++r) EXPECT_FLOAT_EQ(run.speedAtFrame[r], 170) << r;
}

TEST(ReelsSchedule, TurboHalvesTheStopsButNotTheRollingSpeed) {
  reelstest::MachineFixture fx;
  SlotReelControl* control = fx.Load();
  ASSERT_NE(control, nullptr);
  // timeScale is a static member, so it is set on the class and not on this controller. It has to
  // be in place before StopSpin computes the schedule, whose landings move from frames 30, 48, 66,
  // 84 and 102 to 15, 24, 33, 42 and 51.
  SlotReelControl::timeScale = 2;
  SpinRun run = SpinAndStop(fx, *control, {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6});
  EXPECT_NEAR(run.total, (1.7f + 1.2f) / 2, 1e-5);
  for (int r = 0; r < 5; ++r) {
    EXPECT_NEAR(run.landFrame[static_cast<size_t>(r)], std::lround((0.5 + 0.3 * r) * 30), 1) << r;
    EXPECT_FLOAT_EQ(run.speedAtFrame[static_cast<size_t>(r)], 170) << r;
  }
}

TEST(ReelsSchedule, ACashReelSpinStopsItsLateReelsOnTheFixedSchedule) {
  reelstest::MachineFixture fx;
  SlotReelControl* control = fx.Load();
  ASSERT_NE(control, nullptr);
  BetResultData result;
  result.Panel = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6};
  control->SetWhellData(result);
  // The spin type has to be sent after SetWhellData, which puts it back to Normal; in the opposite
  // order this would be an ordinary spin with a total of 2.9 s.
  TriggerManager::Broadcast("SetSpinType", TriggerType::Trigger, "", engine::Boxed(SpinType::CashReelSpin));
  EXPECT_EQ(control->spinType, SpinType::CashReelSpin);
  control->Spin();
  fx.Seconds(1);
  EXPECT_FLOAT_EQ(control->StopSpin(), 10);
  EXPECT_NEAR(control->lastSchedule.reels[4].landAt, 5.9f, 1e-5);
  control->SetWhellData(result);
  EXPECT_EQ(control->spinType, SpinType::Normal) << "every final panel resets the spin type";
}

TEST(ReelsSchedule, InitialisationAndFinalPanelRules) {
  reelstest::MachineFixture fx;
  SlotReelControl* control = fx.Load();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->ReelStopTimeList.size(), 5u);
  // Fixture loading has already filled the lists, so this is a second initialisation; appending
  // would leave ten entries.
  control->InitReelCtl();
  EXPECT_EQ(control->ReelStopTimeList.size(), 5u) << "a repeated initialisation does not append";
  EXPECT_EQ(control->ReelStartTimeList.size(), 5u);

  // The result's arrays are copied; line groups of a server result are read from its last groups.
  BetResultData result;
  result.Panel = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6};
  // Line ids are the third group from the end and line ends the second, here {3} and {4}; the
  // empty last group is not read for either.
  result.aggregateFields = {{0, 1, 2}, {}, {}, {3}, {4}, {}};
  control->SetWhellData(result);
  EXPECT_EQ(control->linesID, (std::vector<int32_t>{3}));
  EXPECT_EQ(control->linesEnd, (std::vector<int32_t>{4}));
  result.Panel[0] = 9;
  EXPECT_EQ(control->finalWhell[0], 1);
  // A result with three or fewer groups shows no lines of the previous spin.
  result.aggregateFields = {{0, 1, 2}, {}, {}};
  // With three groups the third from the end is group 0, which holds winning cells, so reading it
  // would turn cells 0, 1 and 2 into line ids.
  control->SetWhellData(result);
  EXPECT_TRUE(control->linesID.empty());
  EXPECT_TRUE(control->linesEnd.empty());

  // "SetPiningList" appends a cell; a text that is not a number is refused.
  TriggerManager::Broadcast("SetPiningList", TriggerType::Trigger, "7");
  TriggerManager::Broadcast("SetPiningList", TriggerType::Trigger, "x");
  EXPECT_EQ(control->piningIndexList, (std::vector<int32_t>{7}));

  // The main controller follows the game-mode stack (through the link the client hands the stack).
  SlotReelModeLink follower;
  // The follower is declared before the seam that points to it, so it is destroyed after the seam.
  seam::Scoped<ReelModeFollower> followerSeam(&follower);
  GameModeStack::AddGameState(CurrentSlotGameType::InFG);
  EXPECT_EQ(control->_gameType, CurrentSlotGameType::InFG);
  GameModeStack::RemoveGameStatePeek();
  GameModeStack::ReturnToTopMode();
  EXPECT_EQ(control->_gameType, CurrentSlotGameType::InMG);
}

TEST(ReelsSchedule, AReelSetWithTooFewSettingsIsRefused) {
  reelstest::MachineFixture fx;
  // Capturing starts before Load, since the refusal is logged while the reel set is being built.
  engine::log::Capture log;
  // Machine 111 with one reel setting short.
  auto config = std::make_shared<SlotGameConfig>(*SlotUtility::CurrentSlotConfig());
  config->ReelSetting.pop_back();
  SlotUtility::SetCurrentSlotConfig(config);
  SlotReelControl* control = fx.Load();
  ASSERT_NE(control, nullptr);
  EXPECT_FALSE(control->Ready());
  EXPECT_TRUE(log.Contains("4 reel settings for 5 reels"));
  // A controller that is not ready logs the refused spin, and StopSpin then returns 0 instead of a
  // schedule total.
  control->Spin();
  EXPECT_EQ(control->StopSpin(), 0);
  EXPECT_TRUE(log.Contains("spin refused"));
}
