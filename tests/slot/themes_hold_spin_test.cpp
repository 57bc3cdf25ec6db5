// The hold-and-spin features through their machines' scenes and result chains against the local
// server's scripted replies: the any game of the Mine machines (spin count, the panel redrawn as
// blank and prize cells, the total on the last spin only, the pinned cells collected in cell order
// with their exact values) and the Jack variant.
#include <gtest/gtest.h>

#include <map>

#include "slot/reels/slot_reel_control.h"
#include "slot/themes/jack/jack_scatter_game.h"
#include "slot/themes/mine/feature_steps.h"
#include "slot/themes/mine/mine_any_game.h"
#include "slot/themes/mine/slot_pinning_obj_collect.h"
#include "themes_kit.h"

namespace {

constexpr uint32_t kScatter = static_cast<uint32_t>(ResultProcessType::ScatterWin);

/// A reply of the Mine machines: `agTimes` is the any-game count (the second feature count),
/// `awards` the cells' prizes.
slotgameproto::SCPlayerBetRes Step(uint32_t flag, int32_t agTimes, std::map<int, int> awards,
                                   std::vector<double> prepare = {}) {
  slotgameproto::SCPlayerBetRes reply;
  reply.set_processflag(flag);
  reply.set_winmoney("0");
  reply.set_balance("900");
  for (int32_t cell : {2, 11, 11, 1, 6, 4, 8, 10, 6, 1, 3, 1, 6, 9, 0}) reply.add_panel(cell);
  reply.add_gametimes(0);
  reply.add_gametimes(agTimes);
  for (int i = 0; i < 15; ++i) reply.add_logos(awards.contains(i) ? awards[i] : 0);
  for (double p : prepare) reply.add_preparefields(p);
  return reply;
}

class ThemesHoldSpin : public themekit::ThemeMachine {
 protected:
  static std::vector<std::string> Events() {
    return {"AutoFreeSpin", "FreeGameFinish", "UpdateTotalWinUI", "UpdateTotalWinForFG",
            "CollectSFX",   "slot009_001",    "DCG001_001"};
  }
  template <class T>
  static T* Find(const char* name) {
    engine::GameObject* object = engine::Find(name);
    return object ? object->GetComponent<T>() : nullptr;
  }
  static engine::Decimal Value(int32_t award) { return mine::CellValue(award, mine::CurrentBet()); }
};

TEST_F(ThemesHoldSpin, AnAnyGameOfSevenPlaysSixSpinsAndCollectsThePinnedCellsInOrder) {
  std::vector<slotgameproto::SCPlayerBetRes> replies;
  replies.push_back(Step(kScatter, 7, {}, {10, 99, 5}));  // the spin that starts the feature
  replies.push_back(Step(0, 6, {}));                      // asked at once on machine 113
  replies.push_back(Step(0, 5, {{12, 50}}));
  replies.push_back(Step(0, 4, {{12, 50}, {3, 300000}}));
  replies.push_back(Step(0, 3, {{12, 50}, {3, 300000}}));
  replies.push_back(Step(0, 2, {{12, 50}, {3, 300000}, {7, -2}}));
  replies.push_back(Step(0, 1, {{12, 50}, {3, 300000}, {7, -2}}));
  replies.push_back(Step(0, 0, {{12, 50}, {3, 300000}, {7, -2}, {0, 25}}));
  EnterOnline(113, std::move(replies), Events());
  Spin();
  ASSERT_TRUE(RunUntil([] { return Find<MineAnyGameProcessLayout>("MineAnyGame") != nullptr; }, 10));
  MineAnyGameProcessLayout* layout = Find<MineAnyGameProcessLayout>("MineAnyGame");
  EXPECT_EQ(session->FreeGameCount, 6) << "a count of 7 gives 6 spins";
  EXPECT_EQ(layout->WinNumber, engine::Decimal(15)) << "machine 113 leaves out the second prepared field";

  // Every reply is redrawn as blank (15) and prize (16) cells before the reels stop on it.
  std::vector<std::vector<int32_t>> panels;
  engine::Handle<engine::Component> alive(layout);
  ASSERT_TRUE(RunUntil(
      [&] {
        if (alive && layout->betResult && session->FreeGameCount < 6 &&
            (panels.empty() || panels.back() != layout->betResult->Panel))
          panels.push_back(layout->betResult->Panel);
        return bus->Count("FreeGameFinish") > 0;
      },
      200));
  const std::vector<slotgameproto::CSPlayerBet> bets = Bets();
  ASSERT_EQ(bets.size(), 8u) << "the spin, the step asked at once, then six spins";
  for (size_t i = 1; i < bets.size(); ++i) {
    EXPECT_EQ(bets[i].bet(), 0) << "feature steps are bets of 0";
    EXPECT_EQ(bets[i].conditions_size(), 0);
  }
  ASSERT_FALSE(panels.empty());
  std::vector<int32_t> last(15, 15);
  for (int cell : {0, 3, 12}) last[static_cast<size_t>(cell)] = 16;
  EXPECT_EQ(panels.back(), last) << "the jackpot cell (award -2) is blank";
  for (const auto& panel : panels)
    for (int32_t icon : panel) EXPECT_TRUE(icon == 15 || icon == 16);

  // One total per pinned cell, in cell order, each the cell's exact value (a label would read it shortened, "1.2K").
  const std::vector<std::string> totals = bus->Texts("UpdateTotalWinUI");
  const std::vector<std::string> cells = {Value(25).ToString(), Value(300000).ToString(), Value(50).ToString()};
  ASSERT_GE(totals.size(), cells.size());
  EXPECT_EQ(std::vector<std::string>(totals.end() - 3, totals.end()), cells);
  EXPECT_EQ(bus->Count("CollectSFX"), 3);
  // Only the last spin adds cell values: 15 from the prepared fields and the three prizes.
  const engine::Decimal total = engine::Decimal(15) + Value(25) + Value(300000) + Value(50);
  EXPECT_EQ(bus->Texts("UpdateTotalWinForFG"), std::vector<std::string>{total.ToString()});
  EXPECT_EQ(bus->Count("FreeGameFinish"), 1);
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
  EXPECT_FALSE(log.Contains("A layout of an earlier round finished")) << "the feature finishes once";
  EXPECT_EQ(engine::Find("MineAnyGame"), nullptr);
  EXPECT_TRUE(SlotReelControl::Main()->pinningObjDic.empty()) << "the pinned copies go with the feature";
}

}  // namespace

namespace {

struct OpeningCase {
  int32_t machine;
  std::vector<double> prepare;
  int64_t opening;
};

class ThemesHoldSpinOpening : public ThemesHoldSpin, public ::testing::WithParamInterface<OpeningCase> {};

// The opening total by machine: 113 leaves out the second prepared field, 114 the third.
TEST_P(ThemesHoldSpinOpening, TheOpeningTotalByMachineAndASingleSpin) {
  const OpeningCase& c = GetParam();
  {
    std::vector<slotgameproto::SCPlayerBetRes> replies;
    replies.push_back(Step(kScatter, 1, {}, c.prepare));
    replies.push_back(Step(0, 0, {{4, 50}, {9, 0}}));
    EnterOnline(c.machine, std::move(replies), Events());
    Spin();
    ASSERT_TRUE(StepUntil("FreeGameFinish", 120));
    EXPECT_EQ(Bets().size(), 2u) << "one spin: one step";
    EXPECT_EQ(bus->Texts("UpdateTotalWinForFG"),
              std::vector<std::string>{(engine::Decimal(c.opening) + Value(50)).ToString()});
    EXPECT_EQ(bus->Texts("UpdateTotalWinUI").back(), Value(50).ToString()) << "the one pinned cell";
    EXPECT_EQ(bus->Count("CollectSFX"), 1);
    ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
    EXPECT_FALSE(log.Contains("A layout of an earlier round finished")) << "the feature finishes once";
  }
}

INSTANTIATE_TEST_SUITE_P(Machines, ThemesHoldSpinOpening,
                         ::testing::Values(OpeningCase{113, {10, 99, 5}, 15}, OpeningCase{114, {10, 20, 99}, 30}),
                         [](const auto& info) { return std::to_string(info.param.machine); });

// The collector is the scene's: once the machine's scene is gone there is no instance to reach.
TEST_F(ThemesHoldSpin, TheCollectorGoesWithItsScene) {
  EnterMachine(113, Events());
  SlotPinningObjCollect* collect = SlotPinningObjCollect::Instance();
  ASSERT_NE(collect, nullptr);
  // An empty collection ends at once, without a sound.
  int done = 0;
  collect->CollectPinningObj({}, 15, {}, [&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_EQ(bus->Count("CollectSFX"), 0);
  ASSERT_TRUE(LoadSceneHelper::UnloadSceneAsync("Slot_113"));
  ASSERT_TRUE(RunUntil([] { return engine::Find("PinnedCellCollect") == nullptr; }, 10));
  EXPECT_EQ(SlotPinningObjCollect::Instance(), nullptr);
}

// The Jack variant offline: a count of 3 for a feature result without one, prize cells pinned on
// the machine's reels (it draws the blank and prize icons), its own end events, the chain goes on
// after it, and a second feature's total starts again from nothing.
TEST_F(ThemesHoldSpin, TheJackVariantEndsItsFeatureAndStartsTheNextFromNothing) {
  EnterMachine(209, Events());
  auto scatter = DemoResult(kScatter);
  const engine::Decimal total = Value(50) + Value(75);
  for (int feature = 1; feature <= 2; ++feature) {
    SCOPED_TRACE(feature);
    Play(scatter);
    ASSERT_TRUE(RunUntil([] { return Find<JackScatterGameProcessLayout>("JackScatterGame") != nullptr; }, 10));
    EXPECT_EQ(session->FreeGameCount, 3);
    EXPECT_EQ(Find<JackScatterGameProcessLayout>("JackScatterGame")->textCount->VisibleText(), "3") << "shown at once";
    auto* reels = session->reelControl->GetComponent<SlotReelControl>();
    ASSERT_NE(reels, nullptr);
    EXPECT_TRUE(RunUntil([reels] { return !reels->GetPinningObjDic().empty(); }, 60)) << "prize cells are pinned";
    EXPECT_FALSE(log.Contains("has no picture in level")) << "the machine draws every icon the feature sets";
    ASSERT_TRUE(StepUntil("FreeGameFinish", 120, feature));
    EXPECT_EQ(bus->Count("DCG001_001"), feature);
    EXPECT_EQ(engine::Find("JackScatterGame"), nullptr);
    EXPECT_FALSE(log.Contains("[Animator] 'AGEffect'")) << "the feature effect plays its win";
    RunFor(8);  // the feature's total is replayed as a win
    ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
  }
  EXPECT_EQ(bus->Texts("UpdateTotalWinForFG"), (std::vector<std::string>{total.ToString(), total.ToString()}));
}

// Offline the machine's demo panel starts the any game and its template's steps play it.
TEST_F(ThemesHoldSpin, OfflineTheDesignerStepsPlayTheAnyGame) {
  EnterMachine(113, Events());
  Play(DemoResult(kScatter));
  ASSERT_TRUE(RunUntil([] { return Find<MineAnyGameProcessLayout>("MineAnyGame") != nullptr; }, 10));
  EXPECT_EQ(session->FreeGameCount, 3) << "a demo panel carries no count: the template's";
  ASSERT_TRUE(StepUntil("FreeGameFinish", 120));
  const std::vector<std::string> totals = bus->Texts("UpdateTotalWinUI");
  ASSERT_GE(totals.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(totals.end() - 3, totals.end()),
            (std::vector<std::string>{Value(50).ToString(), Value(100).ToString(), Value(25).ToString()}))
      << "cells 2, 6 and 14 of the last step, in cell order";
  EXPECT_EQ(bus->Texts("UpdateTotalWinForFG"),
            std::vector<std::string>{(Value(50) + Value(100) + Value(25)).ToString()});
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
}

}  // namespace
