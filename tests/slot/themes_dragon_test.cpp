// The Dragon machine against the local server's scripted replies: the spin-count pick (one
// request, conditions [0, 0, n]), rounds won through RetriggerTimes bringing the pick back with one
// settlement per round, the multiplier shown as a decimal, and the multi-wild announcement.
#include <gtest/gtest.h>

#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "slot/themes/dragon/dragon_layouts.h"
#include "themes_kit.h"

namespace {

// Plays the Dragon free game online from queued replies and the multiplier display offline from
// hand-made results. Each request takes the next reply, so bets[i] is answered by replies[i], and
// a script must hold as many replies as the play sends requests. The tests step simulated time
// until a layout, an event or a request appears, then compare the layout, the session, the
// recorded events and the log. A button can be pressed only once its layout exists, so each test
// waits for the layout first.
constexpr int32_t kDragon = 208;

// Builds one scripted answer with a fixed balance and a fixed 15-cell panel. The times are
// appended by position: the second entry is the free spin count and the sixth marks a round won,
// so a shorter list simply leaves the later entries absent.
slotgameproto::SCPlayerBetRes Reply(uint32_t flag, std::vector<int32_t> times, const char* win, double mul = 0) {
  slotgameproto::SCPlayerBetRes reply;
  reply.set_processflag(flag);
  reply.set_winmoney(win);
  reply.set_balance("900");
  // Zero leaves the multiplier field unset, so this helper cannot script an explicit multiplier of
  // 0.
  if (mul != 0) reply.set_gamemul(mul);
  for (int32_t cell : {2, 11, 11, 1, 6, 4, 8, 10, 6, 1, 3, 1, 6, 9, 0}) reply.add_panel(cell);
  for (int32_t t : times) reply.add_gametimes(t);
  return reply;
}

class ThemesDragon : public themekit::ThemeMachine {
 protected:
  // Looks the layout up afresh on each call and gives null while it does not exist, which lets the
  // tests use it as a wait condition.
  static DragonFreeGameProcessLayout* Layout() {
    engine::GameObject* object = engine::Find("DragonFreeGame");
    return object ? object->GetComponent<DragonFreeGameProcessLayout>() : nullptr;
  }
  // Dereferences the lookup unchecked, so the named button must already be in the scene.
  static void Press(const char* button) { engine::Find(button)->GetComponent<engine::ui::Button>()->Press(); }
  static std::vector<int32_t> Conditions(const slotgameproto::CSPlayerBet& bet) {
    return {bet.conditions().begin(), bet.conditions().end()};
  }
};

TEST_F(ThemesDragon, APickOfTenRoundsAndTheMultiplier) {
  // Six replies for six requests: spin, pick, two more spins, second pick, last spin. The wins add
  // up to 0 + 1 + 2 + 3 + 4 + 5 = 15, the total expected at the end.
  std::vector<slotgameproto::SCPlayerBetRes> replies;
  replies.push_back(Reply(2, {0, 0}, "0"));              // the spin: a free game, count to pick
  replies.push_back(Reply(1, {0, 2}, "1", 2.5));         // the pick's reply: the first spin
  replies.push_back(Reply(1, {0, 1, 0, 0, 0, 1}, "2"));  // a round won
  replies.push_back(Reply(1, {0, 0, 0, 0, 0, 1}, "3"));  // the round's last spin
  replies.push_back(Reply(1, {0, 1}, "4"));              // the second pick's reply
  replies.push_back(Reply(1, {0, 0}, "5"));
  EnterOnline(kDragon, std::move(replies),
              {"AutoFreeSpin", "FreeGameFinish", "ShowMultiWild", "UpdateTotalWinUI", "UpdateTotalWinForFG"});
  Spin();
  ASSERT_TRUE(RunUntil([] { return Layout() != nullptr; }, 10));
  RunFor(2.5);
  DragonFreeGameProcessLayout* layout = Layout();
  EXPECT_FALSE(layout->IsClick) << "the count waits for the pick";
  Press("spins_10");
  ASSERT_TRUE(RunUntil([layout] { return layout->IsClick; }, 10));
  // Pressed only after IsClick turned true, so it must be dropped; the half second that follows
  // gives a wrongly sent request time to show up in Bets().
  Press("spins_20");
  RunFor(0.5);
  std::vector<slotgameproto::CSPlayerBet> bets = Bets();
  ASSERT_EQ(bets.size(), 2u) << "one request for the pick; a pick once the count is fixed is ignored";
  EXPECT_EQ(Conditions(bets[1]), (std::vector<int32_t>{0, 0, 10}));
  EXPECT_EQ(session->FreeGameCount, 10) << "the picked count, whatever the reply says";
  EXPECT_EQ(layout->FreeSpinCountText->VisibleText(), "10");
  // Stopping right at the announcement catches the first spin before the next request goes out. By
  // then the 2 from the reply's {0, 2} has replaced the picked 10.
  ASSERT_TRUE(StepUntil("ShowMultiWild", 10));
  EXPECT_EQ(Bets().size(), 2u) << "the first spin plays the pick's reply";
  EXPECT_EQ(session->FreeGameCount, 2) << "then the server's count";
  EXPECT_EQ(bus->Texts("ShowMultiWild").back(), "2.5");
  // 2.7 s and then 0.4 s more bracket the 2.9 s delay: still empty at 2.7, filled in by 3.1.
  RunFor(2.7);
  EXPECT_EQ(layout->MultiWildText->VisibleText(), "");
  RunFor(0.4);
  EXPECT_EQ(layout->MultiWildText->VisibleText(), "x2.5") << "2.9 s after the announcement, read as a decimal";

  // The round won brings the pick back after its last spin, with one settlement.
  ASSERT_TRUE(RunUntil([layout] { return !layout->IsClick; }, 60));
  // The 3 is 1 + 2, the pick's reply and the round won; the last spin's own 3 is not yet in it.
  EXPECT_EQ(log.Count("TotalWin3"), 1) << "one settlement for the round (before its last win is added)";
  EXPECT_EQ(session->FreeGameRoundCount, 0);
  Press("spins_5");
  ASSERT_TRUE(StepUntil("FreeGameFinish", 60));
  // Read again because the earlier vector is a copy taken when there were two requests.
  bets = Bets();
  ASSERT_EQ(bets.size(), 6u);
  EXPECT_EQ(Conditions(bets[4]), (std::vector<int32_t>{0, 0, 5}));
  EXPECT_EQ(bets[5].conditions_size(), 0);
  EXPECT_EQ(bus->Texts("UpdateTotalWinForFG"), (std::vector<std::string>{"15"})) << "the total once, at the end";
  EXPECT_TRUE(log.Contains("Dragon  GameFinish  winmoney   :   15"));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
}

TEST_F(ThemesDragon, TheMultiWildAnnouncesAndHoldsOnlyAboveOne) {
  EnterMachine(kDragon, {"ShowMultiWild"});
  struct Case {
    double mul;
    const char* text;
    bool holds;
  };
  for (const Case c : {Case{1, "1", false}, Case{0, "0", false}, Case{3, "3", true}}) {
    SCOPED_TRACE(c.mul);
    auto result = DemoResult(1);
    result->MultiWild = c.mul;
    result->WinMoney = engine::Decimal();
    // The event count keeps growing across the cases, so each case waits for one more than it has
    // already heard.
    const int heard = bus->Count("ShowMultiWild");
    Play(result);
    ASSERT_TRUE(StepUntil("ShowMultiWild", 10, heard + 1)) << "after the plain win displays";
    EXPECT_EQ(bus->Texts("ShowMultiWild").back(), c.text);
    // 2.5 s falls inside the 3 s hold, yet is long enough for a chain without a hold to have
    // ended.
    RunFor(2.5);
    EXPECT_EQ(SlotProcessManager::Instance()->IsRunning(), c.holds) << "a multiplier above 1 holds the chain 3 s";
    ASSERT_TRUE(RunUntil([this] { return Settled(); }, 10));
  }
}

// Two picks before the first answer: each sends its request and the later answer wins.
TEST_F(ThemesDragon, TwoPicksBeforeTheAnswerSendTwoRequestsAndTheLaterWins) {
  // The two pick replies differ in their win, 1 and 2, so the win left in the layout at the end
  // tells which answer was applied last.
  std::vector<slotgameproto::SCPlayerBetRes> replies;
  replies.push_back(Reply(2, {0, 0}, "0"));
  replies.push_back(Reply(1, {0, 2}, "1"));
  replies.push_back(Reply(1, {0, 3}, "2"));
  EnterOnline(kDragon, std::move(replies), {"AutoFreeSpin"});
  Spin();
  ASSERT_TRUE(RunUntil([] { return Layout() != nullptr; }, 10));
  RunFor(2.5);
  DragonFreeGameProcessLayout* layout = Layout();
  // No time passes between the presses, so the first answer cannot have arrived and the count is
  // not yet fixed.
  Press("spins_10");
  Press("spins_20");
  ASSERT_TRUE(RunUntil([this] { return Bets().size() == 3u; }, 5));
  EXPECT_EQ(Conditions(Bets()[1]), (std::vector<int32_t>{0, 0, 10}));
  EXPECT_EQ(Conditions(Bets()[2]), (std::vector<int32_t>{0, 0, 20}));
  ASSERT_TRUE(RunUntil([this] { return session->FreeGameCount == 20; }, 5)) << "the later answer's pick";
  EXPECT_EQ(layout->betResult->WinMoney, engine::Decimal(2));
}

}  // namespace
