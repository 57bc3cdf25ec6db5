// Whole sessions over loopback against the in-process server: the lobby opened with the filled
// URL, helpers' requests and replies, pushes, a silent server, the slot table handshake and a
// bet, a game loss, wss with a trusted and with a refused certificate, and the rule that no log
// line ever carries a token.
#include "net_fixture.h"

#include "proto/envelope.h"
#include "push.pb.h"
#include "support/test_pki.h"

#include <limits>
#include <string>

namespace nettest {
namespace {

using Script = varemo::testserver::Script;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class LobbySession : public NetTest {};

TEST_F(LobbySession, OpensWithEveryPlaceholderFilledAndEncoded) {
  Script script = Script::Default();
  // The server compares the decoded values: the encoding must survive the trip intact.
  script.expect = {{"token", kToken},   {"userId", "90210"}, {"userId2", "90210"}, {"machineCode", kMachine},
                   {"region", kRegion}, {"ip", kIp},         {"account", kAccount}};
  TestServer& server = StartServer(script);
  MakeSocket();
  ASSERT_TRUE(OpenLobby()) << server.LastRefusal();
  EXPECT_EQ(server.RefusedCount(), 0);
  EXPECT_EQ(server.OpenCount(Endpoint::Lobby), 1);
  // The account holds the characters & and =. Sent raw they would end the value and add a
  // parameter admin=1; as %26 and %3D they stay part of the account.
  EXPECT_NE(socket_->TotalUrl().find("account=alice%26admin%3D1"), std::string::npos);
  EXPECT_TRUE(logs_.Contains("→ → → 連接Socket成功"));
  ASSERT_TRUE(Pump([&] { return logs_.Contains("[AUTHRES]:  ResCode>Succ"); }));
}

TEST_F(LobbySession, AServerThatRefusesTheUpgradeReportsItsStatusAndNothingElse) {
  Script script = Script::Default();
  // The client sends kAccount, so the comparison fails and the upgrade is answered with status
  // 400. The reason, "wrong account", is read from the server's own record; the client's line
  // carries only the status.
  script.expect = {{"account", "somebody else"}};
  TestServer& server = StartServer(script);
  MakeSocket();
  bool opened = false;
  socket_->ConnectToLobbySocket(net::SocketEventCallback::From([&] { opened = true; }));
  ASSERT_TRUE(Pump([&] { return logs_.Contains("SOCKET ERROR:"); }));
  EXPECT_FALSE(opened);
  EXPECT_EQ(server.LastRefusal(), "wrong account");
  EXPECT_TRUE(
      logs_.Contains("<color=#FFEAFB>》》》》ERROR - Status Code from Server: 400 and Message: Bad Request</color>"));
  // The disconnect pop-up belongs to a lobby that was open and then lost, not to one that failed
  // to open.
  EXPECT_TRUE(popUps_.empty());
}

TEST_F(LobbySession, AnUnfilledTemplateIsReportedAndRefusedByTheServer) {
  TestServer& server = StartServer();
  MakeSocket();
  socket_->SetUrl(server.BaseUrl() +
                  "/lobby?token={0}&userId={1}&userId2={2}&machineCode={3}&region={4}&ip={5}&account={7}");
  socket_->ConnectToLobbySocket();
  // Logged inside the call, so it needs no pumping. The client still connects with {7} left in
  // place, and it is the server that turns the address down.
  EXPECT_TRUE(logs_.Contains("[ClientSocket] lobby URL template: placeholder {7} has no value"));
  ASSERT_TRUE(Pump([&] { return server.RefusedCount() == 1; }));
  EXPECT_EQ(server.LastRefusal(), "unfilled placeholder in account");
}

TEST_F(LobbySession, ShopListAndPlayerRecordComeBackThroughTheirHelpers) {
  TestServer& server = StartServer();
  MakeSocket();
  MakeHelpers();
  ASSERT_TRUE(OpenLobby());

  std::vector<std::string> items;
  collector_->ShopHelper->Send_DataRequest(
      0, net::ShopSocketHelper::ShopListCallback::From([&](const lbyproto::ShopList& list) {
        for (const auto& item : list.list()) items.push_back(item.buyid());
      }));
  ASSERT_TRUE(Pump([&] { return !items.empty(); }));
  EXPECT_EQ(items, (std::vector<std::string>{"item1", "item2", "item3"}));
  // A request without payload: a present, empty msg.
  ASSERT_EQ(server.ReceivedWith(Endpoint::Lobby, 7, 0).size(), 1u);
  // The length is given because the text ends in a zero byte, which a plain C string would drop.
  EXPECT_EQ(server.ReceivedWith(Endpoint::Lobby, 7, 0)[0].raw, std::string("\x08\x07\x1a\x00", 4));

  std::string nick;
  collector_->PlayerInfoHelper->Send_GetPlayerInfo(
      net::PlayerSocketHelper::PlayerMeCallback::From([&](const lbyproto::PlayerMeRes& me) { nick = me.nickname(); }));
  ASSERT_TRUE(Pump([&] { return !nick.empty(); }));
  EXPECT_EQ(nick, "Tester");
  EXPECT_EQ(Account::VipLv(), "03");
  EXPECT_EQ(Account::VipSLv(), "12");
  EXPECT_DOUBLE_EQ(Account::GoldCoin(), 1000);
  EXPECT_TRUE(logs_.Contains("從SERVER取PlayerME  NickNameTester  IDA10001"));
}

TEST_F(LobbySession, AMarqueePushReachesTheMarqueeInOrder) {
  Script script = Script::Default();
  varemo::testserver::ScheduledPush push;
  push.afterMs = 1500;
  push.frame.main = 11;
  push.frame.sub = 1;
  std::string error;
  push.frame.payload = varemo::testserver::MakeMessage(
      "lbyproto.MarqueeMsgList", R"({"marquees":[{"msg":"Jackpot!","rate":30},{"msg":"Welcome"}]})", &error);
  ASSERT_TRUE(push.frame.payload) << error;
  script.lobby.pushes.push_back(push);
  StartServer(script);
  MakeSocket();
  MakeHelpers();
  ASSERT_TRUE(OpenLobby());
  // 1.25 s is short of the push's 1500 ms and the next 0.25 s reaches it, so the marquee must be
  // empty first and filled after.
  Advance(1.25);
  EXPECT_TRUE(marquee_.empty());
  Advance(0.25);
  ASSERT_TRUE(Pump([&] { return marquee_.size() == 2; }));
  EXPECT_EQ(marquee_, (std::vector<std::string>{"Jackpot!", "Welcome"}));
  EXPECT_TRUE(logs_.Contains("跑馬燈訊息:Jackpot!"));
}

TEST_F(LobbySession, BalanceAndVipPushesUpdateTheAccountAndTheLevelUpQueue) {
  TestServer& server = StartServer();
  MakeSocket();
  MakeHelpers();
  ASSERT_TRUE(OpenLobby());
  std::string error;
  auto charge =
      varemo::testserver::MakeMessage("lbyproto.ChargeSucc",
                                      R"({"BuyID":"b1","getCoins":[{"type":"GCN","GetCoin":10,"Balance":110},)"
                                      R"({"type":"scn","GetCoin":0,"Balance":5}]})",
                                      &error);
  ASSERT_TRUE(charge) << error;
  // The charge's second entry is for silver and grants 0 coins while naming a balance of 5. The 77
  // set here shows that this entry leaves the held balance alone, while the gold entry replaces
  // its own with 110.
  Account::UpdateSilverBalance(77);
  server.Push(Endpoint::Lobby, 11, 0, charge.get());
  lbyproto::VipLvlUp vip;
  vip.set_viplvl("VIP4");
  server.Push(Endpoint::Lobby, 11, 2, &vip);
  // Both pushes travel on one connection in order, so once the VIP level has arrived the charge
  // before it has been handled too.
  ASSERT_TRUE(Pump([&] { return !vipLevels_.empty(); }));
  EXPECT_DOUBLE_EQ(Account::GoldCoin(), 110);
  EXPECT_DOUBLE_EQ(Account::SilverCoin(), 77);
  // The queue gets the level as the server wrote it, not the normalised "04".
  EXPECT_EQ(vipLevels_, std::vector<std::string>{"VIP4"});
}

TEST_F(LobbySession, AnAbsurdPushedBalanceIsRefusedAndTheConnectionGoesOn) {
  TestServer& server = StartServer();
  MakeSocket();
  MakeHelpers();
  ASSERT_TRUE(OpenLobby());
  Account::UpdateBalance(500, 7);
  // The four kinds of value refused: not a number, negative, infinite, and 2^63, the first whole
  // number past the signed 64-bit range.
  const double absurd[] = {std::numeric_limits<double>::quiet_NaN(), -1, std::numeric_limits<double>::infinity(),
                           9223372036854775808.0};
  // Numbers the marker pushes VIP1 to VIP4 and is at the same time the queue length to wait for,
  // since each round adds one level.
  int vips = 0;
  for (double balance : absurd) {
    SCOPED_TRACE(balance);
    lbyproto::ChargeSucc charge;
    charge.set_buyid("b1");
    auto* coin = charge.add_getcoins();
    coin->set_type("GCN");
    coin->set_getcoin(10);
    coin->set_balance(balance);
    server.Push(Endpoint::Lobby, 11, 0, &charge);
    // A push behind it shows the connection still reads.
    lbyproto::VipLvlUp vip;
    vip.set_viplvl("VIP" + std::to_string(++vips));
    server.Push(Endpoint::Lobby, 11, 2, &vip);
    ASSERT_TRUE(Pump([&] { return static_cast<int>(vipLevels_.size()) == vips; }));
    EXPECT_DOUBLE_EQ(Account::GoldCoin(), 500) << "the shown balance keeps its last good value";
  }
  EXPECT_EQ(logs_.Count("balance of"), 4);
}

TEST_F(LobbySession, ASilentServerGivesTheLobbyDisconnectPopUpAndItsButtonGoesBackToTheLogo) {
  Script script = Script::Default();
  // The server falls silent before the ping due at 10 s, so no later reply can move the deadline
  // and the loss comes 32 s after opening.
  script.lobby.silentAfterMs = 1000;
  StartServer(script);
  MakeSocket();
  ASSERT_TRUE(OpenLobby());
  const int64_t opened = Now();
  Advance(31.75);
  EXPECT_TRUE(popUps_.empty());
  Advance(0.25);
  ASSERT_EQ(popUps_.size(), 1u);
  EXPECT_EQ(Now(), opened + 32000);
  EXPECT_EQ(popUps_[0].infoTextID, "Lobby_Disconnected");
  popUps_[0].actOnPress();
  EXPECT_EQ(logoReasons_, std::vector<std::string>{"關閉所有連結"});
  // The given-up connection's close is only noted: the next login's callbacks are not its own.
  ASSERT_TRUE(Pump([&] { return logs_.Contains("an earlier connection closed"); }));
  EXPECT_EQ(closes_, 0);
}

TEST_F(LobbySession, ConnectionsOfAnEarlierLoginNeverActOnTheNextOne) {
  TestServer& server = StartServer();
  MakeSocket();
  ASSERT_TRUE(OpenLobby());
  ASSERT_TRUE(OpenGame());
  // Everything is given up (a disconnect pop-up's button) and the next login opens the lobby
  // before the old connections' closes have come back.
  socket_->CloseAllConnect();
  // CloseAllConnect reports one return to the logo; the same count further down shows the late
  // closes added none.
  ASSERT_EQ(logoReasons_.size(), 1u);
  ASSERT_TRUE(OpenLobby());
  ASSERT_TRUE(Pump([&] { return server.LiveCount(Endpoint::Lobby) == 1 && server.LiveCount(Endpoint::Game) == 0; }));
  Advance(1);
  EXPECT_EQ(logs_.Count("an earlier connection closed"), 2) << "both old closes arrived";
  EXPECT_EQ(closes_, 0) << "an old close reached the current login's close callback";
  EXPECT_EQ(logoReasons_.size(), 1u);
  // The current connection still speaks for itself.
  server.Close(Endpoint::Lobby);
  // A close of the current connection must still reach the callback, or ignoring old closes would
  // have silenced the new ones too.
  ASSERT_TRUE(Pump([&] { return closes_ == 1; }));
}

TEST_F(LobbySession, SlotTableHandshakeAndOneBetTurnedIntoAResult) {
  Script script = Script::Default();
  std::string error;
  script.bets.push_back(
      varemo::testserver::MakeMessage("slotgameproto.SCPlayerBetRes",
                                      R"({"balance":"998.5","RoundID":"R-77","WinMoney":"12.5","ProcessFlag":3,)"
                                      R"("Panel":[1,2,3,4,5,6,7,8,9,1,2,3,4,5,6]})",
                                      &error));
  ASSERT_TRUE(script.bets.back()) << error;
  TestServer& server = StartServer(script);
  MakeSocket();
  MakeHelpers();
  ASSERT_TRUE(OpenLobby());

  // The game tile: address, open, then the scene is ready.
  std::string url;
  collector_->BrandHelper->Send_GetGameUrlRequest(
      7, net::BrandSocketHelper::SlotUrlCallback::From([&](const std::string& u) { url = u; }));
  ASSERT_TRUE(Pump([&] { return !url.empty(); }));
  bool gameOpen = false;
  socket_->ConectToGameSocket(url, net::SocketEventCallback::From([&] { gameOpen = true; }));
  ASSERT_TRUE(Pump([&] { return gameOpen; })) << server.LastRefusal();
  // Opening the connection is not yet sitting down: that follows from the server's frames, and the
  // init-over call below is made only after it.
  ASSERT_TRUE(Pump([&] { return collector_->MainGameHelper->IsSitDown(); }));
  SlotGameState::IsInGame = true;
  collector_->MainGameHelper->SendGameInitOver(false);

  // One init-success on the game connection, then the state to resume starts the scene load.
  ASSERT_TRUE(Pump([&] { return collector_->MainGameHelper->canLoadScnene; }));
  const auto inits = server.ReceivedWith(Endpoint::Game, 1, 2);
  // Checked before inits[0] is read; exactly one shows that init-success was not sent twice.
  ASSERT_EQ(inits.size(), 1u);
  EXPECT_EQ(inits[0].raw, std::string("\x08\x01\x10\x02\x1a\x00", 6));
  EXPECT_EQ(slotSceneLoads_, 1);
  ASSERT_TRUE(collector_->MainGameHelper->Result());
  EXPECT_TRUE(collector_->MainGameHelper->Result()->FromResume);
  // InitData is called once the scene stands as loaded. It hands the resumed state on exactly once
  // and clears canLoadScnene, which had asked for the load.
  slotSceneLoaded_ = true;
  collector_->MainGameHelper->InitData();
  EXPECT_EQ(recovered_.size(), 1u);
  EXPECT_FALSE(collector_->MainGameHelper->canLoadScnene);

  bool levelAnswered = false;
  collector_->SlotHelper->Send_SelectGameLevel(
      2, net::SlotSocketHelper::SelectedCallback::From([&] { levelAnswered = true; }));
  ASSERT_TRUE(Pump([&] { return levelAnswered; }));
  EXPECT_EQ(server.ReceivedWith(Endpoint::Game, 3, 3)[0].raw,
            std::string("\x08\x03\x10\x03\x1a\x04\x12\x02\x08\x02", 10));

  std::shared_ptr<BetResultData> result;
  collector_->SlotHelper->Send_Bet(
      1.5, net::SlotSocketHelper::BetCallback::From([&](const std::shared_ptr<BetResultData>& r) { result = r; }), {2});
  ASSERT_TRUE(Pump([&] { return result != nullptr; }));
  // The explicit 18 keeps the zero bytes inside the text; without it the string would end at the
  // first of them.
  EXPECT_EQ(server.ReceivedWith(Endpoint::Game, 3, 0)[0].raw,
            std::string("\x08\x03\x1a\x0e\x12\x0c\x09\x00\x00\x00\x00\x00\x00\xf8\x3f\x2a\x01\x02", 18));
  EXPECT_EQ(result->RoundID, "R-77");
  EXPECT_EQ(result->Balance, "998.5");
  EXPECT_EQ(result->WinMoney, "12.5");
  EXPECT_EQ(result->ProcessFlag, 3u);
  EXPECT_EQ(result->Panel.size(), 15u);

  // Leaving the machine: back to the lobby state, game connection closed.
  socket_->LeaveGame();
  ASSERT_TRUE(Pump([&] { return server.LiveCount(Endpoint::Game) == 0; }));
}

TEST_F(LobbySession, AGameServerThatGoesSilentGivesTheGameDisconnectPopUp) {
  Script script = Script::Default();
  // Silence starts at 2 s, before the first server heartbeat at 5 s, so the configuration alone
  // sets the deadline: 5 x 3 x 1000 = 15,000 ms after it.
  script.game.silentAfterMs = 2000;
  StartServer(script);
  MakeSocket();
  ASSERT_TRUE(OpenLobby());
  ASSERT_TRUE(OpenGame());
  ASSERT_TRUE(Pump([&] { return socket_->IsGameCheckArmed(); }));
  const int64_t configured = Now();
  Advance(14.75);
  EXPECT_TRUE(popUps_.empty());
  Advance(0.25);
  ASSERT_EQ(popUps_.size(), 1u);
  EXPECT_EQ(Now(), configured + 15000);
  EXPECT_EQ(popUps_[0].infoTextID, "Game_Disconnected");
  popUps_[0].actOnPress();
  EXPECT_EQ(logoReasons_, std::vector<std::string>{"關閉所有連結"});
}

TEST_F(LobbySession, TheSharedCallbacksBelongToWhoeverConnectedLast) {
  TestServer& server = StartServer();
  MakeSocket();
  ASSERT_TRUE(OpenLobby());
  int tileCloses = 0;
  // Kept in a variable because unregistering below needs the same callback object again.
  auto tileClose = net::SocketEventCallback::From([&] { ++tileCloses; });
  bool gameOpen = false;
  socket_->ConectToGameSocket(SlotUrl("7"), net::SocketEventCallback::From([&] { gameOpen = true; }), tileClose);
  ASSERT_TRUE(Pump([&] { return gameOpen; }));
  // There is one stored pair of callbacks for both connections. The game was connected last, so
  // closing the lobby runs the tile's callback and not the one the lobby was opened with.
  server.Close(Endpoint::Lobby);
  ASSERT_TRUE(Pump([&] { return tileCloses == 1; }));
  EXPECT_EQ(closes_, 0);  // the bridge's callback was replaced
  EXPECT_TRUE(logs_.Contains("<color=#ff2e2b>→ → → ClientSocket CLOSE</color>"));
  // Unregistered by the tile: a later close calls nobody.
  socket_->UnRegisitOnClose(tileClose);
  server.Close(Endpoint::Game);
  // The second line proves the game's close was handled; only then does an unchanged count mean
  // that no callback ran.
  ASSERT_TRUE(Pump([&] { return logs_.Count("ClientSocket CLOSE") == 2; }));
  EXPECT_EQ(tileCloses, 1);
  EXPECT_EQ(closes_, 0);
  EXPECT_TRUE(popUps_.empty());
}

TEST_F(LobbySession, ConnectingWithoutCallbacksKeepsTheStoredPair) {
  TestServer& server = StartServer();
  MakeSocket();
  ASSERT_TRUE(OpenLobby());
  // Leaving the lobby closes the connection but keeps the callbacks: the close is counted, and the
  // connect without arguments below reuses them.
  socket_->LeaveLobby();
  ASSERT_TRUE(Pump([&] { return closes_ == 1; }));
  socket_->ConnectToLobbySocket();
  ASSERT_TRUE(Pump([&] { return server.OpenCount(Endpoint::Lobby) == 2; }));
  // The server may count the connection before the client has seen it open, so the client's side
  // is awaited too.
  ASSERT_TRUE(Pump([&] { return socket_->LobbySocket()->IsOpen(); }));
  server.Close(Endpoint::Lobby);
  ASSERT_TRUE(Pump([&] { return closes_ == 2; }));
}

TEST_F(LobbySession, WssWithATrustedCertificateOpens) {
  TestPki ca;
  // The client connects by IP address, so the certificate must name that IP, not a host name, for
  // the host check to pass.
  StartServer(Script::Default(), TestPki::ServerContext(ca.Issue({"IP:127.0.0.1"})));
  // Set before connecting: the test authority is not among the system's roots, so without it the
  // handshake would fail.
  engine::WebSocket::SetCaFile(ca.CaFile());
  MakeSocket();
  ASSERT_TRUE(socket_->Url().rfind("wss://", 0) == 0);
  ASSERT_TRUE(OpenLobby());
  ASSERT_TRUE(Pump([&] { return server_->PongCount() == 1; }));
}

TEST_F(LobbySession, WssWithABadCertificateIsRefused) {
  TestPki ca;
  struct Case {
    const char* name;
    // Each pair fails on one ground alone: the first names the right IP but is signed by no known
    // authority, the second is signed by the accepted authority but names another host.
    PemPair pair;
  } cases[] = {
      {"self-signed", TestPki::SelfSigned({"IP:127.0.0.1"})},
      {"wrong host", ca.Issue({"DNS:elsewhere.example"})},
  };
  engine::WebSocket::SetCaFile(ca.CaFile());
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the first case's lines, or its error would satisfy the wait of the second.
    logs_.Clear();
    StartServer(Script::Default(), TestPki::ServerContext(c.pair));
    MakeSocket();
    bool opened = false;
    socket_->ConnectToLobbySocket(net::SocketEventCallback::From([&] { opened = true; }));
    ASSERT_TRUE(Pump([&] { return logs_.Contains("SOCKET ERROR:"); }));
    EXPECT_FALSE(opened);
    EXPECT_TRUE(logs_.Contains("[ClientSocket] tls handshake: bad certificate"));
    bool warned = false;  // the reason is in the warning line itself
    for (const engine::log::Line& line : logs_.Lines())
      warned |= line.level == engine::log::Level::Warning && line.text.find("SOCKET ERROR:") != std::string::npos &&
                line.text.find("bad certificate") != std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_EQ(server_->OpenCount(Endpoint::Lobby), 0);
  }
}

TEST_F(LobbySession, NoLogLineEverCarriesTheTokenOrTheGameToken) {
  Script script = Script::Default();
  // Holds +, / and =, which percent-encoding changes, so the raw and the encoded form differ and
  // both are searched for below.
  script.gameToken = "Gm-Secret+Token/77==";
  TestServer& server = StartServer(script);
  MakeSocket();
  MakeHelpers();
  ASSERT_TRUE(OpenLobby());
  std::string url;
  collector_->BrandHelper->Send_GetGameUrlRequest(
      3, net::BrandSocketHelper::SlotUrlCallback::From([&](const std::string& u) { url = u; }));
  ASSERT_TRUE(Pump([&] { return !url.empty(); }));
  bool gameOpen = false;
  socket_->ConectToGameSocket(url, net::SocketEventCallback::From([&] { gameOpen = true; }));
  ASSERT_TRUE(Pump([&] { return gameOpen; }));
  collector_->MainGameHelper->SendGameInitOver(false);
  std::shared_ptr<BetResultData> result;
  collector_->SlotHelper->Send_Bet(
      1, net::SlotSocketHelper::BetCallback::From([&](const std::shared_ptr<BetResultData>& r) { result = r; }));
  ASSERT_TRUE(Pump([&] { return result != nullptr; }));
  collector_->PlayerInfoHelper->Send_GetPlayerInfo();
  // Long enough for a lobby ping at 10 s and game heartbeats at 5 and 10 s, so their log lines are
  // searched as well.
  Advance(12);
  // One connection is dropped and the other closed, so the lines of both kinds of ending are
  // covered.
  server.Drop(Endpoint::Game);
  server.Close(Endpoint::Lobby);
  ASSERT_TRUE(Pump([&] { return logs_.Count("ClientSocket CLOSE") == 2; }));

  const std::string secrets[] = {
      kToken, net::PercentEncode(kToken), script.gameToken, net::PercentEncode(script.gameToken), socket_->TotalUrl(),
      url};
  const auto lines = logs_.Lines();
  ASSERT_GT(lines.size(), 20u);
  for (const auto& line : lines)
    for (const std::string& secret : secrets) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

// A feature step the server decides (the Fafafa card pick) pays its win in: the step's reply and
// the next spin's balance both count it.
TEST_F(LobbySession, AFeatureStepsWinIsPaidIntoTheBalance) {
  StartServer();
  MakeSocket();
  MakeHelpers();
  ASSERT_TRUE(OpenLobby());
  std::string url;
  collector_->BrandHelper->Send_GetGameUrlRequest(
      3, net::BrandSocketHelper::SlotUrlCallback::From([&](const std::string& u) { url = u; }));
  ASSERT_TRUE(Pump([&] { return !url.empty(); }));
  bool gameOpen = false;
  socket_->ConectToGameSocket(url, net::SocketEventCallback::From([&] { gameOpen = true; }));
  ASSERT_TRUE(Pump([&] { return gameOpen; }));
  collector_->MainGameHelper->SendGameInitOver(false);
  // Sends one bet and pumps until its reply is in, so the captured local is still alive when the
  // callback writes to it. EXPECT is used because ASSERT returns void and will not compile in a
  // lambda that returns a value; a reply that did not come gives null, which callers check.
  auto bet = [&](double amount, std::vector<int32_t> conditions) {
    std::shared_ptr<BetResultData> result;
    collector_->SlotHelper->Send_Bet(
        amount, net::SlotSocketHelper::BetCallback::From([&](const std::shared_ptr<BetResultData>& r) { result = r; }),
        conditions);
    EXPECT_TRUE(Pump([&] { return result != nullptr; }));
    return result;
  };
  const auto spin = bet(1, {});
  ASSERT_TRUE(spin);
  const double before = std::stod(spin->Balance);
  // The card pick is sent as a bet of 0, so its win is the only thing that changes the balance:
  // 1000 would become 1025.
  const auto card = bet(0, {0, 1, 0});
  ASSERT_TRUE(card);
  EXPECT_EQ(card->WinMoney, "25.00");
  EXPECT_DOUBLE_EQ(std::stod(card->Balance), before + 25);
  const auto next = bet(1, {});
  ASSERT_TRUE(next);
  // The 25 must still be there after the next spin, which takes its stake of 1 and adds its own
  // win: 1000 before gives 1024 plus that win.
  EXPECT_DOUBLE_EQ(std::stod(next->Balance), before + 25 - 1 + std::stod(next->WinMoney));
}

}  // namespace
}  // namespace nettest
