// The panel checks: line wins along the paylines, the way-game records and pay tables, and the
// any game (no client-side result).
#include <gtest/gtest.h>

#include "reels_fixture.h"

namespace {

std::vector<LineShapeData> Lines(std::initializer_list<std::vector<int>> rows) {
  std::vector<LineShapeData> out;
  for (const auto& line : rows) {
    std::vector<ReelData> reels;
    for (int row : line) {
      ReelData d(3);
      d.Cells[static_cast<size_t>(row)] = true;
      reels.push_back(d);
    }
    out.emplace_back(std::move(reels));
  }
  return out;
}

}  // namespace

TEST(ReelsCheck, LineWinsAlongThePaylines) {
  reelstest::MachineFixture fx;  // machine 111: 0 Wild
  const SlotGameConfig& config = *SlotUtility::CurrentSlotConfig();
  const auto lines = Lines({{1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {2, 2, 2, 2, 2}, {0, 1, 2, 1, 0}});
  SlotPanelResultCheck::Initialize(config, &lines);
  struct Case {
    const char* name;
    std::vector<int32_t> panel;
    std::vector<std::vector<int32_t>> wins;  // (line, count, symbol)
  };
  const std::vector<Case> cases = {
      {"no win", {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6}, {}},
      {"three on the middle row", {1, 2, 3, 4, 5, 7, 7, 7, 9, 1, 2, 3, 4, 5, 6}, {{0, 3, 7}}},
      {"a wild stands in", {1, 2, 3, 4, 5, 7, 0, 7, 7, 1, 2, 3, 4, 5, 6}, {{0, 4, 7}}},
      {"a leading wild takes the next symbol", {0, 4, 4, 4, 4, 7, 1, 7, 9, 1, 2, 3, 4, 5, 6}, {{1, 5, 4}}},
      {"two symbols break the run", {1, 2, 3, 4, 5, 7, 7, 8, 7, 7, 2, 3, 4, 5, 6}, {}},
      {"a V shape", {5, 2, 3, 4, 5, 6, 5, 8, 5, 1, 2, 3, 5, 4, 6}, {{3, 5, 5}}},
  };
  for (const Case& c : cases) {
    const auto wins = SlotPanelResultCheck::Check(c.panel);
    ASSERT_EQ(wins.size(), c.wins.size()) << c.name;
    for (size_t k = 0; k < wins.size(); ++k) {
      EXPECT_EQ(wins[k].LineID, c.wins[k][0]) << c.name;
      EXPECT_EQ(wins[k].ConnectCount, c.wins[k][1]) << c.name;
      EXPECT_EQ(wins[k].IconIndex, c.wins[k][2]) << c.name;
      EXPECT_EQ(wins[k].WinPositions.size(), static_cast<size_t>(c.wins[k][1])) << c.name;
    }
  }
  EXPECT_TRUE(SlotPanelResultCheck::CheckLineGame({1, 2, 3}).empty()) << "a panel that does not fit the grid";
}

TEST(ReelsCheck, WayRecordsPayTablesAndTheAnyGame) {
  reelstest::MachineFixture fx;
  SlotGameConfig config = *SlotUtility::CurrentSlotConfig();
  config.GameType = SlotGameType::WayGame;
  for (auto& icon : config.IconSetting[0].NormalIcons)
    if (icon.ID == 7) icon.WayGameScoreSetting = {{"3", 3, 5.f}, {"4", 4, 10.f}};
  EXPECT_TRUE(SlotPanelResultCheck::Check({7, 7, 7}).empty());  // nothing before initialisation
  SlotPanelResultCheck::Initialize(config);
  EXPECT_FLOAT_EQ(SlotPanelResultCheck::Pay(7, 3), 5);
  EXPECT_FLOAT_EQ(SlotPanelResultCheck::Pay(7, 5), 10) << "counts above the table pay its top";
  EXPECT_FLOAT_EQ(SlotPanelResultCheck::Pay(8, 3), 0);

  // Symbol 7 on reels 0 and 2, a Wild on reel 1 (cell 6) standing in for every other symbol.
  const std::vector<int32_t> panel = {7, 1, 7, 2, 3, 4, 0, 5, 6, 1, 2, 3, 4, 5, 6};
  EXPECT_TRUE(SlotPanelResultCheck::Check(panel).empty()) << "the way check only records";
  EXPECT_EQ(*SlotPanelResultCheck::Cells(7, 0), (std::vector<int32_t>{0}));
  EXPECT_EQ(*SlotPanelResultCheck::Cells(7, 1), (std::vector<int32_t>{6}));
  EXPECT_EQ(*SlotPanelResultCheck::Cells(7, 2), (std::vector<int32_t>{2}));
  EXPECT_EQ(*SlotPanelResultCheck::Cells(0, 1), (std::vector<int32_t>{6}));
  EXPECT_EQ(SlotPanelResultCheck::ReelWildCount(), (std::vector<int32_t>{0, 1, 0, 0, 0}));

  auto runs = SlotPanelResultCheck::ConnectCounts();
  auto seven = std::find_if(runs.begin(), runs.end(), [](const LayoutResultData& d) { return d.IconIndex == 7; });
  ASSERT_NE(seven, runs.end());
  EXPECT_EQ(seven->ConnectCount, 3);
  SlotPanelResultCheck::FilterByPayTable(runs);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_FLOAT_EQ(runs[0].WinMoney, 5);

  // A second panel starts from empty records.
  SlotPanelResultCheck::Check({1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6});
  EXPECT_TRUE(SlotPanelResultCheck::Cells(7, 0)->empty());

  config.GameType = SlotGameType::Any;
  SlotPanelResultCheck::Initialize(config);
  EXPECT_TRUE(SlotPanelResultCheck::Check(panel).empty());
  EXPECT_TRUE(SlotPanelResultCheck::CheckAnyGame(panel).empty());
}
