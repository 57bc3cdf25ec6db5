// The bet ladder: stepping over the levels with one level request per change, the fixed row that
// wraps and sends the bet it shows, level selection, and the currency matched without case.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "slot/engine/bet_ladder.h"

namespace {

// Records what the ladder asks; level answers are held until Answer().
class RecordingServices : public BetLevelServices {
 public:
  // The callback is stored and not run, which leaves the ladder in the state between request and
  // answer for as long as a test needs it.
  void SelectGameLevel(int32_t serverLevel, std::function<void()> onReply) override {
    requests.push_back(serverLevel);
    pending.push_back(std::move(onReply));
  }
  // Opens count up and closes count down, so 0 means balanced, 1 a mask still open and -1 a mask
  // closed twice.
  void OpenMask() override { ++masks; }
  void CloseMask() override { --masks; }
  void UpdateJpInfo(double betMoney) override { jpInfo.push_back(betMoney); }
  void Answer() {
    // The callbacks are moved to a local list before any of them runs. One of them may ask for
    // another level, which appends to pending; looping over pending itself would then use invalid
    // iterators. A request made this way waits for the next Answer().
    auto callbacks = std::move(pending);
    pending.clear();
    for (auto& c : callbacks) c();
  }
  std::vector<int32_t> requests;
  std::vector<std::function<void()>> pending;
  std::vector<double> jpInfo;
  int masks = 0;
};

// Both currencies have three levels with six amounts in all, and curIndex counts through them as
// one row: for GCN 1, 2, 5, 10, 20, 50 at 0 to 5. The server's level numbers start at 1, while the
// ladder's own level indices start at 0.
BetConfig Ladder(int defaultIndex = -1) {
  BetConfig config;
  config.DefaultDataIndex = defaultIndex;
  config.currencyBetDatas = {{"GCN", {{1, {1, 2, 5}}, {2, {10, 20}}, {3, {50}}}},
                             {"SCN", {{1, {0.1, 0.2, 0.5}}, {2, {1, 2}}, {3, {5}}}}};
  return config;
}

}  // namespace

TEST(BetLadder, StepsAcrossLevelsWithOneRequestPerChange) {
  BetConfig config = Ladder();
  // The mapping is static and so outlives a single ladder. Each test sets it first, or amounts
  // would be looked up in the currency of the test before.
  BetLadder::SetBetLevelMapping(&config, "gcn");
  RecordingServices services;
  BetLadder ladder(&config, "gcn", &services);
  ladder.Start();
  EXPECT_EQ(ladder.betMoney, 1);
  EXPECT_EQ(BetLadder::LevelID(), 0);
  EXPECT_EQ(ladder.AddBetMoneyIndex(), 2);
  EXPECT_EQ(ladder.AddBetMoneyIndex(), 5);
  EXPECT_TRUE(services.requests.empty());
  // The step from 5 to 10 leaves the first level, and this alone causes a request; the two steps
  // before it stayed inside.
  EXPECT_EQ(ladder.AddBetMoneyIndex(), 10);
  // The ladder's index moves with the step, before the server has answered. The request shows the
  // same level as 2, one higher than the index.
  EXPECT_EQ(ladder.currentBetIndex(), 1);
  EXPECT_EQ(services.requests, (std::vector<int32_t>{2}));
  EXPECT_EQ(services.masks, 1);
  EXPECT_EQ(ladder.AddBetMoneyIndex(), 20) << "a step inside the level while the answer is on its way";
  EXPECT_EQ(services.requests.size(), 1u);
  services.Answer();
  EXPECT_EQ(services.masks, 0);
  EXPECT_EQ(BetLadder::LevelID(), 1);
  EXPECT_EQ(ladder.AddBetMoneyIndex(), 50);
  EXPECT_EQ(ladder.AddBetMoneyIndex(), 50) << "the top stays";
  services.Answer();
  EXPECT_EQ(services.requests, (std::vector<int32_t>{2, 3}));
  // Five steps lead from 50 down to 1 and the other three must change nothing. On the way two
  // borders are crossed, 50 to 20 and 10 to 5, which adds the requests 2 and 1.
  for (int i = 0; i < 8; ++i) ladder.MinusBetMoneyIndex();
  services.Answer();
  EXPECT_EQ(ladder.betMoney, 1) << "the bottom stays";
  EXPECT_EQ(services.requests, (std::vector<int32_t>{2, 3, 2, 1}));
  EXPECT_EQ(services.jpInfo.back(), 1);
}

TEST(BetLadder, FixedRowWrapsAndSendsTheShownBet) {
  BetConfig config;
  // Index 0 selects one row for the whole session, in contrast to the -1 that Ladder() uses by
  // default.
  config.DefaultDataIndex = 0;
  config.currencyBetDatas = {{"GCN", {{1, {1, 2, 3}}}}};
  BetLadder::SetBetLevelMapping(&config, "GCN");
  RecordingServices services;
  BetLadder ladder(&config, "gcn", &services);
  ladder.Start();
  EXPECT_TRUE(ladder.FixedRow());
  EXPECT_EQ(ladder.CheckBetMoneyIndex(), BetMoneyIndexType::CanAdd);
  EXPECT_EQ(ladder.AddBetMoneyIndex(), 2);
  EXPECT_EQ(ladder.CheckBetMoneyIndex(), BetMoneyIndexType::CanAddAndMinus);
  EXPECT_EQ(ladder.AddBetMoneyIndex(), 3);
  EXPECT_EQ(ladder.betMoney, 3) << "the amount sent is the amount shown";
  EXPECT_EQ(ladder.CheckBetMoneyIndex(), BetMoneyIndexType::CanMinus);
  // CheckBetMoneyIndex() has just reported that only minus is possible, yet adding still works and
  // wraps from 3 to 1. Its answer describes the position in the row and does not limit the steps.
  EXPECT_EQ(ladder.AddBetMoneyIndex(), 1);
  EXPECT_EQ(ladder.MinusBetMoneyIndex(), 3);
  EXPECT_EQ(ladder.betMoney, 3);
  // Four steps give four entries, so Start() itself reported nothing here.
  EXPECT_EQ(services.jpInfo, (std::vector<double>{2, 3, 1, 3}));
  EXPECT_TRUE(services.requests.empty()) << "one row is one level";
}

TEST(BetLadder, LevelSelectionAndDefaultAmounts) {
  BetConfig config = Ladder();
  BetLadder::SetBetLevelMapping(&config, "GCN");
  RecordingServices services;
  BetLadder ladder(&config, "GCN", &services);
  ladder.Start();
  int finished = 0;
  // With true as the last argument, choosing the level already held sends no request and does not
  // run the callback.
  ladder.SetBetLevel(
      0, [&] { ++finished; }, true);
  EXPECT_TRUE(services.requests.empty());
  EXPECT_EQ(finished, 0);
  // With false the same level is requested even though it does not change, index 0 going out as
  // server level 1, and the callback has run once after the answer.
  ladder.SetBetLevel(
      0, [&] { ++finished; }, false);
  services.Answer();
  EXPECT_EQ(services.requests, (std::vector<int32_t>{1}));
  EXPECT_EQ(finished, 1);
  // This call also moves the ladder: 50 is the only amount of the third level, and curIndex stands
  // at 5 afterwards.
  EXPECT_EQ(ladder.GetDefaultAmountByLevel(2), 50);
  EXPECT_EQ(ladder.curIndex, 5);
  EXPECT_EQ(BetLadder::GetLevelIDByBetAmound(20), 1);
  // 7 is not an amount of the ladder and gives level 0.
  EXPECT_EQ(BetLadder::GetLevelIDByBetAmound(7), 0);
}

TEST(BetLadder, AResumedBetIsAdoptedAndAnAnswerAfterTheSessionIsIgnored) {
  BetConfig config = Ladder();
  BetLadder::SetBetLevelMapping(&config, "gcn");
  RecordingServices services;
  {
    BetLadder ladder(&config, "gcn", &services);
    // The amount is set before Start(), which looks it up: 20 is the fifth amount, index 4, and
    // lies in the second level, so level 2 is requested at once.
    ladder.betMoney = 20;
    ladder.Start();
    EXPECT_EQ(ladder.curIndex, 4);
    EXPECT_EQ(services.requests, (std::vector<int32_t>{2}));
    EXPECT_EQ(services.jpInfo, (std::vector<double>{20}));
  }
  // The recorder outlives the ladder and still holds its callback, which must not use the
  // destroyed object when it runs.
  services.Answer();  // the session is gone: nothing touches it
  EXPECT_EQ(services.masks, 0);
}

TEST(BetLadder, TheCurrencyIsMatchedTheSameWayEverywhere) {
  BetConfig config = Ladder();
  for (const char* code : {"scn", "SCN", "Scn"}) {
    BetLadder::SetBetLevelMapping(&config, code);
    // No services are passed, so Start() has to work without them.
    BetLadder ladder(&config, code, nullptr);
    ladder.Start();
    EXPECT_EQ(ladder.betMoneys, (std::vector<double>{0.1, 0.2, 0.5, 1, 2, 5})) << code;
    // The amount 2 tells the currencies apart: it is in the second level of SCN but in the first
    // of GCN.
    EXPECT_EQ(BetLadder::GetLevelIDByBetAmound(2), 1) << "the map uses the same entry, " << code;
    EXPECT_EQ(ladder.GetDefaultAmountByLevel(1), 1) << code;
  }
  BetLadder::SetBetLevelMapping(&config, "xyz");
  BetLadder fallback(&config, "xyz", nullptr);
  fallback.Start();
  // The first entry is GCN, which starts at 1; SCN would give 0.1.
  EXPECT_EQ(fallback.betMoney, 1) << "an unknown currency falls back to the first entry";
}

TEST(BetLadder, ALevelChangeKeepsTheMaskUntilTheServerAnswers) {
  BetConfig config = Ladder();
  BetLadder::SetBetLevelMapping(&config, "gcn");
  RecordingServices services;
  BetLadder ladder(&config, "gcn", &services);
  ladder.Start();
  ladder.AddBetMoneyIndex();
  ladder.AddBetMoneyIndex();
  ladder.AddBetMoneyIndex();  // 10: level 2 asked
  ASSERT_EQ(services.requests, (std::vector<int32_t>{2}));
  EXPECT_EQ(services.masks, 1);
  ladder.AddBetMoneyIndex();  // 20, same level: nothing more is asked while the answer is on its way
  EXPECT_EQ(services.requests, (std::vector<int32_t>{2}));
  EXPECT_EQ(services.masks, 1) << "the mask waits for the answer";
  services.Answer();
  EXPECT_EQ(services.masks, 0);
  // Once answered, the static level and the ladder's own index agree on 1, the level that holds
  // both 10 and 20.
  EXPECT_EQ(BetLadder::LevelID(), 1);
  EXPECT_EQ(ladder.currentBetIndex(), 1);
}
