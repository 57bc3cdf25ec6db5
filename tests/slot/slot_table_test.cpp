// The local server's slot table: spins drawn from a machine's configuration, the same for the same
// seed and read by the client's own conversion and chain; refusals, silence, scripted replies and
// the state to resume after a pending feature.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "engine/resources.h"
#include "slot/engine/process_layout.h"
#include "slot/engine/slot_utility.h"
#include "tools/lobby_server/script.h"
#include "tools/lobby_server/slot_table.h"

namespace {

using varemo::testserver::Script;
using varemo::testserver::SlotMachineDraw;
using varemo::testserver::SlotTable;

std::string ConfigPath(int machine) {
  return std::string(VAREMO_ASSETS_DIR) + "/SlotConfig/SlotGameConfig_" + std::to_string(machine) + ".json";
}

SlotMachineDraw Machine(int machine) {
  std::ifstream file(ConfigPath(machine));
  std::string error;
  auto draw = SlotMachineDraw::FromJson(nlohmann::json::parse(file), &error);
  EXPECT_TRUE(draw) << error;
  return *draw;
}

slotgameproto::CSPlayerBet Bet(double amount) {
  slotgameproto::CSPlayerBet bet;
  bet.set_bet(amount);
  return bet;
}

}  // namespace

TEST(SlotTable, DrawnSpinsFollowTheMachineAndTheSeed) {
  engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
  for (int machine : {111, 112, 113, 114, 118, 120}) {
    SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(machine)));
    const SlotMachineDraw draw = Machine(machine);
    ASSERT_EQ(draw.lines.size(), 25u);
    SlotTable a({1000, Machine(machine), 42, {}, {}, {}});
    SlotTable b({1000, Machine(machine), 42, {}, {}, {}});
    double balance = 1000;
    bool anyWin = false;
    for (int i = 0; i < 200; ++i) {
      auto ra = a.Answer(Bet(1));
      auto rb = b.Answer(Bet(1));
      ASSERT_TRUE(ra && rb);
      EXPECT_EQ(ra->SerializeAsString(), rb->SerializeAsString()) << "same seed, same reply";
      auto result = SlotUtility::ConvertToResultData(*ra);
      ASSERT_EQ(result->Panel.size(), 15u);
      for (int cell = 0; cell < 15; ++cell) {
        const auto* allowed = SlotUtility::AllowedIcons(0, cell % 5, false);
        EXPECT_NE(std::find(allowed->begin(), allowed->end(), result->Panel[static_cast<size_t>(cell)]),
                  allowed->end());
      }
      balance += result->WinMoney.ToDouble() - 1;
      EXPECT_NEAR(result->blance, balance, 0.01);
      EXPECT_EQ((result->ProcessFlag & 1u) != 0, !result->WinMoney.IsZero());
      EXPECT_EQ((result->ProcessFlag & 2u) != 0, result->FGTimes == 8);
      EXPECT_EQ(result->aggregateFields.empty(), result->WinMoney.IsZero());
      if (!result->aggregateFields.empty()) {
        // The groups of a real line win: the winning cells, the lines, their lengths, one more.
        const auto& groups = result->aggregateFields;
        ASSERT_EQ(groups.size(), 4u);
        ASSERT_EQ(groups[1].size(), groups[2].size());
        ASSERT_FALSE(groups[1].empty());
        std::set<int32_t> lineCells;
        for (size_t k = 0; k < groups[1].size(); ++k) {
          const int32_t id = groups[1][k], end = groups[2][k];
          ASSERT_LT(static_cast<size_t>(id), draw.lines.size());
          EXPECT_GE(end, 3);
          std::set<int32_t> symbols;
          for (int32_t reel = 0; reel < end; ++reel) {
            const int32_t c = reel + draw.lines[static_cast<size_t>(id)][static_cast<size_t>(reel)] * 5;
            lineCells.insert(c);
            if (result->Panel[static_cast<size_t>(c)] != draw.wild)
              symbols.insert(result->Panel[static_cast<size_t>(c)]);
          }
          EXPECT_EQ(symbols.size(), 1u) << "one symbol (wild standing in) along line " << id;
        }
        EXPECT_EQ(std::set<int32_t>(groups[0].begin(), groups[0].end()), lineCells);
      }
      anyWin = anyWin || !result->WinMoney.IsZero();
    }
    EXPECT_TRUE(anyWin) << machine;
    SlotTable other({1000, Machine(machine), 43, {}, {}, {}});
    EXPECT_NE(other.Answer(Bet(1))->SerializeAsString(),
              SlotTable({1000, Machine(machine), 42, {}, {}, {}}).Answer(Bet(1))->SerializeAsString());
  }
  SlotUtility::ClearCurrentSlotConfig();
}

TEST(SlotTable, RefusalsSilenceAndScriptedReplies) {
  std::string error;
  const std::string json = R"({"slotMachine": ")" + ConfigPath(111) + R"(", "slotSeed": 7, "startBalance": 10,
                               "refuseBets": [1], "silentBets": [2]})";
  auto script = Script::FromJson(json, &error);
  ASSERT_TRUE(script) << error;
  ASSERT_TRUE(script->slotMachine);
  EXPECT_EQ(script->slotMachine->machine, 111);
  SlotTable table({script->startBalance, script->slotMachine, script->slotSeed, script->refuseBets, script->silentBets,
                   script->bets});
  auto first = table.Answer(Bet(5));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->errcode(), 0u);
  const double afterFirst = table.Balance();
  auto refused = table.Answer(Bet(1));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->errcode(), varemo::testserver::kBalanceInsufficient);
  EXPECT_EQ(table.Balance(), afterFirst) << "a refusal takes nothing";
  EXPECT_FALSE(table.Answer(Bet(1))) << "bet 2 is silent";
  auto tooMuch = table.Answer(Bet(1e6));
  EXPECT_EQ(tooMuch->errcode(), varemo::testserver::kBalanceInsufficient);
  EXPECT_EQ(SlotUtility::ConvertToResultData(*tooMuch)->IsRefused(), true);

  auto scripted = Script::FromJson(R"({"bets": [{"RoundID": "S1"}, {"RoundID": "S2"}]})", &error);
  ASSERT_TRUE(scripted);
  SlotTable list({0, std::nullopt, 1, {}, {}, scripted->bets});
  EXPECT_EQ(list.Answer(Bet(5))->roundid(), "S1");
  EXPECT_EQ(list.Answer(Bet(5))->roundid(), "S2");
  EXPECT_EQ(list.Answer(Bet(5))->roundid(), "S1");

  EXPECT_FALSE(Script::FromJson(
      R"({"slotMachine": {"IconSetting": [{"NormalIcons": [{"ID": 0, "ShowSetting": ["NG"]}]}]}})", &error));
  EXPECT_NE(error.find("reel 1 has no main-game icon"), std::string::npos) << error;
}

TEST(SlotTable, APendingFeatureIsInTheStateToResume) {
  SlotTable table({1e9, Machine(113), 3, {}, {}, {}});
  slotgameproto::SCPlayerBetRes feature;
  for (int i = 0; i < 5000 && !table.HasPendingFeature(); ++i) feature = *table.Answer(Bet(1));
  ASSERT_TRUE(table.HasPendingFeature());
  slotgameproto::GameSceneData base;
  base.set_balance("1000");
  const slotgameproto::GameSceneData scene = table.ResumeState(&base);
  EXPECT_EQ(scene.roundid(), feature.roundid());
  EXPECT_EQ(scene.bet(), 1);
  EXPECT_EQ(scene.balance(), "1000");
  EXPECT_EQ(std::vector<int32_t>(scene.gametimes().begin(), scene.gametimes().end()),
            std::vector<int32_t>(feature.gametimes().begin(), feature.gametimes().end()));
  SlotUtility::isDisconnect = false;
  SlotUtility::CurrentSlotGameID = 113;
  auto record = SlotUtility::ConvertToResultData(scene);
  SlotUtility::CurrentSlotGameID = 0;
  EXPECT_TRUE(SlotUtility::isDisconnect);
  EXPECT_TRUE(ProcessLayoutBase::DefaultRecoverOnStart(ResultProcessType::FreeSpinWin, *record, 113) ||
              ProcessLayoutBase::DefaultRecoverOnStart(ResultProcessType::BonusGameWin, *record, 113));
  SlotUtility::isDisconnect = false;
}
