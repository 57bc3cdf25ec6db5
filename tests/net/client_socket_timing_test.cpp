// The connection's timings on the manual clock, against the in-process server: the lobby span
// (pings every 10 s, loss 32 s after the last reply), the game span (15,000 ms after a {5, 3}
// configuration and after each server heartbeat), and the pause and focus reasons.
#include "net_fixture.h"

#include "heartbeat.pb.h"
#include "proto/envelope.h"

#include <optional>
#include <utility>

namespace nettest {
namespace {

using Script = varemo::testserver::Script;

class ClientSocketTiming : public NetTest {
 protected:
  // A game connection that opens to a server whose configuration is `config` (none: the server
  // says nothing at all after the upgrade) gives one game pop-up after `quiet` seconds, and one
  // "Game斷線" line however long it goes on.
  void ExpectOneGameLoss(std::optional<std::pair<uint32_t, uint32_t>> config, double quiet) {
    Script script = Script::Default();
    script.game.connectConfig = config;
    script.sitDown = config.has_value();  // the silent server sends nothing at all
    TestServer& server = StartServer(script);
    MakeSocket();
    ASSERT_TRUE(OpenLobby());
    server.SetSilent(Endpoint::Game, !config.has_value());
    ASSERT_TRUE(OpenGame());
    // Stops a quarter second short of the loss, to show the pop-up does not come early. A quiet of
    // 0 has no such moment and would give a negative step.
    if (quiet > 0) Advance(quiet - 0.25);
    EXPECT_TRUE(popUps_.empty());
    Advance(0.25);
    ASSERT_EQ(popUps_.size(), 1u);
    EXPECT_EQ(popUps_[0].infoTextID, "Game_Disconnected");
    // A further server heartbeat could start the span again; the counts below show that a loss
    // already reported is not reported a second time.
    Advance(20);  // the server's heartbeats go on, or it stays silent
    EXPECT_EQ(popUps_.size(), 1u);
    EXPECT_EQ(logs_.Count("Game斷線"), 1);
  }
};

// Counts the pings the server recorded as pair 24/0 on the lobby; the cast lets callers compare
// with plain int literals.
int PingsReceived(TestServer& server) { return static_cast<int>(server.ReceivedWith(Endpoint::Lobby, 24, 0).size()); }

TEST_F(ClientSocketTiming, LobbyPingsEveryTenSecondsAndIsLost32SecondsAfterTheLastReply) {
  TestServer& server = StartServer();
  MakeSocket();
  ASSERT_TRUE(OpenLobby());
  // The first ping goes out on opening, not after 10 s. Its reply is awaited before the clock is
  // read, so that the deadline below is counted from a reply.
  ASSERT_TRUE(Pump([&] { return server.PongCount() == 1; }));
  const int64_t opened = Now();
  EXPECT_EQ(socket_->LobbyDeadline(), opened + 32000);
  EXPECT_EQ(socket_->NextPingTime(), opened + 10000);

  Advance(9.75);
  EXPECT_EQ(PingsReceived(server), 1);
  Advance(0.25);
  ASSERT_TRUE(Pump([&] { return server.PongCount() == 2; }));
  const int64_t lastReply = Now();
  EXPECT_EQ(lastReply, opened + 10000);
  EXPECT_EQ(socket_->LobbyDeadline(), lastReply + 32000);

  // From now on the server answers nothing: the pings go on, the deadline stays.
  server.SetSilent(Endpoint::Lobby, true);
  // 31.75 s of silence holds the pings at 10, 20 and 30 s after the last reply: 2 + 3 = 5. Sending
  // a ping leaves the deadline alone, so the loss still falls at 32 s.
  Advance(31.75);
  EXPECT_TRUE(popUps_.empty());
  EXPECT_EQ(PingsReceived(server), 5);
  EXPECT_TRUE(socket_->IsLobbyAlive());
  Advance(0.25);
  ASSERT_EQ(popUps_.size(), 1u);
  EXPECT_EQ(popUps_[0].infoTextID, "Lobby_Disconnected");
  EXPECT_EQ(popUps_[0].buttonTextID, "Lobby_Define");
  EXPECT_TRUE(popUps_[0].isButtonOn);
  EXPECT_TRUE(logs_.Contains("Lobby斷線"));
  EXPECT_FALSE(socket_->IsHeartBeatOn());

  // The heartbeat is off: no further ping, no second pop-up.
  Advance(30);
  EXPECT_EQ(PingsReceived(server), 5);
  EXPECT_EQ(popUps_.size(), 1u);

  // The button closes everything and goes back to the logo.
  popUps_[0].actOnPress();
  EXPECT_EQ(logoReasons_, std::vector<std::string>{"關閉所有連結"});
  EXPECT_TRUE(socket_->GetIsLeaveLobby());
  ASSERT_TRUE(Pump([&] { return server.LiveCount(Endpoint::Lobby) == 0; }));
}

TEST_F(ClientSocketTiming, ServerHeartbeatsOnTheLobbyAreEchoedButDoNotMoveTheDeadline) {
  Script script = Script::Default();
  script.lobby.heartbeatSeconds = 5;
  TestServer& server = StartServer(script);
  // Ping replies are turned off so that they cannot hide the effect of the server's own
  // heartbeats. Those come every 5 s, so six of them (5 to 30 s) are echoed by 31.75 s, yet the
  // loss comes 32 s after opening.
  server.SetPingReplies(false);
  MakeSocket();
  ASSERT_TRUE(OpenLobby());
  const int64_t opened = Now();
  Advance(31.75);
  EXPECT_GE(server.EchoCount(Endpoint::Lobby), 6);
  EXPECT_EQ(socket_->LobbyDeadline(), opened + 32000);
  EXPECT_TRUE(popUps_.empty());
  Advance(0.25);
  EXPECT_EQ(popUps_.size(), 1u);
}

TEST_F(ClientSocketTiming, ThePingAtInitFindsNoConnectionOnlineAndIsSilentOffline) {
  MakeSocket(true);
  EXPECT_EQ(logs_.Count("此Socket未連線"), 1);
  logs_.Clear();
  MakeSocket(false);
  EXPECT_EQ(logs_.Count("此Socket未連線"), 0);
}

TEST_F(ClientSocketTiming, OfflineConnectsAtOnceAndNeverJudgesTheLobbyLost) {
  MakeSocket(false);
  bool connected = false;
  socket_->ConnectToLobbySocket(net::SocketEventCallback::From([&] { connected = true; }));
  // Checked without pumping: offline, the callback runs inside the call itself, and no connection
  // object is made.
  EXPECT_TRUE(connected);
  EXPECT_EQ(socket_->LobbySocket(), nullptr);
  Advance(120, 1.0);
  EXPECT_TRUE(popUps_.empty());
  EXPECT_TRUE(socket_->IsLobbyAlive());
  EXPECT_FALSE(logs_.Contains("Lobby斷線"));
}

TEST_F(ClientSocketTiming, TheGameSpanIs15000MsAfterTheConfigurationAndEachServerHeartbeat) {
  TestServer& server = StartServer();  // game: {5, 3}, a heartbeat every 5 s
  MakeSocket();
  ASSERT_TRUE(OpenLobby());
  ASSERT_TRUE(OpenGame());
  ASSERT_TRUE(Pump([&] { return socket_->GameHeartbeatConfig() != nullptr; }));
  const int64_t configured = Now();
  EXPECT_TRUE(socket_->IsGameCheckArmed());
  EXPECT_EQ(socket_->GameDeadline(), configured + 15000);

  Advance(5);
  // The echo shows that the client has handled the heartbeat; only then is the new deadline read.
  // With {5, 3} the span is 5 x 3 x 1000 = 15,000 ms, restarted at configured + 5000.
  ASSERT_TRUE(Pump([&] { return server.EchoCount(Endpoint::Game) == 1; }));
  EXPECT_EQ(socket_->GameDeadline(), configured + 5000 + 15000);

  server.SetSilent(Endpoint::Game, true);
  const int64_t deadline = socket_->GameDeadline();
  // Worked out from the deadline itself: 15,000 ms left gives a step of 14.75 s, a quarter second
  // short of the loss.
  Advance(static_cast<double>(deadline - Now()) / 1000.0 - 0.25);
  EXPECT_TRUE(popUps_.empty());
  Advance(0.25);
  ASSERT_EQ(popUps_.size(), 1u);
  EXPECT_EQ(popUps_[0].infoTextID, "Game_Disconnected");
  EXPECT_EQ(popUps_[0].buttonTextID, "Lobby_Define");
  EXPECT_TRUE(logs_.Contains("Game斷線"));
  EXPECT_FALSE(socket_->IsGameCheckArmed());
  Advance(30);
  EXPECT_EQ(popUps_.size(), 1u);
}

TEST_F(ClientSocketTiming, AGameServerSilentFromTheUpgradeOnNeverArmsTheGameCheck) {
  Script script = Script::Default();
  script.game.connectConfig = std::nullopt;
  script.sitDown = false;
  TestServer& server = StartServer(script);
  MakeSocket();
  ASSERT_TRUE(OpenLobby());
  // Silenced before the connection opens, so that no frame can get out between the upgrade and
  // this call.
  server.SetSilent(Endpoint::Game, true);
  ASSERT_TRUE(OpenGame());
  Advance(60);  // the lobby's pings keep the lobby; the game check waits for a configuration
  EXPECT_FALSE(socket_->IsGameCheckArmed());
  EXPECT_TRUE(popUps_.empty());
  EXPECT_EQ(logs_.Count("Game斷線"), 0);
}

TEST_F(ClientSocketTiming, AZeroGameSpanIsOneLossNotOneAtEveryHeartbeat) {
  // {0, 0} gives a span of 0 x 0 x 1000 = 0 ms, due as soon as it is armed, hence no quiet time to
  // wait through.
  ExpectOneGameLoss(std::make_pair(0u, 0u), 0);
}

TEST_F(ClientSocketTiming, AConfigurationOnTheLobbyIsOnlyLogged) {
  Script script = Script::Default();
  script.lobby.connectConfig = std::make_pair(5u, 3u);
  StartServer(script);
  MakeSocket();
  ASSERT_TRUE(OpenLobby());
  // Waiting for the line proves the configuration was received; without it the two checks below
  // would pass before it arrived.
  ASSERT_TRUE(Pump([&] { return logs_.Contains("[Connect] ConnectConfig : [心跳間隔秒數]5/[未響應次數上限]3"); }));
  EXPECT_EQ(socket_->GameHeartbeatConfig(), nullptr);
  EXPECT_FALSE(socket_->IsGameCheckArmed());
}

TEST_F(ClientSocketTiming, AGameHeartbeatBeforeAnyConfigurationIsEchoedAndArmsNothing) {
  Script script = Script::Default();
  script.game.connectConfig.reset();
  TestServer& server = StartServer(script);
  MakeSocket();
  ASSERT_TRUE(OpenLobby());
  ASSERT_TRUE(OpenGame());
  // Heartbeats come every 5 s, so 5.25 s holds exactly one.
  Advance(5.25);
  EXPECT_EQ(server.EchoCount(Endpoint::Game), 1);
  EXPECT_FALSE(socket_->IsGameCheckArmed());
}

TEST_F(ClientSocketTiming, APingReplyOnTheGameConnectionAlsoMovesTheLobbyDeadline) {
  TestServer& server = StartServer();
  MakeSocket();
  ASSERT_TRUE(OpenLobby());
  ASSERT_TRUE(OpenGame());
  // Moves the clock away from the opening, so a renewed deadline differs from the old one by 3000
  // ms. The next lobby ping is not due until 10 s, so its reply cannot be what moved it.
  Advance(3);
  lbyproto::Pong pong;
  pong.set_pong("game");
  server.Push(Endpoint::Game, 24, 0, &pong);
  ASSERT_TRUE(Pump([&] { return logs_.Contains("<PingPong>:game"); }));
  EXPECT_EQ(socket_->LobbyDeadline(), Now() + 32000);
}

TEST_F(ClientSocketTiming, TheGameSpanIsTakenInThirtyTwoBitsAndWraps) {
  TestServer& server = StartServer();
  MakeSocket();
  ASSERT_TRUE(OpenLobby());
  ASSERT_TRUE(OpenGame());
  ASSERT_TRUE(Pump([&] { return socket_->GameHeartbeatConfig() != nullptr; }));
  // 5,000,000 s x 1 x 1000 ms is 5e9, which wraps to 5e9 - 2^32 = 705,032,704 ms.
  lbyproto::ConnectConfig config;
  config.set_secheartbeat(5'000'000);
  config.set_timeoutmaxcnt(1);
  server.Push(Endpoint::Game, 0, 1, &config);
  // A configuration is already held from the opening, so the wait is for the new value, not for a
  // non-null pointer.
  ASSERT_TRUE(Pump([&] { return socket_->GameHeartbeatConfig()->secheartbeat() == 5'000'000; }));
  EXPECT_EQ(socket_->GameDeadline(), Now() + 705'032'704);
  // 65536 x 65536 s is 2^32 s: the span wraps to 0 and the game counts as lost at once.
  config.set_secheartbeat(65536);
  config.set_timeoutmaxcnt(65536);
  server.Push(Endpoint::Game, 0, 1, &config);
  ASSERT_TRUE(Pump([&] { return socket_->GameHeartbeatConfig()->secheartbeat() == 65536; }));
  Advance(0.1);
  EXPECT_EQ(popUps_.size(), 1u);
  EXPECT_EQ(logs_.Count("Game斷線"), 1);
}

TEST_F(ClientSocketTiming, AfterLeaveGameNoGamePopUpEverOpens) {
  TestServer& server = StartServer();
  MakeSocket();
  ASSERT_TRUE(OpenLobby());
  ASSERT_TRUE(OpenGame());
  // The check must be armed first, or the absence of a pop-up would prove nothing about LeaveGame.
  ASSERT_TRUE(Pump([&] { return socket_->IsGameCheckArmed(); }));
  socket_->LeaveGame();
  EXPECT_EQ(socket_->GameHeartbeatConfig(), nullptr);
  EXPECT_FALSE(socket_->IsGameCheckArmed());
  EXPECT_FALSE(socket_->GetIsLeaveLobby());
  ASSERT_TRUE(Pump([&] { return server.LiveCount(Endpoint::Game) == 0; }));
  // Four game spans of 15 s: a check left armed would have fired.
  Advance(60, 0.5);
  EXPECT_TRUE(popUps_.empty());
}

// ---- pause and focus ----

struct FocusCase {
  // Becomes part of the test's name through the generator below, so it must be unique and made of
  // letters and digits.
  const char* name;
  double pauseSeconds;  // < 0: focus comes back without a pause
  bool lobbyOpen;
  bool inLobby;
  bool slotInGame;
  bool gameOpen;
  bool fishInGame;
  int fishConnection;  // -1: the fish game installed no check; 0 closed; 1 open
  const char* reason;  // "" for none
};

// Found by gtest through the argument's namespace; without it a failing case would be printed as
// raw bytes.
void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }

class ClientSocketFocus : public NetTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(ClientSocketFocus, ReturnOfFocusGivesTheReasonOfTheFirstMatch) {
  const FocusCase& c = GetParam();
  StartServer();
  MakeSocket();
  if (c.lobbyOpen) ASSERT_TRUE(OpenLobby());
  if (c.gameOpen) ASSERT_TRUE(OpenGame());
  inLobby_ = c.inLobby;
  SlotGameState::IsInGame = c.slotInGame;
  FishGameState::IsInGame = c.fishInGame;
  if (c.fishConnection >= 0) {
    // Captured by value because the check is called when focus returns, after this block has
    // ended.
    const bool open = c.fishConnection == 1;
    doubles_.isFishConnectionOpen = [open] { return open; };
  }
  if (c.pauseSeconds >= 0) {
    app_->SetPaused(true);
    clock_.Advance(c.pauseSeconds);
    app_->SetPaused(false);
  }
  app_->SetFocused(false);
  app_->SetFocused(true);
  if (*c.reason == '\0') {
    // front() on an empty vector would be undefined, but gtest evaluates the streamed part only
    // when the check fails, and then there is an entry.
    EXPECT_TRUE(logoReasons_.empty()) << logoReasons_.front();
  } else {
    EXPECT_EQ(logoReasons_, std::vector<std::string>{c.reason});
  }
  // Whatever the outcome, the limit set by a pause is gone once focus is back, so an old pause
  // cannot be judged twice.
  EXPECT_EQ(socket_->PauseLimit(), net::kNeverMillis);
}

// 61 s and 59 s stand on either side of the pause limit. The second case shows that too long a
// pause needs no open connection to count. A slot game is judged by the game connection, a fish
// game by its own check, and with none installed (-1) it gives no reason.
INSTANTIATE_TEST_SUITE_P(
    Reasons, ClientSocketFocus,
    ::testing::Values(
        FocusCase{"PauseTooLong", 61, true, true, false, false, false, -1, "切到後台逾時斷連"},
        FocusCase{"PauseTooLongWhateverTheConnections", 61, false, false, false, false, false, -1, "切到後台逾時斷連"},
        FocusCase{"ShortPauseInTheLobby", 59, true, true, false, false, false, -1, ""},
        FocusCase{"LobbyWithoutConnection", 5, false, true, false, false, false, -1, "Lobbyc後台返回偵測斷線"},
        FocusCase{"NotInTheLobbyWithoutConnection", 5, false, false, false, false, false, -1, ""},
        FocusCase{"SlotGameWithoutGameConnection", 5, true, false, true, false, false, -1, "遊戲斷線"},
        FocusCase{"SlotGameWithItsConnection", 5, true, false, true, true, false, -1, ""},
        FocusCase{"FishGameIsNotJudgedBySlotConnection", 5, true, false, false, false, true, -1, ""},
        FocusCase{"FishGameWithItsConnectionClosed", 5, true, false, false, false, true, 0, "遊戲斷線"},
        FocusCase{"FishGameWithItsConnectionOpen", 5, true, false, false, false, true, 1, ""},
        FocusCase{"FocusWithoutPause", -1, true, true, false, false, false, -1, ""}),
    [](const ::testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

TEST_F(ClientSocketTiming, FocusLongAfterAPauseThatEndedInTimeIsNotATimeOut) {
  StartServer();
  MakeSocket();
  ASSERT_TRUE(OpenLobby());
  inLobby_ = true;
  app_->SetPaused(true);
  clock_.Advance(30);
  app_->SetPaused(false);
  app_->SetFocused(true);
  // At the second return of focus 150 s have passed since the pause began. A limit left standing
  // from that pause would now read as a time-out.
  Advance(120, 1.0);  // the lobby stays alive: the server answers every ping
  app_->SetFocused(false);
  app_->SetFocused(true);
  EXPECT_TRUE(logoReasons_.empty());
  EXPECT_TRUE(popUps_.empty());
}

}  // namespace
}  // namespace nettest
