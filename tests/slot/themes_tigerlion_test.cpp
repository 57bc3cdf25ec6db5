// The TigerLion machine's scatter wheel through its scene and result chain: the countdown and its
// words, the wheel spun by the countdown or the button, the fixed type sequence choosing the
// designer list, the spins in order, and a round won bringing the wheel back.
#include <gtest/gtest.h>

#include <cmath>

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
  engine::Find("Spin")->GetComponent<engine::ui::Button>()->Press();
  EXPECT_TRUE(layout->IsClicked) << "a press spins at once";
  EXPECT_EQ(layout->demoWhellsType, 6);
  EXPECT_EQ(session->FreeGameCount, 4);
  ASSERT_TRUE(StepUntil("FreeGameFinish", 120));
  EXPECT_EQ(bus->Texts("UpdateTotalWinForFG").size(), 16u);
  EXPECT_TRUE(log.Contains("TigerLion free spins total:"));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
}

// The template set-up builds the ten wheel segments from one, turned 36 degrees apart.
TEST_F(ThemesTigerLion, TheSetUpBuildsTenTurnedSegments) {
  EnterMachine(kTigerLion);
  Play(DemoResult(static_cast<uint32_t>(ResultProcessType::NormalWin) |
                  static_cast<uint32_t>(ResultProcessType::ScatterWin)));
  ASSERT_TRUE(RunUntil([] { return Layout() != nullptr; }, 10));
  TigerLionScatterGameProcessLayout* layout = Layout();
  engine::GameObject* panel = engine::GameObject::Create("SegmentPanel", &layout->transform());
  engine::GameObject* segment = engine::GameObject::Create("Segment", &layout->transform());
  engine::GameObject::Create("Picture", &segment->transform())->AddComponent<engine::ui::Image>();
  segment->SetActive(false);
  layout->WheelObj = segment;
  layout->WheelPanel = panel;
  layout->CreatWheelObj();
  ASSERT_EQ(panel->ChildCount(), 10);
  ASSERT_EQ(layout->wheelSegmentImages.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    engine::GameObject* copy = panel->Child(i);
    EXPECT_EQ(copy->Name(), "WheelObj " + std::to_string(i));
    EXPECT_TRUE(copy->ActiveSelf());
    const float z = copy->transform().LocalEulerAngles().z;
    const float expected = 18.0f - 36.0f * static_cast<float>(i);
    EXPECT_NEAR(std::remainder(z - expected, 360.0f), 0.0f, 0.01f) << i;
    EXPECT_NE(layout->wheelSegmentImages[static_cast<size_t>(i)].Get(), nullptr);
  }
}

}  // namespace
