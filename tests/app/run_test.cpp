// Runs the built client as a user would and reads what it prints.
#include <gtest/gtest.h>

#include "client_run.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using clienttest::RunResult;

// Pastes args unquoted into a shell command, so the text splits at spaces into separate options,
// after the fixed --assets and --prefs. An empty prefs path means a file for this run alone; a
// path given by the caller is passed on and never removed here, which the folder and pipe test
// relies on.
RunResult RunClient(const std::string& args, const std::string& assets = VAREMO_ASSETS_DIR,
                    std::filesystem::path prefs = {}) {
  const bool ownPrefs = prefs.empty();
  if (ownPrefs)
    prefs = std::filesystem::temp_directory_path() / ("varemo-app-test-" + std::to_string(::getpid()) + ".json");
  // A bound on every run: a client that never stops fails its test instead of hanging it.
  std::string cmd =
      "timeout 120 " + std::string(VAREMO_BINARY) + " --assets " + assets + " --prefs " + prefs.string() + " " + args;
  RunResult r = clienttest::RunCommand(cmd);
  // The name is built from the process id, so the next run in this process would pick the same
  // file and start with this run's preferences if it stayed.
  if (ownPrefs) std::filesystem::remove(prefs);
  return r;
}

}  // namespace

TEST(Client, FastRunEntersTheFlowAndExitsCleanly) {
  RunResult r = RunClient("--fast --seconds 2");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("[GameFlow] → "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("[varemo] stopped after"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("is not set"), std::string::npos) << "the executable composes every seam";
}

TEST(Client, BadOptionsAreRefused) {
  RunResult r = RunClient("--seconds -3");
  EXPECT_NE(r.status, 0);
  r = RunClient("--log-level loud");
  EXPECT_NE(r.status, 0);
}

TEST(Client, SecondsThatAreNotAFiniteNumberAreRefused) {
  // Not-a-number slips past every comparison with a bound: it must be refused like infinity,
  // not taken as "run until quit".
  for (const char* value : {"nan", "NaN", "inf", "-inf", "1e999"}) {
    RunResult r = RunClient(std::string("--fast --seconds ") + value);
    EXPECT_NE(r.status, 0) << value;
    // timeout exits with 124 when it has to stop the command, so a value taken as an endless run
    // would still pass the plain non-zero check above.
    EXPECT_NE(r.status, 124) << value << ": the client ran until it was stopped";
    EXPECT_NE(r.output.find("--seconds"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[varemo] assets"), std::string::npos) << value << " started a run:\n" << r.output;
  }
}

TEST(Client, MissingAssetsSayWhy) {
  std::filesystem::path empty = std::filesystem::temp_directory_path() / "varemo-empty-assets";
  std::filesystem::create_directories(empty);
  RunResult r = RunClient("--fast --seconds 1", empty.string());
  // Exactly 1 is asked for, so neither a run stopped by timeout (124) nor a crash can pass for a
  // refusal.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("start-up scene could not be loaded"), std::string::npos) << r.output;
}

TEST(Client, PrefsNamingAFolderOrAPipeAreRefusedAndLeftUntouched) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("varemo-app-prefs-" + std::to_string(::getpid()));
  // Clears what an earlier process with the same id may have left, since a failed ASSERT skips the
  // removal at the end.
  fs::remove_all(dir);
  fs::create_directories(dir / "home");
  {
    std::FILE* f = std::fopen((dir / "home" / "notes.txt").c_str(), "w");
    std::fputs("mine", f);
    std::fclose(f);
  }
  // Opening a pipe for reading blocks until someone opens it for writing, which is how a client
  // that simply opens its preferences would hang here.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  for (const fs::path& path : {dir / "home", dir / "pipe"}) {
    RunResult r = RunClient("--fast --seconds 1", VAREMO_ASSETS_DIR, path);
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.status, 124) << "the client hung on " << path;
    EXPECT_NE(r.output.find(", not a preferences file; it is left untouched"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the preferences path must be a regular file"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[GameFlow]"), std::string::npos) << "the client ran on:\n" << r.output;
  }
  EXPECT_TRUE(fs::is_directory(dir / "home"));
  EXPECT_TRUE(fs::exists(dir / "home" / "notes.txt"));
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // A directory iterator gives names in no fixed order, so they are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"home", "pipe"})) << "nothing set aside or written beside them";
  fs::remove_all(dir);
}

// A run's draws follow from its seed: two runs with one --seed write the same spin results, and
// a run without one logs the clock's seed, which repeats it; another seed draws otherwise.
TEST(Client, TheSeedRepeatsARunsSpinResults) {
  // Keeps the spin lines in order and cuts each at its marker, so that text in front of the marker
  // cannot make two equal runs differ.
  auto spins = [](const RunResult& r) {
    std::vector<std::string> lines;
    for (const std::string& line : r.Lines()) {
      const size_t at = line.find("[SlotGameManager] spin result: ");
      if (at != std::string::npos) lines.push_back(line.substr(at));
    }
    return lines;
  };
  const std::string play = "--fast --seconds 150 --play-slot 111 ";
  RunResult first = RunClient(play + "--seed 11"), second = RunClient(play + "--seed 11");
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_TRUE(first.Has("[varemo] random seed 11 (from --seed)")) << first.output;
  // Without a minimum, two runs that never spun would compare equal as empty lists.
  ASSERT_GE(spins(first).size(), 4u) << first.output;
  EXPECT_EQ(spins(first), spins(second));

  RunResult clock = RunClient(play);
  const size_t at = clock.output.find("[varemo] random seed ");
  ASSERT_NE(at, std::string::npos) << clock.output;
  // The marker is 21 characters long, so the seed starts at at + 21 and ends before the next
  // space. For "seed 987 (from" the space is at at + 24, which leaves 3 characters.
  const std::string seed = clock.output.substr(at + 21, clock.output.find(' ', at + 21) - at - 21);
  EXPECT_TRUE(clock.Has("[varemo] random seed " + seed + " (from the clock; --seed repeats it)")) << clock.output;
  RunResult repeated = RunClient(play + "--seed " + seed);
  EXPECT_EQ(spins(clock), spins(repeated)) << "the logged seed " << seed;

  std::vector<std::vector<std::string>> others;
  for (const char* other : {"12", "13", "14"}) others.push_back(spins(RunClient(play + "--seed " + other)));
  // One differing run is enough, because a single other seed might draw the same results by
  // chance.
  EXPECT_TRUE(std::any_of(others.begin(), others.end(), [&](const auto& o) { return o != spins(first); }))
      << "the seed decides the draws";
}
