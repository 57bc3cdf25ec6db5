// The designer-list free games played on their machines through the result chain: the spins, the
// retrigger rules and the feature's total reaching the session once.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/random.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/themes/egypt/egypt_free_game.h"
#include "slot/themes/pirates/pirates_free_game.h"
#include "slot/themes/sherlock/sherlock_free_game.h"
#include "slot/themes/zeus/zeus_free_game.h"
#include "themes_kit.h"

namespace {

// The offline tests enter a machine, play a demo result that starts the free game and wait until
// the feature's layout object can be found in the scene. They then drive time until
// "FreeGameFinish" is seen and the result chain has settled. Outcomes are read from the events and
// texts the bus recorded, the session's counters, the log and live objects found by name.
// Retriggers do not wait for the reels: the tests take the handler for process 2 while the feature
// runs and call CheckResult, then ExecuteProcess. The last test plays online, with a scripted
// reply in place of the demo result.
constexpr int32_t kSherlock = 210;
constexpr int32_t kZeus = 205;
constexpr int32_t kPirates = 211;
constexpr int32_t kEgypt = 212;
constexpr uint32_t kFreeSpinWin = 3;  // a line win that starts the free game

class ThemesFreeGames : public themekit::ThemeMachine {
 protected:
  // Looks the object up anew on each call and gives null both when nothing has that name and when
  // the object lacks the component. The tests can therefore poll it for a layout to appear and use
  // it again to see that the layout is gone.
  template <class Layout>
  static Layout* Live(const char* name) {
    engine::GameObject* object = engine::Find(name);
    return object ? object->GetComponent<Layout>() : nullptr;
  }
  // Adds as decimals, so the result can be compared exactly with the session's total. A text that
  // does not parse adds nothing instead of failing here.
  static engine::Decimal Sum(const std::vector<std::string>& texts) {
    engine::Decimal sum;
    for (const std::string& t : texts) sum += engine::Decimal::Parse(t).value_or(engine::Decimal());
    return sum;
  }
};

TEST_F(ThemesFreeGames, SherlockPlaysItsSpinsAndHandsTheTotalOverOnce) {
  // A fixed seed makes the draws taken from this generator repeat from run to run; the checks
  // below still allow any number of added spins.
  engine::Random::InitState(7);
  EnterMachine(kSherlock);
  Play(DemoResult(kFreeSpinWin));
  ASSERT_TRUE(RunUntil([] { return Live<SherlockFreeGameProcessLayout>("SherlockFreeGame") != nullptr; }, 5));
  auto* layout = Live<SherlockFreeGameProcessLayout>("SherlockFreeGame");
  RunFor(0.1);
  EXPECT_EQ(session->FreeGameCount, 8) << "the template's count, once";
  EXPECT_EQ(GameModeStack::GetGameState(), CurrentSlotGameType::InFG);
  // A baseline taken after entry, so that only events from here on are counted as the feature's
  // spins.
  const int autoSpins = bus->Count("AutoFreeSpin");
  ASSERT_TRUE(StepUntil("FreeGameFinish", 120));
  (void)layout;
  // For example, 11 new events mean 10 spins played, of which 2 were added to the granted 8.
  const int spins = bus->Count("AutoFreeSpin") - autoSpins - 1;  // the last one settles
  const int extra = spins - 8;
  EXPECT_GE(extra, 0) << "icon 12 adds spins, never takes them";
  // This takes in the whole record, not just the part after the baseline, so the triggering result
  // must not have reported a win of its own under this event.
  EXPECT_EQ(static_cast<int>(bus->Texts("UpdateTotalWin").size()), spins);
  EXPECT_TRUE(bus->Texts("UpdateTotalWinForFG").empty()) << "no running total is reported per spin";
  EXPECT_EQ(session->TotalWinForFG, Sum(bus->Texts("UpdateTotalWin")))
      << "the feature's total reaches the free-game total once";
  EXPECT_TRUE(log.Contains("TotalWin" + Sum(bus->Texts("UpdateTotalWin")).ToString()));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
  EXPECT_EQ(Live<SherlockFreeGameProcessLayout>("SherlockFreeGame"), nullptr);
}

TEST_F(ThemesFreeGames, ASherlockRetriggerAddsTwiceTheTemplatesCountAndContinuesAtOnce) {
  EnterMachine(kSherlock);
  Play(DemoResult(kFreeSpinWin));
  ASSERT_TRUE(RunUntil([] { return Live<SherlockFreeGameProcessLayout>("SherlockFreeGame") != nullptr; }, 5));
  // The retrigger has to land inside a running feature: the count has dropped below the granted 8
  // but has not reached 0.
  ASSERT_TRUE(RunUntil([this] { return session->FreeGameCount > 0 && session->FreeGameCount < 8; }, 60));
  const int left = session->FreeGameCount;
  bool continued = false;
  SlotResultProcessHandlerBase* freeGame = SlotProcessManager::Instance()->GetProcess(2);
  ASSERT_NE(freeGame, nullptr);
  freeGame->CheckResult(kFreeSpinWin);
  // No time runs between this call and the checks after it, so the callback has to be invoked
  // within the call itself.
  freeGame->ExecuteProcess(DemoResult(kFreeSpinWin), [&] { continued = true; });
  // With 7 spins left, for example, the count becomes 7 + 2 * 8 = 23.
  EXPECT_EQ(session->FreeGameCount, left + 16) << "twice the template's 8";
  EXPECT_TRUE(continued);
  // Entries with icon 12 keep the count: on the machine's reels the spins may take minutes.
  ASSERT_TRUE(StepUntil("FreeGameFinish", 300));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
}

TEST_F(ThemesFreeGames, ZeusStartsAfterThreeSecondsRetriggersByItsCountAndEndsWithItsCue) {
  EnterMachine(kZeus);
  Play(DemoResult(kFreeSpinWin));
  ASSERT_TRUE(RunUntil([] { return Live<ZeusFreeGameProcessLayout>("ZeusFreeGame") != nullptr; }, 5));
  auto* layout = Live<ZeusFreeGameProcessLayout>("ZeusFreeGame");
  RunFor(0.1);
  EXPECT_EQ(session->FreeGameCount, 10);
  EXPECT_EQ(bus->Texts("UpdateTotalWinUI"), (std::vector<std::string>{"-1"})) << "the shown win is cleared";
  // Together with the 0.1 s above this stands at 2.6 s, still short of the 3 s start; the further
  // second below takes it to 3.6 s, past it.
  RunFor(2.5);
  EXPECT_EQ(bus->Count("AutoFreeSpin"), 0);
  EXPECT_TRUE(layout->buttonStart->ActiveSelf());
  RunFor(1);
  EXPECT_FALSE(layout->buttonStart->ActiveSelf()) << "3 s after the entry the spins start";
  EXPECT_TRUE(layout->freeGameUI->ActiveSelf());
  ASSERT_TRUE(StepUntil("AutoFreeSpin", 10));
  // A retrigger: the template's count again, the chain goes on at once.
  bool continued = false;
  SlotResultProcessHandlerBase* freeGame = SlotProcessManager::Instance()->GetProcess(2);
  freeGame->CheckResult(kFreeSpinWin);
  // Read after CheckResult, so the difference checked below is what ExecuteProcess alone adds.
  const int left = session->FreeGameCount;
  freeGame->ExecuteProcess(DemoResult(kFreeSpinWin), [&] { continued = true; });
  EXPECT_EQ(session->FreeGameCount, left + 10);
  EXPECT_TRUE(continued);
  ASSERT_TRUE(StepUntil("FreeGameFinish", 200));
  EXPECT_EQ(bus->Count("slot005_001"), 1);
  std::vector<std::string> fg = bus->Texts("UpdateTotalWinForFG");
  EXPECT_EQ(fg.size(), 20u) << "one report per spin: 10 granted, 10 retriggered";
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
}

// Whether the free spins of machine 205 may draw the scatter symbol (10) on the middle reel.
bool FreeSpinReelsDrawTheScatter() {
  const std::vector<int32_t>* icons = SlotUtility::AllowedIcons(0, 2, true);
  // A missing list also answers false, which is why the test first requires true on the machine's
  // own tables before it relies on a false.
  return icons && std::find(icons->begin(), icons->end(), 10) != icons->end();
}

TEST_F(ThemesFreeGames, ZeusPlaysUnderItsOwnConfigurationAndGivesTheMachinesBack) {
  EnterMachine(kZeus);
  // Holding the shared pointer keeps this configuration alive through the feature, so the later
  // comparisons by address cannot match a different object placed at the same address.
  const std::shared_ptr<const SlotGameConfig> machine = SlotUtility::CurrentSlotConfigShared();
  ASSERT_TRUE(FreeSpinReelsDrawTheScatter()) << "the machine's own tables";
  const std::shared_ptr<const BetResultData> trigger = DemoResult(kFreeSpinWin);
  Play(trigger);
  ASSERT_TRUE(RunUntil([] { return Live<ZeusFreeGameProcessLayout>("ZeusFreeGame") != nullptr; }, 5));
  EXPECT_NE(SlotUtility::CurrentSlotConfigShared(), machine);
  EXPECT_EQ(SlotUtility::CurrentMachine(), kZeus);
  EXPECT_FALSE(FreeSpinReelsDrawTheScatter()) << "the free game's tables keep the scatter off its reels";
  // The triggering panel is shown again on the reels under the free game's tables.
  RunFor(1.2);
  // Casting the address gives null for another kind of reels, which the next check reports; a cast
  // of the reference would throw instead.
  auto* control = dynamic_cast<SlotReelControl*>(&session->Reels());
  ASSERT_NE(control, nullptr) << "the machine plays on its reel set";
  EXPECT_EQ(control->finalWhell, trigger->Panel);
  engine::GameObject* spin = engine::Find("ButtonSpin");
  ASSERT_NE(spin, nullptr);
  ASSERT_TRUE(RunUntil([spin] { return !spin->ActiveSelf(); }, 3)) << "the free game hides the spin button";
  ASSERT_TRUE(StepUntil("FreeGameFinish", 200));
  // Read before any more time runs, so the button must be back by the time the finish event is
  // seen, not merely once the chain has settled.
  EXPECT_TRUE(spin->ActiveSelf()) << "and shows it at its end";
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
  EXPECT_EQ(SlotUtility::CurrentSlotConfigShared(), machine) << "the main game plays on the machine's tables again";
  EXPECT_TRUE(FreeSpinReelsDrawTheScatter());
}

TEST_F(ThemesFreeGames, PiratesPickAddsItsCountOnceAndARetriggerAddsFive) {
  EnterMachine(kPirates);
  Play(DemoResult(kFreeSpinWin));
  ASSERT_TRUE(RunUntil([] { return Live<PiratesFreeGameProcessLayout>("PiratesFreeGame") != nullptr; }, 5));
  RunFor(0.1);
  EXPECT_EQ(session->FreeGameCount, 0) << "the count waits for the pick";
  engine::GameObject* eight = engine::Find("Spins8");
  engine::GameObject* ten = engine::Find("Spins10");
  ASSERT_NE(eight, nullptr);
  ASSERT_NE(ten, nullptr);
  // Both buttons are pressed with no time run between them. The count must end at 8; granting both
  // picks would give 18.
  eight->GetComponent<engine::ui::Button>()->Press();
  ten->GetComponent<engine::ui::Button>()->Press();
  EXPECT_EQ(session->FreeGameCount, 8) << "a second pick is ignored";
  EXPECT_EQ(bus->Count("AutoFreeSpin"), 0);
  ASSERT_TRUE(StepUntil("AutoFreeSpin", 5));
  bool continued = false;
  SlotResultProcessHandlerBase* freeGame = SlotProcessManager::Instance()->GetProcess(2);
  freeGame->CheckResult(kFreeSpinWin);
  const int left = session->FreeGameCount;
  freeGame->ExecuteProcess(DemoResult(kFreeSpinWin), [&] { continued = true; });
  EXPECT_EQ(session->FreeGameCount, left + 5) << "5 whatever the template says";
  EXPECT_TRUE(continued);
  ASSERT_TRUE(StepUntil("FreeGameFinish", 200));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
}

TEST_F(ThemesFreeGames, EgyptFollowsTheRepliesCountAndShowsTheRepliesOwnPanel) {
  EnterMachine(kEgypt);
  Play(DemoResult(kFreeSpinWin));
  ASSERT_TRUE(RunUntil([] { return Live<EgyptFreeGameProcessLayout>("EgyptFreeGame") != nullptr; }, 5));
  RunFor(0.1);
  EXPECT_EQ(session->FreeGameCount, 8) << "a local result carries no count: the template's";
  // This stands at 4.6 s after the layout was found, just before the 5 s start.
  RunFor(4.5);
  EXPECT_EQ(bus->Count("AutoFreeSpin"), 0) << "the spins start 5 s after the entry";
  ASSERT_TRUE(StepUntil("AutoFreeSpin", 5));
  // A retrigger adds the result's FGTimes and the chain goes on at once.
  auto retrigger = DemoResult(kFreeSpinWin);
  // A value other than the template's 8, so the resulting count shows which of the two was used.
  retrigger->FGTimes = 4;
  bool continued = false;
  SlotResultProcessHandlerBase* freeGame = SlotProcessManager::Instance()->GetProcess(2);
  freeGame->CheckResult(kFreeSpinWin);
  const int before = session->FreeGameCount;
  freeGame->ExecuteProcess(retrigger, [&] { continued = true; });
  EXPECT_EQ(session->FreeGameCount, before + 4);
  EXPECT_TRUE(continued);
  ASSERT_TRUE(StepUntil("FreeGameFinish", 200));
  const std::vector<WhellsData> panels = DemoPanels();
  const auto icons = bus->Of("ShowAwardIcon");
  const auto wins = bus->Texts("UpdateTotalWinForFG");
  ASSERT_FALSE(icons.empty());
  // The loop below pairs the two records by index, so unequal lengths must stop the test before
  // wins is read out of range.
  ASSERT_EQ(icons.size(), wins.size());
  for (size_t i = 0; i < icons.size(); ++i) {
    const WhellsData* shown = icons[i].object.As<WhellsData>();
    ASSERT_NE(shown, nullptr);
    // The shown cells may match whichever demo panel was drawn, so the check does not depend on
    // the order of the draws.
    EXPECT_TRUE(std::any_of(panels.begin(), panels.end(), [&](const WhellsData& p) { return p.whell == shown->whell; }))
        << "the award icons are those of the spin's own panel";
    // The panel's win is a double; passing it through Decimal gives it the same text form as the
    // reported win, so the two strings can be compared.
    EXPECT_EQ(engine::Decimal::FromDouble(shown->Odd).ToString(), wins[i]) << "and its win";
  }
  // Passes when the object is absent and when it is active; only one that is present but inactive
  // fails.
  EXPECT_TRUE(engine::Find("SettleMent") == nullptr || engine::Find("SettleMent")->ActiveSelf());
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
  EXPECT_EQ(session->FreeGameCount, 0);
}

}  // namespace

namespace {

TEST_F(ThemesFreeGames, OnlineADesignerFreeGameSendsNothingOfItsOwn) {
  slotgameproto::SCPlayerBetRes spin;
  spin.set_processflag(3);
  spin.set_winmoney("4");
  spin.set_balance("900");
  for (int32_t cell : {2, 11, 11, 1, 6, 4, 8, 10, 6, 1, 3, 1, 6, 9, 0}) spin.add_panel(cell);
  // The script holds one reply, for the spin that starts the feature; the free spins after it are
  // expected to ask for none.
  EnterOnline(kSherlock, {spin});
  Spin();
  ASSERT_TRUE(StepUntil("FreeGameFinish", 200));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
  EXPECT_EQ(Bets().size(), 1u) << "the designer spins and their wins stay on the client";
  // Eight spins at least (more when a designer panel retriggers), each reporting its own win.
  const size_t spins = static_cast<size_t>(log.Count(">>>>>FreeSpin"));
  EXPECT_GE(spins, 8u);
  EXPECT_EQ(bus->Texts("UpdateTotalWin").size(), spins);
}

}  // namespace
