// The shipped executable with --fish: against the local lobby server and the local fish server
// (each its own process on a free port) it enters the fish game from the casino lobby, logs into
// the hall given by --fish-hall and logs the reached table; offline the pick loads the table at
// once and its fish swim. The session token and the fish server's token stay out of the output.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "app/client_run.h"

namespace fishtest {
namespace {

// Single quotes stop the shell from expanding or splitting what they enclose, so a macro path is
// taken as it stands and the $dir and $s of a script given to bash -c reach the inner shell
// unexpanded.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The client's own exit status and printed lines are the result: the script ends with that status,
// and each check looks for one log line in the captured output.
TEST(FishRunTest, TheClientWithFishReachesATableAgainstTheLocalServers) {
  // Both servers take port 0 and print the URL they got, so the script polls their logs, at most
  // 200 times 0.05 s (10 s), before it cuts the URLs out with sed. In the printf format %% yields
  // one percent sign, which gives the user name desktop%player. The status is saved before kill
  // and wait, because either would replace $?.
  const std::string script =
      std::string(R"(set -u
dir=$(mktemp -d)
)") + Quote(VAREMO_TEST_SERVER_BINARY) +
      R"( --port 0 > "$dir/lobby.log" 2>&1 & L=$!
)" + Quote(VAREMO_FISH_SERVER_BINARY) +
      R"( --port 0 > "$dir/fish.log" 2>&1 & F=$!
for i in $(seq 200); do
  grep -q '^lobby URL template: ' "$dir/lobby.log" && grep -q '^fish server URL: ' "$dir/fish.log" && break
  sleep 0.05
done
lobby=$(sed -n 's/^lobby URL template: //p' "$dir/lobby.log")
fish=$(sed -n 's/^fish server URL: //p' "$dir/fish.log")
printf '{"account": {"token": "5e55i0n-T0k3n", "userId": 10001, "userName": "desktop%%player", "country": "TW", "ip": "127.0.0.1"}}' > "$dir/sdk.json"
VAREMO_DESKTOP_SDK="$dir/sdk.json" )" +
      Quote(VAREMO_BINARY) + " --assets " + Quote(VAREMO_ASSETS_DIR) +
      R"( --fast --seconds 15 --prefs "$dir/prefs.json" --online "$lobby" --fish --fish-hall 2 --fish-server "$fish"
status=$?
kill $L $F 2>/dev/null
wait $L $F 2>/dev/null
rm -rf "$dir"
exit $status
)";
  const std::string file = ::testing::TempDir() + "fish_run_online.sh";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before bash reads it.
  std::ofstream(file) << script;
  const clienttest::RunResult r = clienttest::RunCommand("bash " + Quote(file));
  // The script file goes before the first check, so a failing check leaves nothing behind.
  std::remove(file.c_str());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.Has("[FishGame] entering the fish game")) << r.output;
  EXPECT_TRUE(r.Has(">>> ConnectedLobby")) << r.output;
  EXPECT_TRUE(r.Has("[FishTable] table reached: hall 2, seat 1, credit 1,000.00 (online)")) << r.output;
  // The local seat 1 takes anchor 0 and the other seats follow in order; robots are off here and
  // on in the offline test.
  EXPECT_TRUE(
      r.Has("[FishTable] seats of hall 2: anchor 0 seat 1 (local), anchor 1 seat 2, anchor 2 seat 3, "
            "anchor 3 seat 4; robots off"))
      << r.output;
  EXPECT_FALSE(r.Has("5e55i0n-T0k3n")) << "the session token is never printed";
  EXPECT_FALSE(r.Has("gT0k+en")) << "the fish server's token is never printed";
}

TEST(FishRunTest, OfflineTheHallPickLoadsTheTableAtOnce) {
  // Without --online and --fish-server the client runs offline, so no server is started. The
  // status is kept in s, because rm would overwrite it.
  const std::string script = "dir=$(mktemp -d); " + Quote(VAREMO_BINARY) + " --assets " + Quote(VAREMO_ASSETS_DIR) +
                             " --fast --seconds 10 --prefs \"$dir/prefs.json\" --fish --fish-hall 4 2>&1; s=$?; rm -rf "
                             "\"$dir\"; exit $s";
  const clienttest::RunResult r = clienttest::RunCommand("bash -c " + Quote(script));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.Has("[FishTable] table reached: hall 4, seat 1, credit 50,000.00 (offline)")) << r.output;
  EXPECT_TRUE(
      r.Has("[FishTable] seats of hall 4: anchor 0 seat 1 (local), anchor 1 seat 2, anchor 2 seat 3, "
            "anchor 3 seat 4; robots on"))
      << r.output;
  // The seat number is left out of the match, so the check holds whichever seat a robot takes.
  EXPECT_TRUE(r.Has("[FishTable] a robot sits at seat")) << r.output;
  EXPECT_TRUE(r.Has("[FishManager] the first fish group swims: group ")) << "the table shows fish\n" << r.output;
}

TEST(FishRunTest, OfflineATableWithoutItsFishPathsStaysOpenSpawnsNoGroupAndNamesEachPathOnce) {
  // The path files are deleted from a copy of the assets in the temporary directory, so the shared
  // assets stay whole for the other tests.
  const std::string script = "dir=$(mktemp -d); cp -r " + Quote(VAREMO_ASSETS_DIR) +
                             " \"$dir/assets\"; rm \"$dir\"/assets/FishGame/FishPath/*; " + Quote(VAREMO_BINARY) +
                             " --assets \"$dir/assets\" --fast --seconds 10 --prefs \"$dir/prefs.json\" --fish "
                             "--fish-hall 4 2>&1; s=$?; rm -rf \"$dir\"; exit $s";
  const clienttest::RunResult r = clienttest::RunCommand("bash -c " + Quote(script));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.Has("[FishTable] table reached: hall 4")) << r.output;
  // The spawner keeps asking for the same paths: each missing one is named once.
  std::set<std::string> told;
  // Counts each matching line, while told keeps only distinct ones: three lines naming two paths
  // would give 3 against 2 and fail.
  int lines = 0;
  for (const std::string& line : r.Lines())
    if (const auto at = line.find("[GameSetting] path "); at != std::string::npos && line.ends_with("has no points")) {
      // The text is cut from the tag onwards, so a differing prefix cannot make two reports of one
      // path look distinct.
      told.insert(line.substr(at));
      ++lines;
    }
  // Without this check the comparison below would also pass with no report at all, as 0 equals 0.
  EXPECT_FALSE(told.empty()) << r.output;
  EXPECT_EQ(lines, static_cast<int>(told.size())) << r.output;
  EXPECT_FALSE(r.Has("[FishManager] the first fish group swims")) << "a group without its path is not spawned";
  EXPECT_FALSE(r.Has("_is null")) << "no group stands on a missing path";
  EXPECT_FALSE(r.Has("[FishTable] leaving the table")) << "the table stays open\n" << r.output;
}

}  // namespace
}  // namespace fishtest
