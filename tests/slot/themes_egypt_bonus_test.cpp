// The Egypt bonus and jackpot through the machine's result chain: prizes fly one after another
// and each adds its amount to the shown win; prize labels with "K"/"M" suffixes are amounts; the
// result record keeps its win; each jackpot tier flies its own amount, not a fixed one.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/themes/egypt/egypt_bonus_layouts.h"
#include "themes_kit.h"

namespace {

// Feeds hand-made results to the Egypt machine offline and follows the prizes through the recorded
// events. A result's flag selects the feature, 4 for the bonus and 8 for the jackpot, and its
// award list says what each cell is worth. The layouts exist only while their feature runs, so the
// tests wait for one to appear before reading it and for the chain to settle at the end. The label
// parser is tested alone, without a machine.
constexpr int32_t kEgypt = 212;
constexpr int32_t kBonusSymbol = 11;

// A panel of filler symbols with bonus symbols carrying `awards` at `cells`.
std::shared_ptr<BetResultData> BonusResult(uint32_t flag, std::vector<std::pair<size_t, int32_t>> cells,
                                           int64_t win = 100) {
  // Panel and award are parallel lists over the same 15 cells, so a cell index must stay below 15.
  auto r = std::make_shared<BetResultData>();
  r->Panel.assign(15, 3);
  r->award.assign(15, 0);
  for (auto [cell, award] : cells) {
    r->Panel[cell] = kBonusSymbol;
    r->award[cell] = award;
  }
  r->ProcessFlag = flag;
  r->WinMoney = engine::Decimal(win);
  return r;
}

// Finds a live layout by object name and component type; null means that either is absent, which
// is also how a test sees that the feature has closed.
template <class T>
T* Layout(const char* name) {
  engine::GameObject* o = engine::Find(name);
  return o ? o->GetComponent<T>() : nullptr;
}

class ThemesEgyptBonus : public themekit::ThemeMachine {};

// A label that has no number, only a suffix, or an unknown suffix gives no value. A suffix scales
// the number: "1.5K" is 1.5 × 1000 = 1500.
TEST(EgyptPrizeText, LabelsAreReadAsAmounts) {
  struct Case {
    const char* text;
    std::optional<std::string> amount;
  };
  const std::vector<Case> cases = {{"1.5", "1.5"},   {"3", "3"},        {"12.34", "12.34"}, {"1.5K", "1500"},
                                   {"25K", "25000"}, {"2M", "2000000"}, {"Grand", {}},      {"", {}},
                                   {"K", {}},        {"1.5X", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = ReadPrizeText(c.text);
    // Must stop the test on a mismatch, since the next line reads both values when one is present.
    ASSERT_EQ(read.has_value(), c.amount.has_value());
    if (read) EXPECT_EQ(PrizeAmountText(*read), *c.amount);
  }
}

TEST_F(ThemesEgyptBonus, PrizesFlyInOrderAndTheResultKeepsTheRest) {
  EnterMachine(kEgypt, {"UpdateTotalWinUI", "slot002_005"});
  const double bet = session->BetMoneyNow();
  // The bet is a divisor just below, so a zero must stop the test here.
  ASSERT_GT(bet, 0);
  // Awards worth 1.5 and 3 at the machine's bet (a / 50 x bet).
  const int32_t a1 = static_cast<int32_t>(1.5 * 50 / bet), a2 = static_cast<int32_t>(3 * 50 / bet);
  auto result = BonusResult(4, {{0, a1}, {6, a2}});
  Play(result);
  ASSERT_TRUE(RunUntil([] { return Layout<EgyptBonusGameProcessLayout>("EgyptBonusGame") != nullptr; }, 5));
  auto* layout = Layout<EgyptBonusGameProcessLayout>("EgyptBonusGame");
  // The layout's total is in raw award units, not in the amounts shown. With a bet of 2.5, for
  // example, the awards are 30 and 60, the total is 90 and 100 - 90 = 10 stays in the result.
  EXPECT_EQ(layout->bounsTotalMoney, engine::Decimal(a1 + a2));
  EXPECT_EQ(layout->remainingWin, engine::Decimal(100) - engine::Decimal(a1 + a2));
  EXPECT_EQ(result->WinMoney, layout->remainingWin) << "the result's win keeps what does not fly";
  ASSERT_EQ(layout->bounsObj.size(), 2u);
  // At 0.8 s the first prize's "slot002_005" has been sent but its amount has not, so the win
  // changes on arrival and not on departure.
  RunFor(0.5 + 0.3);
  EXPECT_EQ(bus->Count("slot002_005"), 1);
  EXPECT_TRUE(bus->Texts("UpdateTotalWinUI").empty()) << "the glow is still on its way";
  // Stepping to the first update and then to the second shows that the prizes arrive separately;
  // had they flown together, both texts would already be here.
  ASSERT_TRUE(StepUntil("UpdateTotalWinUI", 1, 1));
  EXPECT_EQ(bus->Texts("UpdateTotalWinUI"), (std::vector<std::string>{"1.5"}));
  ASSERT_TRUE(StepUntil("UpdateTotalWinUI", 3, 2));
  EXPECT_EQ(bus->Texts("UpdateTotalWinUI"), (std::vector<std::string>{"1.5", "3"}));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 10)) << "the chain goes on after the last prize";
  EXPECT_EQ(Layout<EgyptBonusGameProcessLayout>("EgyptBonusGame"), nullptr);
}

TEST_F(ThemesEgyptBonus, OnlyPositiveAwardsCountAndNoPrizeEndsAtOnce) {
  EnterMachine(kEgypt, {"UpdateTotalWinUI"});
  // Awards {0, 40, -1, 25} on cells that are not bonus cells: 65 counted, nothing to present.
  auto result = BonusResult(4, {});
  // Replaces the awards but leaves the panel all filler, so the win is reduced by amounts that
  // have no bonus cell to fly from. The -1 is skipped: 100 - (40 + 25) = 35.
  result->award = {0, 40, -1, 25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Play(result);
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 5));
  EXPECT_TRUE(bus->Texts("UpdateTotalWinUI").empty());
  EXPECT_EQ(result->WinMoney, engine::Decimal(35)) << "reduced by the positive awards 40 and 25";
}

TEST_F(ThemesEgyptBonus, EachJackpotTierFliesItsOwnAmount) {
  EnterMachine(kEgypt, {"UpdateTotalWinUI", "slot002_005"});
  // The tier amounts come from the session, so they are set before the result is played.
  session->jPScore.Grand = engine::Decimal(5000);
  session->jPScore.Major = engine::Decimal(200);
  // Negative awards name jackpot tiers: -2 is Major and -1 is Grand. Cell 2 comes before cell 7,
  // so Major's 200 flies first and Grand's 5000 second.
  Play(BonusResult(8, {{2, -2}, {7, -1}}));
  ASSERT_TRUE(RunUntil([] { return Layout<EgyptJacketPotProcessLayout>("EgyptJackpot") != nullptr; }, 5));
  auto* layout = Layout<EgyptJacketPotProcessLayout>("EgyptJackpot");
  // Half a second in, the first board is still up, so the fields checked below belong to Major.
  RunFor(0.5);
  EXPECT_TRUE(layout->JP_Board->gameObject().ActiveSelf());
  EXPECT_EQ(layout->jPGamePrize, JPGamePrize::Major);
  EXPECT_EQ(layout->FrameLight->color, (engine::Color{1, 0, 0, 1})) << "the Major board is red";
  EXPECT_EQ(layout->WinMoneyText->text(), "200");
  ASSERT_TRUE(StepUntil("UpdateTotalWinUI", 10, 2));
  EXPECT_EQ(bus->Texts("UpdateTotalWinUI"), (std::vector<std::string>{"200", "5000"}));
  EXPECT_EQ(bus->Count("slot002_005"), 2);
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 10));
}

}  // namespace
