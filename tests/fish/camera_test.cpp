// The table's camera rig and background row in the shipped table: the view turn and its locks,
// the shake's cycles and amplitudes, the aspect event, and the background scroll with its
// re-ordering at the last picture.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/system_info.h"
#include "fish/camera/background_scroll.h"
#include "fish/camera/table_camera.h"
#include "support/bus_recorder.h"
#include "table_fixture.h"

namespace fishtest {
namespace {

using VevaVivu4::BackgroundScroll::BackgroundAlignment;
using VevaVivu4::BackgroundScroll::BackgroundScrollHandler;

// The tests drive the table's components through bus events and read the result from their public
// fields, with a recorder for the events they send back. SetUp seats the player first, because the
// components are looked up in the running table. Time passes only through RunFor, so checks placed
// right after Fire see what the handler did within the call itself.
class CameraTest : public TableTest {
 protected:
  void SetUp() override { SitAtTable(1); }
  static void Fire(const std::string& id, const std::string& text = "", const engine::Boxed& o = {}) {
    TriggerManager::Broadcast(id, TriggerType::Trigger, text, o);
  }
};

TEST_F(CameraTest, ChangeViewTurnsByAFifthOfTheRestEachFrameThenSnapsAndUnlocksTheToggle) {
  CameraRotateContol* cam = CameraRotateContol::instance;
  ASSERT_NE(cam, nullptr);
  // Sets the pitch of the two views, 0 degrees for view 0 and 90 for view 1, so the turn below has
  // a known length.
  cam->LimitX = {0, 90};
  testsupport::BusRecorder bus({"SetIsLookDown", "ChangeView_Toggle"});
  Fire("ChangeView", "1");
  // The new view is announced and the toggle locked at once, before the first frame of the turn.
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"SetIsLookDown:T:1", "ChangeView_Toggle:U:"}));
  EXPECT_FALSE(cam->CanChange);
  Fire("ChangeView", "0");
  EXPECT_EQ(cam->IsLookDown, 1) << "no change while turning";
  // the expected pitch after each frame: t += (90 - t) * 0.05 until within 1 degree
  std::vector<float> expected;
  // Each step covers a twentieth of what is left: 4.5, then 8.775, then about 12.84. The rest
  // after n frames is 90 times 0.95 to the power n, which first falls below 1 at n = 88, so 88
  // values are expected.
  for (float t = 0; std::fabs(t - 90) > 1;) expected.push_back(t += (90 - t) * 0.05f);
  int frames = 0;
  std::vector<float> seen;
  // Only the first five pitches are compared one by one; the frame count checks the rest of the
  // curve. The limit of 500 keeps a turn that never ends from hanging the test.
  while (!cam->CanChange && frames < 500) {
    RunFor(1.0 / 60);
    ++frames;
    if (seen.size() < 5) seen.push_back(cam->transform().LocalEulerAngles().x);
  }
  EXPECT_EQ(frames, static_cast<int>(expected.size()));
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 0.01) << "frame " << i;
  // Compared exactly: the approach alone would stop almost a degree short, so this holds only
  // because of the final snap.
  EXPECT_EQ(cam->transform().localRotation, engine::Quat::Euler({90, 0, 0})) << "snapped to the view";
  EXPECT_EQ(bus.Tape().back(), "ChangeView_Toggle:T:");
  bus.Clear();
  Fire("ChangeView", "1");
  Fire("ChangeView", "7");
  EXPECT_TRUE(bus.Tape().empty()) << "the current view and an unknown one do nothing";
}

TEST_F(CameraTest, ABonusGameLocksTheViewUntilItCloses) {
  CameraRotateContol* cam = CameraRotateContol::instance;
  testsupport::BusRecorder bus({"SetIsLookDown", "ChangeView_Toggle"});
  Fire("SetBonusGameStopChangeVeiw", "true");
  Fire("ChangeView", "1");
  EXPECT_EQ(cam->IsLookDown, 0);
  // The lock and the refused request together leave a single U entry and no SetIsLookDown, so
  // listeners never hear of a view that was not taken.
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"ChangeView_Toggle:U:"}));
  Fire("SetBonusGameStopChangeVeiw", "false");
  Fire("ChangeView", "1");
  // IsLookDown changes when the turn starts, so no frames are needed before this check.
  EXPECT_EQ(cam->IsLookDown, 1);
}

TEST_F(CameraTest, TheShakeStepsItsAmplitudeDownEachCycleAndRestsAfterTheLast) {
  ShakeCamera* shake = engine::FindObjectOfType<ShakeCamera>();
  ASSERT_NE(shake, nullptr);
  shake->positionShake = {6, 0, 0};
  shake->cycleTime = 0.1f;
  struct Case {
    bool fixShake;
    float fCycleCount;
    int sent, cycles;
  };
  // With fCycleCount at 0 the number sent with the event sets the cycles. In the last case
  // fCycleCount is 3 and wins over the 2 that was sent. The second case keeps its amplitude fixed.
  // All three reuse one component, so each relies on the shake before it having come to rest.
  for (const Case& c : {Case{false, 0, 6, 6}, Case{true, 0, 6, 6}, Case{false, 3, 2, 3}}) {
    shake->fixShake = c.fixShake;
    shake->fCycleCount = c.fCycleCount;
    Fire("ShakeTrigger", "", engine::Boxed(static_cast<int32_t>(c.sent)));
    EXPECT_EQ(shake->cycleCount, c.cycles);
    std::vector<float> amplitude;
    for (int frame = 0; frame < 60 && shake->canShake; ++frame) {
      const int before = shake->curCycle;
      RunFor(1.0 / 60);
      // One sample is taken whenever a new cycle begins. The step past the last cycle is left out
      // because the shake is over then, so there is one sample fewer than cycles.
      if (shake->curCycle != before && shake->curCycle < c.cycles) amplitude.push_back(shake->curPositonShake.x);
    }
    std::vector<float> expected;
    // For 6 cycles the amplitude falls from 6 through 5, 4, 3 and 2 to 1; for 3 cycles it goes
    // from 6 to 4 and 2. With fixShake it stays at 6.
    for (int k = 1; k < c.cycles; ++k)
      expected.push_back(c.fixShake ? 6.f : 6.f * static_cast<float>(c.cycles - k) / c.cycles);
    ASSERT_EQ(amplitude.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(amplitude[i], expected[i], 1e-4);
    EXPECT_FALSE(shake->canShake);
    EXPECT_EQ(shake->transform().localPosition, shake->startPosition) << "back at rest";
  }
}

TEST_F(CameraTest, AHalfSineShakesToOneSideOnly) {
  ShakeCamera* shake = engine::FindObjectOfType<ShakeCamera>();
  shake->positionShake = {6, 0, 0};
  shake->bothDir = false;
  Fire("ShakeTrigger", "", engine::Boxed(static_cast<int32_t>(4)));
  float lowest = 1e9f;
  for (int frame = 0; frame < 40; ++frame) {
    RunFor(1.0 / 60);
    // Measured from the rest position. The amplitude is positive, so the camera may move only
    // toward +x, and the small tolerance below allows for rounding.
    lowest = std::min(lowest, shake->transform().localPosition.x - shake->startPosition.x);
  }
  EXPECT_GE(lowest, -1e-4f);
}

TEST_F(CameraTest, TheAspectRatioIsAnnouncedOncePerChangeOfTheScreen) {
  testsupport::BusRecorder bus({"SetAspectRatio"});
  RunFor(0.2);
  EXPECT_EQ(bus.Count("SetAspectRatio"), 0);
  engine::SystemInfo::SetScreenSize(1920, 1080);
  RunFor(0.2);
  engine::SystemInfo::SetScreenSize(1000, 500);
  RunFor(0.2);
  ASSERT_EQ(bus.Count("SetAspectRatio"), 2);
  // The event carries width divided by height: 1000 / 500 = 2.
  EXPECT_FLOAT_EQ(engine::ToFloat(bus.Of("SetAspectRatio")[1].object), 2.f);
  // The size is set through a static call and not on an object of this test, so it is put back for
  // whatever runs next.
  engine::SystemInfo::SetScreenSize(1280, 720);
}

TEST_F(CameraTest, ScenesScrollTheRowAndTheLastPictureBecomesTheFirst) {
  BackgroundScrollHandler* scroll = engine::FindObjectOfType<BackgroundScrollHandler>();
  ASSERT_NE(scroll, nullptr);
  // Spells the row's order from the last letter of each picture's name.
  const auto names = [&] {
    std::string out;
    for (const auto& b : scroll->_backgroundsTrans) out += b->Name().back();
    return out;
  };
  ASSERT_EQ(names(), "ABC");
  // Scrolling moves this root and not the pictures, which stand 1280 apart. Showing index 1
  // therefore means a root x of -1280.
  engine::Transform& root = scroll->_backgroundRoot->transform();
  Fire("ChangeScene");
  RunFor(0.5);
  Fire("ChangeScene");
  EXPECT_EQ(scroll->_targetIndex, 1) << "a scene change during a scroll is ignored";
  EXPECT_TRUE(log.Contains("暫時關閉切換場景功能"));
  RunFor(2);
  EXPECT_FLOAT_EQ(root.localPosition.x, -1280) << "B is shown";
  Fire("ChangeScene");
  RunFor(2.5);
  // C was the last picture, so on arrival it moves to the front, the index returns to 0 and the
  // root to x 0. The pictures are placed anew in the same step, so C stays in view while A and B
  // follow it at 1280 and 2560.
  EXPECT_EQ(names(), "CAB");
  EXPECT_EQ(scroll->_targetIndex, 0);
  EXPECT_FLOAT_EQ(root.localPosition.x, 0);
  EXPECT_FLOAT_EQ(scroll->_backgroundsTrans[0]->transform().localPosition.x, 0) << "C at the origin";
  EXPECT_FLOAT_EQ(scroll->_backgroundsTrans[1]->transform().localPosition.x, 1280);
  EXPECT_FLOAT_EQ(scroll->_backgroundsTrans[2]->transform().localPosition.x, 2560);
  Fire("ChangeScene");
  RunFor(2.5);
  EXPECT_EQ(scroll->_targetIndex, 1);
  // A picture is in view when its own x and the root's cancel out, here 1280 and -1280.
  EXPECT_FLOAT_EQ(root.localPosition.x + scroll->_backgroundsTrans[1]->transform().localPosition.x, 0)
      << "A is shown next";
}

TEST_F(CameraTest, TheForegroundsLeftEdgeMeetsTheBackgroundsLeftEdgeSeenFromTheCamera) {
  BackgroundAlignment* align = engine::FindObjectOfType<BackgroundAlignment>();
  ASSERT_NE(align, nullptr);
  // camera c, back picture left edge e: the front picture's left edge lies on the line c-e
  const engine::Vec3 c = CameraRotateContol::instance->transform().Position();
  align->UpdateAlignment(c);
  const float backLeft = align->_pivotBack->MinX(), backZ = align->_pivotBack->MaxZ();
  const float frontLeft = align->_pivotFront->MinX(), frontZ = align->_pivotFront->MaxZ();
  // In the x-z plane the line is z = slope * x + b with b = c.z - c.x * slope, solved below for x
  // at the front's depth. With the camera at x 0, z -600 and the back edge at x -600, z 0, the
  // slope is -1, and a front at z -300 has its edge at x -300.
  const float slope = (backZ - c.z) / (backLeft - c.x);
  EXPECT_NEAR(frontLeft, (frontZ - (c.z - c.x * slope)) / slope, 0.01);
  // straight ahead of the camera: no line, nothing moves, a line says so
  const float rootX = align->_rootFront->transform().localPosition.x;
  // The camera's x equals that of the back edge, so the slope would divide by zero. The front must
  // keep the place the first alignment gave it.
  align->UpdateAlignment({backLeft, 0, -600});
  EXPECT_FLOAT_EQ(align->_rootFront->transform().localPosition.x, rootX);
  EXPECT_TRUE(log.Contains("no x extent"));
  // Both points have z 5, so the line never reaches depth 50 and the answer is the zero vector.
  align->UpdateLineFunction({0, 0, 5}, {100, 0, 5});
  EXPECT_EQ(align->GetPositionOnLine(50), (engine::Vec3{})) << "a flat line meets no other depth";
  EXPECT_TRUE(log.Contains("the line has slope 0"));
}

}  // namespace
}  // namespace fishtest
