// The shipped demo free-game panel in machine 111 offline: it plays its spins by itself on the
// session's reels from its ready-made panels, reports each spin's win and the end of the free
// game, and removes itself; the settlement waits by the win's size.
#include <gtest/gtest.h>

#include "engine/random.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/scene_loading.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/session/slot_free_game.h"
#include "support/bus_recorder.h"
#include "support/in_process_client.h"

namespace {

using SlotFreeGameSystem::SettleWait;

// The wait follows the win divided by the bet: 400 at bet 1 waits 9.5, but at bet 2 it counts as
// 200 and waits 6. A ratio of 80 already belongs to the longer wait, while 170 and 320 still
// belong to the shorter one.
TEST(DemoFreeGameWait, ByTheWinsSize) {
  struct Case {
    double win, bet;
    float wait;
  };
  // clang-format off
  const Case cases[] = {
      {0, 1, 0}, {10, 1, 2}, {79.9, 1, 2}, {80, 1, 4}, {100, 1, 4}, {170, 1, 4}, {171, 1, 6},
      {320, 1, 6}, {321, 1, 9.5f}, {400, 1, 9.5f}, {400, 2, 6},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(SettleWait(engine::Decimal::FromDouble(c.win), engine::Decimal::FromDouble(c.bet)), c.wait)
        << c.win;
}

class DemoFreeGameTest : public clienttest::InProcessClient {
 protected:
  DemoFreeGameTest() {
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
  }
  ~DemoFreeGameTest() override {
    // The application goes first, so the scene's objects are gone before the mode stack and
    // configuration are cleared.
    app.reset();
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
  }
};

TEST_F(DemoFreeGameTest, PlaysItsSpinsReportsTheWinsAndEnds) {
  BootToLobby();
  SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(111)));
  Zolv::Varemo::GameFlow::LobbyState::GoToSlotGame();
  LoadSceneHelper::LoadAdditiveScene("Slot_111");
  // The panel spins the session's reels, so both instances must be up before it is created.
  ASSERT_TRUE(RunUntil([] { return SlotGameManager::Instance() && SlotProcessManager::Instance(); }, 10));
  RunFor(0.1);
  // Seeded after loading, so random draws made while the scene came up cannot shift the panel's
  // choices.
  engine::Random::InitState(5);
  // Must be listening before the panel exists, or early reports would be missing from the counts.
  testsupport::BusRecorder bus({"ShowAwardIcon", "UpdateTotalWin", "FreeGameFinish", "AwardSFX"});
  engine::GameObject* made = engine::Instantiate(engine::TemplateRef("Prefabs/Slot/SlotFreeGame"));
  ASSERT_NE(made, nullptr);
  engine::Handle<engine::GameObject> panel(made);
  auto* game = made->GetComponent<SlotFreeGameSystem::SlotFreeGame>();
  ASSERT_EQ(game->FreeGameCount, 5);
  ASSERT_TRUE(RunUntil([&] { return bus.Count("FreeGameFinish") == 1; }, 120)) << "the free game ended";
  EXPECT_EQ(bus.Count("ShowAwardIcon"), 5);
  ASSERT_EQ(bus.Count("UpdateTotalWin"), 5);
  const auto shown = bus.Of("ShowAwardIcon");
  const auto wins = bus.Texts("UpdateTotalWin");
  // Pairs the reports by position, which the equal counts of 5 allow. Comparing as Decimal keeps
  // the text's formatting out of it.
  for (size_t i = 0; i < shown.size(); ++i) {
    const WhellsData* panelShown = shown[i].object.As<WhellsData>();
    ASSERT_NE(panelShown, nullptr);
    EXPECT_EQ(engine::Decimal::Parse(wins[i]), engine::Decimal::FromDouble(panelShown->Odd)) << "spin " << i;
  }
  // Only an upper bound of one per spin, as the test does not fix how many spins sound it.
  EXPECT_LE(bus.Count("AwardSFX"), 5);
  RunFor(0.1);
  EXPECT_FALSE(panel) << "the panel removed itself";
}

}  // namespace
