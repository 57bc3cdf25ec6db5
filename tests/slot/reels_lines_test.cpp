// Paylines on machine 111's reel set: frames around the winning stretch, the polyline through the
// rest from the right edge of the last frame, opaque colours, and one line on show at a time.
#include <gtest/gtest.h>

#include "reels_fixture.h"
#include "support/bus_recorder.h"

TEST(ReelsLines, AWinningLineIsFramedThenDrawnThroughTheRest) {
  reelstest::MachineFixture fx;
  SlotReelControl* control = fx.Load();
  ASSERT_NE(control, nullptr);
  SlotLineManager* lines = SlotLineManager::instance;
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->_lines.size(), 25u);
  ASSERT_EQ(lines->_reelRect.size(), 15u);
  lines->_lines[0].LineColor = engine::Color{1, 0, 0, 0.25f};
  BetResultData result;
  result.Panel = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6};
  control->SetWhellData(result);
  control->Spin();
  fx.Seconds(1);
  fx.Seconds(control->StopSpin());
  lines->InitReelPos(control->reelList);
  ASSERT_EQ(lines->_reelPos.size(), 15u);

  testsupport::BusRecorder bus({"AwardLineSFX"});
  lines->SetLine(0, 3);  // the middle row, three reels framed
  EXPECT_EQ(bus.Count("AwardLineSFX"), 1);
  auto shown = lines->ShownLines();
  ASSERT_EQ(shown.size(), 4u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_TRUE(shown[k]->loop);
    ASSERT_EQ(shown[k]->points.size(), 4u);
    // The frame surrounds the middle cell of reel k (reel-major index k x 3 + 1).
    const engine::Vec3 centre = lines->_reelPos[k * 3 + 1];
    EXPECT_NEAR(0.5f * (shown[k]->points[0].x + shown[k]->points[2].x), centre.x, 0.01f);
    EXPECT_NEAR(0.5f * (shown[k]->points[0].y + shown[k]->points[2].y), centre.y, 0.01f);
    EXPECT_FLOAT_EQ(shown[k]->startColor.a, 1) << "drawn opaque";
  }
  const PaylineRenderer* poly = shown[3];
  EXPECT_FALSE(poly->loop);
  ASSERT_EQ(poly->points.size(), 3u);
  const auto& lastFrame = shown[2]->points;
  EXPECT_FLOAT_EQ(poly->points[0].x, lastFrame[3].x) << "starts at the frame's right edge";
  EXPECT_NEAR(poly->points[0].y, 0.5f * (lastFrame[2].y + lastFrame[3].y), 0.01f) << "at mid height";
  EXPECT_EQ(poly->points[1], lines->_reelPos[3 * 3 + 1]);
  EXPECT_EQ(poly->points[2], lines->_reelPos[4 * 3 + 1]);

  lines->SetLine(1, 5);  // a line framed on every reel: only frames; the previous line is gone
  shown = lines->ShownLines();
  ASSERT_EQ(shown.size(), 5u);
  for (auto* line : shown) EXPECT_TRUE(line->loop);
  lines->CloseLine();
  EXPECT_TRUE(lines->ShownLines().empty());
  lines->SetLine(99, 3);
  EXPECT_TRUE(lines->ShownLines().empty()) << "an unknown line draws nothing";
}
