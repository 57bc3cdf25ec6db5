// The fish game in the whole client (real registration, composition and shipped scenes) against
// the local lobby server and the local fish server over loopback: the road from the casino lobby
// into the room lobby, the state machine from None to InGameServer, the table reached after the
// "5Login" answer, a refused login and its retry, answers held during the table load and
// delivered in arrival order, and the way back to the room lobby and to the casino lobby.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "brand.pb.h"
#include "engine/time.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/text.h"
#include "fish/fish_launch.h"
#include "fish/lobby/lobby_logic.h"
#include "fish/lobby/player_data.h"
#include "fish/lobby/transfer_gold.h"
#include "fish/net/network.h"
#include "fish/net/zolv_socket.h"
#include "fish/table/table_arrival.h"
#include "framework/account/player_account_data.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/game_states.h"
#include "framework/flow/loading_control.h"
#include "framework/localisation/language.h"
#include "lobby/hub/ui_coin_select.h"
#include "support/bus_recorder.h"
#include "support/in_process_client.h"
#include "tools/fish_server/fish_server.h"

namespace fishtest {
namespace {

using State = Network::NetworkState;
// The text mixes letter case and holds a "+", and GetNowToken and the login's Token are compared
// with it exactly, so reading it out of the game URL's query must change neither.
constexpr const char* kGameToken = "fIsH-T0ken+42";

// Holds the local fish server beside the client the base class runs. A test calls GoOnlineWithFish
// first and then EnterRoomLobbyOnline, or boots by itself when it needs to record what happens on
// the way in.
class FishClientTest : public clienttest::InProcessClient {
 protected:
  // The arrival counter is static and would carry over from one test to the next in the same
  // process. The waits compare it with an exact number, so it has to start at zero.
  FishClientTest() {
    FishTableArrival::reached = 0;
    // The account as a fresh process has it: a currency an earlier client chose is not this one's.
    Zolv::Varemo::DataStructure::PlayerAccountData::ResetForTests();
  }
  // The client is taken down while its server still exists. Left to the default order, fish_ would
  // go first, because members of a derived class are destroyed before those of its base, and the
  // client would see a lost connection during its own teardown.
  ~FishClientTest() override {
    app.reset();
    fish_.reset();
  }

  /// Online: the lobby server's game-address reply names the local fish server.
  void GoOnlineWithFish() {
    // The server has to run before the script is built, since its address goes into the scripted
    // reply.
    fish_ = std::make_unique<varemo::fishserver::FishServer>();
    varemo::testserver::Script script = varemo::testserver::Script::Default();
    auto reply = std::make_shared<lbyproto::GameUrlResp>();
    reply->set_gameurl(fish_->Url() + "?gameId=1001012010&fun=true&token=" + kGameToken + "&wallet_mechanism=seamless");
    script.replies.push_back(varemo::testserver::ReplyRule{12, 0, {varemo::testserver::ScriptedFrame{12, 0, reply}}});
    GoOnline(std::move(script));
  }
  /// From the casino lobby into the room lobby, up to the open fish connection.
  void EnterRoomLobbyOnline() {
    BootToLobby();
    fish::EnterFishGame();
    // The condition is polled from before the fish objects exist, hence the null checks ahead of
    // each use. State and socket are both asked for: a test that picks a hall next needs the state
    // machine in ConnectToLobby and a connection that can carry the login.
    ASSERT_TRUE(RunUntil(
        [] {
          return Network::Instance() != nullptr && Network::Instance()->CurrentState == State::ConnectToLobby &&
                 ZolvSocket::Instance() != nullptr && ZolvSocket::Instance()->IsOpen();
        },
        20))
        << "the fish connection did not open";
  }
  // The counter runs on through the whole test, so n is the total number of arrivals and not those
  // since the last call: a test that visits two tables waits for 1 and then for 2. The match is
  // exact, so one arrival too many also fails the wait.
  bool RunUntilTable(int n, double seconds = 20) {
    return RunUntil([n] { return FishTableArrival::reached == n; }, seconds);
  }
  // Counts what the present server object received, refused logins included. A server put in its
  // place starts again from zero.
  int Logins() const {
    int n = 0;
    for (const auto& r : fish_->Received()) n += r.command == "5Login";
    return n;
  }

  // A test may reset and replace it while the client runs, to play a server that dies and comes
  // back.
  std::unique_ptr<varemo::fishserver::FishServer> fish_;
};

TEST_F(FishClientTest, FromTheCasinoLobbyToATableOnline) {
  GoOnlineWithFish();
  // The recorder has to exist before the boot, because the mask opens and closes while the
  // connection is still being made. An entry reads name, T for a trigger, then the text, as in
  // "ChangeGameScene:T:Fish_Table".
  testsupport::BusRecorder bus({"ShowLoadingPage", "ChangeGameScene", "OpenMask"});
  BootToLobby();
  fish::EnterFishGame();
  ASSERT_TRUE(RunUntil([] { return Network::Instance() != nullptr; }, 10));
  Network* network = Network::Instance();
  EXPECT_TRUE(FishGameState::IsInGame);
  ASSERT_TRUE(RunUntil([&] { return ZolvSocket::Instance() && ZolvSocket::Instance()->IsOpen(); }, 20));
  EXPECT_EQ(network->CurrentState, State::ConnectToLobby);
  EXPECT_EQ(network->GetNowToken(), kGameToken);
  EXPECT_TRUE(log.Contains(">>> ConnectedLobby"));
  const auto tape = bus.Tape();
  const auto opened = std::find(tape.begin(), tape.end(), "OpenMask:T:");
  ASSERT_NE(opened, tape.end()) << "the mask opens while the connection opens";
  // The search starts at the opening entry, so a closing one recorded earlier does not count.
  EXPECT_NE(std::find(opened, tape.end(), "OpenMask:U:"), tape.end()) << "the mask closes once it is open";

  // Emptied so that entries 0 and 1 below are the first two events after the hall is picked.
  bus.events.clear();
  TriggerManager::Broadcast("SelectRoom", TriggerType::Trigger, "3");
  // No frame runs between the broadcast and this check, so the state must change inside the
  // broadcast itself. The login answer cannot have been handled yet, which gives the empty tape
  // below its meaning.
  EXPECT_EQ(network->CurrentState, State::ConnectToGameServer);
  // No table before the answer: the scene change waits for InGameServer.
  EXPECT_TRUE(bus.Tape().empty());
  ASSERT_TRUE(RunUntilTable(1)) << "the table was not reached";
  EXPECT_EQ(network->CurrentState, State::InGameServer);
  ASSERT_GE(bus.Tape().size(), 2u);
  EXPECT_EQ(bus.Tape()[0], "ShowLoadingPage:T:3");
  EXPECT_EQ(bus.Tape()[1], "ChangeGameScene:T:Fish_Table");

  ASSERT_EQ(Logins(), 1);
  const auto& login = fish_->Received()[0];
  EXPECT_EQ(login.record.value("Roomtype", 0), 3);
  EXPECT_EQ(login.record.value("Token", ""), kGameToken);
  PlayerData* data = PlayerData::Instance();
  ASSERT_NE(data, nullptr);
  EXPECT_DOUBLE_EQ(data->Credit, 1000.0);
  EXPECT_EQ(data->SeatId, 1);
  EXPECT_EQ(data->pavilion_id, 3);
  // Both pointers are checked with an ASSERT because the next line dereferences them.
  ASSERT_TRUE(data->pavilion_setting && data->pavilion_setting->BetForm);
  EXPECT_FALSE(data->pavilion_setting->BetForm->empty());
  EXPECT_EQ(network->Session, "fish-session");
  EXPECT_TRUE(log.Contains("[FishTable] table reached: hall 3, seat 1, credit 1,000.00 (online)"));
  // Goes through the whole log, from boot to table: neither the game token nor the session id may
  // be written to it, whichever part of the client logs the line.
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find(kGameToken), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("fish-session"), std::string::npos) << line.text;
  }
}

TEST_F(FishClientTest, BackInFrontWithTheFishConnectionLostGoesBackToTheLogo) {
  GoOnlineWithFish();
  EnterRoomLobbyOnline();
  // Entries into the logo state are counted by their log line. The test compares with the count
  // taken before, since the boot may have logged some already.
  const auto logoEntries = [this] { return log.Count("[GameFlow] → LogoState"); };
  const int before = logoEntries();
  app->SetFocused(false);
  app->SetFocused(true);
  // The condition is never true, so this simply runs the client for one second, long enough for a
  // wrong return to the logo to show. The result is of no interest.
  RunUntil([] { return false; }, 1);
  EXPECT_EQ(logoEntries(), before) << "the fish connection is open: the client stays in the game";
  fish_->Close();
  // The client has to notice the loss before it comes back to the front; otherwise the check made
  // on focus could still find the connection open.
  ASSERT_TRUE(RunUntil([] { return ZolvSocket::Instance() == nullptr || !ZolvSocket::Instance()->IsOpen(); }, 10));
  app->SetFocused(false);
  app->SetFocused(true);
  EXPECT_TRUE(RunUntil([&] { return logoEntries() == before + 1; }, 5))
      << "the lobby connection asks the fish game whether its connection is open, and finds it lost";
}

// The refusal is set per command on the server, so the same pick fails the first time and succeeds
// once the entry is cleared, all on one client.
TEST_F(FishClientTest, ARefusedLoginShowsItsBoxesAndAFurtherPickLogsInAgain) {
  GoOnlineWithFish();
  EnterRoomLobbyOnline();
  testsupport::BusRecorder bus({"ShowMsg", "Trigger_NormalShot", "ChangeGameScene"});
  fish_->refusals["5Login"] = 404;
  TriggerManager::Broadcast("SelectRoom", TriggerType::Trigger, "2");
  ASSERT_TRUE(RunUntil([&] { return bus.Tape().size() >= 3; }, 10));
  // Comparing the whole tape checks the order of the boxes and also that no ChangeGameScene was
  // sent.
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"Trigger_NormalShot:T:", "ShowMsg:T:MessageBox_Error15",
                                                  "ShowMsg:T:MessageBox_Error400"}));
  // The result is dropped because the next line checks the state and gives the message. The
  // further second after it leaves time for a table load started by mistake to show.
  RunUntil([] { return Network::Instance()->CurrentState == State::ConnectToLobby; }, 2);
  EXPECT_EQ(Network::Instance()->CurrentState, State::ConnectToLobby) << "the refused login does not stick";
  RunFor(1);
  EXPECT_EQ(FishTableArrival::reached, 0);

  fish_->refusals.clear();
  TriggerManager::Broadcast("SelectRoom", TriggerType::Trigger, "2");
  ASSERT_TRUE(RunUntilTable(1));
  // The refused login counts too: one refused and one accepted make 2.
  EXPECT_EQ(Logins(), 2);
  EXPECT_EQ(PlayerData::Instance()->pavilion_id, 2);
}

TEST_F(FishClientTest, AnswersHeldDuringTheTableLoadArriveAfterItInArrivalOrder) {
  GoOnlineWithFish();
  EnterRoomLobbyOnline();
  std::vector<std::string> order;
  std::vector<bool> loaded;
  // The id is captured by value because it is a parameter and gone when record returns; the two
  // lists belong to the test and are captured by reference. Each delivery notes its id and whether
  // the load was done at that moment.
  auto record = [&](const char* id) {
    TriggerManager::Bind(id, TriggerCallBack::From([&, id](const std::string&, const engine::Boxed&) {
                           order.push_back(id);
                           loaded.push_back(LoadingControl::IsDone);
                         }),
                         {});
  };
  record("9GetCredit");
  record("9TimeCheck");
  record("8SlipList");
  TriggerManager::Broadcast("SelectRoom", TriggerType::Trigger, "1");
  // The answers may be pushed only once the load is running. Sent earlier, they could be delivered
  // straight away and the test would not see them held.
  ASSERT_TRUE(RunUntil([] { return !LoadingControl::IsDone; }, 10)) << "the table load did not start";
  // The arrival order differs from the order in which the handlers were bound above, where
  // 9GetCredit came first, so delivery in binding order would fail the comparison.
  fish_->Push(varemo::fishserver::Envelope("9TimeCheck", {{"ClientTime", 10}, {"ServerTime", 13}}));
  fish_->Push(varemo::fishserver::Envelope("9GetCredit", {{"Credit", 900.5}}));
  fish_->Push(varemo::fishserver::Envelope("8SlipList", {{"BetSlipList", nullptr}}));
  RunFor(0.2);
  EXPECT_TRUE(order.empty()) << "nothing is delivered while the table loads";
  ASSERT_TRUE(RunUntilTable(1));
  ASSERT_TRUE(RunUntil([&] { return order.size() == 3; }, 5));
  EXPECT_EQ(order, (std::vector<std::string>{"9TimeCheck", "9GetCredit", "8SlipList"}));
  EXPECT_EQ(loaded, (std::vector<bool>{true, true, true}));
  RunFor(0.1);
  // Delivered answers must also leave the queue, or they could be handed out again.
  EXPECT_EQ(ZolvSocket::Instance()->HeldAnswers(), 0u);
}

TEST_F(FishClientTest, BackToTheRoomLobbyOnTheOneConnectionAndBackToTheCasinoLobby) {
  GoOnlineWithFish();
  EnterRoomLobbyOnline();
  TriggerManager::Broadcast("SelectRoom", TriggerType::Trigger, "4");
  ASSERT_TRUE(RunUntilTable(1));
  // Both addresses are kept to prove later that the same objects, and not equal new ones, survive
  // the scene change.
  Network* network = Network::Instance();
  ZolvSocket* socket = ZolvSocket::Instance();

  engine::FindObjectOfType<FishTableArrival>()->LeaveTable();
  EXPECT_EQ(network->CurrentState, State::BackToLobby);
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<LobbyLogic>() != nullptr; }, 10));
  // Gives an unwanted reconnect time to happen before identity, state and connection count are
  // checked.
  RunFor(0.5);
  EXPECT_EQ(Network::Instance(), network) << "the state machine outlives the scene changes";
  EXPECT_EQ(ZolvSocket::Instance(), socket);
  EXPECT_EQ(network->CurrentState, State::BackToLobby) << "no new token, no new connection";
  EXPECT_EQ(fish_->LiveCount(), 1);

  TriggerManager::Broadcast("SelectRoom", TriggerType::Trigger, "5");
  // The second arrival of this test, so the running total is 2.
  ASSERT_TRUE(RunUntilTable(2));
  EXPECT_EQ(Logins(), 2);
  EXPECT_EQ(fish_->LiveCount(), 1) << "the second login went on the same connection";

  engine::FindObjectOfType<FishTableArrival>()->LeaveTable();
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<LobbyLogic>() != nullptr; }, 10));
  RunFor(0.5);
  const int before = lobbies;
  engine::FindObjectOfType<LobbyLogic>()->BackToCasinoLobby();
  ASSERT_TRUE(RunUntil([&] { return lobbies == before + 1; }, 10)) << "the flow did not return to the lobby";
  EXPECT_FALSE(FishGameState::IsInGame);
  EXPECT_EQ(Network::Instance(), nullptr);
  EXPECT_EQ(ZolvSocket::Instance(), nullptr);
  // The server notices the closed connection a little after the client drops it, so this is waited
  // for.
  ASSERT_TRUE(RunUntil([&] { return fish_->LiveCount() == 0; }, 5));
  RunFor(3);
  // Instance() being null shows only that the pointer was cleared; this search shows that no such
  // object is left in the world.
  EXPECT_EQ(engine::FindObjectOfType<Network>(), nullptr) << "the persistent fish object is gone";
  EXPECT_NE(engine::World::Current().FindScene("Lobby"), nullptr);

  // The fish game can be entered again: a new state machine and a new connection.
  fish::EnterFishGame();
  ASSERT_TRUE(RunUntil([] { return ZolvSocket::Instance() != nullptr && ZolvSocket::Instance()->IsOpen(); }, 20));
  EXPECT_TRUE(FishGameState::IsInGame);
  ASSERT_NE(Network::Instance(), nullptr);
  EXPECT_EQ(Network::Instance()->CurrentState, State::ConnectToLobby);
  // Exactly one: entering again must not leave two state machines side by side.
  EXPECT_EQ(engine::FindObjectsOfType<Network>().size(), 1u);
}

TEST_F(FishClientTest, AfterTheFishServerDiesAtATableThePlayerClicksBackToATable) {
  GoOnlineWithFish();
  EnterRoomLobbyOnline();
  // Waits until the target has a point on screen, since scenes and panels appear some frames after
  // the click that opens them, then lets things settle for 0.2 s before clicking.
  const auto click = [this](const std::string& path) {
    ASSERT_TRUE(RunUntil([&] { return engine::ui::PointerInput::ScreenPointOf(path).has_value(); }, 10)) << path;
    RunFor(0.2);
    engine::ui::PointerInput::ClickOn(path);
  };
  click("RoomLobby/Halls/Hall3");
  ASSERT_TRUE(RunUntilTable(1));
  RunFor(1);

  // The server dies with the player at the table and comes back on the same address.
  const std::string url = fish_->Url();
  const auto port = static_cast<unsigned short>(std::stoi(url.substr(url.rfind(':') + 1)));
  fish_.reset();
  ASSERT_TRUE(RunUntil([] { return !ZolvSocket::Instance()->HasConnection(); }, 10));
  fish_ = std::make_unique<varemo::fishserver::FishServer>(port);

  // The pop-up above the table tells the loss; its button leads to the room lobby.
  const std::string popUp = "DialogCanvas/PopUpPanel/Panel";
  ASSERT_TRUE(RunUntil([&] { return engine::ui::PointerInput::ScreenPointOf(popUp).has_value(); }, 5));
  engine::GameObject* info = engine::Find(popUp + "/Info");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetComponent<engine::ui::Text>()->text(),
            "The connection to the game was lost. Please return to the lobby.")
      << "the pop-up speaks the player's language at the table too";
  click(popUp + "/Button");
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<LobbyLogic>() != nullptr; }, 10))
      << "the pop-up's button did not reach the room lobby";
  // Its back button leads to the casino lobby; the fish tile opens the fish game again, on a new
  // connection, and a hall leads to a table.
  const int before = lobbies;
  click("RoomLobby/Back");
  ASSERT_TRUE(RunUntil([&] { return lobbies == before + 1 && !FishGameState::IsInGame; }, 10));
  click("LobbyCanvas/GameList/Tiles/GameSelect_Fish");
  ASSERT_TRUE(RunUntil([] { return UICoinSelect::Instance.Get() && UICoinSelect::Instance.Get()->IsOpen(); }, 5));
  click("CoinSelect/Panel/Gold");
  click("CoinSelect/Panel/Confirm");
  ASSERT_TRUE(RunUntil([] { return ZolvSocket::Instance() != nullptr && ZolvSocket::Instance()->IsOpen(); }, 20))
      << "the fish game did not connect again";
  click("RoomLobby/Halls/Hall2");
  // The counter lives in the client and so runs on past the server's restart, unlike Logins, which
  // starts afresh with the new server.
  ASSERT_TRUE(RunUntilTable(2)) << "the player did not get back to a table";
  EXPECT_EQ(Logins(), 1) << "the new server took the login";
  EXPECT_EQ(PlayerData::Instance()->pavilion_id, 2);
  // The back key leaves the table as its leave button does.
  RunFor(0.5);
  engine::ui::Input::PressBack();
  EXPECT_TRUE(RunUntil([] { return engine::FindObjectOfType<LobbyLogic>() != nullptr; }, 10))
      << "the back key did not reach the room lobby";
}

TEST_F(FishClientTest, OnlineTheBalanceIsTheAccountsSilverInWhite) {
  GoOnlineWithFish();
  EnterRoomLobbyOnline();
  ASSERT_TRUE(RunUntil(
      [] {
        engine::GameObject* o = engine::Find("RoomLobby/Balance/GoldNumber");
        return o && o->GetComponent<engine::ui::Text>()->text() == "500.00";
      },
      5))
      << "the silver balance of the player record is shown";
  const engine::Color white{1, 1, 1, 1};
  EXPECT_EQ(engine::Find("RoomLobby/Balance/GoldNumber")->GetComponent<engine::ui::Text>()->color, white);
  EXPECT_EQ(engine::Find("RoomLobby/Balance/GoldSymbol")->GetComponent<engine::ui::Text>()->color, white);
}

// The server starts this by itself: no hall is picked and no login is sent, and the log line at
// the end accordingly names hall -1.
TEST_F(FishClientTest, AFreeLoginLoadsTheTableFiveSecondsLaterEvenWhenTheTourIsStopped) {
  GoOnlineWithFish();
  EnterRoomLobbyOnline();
  testsupport::BusRecorder bus({"ShowMsg", "ChangeGameScene"});
  fish_->Push(varemo::fishserver::Envelope(
      "9FreeLogin", {{"Credit", 321.0}, {"SeatID", "2"}, {"freegameType", 2}, {"Wager", 1.0}, {"FreeWagerCount", 4}}));
  ASSERT_TRUE(RunUntil([&] { return !bus.Tape().empty(); }, 5));
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"ShowMsg:T:ShowWait"}));
  const double shown = engine::Time::time;
  RunFor(1);
  // Sent one second into the wait. If it cancelled the load, the scene change would not come; if
  // it restarted the wait, the change would come about 6 s after the box and miss the 5.0 ± 0.2
  // below.
  TriggerManager::Broadcast("StopTour", TriggerType::Trigger, "0");
  EXPECT_TRUE(engine::FindObjectOfType<LobbyLogic>()->FreeLoginPending()) << "stopping the tour keeps the load";
  ASSERT_TRUE(RunUntil([&] { return bus.Tape().size() == 2; }, 8));
  EXPECT_EQ(bus.Tape()[1], "ChangeGameScene:T:Fish_Table");
  EXPECT_NEAR(engine::Time::time - shown, 5.0, 0.2);
  ASSERT_TRUE(RunUntilTable(1));
  EXPECT_EQ(PlayerData::Instance()->SeatId, 2);
  EXPECT_TRUE(log.Contains("[FishTable] table reached: hall -1, seat 2, credit 321.00 (online)"));
}

TEST_F(FishClientTest, TheFishServersLanguageGoesToTheLanguageServiceWheneverItNamesOne) {
  GoOnlineWithFish();
  EnterRoomLobbyOnline();
  testsupport::BusRecorder bus({"ChangeLanguage"});
  // Read from the service, so the test holds whatever language the client started in.
  const std::string shown = Language::Instance()->GetCurrentLang();
  // The credit serves as a marker: once the label reads 12.50 the message has been handled, and an
  // empty tape then means that the blank language was ignored and not that the message is still on
  // its way.
  fish_->Push(varemo::fishserver::Envelope("8Msession", {{"Credit", 12.5}, {"Language", ""}, {"CurrencySymbol", "$"}}));
  ASSERT_TRUE(RunUntil(
      [] { return engine::Find("RoomLobby/Balance/GoldNumber")->GetComponent<engine::ui::Text>()->text() == "12.50"; },
      5));
  EXPECT_TRUE(bus.Tape().empty()) << "a blank language changes nothing";
  fish_->Push(
      varemo::fishserver::Envelope("8Msession", {{"Credit", 12.5}, {"Language", shown}, {"CurrencySymbol", "$"}}));
  ASSERT_TRUE(RunUntil([&] { return !bus.Tape().empty(); }, 5));
  EXPECT_EQ(bus.Tape().front(), "ChangeLanguage:T:" + shown) << "even the language shown is passed on";
}

TEST_F(FishClientTest, TheWalletPanelReadsTheWalletRaisesSmallAmountsToTheMinimumAndTransfers) {
  GoOnlineWithFish();
  EnterRoomLobbyOnline();
  TransferGold* panel = engine::FindObjectOfType<TransferGold>();
  ASSERT_NE(panel, nullptr);
  const auto label = [](const char* path) { return engine::Find(path)->GetComponent<engine::ui::Text>()->text(); };
  // Set by hand because no login has chosen a hall; it has to be in place before the panel opens,
  // as mingold is checked straight after that.
  PlayerData::Instance()->pavilion_id = 1;  // minimum bet 0.1: at least 2 to transfer
  panel->OpenTransfer();
  EXPECT_TRUE(panel->Shown());
  EXPECT_FLOAT_EQ(panel->mingold, 2.f);
  ASSERT_TRUE(RunUntil([&] { return panel->walletvalue == 500.f; }, 5)) << "the wallet answer is read";
  EXPECT_EQ(label("RoomLobby/Wallet/Panel/AccountGold"), "500.00");
  // Collects copies of the records received for one command, in order of arrival, so back() below
  // is the latest request.
  const auto received = [&](const char* command) {
    std::vector<nlohmann::json> out;
    for (const auto& r : fish_->Received())
      if (r.command == command) out.push_back(r.record);
    return out;
  };
  const std::vector<nlohmann::json> wallets = received("9GetWallet");
  ASSERT_FALSE(wallets.empty());
  EXPECT_EQ(wallets.back().value("CasinoID", std::string()), "1001012010") << "the started client names its casino";

  panel->Ontrans_GoldNum->SetText("1.5");
  panel->OnTransferGoldconfirm();
  // Checked before any frame runs, so this is the panel's state while the answer is outstanding;
  // it becomes 5 when the answer reports success.
  EXPECT_EQ(panel->type, 6);
  EXPECT_TRUE(engine::Find("RoomLobby/Wallet/Panel/Loading") != nullptr);
  ASSERT_TRUE(RunUntil([&] { return received("8Transfer").size() == 1; }, 5));
  const nlohmann::json transfer = received("8Transfer").front();
  EXPECT_EQ(transfer.value("Amount", 0.0), 2.0) << "raised to the hall's minimum";
  EXPECT_EQ(transfer.value("CasinoID", std::string()), "1001012010");
  EXPECT_TRUE(transfer.contains("ClientIP") && transfer["ClientIP"].is_null());
  ASSERT_TRUE(RunUntil([&] { return panel->type == 5; }, 5)) << "the transfer answer shows success";
  ASSERT_TRUE(RunUntil([&] { return !panel->Shown(); }, 5));
  // The server's own balance: 500 less the raised amount of 2, not less the 1.5 typed.
  EXPECT_DOUBLE_EQ(fish_->wallet, 498.0);

  // Without a connection the panel says so instead of showing progress.
  fish_->Close();
  ASSERT_TRUE(RunUntil([] { return !ZolvSocket::Instance()->HasConnection(); }, 5));
  panel->OpenTransfer();
  // No wallet answer can come without a connection, so a balance is put in by hand. With 100
  // available and 5 above the minimum of 2, the amount itself gives no reason to refuse, and the
  // missing connection is what the panel must report.
  panel->walletvalue = 100;
  panel->Ontrans_GoldNum->SetText("5");
  panel->OnTransferGoldconfirm();
  EXPECT_EQ(panel->type, 1);
  EXPECT_EQ(label("RoomLobby/Wallet/Panel/Hint"),
            "There is no connection to the fish server: nothing was transferred.");
}

}  // namespace
}  // namespace fishtest
