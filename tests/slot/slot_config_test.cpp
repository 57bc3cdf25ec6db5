// Machine configurations from the shipped assets: loading and its refusals, icon tables and
// seeded draws per machine, cells per reel, the decimal cut, the distinct draw and the number
// shortening.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/numdipose.h"
#include "slot/engine/slot_game_config.h"
#include "slot/engine/slot_utility.h"

namespace {

// Checks how machine configurations load, how the icon tables derived from them answer lookups,
// and how random draws use those tables. The current configuration and the game mode stack are
// shared static state, so the fixture starts each test with only the main-game mode pushed and
// clears both afterwards. A fixture test that looks up or draws icons must first make a
// configuration current, because the SlotUtility calls take a level, reel or icon but no
// configuration. The plain helper tests at the end need neither, only number and text input or a
// seed.
class SlotConfigTest : public ::testing::Test {
 protected:
  SlotConfigTest() {
    engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
    GameModeStack::Clear();
    GameModeStack::AddGameState(CurrentSlotGameType::InMG);
  }
  ~SlotConfigTest() override {
    SlotUtility::ClearCurrentSlotConfig();
    GameModeStack::Clear();
  }
  // A failed load is recorded with EXPECT because ASSERT can't be used in a function that returns
  // a value. The caller may therefore receive null and has to check it before dereferencing.
  static std::shared_ptr<SlotGameConfig> Machine(int id) {
    auto config = SlotGameConfig::Load(SlotGameConfig::AssetPath(id));
    EXPECT_NE(config, nullptr) << id;
    return config;
  }
};

constexpr int kMachines[] = {111, 112, 113, 114, 118, 120};

}  // namespace

TEST_F(SlotConfigTest, EveryMachineLoadsAndItsTablesFollowTheShowSettings) {
  for (int id : kMachines) {
    auto config = Machine(id);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->SlotGameID, id);
    ASSERT_NE(config->BetConfig, nullptr);
    SlotUtility::SetCurrentSlotConfig(config);
    EXPECT_EQ(SlotUtility::CurrentMachine(), id);
    for (const SlotGameIconSetting& set : config->IconSetting)
      for (int reel = 0; reel < config->Reels(); ++reel) {
        std::vector<int32_t> mg, fg;
        for (const SlotGameIconData& icon : set.NormalIcons) {
          // NG puts the icon in the main-game list, FG in the free-game list, FGNG in both, and
          // any other setting in neither. The vectors are compared element by element, so the
          // tables must also keep the order of NormalIcons.
          const ReelShowType show = icon.ShowSetting[static_cast<size_t>(reel)];
          if (show == ReelShowType::NG || show == ReelShowType::FGNG) mg.push_back(icon.ID);
          if (show == ReelShowType::FG || show == ReelShowType::FGNG) fg.push_back(icon.ID);
        }
        ASSERT_NE(SlotUtility::AllowedIcons(set.LevelID, reel, false), nullptr);
        EXPECT_EQ(*SlotUtility::AllowedIcons(set.LevelID, reel, false), mg) << id << " reel " << reel;
        EXPECT_EQ(*SlotUtility::AllowedIcons(set.LevelID, reel, true), fg) << id << " reel " << reel;
      }
  }
}

TEST_F(SlotConfigTest, TheScatterRowSpreadsOverMainAndFreeGameLists) {
  // The scatter (ID 10) is set [NG, None, FGNG, FG, NG] in every machine.
  SlotUtility::SetCurrentSlotConfig(Machine(111));
  auto has = [](int reel, bool fg) {
    const auto* list = SlotUtility::AllowedIcons(0, reel, fg);
    return std::find(list->begin(), list->end(), 10) != list->end();
  };
  // Follows the scatter's row reel by reel: None on reel 1 leaves it out of both lists, FGNG on
  // reel 2 puts it in both, and FG on reel 3 shows up only in the second check.
  EXPECT_EQ((std::vector<bool>{has(0, false), has(1, false), has(2, false), has(3, false), has(4, false)}),
            (std::vector<bool>{true, false, true, false, true}));
  EXPECT_EQ((std::vector<bool>{has(0, true), has(1, true), has(2, true), has(3, true), has(4, true)}),
            (std::vector<bool>{false, false, true, true, false}));
  EXPECT_EQ(SlotUtility::GetIconIndexByType(0, SlotIconType::Scatter), 10);
  EXPECT_EQ(SlotUtility::GetCallGameData(0)->size(), 2u);
  engine::log::Capture log;
  EXPECT_EQ(SlotUtility::GetIconData(7, 1), nullptr);
  EXPECT_TRUE(log.Contains("未包含LevelID:7"));
  EXPECT_EQ(SlotUtility::GetIconData(0, 99), nullptr);
  EXPECT_EQ(SlotUtility::GetIconData(0, 99), nullptr);
  EXPECT_EQ(log.Count("未包含IconID:99"), 1) << "a missing icon is told once";
  SlotUtility::SetCurrentSlotConfig(Machine(113));
  // Machine 113 numbers its icons 0 to 11, 15 and 16: its last normal symbol (13) is not there.
  EXPECT_EQ(SlotUtility::GetIconData(0, 13), nullptr);
  EXPECT_EQ(SlotUtility::GetIconData(0, 13), nullptr);
  EXPECT_EQ(log.Count("未包含IconID:13"), 1);
}

TEST_F(SlotConfigTest, SeededDrawsStayInTheReelListAndSkipTheWild) {
  for (int id : kMachines) {
    SlotUtility::SetCurrentSlotConfig(Machine(id));
    for (int reel = 0; reel < 5; ++reel) {
      const std::vector<int32_t> mg = *SlotUtility::AllowedIcons(0, reel, false);
      std::set<int32_t> seen;
      // A fixed seed per reel makes the 400 draws repeatable, so the check below that every symbol
      // turned up can't fail by chance from run to run.
      engine::Random::InitState(1234 + reel);
      for (int i = 0; i < 400; ++i) {
        const int32_t icon = SlotUtility::GetRandomIconIDOnReel(0, reel, true);
        // Passing true as the last argument keeps the first icon of the reel's list out of the
        // draw; the full list minus that one entry is what the set must hold in the end.
        EXPECT_NE(icon, mg.front()) << id;
        EXPECT_NE(std::find(mg.begin(), mg.end(), icon), mg.end()) << id;
        seen.insert(icon);
      }
      EXPECT_EQ(seen.size(), mg.size() - 1) << "every other symbol is drawn, machine " << id;
      // The same seed gives the same draws.
      engine::Random::InitState(99);
      const int32_t a = SlotUtility::GetRandomIconIDOnReel(0, reel, false);
      engine::Random::InitState(99);
      EXPECT_EQ(SlotUtility::GetRandomIconIDOnReel(0, reel, false), a);
    }
  }
}

TEST_F(SlotConfigTest, DrawsFollowTheTopGameMode) {
  SlotUtility::SetCurrentSlotConfig(Machine(113));
  const std::vector<int32_t> fg = *SlotUtility::AllowedIcons(0, 3, true);
  // The mode is pushed on top of InMG without removing it, so the draws must come from the
  // free-game list because of the top entry alone.
  GameModeStack::AddGameState(CurrentSlotGameType::InFG);
  for (int i = 0; i < 100; ++i) {
    const int32_t icon = SlotUtility::GetRandomIconIDOnReel(0, 3, true);
    EXPECT_NE(std::find(fg.begin(), fg.end(), icon), fg.end());
  }
  // In these two modes a draw gives 0 instead of an icon from either list.
  for (CurrentSlotGameType mode : {CurrentSlotGameType::InBG, CurrentSlotGameType::InAG}) {
    GameModeStack::AddGameState(mode);
    EXPECT_EQ(SlotUtility::GetRandomIconIDOnReel(0, 3, false), 0);
  }
  // Returns to the main game first: with InAG still on top the draws below would give 0 anyway and
  // prove nothing about a bad level or reel.
  GameModeStack::Clear();
  GameModeStack::AddGameState(CurrentSlotGameType::InMG);
  engine::log::Capture log;
  // 0 is also a real icon ID, so the return value alone can't tell a failure; the log line does.
  EXPECT_EQ(SlotUtility::GetRandomIconIDOnReel(5, 0, false), 0);
  EXPECT_TRUE(log.Contains("無gamelevel:5:Default"));
  EXPECT_EQ(SlotUtility::GetRandomIconIDOnReel(0, 9, false), 0);
  EXPECT_TRUE(log.Contains("無此Reel編號:9:Default"));
}

TEST_F(SlotConfigTest, CellsOfOneReel) {
  SlotUtility::SetCurrentSlotConfig(Machine(112));
  std::vector<int32_t> board(15);
  // Each cell holds 100 plus its index, which makes the row-major layout visible: with five reels,
  // reel 1 owns cells 1, 6 and 11, hence 101, 106 and 111.
  for (int i = 0; i < 15; ++i) board[static_cast<size_t>(i)] = 100 + i;
  EXPECT_EQ(*SlotUtility::GetCellsOnCertainReel(1, board), (std::vector<int32_t>{101, 106, 111}));
  EXPECT_EQ(*SlotUtility::GetCellsOnCertainReel(4, board), (std::vector<int32_t>{104, 109, 114}));
  engine::log::Capture log;
  EXPECT_FALSE(SlotUtility::GetCellsOnCertainReel(5, board));
  EXPECT_TRUE(log.Contains("指定轉輪Index:5超出表定轉輪數量"));
  // Reel 0 is a valid index, so only the board's size, now 14 instead of 15, can cause the
  // refusal.
  board.pop_back();
  EXPECT_FALSE(SlotUtility::GetCellsOnCertainReel(0, board));
  EXPECT_TRUE(log.Contains("版面獎圖數量14與輪轉框尺寸15不符"));
}

TEST_F(SlotConfigTest, BrokenConfigurationsAreRefused) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "varemo_slot_config_test";
  std::filesystem::create_directories(root / "SlotConfig");
  // The real bet configuration is copied along so that the first four cases fail on their icon
  // settings and not on a missing BetConfig.
  std::filesystem::copy_file(std::filesystem::path(VAREMO_ASSETS_DIR) / "SlotConfig/BetConfig_111.json",
                             root / "SlotConfig/BetConfig_111.json", std::filesystem::copy_options::overwrite_existing);
  // Moves the asset root for the rest of this test; the fixture's constructor points it back to
  // the shipped assets for the next one.
  engine::Resources::SetRoot(root);
  const std::string icon = R"({"ID":0,"ShowSetting":["NG","NG","NG","NG","NG"]})";
  struct Case {
    const char* name;
    std::string iconSetting;
    const char* reason;
  };
  const Case cases[] = {
      {"empty icon list", R"([{"LevelID":0,"NormalIcons":[]}])", "level 0 has an empty icon list"},
      {"repeated icon", "[{\"LevelID\":0,\"NormalIcons\":[" + icon + "," + icon + "]}]", "icon ID 0 twice"},
      {"short show setting", R"([{"LevelID":0,"NormalIcons":[{"ID":0,"ShowSetting":["NG"]}]}])",
       "1 reel entries for 5 reels"},
      {"reel without a main-game icon",
       R"([{"LevelID":0,"NormalIcons":[{"ID":0,"ShowSetting":["NG","FG","NG","NG","NG"]}]}])",
       "no main-game icon on reel 1"},
  };
  for (const Case& c : cases) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before Load reads it. Each case overwrites the same file.
    std::ofstream(root / "SlotConfig/Broken.json")
        << R"({"SlotGameID":1,"BetConfig":"SlotConfig/BetConfig_111","IconSetting":)" << c.iconSetting << "}";
    engine::log::Capture log;
    EXPECT_EQ(SlotGameConfig::Load("SlotConfig/Broken"), nullptr) << c.name;
    EXPECT_TRUE(log.Contains(c.reason)) << c.name;
  }
  // Here the icon list is valid and only the BetConfig path leads nowhere, so the refusal must
  // come from that reference.
  std::ofstream(root / "SlotConfig/Broken.json")
      << R"({"SlotGameID":1,"BetConfig":"SlotConfig/Missing","IconSetting":[{"LevelID":0,"NormalIcons":[)" << icon
      << "]}]}";
  engine::log::Capture log;
  EXPECT_EQ(SlotGameConfig::Load("SlotConfig/Broken"), nullptr);
  EXPECT_TRUE(log.Contains("its BetConfig SlotConfig/Missing is broken"));
  std::filesystem::remove_all(root);
}

TEST_F(SlotConfigTest, CloneSharesTheIconListAndAdjustingResizesReels) {
  SlotGameIconSetting set(0);
  set.UnitBet = 20;
  set.NormalIcons.emplace_back(5);
  // Clone takes the new level ID and copies plain values such as UnitBet, but both settings then
  // refer to one icon list: a change or an added icon on either side shows on the other.
  SlotGameIconSetting copy = set.Clone(3);
  copy.NormalIcons.front().ID = 42;
  copy.NormalIcons.emplace_back(5);
  EXPECT_EQ(set.NormalIcons.size(), 2u) << "the clone's symbols are the original's";
  EXPECT_EQ(set.NormalIcons.front().ID, 42);
  EXPECT_EQ(copy.UnitBet, 20);
  // The configuration's levels keep sharing when the level list grows.
  SlotGameConfig config;
  config.IconSetting = {set};
  // Growing the vector relocates its elements. If that made plain copies, the lists would separate
  // and the write through the last level would not reach the first.
  for (int level = 1; level < 6; ++level) config.IconSetting.push_back(config.IconSetting.front().Clone(level));
  config.IconSetting.back().NormalIcons.front().ID = 7;
  EXPECT_EQ(config.IconSetting.front().NormalIcons.front().ID, 7);
  EXPECT_EQ(set.NormalIcons.front().ID, 42) << "a plain copy has its own list";
  EXPECT_EQ(copy.LevelID, 3);
  EXPECT_EQ(copy.Title(), "<Level ID:3>");
  SlotGameIconData icon(3);
  icon.AdjustShowSetting(5);
  EXPECT_EQ(icon.ShowSetting, std::vector<ReelShowType>(5, ReelShowType::None));
  // Adjusting works both ways: missing reels are filled with None, surplus entries are dropped.
  icon.AdjustShowSetting(2);
  EXPECT_EQ(icon.ShowSetting.size(), 2u);
}

TEST(SlotHelpers, CutDecimalWithN) {
  struct Case {
    const char* in;
    int n;
    const char* out;
  };
  // Digits are cut toward zero, never rounded: -1.239 becomes -1.23 and 0.999 becomes 0.99.
  // Missing places are filled with zeros, and n = 0 drops the decimal point too. Comparing text
  // rather than values is what makes the zeros in 5.00 count.
  for (const Case& c : {Case{"12.3456", 2, "12.34"}, Case{"-1.239", 2, "-1.23"}, Case{"5", 2, "5.00"},
                        Case{"1.2", 2, "1.20"}, Case{"1.99", 0, "1"}, Case{"0.999", 2, "0.99"}, Case{"3", 0, "3"},
                        Case{"123456789012.987", 1, "123456789012.9"}}) {
    EXPECT_EQ(SlotUtility::CutDecimalWithN(*engine::Decimal::Parse(c.in), c.n).ToString(), c.out)
        << c.in << " n=" << c.n;
  }
}

TEST(SlotHelpers, RangRandomNumReturnsWhatTheRangeHolds) {
  engine::Random::InitState(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<int32_t> v = SlotUtility::RangRandomNum(std::vector<int32_t>{0, 4}, 3);
    // The draw order is random, so the values are sorted before comparing; for 0 and 4 only 1, 2
    // and 3 may come back, each once.
    std::sort(v.begin(), v.end());
    EXPECT_EQ(v, (std::vector<int32_t>{1, 2, 3}));
  }
  engine::log::Capture log;
  // Asking for more than the range holds gives every value once and a log line, while an empty
  // range or a single bound gives an empty result.
  std::vector<int32_t> more = SlotUtility::RangRandomNum(std::vector<int32_t>{0, 4}, 10);
  EXPECT_EQ(more.size(), 3u);
  EXPECT_TRUE(log.Contains("RangRandomNum: [0, 4) holds 3 values, 10 asked"));
  EXPECT_TRUE(SlotUtility::RangRandomNum(std::vector<int32_t>{5, 5}, 2).empty());
  EXPECT_TRUE(SlotUtility::RangRandomNum(std::vector<int32_t>{3}, 2).empty());
  std::vector<int32_t> wide = SlotUtility::RangRandomNum(std::vector<int32_t>{-1000000, 1000000}, 50);
  EXPECT_EQ(std::set<int32_t>(wide.begin(), wide.end()).size(), 50u);
  // 0 lies well inside this range, so its absence is checked here apart from its role as a bound
  // above.
  EXPECT_EQ(std::count(wide.begin(), wide.end(), 0), 0);
}

TEST(SlotHelpers, NumberShortening) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The unit is chosen before rounding, so 999999 becomes 1,000K and not 1M. Rounding goes to the
  // nearest whole unit (1499 to 1K, 1500 to 2K), B is the largest unit, and amounts below 1000 or
  // text that is no number come back unchanged.
  for (const Case& c :
       {Case{"999.99", "999.99"}, Case{"1234.50", "1K"}, Case{"1500", "2K"}, Case{"1499", "1K"},
        Case{"12345.67", "12K"}, Case{"999999", "1,000K"}, Case{"999499", "999K"}, Case{"1234567", "1M"},
        Case{"25000000.5", "25M"}, Case{"999999999", "1,000M"}, Case{"1234567890", "1B"}, Case{"98765432109", "99B"},
        Case{"1234567890123", "1,235B"}, Case{"abc", "abc"}, Case{"", ""}}) {
    EXPECT_EQ(Numdipose::NumFormat(c.in), c.out) << c.in;
  }
  // Expanding drops the thousands comma and multiplies by the suffix, keeping the decimal places:
  // 1.5K gives 1500.0. It can't restore what shortening rounded away: 999999 becomes 1,000K, which
  // expands to 1000000.
  for (const Case& c : {Case{"1,000K", "1000000"}, Case{"2M", "2000000"}, Case{"3", "3"}, Case{"1.5K", "1500.0"},
                        Case{"12.50", "12.50"}, Case{"3B", "3000000000"}}) {
    EXPECT_EQ(Numdipose::FormatNum(c.in), c.out) << c.in;
  }
  engine::log::Capture log;
  // Unlike NumFormat, which hands unreadable text back, this direction answers "0" and logs it.
  EXPECT_EQ(Numdipose::FormatNum("xK"), "0");
  EXPECT_TRUE(log.Contains("is not a number"));
}
