// The Fafafa machine's win presentations and the Jack machine's one-shots, played through the
// machine's scene and result chain: the win counter's grade by the win-to-bet ratio, its count,
// skip and settlement display, and the one-shots that pause the chain and hand it on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/handle.h"
#include "engine/ui/text.h"
#include "slot/themes/fafafa/fa_win_layouts.h"
#include "themes_kit.h"

namespace {

constexpr int32_t kFafafa = 201;
constexpr int32_t kJack = 209;

class ThemesWinCounter : public themekit::ThemeMachine {
 protected:
  /// A plain line win of `win` on a bet of 1.
  static std::shared_ptr<BetResultData> Win(double win, double bet = 1) {
    auto result = std::make_shared<BetResultData>();
    result->ProcessFlag = static_cast<uint32_t>(ResultProcessType::NormalWin);
    result->WinMoney = engine::Decimal::FromDouble(win);
    result->BetMoney = bet;
    result->blance = 5000;
    return result;
  }
  /// The live win counter of the chain, or null.
  static FaHighPayProcessLayout* Counter() {
    SlotResultProcessHandlerBase* handler = SlotProcessManager::Instance()->GetProcess(1);
    return handler ? dynamic_cast<FaHighPayProcessLayout*>(handler->ProcessItem.Get()) : nullptr;
  }
  /// Plays `result` and steps past the low-pay pause (3 s) and the high-pay delay (0.5 s).
  FaHighPayProcessLayout* PlayToCounter(std::shared_ptr<BetResultData> result) {
    Play(std::move(result));
    RunFor(3.6);
    return Counter();
  }
  engine::Decimal ShownAmount() const { return engine::Decimal::Parse(Shown()).value_or(engine::Decimal(-1)); }
  std::string Shown() const {
    engine::GameObject* num = engine::Find("WinNum");
    auto* text = num ? num->GetComponent<engine::ui::Text>() : nullptr;
    return text ? text->VisibleText() : std::string();
  }
};

TEST(ThemesWinRatio, AZeroOrBrokenBetPicksNoGrade) {
  EXPECT_FLOAT_EQ(FaHighPayProcessLayout::WinRatio(engine::Decimal(50), 2), 25);
  EXPECT_EQ(FaHighPayProcessLayout::WinRatio(engine::Decimal(50), 0), 0);
  EXPECT_EQ(FaHighPayProcessLayout::WinRatio(engine::Decimal(50), -1), 0);
  EXPECT_EQ(FaHighPayProcessLayout::WinRatio(engine::Decimal(50), std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(FaHighPayProcessLayout::WinRatio(engine::Decimal(50), std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(FaHighPayProcessLayout::WinRatio(engine::Decimal(0), 0), 0);
}

TEST_F(ThemesWinCounter, TheGradeFollowsTheRatioWithInclusiveThresholds) {
  EnterMachine(kFafafa);
  struct Case {
    double win;
    bool shown;
    float scrollTime;
    bool super, mega, canSpinAtOnce;
  };
  // The template's thresholds: big 10, super 25, mega 50 (on a bet of 1).
  const Case cases[] = {{9.99, false, 8, false, false, false},
                        {10, true, 8, false, false, true},
                        {24.9, true, 8, false, false, true},
                        {25, true, 15, true, false, false},
                        {50, true, 23, true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.win);
    const int canSpin = bus->Count("AleardyCanSpin");
    const int finals = bus->Count("FinalHighPayFinish");
    FaHighPayProcessLayout* counter = PlayToCounter(Win(c.win));
    if (!c.shown) {
      EXPECT_EQ(counter, nullptr) << "a small win shows nothing and the counter is gone";
      EXPECT_EQ(bus->Count("FinalHighPayFinish"), finals + 1);
    } else {
      ASSERT_NE(counter, nullptr);
      EXPECT_TRUE(counter->gameObject().ActiveSelf());
      EXPECT_EQ(counter->scrollTime, c.scrollTime);
      EXPECT_EQ(counter->animator->GetBool("SuperWin"), c.super);
      EXPECT_EQ(counter->animator->GetBool("MegaWin"), c.mega);
      EXPECT_EQ(bus->Count("AleardyCanSpin") > canSpin, c.canSpinAtOnce);
      ASSERT_TRUE(StepUntil("FinalHighPayFinish", 40, finals + 1));
    }
    ASSERT_TRUE(RunUntil([this] { return Settled(); }, 30)) << "the round ended";
  }
}

TEST_F(ThemesWinCounter, TheCountStopsAt98PercentAndShowsTheExactWin) {
  EnterMachine(kFafafa);
  FaHighPayProcessLayout* counter = PlayToCounter(Win(12.34));
  ASSERT_NE(counter, nullptr);
  // 8 s at 12.34/8 a second: 98 % is reached near 7.84 s.
  RunFor(7.5);
  const engine::Decimal shown = engine::Decimal::Parse(Shown()).value_or(engine::Decimal());
  EXPECT_LT(shown, engine::Decimal::FromDouble(12.34 * 0.98));
  EXPECT_GT(shown, engine::Decimal::FromDouble(12.34 * 0.9));
  RunFor(0.6);
  EXPECT_EQ(Shown(), "12.34") << "the pop shows the exact win, cut to two decimals";
  ASSERT_TRUE(StepUntil("FinalHighPayFinish", 5));
  EXPECT_TRUE(RunUntil([this] { return Settled(); }, 10));
}

TEST_F(ThemesWinCounter, SkipRestartsShortBefore80PercentAndIsIgnoredAfter) {
  EnterMachine(kFafafa);
  {
    FaHighPayProcessLayout* counter = PlayToCounter(Win(30));  // super: 15 s
    ASSERT_NE(counter, nullptr);
    RunFor(1);
    counter->skipScroll();
    EXPECT_TRUE(counter->skipStatus);
    EXPECT_TRUE(counter->animator->GetCurrentAnimatorStateInfo(0).IsName("SuperWin"));
    // From 30 % at 30 a second the stop point (98 %) comes after about 0.68 s.
    RunFor(0.6);
    EXPECT_LT(ShownAmount(), engine::Decimal(30));
    RunFor(0.35);
    EXPECT_EQ(ShownAmount(), engine::Decimal(30));
    const engine::Handle<engine::Component> alive(static_cast<engine::Component*>(counter));
    RunFor(3.2);  // the 3 s hold
    // The counter may have gone with its layout once it ended; while it is there, it has ended.
    if (alive.Get() != nullptr) EXPECT_TRUE(counter->isResultEnd);
    EXPECT_EQ(bus->Count("FinalHighPayFinish"), 1) << "the skipped count's end is the normal end";
    ASSERT_TRUE(RunUntil([this] { return Settled(); }, 10));
  }
  {
    FaHighPayProcessLayout* counter = PlayToCounter(Win(20));  // big: 8 s
    ASSERT_NE(counter, nullptr);
    RunFor(7);  // past 80 %
    EXPECT_TRUE(counter->skipStatus);
    counter->skipScroll();
    EXPECT_FALSE(counter->isResultEnd);
    RunFor(1.2);
    EXPECT_EQ(ShownAmount(), engine::Decimal(20)) << "the late tap changed nothing: the count ran to its end";
    ASSERT_TRUE(RunUntil([this] { return Settled(); }, 10));
  }
}

TEST_F(ThemesWinCounter, ATapAfterASkippedCountEndsTheCounterAtOnce) {
  EnterMachine(kFafafa);
  // A settlement display: after the skipped count the counter waits for the coin collection.
  auto result = Win(100);
  result->OnlyHighPay = true;
  FaHighPayProcessLayout* counter = PlayToCounter(result);
  ASSERT_NE(counter, nullptr);
  counter->skipScroll();
  RunFor(0.8);
  ASSERT_FALSE(counter->isResultEnd);
  counter->isResultEnd = true;  // the tap after the end of the skipped count
  const int finals = bus->Count("FinalHighPayFinish");
  counter->skipScroll();
  EXPECT_EQ(bus->Count("FinalHighPayFinish"), finals + 1);
  EXPECT_EQ(bus->Count("slot001_014"), 1);
  EXPECT_TRUE(RunUntil([this] { return Settled(); }, 5));
  RunFor(0.1);
  EXPECT_EQ(Counter(), nullptr);
}

TEST_F(ThemesWinCounter, ASettlementDisplayCollectsTheCoinsAndContinuesTheChain) {
  EnterMachine(kFafafa);
  auto result = Win(10);
  result->OnlyHighPay = true;
  const int settled = log.Count(">>>SettlementFinish");
  Play(result);
  RunFor(0.7);  // the low pay passes at once for a settlement display
  FaHighPayProcessLayout* counter = Counter();
  ASSERT_NE(counter, nullptr);
  ASSERT_TRUE(StepUntil("CollectCoin", 15));
  EXPECT_EQ(bus->Count("FinalHighPayFinish"), 1);
  EXPECT_EQ(bus->Count("slot001_014"), 1);
  // Hidden while the coins are collected, the display hands the chain on 3 s later.
  RunFor(2.8);
  EXPECT_FALSE(counter->gameObject().ActiveSelf()) << "hidden while the coins fly";
  EXPECT_EQ(log.Count(">>>SettlementFinish"), settled) << "the chain waits for the collection";
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 1));
  EXPECT_GT(log.Count(">>>SettlementFinish"), settled);
  EXPECT_FALSE(bus->Texts("UpdateTopUI").empty()) << "hidden in the main game, the top balance is refreshed";
}

TEST_F(ThemesWinCounter, ABigWinInsideAFeatureLeavesTheModeAndTheBalance) {
  EnterMachine(kFafafa);
  GameModeStack::AddGameState(CurrentSlotGameType::InFG);
  FaHighPayProcessLayout* counter = PlayToCounter(Win(15));
  ASSERT_NE(counter, nullptr);
  ASSERT_TRUE(StepUntil("FinalHighPayFinish", 15));
  RunFor(0.5);
  EXPECT_EQ(Counter(), nullptr);
  EXPECT_EQ(GameModeStack::GetGameState(), CurrentSlotGameType::InFG);
  EXPECT_TRUE(bus->Texts("UpdateTopUI").empty());
  EXPECT_EQ(bus->Count("ReCallFreeSpin"), 1) << "a running free game resumes its spins";
  GameModeStack::RemoveGameStatePeek();
}

TEST_F(ThemesWinCounter, TheOneShotsPauseAndHandTheChainOn) {
  EnterMachine(kFafafa);
  // Low pay: 3 s; the bonus one-shot: at once.
  auto bonus = DemoResult(static_cast<uint32_t>(ResultProcessType::NormalWin) |
                          static_cast<uint32_t>(ResultProcessType::BonusGameWin));
  Play(bonus);
  RunFor(2.8);
  EXPECT_TRUE(log.Contains("LowPay Object Execute"));
  EXPECT_FALSE(log.Contains("BG Object Execute"));
  RunFor(1.5);
  EXPECT_TRUE(log.Contains("BG Object Execute"));
  EXPECT_TRUE(RunUntil([this] { return Settled(); }, 5));
  // The same one-shot objects serve the next result.
  const int lowPays = log.Count("LowPay Object Execute");
  Play(bonus);
  EXPECT_TRUE(RunUntil([this] { return Settled(); }, 10));
  EXPECT_EQ(log.Count("LowPay Object Execute"), lowPays + 1);
  EXPECT_EQ(log.Count("LowPay Object Init"), 1);
}

TEST_F(ThemesWinCounter, TheJackEffectsPlayAndContinueAfterThreeSeconds) {
  EnterMachine(kJack);
  auto result = DemoResult(static_cast<uint32_t>(ResultProcessType::ScatterWin));
  result->ProcessFlag |= static_cast<uint32_t>(ResultProcessType::BonusGameWin);
  Play(result);
  RunFor(0.7);
  EXPECT_TRUE(log.Contains("Jack ScatterWin Effect"));
  engine::GameObject* effect = engine::Find("JackScatterWin");
  ASSERT_NE(effect, nullptr);
  EXPECT_TRUE(effect->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("ScatterWin"));
  RunFor(2.7);  // the scatter effect's 3 s, then the bonus entry's 0.5 s delay
  EXPECT_EQ(bus->Count("SlotJackSceneEffect"), 0);
  RunFor(1);
  EXPECT_EQ(bus->Count("SlotJackSceneEffect"), 1);
  EXPECT_TRUE(log.Contains(">>> Call scene effect"));
  EXPECT_FALSE(Settled());
  // The chain goes on: the machine's scatter hold-and-spin comes next.
  EXPECT_TRUE(RunUntil([] { return engine::Find("JackScatterGame") != nullptr; }, 5));
}

}  // namespace
