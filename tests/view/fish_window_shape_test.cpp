// The fish table in a window that is resized while the player sits at it: the sea follows the new
// shape of the window and fills it top to bottom, and goes back to its design size when the
// window does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/system_info.h"
#include "engine/view/painter.h"
#include "fish/table_fixture.h"

namespace {

class FishWindowShapeTest : public fishtest::TableTest {
 protected:
  void TearDown() override { engine::SystemInfo::SetScreenSize(1280, 720); }

  // The rows the sea's colour spans in a picture of the window.
  static std::pair<int, int> SeaRows(int width, int height) {
    engine::view::Painter painter(width, height, VAREMO_ASSETS_DIR);
    EXPECT_TRUE(painter.Ok()) << painter.Error();
    painter.Paint();
    int y0 = height, y1 = -1;
    for (int y = 0; y < height; ++y) {
      const engine::view::Rgb c = painter.Pixel(width / 2, y);
      if (std::abs(c.r - 0) <= 3 && std::abs(c.g - 64) <= 3 && std::abs(c.b - 102) <= 3) {
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
    return {y0, y1};
  }
};

TEST_F(FishWindowShapeTest, TheSeaFollowsTheWindowWhenItIsResized) {
  SitAtTable(1);
  engine::GameObject* sea = engine::Find("Table/ScaleView/Sea");
  ASSERT_NE(sea, nullptr);
  EXPECT_NEAR(sea->transform().localScale.y, 1, 1e-4) << "the design shape keeps the design size";

  // A 4:3 window: the design area leaves bands above and below, which the sea covers.
  engine::SystemInfo::SetScreenSize(1280, 960);
  RunFor(0.2);
  EXPECT_NEAR(sea->transform().localScale.y, 960.f / 720.f, 1e-3);
  EXPECT_NEAR(sea->transform().localScale.x, 1, 1e-4);
  const auto [top, bottom] = SeaRows(1280, 960);
  EXPECT_LE(top, 10) << "the sea reaches the top of the window";
  EXPECT_GE(bottom, 950) << "and its bottom";

  // Back to the design shape.
  engine::SystemInfo::SetScreenSize(1280, 720);
  RunFor(0.2);
  EXPECT_NEAR(sea->transform().localScale.y, 1, 1e-4);
}

}  // namespace
