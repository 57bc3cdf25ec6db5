// Every tile of the lobby's row starts its game against the local test server, as a player does
// it: the row dragged until the tile shows (a drag that starts in a gap between tiles scrolls
// too), a click on the tile, gold and confirm; each slot machine reaches its ready line and the
// fish tile its room.
#include <gtest/gtest.h>

#include "launch_client.h"

#include <string>

#include "engine/system_info.h"
#include "engine/ui/event_system.h"

namespace {

class EveryTileLaunchTest : public launchtest::LaunchClient, public ::testing::WithParamInterface<const char*> {};

TEST_P(EveryTileLaunchTest, TheTileStartsItsGame) {
  const std::string id = GetParam();
  const std::string tile = "LobbyCanvas/GameList/Tiles/GameSelect_" + id;
  BootOnline();
  const float width = static_cast<float>(engine::SystemInfo::ScreenWidth());
  for (int drags = 0; drags < 20; ++drags) {
    const auto at = engine::ui::PointerInput::ScreenPointOf(tile);
    ASSERT_TRUE(at) << "no tile " << id;
    if (at->x > 100 && at->x < width - 100) break;
    engine::ui::PointerInput::Drag(engine::Vec2{width / 2 + 200, at->y}, engine::Vec2{width / 2 - 200, at->y}, 8);
    RunFor(1);
  }
  Start("GameSelect_" + id, "Gold");
  const std::string ready = "[GameSelect] game " + std::string(id == "Fish" ? "1000" : id) + " is ready";
  EXPECT_TRUE(RunUntil([&] { return log.Contains(ready); }, 20)) << ready;
  EXPECT_FALSE(log.Contains("unknown component type"));
}

INSTANTIATE_TEST_SUITE_P(Lobby, EveryTileLaunchTest,
                         ::testing::Values("111", "113", "114", "201", "205", "206", "207", "208", "209", "210", "211",
                                           "212", "213", "Fish"));

}  // namespace
