// The Zeus pinning re-spin bonus through its machine's scene and result chain: the designer wheels
// in order (wrapping round when a retrigger asks for more spins than there are wheels), the sticky
// merge, the shown total cleared at the start and set after the last spin, and the end's events.
#include <gtest/gtest.h>

#include "slot/engine/slot_game_config.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/themes/zeus/zeus_bonus_game.h"
#include "themes_kit.h"

namespace {

constexpr uint32_t kBonus = static_cast<uint32_t>(ResultProcessType::BonusGameWin);

WhellsData Wheel(std::vector<int32_t> icons) {
  WhellsData w;
  w.whell = std::move(icons);
  return w;
}

// Icons 0 and 2 stick until a later wheel puts 0 or 2 there; other cells follow the latest wheel.
TEST(ThemesZeusBonusMerge, StickyIconsKeepTheirCells) {
  struct Case {
    std::vector<int32_t> merged, next, expected;
  };
  for (const Case& c : {Case{{}, {5, 0, 7}, {5, 0, 7}},         // the first wheel itself
                        Case{{5, 0, 7}, {6, 4, 8}, {6, 0, 8}},  // 0 sticks
                        Case{{2, 0, 7}, {0, 2, 1}, {0, 2, 1}},  // a new sticky icon replaces one
                        Case{{2, 3, 2}, {4, 0, 2}, {2, 0, 2}}}) {
    WhellsData merged = Wheel(c.merged);
    ZeusBonusGameProcessLayout::MergeSticky(merged, Wheel(c.next));
    EXPECT_EQ(merged.whell, c.expected);
  }
}

class ThemesZeusBonus : public themekit::ThemeMachine {
 protected:
  static ZeusBonusGameProcessLayout* Bonus() {
    engine::GameObject* object = engine::Find("ZeusBonusGame");
    return object ? object->GetComponent<ZeusBonusGameProcessLayout>() : nullptr;
  }
  static std::shared_ptr<BetResultData> BonusResult() {
    auto result = std::make_shared<BetResultData>();
    result->ProcessFlag = kBonus;
    result->Panel = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6};
    return result;
  }
};

TEST_F(ThemesZeusBonus, TheWheelsInOrderWrapOnARetriggerAndTheEndHandsOnTheMergedWheel) {
  EnterMachine(205, {"UpdateTotalWinForBG", "UpdateTotalWinUI", "ResetTotalWinForBG", "SetSlotConfig",
                     "BonusGameFinish", "SetFreeGameWheels", "SetMainGameWheels", "AutoBonusSpin"});
  engine::GameObject* spinButton = engine::Find("ButtonSpin");
  ASSERT_NE(spinButton, nullptr);
  Play(BonusResult());
  ASSERT_TRUE(RunUntil([] { return Bonus() != nullptr; }, 10));
  ZeusBonusGameProcessLayout* bonus = Bonus();
  const std::vector<WhellsData> wheels = bonus->demowhells;
  ASSERT_EQ(wheels.size(), 5u);
  EXPECT_EQ(session->BonusGameCount, 5);
  ASSERT_TRUE(StepUntil("ResetTotalWinForBG", 5));
  EXPECT_EQ(bus->Texts("UpdateTotalWinUI").back(), "-1") << "the shown total is cleared at the start";
  ASSERT_TRUE(StepUntil("AutoBonusSpin", 20)) << "the flow's bonus-spin state asks for the spins";
  EXPECT_FALSE(spinButton->ActiveSelf()) << "the bonus hides the spin button while it plays";
  // A retrigger during the bonus: five more spins than the five wheels.
  ASSERT_TRUE(StepUntil("UpdateTotalWinForBG", 20));
  Play(BonusResult());
  ASSERT_TRUE(RunUntil([this] { return session->BonusGameCount >= 8; }, 5));
  ASSERT_TRUE(StepUntil("BonusGameFinish", 200));
  std::vector<std::string> expected;
  engine::Decimal total;
  for (int spin = 0; spin < 10; ++spin) {
    const engine::Decimal win = engine::Decimal::FromDouble(wheels[static_cast<size_t>(spin % 5)].Odd);
    expected.push_back(win.ToString());
    total += win;
  }
  EXPECT_EQ(bus->Texts("UpdateTotalWinForBG"), expected) << "wheels in order, wrapping round after the fifth";
  const std::vector<std::string> shown = bus->Texts("UpdateTotalWinUI");
  EXPECT_EQ(shown.back(), total.ToString()) << "the bonus total after the last spin's display";
  // The end: configuration, finish, the merged wheel for the free game and (none running) the main game.
  std::vector<std::string> order;
  for (const auto& e : bus->events)
    if (e.id == "SetSlotConfig" || e.id == "BonusGameFinish" || e.id == "SetFreeGameWheels" ||
        e.id == "SetMainGameWheels")
      order.push_back(e.id);
  EXPECT_EQ(order,
            (std::vector<std::string>{"SetSlotConfig", "BonusGameFinish", "SetFreeGameWheels", "SetMainGameWheels"}));
  WhellsData merged;
  for (int spin = 0; spin < 10; ++spin) ZeusBonusGameProcessLayout::MergeSticky(merged, wheels[spin % 5]);
  for (const auto& e : bus->events)
    if (e.id == "SetMainGameWheels") {
      const WhellsData* handed = e.object.As<WhellsData>();
      ASSERT_NE(handed, nullptr);
      EXPECT_EQ(handed->whell, merged.whell);
    }
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
  EXPECT_FALSE(flow->GetBool("BonusSpin"));
  // The flow's free-game start finds no generic free-game layout: the bonus starts itself.
  EXPECT_FALSE(log.Contains("no free-game layout"));
}

// The bonus goes on from where the free game's draw left the session: it starts at the wheel
// index kept there, stands the main game's last wheel on the reels first, plays on the machine's
// configuration, and sets the index back to 0 at its end.
TEST_F(ThemesZeusBonus, TheBonusStartsFromTheSessionsWheelAndIndex) {
  EnterMachine(205, {"UpdateTotalWinForBG", "BonusGameFinish"});
  const WhellsData last = Wheel({3, 0, 4, 5, 2, 6, 7, 0, 8, 9, 1, 3, 2, 4, 5});
  session->demo.whellsData = last;
  session->whellsIndex = 2;
  const std::shared_ptr<const SlotGameConfig> freeGameConfig =
      SlotGameConfig::Load("SlotConfig/SlotGameConfig_205_FreeGame");
  ASSERT_NE(freeGameConfig, nullptr);
  SlotUtility::SetCurrentSlotConfig(freeGameConfig);
  Play(BonusResult());
  ASSERT_TRUE(RunUntil([] { return Bonus() != nullptr; }, 10));
  const std::vector<WhellsData> wheels = Bonus()->demowhells;
  RunFor(0.05);
  auto* reels = session->reelControl->GetComponent<SlotReelControl>();
  ASSERT_NE(reels, nullptr);
  EXPECT_EQ(reels->finalWhell, last.whell) << "the main game's last wheel stands on the reels";
  EXPECT_NE(SlotUtility::CurrentSlotConfigShared(), freeGameConfig) << "the bonus plays on its own configuration";
  ASSERT_TRUE(StepUntil("UpdateTotalWinForBG", 30));
  EXPECT_EQ(bus->Texts("UpdateTotalWinForBG").front(), engine::Decimal::FromDouble(wheels[2].Odd).ToString())
      << "the first re-spin plays wheel 2";
  ASSERT_TRUE(StepUntil("BonusGameFinish", 200));
  EXPECT_EQ(session->whellsIndex, 0);
}

}  // namespace
