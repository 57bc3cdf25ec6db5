// The JTW machine's free game and hit game through its scene and result chain: monsters join
// their piles in reel order, heroes strike the highest pile, a panel without a hero goes straight
// on, too many monsters lose the game, and the end panel's button hands the chain on.
#include <gtest/gtest.h>

#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "slot/themes/jtw/jtw_free_game.h"
#include "themes_kit.h"

namespace {

constexpr int32_t kJTW = 206;

class ThemesJTW : public themekit::ThemeMachine {
 protected:
  static JTWFreeGameProcessLayout* Layout() {
    engine::GameObject* object = engine::Find("JTWFreeGame");
    return object ? object->GetComponent<JTWFreeGameProcessLayout>() : nullptr;
  }
};

TEST_F(ThemesJTW, PilesStrikesALossAndTheEndPanel) {
  EnterMachine(kJTW, {"AutoFreeSpin", "UpdateTotalWin", "slot006_017", "slot006_018", "JTWFGHitGameOver",
                      "FreeGameFinish", "CollectCoin", "FinalHighPayFinish"});
  Play(DemoResult(3));
  ASSERT_TRUE(RunUntil([] { return Layout() != nullptr; }, 10));
  JTWFreeGameProcessLayout* layout = Layout();
  RunFor(0.1);
  EXPECT_EQ(session->FreeGameCount, 10);
  // Spin 1: monsters 3, 5, 3 (reel order) and heroes in cells 2 and 7: the first hero takes the
  // kind-5 pile (one monster: 10), the second the kind-3 pile (two monsters: 25).
  ASSERT_TRUE(StepUntil("JTWFGHitGameOver", 30));
  EXPECT_EQ(layout->_h5->Count, 0);
  EXPECT_EQ(layout->_h3->Count, 0);
  ASSERT_TRUE(RunUntil([this] { return bus->Texts("UpdateTotalWin").size() >= 3; }, 5));
  EXPECT_EQ(bus->Texts("UpdateTotalWin"), (std::vector<std::string>{"0", "10", "25"}));
  // Spin 2: monsters and no hero: nothing joins the piles.
  ASSERT_TRUE(RunUntil([layout] { return layout->_currentDemoIndex == 2; }, 30));
  RunFor(3);
  EXPECT_EQ(layout->_h2->Count + layout->_h3->Count + layout->_h4->Count + layout->_h5->Count, 0);
  // Spin 3: eight monsters reach the lose count before the hero strikes.
  ASSERT_TRUE(StepUntil("slot006_017", 40));
  EXPECT_EQ(layout->_h2->Count, 8);
  ASSERT_TRUE(StepUntil("slot006_018", 5));
  EXPECT_TRUE(layout->_slotEndPanel->ActiveSelf());
  EXPECT_EQ(layout->_endNumber->VisibleText(), "37") << "10 + 25 + the second spin's 2";
  EXPECT_EQ(session->FreeGameCount, 0);
  RunFor(10);
  EXPECT_NE(Layout(), nullptr) << "the end panel waits for its button";
  layout->_endButton->Press();
  EXPECT_EQ(bus->Count("CollectCoin"), 1);
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 30));
  EXPECT_EQ(Layout(), nullptr);
  EXPECT_EQ(bus->Count("FreeGameFinish"), 0) << "the end panel's path reports no free-game end";
}

TEST_F(ThemesJTW, ADestroyedLayoutRunsNoDelayedStep) {
  EnterMachine(kJTW, {"slot006_018", "JTWFGHitGameOver"});
  Play(DemoResult(3));
  ASSERT_TRUE(RunUntil([] { return Layout() != nullptr; }, 10));
  ASSERT_TRUE(RunUntil([] { return Layout()->_allowHit; }, 30)) << "the hit game runs";
  engine::Destroy(&Layout()->gameObject());
  RunFor(30);
  EXPECT_EQ(bus->Count("slot006_018"), 0);
  EXPECT_EQ(bus->Count("JTWFGHitGameOver"), 0);
}

}  // namespace
