// The JTW machine's free game and hit game through its scene and result chain: monsters join
// their piles in reel order, heroes strike the highest pile, a panel without a hero goes straight
// on, too many monsters lose the game, and the end panel's button hands the chain on.
#include <gtest/gtest.h>

#include "engine/time.h"
#include "engine/ui/input.h"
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
  engine::GameObject* spin = engine::Find("ButtonSpin");
  ASSERT_NE(spin, nullptr);
  Play(DemoResult(3));
  ASSERT_TRUE(RunUntil([] { return Layout() != nullptr; }, 10));
  JTWFreeGameProcessLayout* layout = Layout();
  RunFor(0.1);
  EXPECT_EQ(session->FreeGameCount, 10);
  EXPECT_EQ(layout->_currentDemoIndex, 0);
  RunFor(1.7);
  EXPECT_EQ(layout->_currentDemoIndex, 1) << "the first spin starts as the start panel closes, not 2 s later";
  EXPECT_FALSE(spin->ActiveSelf()) << "the free game hides the spin button";
  EXPECT_TRUE(layout->freeGameUI->ActiveSelf());
  EXPECT_TRUE(layout->freeSpinButton->ActiveSelf());
  EXPECT_EQ(layout->_spinButtonText->VisibleText(), "1") << "the run's spins so far";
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
  EXPECT_EQ(session->FreeGameCount, 0);
  const std::string total = TextScrollNumber::DisplayText(engine::Decimal(37), true, true);
  RunFor(2);
  EXPECT_NE(layout->_endNumber->textNumber->text(), total) << "the total still rolls";
  RunFor(0.6);
  EXPECT_EQ(layout->_endNumber->textNumber->text(), total) << "10 + 25 + the second spin's 2, rolled in 2.5 s";
  RunFor(10);
  EXPECT_NE(Layout(), nullptr) << "the end panel waits for its button";
  ASSERT_TRUE(PressIfShown("EndButton")) << Covered();
  RunFor(0.5);
  EXPECT_EQ(Layout(), nullptr) << "the button hands the chain on at once";
  EXPECT_TRUE(spin->ActiveSelf()) << "and shows it again";
  EXPECT_EQ(bus->Count("CollectCoin"), 0) << "the closing broadcasts come a second later";
  RunFor(0.6);
  EXPECT_EQ(bus->Count("CollectCoin"), 1);
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 30));
  EXPECT_EQ(bus->Count("FreeGameFinish"), 0) << "the end panel's path reports no free-game end";
}

// The hit game's steps keep the pace of real time: at a tenth of the game's speed the second hero
// strikes its pause (1000 ms of the template) after the first, not ten times that.
TEST_F(ThemesJTW, HitStepsKeepThePaceOfTheWallClock) {
  EnterMachine(kJTW, {"slot006_012"});
  Play(DemoResult(3));
  ASSERT_TRUE(RunUntil([] { return Layout() != nullptr; }, 10));
  ASSERT_TRUE(StepUntil("slot006_012", 30)) << "the first hero strikes";
  struct SlowGame {
    SlowGame() { engine::Time::timeScale = 0.1f; }
    ~SlowGame() { engine::Time::timeScale = 1; }
  } slow;
  const int64_t first = clock.WallMillis();
  ASSERT_TRUE(StepUntil("slot006_012", 5, 2)) << "the second hero strikes";
  const int64_t gap = clock.WallMillis() - first;
  EXPECT_GE(gap, 1000);
  EXPECT_LE(gap, 1100);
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

namespace {

// The first spin's panel: monsters 3, 5, 3 in reel order (cells 0, 5, 1) and heroes in cells 2
// and 7. The hero strikes from each hero cell and the pile's money is told only once it has hit;
// each monster's icon flies from its cell into its pile, and a struck pile's icons drop and go.
TEST_F(ThemesJTW, TheHeroStrikesFromItsCellAndThePilesIconsFlyInAndDrop) {
  EnterMachine(kJTW, {"slot006_011", "slot006_012", "slot006_013", "slot006_015", "UpdateTotalWin"});
  Play(DemoResult(3));
  ASSERT_TRUE(RunUntil([] { return Layout() != nullptr; }, 10));
  JTWFreeGameProcessLayout* layout = Layout();
  JTWFGGukoElement* hero = JTWFGGukoElement::Instance();
  ASSERT_NE(hero, nullptr) << "the hero is on show";
  EXPECT_EQ(layout->_guko.Get(), hero);

  // The monsters: each icon starts at its cell and lands in its pile, which widens to hold it.
  ASSERT_TRUE(RunUntil([this] { return bus->Count("slot006_011") == 3; }, 30));
  JTWFGLineGroup* three = layout->_h3.Get();
  EXPECT_EQ(three->Count, 2);
  ASSERT_TRUE(RunUntil([three] { return three->_elements.size() == 2; }, 2));
  JTWFGLineElement* first = three->_elements[0].Get();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(RunUntil([first] { return !first->Moving() && first->_floatingIconTransform->ActiveSelf(); }, 3));
  const engine::Vec3 landed = first->_floatingIconTransform->transform().Position();
  const engine::Vec3 landing = first->_posEnd->transform().Position();
  EXPECT_NEAR(landed.x, landing.x, 0.01);
  EXPECT_NEAR(landed.y, landing.y, 0.01);
  EXPECT_FLOAT_EQ(three->Width(), 2 * three->_singleWidth);

  // The first hero (cell 2) strikes: the marker shows over its cell; the hit comes `_duration`
  // later, and the pile of kind 5 is paid only after it.
  ASSERT_TRUE(RunUntil([this] { return bus->Count("slot006_012") == 1; }, 5));
  const engine::Vec3 cell2 = layout->_positionsTransform[2]->transform().Position();
  ASSERT_TRUE(hero->_position->ActiveSelf());
  EXPECT_NEAR(hero->_position->transform().Position().x, cell2.x, 0.01);
  EXPECT_NEAR(hero->_position->transform().Position().y, cell2.y, 0.01);
  EXPECT_EQ(bus->Count("slot006_013"), 0);
  EXPECT_EQ(layout->_h5->Count, 1) << "nothing is taken before the hit";
  RunFor(hero->_duration + 0.05);
  EXPECT_EQ(bus->Count("slot006_013"), 1);
  EXPECT_EQ(layout->_h5->Count, 0);
  EXPECT_EQ(bus->Count("slot006_015"), 1) << "the struck pile's icon drops";
  ASSERT_TRUE(RunUntil([this] { return bus->Texts("UpdateTotalWin").size() >= 2; }, 5));
  EXPECT_EQ(bus->Texts("UpdateTotalWin")[1], "10");

  // The second hero takes the kind-3 pile; its two icons drop, leave the pile and are removed.
  ASSERT_TRUE(RunUntil([this] { return bus->Count("slot006_013") == 2; }, 5));
  EXPECT_TRUE(three->_elements.empty());
  ASSERT_TRUE(RunUntil([three] { return three->_root->transform().ChildCount() == 0; }, 10))
      << "the dropped icons left the pile";
  EXPECT_FLOAT_EQ(three->Width(), 0);
  ASSERT_TRUE(RunUntil([this] { return bus->Texts("UpdateTotalWin").size() >= 3; }, 5));
  EXPECT_EQ(bus->Texts("UpdateTotalWin")[2], "25");
  ASSERT_TRUE(RunUntil([this] { return bus->Count("JTWFGHitGameOver") >= 1 || !Layout()->_allowHit; }, 5));
}

// A pile struck while it is still widening for a monster leaves no icon of that monster behind.
TEST_F(ThemesJTW, APileStruckWhileWideningKeepsNoIcon) {
  EnterMachine(kJTW);
  Play(DemoResult(3));
  ASSERT_TRUE(RunUntil([] { return Layout() != nullptr; }, 10));
  JTWFGLineGroup* pile = Layout()->_h4.Get();
  ASSERT_NE(pile, nullptr);
  pile->AddElement(engine::Vec3{-340, 170, 0});
  EXPECT_EQ(pile->Count, 1) << "counted as soon as it is sent";
  pile->RemoveElements();
  RunFor(1);
  EXPECT_EQ(pile->Count, 0);
  EXPECT_TRUE(pile->_elements.empty());
  EXPECT_EQ(pile->_root->transform().ChildCount(), 0);
  EXPECT_FLOAT_EQ(pile->Width(), 0);
}

// The hero's development key stretches it out and back offline, and does nothing online.
class ThemesJTWKey : public ThemesJTW, public ::testing::WithParamInterface<bool> {};

TEST_P(ThemesJTWKey, TheDevelopmentKeyActsOnlyOffline) {
  const bool online = GetParam();
  if (online) EnterOnline(kJTW, {themekit::Reply(2)});
  else EnterMachine(kJTW);
  if (HasFatalFailure()) return;
  Play(DemoResult(3));
  ASSERT_TRUE(RunUntil([] { return JTWFGGukoElement::Instance() != nullptr; }, 10));
  engine::ui::Input::KeyDown(engine::ui::KeyCode::E);
  RunFor(0.1);
  engine::ui::Input::KeyUp(engine::ui::KeyCode::E);
  RunFor(3);
  EXPECT_EQ(log.Count("開始移動"), online ? 0 : 1);
  EXPECT_EQ(log.Contains("Extend Over"), !online);
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemesJTWKey, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Online" : "Offline"; });

}  // namespace
