// The TigerLion machine's scatter wheel through its scene and result chain: the countdown and its
// words, the wheel spun by the countdown or the button, the fixed type sequence choosing the
// designer list, the spins in order, and a round won bringing the wheel back.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "slot/themes/tigerlion/tigerlion_scatter_game.h"
#include "themes_kit.h"

namespace {

constexpr int32_t kTigerLion = 213;

class ThemesTigerLion : public themekit::ThemeMachine {
 protected:
  static TigerLionScatterGameProcessLayout* Layout() {
    engine::GameObject* object = engine::Find("TigerLionScatterGame");
    return object ? object->GetComponent<TigerLionScatterGameProcessLayout>() : nullptr;
  }
};

TEST(ThemesTigerLionWords, TheCountdownWords) {
  EXPECT_EQ(TigerLionScatterGameProcessLayout::GetNumberEnglisth(1), "ONE");
  EXPECT_EQ(TigerLionScatterGameProcessLayout::GetNumberEnglisth(12), "TWELVE");
  EXPECT_EQ(TigerLionScatterGameProcessLayout::GetNumberEnglisth(15), "FIFTEEN");
  EXPECT_EQ(TigerLionScatterGameProcessLayout::GetNumberEnglisth(0), "");
  EXPECT_EQ(TigerLionScatterGameProcessLayout::GetNumberEnglisth(16), "");
  EXPECT_EQ(TigerLionScatterGameProcessLayout::GetNumberEnglisth(-1), "");
}

TEST_F(ThemesTigerLion, TheCountdownSpinsTheWheelAndARoundBringsItBack) {
  EnterMachine(kTigerLion);
  auto scatter = DemoResult(static_cast<uint32_t>(ResultProcessType::NormalWin) |
                            static_cast<uint32_t>(ResultProcessType::ScatterWin));
  Play(scatter);
  ASSERT_TRUE(RunUntil([] { return Layout() != nullptr; }, 10));
  TigerLionScatterGameProcessLayout* layout = Layout();
  EXPECT_EQ(GameModeStack::GetGameState(), CurrentSlotGameType::InScatter);
  RunFor(2.1);
  EXPECT_TRUE(layout->wheelGamePanel->ActiveSelf()) << "the wheel opens 2 s after the transition";
  // The countdown: 2 s, then one tick a second from 15 down to 0.
  std::vector<std::string> shown;
  for (int tick = 0; tick <= 15; ++tick) {
    RunUntil([&] { return layout->textTimer->VisibleText() != (shown.empty() ? "" : shown.back()); }, 3);
    shown.push_back(layout->textTimer->VisibleText());
    if (tick == 3) EXPECT_EQ(layout->textEngTimer->VisibleText(), "TWELVE");
  }
  EXPECT_EQ(shown.front(), "15");
  EXPECT_EQ(shown.back(), "0");
  EXPECT_EQ(layout->textEngTimer->VisibleText(), "");
  EXPECT_TRUE(layout->IsClicked) << "the 0 tick spins the wheel";
  EXPECT_EQ(layout->demoWhellsType, 3);
  EXPECT_EQ(session->FreeGameCount, 12) << "the first wheel gives type 3, whose list holds 12 outcomes";
  EXPECT_FALSE(layout->textTimer->gameObject().ActiveSelf());
  RunFor(7.5);
  EXPECT_EQ(bus->Count("AutoFreeSpin"), 0);
  ASSERT_TRUE(StepUntil("AutoFreeSpin", 5)) << "the spins start 8 s after the wheel";
  // Twelve spins in order; the sixth wins a round, so the wheel comes back.
  ASSERT_TRUE(RunUntil([layout] { return layout->wheelGamePanel->ActiveSelf(); }, 120));
  EXPECT_EQ(bus->Texts("UpdateTotalWinForFG").size(), 12u);
  EXPECT_EQ(session->FreeGameRoundCount, 0) << "the round is used by the second wheel";
  EXPECT_FALSE(layout->IsClicked);
  RunFor(3);
  engine::Find("WheelSpin")->GetComponent<engine::ui::Button>()->Press();
  EXPECT_TRUE(layout->IsClicked) << "a press spins at once";
  EXPECT_EQ(layout->demoWhellsType, 6);
  EXPECT_EQ(session->FreeGameCount, 4);
  ASSERT_TRUE(StepUntil("FreeGameFinish", 120));
  EXPECT_EQ(bus->Texts("UpdateTotalWinForFG").size(), 16u);
  EXPECT_TRUE(log.Contains("TigerLion free spins total:"));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
}

// The wheel's ten segments come from the template's one, turned 36 degrees apart, each showing a
// picture; the landing segment takes the chosen type's picture 2 s after the spin.
TEST_F(ThemesTigerLion, TheWheelShowsTenTurnedSegmentsAndReskinsTheLandingOne) {
  EnterMachine(kTigerLion);
  Play(DemoResult(static_cast<uint32_t>(ResultProcessType::NormalWin) |
                  static_cast<uint32_t>(ResultProcessType::ScatterWin)));
  ASSERT_TRUE(RunUntil([] { return Layout() != nullptr; }, 10));
  TigerLionScatterGameProcessLayout* layout = Layout();
  engine::GameObject* panel = layout->WheelPanel.Get();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->ChildCount(), 10);
  ASSERT_EQ(layout->wheelImageList.size(), 10u);
  std::set<std::string> pictures;
  for (int i = 0; i < 10; ++i) {
    engine::GameObject* copy = panel->Child(i);
    EXPECT_EQ(copy->Name(), "WheelObj " + std::to_string(i));
    EXPECT_TRUE(copy->ActiveSelf());
    const float z = copy->transform().LocalEulerAngles().z;
    const float expected = 18.0f - 36.0f * static_cast<float>(i);
    EXPECT_NEAR(std::remainder(z - expected, 360.0f), 0.0f, 0.01f) << i;
    engine::ui::Image* image = layout->wheelImageList[static_cast<size_t>(i)].Get();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->sprite(), nullptr) << "segment " << i << " shows a picture";
    pictures.insert(image->sprite()->name);
  }
  EXPECT_EQ(pictures.size(), 10u) << "each picture once, shuffled";
  RunFor(2.5);
  ASSERT_TRUE(ClickThroughHitTest(engine::Find("WheelSpin"), "WheelSpin")) << Covered();
  ASSERT_TRUE(layout->IsClicked);
  RunFor(2.1);
  const auto landed = layout->wheel->GetInteger("Type");
  EXPECT_EQ(layout->wheelImageList[static_cast<size_t>(landed)]->sprite()->name, "Wheel_3")
      << "the landing segment shows the first type's picture";
  EXPECT_FALSE(log.Contains("no wheel picture"));
}

}  // namespace
