// Offline play: random panels from the machine's demo list, the debug events that pick the next
// panel (offline only, numbers checked), the built-in feature panels and the local results.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/log.h"
#include "engine/resources.h"
#include "slot/engine/demo_play.h"
#include "slot/engine/slot_game_config.h"
#include "slot/engine/slot_process_manager.h"

namespace {

// Loads the demo panel list once per test and checks it from three sides: how the next panel is
// picked, whether the panel data agree with each machine's configuration, and how a panel becomes
// a local result in the process chain. The debug setters only arm a choice; the following
// GetWhellData call delivers it and, for a known mode, clears the demofreegame flag. The data
// checks load the configuration of each listed machine, so a new demo list needs a matching asset.
class DemoPlayTest : public ::testing::Test {
 protected:
  DemoPlayTest() {
    engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
    EXPECT_TRUE(demo.Load("SlotConfig/DemoWhells"));
  }
  const std::vector<WhellsData>& Panels(int machine) {
    for (const auto& d : demo.demowhellsData)
      if (d.GameID == machine) return d.demowhells;
    // The function returns a reference, so an unknown machine needs an empty list that outlives
    // the call.
    static const std::vector<WhellsData> none;
    return none;
  }
  DemoSpinSource demo;
};

}  // namespace

TEST_F(DemoPlayTest, SpinsComeFromTheMachinesListAtRandom) {
  // A fixed seed makes the 60 draws repeatable. With even odds, the chance of missing one given
  // panel of six is (5/6)^60, about 0.00002.
  engine::Random::InitState(5);
  const auto& panels = Panels(111);
  ASSERT_EQ(panels.size(), 6u);
  std::set<size_t> seen;
  for (int i = 0; i < 60; ++i) {
    const WhellsData panel = demo.GetWhellData(111);
    // Panels are matched by their cells alone and the first match wins, so the size check below
    // also needs the six panels to differ from one another.
    auto it = std::find_if(panels.begin(), panels.end(), [&](const WhellsData& p) { return p.whell == panel.whell; });
    ASSERT_NE(it, panels.end());
    seen.insert(static_cast<size_t>(it - panels.begin()));
  }
  EXPECT_EQ(seen.size(), panels.size());
  engine::log::Capture log;
  // A machine without a demo list yields an empty panel and a log line rather than a failure.
  EXPECT_TRUE(demo.GetWhellData(999).whell.empty());
  EXPECT_TRUE(log.Contains(">>> SlotGameID [999] is Empty data"));
}

TEST_F(DemoPlayTest, DebugEventsActOnlyOfflineAndCheckTheirNumbers) {
  // The third argument is the online flag: with true the call is refused and the flag stays down,
  // although "2" is a valid number.
  EXPECT_FALSE(demo.SetDemoWhells("2", 111, true));
  EXPECT_FALSE(demo.demofreegame);
  // Machine 111 has six panels, so valid numbers run from 0 to 5 and "6" is the first one past the
  // end. "2x" shows that a leading digit is not enough.
  for (const char* bad : {"x", "6", "-1", "2x", ""}) EXPECT_FALSE(demo.SetDemoWhells(bad, 111, false)) << bad;
  EXPECT_FALSE(demo.demofreegame);
  ASSERT_TRUE(demo.SetDemoWhells("3", 111, false));
  // The number is a zero-based index: "3" delivers the fourth panel.
  EXPECT_EQ(demo.GetWhellData(111).whell, Panels(111)[3].whell);
  EXPECT_FALSE(demo.SetDemoFreeGame("JP", 112, true));
  ASSERT_TRUE(demo.SetDemoFreeGame("JP", 112, false));
  const WhellsData jp = demo.GetWhellData(112);
  EXPECT_EQ(jp.whell, (std::vector<int32_t>{2, 9, 13, 0, 1, 7, 2, 13, 0, 13, 10, 8, 13, 13, 2}));
  EXPECT_EQ(jp.resultProcessType, 8u);
  // The prize sits at index 7 of award; its neighbour at index 8 stays 0.
  EXPECT_EQ(jp.award[7], 100);
  EXPECT_EQ(jp.award[8], 0);
  EXPECT_EQ(jp.awardspriteIndex, (std::vector<int32_t>{2, 13, 0}));
  EXPECT_FALSE(demo.demofreegame) << "the next spin returns to random panels";
  // An unknown mode: the flag stays and the next spin replays the previous panel.
  engine::log::Capture log;
  EXPECT_FALSE(demo.SetDemoFreeGame("XX", 113, false));
  EXPECT_TRUE(log.Contains(">>> 無對應模式"));
  // Machine 113 is asked, yet the panel comes from machine 112's jackpot, because the replay does
  // not look at the machine.
  EXPECT_EQ(demo.GetWhellData(113).whell, jp.whell);
  // Machine 120 takes the ninth list by position: its own list, with a free-game and a bonus panel.
  ASSERT_GE(demo.demowhellsData.size(), 9u);
  EXPECT_EQ(demo.demowhellsData[8].GameID, 120);
  ASSERT_TRUE(demo.SetDemoFreeGame("FG", 120, false));
  EXPECT_EQ(demo.GetWhellData(120).resultProcessType, 2u);
  ASSERT_TRUE(demo.SetDemoFreeGame("BG", 120, false));
  EXPECT_EQ(demo.GetWhellData(120).resultProcessType, 4u);
}

TEST_F(DemoPlayTest, WinningPanelsCarryTheirLinesAndLosingPanelsNone) {
  for (const DemowhellsData& machine : demo.demowhellsData) {
    auto config = SlotGameConfig::Load(SlotGameConfig::AssetPath(machine.GameID));
    ASSERT_TRUE(config) << machine.GameID;
    const auto& lines = config->Lines.LineDatas;
    for (size_t n = 0; n < machine.demowhells.size(); ++n) {
      const WhellsData& w = machine.demowhells[n];
      SCOPED_TRACE(std::to_string(machine.GameID) + " panel " + std::to_string(n));
      // The two lists are parallel: LinesEnd[k] is the number of reels, counted from the left,
      // that line LinesID[k] covers.
      ASSERT_EQ(w.LinesID.size(), w.LinesEnd.size());
      // A bonus panel may win by its cells' prizes alone, without a line.
      const bool prizesOnly = (w.resultProcessType & 4u) != 0 && w.LinesID.empty();
      if (!prizesOnly) EXPECT_EQ(w.Odd > 0, !w.LinesID.empty()) << "a win shows lines, a loss none";
      // A set, because lines may cross and a shared cell must count once.
      std::set<int32_t> cells;
      for (size_t k = 0; k < w.LinesID.size(); ++k) {
        ASSERT_LT(static_cast<size_t>(w.LinesID[k]), lines.size());
        const LineShapeData& line = lines[static_cast<size_t>(w.LinesID[k])];
        std::set<int32_t> symbols;
        for (int32_t reel = 0; reel < w.LinesEnd[k]; ++reel) {
          const auto& rows = line.Reels[static_cast<size_t>(reel)].Cells;
          // The first marked cell of the reel gives the row in which the line passes.
          const int32_t row = static_cast<int32_t>(std::find(rows.begin(), rows.end(), true) - rows.begin());
          // Panels are stored row by row with five reels to a row: reel 3 in row 2 is cell 3 + 5 *
          // 2 = 13.
          const int32_t cell = reel + 5 * row;
          cells.insert(cell);
          const SlotGameIconData* icon = nullptr;
          for (const auto& i : config->IconSetting.front().NormalIcons)
            if (i.ID == w.whell[static_cast<size_t>(cell)]) icon = &i;
          ASSERT_NE(icon, nullptr);
          // Wilds stand in for other symbols and are left out, so a run of one symbol with wilds
          // leaves exactly one ID. A run of wilds alone would leave none and fail the check below.
          if (icon->Type != SlotIconType::Wild) symbols.insert(icon->ID);
        }
        EXPECT_EQ(symbols.size(), 1u) << "line " << w.LinesID[k] << " runs over one symbol";
      }
      // Compared as sets, since awardspriteIndex need not be sorted; the jackpot panel above lists
      // 2, 13, 0. For a win by prizes alone the set of line cells is empty, so the panel must list
      // no cells either.
      if (w.Odd > 0) EXPECT_EQ(std::set<int32_t>(w.awardspriteIndex.begin(), w.awardspriteIndex.end()), cells);
    }
  }
}

TEST_F(DemoPlayTest, EveryPanelCellIsASymbolOfItsMachine) {
  for (const DemowhellsData& machine : demo.demowhellsData) {
    auto config = SlotGameConfig::Load(SlotGameConfig::AssetPath(machine.GameID));
    ASSERT_TRUE(config) << machine.GameID;
    std::set<int32_t> ids;
    // Membership is tested against the first icon setting, the same one the line check uses.
    for (const auto& i : config->IconSetting.front().NormalIcons) ids.insert(i.ID);
    // Machine 112 draws IDs past its last symbol as jackpot markers on that symbol.
    const int32_t last = static_cast<int32_t>(config->IconSetting.front().NormalIcons.size()) - 1;
    for (size_t n = 0; n < machine.demowhells.size(); ++n)
      for (int32_t s : machine.demowhells[n].whell)
        if (!(machine.GameID == 112 && s > last))
          EXPECT_TRUE(ids.count(s)) << machine.GameID << " panel " << n << " symbol " << s;
  }
}

TEST_F(DemoPlayTest, LocalResultsRunThroughTheChain) {
  struct Host : ProcessChainHost {
    // Delays run on the spot, so a whole round is finished when the call that started it returns.
    void Delay(float, std::function<void()> fn) override { fn(); }
    // Without a layout the handler is skipped and the chain still reaches its end, which is all
    // this test needs.
    ProcessLayoutBase* CreateLayout(const std::string&, LayoutParent) override { return nullptr; }
    void SettlementFinish() override { ++settled; }
    int settled = 0;
  } host;
  SlotGameConfig config;
  SlotGameProcessData entry;
  entry.Type = SlotProcessType::LowPay;
  config.ProcessSetting = {entry};
  SlotProcessManager chain(&config, &host);
  WhellsData panel = Panels(113)[1];
  chain.SetDemoData(panel);
  auto local = chain.DemoData();
  EXPECT_EQ(local->Panel, panel.whell);
  EXPECT_EQ(local->BetMoney, 1.0);
  // The local bet is fixed at 1.0, so the win amount can be read directly as a multiple of the
  // bet.
  EXPECT_EQ(local->WinMoney.ToString(), "2.5");
  EXPECT_EQ(local->ProcessFlag, 1u);
  EXPECT_EQ(host.settled, 0) << "building the local result starts nothing";
  chain.FakeTest();
  EXPECT_EQ(host.settled, 1);
  // Called without a panel it starts a round at once, unlike the call with a panel, and keeps the
  // panel set earlier.
  chain.SetDemoData();
  EXPECT_EQ(host.settled, 2);
  EXPECT_EQ(chain.DemoData()->BetMoney, 1.0);
  EXPECT_EQ(chain.DemoData()->Panel, panel.whell);
}
