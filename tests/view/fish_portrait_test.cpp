// The fish table on a portrait screen, drawn as the window shows it: the table turns by -90
// degrees to fill the tall screen, so the leave button of the top left corner stands upright at
// the top right.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/system_info.h"
#include "engine/view/painter.h"
#include "fish/table_fixture.h"

namespace {

class FishPortraitTest : public fishtest::TableTest {
 protected:
  void SetUp() override {
    engine::SystemInfo::SetScreenSize(720, 1280);
    SitAtTable(1);
  }
  void TearDown() override { engine::SystemInfo::SetScreenSize(1280, 720); }
};

// The bounding box of the pixels of one colour.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int Width() const { return x1 - x0 + 1; }
  int Height() const { return y1 - y0 + 1; }
};

Box Find(const engine::view::Painter& p, engine::view::Rgb colour) {
  Box b;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x)
      if (const engine::view::Rgb c = p.Pixel(x, y);
          std::abs(c.r - colour.r) <= 3 && std::abs(c.g - colour.g) <= 3 && std::abs(c.b - colour.b) <= 3) {
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
      }
  return b;
}

TEST_F(FishPortraitTest, APortraitScreenShowsTheTableTurned) {
  RunFor(0.2);
  engine::GameObject* view = engine::Find("Table/ScaleView");
  ASSERT_NE(view, nullptr);
  const engine::Vec3 up = view->transform().Up();
  EXPECT_NEAR(up.x, 1, 1e-4) << "turned by -90 degrees";
  EXPECT_NEAR(up.y, 0, 1e-4);

  engine::view::Painter painter(720, 1280, VAREMO_ASSETS_DIR);
  ASSERT_TRUE(painter.Ok()) << painter.Error();
  painter.Paint();
  // The sea fills the tall screen, top to bottom.
  const Box sea = Find(painter, {0, 64, 102});
  EXPECT_LE(sea.y0, 10);
  EXPECT_GE(sea.y1, 1270);
  // The leave button (100 x 60, red, top left of the table) stands 60 wide and 100 tall at the
  // top right of the screen.
  const Box leave = Find(painter, {153, 26, 26});
  ASSERT_GE(leave.x1, 0) << "the leave button is drawn";
  EXPECT_NEAR(leave.Width(), 60, 3);
  EXPECT_NEAR(leave.Height(), 100, 3);
  EXPECT_GT(leave.x0, 600);
  EXPECT_LT(leave.y1, 200);
}

}  // namespace
