// A boot that cannot go on stops the client: a copy of the assets with one file the boot needs
// broken, run as a user runs it, ends at once with a failure status and the line naming what
// broke, instead of running on (forever with --seconds 0) short of the lobby.
#include <gtest/gtest.h>

#include "client_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using clienttest::RunResult;

RunResult RunClient(const fs::path& assets, const fs::path& prefs) {
  // The time-out only bounds a client that would never stop (it exits with 124 then).
  const std::string cmd = "timeout 60 " + std::string(VAREMO_BINARY) + " --fast --seconds 0 --assets " +
                          assets.string() + " --prefs " + prefs.string();
  RunResult r = clienttest::RunCommand(cmd);
  return r;
}

struct BrokenAsset {
  const char* file;     // under the assets folder
  const char* problem;  // the line that names the broken file
  const char* stop;     // the line that ends the boot
};

}  // namespace

TEST(BootFailure, EachBrokenBootAssetStopsTheClientWithItsLine) {
  const std::vector<BrokenAsset> cases = {
      {"flow/GameFlow.json", "bad JSON in", "has no playable state graph"},
      {"catalog.json", "malformed catalogue", "the scene \"Logo\" could not be loaded"},
      {"Scenes/Logo.json", "Scenes/Logo.json: malformed document", "the scene \"Logo\" could not be loaded"},
      {"Prefabs/ClientSocket.json", "Prefabs/ClientSocket.json: malformed document",
       "the connection object \"ClientSocket\" could not be created"},
      {"Prefabs/DontDestroy.json", "Prefabs/DontDestroy.json: malformed document",
       "the persistent lobby objects \"DontDestroy\" could not be created"},
      {"Scenes/Lobby_Main_V3.json", "Scenes/Lobby_Main_V3.json: malformed document",
       "the lobby panel \"Lobby_Main_V3\" could not be preloaded"},
  };
  const fs::path root = fs::temp_directory_path() / ("varemo-broken-boot-" + std::to_string(::getpid()));
  for (const BrokenAsset& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path assets = root / "assets";
    fs::copy(VAREMO_ASSETS_DIR, assets, fs::copy_options::recursive);
    ASSERT_TRUE(fs::exists(assets / c.file));
    std::ofstream(assets / c.file, std::ios::trunc) << "{ \"broken\": ";
    const RunResult r = RunClient(assets, root / "prefs.json");
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_NE(r.output.find(c.problem), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.stop), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the boot cannot go on; the client stops"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("LoadingLobby"), std::string::npos) << "the lobby opened all the same";
  }
  fs::remove_all(root);
}

TEST(BootFailure, OfflinePlayOfABrokenMachineFileExitsWithTheLineNamingIt) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"SlotConfig/SlotGameConfig_111.json", "SlotGameConfig SlotConfig/SlotGameConfig_111"},
      {"Scenes/Slot_111.json", "Scenes/Slot_111.json: malformed document"},
  };
  const fs::path root = fs::temp_directory_path() / ("varemo-broken-machine-" + std::to_string(::getpid()));
  for (const auto& [file, line] : cases) {
    SCOPED_TRACE(file);
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path assets = root / "assets";
    fs::copy(VAREMO_ASSETS_DIR, assets, fs::copy_options::recursive);
    ASSERT_TRUE(fs::exists(assets / file));
    std::ofstream(assets / file, std::ios::trunc) << "{ \"broken\": ";
    const RunResult r = clienttest::RunCommand("timeout 60 " + std::string(VAREMO_BINARY) +
                                               " --fast --seconds 60 --play-slot 111 --assets " + assets.string() +
                                               " --prefs " + (root / "prefs.json").string());
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.status, 124) << "the run stopped on its own";
    EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("spin result"), std::string::npos) << "a round was played";
  }
  fs::remove_all(root);
}
