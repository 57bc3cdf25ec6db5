// The Fafafa machine's scatter choice and its free games, played offline through the machine's
// scene and result chain: one choice per scatter, the high free game's eight spins each shown by
// the win displays, the seed from PrepareFields added to the counted total on a retrigger.
#include <gtest/gtest.h>

#include "engine/scene_data.h"
#include "engine/ui/selectable.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/reels/slot_reel_manager.h"
#include "slot/themes/fafafa/fa_free_game.h"
#include "slot/themes/fafafa/fa_scatter_choice.h"
#include "slot/ui/slot_ag_game.h"
#include "themes_kit.h"

namespace {

// Follows a Fafafa scatter from the choice screen into the feature it opens, through that
// feature's spins to "FreeGameFinish" and back to a settled machine. The counting and seeding
// rules are first checked as plain functions; the later tests play demo results offline or queued
// replies online. A layout is destroyed when its stage ends, so pointers to it are good only
// within that stage and the tests look layouts up again by name. Online, each request uses up one
// reply, so the number of requests shows which spins were asked for.
constexpr int32_t kFafafa = 201;

class ThemesFafafa : public themekit::ThemeMachine {
 protected:
  // Gives null both when the object is absent and when it lacks the component, so it serves to
  // wait for a layout as well as to check that it has gone.
  template <class Layout>
  static Layout* Live(const char* name) {
    engine::GameObject* object = engine::Find(name);
    return object ? object->GetComponent<Layout>() : nullptr;
  }
};

// InFG grants FGTimes, here 4. InHG with the last argument true grants 8 whatever HGTimes holds;
// with false it grants HGTimes, here 5, and so does None.
TEST(ThemesFafafaRules, TheCountAndTheSeedFollowTheModeAndTheMachine) {
  BetResultData result;
  result.FGTimes = 4;
  result.HGTimes = 5;
  EXPECT_EQ(FaFreeGameProcessLayout::GrantedCount(result, CurrentSlotGameType::InFG, true), 4);
  EXPECT_EQ(FaFreeGameProcessLayout::GrantedCount(result, CurrentSlotGameType::InHG, true), 8);
  EXPECT_EQ(FaFreeGameProcessLayout::GrantedCount(result, CurrentSlotGameType::InHG, false), 5);
  EXPECT_EQ(FaFreeGameProcessLayout::GrantedCount(result, CurrentSlotGameType::None, false), 5);
  const std::vector<double> fields{10, 20, 30, 40};
  // Machine 111 takes just the last field, 40, with either flag. Machine 201 takes the sum, 10 +
  // 20 + 30 + 40 = 100, or 80 when the flag is true.
  EXPECT_EQ(FaFreeGameProcessLayout::Seed(fields, 111, false), engine::Decimal(40));
  EXPECT_EQ(FaFreeGameProcessLayout::Seed(fields, 201, false), engine::Decimal(100));
  EXPECT_EQ(FaFreeGameProcessLayout::Seed(fields, 201, true), engine::Decimal(80));
  EXPECT_EQ(FaFreeGameProcessLayout::Seed(fields, 111, true), engine::Decimal(40));
  // An empty field list must give zero, since there is no last field to read.
  EXPECT_EQ(FaFreeGameProcessLayout::Seed({}, 201, false), engine::Decimal());
}

// The any game: the choice makes the machine's hold-and-collect panel, which plays its spins
// to "FreeGameFinish" and hands the machine back to its main game.
TEST_F(ThemesFafafa, TheAnyGameChoiceOpensTheHoldAndCollectPanelThatPlaysToItsEnd) {
  EnterMachine(kFafafa, {"FreeGameFinish"});
  Play(DemoResult(static_cast<uint32_t>(ResultProcessType::ScatterWin)));
  ASSERT_TRUE(RunUntil([] { return Live<FaScatterGameProcessLayout>("FaScatterChoice") != nullptr; }, 5));
  RunFor(0.1);
  Live<FaScatterGameProcessLayout>("FaScatterChoice")->buttonAnyGame->Press();
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<SlotAGGame>() != nullptr; }, 5))
      << "the choice makes the hold-and-collect panel";
  EXPECT_EQ(Live<FaScatterGameProcessLayout>("FaScatterChoice"), nullptr);
  // The limit is generous because the panel plays all its spins before the event comes.
  ASSERT_TRUE(StepUntil("FreeGameFinish", 200));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
  EXPECT_EQ(engine::FindObjectOfType<SlotAGGame>(), nullptr);
}

TEST_F(ThemesFafafa, TheChoiceDisablesThePressedOptionAndTheHighFreeGamePlaysItsEightSpins) {
  std::vector<std::string> events = themekit::DefaultEvents();
  // Added to the default events because the checks below read the texts sent with it.
  events.push_back("SetTopUIState");
  EnterMachine(kFafafa, events);
  Play(DemoResult(static_cast<uint32_t>(ResultProcessType::ScatterWin)));
  ASSERT_TRUE(RunUntil([] { return Live<FaScatterGameProcessLayout>("FaScatterChoice") != nullptr; }, 5));
  RunFor(0.1);
  auto* choice = Live<FaScatterGameProcessLayout>("FaScatterChoice");
  EXPECT_TRUE(log.Contains("SG Object Execute"));
  EXPECT_EQ(GameModeStack::GetGameState(), CurrentSlotGameType::InScatter);
  EXPECT_EQ(bus->Texts("SetTopUIState"), std::vector<std::string>{"0"}) << "the player strip makes room";
  // Two idle seconds show that no option is taken by itself.
  RunFor(2);
  EXPECT_NE(Live<FaScatterGameProcessLayout>("FaScatterChoice"), nullptr) << "the choice waits for the player";
  choice->buttonHiFG->Press();
  EXPECT_FALSE(choice->buttonHiFG->interactable());
  EXPECT_TRUE(choice->buttonAnyGame->interactable()) << "only the pressed option goes dead";
  // Read straight after the press, the animator may not have left its first state yet, so both
  // names are accepted.
  EXPECT_TRUE(choice->animator->GetCurrentAnimatorStateInfo(0).IsName("Choice") ||
              choice->animator->GetCurrentAnimatorStateInfo(0).IsName("HiFG"));
  // 1.2 s and then 0.2 s more bracket the 1.3 s delay. The choice pointer must not be used after
  // this, as the choice is gone once the feature opens.
  RunFor(1.2);
  EXPECT_EQ(Live<FaFreeGameProcessLayout>("FaHighFreeGame"), nullptr) << "the feature comes 1.3 s after the reply";
  RunFor(0.2);
  auto* high = Live<FaFreeGameProcessLayout>("FaHighFreeGame");
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(Live<FaScatterGameProcessLayout>("FaScatterChoice"), nullptr);
  EXPECT_EQ(bus->Texts("SetTopUIState"), (std::vector<std::string>{"0", "1"})) << "and comes back with the choice gone";
  EXPECT_EQ(session->FreeGameCount, 8);
  // Still the single entry written by the choice; opening the high free game adds none.
  EXPECT_EQ(log.Count("SG Object Execute"), 1);
  // The mode is checked about a second after the layout appears, because the layout's existence
  // alone does not mean the mode has been pushed.
  RunFor(1.1);
  EXPECT_EQ(GameModeStack::GetGameState(), CurrentSlotGameType::InHG) << "the high free game pushes its own mode";
  ASSERT_TRUE(StepUntil("FreeGameFinish", 200));
  EXPECT_EQ(bus->Texts("UpdateTotalWinUI").size() >= 8, true);
  // Every spin's win went through the win counter, which then asked for the next spin.
  EXPECT_GE(bus->Count("FinalHighPayFinish"), 8);
  EXPECT_TRUE(log.Contains("Fafafa free game total: 24")) << "8 spins of the demo outcome's 3";
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
  EXPECT_EQ(session->FreeGameCount, 0);
}

// Calls Execute directly on a fresh layout, outside the result chain, so that its effect on the
// reels can be seen alone. Only an HGTimes of 7 clears the reels' result; the neighbours 6 and 8
// leave it.
TEST_F(ThemesFafafa, TheLastHighTierClearsTheReelsCurrentResult) {
  EnterMachine(kFafafa);
  SlotReelControl* reels = SlotReelManager::instance ? SlotReelManager::instance->_controller.Get() : nullptr;
  ASSERT_NE(reels, nullptr);
  struct Case {
    int32_t hgTimes;
    bool cleared;
  };
  for (const Case& c : {Case{7, true}, Case{6, false}, Case{8, false}}) {
    SCOPED_TRACE(c.hgTimes);
    // Set anew for each case, so that a null afterwards can only come from this case's Execute.
    reels->_curentResult = std::make_shared<BetResultData>();
    engine::GameObject* root = engine::Find("LayoutRoot");
    ASSERT_NE(root, nullptr);
    engine::GameObject* object = engine::Instantiate(engine::TemplateRef("Prefabs/Slot/Themes/Fafafa/FaHighFreeGame"),
                                                     &root->transform(), false);
    ASSERT_NE(object, nullptr);
    auto* layout = object->GetComponent<FaFreeGameProcessLayout>();
    ASSERT_NE(layout, nullptr);
    auto result = std::make_shared<BetResultData>();
    result->HGTimes = c.hgTimes;
    layout->Execute(result, {});
    EXPECT_EQ(reels->_curentResult == nullptr, c.cleared);
    // Each case removes its layout before the next one makes its own, so one case's game cannot
    // disturb another's result.
    engine::Destroy(object);
    RunFor(0.1);
  }
}

TEST_F(ThemesFafafa, ARetriggerAddsItsSeedToTheCountedTotal) {
  EnterMachine(kFafafa);
  // Both flags are needed: the normal win is displayed first and the free game opens after it.
  auto first = DemoResult(static_cast<uint32_t>(ResultProcessType::NormalWin) |
                          static_cast<uint32_t>(ResultProcessType::FreeSpinWin));
  first->PrepareFields = {10, 20, 30, 40};
  Play(first);
  ASSERT_TRUE(RunUntil([] { return Live<FaFreeGameProcessLayout>("FaFreeGame") != nullptr; }, 10));
  auto* layout = Live<FaFreeGameProcessLayout>("FaFreeGame");
  // The total starts at the seed, 10 + 20 + 30 + 40 = 100, before a free spin has added to it.
  EXPECT_EQ(layout->totalWin, engine::Decimal(100));
  ASSERT_TRUE(StepUntil("AutoFreeSpin", 10));
  auto again = DemoResult(static_cast<uint32_t>(ResultProcessType::NormalWin) |
                          static_cast<uint32_t>(ResultProcessType::FreeSpinWin));
  again->PrepareFields = {10, 20, 30, 50};
  // The retrigger is handed straight to the free game's handler, process 3, while its layout is
  // running, instead of being played as a new result.
  SlotResultProcessHandlerBase* freeGame = SlotProcessManager::Instance()->GetProcess(3);
  ASSERT_NE(freeGame, nullptr);
  // Taken just before the call, with no time passing in between, so the difference is the
  // retrigger's seed and not a spin's win.
  const engine::Decimal counted = layout->totalWin;
  // The handler is shown the flags before it executes, in the order of check and then run.
  freeGame->CheckResult(again->ProcessFlag);
  bool continued = false;
  freeGame->ExecuteProcess(again, [&] { continued = true; });
  // The callback has already run when ExecuteProcess returns: a retrigger does not hold the chain
  // until the free game ends.
  EXPECT_TRUE(continued);
  // The seed is 10 + 20 + 30 + 50 = 110. It is added to the running total; a restart would leave
  // 110 alone.
  EXPECT_EQ(layout->totalWin, counted + engine::Decimal(110)) << "what was counted and the retrigger's seed 110";
  ASSERT_TRUE(StepUntil("FreeGameFinish", 300));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
}

}  // namespace

namespace {

// The third entry of the times is the high free spin count, so {0, 0, 8} means eight spins. An
// empty list sends no counts, which leaves the scatter to the player's choice.
slotgameproto::SCPlayerBetRes Reply(uint32_t flag, std::vector<int32_t> times, const char* win) {
  slotgameproto::SCPlayerBetRes reply;
  reply.set_processflag(flag);
  reply.set_winmoney(win);
  reply.set_balance("900");
  for (int32_t cell : {13, 3, 13, 7, 2, 13, 11, 13, 3, 8, 11, 13, 13, 3, 13}) reply.add_panel(cell);
  for (int32_t t : times) reply.add_gametimes(t);
  return reply;
}

TEST_F(ThemesFafafa, OnlineTheChoiceIsOneRequestAndTheFirstHighSpinSendsNone) {
  std::vector<slotgameproto::SCPlayerBetRes> replies;
  replies.push_back(Reply(16, {}, "0"));        // the spin: a scatter
  replies.push_back(Reply(1, {0, 0, 8}, "2"));  // the choice: the first high free spin
  // Seven replies, left running from 6 to 0. With the spin and the choice that makes nine,
  // matching the nine requests counted at the end.
  for (int32_t left = 6; left >= 0; --left) replies.push_back(Reply(1, {0, 0, left}, "1"));
  EnterOnline(kFafafa, std::move(replies));
  Spin();
  ASSERT_TRUE(RunUntil([] { return Live<FaScatterGameProcessLayout>("FaScatterChoice") != nullptr; }, 10));
  RunFor(0.2);
  auto* choice = Live<FaScatterGameProcessLayout>("FaScatterChoice");
  choice->buttonHiFG->Press();
  // Pressed again with no time in between, so it is the disabled button and not an arrived reply
  // that stops a second request.
  choice->buttonHiFG->Press();  // the pressed option is dead: no second request
  ASSERT_TRUE(RunUntil([] { return Live<FaFreeGameProcessLayout>("FaHighFreeGame") != nullptr; }, 10));
  std::vector<slotgameproto::CSPlayerBet> bets = Bets();
  ASSERT_EQ(bets.size(), 2u) << "the spin and one choice";
  // The last condition, 2, stands for the high free game option. The request carries a bet of 0,
  // unlike a new paid spin.
  EXPECT_EQ(std::vector<int32_t>(bets[1].conditions().begin(), bets[1].conditions().end()),
            (std::vector<int32_t>{0, 0, 2}));
  EXPECT_EQ(bets[1].bet(), 0);
  EXPECT_EQ(session->FreeGameCount, 8);
  ASSERT_TRUE(StepUntil("UpdateTotalWinForFG", 20, 2)) << "the seed, then the first spin's win";
  EXPECT_EQ(Bets().size(), 2u) << "the first high free spin plays the choice's reply";
  ASSERT_TRUE(StepUntil("FreeGameFinish", 200));
  EXPECT_EQ(Bets().size(), 9u) << "seven further spins, one request each";
  // Starts at 2 to pass over the spin and the choice; the spins after them carry no conditions.
  for (size_t i = 2; i < Bets().size(); ++i) EXPECT_EQ(Bets()[i].conditions_size(), 0);
  EXPECT_TRUE(log.Contains("Fafafa free game total: 9")) << "2 + 7 × 1";
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
}

// A result that already carries eight high free spins (a resumed game) opens the high free game
// without the choice: its first spin is asked for, so the result's win is not counted again.
TEST_F(ThemesFafafa, OnlineAResumedHighFreeGameOfEightAsksForItsFirstSpin) {
  std::vector<slotgameproto::SCPlayerBetRes> replies;
  // The win of 5 differs from the 1 of the later spins, so counting it again would show in the
  // total.
  replies.push_back(Reply(16, {0, 0, 8}, "5"));  // the spin: the scatter with its eight spins
  // Eight replies here, left running from 7 to 0, where the chosen game needs seven: no choice
  // reply exists to serve as the first spin, so all eight spins are requested.
  for (int32_t left = 7; left >= 0; --left) replies.push_back(Reply(1, {0, 0, left}, "1"));
  EnterOnline(kFafafa, std::move(replies));
  Spin();
  ASSERT_TRUE(RunUntil([] { return Live<FaFreeGameProcessLayout>("FaHighFreeGame") != nullptr; }, 10));
  EXPECT_EQ(session->FreeGameCount, 8);
  ASSERT_TRUE(StepUntil("FreeGameFinish", 200));
  EXPECT_EQ(Bets().size(), 9u) << "the spin and eight high free spins, one request each";
  EXPECT_TRUE(log.Contains("Fafafa free game total: 8")) << "8 × 1: the triggering win is not replayed";
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
}

}  // namespace
