// The socket helpers against the in-process server: request envelopes, callback routing,
// offline gates, the game address rewriting, pushes, the handshake orders, and registration.
#include "net_fixture.h"

#include "engine/delegate.h"
#include "framework/events/trigger_manager.h"
#include "login.pb.h"
#include "message.pb.h"
#include "proto/envelope.h"
#include "push.pb.h"
#include "rank.pb.h"
#include "shop.pb.h"

namespace nettest {
namespace {

using Script = varemo::testserver::Script;

// Tests of the socket helpers over a real loopback connection. Each test sends through a helper or
// pushes a frame from the server, polls until a visible effect appears, then checks callbacks,
// stores, logs or the requests the server received. Frames of one connection arrive in the order
// they were sent, so several tests wait for the last frame and take the earlier ones as handled.
class SocketHelpers : public NetTest {
 protected:
  // Server, connection, helpers and an open lobby.
  TestServer& Online(Script script = Script::Default()) {
    // The server comes first because MakeSocket takes the lobby address from it, and sets no
    // address when there is none.
    TestServer& server = StartServer(std::move(script));
    MakeSocket();
    // The helpers register before the lobby opens, so a reply that follows directly on login
    // already finds its listener.
    MakeHelpers();
    EXPECT_TRUE(OpenLobby());
    return server;
  }
};

// Builds a string from byte values. Taking int lets callers write values such as 0xff without a
// narrowing error, and appending one at a time keeps zero bytes that a C string literal would cut
// off.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s.push_back(static_cast<char>(c));
  return s;
}

// A helper keeps the payload of its last request, and a request without one goes out with those
// kept bytes. The payload belongs to one helper: the order sent by the shop helper does not show
// up in the rank helper's request.
TEST_F(SocketHelpers, ARequestWithoutPayloadCarriesTheHelpersPreviousPayload) {
  TestServer& server = Online();
  collector_->ShopHelper->Send_GetOrderID("gem-pack", {});
  collector_->ShopHelper->Send_DataRequest(0, {});
  collector_->RankHelper->Send_DataRequest(1, net::RankSocketHelper::ScoreCallback{});
  // The rank request was sent last, so once the server has it, both shop requests have arrived as
  // well.
  ASSERT_TRUE(Pump([&] { return server.ReceivedWith(Endpoint::Lobby, 5, 1).size() == 1; }));
  const auto order = server.ReceivedWith(Endpoint::Lobby, 7, 2);
  ASSERT_EQ(order.size(), 1u);
  lbyproto::PayoutReq req;
  ASSERT_TRUE(req.ParseFromString(order[0].payload));
  EXPECT_EQ(req.buyid(), "gem-pack");
  EXPECT_EQ(collector_->ShopHelper->BuyID(), "gem-pack");
  // The shop list request has no payload of its own: the envelope still holds the order's bytes.
  const auto list = server.ReceivedWith(Endpoint::Lobby, 7, 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].payload, order[0].payload);
  // The rank helper never sent a payload: an empty Any.
  EXPECT_EQ(server.ReceivedWith(Endpoint::Lobby, 5, 1)[0].raw, Bytes({0x08, 0x05, 0x10, 0x01, 0x1a, 0x00}));
}

// A helper holds one callback per kind of reply, and a later request replaces it. No polling
// happens between the two sends, so the second callback is in place before either reply is read.
// It is also kept after a reply, which is why it counts both.
TEST_F(SocketHelpers, TwoRequestsOfOneKindSendBothRepliesToTheSecondCallback) {
  Online();
  int first = 0;
  int second = 0;
  collector_->ShopHelper->Send_DataRequest(
      0, net::ShopSocketHelper::ShopListCallback::From([&](const auto&) { ++first; }));
  collector_->ShopHelper->Send_DataRequest(
      0, net::ShopSocketHelper::ShopListCallback::From([&](const auto&) { ++second; }));
  ASSERT_TRUE(Pump([&] { return second == 2; }));
  EXPECT_EQ(first, 0);
}

// In offline mode the rank and shop requests are dropped together with their callbacks, while the
// level selection calls back at once, without asking the server.
TEST_F(SocketHelpers, OfflineGatesDropOrCallBackAtOnce) {
  // An open lobby connection that would answer every request, with the client in offline mode:
  // only the gates keep the requests from the server and the callbacks from its replies.
  TestServer& server = Online();
  // Switched off only after the lobby is open, because the connection itself is needed for the
  // check that nothing is sent over it.
  socket_->_useServer = false;
  // Cleared so that the log checks below see nothing from the login phase.
  logs_.Clear();
  const size_t before = server.Received().size();
  int gold = 0;
  int shop = 0;
  int level = 0;
  collector_->RankHelper->Send_DataRequest(
      0, net::RankSocketHelper::GoldCallback::From([&](const std::vector<RankData>&) { ++gold; }));
  collector_->ShopHelper->Send_DataRequest(0,
                                           net::ShopSocketHelper::ShopListCallback::From([&](const auto&) { ++shop; }));
  collector_->SlotHelper->Send_SelectGameLevel(3, net::SlotSocketHelper::SelectedCallback::From([&] { ++level; }));
  // No polling has taken place since the send, so this call came from inside Send_SelectGameLevel.
  EXPECT_EQ(level, 1);
  // Replies of those kinds that arrive anyway find no callback waiting: the gates kept none.
  lbyproto::GoldRankListRes ranks;
  server.Push(Endpoint::Lobby, lbyproto::MAIN_RANK, lbyproto::RANK_GOLD, &ranks);
  lbyproto::ShopList list;
  server.Push(Endpoint::Lobby, lbyproto::MAIN_SHOP, lbyproto::SHOP_LIST, &list);
  // The shop frame was pushed second, so its log line means the rank frame has been through the
  // helpers too. Without this wait the zero counts below would prove nothing.
  ASSERT_TRUE(Pump([&] { return logs_.Contains("Main:7 (MainShop) , Sub:0"); }));
  EXPECT_EQ(gold, 0);
  EXPECT_EQ(shop, 0);
  EXPECT_EQ(server.Received().size(), before) << "an offline request reached the server";
  // Nothing went anywhere: not even a "no connection" line.
  EXPECT_FALSE(logs_.Contains("未連線"));
}

// The server hands out one game address, and the helper shapes it by the kind of request: the slot
// path gets the token percent-encoded inside the address, the fish path gets the address with the
// raw token plus the token as a second argument.
TEST_F(SocketHelpers, TheSlotAddressGetsItsTokenEncodedAndTheFishPathGetsItApart) {
  Script script = Script::Default();
  // Plus and slash are characters that percent-encoding changes (to %2B and %2F), so an encoded
  // address can be told from a raw one.
  script.gameToken = "ab+c/d";
  TestServer& server = Online(script);

  std::string slotUrl;
  collector_->BrandHelper->Send_GetGameUrlRequest(
      7, net::BrandSocketHelper::SlotUrlCallback::From([&](const std::string& u) { slotUrl = u; }));
  ASSERT_TRUE(Pump([&] { return !slotUrl.empty(); }));
  // The address handed on says fun=false although the request below asks with fun set to true.
  EXPECT_EQ(slotUrl, server.BaseUrl() + "/game?gameId=7&fun=false&token=ab%2Bc%2Fd&wallet_mechanism=seamless");

  // The request the helper filled itself, field by field; fun travels as 28 01.
  const auto sent = server.ReceivedWith(Endpoint::Lobby, 12, 0);
  ASSERT_EQ(sent.size(), 1u);
  lbyproto::GameUrlReq req;
  ASSERT_TRUE(req.ParseFromString(sent[0].payload));
  EXPECT_EQ(req.gameid(), "7");
  EXPECT_EQ(req.language(), "en");
  EXPECT_EQ(req.currency(), "scn");
  EXPECT_EQ(req.platform_currency(), "scn");
  // This is the first host address the fixture gives SystemInfo, not the account's own address
  // 10.1.2.3.
  EXPECT_EQ(req.player_ip(), "192.168.7.9");
  // The numeric user id of the account, 90210, travels as decimal text.
  EXPECT_EQ(req.player(), "90210");
  EXPECT_EQ(req.wallet_mechanism(), "seamless");
  EXPECT_EQ(req.account_type(), "player");
  EXPECT_TRUE(req.fun());
  EXPECT_NE(sent[0].payload.find(Bytes({0x28, 0x01})), std::string::npos);

  std::string fishUrl;
  std::string fishToken;
  lbyproto::GameUrlReq fishReq;
  // On this path the caller builds the request; just the game id is filled in here.
  fishReq.set_gameid("1000");
  collector_->BrandHelper->Send_DataRequest(
      fishReq, net::BrandSocketHelper::FishUrlCallback::From([&](const std::string& u, const std::string& t) {
        fishUrl = u;
        fishToken = t;
      }));
  ASSERT_TRUE(Pump([&] { return !fishUrl.empty(); }));
  EXPECT_EQ(fishUrl, server.BaseUrl() + "/game?gameId=1000&fun=false&token=ab+c/d&wallet_mechanism=seamless");
  EXPECT_EQ(fishToken, "ab+c/d");
}

// Slot and fish address requests get the same kind of reply, which does not say which one it
// answers. The helper goes by the request sent last, so with fish first and slot second both
// replies end in the slot callback and the fish callback stays silent.
TEST_F(SocketHelpers, TheLastAddressRequestDecidesTheBranchOfTheReply) {
  Online();
  int slot = 0;
  int fish = 0;
  collector_->BrandHelper->Send_DataRequest(
      lbyproto::GameUrlReq(),
      net::BrandSocketHelper::FishUrlCallback::From([&](const std::string&, const std::string&) { ++fish; }));
  collector_->BrandHelper->Send_GetGameUrlRequest(
      7, net::BrandSocketHelper::SlotUrlCallback::From([&](const std::string&) { ++slot; }));
  ASSERT_TRUE(Pump([&] { return slot == 2; }));
  EXPECT_EQ(fish, 0);
}

// Each entry of a purchase push carries an amount and a resulting balance, and the balance is
// taken over when the amount is above zero. Gold with amount 10 and balance 110 becomes 110;
// silver with amount 0 and balance 5 keeps its earlier value.
TEST_F(SocketHelpers, APurchasePushSetsOnlyTheCreditedBalancesAndAnnouncesIt) {
  TestServer& server = Online();
  int announced = 0;
  // Held in a variable because the same callback has to be handed to UnBind later.
  auto onCharge = TriggerCallBack::From([&](const std::string&, const engine::Boxed&) { ++announced; });
  TriggerManager::Bind("ChargeSuccess", onCharge, {});
  // A starting value different from the pushed 5, so that a wrongly applied silver entry would
  // show.
  Account::UpdateSilverBalance(42);
  lbyproto::ChargeSucc charge;
  charge.set_buyid("b1");
  auto* gold = charge.add_getcoins();
  gold->set_type("GCN");
  gold->set_getcoin(10);
  gold->set_balance(110);
  auto* silver = charge.add_getcoins();
  silver->set_type("scn");
  silver->set_getcoin(0);
  silver->set_balance(5);
  server.Push(Endpoint::Lobby, 11, 0, &charge);
  ASSERT_TRUE(Pump([&] { return announced == 1; }));
  TriggerManager::UnBind("ChargeSuccess", onCharge, {});
  EXPECT_DOUBLE_EQ(Account::GoldCoin(), 110);
  EXPECT_DOUBLE_EQ(Account::SilverCoin(), 42);
  EXPECT_TRUE(logs_.Contains("充值成功:[BuyID]b1  [TransactionID]"));
}

// The badge depends on both kind and state: an uncollected gift and a reward add to badge 1, a
// friend request to badge 3, and a collected gift or a mail of the default kind to none.
TEST_F(SocketHelpers, ANewMailPushAddsToTheBadgeOfItsKind) {
  TestServer& server = Online();
  struct Case {
    lbyproto::MessageKind kind;
    lbyproto::MessageState state;
    std::vector<int> badges;
  } cases[] = {
      {lbyproto::FriendGift, lbyproto::Collected, {}},     {lbyproto::FriendGift, lbyproto::DefaultState, {1}},
      {lbyproto::Reward, lbyproto::DefaultState, {1}},     {lbyproto::FriendAddRequest, lbyproto::DefaultState, {3}},
      {lbyproto::DefaultKind, lbyproto::DefaultState, {}},
  };
  for (const Case& c : cases) {
    hints_.clear();
    // The log line is written for cases without a badge as well, so its count is the signal that
    // the push was handled. Waiting on the badges would hang in the cases that expect none.
    const int before = logs_.Count("新訊息!!!");
    lbyproto::NewMessageNotify notify;
    notify.mutable_msg()->set_kind(c.kind);
    notify.mutable_msg()->set_state(c.state);
    server.Push(Endpoint::Lobby, 11, 3, &notify);
    ASSERT_TRUE(Pump([&] { return logs_.Count("新訊息!!!") == before + 1; }));
    EXPECT_EQ(hints_, c.badges) << "kind " << c.kind << " state " << c.state;
  }
}

// The callback for the player record is used up by the first reply, unlike the shop list callback,
// which stays. Storing the record does not depend on a callback, so a pushed record updates the
// account too.
TEST_F(SocketHelpers, ThePlayerRecordCallbackIsCalledOnceAndAnUnaskedRecordStillReachesTheStore) {
  TestServer& server = Online();
  int calls = 0;
  collector_->PlayerInfoHelper->Send_GetPlayerInfo(
      net::PlayerSocketHelper::PlayerMeCallback::From([&](const lbyproto::PlayerMeRes&) { ++calls; }));
  collector_->PlayerInfoHelper->Send_GetPlayerInfo();  // no callback: the pending one stays
  ASSERT_TRUE(Pump([&] { return server.ReceivedWith(Endpoint::Lobby, 6, 0).size() == 2; }));
  // Both replies must be in before the count is checked; otherwise a second call of the callback
  // could be missed.
  ASSERT_TRUE(Pump([&] { return logs_.Count("從SERVER取PlayerME") == 2; }));
  EXPECT_EQ(calls, 1);

  lbyproto::PlayerMeRes me;
  me.set_nickname("Pushed");
  me.set_goldcoin(5);
  server.Push(Endpoint::Lobby, 6, 0, &me);
  ASSERT_TRUE(Pump([&] { return Account::NickName() == "Pushed"; }));
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(Account::PlayerInfo());
  // The pushed record sets no avatar, yet the stored record still has one.
  EXPECT_EQ(Account::PlayerInfo()->avatar(), "icon_A");
}

// The mail list requests share the numbers 4 and 1, so a reply does not tell which list it holds.
// The helper remembers the kind of the last list request and calls that kind's callback: first the
// collect list, then, after a further request, the history.
TEST_F(SocketHelpers, MailListRepliesGoToTheKindOfTheLastListRequest) {
  TestServer& server = Online();
  int history = 0;
  int collect = 0;
  auto onHistory = net::MailboxSocketHelper::GetMessageCallback::From([&](const auto&) { ++history; });
  auto onCollect = net::MailboxSocketHelper::GetMessageCallback::From([&](const auto&) { ++collect; });
  collector_->MailboxHelper->Send_GetMessageSendHistory(onHistory);
  collector_->MailboxHelper->Send_GetCollectList(onCollect);
  ASSERT_TRUE(Pump([&] { return server.ReceivedWith(Endpoint::Lobby, 4, 1).size() == 2; }));
  // The same reply is pushed twice in this test; what changes between the pushes is the last
  // request.
  lbyproto::GetMessageRsp rsp;
  rsp.set_total(1);
  server.Push(Endpoint::Lobby, 4, 1, &rsp);
  ASSERT_TRUE(Pump([&] { return collect == 1; }));
  EXPECT_EQ(history, 0);

  // The three list requests, as the server read them.
  collector_->MailboxHelper->Send_GetMessageReceiveHistory(onHistory);
  ASSERT_TRUE(Pump([&] { return server.ReceivedWith(Endpoint::Lobby, 4, 1).size() == 3; }));
  const auto lists = server.ReceivedWith(Endpoint::Lobby, 4, 1);
  // One row per request in the order they were sent: send history, collect list, receive history.
  struct Expect {
    int pageSize, kind, state, type;
  } expected[] = {
      {20, lbyproto::FriendGift, 5, 0}, {10, lbyproto::DefaultKind, 0, 1}, {20, lbyproto::FriendGift, 1, 1}};
  for (std::size_t i = 0; i < 3; ++i) {
    lbyproto::GetMessageReq req;
    ASSERT_TRUE(req.ParseFromString(lists[i].payload));
    EXPECT_EQ(req.page_size(), expected[i].pageSize) << i;
    EXPECT_EQ(req.kind(), expected[i].kind) << i;
    EXPECT_EQ(req.state(), expected[i].state) << i;
    EXPECT_EQ(req.type(), expected[i].type) << i;
  }
  // The receive history was asked for last, so this identical reply now goes to the history
  // callback.
  server.Push(Endpoint::Lobby, 4, 1, &rsp);
  ASSERT_TRUE(Pump([&] { return history == 1; }));

  std::vector<std::string> friends;
  collector_->MailboxHelper->Send_GetFriendList(
      2, net::MailboxSocketHelper::FriendListCallback::From([&](const std::vector<lbyproto::Player>& list) {
        for (const auto& p : list) friends.push_back(p.nickname());
      }));
  lbyproto::GetFriendListRsp friendsRsp;
  friendsRsp.add_list()->set_nickname("Bo");
  friendsRsp.add_list()->set_nickname("Al");
  server.Push(Endpoint::Lobby, 4, 4, &friendsRsp);
  ASSERT_TRUE(Pump([&] { return !friends.empty(); }));
  // The names keep the server's order; they are not sorted.
  EXPECT_EQ(friends, (std::vector<std::string>{"Bo", "Al"}));
}

// Sub 0 is the gold list with its own callback. Subs 1 to 4 share one score callback, which
// therefore gets the sub number and the end second along with the rows, so that the receiver can
// tell the boards apart.
TEST_F(SocketHelpers, RankListsBecomeRowsAndOneCallbackServesTheFourScoreBoards) {
  TestServer& server = Online();
  std::vector<RankData> goldRows;
  std::vector<std::pair<int, int>> boards;
  std::vector<RankData> lastRows;
  collector_->RankHelper->Send_DataRequest(
      0, net::RankSocketHelper::GoldCallback::From([&](const std::vector<RankData>& rows) { goldRows = rows; }));
  auto onScore = net::RankSocketHelper::ScoreCallback::From([&](int sub, int end, const std::vector<RankData>& rows) {
    boards.emplace_back(sub, end);
    lastRows = rows;
  });
  for (uint32_t sub = 1; sub <= 4; ++sub) collector_->RankHelper->Send_DataRequest(sub, onScore);

  lbyproto::GoldRankListRes gold;
  auto* g = gold.add_list();
  g->set_rank(1);
  g->set_accountid("A1");
  g->set_score(99.5);
  g->set_nickname("Top");
  g->set_avatar("icon_C");
  server.Push(Endpoint::Lobby, 5, 0, &gold);
  // The day list has an end second but no rows: an empty board is still reported.
  lbyproto::BetRankDayListRes day;
  day.set_endsecond(3600);
  lbyproto::WinRankWeekListRes week;
  week.set_endsecond(7200);
  auto* s = week.add_list();
  s->set_rank(2);
  s->set_accountid("A2");
  s->set_score(10);
  s->set_viplvl(7);
  s->set_reward(3.5);
  s->set_nickname("Second");
  s->set_avatar("icon_D");
  server.Push(Endpoint::Lobby, 5, 1, &day);
  server.Push(Endpoint::Lobby, 5, 4, &week);
  // The gold list was pushed before both boards, so its rows are in by now.
  ASSERT_TRUE(Pump([&] { return boards.size() == 2; }));
  ASSERT_EQ(goldRows.size(), 1u);
  // The row type has its own field names: the account id lands in _gameID and the score in
  // _totalWin.
  EXPECT_EQ(goldRows[0]._gameID, "A1");
  EXPECT_EQ(goldRows[0]._rank, 1);
  EXPECT_DOUBLE_EQ(goldRows[0]._totalWin, 99.5);
  EXPECT_EQ(goldRows[0].NickName, "Top");
  EXPECT_EQ(goldRows[0].Avatar, "icon_C");
  // The gold entry was given no level, so the row shows 0.
  EXPECT_EQ(goldRows[0]._level, 0);
  EXPECT_EQ(boards, (std::vector<std::pair<int, int>>{{1, 3600}, {4, 7200}}));
  // The week list came last and replaced the empty rows of the day list.
  ASSERT_EQ(lastRows.size(), 1u);
  EXPECT_EQ(lastRows[0]._level, 7);
  EXPECT_DOUBLE_EQ(lastRows[0]._reward, 3.5);
  EXPECT_EQ(lastRows[0].NickName, "Second");
}

// A reply with a non-zero result code is logged and not passed on, and it leaves the callback
// waiting. The accepted reply that follows can therefore still be delivered.
TEST_F(SocketHelpers, ARefusedOrderIsNeverAnswered) {
  Script script = Script::Default();
  std::string error;
  varemo::testserver::ReplyRule rule;
  rule.main = 7;
  rule.sub = 2;
  varemo::testserver::ScriptedFrame refused{
      7, 2, varemo::testserver::MakeMessage("lbyproto.PayoutRsq", R"({"resCode":3})", &error)};
  varemo::testserver::ScriptedFrame accepted{
      7, 2, varemo::testserver::MakeMessage("lbyproto.PayoutRsq", R"({"orderID":"O-1"})", &error)};
  // One order request triggers both frames, the refusal first.
  rule.frames = {refused, accepted};
  script.replies.push_back(rule);
  Online(script);
  std::vector<std::string> orders;
  collector_->ShopHelper->Send_GetOrderID("gem",
                                          net::ShopSocketHelper::PayoutCallback::From(
                                              [&](const lbyproto::PayoutRsq& r) { orders.push_back(r.orderid()); }));
  ASSERT_TRUE(Pump([&] { return !orders.empty(); }));
  // A refusal passed on by mistake would appear here as an extra entry ahead of O-1.
  EXPECT_EQ(orders, std::vector<std::string>{"O-1"});
  EXPECT_TRUE(logs_.Contains("收到ORDERID CallBack: False"));
  EXPECT_TRUE(logs_.Contains("收到ORDERID CallBack: SUCCESS"));
}

// A callback made with Bound is tied to its owner. Once the owner is destroyed the helper still
// handles the reply, but the callback is not run.
TEST_F(SocketHelpers, AReplyNeverReachesAnOwnerDestroyedSinceTheRequest) {
  TestServer& server = Online();
  engine::GameObject* panel = engine::GameObject::Create("ShopPanel");
  auto* owner = panel->AddComponent<engine::Component>();
  int calls = 0;
  server.SetSilent(Endpoint::Lobby, true);  // the reply comes only once the panel is gone
  collector_->ShopHelper->Send_DataRequest(
      0, net::ShopSocketHelper::ShopListCallback::Bound(owner, [&](const lbyproto::ShopList&) { ++calls; }));
  // The callback is already stored in the helper at this point, so the destruction happens between
  // request and reply.
  engine::Destroy(panel);
  app_->Tick(0);
  lbyproto::ShopList list;
  server.Push(Endpoint::Lobby, 7, 0, &list);
  // This line shows that the reply got as far as the helper's callback step, so a count of zero
  // means the callback was skipped and not that the reply is still on its way.
  ASSERT_TRUE(Pump([&] { return logs_.Contains("收到SHOP LIST CallBack: SUCCESS"); }));
  EXPECT_EQ(calls, 0);
}

// A destroyed helper takes its own listener off the connection and leaves the other helpers'
// listeners in place.
TEST_F(SocketHelpers, DestroyingAHelperRemovesExactlyItsOwnListener) {
  TestServer& server = Online();
  EXPECT_TRUE(logs_.Contains("[SocketHelper] ShopSocketHelper Regisit (✓) "));
  engine::Destroy(collector_->ShopHelper.Get());
  app_->Tick(0);
  EXPECT_TRUE(logs_.Contains("》》》》ShopSocketHelper解註冊"));
  lbyproto::ShopList list;
  server.Push(Endpoint::Lobby, 7, 0, &list);
  // The marquee goes to a different helper and is sent after the shop list. Its arrival proves
  // that other listeners still work and that the shop frame has already passed unheard.
  lbyproto::MarqueeMsgList marquee;
  marquee.add_marquees()->set_msg("still here");
  server.Push(Endpoint::Lobby, 11, 1, &marquee);
  ASSERT_TRUE(Pump([&] { return !marquee_.empty(); }));
  EXPECT_FALSE(logs_.Contains("收到SHOP LIST CallBack"));
}

// Start and registration are separate steps: with the flag off, the helper is initialised by its
// start step but gets no frames until Regisiter is called.
TEST_F(SocketHelpers, AHelperThatDoesNotRegisterOnStartHearsNothingUntilItRegisters) {
  // Set up by hand instead of through Online, which would create a second, registered push helper
  // that hears the marquee.
  TestServer& server = StartServer();
  MakeSocket();
  engine::GameObject* object = engine::GameObject::Create("Push");
  auto* push = object->AddComponent<net::PushSocketHelper>();
  // Must be cleared before the first frame, because the start step that reads it runs there.
  push->_regisitOnStart = false;
  app_->Tick(0);
  EXPECT_TRUE(push->IsInit());
  EXPECT_FALSE(push->IsRegisited());
  ASSERT_TRUE(OpenLobby());
  lbyproto::MarqueeMsgList marquee;
  marquee.add_marquees()->set_msg("one");
  server.Push(Endpoint::Lobby, 11, 1, &marquee);
  // The connection logs each received frame whether or not a helper listens, so this shows that
  // the frame arrived and was not merely late.
  ASSERT_TRUE(Pump([&] { return logs_.Contains("[S → → → C] Main:11 (MainPush) , Sub:1"); }));
  EXPECT_TRUE(marquee_.empty());
  push->Regisiter();
  server.Push(Endpoint::Lobby, 11, 1, &marquee);
  // Exactly one line: the frame received before registration is not delivered afterwards.
  ASSERT_TRUE(Pump([&] { return marquee_.size() == 1; }));
}

// The server is told that the game is ready once two events have both happened, the sit-down and
// the end of the scene's initialisation, in either order. The later event triggers the message,
// and InitState starts the wait over.
TEST_F(SocketHelpers, InitOverBeforeSitDownSendsOnTheSitDownsConnectionWhenItArrives) {
  Script script = Script::Default();
  // Keeps the server from sending the sit-down itself, so the test decides when it arrives.
  script.sitDown = false;
  TestServer& server = Online(script);
  ASSERT_TRUE(OpenGame());
  net::MainGameSocketHelper& helper = *collector_->MainGameHelper;
  helper.SendGameInitOver(false);
  EXPECT_FALSE(helper.IsSitDown());
  // Gives a message sent too early the time to reach the server, so the empty check below means
  // something.
  Settle();
  EXPECT_TRUE(server.ReceivedWith(Endpoint::Game, 1, 2).empty());
  // The sit-down is the second event here, so its arrival sends the notice that was held back.
  server.Push(Endpoint::Game, 1, 1, nullptr);
  ASSERT_TRUE(Pump([&] { return server.ReceivedWith(Endpoint::Game, 1, 2).size() == 1; }));
  EXPECT_TRUE(logs_.Contains("》》》》場景初始化"));

  // The lobby became live again: the next entry waits for both events afresh.
  helper.InitState();
  server.Push(Endpoint::Game, 1, 1, nullptr);
  ASSERT_TRUE(Pump([&] { return helper.IsSitDown(); }));
  Settle();
  // Still the one from the first round: the earlier end of initialisation was forgotten by
  // InitState and does not count for this sit-down.
  EXPECT_EQ(server.ReceivedWith(Endpoint::Game, 1, 2).size(), 1u);
  // With the sit-down already in, this call sends the notice straight away.
  helper.SendGameInitOver(false);
  ASSERT_TRUE(Pump([&] { return server.ReceivedWith(Endpoint::Game, 1, 2).size() == 2; }));
  EXPECT_TRUE(logs_.Contains("》》》》向Server通知遊戲生成完畢"));
}

// A game frame with main number 2 is taken as the scene to resume whatever its sub number; 7
// stands in for an arbitrary one. The converted scene is kept in Result, and canLoadScnene tells
// that it is there.
TEST_F(SocketHelpers, AGameStatusOfAnySubNumberIsTheStateToResume) {
  TestServer& server = Online();
  ASSERT_TRUE(OpenGame());
  slotgameproto::GameSceneData data;
  data.set_roundid("R-9");
  server.Push(Endpoint::Game, 2, 7, &data);
  ASSERT_TRUE(Pump([&] { return collector_->MainGameHelper->canLoadScnene; }));
  ASSERT_TRUE(collector_->MainGameHelper->Result());
  EXPECT_EQ(collector_->MainGameHelper->Result()->RoundID, "R-9");
  EXPECT_TRUE(logs_.Contains("拿到了场景数据: null"));
  // No slot scene yet: the state to resume waits, the load flag is still cleared.
  collector_->MainGameHelper->InitData();
  // The fixture's slotSceneLoaded_ is still false, so there is no slot scene to hand the result
  // to.
  EXPECT_TRUE(recovered_.empty());
  EXPECT_FALSE(collector_->MainGameHelper->canLoadScnene);
}

// A listener registered directly on the connection sees a frame's numbers even when the frame has
// no payload. Kick-by-new (0, 4) is logged, but the connection stays open, no pop-up appears and
// the player is not sent back to the logo.
TEST_F(SocketHelpers, EveryFrameReachesTheListenersAndKickByNewDoesNothingElse) {
  TestServer& server = Online();
  std::vector<std::pair<uint32_t, uint32_t>> seen;
  // Kept in a variable so that the same callback can be unregistered before the locals it refers
  // to go away.
  auto listener = net::BinaryReceiveCallback::From([&](net::Connection*, uint32_t main, uint32_t sub,
                                                       const google::protobuf::Any&) { seen.emplace_back(main, sub); });
  socket_->RegisitBinaryReceive(listener);
  server.Push(Endpoint::Lobby, 0, 4, nullptr);
  ASSERT_TRUE(Pump([&] { return !seen.empty(); }));
  socket_->UnRegisitBinaryReceive(listener);
  EXPECT_EQ(seen.front(), std::make_pair(0u, 4u));
  EXPECT_TRUE(logs_.Contains("[S → → → C] Main:0 (Connect) , Sub:4"));
  EXPECT_TRUE(socket_->LobbySocket()->IsOpen());
  EXPECT_TRUE(popUps_.empty());
  EXPECT_TRUE(logoReasons_.empty());
}

// Parsing happens in two stages, first the envelope and then the payload by the helper concerned.
// The first frame fails at the envelope and the second at the payload; each costs one error line,
// and the connection goes on working.
TEST_F(SocketHelpers, MalformedFramesAndPayloadsAreLoggedOnceAndChangeNothing) {
  TestServer& server = Online();
  // The error count below must start from zero.
  logs_.Clear();
  server.PushRaw(Endpoint::Lobby, Bytes({0xff, 0xff, 0xff}));
  lbyproto::Head bad;
  // The sub number is left unset and reads as 0, so the frame is routed as a shop list and its
  // payload is parsed as one.
  bad.set_mainid(7);
  bad.mutable_msg()->set_value(Bytes({0x0a, 0x7f}));  // a string field that runs past the end
  server.PushRaw(Endpoint::Lobby, bad.SerializeAsString());
  const auto errors = [&] {
    int n = 0;
    for (const auto& l : logs_.Lines()) n += l.level == engine::log::Level::Error ? 1 : 0;
    return n;
  };
  // The payload error belongs to the second frame, so the first frame's error has been logged by
  // then.
  ASSERT_TRUE(Pump([&] { return logs_.Contains("do not parse as lbyproto.ShopList"); }));
  EXPECT_EQ(errors(), 2);
  // The envelope of the second frame parsed: its numbers are logged like every received frame's.
  EXPECT_TRUE(logs_.Contains("[S → → → C] Main:7 (MainShop) , Sub:0"));
  std::vector<std::string> items;
  // A normal request afterwards shows that both the connection and the shop helper survived the
  // bad frames.
  collector_->ShopHelper->Send_DataRequest(
      0, net::ShopSocketHelper::ShopListCallback::From(
             [&](const lbyproto::ShopList& l) { items.push_back(std::to_string(l.list_size())); }));
  ASSERT_TRUE(Pump([&] { return !items.empty(); }));
  EXPECT_EQ(items, std::vector<std::string>{"3"});
}

// The login result sets the first-login flag, while the account update identifies the player by
// the user id of the account store and not by the account id in the login result.
TEST_F(SocketHelpers, TheAccountUpdateCarriesTheUserIdAndTheLoginResultSetsFirstLogin) {
  Script script = Script::Default();
  std::string error;
  script.login = varemo::testserver::MakeMessage("lbyproto.LoginRes",
                                                 R"({"accountID":"A9","nickName":"N","isFirst":true})", &error);
  TestServer& server = Online(script);
  // Online returns as soon as the lobby is open, which can be before the login result has been
  // read.
  ASSERT_TRUE(Pump([&] { return collector_->LobbyHelper->IsFirstLogin(); }));
  // Fields that the scripted login result leaves out are printed empty.
  EXPECT_TRUE(logs_.Contains("→ → → AID:A9  NickName:N   圖片ID:   餘額:   圖片編號/URL:  是否為第一次註冊:True"));
  collector_->LobbyHelper->Send_UpdateAccount("7", "http://a/7.png", "Neo");
  // Waiting for the reply means the server has the request, so taking its first entry below is
  // valid.
  ASSERT_TRUE(Pump([&] { return logs_.Contains("→ → → 時間戳:"); }));
  lbyproto::updAccountReq req;
  ASSERT_TRUE(req.ParseFromString(server.ReceivedWith(Endpoint::Lobby, 1, 4)[0].payload));
  // 90210 comes from the fixture's account; the login result said A9.
  EXPECT_EQ(req.accountid(), "90210");
  EXPECT_EQ(req.avatarid(), "7");
  EXPECT_EQ(req.avatarurl(), "http://a/7.png");
  EXPECT_EQ(req.nickname(), "Neo");
  EXPECT_TRUE(logs_.Contains("SebdYodateAcciynt"));
}

}  // namespace
}  // namespace nettest
