// The built client plays each themed machine offline on its own (`--play-slot N`): it spins on
// the machine's reels into the machine's feature, the feature logs its total when it ends, and
// play goes back to the main game's spins afterwards. (The machines whose features wait for a
// player's choice, and JTW's end panel, are played through the client in slot.Themes/ThemeMachines.)
#include <gtest/gtest.h>

#include "client_run.h"

#include <unistd.h>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>

namespace {

struct PlayRow {
  int machine;
  /// A line the feature writes when it starts.
  const char* entered;
  /// The feature's total as it ends (a regular expression).
  const char* total;
};

/// Names a row in failure messages.
void PrintTo(const PlayRow& row, std::ostream* out) { *out << "machine " << row.machine; }

// Machines whose features wait for a player's choice or pick (201, 206, 208, 209, 211) play them
// with presses in the slot tests' machine table.
// clang-format off
const PlayRow kRows[] = {
    {205, "ZeusFreeGameProcessLayout: the free game plays under", R"(TotalWin[0-9])"},
    {210, ">>>>>FreeSpin", R"(TotalWin[0-9])"},
    {212, "FG Object Execute", R"(TotalWin[0-9])"},
    {213, ">>> 開始遊戲轉盤", R"(TigerLion free spins total: [0-9])"},
};
// clang-format on

class ThemedPlay : public ::testing::TestWithParam<PlayRow> {};

TEST_P(ThemedPlay, PlaysIntoTheFeatureLogsItsTotalAndSpinsOnInTheMainGame) {
  const PlayRow& row = GetParam();
  const std::filesystem::path prefs =
      std::filesystem::temp_directory_path() /
      ("varemo-themes-play-" + std::to_string(::getpid()) + "-" + std::to_string(row.machine) + ".json");
  // One seed: with a seed from the clock some runs draw no feature in the time given.
  const clienttest::RunResult r = clienttest::RunCommand(
      "timeout 300 " + std::string(VAREMO_BINARY) + " --assets " + VAREMO_ASSETS_DIR + " --prefs " + prefs.string() +
      " --fast --seconds 1200 --seed 1 --play-slot " + std::to_string(row.machine));
  std::filesystem::remove(prefs);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.Has(row.entered)) << "machine " << row.machine << " entered its feature";
  std::smatch total;
  ASSERT_TRUE(std::regex_search(r.output, total, std::regex(row.total))) << "the feature logged its total";
  const std::string after = total.suffix().str();
  EXPECT_NE(after.find("[SlotGameManager] spin result: panel ["), std::string::npos)
      << "the main game spins on after the feature";
  EXPECT_FALSE(r.Has("unknown component type"));
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemedPlay, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<PlayRow>& info) {
                           return "Machine" + std::to_string(info.param.machine);
                         });

}  // namespace
