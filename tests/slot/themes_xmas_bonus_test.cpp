// The Xmas ball pyramid on its machine (207): online each pick is one feature step with the ball's
// number and no second pick is sent while a reply is awaited; the reply's values open the ball,
// "up" reveals the level and moves play one level higher, "game over" ends the bonus; a resumed
// bonus restores the pyramid and its money; offline the whole climb to the top multiplier plays.
#include <gtest/gtest.h>

#include "engine/ui/selectable.h"
#include "slot/themes/xmas/xmas_bonus_game.h"
#include "themes_kit.h"

namespace {

constexpr int32_t kXmas = 207;

// Builds one scripted server reply. `opened` lists the balls opened so far, and `values` has one
// row per pyramid level, so each reply repeats the whole history and not just the latest pick. In
// these rows 200 is money, 1 is "up" and 0 is "game over": {3, 5} with {{200, 1}} means ball 3
// paid and ball 5 went up.
slotgameproto::SCPlayerBetRes Pick(std::vector<int32_t> opened, std::vector<std::vector<int32_t>> values) {
  slotgameproto::SCPlayerBetRes reply;
  reply.set_winmoney("0");
  reply.set_balance("900");
  for (int32_t b : opened) reply.add_logos(b);
  for (const auto& row : values) {
    auto* r = reply.add_extrafields();
    for (int32_t v : row) r->add_symbol(v);
  }
  return reply;
}

// A fresh bonus, because `agLogos` and `ExtraFields` stay empty. The resume test fills both to
// start part-way up.
std::shared_ptr<BetResultData> BonusResult() {
  auto r = std::make_shared<BetResultData>();
  r->Panel.assign(15, 3);
  r->ProcessFlag = 4;
  return r;
}

class ThemesXmas : public themekit::ThemeMachine {
 protected:
  // Looked up by name on every call and null while no bonus is in the scene, so the tests can wait
  // both for the layout to appear and for it to go.
  static XmasBonusGameProcessLayout* Layout() {
    engine::GameObject* o = engine::Find("XmasBonusGame");
    return o ? o->GetComponent<XmasBonusGameProcessLayout>() : nullptr;
  }
  static XmasBounsGameBall* Ball(XmasBonusGameProcessLayout& layout, int32_t number) {
    return layout.allBalls[number].Get();
  }
  // Numbers come out in the order `allBalls` iterates. The tests compare them with ascending
  // lists, so that order matters.
  static std::vector<int32_t> Clickable(XmasBonusGameProcessLayout& layout) {
    std::vector<int32_t> out;
    for (auto& [number, ball] : layout.allBalls)
      if (ball->button_Ball->IsInteractable()) out.push_back(number);
    return out;
  }
  // A hidden money text reads as empty, so comparing with an amount checks visibility and value
  // together.
  static std::string Shown(XmasBounsGameBall& ball) {
    return ball.text_Money->gameObject().ActiveSelf() ? ball.text_Money->text() : "";
  }
};

TEST_F(ThemesXmas, OnlinePicksMoneyUpAndGameOver) {
  // Three replies for three picks: ball 3 pays, ball 5 goes up, and ball 8, in the second row,
  // ends the game.
  EnterOnline(kXmas, {Pick({3}, {{200}}), Pick({3, 5}, {{200, 1}}), Pick({3, 5, 8}, {{200, 1}, {0}})},
              {"BounsGameGetMoney", "UpdateTotalWinForBG", "UpdateTotalWinUI", "BonusGameFinish"});
  Play(BonusResult());
  ASSERT_TRUE(RunUntil([] { return Layout() != nullptr; }, 5));
  RunFor(0.1);
  XmasBonusGameProcessLayout* layout = Layout();
  // Levels count down during the climb: balls 1 to 6 are level 4, and 7 to 11 are level 3.
  EXPECT_EQ(layout->currentLevel, 4);
  EXPECT_EQ(Clickable(*layout), (std::vector<int32_t>{1, 2, 3, 4, 5, 6})) << "the bottom level is in play";
  RunFor(2);  // the information panel and the opening total

  Ball(*layout, 3)->button_Ball->Press();
  Ball(*layout, 4)->button_Ball->Press();  // while the reply is awaited: nothing is sent
  ASSERT_TRUE(RunUntil([this] { return bus->Count("BounsGameGetMoney") == 1; }, 5));
  const std::vector<slotgameproto::CSPlayerBet> bets = Bets();
  // Two presses but one bet: the press on ball 4 was dropped, not queued.
  ASSERT_EQ(bets.size(), 1u);
  // The picked ball's number comes first, and the other two conditions stay 0.
  EXPECT_EQ(std::vector<int32_t>(bets[0].conditions().begin(), bets[0].conditions().end()),
            (std::vector<int32_t>{3, 0, 0}));
  const std::string amount = XmasBounsGameBall::Amount(200).ToString();
  EXPECT_EQ(bus->Texts("BounsGameGetMoney"), (std::vector<std::string>{amount}));
  EXPECT_EQ(bus->Texts("UpdateTotalWinUI").back(), amount);
  EXPECT_EQ(layout->currentLevel, 4) << "money keeps the level in play";
  Ball(*layout, 3)->button_Ball->Press();  // already opened
  RunFor(0.6);
  EXPECT_EQ(Shown(*Ball(*layout, 3)), amount);
  // Pressing the opened ball 3 sent no second bet.
  EXPECT_EQ(Bets().size(), 1u);

  Ball(*layout, 5)->button_Ball->Press();
  ASSERT_TRUE(RunUntil([layout] { return layout->currentLevel == 3; }, 5)) << "up";
  // Going up reveals the balls nobody picked: 75 under 1 and 4, 125 under 2 and 200 under 6. Balls
  // 3 and 5 are left out because the picks opened them.
  for (int32_t b : {1, 2, 4, 6})
    EXPECT_EQ(Shown(*Ball(*layout, b)), XmasBounsGameBall::Amount(b == 1 || b == 4 ? 75
                                                                  : b == 2         ? 125
                                                                                   : 200)
                                            .ToString());
  // The next level becomes clickable only after the move, so the check waits for it.
  RunFor(1.1);
  EXPECT_EQ(Clickable(*layout), (std::vector<int32_t>{7, 8, 9, 10, 11}));
  EXPECT_EQ(layout->targetPos, layout->ballLevelSetting[1].LevelPos);

  Ball(*layout, 8)->button_Ball->Press();
  // This waits for the third bet, and the short run after it leaves time for the reply to take
  // effect.
  ASSERT_TRUE(RunUntil([this] { return Bets().size() == 3; }, 5));
  RunFor(0.2);
  EXPECT_TRUE(Clickable(*layout).empty()) << "game over disables the level";
  EXPECT_EQ(bus->Count("BonusGameFinish"), 0);
  ASSERT_TRUE(StepUntil("BonusGameFinish", 4));
  ASSERT_TRUE(RunUntil([] { return Layout() == nullptr; }, 2));
}

TEST_F(ThemesXmas, AResumedBonusRestoresThePyramidAndItsMoney) {
  EnterMachine(kXmas, {"UpdateTotalWinForBG"});
  auto resume = BonusResult();
  // The balls pair up with the rows below: ball 2 holds the bottom row's 1 (up) and ball 8 the
  // second row's 500. The bonus therefore resumes on level 3 with ball 8 already spent.
  resume->agLogos = {2, 8};
  resume->ExtraFields = {{1}, {500}};
  Play(resume);
  ASSERT_TRUE(RunUntil([] { return Layout() != nullptr; }, 5));
  RunFor(0.1);
  XmasBonusGameProcessLayout* layout = Layout();
  EXPECT_EQ(layout->currentLevel, 3);
  EXPECT_TRUE(Ball(*layout, 2)->image_Result->gameObject().ActiveSelf()) << "ball 2 shows up";
  EXPECT_EQ(Shown(*Ball(*layout, 1)), XmasBounsGameBall::Amount(75).ToString()) << "the bottom level is revealed";
  EXPECT_EQ(Shown(*Ball(*layout, 8)), XmasBounsGameBall::Amount(500).ToString());
  EXPECT_EQ(Clickable(*layout), (std::vector<int32_t>{7, 9, 10, 11}));
  ASSERT_TRUE(StepUntil("UpdateTotalWinForBG", 3));
  // Only the picked 500 counts as won; the 75 revealed under ball 1 adds nothing.
  EXPECT_EQ(bus->Texts("UpdateTotalWinForBG").front(), XmasBounsGameBall::Amount(500).ToString());
}

TEST_F(ThemesXmas, OfflineTheClimbEndsWithTheTopMultiplier) {
  EnterMachine(kXmas, {"UpdateTotalWinForBG", "BonusGameFinish"});
  Play(BonusResult());
  ASSERT_TRUE(RunUntil([] { return Layout() != nullptr; }, 5));
  RunFor(2.1);
  XmasBonusGameProcessLayout* layout = Layout();
  // Drops the events of the opening, so the totals read below come from the picks alone.
  bus->Clear();
  // Two picks per level (money, then up), then the top ball's x3.
  for (int pick = 0; pick < 9; ++pick) {
    // Read again for each pick, since opened balls drop out and the level changes. The 1.2 s run
    // after the press covers the move up.
    std::vector<int32_t> open = Clickable(*layout);
    ASSERT_FALSE(open.empty()) << "pick " << pick;
    Ball(*layout, open.front())->button_Ball->Press();
    RunFor(1.2);
  }
  engine::Decimal won;
  // The four money picks add up to 2325. The top ball then adds twice that, 4650, which makes
  // 6975, three times the sum.
  for (int32_t v : {200, 375, 500, 1250}) won += XmasBounsGameBall::Amount(v);
  const std::vector<std::string> totals = bus->Texts("UpdateTotalWinForBG");
  // Four money picks and the multiplier give five events; the "up" picks send none. Each event
  // carries the amount added, not the running total.
  ASSERT_EQ(totals.size(), 5u);
  EXPECT_EQ(totals.back(), (won * engine::Decimal(2)).ToString()) << "x3 adds twice the win so far";
  ASSERT_TRUE(StepUntil("BonusGameFinish", 4));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 20));
}

}  // namespace

namespace {

TEST_F(ThemesXmas, TheLocalServerAnswersThePicksByItself) {
  // With no scripted replies, the local server decides the outcomes: money for the first pick, up
  // for the second.
  EnterOnline(kXmas, {}, {"BounsGameGetMoney", "BounsGameUpStair"});
  Play(BonusResult());
  ASSERT_TRUE(RunUntil([] { return Layout() != nullptr; }, 5));
  RunFor(2.1);
  XmasBonusGameProcessLayout* layout = Layout();
  Ball(*layout, 2)->button_Ball->Press();
  // The second press has to wait for this event, because a pick made while a reply is awaited is
  // not sent.
  ASSERT_TRUE(StepUntil("BounsGameGetMoney", 5));
  Ball(*layout, 6)->button_Ball->Press();
  ASSERT_TRUE(StepUntil("BounsGameUpStair", 5));
  EXPECT_EQ(layout->currentLevel, 3);
  EXPECT_EQ(Bets().size(), 2u);
}

}  // namespace
