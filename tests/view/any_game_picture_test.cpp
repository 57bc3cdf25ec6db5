// Machine 201's any game as the window shows it: played offline into the scatter choice, the
// any-game button clicked through the hit test, and once the board has landed every one of its
// fifteen cells is drawn (its pixels change when the board and its pins are taken away) while the reels' other
// groups stay clipped to the board (the pixels above and below it do not change).
#include <gtest/gtest.h>

#include <vector>

#include "engine/system_info.h"
#include "engine/ui/rect_transform.h"
#include "engine/view/painter.h"
#include "slot/reels/slot_reel.h"
#include "slot/themes_kit.h"
#include "slot/ui/slot_ag_game.h"

namespace {

class AnyGamePicture : public themekit::ThemeMachine {
 protected:
  static engine::view::Rgb PixelAt(const engine::view::Painter& painter, engine::Vec2 screen) {
    return painter.Pixel(static_cast<int>(screen.x), painter.Height() - static_cast<int>(screen.y) - 1);
  }
};

TEST_F(AnyGamePicture, TheBoardIsDrawnOverTheMachineWithItsReelsClippedToIt) {
  EnterMachine(201);
  if (HasFatalFailure()) return;
  Play(DemoResultWith(16));
  ASSERT_TRUE(RunUntil([] { return engine::Find("AnyGame") && engine::Find("AnyGame")->ActiveInHierarchy(); }, 30))
      << "the choice opened";
  RunFor(0.5);
  ASSERT_TRUE(PressIfShown("AnyGame")) << Covered();
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<SlotAGGame>() != nullptr; }, 10)) << "the board opened";
  engine::Handle<SlotAGGame> game(engine::FindObjectOfType<SlotAGGame>());
  ASSERT_TRUE(RunUntil([&] { return game && game->Rolling(); }, 10)) << "the board spins";
  ASSERT_TRUE(RunUntil([&] { return game && !game->Rolling(); }, 10)) << "the board landed";
  RunFor(0.1);

  engine::view::Painter painter(engine::SystemInfo::ScreenWidth(), engine::SystemInfo::ScreenHeight(),
                                VAREMO_ASSETS_DIR);
  ASSERT_TRUE(painter.Ok()) << painter.Error();
  painter.Paint();
  std::vector<engine::Vec2> cells;
  std::vector<engine::view::Rgb> shown;
  for (const auto& image : game->startImageGroup.group) {
    ASSERT_TRUE(image);
    cells.push_back(engine::ui::RectTransformUtility::ScreenCenter(image->transform()));
    shown.push_back(PixelAt(painter, cells.back()));
  }
  ASSERT_EQ(cells.size(), 15u);
  // Just below the board, where the reels' other groups wait after a landing.
  const float pitch = cells[5].y - cells[10].y;
  const std::vector<engine::Vec2> outside = {{cells[10].x, cells[10].y - 0.65f * pitch},
                                             {cells[12].x, cells[12].y - 0.65f * pitch}};
  std::vector<engine::view::Rgb> around;
  for (engine::Vec2 p : outside) around.push_back(PixelAt(painter, p));

  engine::GameObject* board = game->reelList[0]->gameObject().Parent();
  ASSERT_NE(board, nullptr);
  // The board and the pinned copies above it (a pinned cell shows its copy's treasure art).
  board->SetActive(false);
  game->pinningContent->SetActive(false);
  painter.Paint();
  for (size_t i = 0; i < cells.size(); ++i)
    EXPECT_NE(PixelAt(painter, cells[i]), shown[i]) << "cell " << i << " of the board is drawn";
  for (size_t i = 0; i < outside.size(); ++i)
    EXPECT_EQ(PixelAt(painter, outside[i]), around[i]) << "nothing of the reels is drawn outside the board";
  board->SetActive(true);
  game->pinningContent->SetActive(true);
}

}  // namespace
