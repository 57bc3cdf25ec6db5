// The local fish server's built-in table over loopback, with plain WebSocket clients: halls that
// exist and those that do not, seats for players and robots, a full table and a seat freed by a
// closed connection, the wallet and its transfer, seeded hits, bet-slip pages, silent commands
// and a connection closed on a chosen command.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/net_io.h"
#include "engine/websocket.h"
#include "tools/fish_server/fish_server.h"

namespace fishtest {
namespace {

using varemo::fishserver::FishServer;

/// One plain client of the fish server.
struct Client {
  // The callbacks are added before Connect, so no event can come before its handler. They hold
  // this, so a client must stay at one address, which the unique_ptr from Open ensures. An answer
  // that is not JSON makes parse throw.
  explicit Client(const std::string& url) {
    ws.AddOnOpen([this] { open = true; });
    ws.AddOnText([this](std::string_view t) { answers.push_back(nlohmann::json::parse(t)); });
    ws.AddOnClose([this](int, const std::string&) { closed = true; });
    ws.Connect(url);
  }
  engine::WebSocket ws;
  bool open = false, closed = false;
  std::vector<nlohmann::json> answers;
};

class FishServerTest : public ::testing::Test {
 protected:
  // The inner predicate is never true, so each round polls for its full limit of 5, and done is
  // tested between rounds, at most 400 times. It is called once more for the result, so it must be
  // free to call repeatedly.
  template <class F>
  bool Until(F done) {
    for (int i = 0; i < 400 && !done(); ++i) engine::NetIO::PollUntil([] { return false; }, 5);
    return done();
  }
  std::unique_ptr<Client> Open() {
    auto c = std::make_unique<Client>(server.Url());
    EXPECT_TRUE(Until([&] { return c->open; }));
    return c;
  }
  /// Sends one request and waits for its answer.
  nlohmann::json Ask(Client& c, const std::string& frame) {
    // The count is taken before sending, so the answer is recognised as growth of the list.
    // Requests go one at a time, since the last entry is taken as the answer.
    const std::size_t before = c.answers.size();
    c.ws.SendText(frame);
    EXPECT_TRUE(Until([&] { return c.answers.size() > before; })) << frame;
    // On a timeout a null value is returned instead of reading the back of a list that may be
    // empty.
    return c.answers.size() > before ? c.answers.back() : nlohmann::json();
  }
  // A frame is the command name followed directly by its JSON body, with nothing between them.
  static std::string Login(int hall, int user) {
    return "5Login{\"Roomtype\":" + std::to_string(hall) + ",\"UserID\":" + std::to_string(user) + "}";
  }
  FishServer server;
};

TEST_F(FishServerTest, HallsSeatsRobotsAndAFullTable) {
  // Two robots on a table of four leave two seats for players, so the third player already finds
  // it full.
  server.robots = 2;
  auto a = Open();
  auto b = Open();
  auto c = Open();
  const nlohmann::json first = Ask(*a, Login(3, 11));
  EXPECT_EQ(first["Result"], 0);
  EXPECT_EQ(first["Data"]["SeatID"], "1");
  EXPECT_EQ(first["Data"]["Pavilion"]["BetForm"], (nlohmann::json{2, 5, 10, 50, 200}));
  EXPECT_EQ(first["Data"]["Table"]["Players"].size(), 3u) << "the player and two robots";
  EXPECT_EQ(Ask(*b, Login(3, 12))["Data"]["SeatID"], "2");
  // The list is in seat order, index 0 being seat 1, and a free seat is an empty string.
  EXPECT_EQ(server.Table(3), (std::vector<std::string>{"11", "12", "robot", "robot"}));
  const nlohmann::json full = Ask(*c, Login(3, 13));
  EXPECT_EQ(full["Result"], 1);
  // A refusal sets the outer Result to 1 and carries its reason in the inner one.
  EXPECT_EQ(full["Data"]["Result"], FishServer::kTableFull);
  // Halls 6 and 0 are both refused, and the refused client can log in again on the same
  // connection.
  EXPECT_EQ(Ask(*c, Login(6, 13))["Data"]["Result"], FishServer::kNoSuchHall);
  EXPECT_EQ(Ask(*c, Login(0, 13))["Data"]["Result"], FishServer::kNoSuchHall);
  EXPECT_EQ(Ask(*c, Login(1, 13))["Data"]["SeatID"], "1") << "another hall has its own table";

  a->ws.Close();
  // The server learns of the close only through polling, and the next login needs the seat free,
  // so a timeout ends the test here.
  ASSERT_TRUE(Until([&] { return server.Table(3)[0].empty(); })) << "a closed connection frees its seat";
  EXPECT_EQ(Ask(*c, Login(3, 13))["Data"]["SeatID"], "1");
}

TEST_F(FishServerTest, TheWalletAndItsTransfer) {
  auto a = Open();
  EXPECT_EQ(Ask(*a, "9GetWallet{}")["Data"]["Credit"], 500.0);
  const nlohmann::json done = Ask(*a, "8Transfer{\"Amount\":120}");
  EXPECT_EQ(done["Data"]["Result"], 0);
  // 500 - 120 leaves 380 in the wallet, and the table credit of 1000 becomes 1120.
  EXPECT_EQ(done["Data"]["Wallet"], 380);
  EXPECT_EQ(done["Data"]["Credit"], 1120);
  EXPECT_NE(Ask(*a, "8Transfer{\"Amount\":1000}")["Data"]["Result"], 0) << "more than the wallet fails";
  // The refused transfer of 1000 must leave the 380 untouched.
  EXPECT_DOUBLE_EQ(server.wallet, 380.0);
}

TEST_F(FishServerTest, HitsFollowTheSeedAndSlipsComeInPages) {
  auto a = Open();
  // Each hit waits for its answer before the next is sent, so the order of the server's draws is
  // fixed. Odds above 0 mean a kill.
  const auto hits = [&] {
    std::vector<double> odds;
    for (int i = 0; i < 20; ++i)
      odds.push_back(Ask(*a, "3Hit{\"SeatID\":1,\"BetIndex\":1,\"BulletID\":\"b\",\"FishID\":\"f\"}")["Data"]["Odds"]);
    return odds;
  };
  server.seed = 7;
  const std::vector<double> first = hits();
  // The hits with seed 8 lie between the two compared runs, so these agree only if setting 7 again
  // restarts the sequence.
  server.seed = 8;
  hits();
  server.seed = 7;
  EXPECT_EQ(hits(), first) << "the same seed gives the same kills";
  // Two runs of twenty misses would also be equal, so at least one kill is required.
  EXPECT_GT(std::count_if(first.begin(), first.end(), [](double o) { return o > 0; }), 0);

  // The list holds twelve slips in pages of ten, counted from 1, so the second page has the
  // remaining two.
  EXPECT_EQ(Ask(*a, "8SlipList{\"StartTime\":0,\"Page\":\"1\"}")["Data"]["BetSlipList"].size(), 10u);
  EXPECT_EQ(Ask(*a, "8SlipList{\"StartTime\":0,\"Page\":\"2\"}")["Data"]["BetSlipList"].size(), 2u);
}

TEST_F(FishServerTest, SilentCommandsAndACloseOnACommand) {
  auto a = Open();
  server.silentCommands = {"9GetCredit"};
  a->ws.SendText("9GetCredit{}");
  // An absent answer cannot be waited for by a condition, so the test polls for 40 full rounds and
  // then looks.
  for (int i = 0; i < 40; ++i) engine::NetIO::PollUntil([] { return false; }, 5);
  EXPECT_TRUE(a->answers.empty());
  // An answer to another command shows that only the listed one is silent and the connection still
  // works.
  EXPECT_EQ(Ask(*a, "9TimeCheck{\"ClientTime\":5}")["Data"]["ClientTime"], 5);
  server.closeOn = {"3Bet"};
  // Sent without Ask, which would wait for an answer and fail, as the connection closes instead.
  a->ws.SendText("3Bet{}");
  ASSERT_TRUE(Until([&] { return a->closed; }));
  EXPECT_EQ(server.LiveCount(), 0);
}

}  // namespace
}  // namespace fishtest
