// The panel checks: the line and any games find nothing (the result is the only source of wins);
// the way-game records and pay tables.
#include <gtest/gtest.h>

#include "reels_fixture.h"

TEST(ReelsCheck, TheLineCheckFindsNothing) {
  // Wins come from the result alone: a run of one symbol on a line is not a win of the client's.
  reelstest::MachineFixture fx;  // machine 111: a line game
  SlotPanelResultCheck::Initialize(*SlotUtility::CurrentSlotConfig());
  for (const std::vector<int32_t>& panel : {std::vector<int32_t>{1, 2, 3, 4, 5, 7, 7, 7, 7, 7, 2, 3, 4, 5, 6},
                                            std::vector<int32_t>{0, 4, 4, 4, 4, 7, 1, 7, 9, 1, 2, 3, 4, 5, 6}}) {
    EXPECT_TRUE(SlotPanelResultCheck::Check(panel).empty());
    EXPECT_TRUE(SlotPanelResultCheck::CheckLineGame(panel).empty());
  }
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
