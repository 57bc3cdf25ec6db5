// The connection state machine on its own (a state machine, a fish connection and the player's
// table values on one object, as the room lobby's persistent object carries them): the hall bet
// forms with bad rows, the login answer's seat, the address reply's token markers, the resume
// check of the session answers, the token order, the free-login resume message, and the way back
// with and without the single connection against the local fish server.
#include <gtest/gtest.h>

#include <thread>

#include "engine/log.h"
#include "fish/lobby/player_data.h"
#include "fish/net/fish_records.h"
#include "fish/net/network.h"
#include "fish/net/zolv_socket.h"
#include "fish_fixture.h"
#include "tools/fish_server/fish_server.h"

namespace fishtest {
namespace {

using State = Network::NetworkState;

// Puts the state machine, its socket and the player's values on one object and drives them from
// two sides: direct calls on Network, and answers broadcast on the bus as if a server had sent
// them. Results are read from the fields of all three components. Writing CurrentState only places
// the machine in a state, while SetStatus also does the work of entering it, such as connecting or
// sending a login. The last test therefore uses SetStatus, with a server running.
class NetworkTest : public FishTest {
 protected:
  NetworkTest() {
    engine::GameObject* object = engine::GameObject::Create("F4_GlobalScript");
    data_ = object->AddComponent<PlayerData>();
    socket_ = object->AddComponent<ZolvSocket>();
    network_ = object->AddComponent<Network>();
    app.Tick();
  }
  // Uses the form in which the loopback test sees a real answer on the bus: the command word as
  // event name, the JSON as its text.
  void Answer(const char* command, const std::string& json) {
    TriggerManager::Broadcast(command, TriggerType::Trigger, json);
  }
  PlayerData* data_;
  ZolvSocket* socket_;
  Network* network_;
};

TEST_F(NetworkTest, BetFormsFillTheFiveHallsAndSkipBadRows) {
  testsupport::BusRecorder bus({"BetFromValue"});
  network_->SetBetForm(std::vector<fish::Array<float>>{std::vector<float>{0.5f, 5.f}, std::vector<float>{2.f, 200.f}});
  // The two rows reach halls one and two only; 2, 10 and 50 are the minimums the other halls had
  // before. Their range texts stay empty, so a minimum can exist without a text.
  EXPECT_EQ(network_->minbet, (std::array<float, 5>{0.5f, 2.f, 2.f, 10.f, 50.f}));
  EXPECT_EQ(network_->betList, (std::vector<std::string>{"0.5~5", "2~200", "", "", ""}));
  ASSERT_EQ(bus.events.size(), 1u);
  const auto* texts = bus.events[0].object.As<std::vector<std::string>>();
  ASSERT_NE(texts, nullptr);
  EXPECT_EQ(*texts, network_->betList);

  // Seven rows, an empty and a missing one: five halls at most, bad rows keep their hall's bets.
  engine::log::Capture log;
  std::vector<fish::Array<float>> rows = {std::vector<float>{1000.f, 50000.f},
                                          std::vector<float>{},
                                          std::nullopt,
                                          std::vector<float>{10.f, 1000.f},
                                          std::vector<float>{50.f, 5000.f},
                                          std::vector<float>{7.f, 8.f},
                                          std::vector<float>{9.f}};
  network_->SetBetForm(rows);
  // Row one sets 1000, rows two and three leave 2 and 2, rows four and five set 10 and 50. Hall
  // two still shows "2~200" from the first call, and thousands are shortened, so 50000 reads
  // "50K".
  EXPECT_EQ(network_->minbet, (std::array<float, 5>{1000.f, 2.f, 2.f, 10.f, 50.f}));
  EXPECT_EQ(network_->betList, (std::vector<std::string>{"1K~50K", "2~200", "", "10~1K", "50~5K"}));
  EXPECT_TRUE(log.Contains("the rows after the fifth are ignored"));
  EXPECT_EQ(log.Count("is empty; the hall keeps its bets"), 2);
}

TEST_F(NetworkTest, TheLoginAnswerFillsThePlayerAndKeepsTheSeatWhenItIsNotANumber) {
  struct Case {
    const char* seat;
    int32_t expected;
  };
  // "9" is a number and is still refused, as no such seat exists, so the check covers range as
  // well as form.
  for (const Case c : {Case{"3", 3}, Case{"x2", 1}, Case{"2.5", 1}, Case{"9", 1}, Case{"", 1}}) {
    // Both values are set again for each case, because the answer before has changed them; a seat
    // of 1 afterwards means the old seat was kept.
    data_->SeatId = 1;
    network_->CurrentState = State::ConnectToGameServer;
    engine::log::Capture log;
    Answer("5Login", std::string(R"({"Credit":123.45,"SeatID":")") + c.seat +
                         R"(","Session":"s-1","Pavilion":{"BetForm":[0.1,0.5]}})");
    EXPECT_EQ(data_->SeatId, c.expected) << c.seat;
    EXPECT_DOUBLE_EQ(data_->Credit, 123.45) << "the rest of the record is kept";
    ASSERT_TRUE(data_->pavilion_setting && data_->pavilion_setting->BetForm);
    EXPECT_EQ(network_->CurrentState, State::InGameServer);
    EXPECT_EQ(network_->Session, "s-1");
    EXPECT_EQ(socket_->session.Session, "s-1");
    // An expected 1 stands for a refused seat here. A valid case with seat "1" would wrongly ask
    // for the log line, so give the table a separate flag before adding one.
    if (c.expected == 1) EXPECT_TRUE(log.Contains("is not a seat number")) << c.seat;
  }
}

TEST_F(NetworkTest, AnErrorCodeOrUnreadableLoginAnswerLetsTheNextPickTryAgain) {
  testsupport::BusRecorder bus({"Spawn_idle_ErrorCode"});
  network_->CurrentState = State::ConnectToGameServer;
  Answer("5Login", R"({"errorcode":7})");
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"Spawn_idle_ErrorCode:T:"}));
  // The fall back matters because a pick made while already in ConnectToGameServer sends nothing,
  // so staying there would block every later login.
  EXPECT_EQ(network_->CurrentState, State::ConnectToLobby);
  network_->CurrentState = State::ConnectToGameServer;
  // Credit is text where a number is needed, so the record cannot be read. The state was set again
  // above because the first answer had already moved it.
  Answer("5Login", R"({"Credit":"lots"})");
  EXPECT_EQ(network_->CurrentState, State::ConnectToLobby);
}

TEST_F(NetworkTest, TheAddressReplyCountsOnlyWithTheTokenBetweenBothMarkers) {
  testsupport::BusRecorder bus({"ShowMsg"});
  engine::log::Capture log;
  network_->CurrentState = State::GetToken;
  // The token has to stand between "&token=" and "&wallet_mechanism". The first URL lacks the
  // second marker, the second has the two in the wrong order, the third starts its token with "?"
  // instead of "&", and the fourth has nothing between them.
  for (const char* url :
       {"ws://h/fish?gameId=1&fun=false&token=SECRET", "ws://h/fish?wallet_mechanism=s&token=SECRET",
        "ws://h/fish?token=SECRET&wallet_mechanism=seamless", "ws://h/fish?&token=&wallet_mechanism=s"}) {
    network_->GetGameUrl(url, "SECRET");
    EXPECT_TRUE(network_->waitGetGameUrl) << url;
  }
  app.Tick();
  EXPECT_EQ(network_->CurrentState, State::GetToken);
  // One message box for each of the four refused replies.
  EXPECT_EQ(bus.events.size(), 4u);
  network_->GetGameUrl("ws://127.0.0.1:1/fish?gameId=1&fun=false&token=SECRET&wallet_mechanism=seamless", "SECRET");
  EXPECT_FALSE(network_->waitGetGameUrl);
  EXPECT_EQ(network_->Token, "SECRET");
  // The capture began before the first reply, so refused and accepted URLs are both searched for
  // the token.
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("SECRET"), std::string::npos) << line.text;
}

TEST_F(NetworkTest, SessionAnswersResumeAFreeGameOnlyWithGamesLeft) {
  engine::log::Capture log;
  network_->CurrentState = State::ConnectToLobby;
  // A free game type alone is not enough: with a count of 0 the state stays in the lobby, while
  // the token and the player's name are still taken over.
  Answer("8Msession", R"({"freegameType":2,"FreeWagerCount":0,"FreeWagerRoomType":4,"Token":"T-C","PlayerID":"P7"})");
  EXPECT_FALSE(network_->IsFreeLogin);
  EXPECT_EQ(network_->CurrentState, State::ConnectToLobby);
  EXPECT_EQ(network_->GetNowToken(), "T-C") << "a lobby-entry token is preferred";
  EXPECT_EQ(data_->Name, "P7");

  // With 3 games left the hall comes from FreeWagerRoomType, so pavilion_id becomes 4 and the
  // machine goes on without a hall pick.
  Answer("8Msession", R"({"freegameType":2,"FreeWagerCount":3,"FreeWagerRoomType":4})");
  EXPECT_TRUE(network_->IsFreeLogin);
  EXPECT_EQ(data_->pavilion_id, 4);
  EXPECT_EQ(network_->CurrentState, State::ConnectToGameServer);
  EXPECT_TRUE(log.Contains(">>>> 暫時無用的 9FreeLogin"));
  EXPECT_EQ(log.Count("5Login"), 0) << "a resumed game sends no login";
}

TEST_F(NetworkTest, TheTokenOrderOfTheRequests) {
  network_->Token = "T";
  EXPECT_EQ(network_->GetNowToken(), "T");
  EXPECT_EQ(network_->GetNowTokenType(), "TOKEN");
  // Once TC is set it wins over Token, and the type name changes with it, so the two getters must
  // follow the same order.
  network_->TC = "C";
  EXPECT_EQ(network_->GetNowToken(), "C");
  EXPECT_EQ(network_->GetAnyToken(), "C");
  EXPECT_EQ(network_->GetNowTokenType(), "tc");
  // The value ends at the next "&": "token=Z&b=2" gives "Z".
  network_->OnAnalysisURL("a=1&token=Z&b=2");
  EXPECT_EQ(network_->Token, "Z");
}

TEST_F(NetworkTest, AFreeLoginAnswerFillsTheResumeMessage) {
  app.Tick();
  Answer("9FreeLogin",
         R"({"Credit":77,"SeatID":"2","freegameType":2,"Wager":1.5,"FreeWagerCount":6,"leftGoalOdds":9})");
  EXPECT_TRUE(data_->IsFreeLogin);
  EXPECT_EQ(data_->SeatId, 2);
  EXPECT_EQ(network_->CurrentState, State::InGameServer);
  // Stops the test before the pointer is dereferenced below.
  ASSERT_NE(network_->FreeExtraBonusGamemsg, nullptr);
  const ExtraBonusMsg& m = *network_->FreeExtraBonusGamemsg;
  EXPECT_EQ(m.FreeGameType, 2);
  EXPECT_EQ(m.ConnonIndex, 3);
  EXPECT_EQ(m.SeatId, 2);
  EXPECT_TRUE(m.Is_Local);
  // Wager 1.5 lands in two places, Odds here and FreeBetValue on the network. FreeWagerCount 6
  // becomes GameCount and leftGoalOdds 9 becomes GoalOdds.
  EXPECT_DOUBLE_EQ(m.Odds, 1.5);
  EXPECT_EQ(m.GameCount, 6);
  EXPECT_EQ(m.GoalOdds, 9);
  EXPECT_DOUBLE_EQ(network_->FreeBetValue, 1.5);
}

TEST_F(NetworkTest, BackToLobbyKeepsTheOneConnectionOrReconnectsWithoutALogin) {
  varemo::fishserver::FishServer server;
  // Has to be set before SetStatus, which opens the connection to this address.
  network_->GOLobbyURL = server.Url();
  network_->SetStatus(State::ConnectToLobby);
  ASSERT_TRUE(Until([&] { return socket_->IsOpen(); }));
  data_->pavilion_id = 2;
  network_->SetStatus(State::ConnectToGameServer);
  EXPECT_EQ(network_->CurrentState, State::ConnectToGameServer);
  // Repeats the pick before the answer has arrived; a second login would show up in the count of
  // received commands below.
  network_->SetStatus(State::ConnectToGameServer);
  ASSERT_TRUE(Until([&] { return network_->CurrentState == State::InGameServer; }));
  EXPECT_EQ(server.Received().size(), 1u) << "a second pick in the same state sends nothing";

  network_->SetStatus(State::BackToLobby);
  EXPECT_TRUE(socket_->IsOpen()) << "the single connection stays";
  network_->SetStatus(State::ConnectToGameServer);
  ASSERT_TRUE(Until([&] { return network_->CurrentState == State::InGameServer; }));
  // A second login has arrived while one connection is live, so the return to the lobby did not
  // block a new pick.
  EXPECT_EQ(server.Received().size(), 2u);
  EXPECT_EQ(server.LiveCount(), 1);

  network_->singleConnect = false;
  network_->SetStatus(State::BackToLobby);
  ASSERT_TRUE(Until([&] { return socket_->IsOpen(); }));
  // Lets the server notice that the old connection has gone; until then it may count two. The
  // check below gives the verdict.
  Until([&] { return server.LiveCount() == 1; });
  EXPECT_EQ(server.LiveCount(), 1) << "the old connection went, a new one opened";
  // The server's record spans both connections, so an unchanged total of 2 proves that
  // reconnecting sent no login.
  EXPECT_EQ(server.Received().size(), 2u) << "no login on the new connection";
}

}  // namespace
}  // namespace fishtest
