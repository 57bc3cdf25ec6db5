// The JTW option-wheel bonus on its machine: the wheel's cards stand on consecutive data around
// the centre, a scroll stops at the first cycle end after the spin limit with the target in the
// centre, every cycle advances each card one point, the finish runs once; the bonus plays one
// spin per VS icon and its four result types, and a panel without a VS icon ends it at once.
#include <gtest/gtest.h>

#include <set>

#include "engine/random.h"
#include "engine/ui/selectable.h"
#include "slot/themes/jtw/jtw_bonus_game.h"
#include "themes_kit.h"

namespace {

constexpr int32_t kJTW = 206;

std::shared_ptr<BetResultData> VsResult(std::vector<std::pair<size_t, int32_t>> icons) {
  auto r = std::make_shared<BetResultData>();
  r->Panel.assign(15, 7);
  r->Logos.assign(15, 0);
  for (auto [cell, icon] : icons) {
    r->Panel[cell] = icon;
    r->Logos[cell] = 1;
  }
  r->Panel[14] = 3;  // a VS icon without a logo does not count
  r->ProcessFlag = 4;
  return r;
}

class ThemesJTWBonus : public themekit::ThemeMachine {
 protected:
  static JTWBonusGameProcessLayout* Layout() {
    engine::GameObject* o = engine::Find("JTWBonusGame");
    return o ? o->GetComponent<JTWBonusGameProcessLayout>() : nullptr;
  }
  JTWBonusGameProcessLayout* Start(std::shared_ptr<BetResultData> result) {
    Play(std::move(result));
    if (!RunUntil([] { return Layout() != nullptr; }, 5)) return nullptr;
    return Layout();
  }
  static std::map<int32_t, int32_t> DataOnPoints(const StackOptionManager& wheel) {
    std::map<int32_t, int32_t> out;
    for (const auto& card : wheel._optionInUse) out[card->PointIndex] = card->DataIndex;
    return out;
  }
  void Collect(JTWBonusGameProcessLayout& layout) {
    engine::Find("Collect")->GetComponent<engine::ui::Button>()->Press();
    (void)layout;
  }
};

TEST_F(ThemesJTWBonus, WheelLayoutStopRuleAndOneAdvancePerCycle) {
  engine::Random::InitState(5);
  EnterMachine(kJTW, {"slot006_007", "slot006_008"});
  JTWBonusGameProcessLayout* layout = Start(VsResult({{1, 2}}));
  ASSERT_NE(layout, nullptr);
  StackOptionManager& wheel = *layout->_optManager;
  const int32_t count = static_cast<int32_t>(wheel._datas.size());
  // Points 0 to 3 hold consecutive data around the centre; the last point is empty.
  std::map<int32_t, int32_t> points = DataOnPoints(wheel);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points.count(4), 0u);
  EXPECT_EQ(points[wheel._centerPositionIndex], wheel._centerIndex);
  for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(points[k + 1], (points[k] + 1) % count) << "point " << k;

  // Drive the wheel directly (the layout's own spin is not started yet).
  const int32_t target = (wheel._centerIndex + 2) % count;
  int finished = 0;
  ASSERT_TRUE(wheel.ScrollToIndex(target, [&] { ++finished; }));
  EXPECT_FALSE(wheel.ScrollToIndex(target, [&] { ++finished; })) << "one scroll at a time";
  double t = 0, stoppedAt = -1;
  std::map<const StackOption*, int32_t> last;
  while (t < 10 && stoppedAt < 0) {
    for (const auto& card : wheel._optionInUse) last[card.Get()] = card->PointIndex;
    RunFor(1.0 / 60);
    t += 1.0 / 60;
    std::set<int32_t> taken;
    for (const auto& card : wheel._optionInUse) {
      EXPECT_TRUE(taken.insert(card->PointIndex).second) << "two cards on one point";
      auto it = last.find(card.Get());
      if (it != last.end()) EXPECT_LE(card->PointIndex - it->second, 1) << "one point per cycle";
    }
    if (bus->Count("slot006_008") > 0) stoppedAt = t;
  }
  ASSERT_GE(stoppedAt, 3.0) << "not before the spin limit";
  EXPECT_LE(stoppedAt, 3.0 + 0.2 * count + 0.1) << "at the first chance after it";
  points = DataOnPoints(wheel);
  EXPECT_EQ(points[wheel._centerPositionIndex], target);
  for (const auto& card : wheel._optionInUse)
    EXPECT_LT((card->transform().Position() - wheel._points[card->PointIndex].PointTransform->transform().Position())
                  .Length(),
              1e-3f);
  RunFor(0.9);
  EXPECT_EQ(finished, 0);
  RunFor(0.2);
  EXPECT_EQ(finished, 1);
  RunFor(2);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(bus->Count("slot006_008"), 1);
  EXPECT_TRUE(wheel._mask->ActiveSelf());

  // From rest a new scroll takes a full switch to reach the next point.
  std::map<int32_t, int32_t> before = DataOnPoints(wheel);
  ASSERT_TRUE(wheel.ScrollToIndex(target, {}));
  EXPECT_FALSE(wheel._mask->ActiveSelf());
  RunFor(0.15);
  EXPECT_EQ(DataOnPoints(wheel), before);
  RunFor(0.1);
  EXPECT_NE(DataOnPoints(wheel), before);
}

TEST_F(ThemesJTWBonus, TwoVsIconsPlayTwoMoneySpinsThenTheRoundGoesOn) {
  EnterMachine(kJTW, {"UpdateTotalWin", "UpdateTotalWinUI", "slot006_008"});
  JTWBonusGameProcessLayout* layout = Start(VsResult({{6, 3}, {2, 5}}));
  ASSERT_NE(layout, nullptr);
  EXPECT_TRUE(layout->_h5->ActiveSelf()) << "the first queued icon's banner (cell 2 before cell 6)";
  EXPECT_EQ(layout->_resultIcons.size(), 2u);
  // Spin 1 stops on card 0 (JPMoney): the panel with its background, 2.2 s later the flight.
  ASSERT_TRUE(StepUntil("slot006_008", 10));
  RunFor(1.1);
  EXPECT_TRUE(layout->_endPanel->ActiveSelf());
  EXPECT_TRUE(layout->_endBackgroundObject->ActiveSelf());
  ASSERT_TRUE(RunUntil([this] { return !bus->Texts("UpdateTotalWinUI").empty(); }, 4));
  EXPECT_EQ(bus->Texts("UpdateTotalWinUI"), (std::vector<std::string>{"100"}));
  EXPECT_TRUE(bus->Texts("UpdateTotalWin").empty()) << "JPMoney adds to the shown win only";
  RunFor(1);
  Collect(*layout);
  // Spin 2 stops on card 1 (CustomMoney): the flight at once, the panel without background later.
  ASSERT_TRUE(StepUntil("slot006_008", 10, 2));
  RunFor(1.05);
  ASSERT_TRUE(RunUntil([this] { return bus->Texts("UpdateTotalWinUI").size() == 2; }, 1));
  EXPECT_EQ(bus->Texts("UpdateTotalWinUI").back(), "50");
  EXPECT_FALSE(layout->_endPanel->ActiveSelf());
  RunFor(2.3);
  EXPECT_TRUE(layout->_endPanel->ActiveSelf());
  EXPECT_FALSE(layout->_endBackgroundObject->ActiveSelf());
  Collect(*layout);
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 10)) << "no icon left: the chain goes on";
  EXPECT_EQ(Layout(), nullptr);
}

// A free-game card (2: money and free game, 3: free game only) hands over to the free game.
class ThemesJTWBonusFG : public ThemesJTWBonus, public testing::WithParamInterface<int32_t> {};

TEST_P(ThemesJTWBonusFG, FreeGameResultsHandOverToTheFreeGame) {
  const int32_t card = GetParam();
  EnterMachine(kJTW, {"UpdateTotalWin", "slot006_008"});
  JTWBonusGameProcessLayout* layout = Start(VsResult({{0, 4}}));
  ASSERT_NE(layout, nullptr);
  layout->_demoTargetIndex = {card};
  ASSERT_TRUE(StepUntil("slot006_008", 10));
  RunFor(1.1);
  EXPECT_EQ(bus->Texts("UpdateTotalWin"), card == 2 ? std::vector<std::string>{"200"} : std::vector<std::string>{})
      << "money and free game also adds to the round's win";
  if (card == 2) {
    RunFor(3);
    Collect(*layout);
  }
  ASSERT_TRUE(RunUntil([] { return engine::Find("JTWFreeGame") != nullptr; }, 5)) << "the free game starts";
}

INSTANTIATE_TEST_SUITE_P(Cards, ThemesJTWBonusFG, testing::Values(2, 3));

TEST_F(ThemesJTWBonus, WithoutAVsIconTheRoundGoesOn) {
  EnterMachine(kJTW, {});
  Play(VsResult({}));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 10));
  EXPECT_EQ(Layout(), nullptr);
  EXPECT_TRUE(log.Contains("無悟空/無VS圖標之H2~H5"));
}

}  // namespace
