// The Sherlock hidden-object bonus through the machine's result chain: the menu opens a scene,
// the bar deals five wanted items and refills from the rest, finds close the bar up, the game
// ends on the last find or when 30 s of the engine's clock have passed, and the session settles
// the prize 5 s later.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/random.h"
#include "engine/ui/selectable.h"
#include "slot/themes/sherlock/sherlock_bonus_game.h"
#include "themes_kit.h"

namespace {

constexpr int32_t kSherlock = 210;

class ThemesSherlockBonus : public themekit::ThemeMachine {
 protected:
  static SherlockBonusGameProcessLayout* Layout() {
    engine::GameObject* o = engine::Find("SherlockBonusGame");
    return o ? o->GetComponent<SherlockBonusGameProcessLayout>() : nullptr;
  }
  // Starts the bonus and opens scene `scene` from the menu; the bar is dealt.
  SherlockBonusGameProcessLayout* Open(int scene) {
    auto result = std::make_shared<BetResultData>();
    result->Panel.assign(15, 3);
    result->ProcessFlag = 4;
    Play(result);
    if (!RunUntil([] { return Layout() != nullptr; }, 5)) return nullptr;
    SherlockBonusGameProcessLayout* layout = Layout();
    RunFor(0.1);
    EXPECT_TRUE(layout->_menu->ActiveSelf());
    engine::GameObject* button = engine::Find("Scene" + std::to_string(scene));
    if (!button) return nullptr;
    button->GetComponent<engine::ui::Button>()->Press();
    if (!RunUntil([layout] { return !layout->_bottomIcon.empty(); }, 3)) return nullptr;
    return layout;
  }
  // The wanted item behind the bar picture at `slot`, found by its ID among the dealt items.
  static SherlockBGItem* WantedAt(SherlockBonusGameProcessLayout& layout, size_t slot) {
    const int32_t id = layout._bottomIcon[slot]->_itemIndex;
    for (const auto& item : layout._usedItems)
      if (item && item->ID() == id) return item.Get();
    return nullptr;
  }
  static std::vector<int32_t> BarIDs(const SherlockBonusGameProcessLayout& layout) {
    std::vector<int32_t> ids;
    for (const auto& icon : layout._bottomIcon) ids.push_back(icon->_itemIndex);
    return ids;
  }
};

TEST_F(ThemesSherlockBonus, BarDealsFiveRefillsAndEndsOnTheLastFind) {
  EnterMachine(kSherlock, {"UpdateTotalWinUI", "BonusGameFinish"});
  SherlockBonusGameProcessLayout* layout = Open(0);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->_bottomIcon.size(), 5u);
  EXPECT_EQ(layout->_items.size(), 2u) << "seven items, five asked for";
  EXPECT_EQ(layout->_timeCountDown->text(), "") << "no countdown before the intro mask closes";

  // A wrong item costs nothing.
  SherlockBGItem* notWanted = layout->_items.front().Get();
  notWanted->OnClick();
  EXPECT_EQ(layout->_bottomIcon.size(), 5u);
  RunFor(1.6);
  EXPECT_EQ(layout->_timeCountDown->text(), "00:29") << "whole seconds left";

  const std::vector<size_t> expectedBar = {5, 5, 4, 3, 2, 1};
  for (size_t find = 0; find < expectedBar.size(); ++find) {
    SCOPED_TRACE(find);
    std::vector<int32_t> before = BarIDs(*layout);
    SherlockBGItem* item = WantedAt(*layout, 0);
    ASSERT_NE(item, nullptr);
    item->OnClick();
    RunFor(0.6);
    ASSERT_EQ(layout->_bottomIcon.size(), expectedBar[find]);
    // The rest close up one slot: the bar reads as before without its first picture.
    std::vector<int32_t> after = BarIDs(*layout);
    EXPECT_TRUE(std::equal(before.begin() + 1, before.end(), after.begin()));
    for (size_t i = 0; i < layout->_bottomIcon.size(); ++i)
      EXPECT_EQ(layout->_bottomIcon[i]->_orderIndex, static_cast<int32_t>(i));
  }
  EXPECT_FALSE(layout->_isEndGame);
  WantedAt(*layout, 0)->OnClick();
  RunFor(0.6);
  EXPECT_TRUE(layout->_isEndGame);
  EXPECT_TRUE(layout->_endGamePanel->ActiveSelf());
  EXPECT_EQ(bus->Texts("UpdateTotalWinUI"), (std::vector<std::string>{"500"}));
  ASSERT_TRUE(StepUntil("BonusGameFinish", 6));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 10));
  EXPECT_EQ(Layout(), nullptr);
}

TEST_F(ThemesSherlockBonus, TimeUpOnTheEngineClockEndsOnceAndAlikeItemsLeaveTogether) {
  engine::Random::InitState(11);
  EnterMachine(kSherlock, {"UpdateTotalWinUI", "BonusGameFinish"});
  SherlockBonusGameProcessLayout* layout = Open(1);
  ASSERT_NE(layout, nullptr);
  RunFor(1.6);
  // Find an ID the bar holds twice when the deal gave both alike items; else any one.
  std::vector<int32_t> ids = BarIDs(*layout);
  const size_t twice = std::count(ids.begin(), ids.end(), 2);
  const size_t slot = twice == 2 ? std::find(ids.begin(), ids.end(), 2) - ids.begin() : 0;
  const size_t leaving = twice == 2 ? 2 : std::count(ids.begin(), ids.end(), ids[slot]);
  const size_t barBefore = layout->_bottomIcon.size() + layout->_items.size();
  WantedAt(*layout, slot)->OnClick();
  RunFor(0.6);
  EXPECT_EQ(layout->_bottomIcon.size(), std::min<size_t>(5, barBefore - leaving));
  RunFor(10);
  EXPECT_EQ(layout->_timeCountDown->text(), "00:19");
  RunFor(18);
  EXPECT_FALSE(layout->_isEndGame);
  RunFor(1.5);
  EXPECT_TRUE(layout->_isEndGame) << "30 s of the engine's clock after the intro";
  EXPECT_FALSE(layout->_bottomIcon.empty());
  // A find after the end changes nothing.
  WantedAt(*layout, 0)->OnClick();
  RunFor(0.6);
  EXPECT_EQ(bus->Texts("UpdateTotalWinUI").size(), 1u);
  ASSERT_TRUE(StepUntil("BonusGameFinish", 6));
  EXPECT_EQ(bus->Count("BonusGameFinish"), 1);
}

}  // namespace
