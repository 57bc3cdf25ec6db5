// The local server's slot table: spins drawn from a machine's configuration, the same for the same
// seed and read by the client's own conversion and chain; refusals, silence, scripted replies and
// the state to resume after a pending feature.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "engine/resources.h"
#include "slot/engine/process_layout.h"
#include "slot/engine/slot_utility.h"
#include "tools/lobby_server/machine_tables.h"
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
      EXPECT_EQ((result->ProcessFlag & 18u) != 0, result->FGTimes == 8) << "free games or the scatter game";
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
  EXPECT_EQ(SlotUtility::ConvertToResultData(*tooMuch)->errcode, varemo::testserver::kBalanceInsufficient);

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

// Each game connection draws from the machine its address names: every shipped machine's spins
// hold that machine's own main-game icons; an id without a configuration (or one that is no plain
// number) plays the shared table's losing spin, and a script that names its machine keeps it.
TEST(MachineTables, EveryShippedMachineDrawsFromItsOwnConfiguration) {
  using varemo::testserver::MachineTables;
  SlotTable::Settings settings;
  settings.seed = 3;
  SlotTable shared(settings);
  MachineTables tables(std::string(VAREMO_ASSETS_DIR) + "/SlotConfig", settings, shared);
  for (int machine : {111, 113, 114, 201, 205, 206, 207, 208, 209, 210, 211, 212, 213}) {
    SCOPED_TRACE(machine);
    const SlotMachineDraw draw = Machine(machine);
    SlotTable& table = tables.For(std::to_string(machine));
    EXPECT_NE(&table, &shared);
    EXPECT_EQ(&tables.For(std::to_string(machine)), &table) << "one table per machine, kept";
    const auto res = table.Answer(Bet(1));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->panel_size(), draw.rows * draw.reels);
    for (int i = 0; i < res->panel_size(); ++i) {
      const auto& icons = draw.reelIcons[static_cast<size_t>(i % draw.reels)];
      EXPECT_NE(std::find(icons.begin(), icons.end(), res->panel(i)), icons.end()) << "cell " << i;
    }
  }
  for (const char* unknown : {"999", "../SlotConfig/SlotGameConfig_111", "", "111.json"})
    EXPECT_EQ(&tables.For(unknown), &shared) << unknown;
  // One wallet: what was lost or won at one machine is the next machine's balance.
  SlotTable& first = tables.For("111");
  first.Answer(Bet(7));
  const double left = first.Balance();
  ASSERT_NE(left, settings.startBalance);
  EXPECT_DOUBLE_EQ(tables.For("205").Balance(), left);

  SlotTable::Settings named = settings;
  named.machine = Machine(111);
  SlotTable sharedNamed(named);
  MachineTables scripted(std::string(VAREMO_ASSETS_DIR) + "/SlotConfig", named, sharedNamed);
  EXPECT_EQ(&scripted.For("205"), &sharedNamed) << "the script's machine plays on every connection";
}

// The steps of a drawn free game (bets of 0) play at the winning bet free of charge: the balance
// moves by the steps' wins only, the free games count down one a step (a retrigger adds its own),
// and once they are played a bet of 0 is a plain spin again.
TEST(SlotTable, FreeGameStepsCountDownAtTheWinningBetFreeOfCharge) {
  SlotTable table({1e6, Machine(111), 5, {}, {}, {}});
  slotgameproto::SCPlayerBetRes trigger;
  for (int i = 0; i < 20000; ++i) {
    trigger = *table.Answer(Bet(2));
    if (table.HasPendingFeature() && trigger.gametimes(1) > 0) break;
  }
  ASSERT_TRUE(table.HasPendingFeature());
  int32_t left = trigger.gametimes(1);
  ASSERT_GT(left, 0);
  const double start = table.Balance();
  double balance = start;
  double won = 0;
  int steps = 0;
  while (table.HasPendingFeature() && steps < 200) {
    const slotgameproto::SCPlayerBetRes step = *table.Answer(Bet(0));
    ++steps;
    const double win = std::stod(step.winmoney());
    won += win;
    EXPECT_DOUBLE_EQ(std::stod(step.balance()), balance + win) << "step " << steps << " is free";
    balance += win;
    const bool retrigger = std::count(step.panel().begin(), step.panel().end(), Machine(111).scatter) >= 3;
    if (!retrigger && left > 0) EXPECT_EQ(step.gametimes(1), left - 1) << "step " << steps;
    left = step.gametimes(1);
  }
  EXPECT_DOUBLE_EQ(table.Balance(), start + won) << "the steps cost nothing";
  EXPECT_FALSE(table.HasPendingFeature()) << "the free games end";
  EXPECT_EQ(left, 0);
  EXPECT_GE(steps, trigger.gametimes(1));
  const slotgameproto::SCPlayerBetRes after = *table.Answer(Bet(0));
  EXPECT_EQ(after.winmoney(), "0.00") << "no feature pending: a bet of 0 wins nothing";
}

// Every feature in a machine's process list is started by some drawn spin, with the counts the
// client reads for it; a scatter game's pick enters the any game or the high free game, and a
// free-game pick sets how many free games play.
TEST(SlotTable, EveryMachineFeatureIsDrawnWithItsCounts) {
  struct Feature {
    const char* type;
    uint32_t flag;
  };
  const Feature kFeatures[] = {{"FreeGame", 2}, {"BonusGame", 4}, {"JacketPot", 8}, {"ScatterGame", 16}};
  for (int machine : {111, 112, 113, 114, 118, 120, 201, 205, 206, 207, 208, 209, 210, 211, 212, 213}) {
    SCOPED_TRACE(machine);
    const SlotMachineDraw draw = Machine(machine);
    SlotTable table({1e9, draw, 11, {}, {}, {}});
    SlotUtility::CurrentSlotGameID = machine;
    std::set<uint32_t> seen;
    size_t listed = 0;
    for (const Feature& f : kFeatures) listed += draw.features.count(f.type);
    for (int i = 0; i < 20000 && seen.size() < listed; ++i) {
      const auto res = table.Answer(Bet(1));
      const auto result = SlotUtility::ConvertToResultData(*res);
      const uint32_t flag = result->ProcessFlag & 30u;
      if (flag & 2u) EXPECT_EQ(result->FGTimes, 8);
      if (flag & 4u) EXPECT_EQ(result->BGTimes, 1);
      if (flag & 8u) EXPECT_EQ(result->JPTimes, 1);
      if (flag & 16u) EXPECT_EQ(res->gametimes(1), 8);
      for (const Feature& f : kFeatures)
        if (flag & f.flag) seen.insert(f.flag);
      while (table.HasPendingFeature()) table.Answer(Bet(0));
    }
    for (const Feature& f : kFeatures) EXPECT_EQ(seen.count(f.flag) == 1, draw.features.count(f.type) == 1) << f.type;
  }
  SlotUtility::CurrentSlotGameID = 0;
}

TEST(SlotTable, PicksEnterTheChosenFeature) {
  auto trigger = [](SlotTable& table, uint32_t flag) {
    for (int i = 0; i < 50000; ++i)
      if (table.Answer(Bet(2))->processflag() & flag) return true;
    return false;
  };
  auto times = [](const slotgameproto::SCPlayerBetRes& res) {
    return std::vector<int32_t>(res.gametimes().begin(), res.gametimes().end());
  };
  slotgameproto::CSPlayerBet pick = Bet(0);
  for (int i = 0; i < 3; ++i) pick.add_conditions(0);

  // The high free game: 8 games at index 2, counted down one a step; the entry costs nothing.
  SlotTable high({1e6, Machine(201), 5, {}, {}, {}});
  ASSERT_TRUE(trigger(high, 16));
  pick.set_conditions(2, 2);
  const double before = high.Balance();
  const auto entry = *high.Answer(pick);
  EXPECT_EQ(times(entry), (std::vector<int32_t>{0, 0, 8, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(high.Balance(), before + std::stod(entry.winmoney()));
  int steps = 0;
  while (high.HasPendingFeature() && steps < 100) {
    const auto step = *high.Answer(Bet(0));
    ++steps;
    if (step.gametimes(1) == 0) EXPECT_EQ(step.gametimes(2), 8 - steps);
  }
  EXPECT_GE(steps, 8);

  // The any game: a board of gold (1) and blanks (0), each gold cell with its value, 3 rounds.
  SlotTable any({1e6, Machine(201), 6, {}, {}, {}});
  ASSERT_TRUE(trigger(any, 16));
  pick.set_conditions(2, 1);
  const double start = any.Balance();
  const auto board = *any.Answer(pick);
  EXPECT_EQ(times(board)[0], 3);
  ASSERT_EQ(board.panel_size(), 15);
  ASSERT_EQ(board.otherfields_size(), 15);
  double values = 0;
  for (int c = 0; c < 15; ++c) {
    EXPECT_EQ(board.panel(c) == 1, board.otherfields(c) > 0) << c;
    values += board.otherfields(c);
  }
  EXPECT_NEAR(std::stod(board.winmoney()), values * 2 * 0.01163, 0.01);
  EXPECT_NEAR(any.Balance(), start + std::stod(board.winmoney()), 1e-6);
  EXPECT_EQ(any.Answer(Bet(0))->gametimes(0), 2);

  // A pick of 5 free games on the Dragon machine: the pick plays the first, 4 are left.
  SlotTable dragon({1e6, Machine(208), 7, {}, {}, {}});
  ASSERT_TRUE(trigger(dragon, 2));
  pick.set_conditions(2, 5);
  const auto first = *dragon.Answer(pick);
  const bool retrigger = first.processflag() & 2u;
  if (!retrigger) EXPECT_EQ(first.gametimes(1), 4);
}
