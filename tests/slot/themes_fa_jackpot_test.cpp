// The Fafafa jackpot card pick on its machine: online the spin's jackpot bit deals the board, the
// first pick asks the server once (further picks wait for the reply), the reply's sequence is
// revealed pick by pick, and the settlement counts up to the server's win; offline the first pick
// plays the designer's sequence without asking anyone.
#include <gtest/gtest.h>

#include "engine/ui/selectable.h"
#include "slot/themes/fafafa/fa_jackpot.h"
#include "themes_kit.h"

namespace {

constexpr int32_t kFafafa = 201;

slotgameproto::SCPlayerBetRes Reply(uint32_t flag, std::vector<int32_t> panel, const char* win) {
  slotgameproto::SCPlayerBetRes reply;
  reply.set_processflag(flag);
  reply.set_winmoney(win);
  reply.set_balance("900");
  for (int32_t cell : panel) reply.add_panel(cell);
  return reply;
}

class ThemesFaJackpot : public themekit::ThemeMachine {
 protected:
  static FaJacketPotProcessLayout* Layout() {
    engine::GameObject* o = engine::Find("FaJackpot");
    return o ? o->GetComponent<FaJacketPotProcessLayout>() : nullptr;
  }
  // The card at board position `position` (the board's first child is its title).
  static JPGameCard* CardAt(FaJacketPotProcessLayout& layout, int position) {
    return layout.jpCardContent->Child(position + 1)->GetComponent<JPGameCard>();
  }
};

TEST_F(ThemesFaJackpot, OnlineFirstPickAsksOnceThenRevealsTheReplyAndCountsToItsWin) {
  std::vector<slotgameproto::SCPlayerBetRes> replies;
  replies.push_back(Reply(8, {13, 3, 13, 7, 2, 13, 11, 13, 3, 8, 11, 13, 13, 3, 13}, "0"));
  replies.push_back(Reply(0, {1, 3, 1}, "120"));
  EnterOnline(kFafafa, std::move(replies),
              {"UpdateTotalWinUI", "UpdateTotalWinForFG", "FreeGameFinish", "AleardyCanSpin"});
  Spin();
  ASSERT_TRUE(RunUntil([] { return Layout() != nullptr; }, 10));
  RunFor(0.2);
  FaJacketPotProcessLayout* layout = Layout();
  ASSERT_EQ(layout->allCards.size(), 12u);
  EXPECT_EQ(layout->jpCardContent->ChildCount(), 13);
  const std::string mini = layout->miniText->text();
  ASSERT_NE(mini.find('.'), std::string::npos);
  EXPECT_EQ(mini.size() - mini.find('.') - 1, 8u) << "a currency other than usdt shows eight decimals: " << mini;

  JPGameCard* first = CardAt(*layout, 4);
  first->cardButton->Press();
  CardAt(*layout, 7)->cardButton->Press();  // while the reply is awaited: nothing is sent
  ASSERT_TRUE(RunUntil([layout] { return !layout->isFirstClick; }, 5));
  std::vector<slotgameproto::CSPlayerBet> bets = Bets();
  ASSERT_EQ(bets.size(), 2u) << "the spin and one feature step";
  EXPECT_EQ(std::vector<int32_t>(bets[1].conditions().begin(), bets[1].conditions().end()),
            (std::vector<int32_t>{0, 4, 0}));
  EXPECT_EQ(first->ID(), 1);
  EXPECT_TRUE(first->isSelect);
  EXPECT_FALSE(CardAt(*layout, 7)->isSelect) << "the pick during the wait was not taken";

  first->cardButton->Press();  // already revealed: nothing
  EXPECT_EQ(layout->clickCount, 2);
  CardAt(*layout, 0)->cardButton->Press();
  CardAt(*layout, 11)->cardButton->Press();
  EXPECT_EQ(CardAt(*layout, 0)->ID(), 3);
  EXPECT_EQ(CardAt(*layout, 11)->ID(), 1);
  EXPECT_EQ(layout->clickCount, 0);
  CardAt(*layout, 5)->cardButton->Press();
  EXPECT_FALSE(CardAt(*layout, 5)->isSelect) << "no pick after the last reveal";
  EXPECT_EQ(Bets().size(), 2u);

  const size_t shownBefore = bus->Texts("UpdateTotalWinUI").size();  // the spin's own
  ASSERT_TRUE(RunUntil([&] { return bus->Texts("UpdateTotalWinUI").size() > shownBefore; }, 5));
  EXPECT_TRUE(layout->settleMent->ActiveSelf());
  EXPECT_EQ(layout->settleMentPrizeText->text(), "MINOR");
  EXPECT_EQ(layout->settleMentNumText->text(), "120.00");
  EXPECT_EQ(bus->Texts("UpdateTotalWinUI").back(), "120");
  ASSERT_TRUE(StepUntil("FreeGameFinish", 3));
  EXPECT_EQ(bus->Texts("UpdateTotalWinForFG"), (std::vector<std::string>{"120"}));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 30));
  EXPECT_EQ(Layout(), nullptr);
}

TEST_F(ThemesFaJackpot, OfflineThePickPlaysTheDesignerSequence) {
  EnterMachine(kFafafa, {"UpdateTotalWinUI", "FreeGameFinish"});
  auto result = std::make_shared<BetResultData>();
  result->Panel.assign(15, 3);
  result->ProcessFlag = 8;
  Play(result);
  ASSERT_TRUE(RunUntil([] { return Layout() != nullptr; }, 10));
  RunFor(0.2);
  FaJacketPotProcessLayout* layout = Layout();
  const std::vector<int32_t> sequence = layout->offlineReveal;
  // A card lies face down until it is picked.
  auto faceAlpha = [&](int i) { return CardAt(*layout, i)->cardImage->color.a; };
  EXPECT_EQ(faceAlpha(0), 0.f);
  for (size_t i = 0; i < sequence.size(); ++i) {
    CardAt(*layout, static_cast<int>(i))->cardButton->Press();
    EXPECT_EQ(CardAt(*layout, static_cast<int>(i))->ID(), sequence[i]) << "pick " << i;
  }
  RunFor(0.2);
  EXPECT_EQ(faceAlpha(0), 1.f) << "a picked card shows its kind";
  EXPECT_EQ(faceAlpha(static_cast<int>(sequence.size())), 0.f) << "the others wait for the end";
  ASSERT_TRUE(StepUntil("FreeGameFinish", 10));
  const auto won = static_cast<JPGamePrize>(sequence.back());
  EXPECT_EQ(bus->Texts("UpdateTotalWinUI").size(), 1u);
  EXPECT_EQ(won, JPGamePrize::Minor);
  EXPECT_EQ(bus->Texts("UpdateTotalWinUI").front(),
            (engine::Decimal(25) * engine::Decimal::FromDouble(session->BetMoneyNow())).ToString());
}

}  // namespace
