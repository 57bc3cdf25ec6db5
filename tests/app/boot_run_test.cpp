// The client's main job as a user runs it: the offline boot to the lobby, and the same run
// online against the local test server started here. Every line both programs print is
// scanned for the session token.
#include <gtest/gtest.h>

#include "client_run.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kToken = "5f0c2a9e4b7d41c38e6a90b1d2c3e4f5";

using clienttest::RunResult;

fs::path TempPath(const std::string& name) {
  return fs::temp_directory_path() / ("varemo-boot-run-" + std::to_string(::getpid()) + "-" + name);
}

// A desktop SDK settings file whose account carries a session token.
fs::path SdkSettingsWithToken(const std::string& token = kToken) {
  fs::path path = TempPath("sdk.json");
  std::ofstream out(path);
  out << R"({"account": {"token": ")" << token
      << R"(", "userId": 10001, "userName": "desktop%player", "country": "TW", "ip": "127.0.0.1"}})";
  return path;
}

RunResult RunClient(const std::string& args, const std::string& env = {}) {
  fs::path prefs = TempPath("prefs.json");
  std::string cmd = env + " " + std::string(VAREMO_BINARY) + " --assets " + VAREMO_ASSETS_DIR + " --prefs " +
                    prefs.string() + " " + args;
  RunResult r = clienttest::RunCommand(cmd);
  fs::remove(prefs);
  return r;
}

// The states the boot entered, in order, from their flow log lines.
std::vector<std::string> EnteredStates(const RunResult& r) {
  std::vector<std::string> states;
  const std::string marker = "[GameFlow] → ";
  for (const std::string& line : r.Lines()) {
    size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    size_t begin = at + marker.size();
    states.push_back(line.substr(begin, line.find(' ', begin) - begin));
  }
  return states;
}

// The local test server as a child process on a free port.
class ServerProcess {
 public:
  ServerProcess() {
    fs::path binary = VAREMO_TEST_SERVER_BINARY;
    if (!fs::exists(binary)) return;
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string path = binary.string();
    std::vector<char*> argv = {path.data(), const_cast<char*>("--port"), const_cast<char*>("0"), nullptr};
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    fd_ = out[0];
    // The first line names the lobby URL template.
    const std::string prefix = "lobby URL template: ";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pid_ > 0 && urlTemplate_.empty() && std::chrono::steady_clock::now() < deadline) {
      Read(200);
      size_t at = output_.find(prefix);
      size_t end = at == std::string::npos ? std::string::npos : output_.find('\n', at);
      if (end != std::string::npos) urlTemplate_ = output_.substr(at + prefix.size(), end - at - prefix.size());
    }
  }
  ~ServerProcess() { Stop(); }

  const std::string& UrlTemplate() const { return urlTemplate_; }
  // Ends the server and returns everything it printed.
  const std::string& Stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      for (int i = 0; i < 100; ++i) {
        Read(50);
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
          pid_ = -1;
          break;
        }
      }
      if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
      }
      while (Read(0)) {
      }
    }
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
    return output_;
  }

 private:
  bool Read(int timeoutMs) {
    if (fd_ < 0) return false;
    pollfd pfd{fd_, POLLIN, 0};
    if (::poll(&pfd, 1, timeoutMs) <= 0) return false;
    std::array<char, 4096> buf;
    ssize_t n = ::read(fd_, buf.data(), buf.size());
    if (n <= 0) return false;
    output_.append(buf.data(), static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string output_;
  std::string urlTemplate_;
};

const std::vector<std::string> kBootOrder = {"StartUpState", "LogoState",  "CheckBundleState",
                                             "BundleUpdate", "LoginState", "LobbyState"};

}  // namespace

TEST(BootRun, OfflineRunBootsToTheLobbyInOrder) {
  fs::path sdk = SdkSettingsWithToken();
  RunResult r = RunClient("--fast --seconds 30", "VAREMO_DESKTOP_SDK=" + sdk.string());
  fs::remove(sdk);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(EnteredStates(r), kBootOrder) << r.output;
  for (const char* text :
       {"[Boot] 20% Bundle Processing...", "[Boot] 65% Init CLSO...", "[Boot] 70% Init CLSO Sucess...",
        "[Boot] 80% Logining To Game Server...", "[Boot] 85% Login Success...", "[Boot] 90% Start Preloading",
        "[Boot] 92% Preloading Success"})
    EXPECT_TRUE(r.Has(text)) << text << "\n" << r.output;
  EXPECT_EQ(r.Count("[LobbyState] → LoadingLobby"), 1) << r.output;
  // Offline no lobby loss is judged: the disconnect pop-up never opens.
  EXPECT_FALSE(r.Has("Lobby斷線")) << r.output;
  for (const std::string& line : r.Lines()) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
}

TEST(BootRun, AOneMegabyteTokenBootsToTheLobbyAndIsNeverPrinted) {
  // The SDK's answer carrying the token is logged with the token blanked; a huge token must
  // neither crash that nor reach the output.
  std::string token(1 << 20, 'k');
  for (size_t i = 0; i < token.size(); i += 7) token[i] = static_cast<char>('a' + i % 26);
  fs::path sdk = SdkSettingsWithToken(token);
  RunResult r = RunClient("--fast --seconds 10", "VAREMO_DESKTOP_SDK=" + sdk.string());
  fs::remove(sdk);
  ASSERT_EQ(r.status, 0) << r.output.substr(0, 4000);
  EXPECT_EQ(EnteredStates(r), kBootOrder);
  EXPECT_EQ(r.Count("[LobbyState] → LoadingLobby"), 1);
  EXPECT_TRUE(r.Has(R"("token":"")")) << "the SDK answer is logged with its token blanked";
  EXPECT_EQ(r.output.find(token.substr(0, 64)), std::string::npos) << "the token reached the output";
  EXPECT_LT(r.output.size(), token.size()) << "the output holds no copy of the token";
}

TEST(BootRun, OnlineRunOpensTheLobbyFetchesTheRecordAndKeepsTheHeartbeat) {
  ServerProcess server;
  ASSERT_FALSE(server.UrlTemplate().empty()) << "the local test server did not start: " << server.Stop();
  // The README's command: the made-up account shipped for the local test server.
  const fs::path sdk = fs::path(VAREMO_ASSETS_DIR) / ".." / "tools" / "lobby_server" / "desktop-account.json";
  ASSERT_TRUE(fs::exists(sdk));
  RunResult r =
      RunClient("--fast --seconds 30 --online '" + server.UrlTemplate() + "'", "VAREMO_DESKTOP_SDK=" + sdk.string());
  EXPECT_FALSE(r.Has("local-test-token")) << "the session token reached the output";
  const std::string serverOutput = server.Stop();
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(EnteredStates(r), kBootOrder) << r.output;
  EXPECT_TRUE(r.Has("→ → → 連接Socket成功")) << r.output;
  EXPECT_TRUE(r.Has("[AUTHRES]:  ResCode>")) << r.output;
  EXPECT_TRUE(r.Has("從SERVER取PlayerME")) << r.output;
  EXPECT_TRUE(r.Has(">>>>取得GameServer帳戶資料")) << r.output;
  EXPECT_EQ(r.Count("[LobbyState] → LoadingLobby"), 1) << r.output;
  EXPECT_TRUE(r.Has("[UIItemScroll] advert list shown: 4 pages, 5 s each")) << r.output;
  // The ping at the open is answered. Pings and the lobby deadline go by the real clock (the 30 s
  // of game time pass in well under 10 s), so no second ping is due and the lobby is not lost.
  EXPECT_GE(r.Count("<PingPong>:"), 1) << r.output;
  EXPECT_FALSE(r.Has("Lobby斷線")) << r.output;
  for (const std::string& line : r.Lines()) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
  EXPECT_EQ(serverOutput.find(kToken), std::string::npos) << serverOutput;
}

TEST(BootRun, OnlineRunWithoutAnyTokenDoesNotConnectAndSaysWhy) {
  ServerProcess server;
  ASSERT_FALSE(server.UrlTemplate().empty()) << "the local test server did not start: " << server.Stop();
  // The shipped settings: no token from the SDK stand-in, no default token.
  RunResult r = RunClient("--fast --seconds 10 --online '" + server.UrlTemplate() + "'", "VAREMO_DESKTOP_SDK=");
  server.Stop();
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(r.Has("no session token")) << r.output;
  EXPECT_FALSE(r.Has("→ → → 連接Socket成功")) << r.output;
  EXPECT_FALSE(r.Has("LoadingLobby")) << r.output;
}

TEST(BootRun, OnlineOptionRefusesAnAddressWithoutPlaceholders) {
  RunResult r = RunClient("--fast --seconds 1 --online ws://127.0.0.1:9/lobby");
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_TRUE(r.Has("{0}")) << r.output;
}
