// Absurd values from the local servers, each in a reply or push that carries it: not a number,
// negative, empty, 1e400, 2^63, a 1 MB text and a 100,000-element list. The shipped client takes
// each as a player's client must: the connection goes on reading (a message behind it arrives),
// the shown amount keeps its last good value, and the log gets one line for it, cut to a sane
// length.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "brand.pb.h"
#include "engine/log.h"
#include "engine/log_cut.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "fish/fish_launch.h"
#include "fish/lobby/lobby_logic.h"
#include "fish/lobby/player_data.h"
#include "fish/net/network.h"
#include "fish/net/zolv_socket.h"
#include "fish/table/game_logic.h"
#include "fish/table/player_seat.h"
#include "fish/table/table_arrival.h"
#include "framework/flow/game_states.h"
#include "lobby/launch_client.h"
#include "push.pb.h"
#include "slotgameproto.pb.h"
#include "tools/fish_server/fish_server.h"
#include "tools/lobby_server/test_server.h"

namespace {

using launchtest::Endpoint;
using Zolv::Varemo::DataStructure::PlayerAccountData;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTwoTo63 = 9223372036854775808.0;
const std::string kMegabyte(1 << 20, 'x');
constexpr int kLongList = 100'000;

// Longest line the log may hold: the cut length and the note of what was cut.
constexpr size_t kLongestLine = engine::log::kMaxLineBytes + 64;

class AbsurdValuesTest : public launchtest::LaunchClient {
 protected:
  ~AbsurdValuesTest() override {
    app.reset();
    fish_.reset();
    // These runs end inside a game: the next client in this process starts in none.
    SlotGameState::IsInGame = false;
    FishGameState::IsInGame = false;
  }

  // The warning and error lines since `from`, each checked against the longest line allowed.
  std::vector<std::string> ComplaintsSince(size_t from) {
    std::vector<std::string> out;
    const std::vector<engine::log::Line> lines = log.Lines();
    for (size_t i = from; i < lines.size(); ++i) {
      EXPECT_LE(lines[i].text.size(), kLongestLine) << lines[i].text.substr(0, 200);
      if (lines[i].level != engine::log::Level::Info) out.push_back(lines[i].text.substr(0, 200));
    }
    return out;
  }
  size_t LogSize() const { return log.Lines().size(); }
  int CountSince(size_t from, std::string_view needle) const {
    const std::vector<engine::log::Line> lines = log.Lines();
    int n = 0;
    for (size_t i = from; i < lines.size(); ++i) n += lines[i].text.find(needle) != std::string::npos;
    return n;
  }

  std::unique_ptr<varemo::fishserver::FishServer> fish_;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "\n  " + line;
  return out;
}

TEST_F(AbsurdValuesTest, TheLobbyConnectionReadsOnPastEachAbsurdValue) {
  BootOnline();
  struct Case {
    const char* name;
    std::function<void(varemo::testserver::TestServer&)> send;
    const char* line;  // what its one line says
    bool refused;      // that line is a warning or an error
  };
  const auto balance = [](double value) {
    return [value](varemo::testserver::TestServer& server) {
      lbyproto::ChargeSucc charge;
      charge.set_buyid("b1");
      auto* coin = charge.add_getcoins();
      coin->set_type("GCN");
      coin->set_getcoin(10);
      coin->set_balance(value);
      server.Push(Endpoint::Lobby, 11, 0, &charge);
    };
  };
  const auto marquees = [](int count, const std::string& text) {
    return [count, text](varemo::testserver::TestServer& server) {
      lbyproto::MarqueeMsgList list;
      for (int i = 0; i < count; ++i) list.add_marquees()->set_msg(text);
      server.Push(Endpoint::Lobby, 11, 1, &list);
    };
  };
  const std::vector<Case> cases = {
      {"not a number", balance(kNaN), "gold balance of nan is refused", true},
      {"negative", balance(-1), "gold balance of -1 is refused", true},
      {"1e400", balance(std::numeric_limits<double>::infinity()), "gold balance of inf is refused", true},
      {"2^63", balance(kTwoTo63), "gold balance of 9.223372036854776e+18 is refused", true},
      {"empty marquee", marquees(1, ""), "跑馬燈訊息:", false},
      {"1 MB marquee", marquees(1, kMegabyte), "跑馬燈訊息:xxx", false},
      {"100,000 marquees", marquees(kLongList, "Jackpot!"), "more than 10000 list entries", true},
  };
  double good = PlayerAccountData::GoldCoin();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t from = LogSize();
    c.send(*server);
    RunFor(0.5);
    EXPECT_DOUBLE_EQ(PlayerAccountData::GoldCoin(), good) << "the shown balance keeps its last good value";
    const std::vector<std::string> complaints = ComplaintsSince(from);
    EXPECT_EQ(complaints.size(), c.refused ? 1u : 0u) << Joined(complaints);
    EXPECT_EQ(CountSince(from, c.line), 1);
    // A good balance behind it shows that the connection still reads.
    good += 1;
    balance(good)(*server);
    ASSERT_TRUE(RunUntil([&] { return PlayerAccountData::GoldCoin() == good; }, 5)) << "the push behind it arrived";
    EXPECT_EQ(server->LiveCount(Endpoint::Lobby), 1);
  }
}

}  // namespace
namespace {

// A losing spin of machine 111 with `balance` as its balance text.
slotgameproto::SCPlayerBetRes Spin(const std::string& balance) {
  slotgameproto::SCPlayerBetRes reply;
  reply.set_balance(balance);
  reply.set_winmoney("0");
  for (int32_t cell : {2, 11, 11, 1, 6, 4, 8, 10, 6, 1, 3, 1, 6, 9, 0}) reply.add_panel(cell);
  return reply;
}

TEST_F(AbsurdValuesTest, TheGameConnectionReadsOnPastEachAbsurdSpinReply) {
  struct Case {
    const char* name;
    slotgameproto::SCPlayerBetRes reply;
    bool settles;  // the round ends on it
  };
  std::vector<Case> cases = {
      {"not a number", Spin("NaN"), true},
      {"negative", Spin("-5"), true},
      {"empty", Spin(""), true},
      {"1e400", Spin("1e400"), true},
      {"2^63", Spin("9223372036854775808"), true},
      {"1 MB balance", Spin(kMegabyte), true},
  };
  {
    // A refusal that leaves its balance out is played like any reply, and its missing balance is
    // not shown as 0.
    slotgameproto::SCPlayerBetRes refused = Spin("");
    refused.clear_balance();
    refused.set_errcode(4);
    cases.push_back({"refused without a balance", refused, true});
  }
  {
    // 100,000 win groups: the reply is refused as a whole, and the round waits for its answer.
    slotgameproto::SCPlayerBetRes groups = Spin("900");
    auto& record = (*groups.mutable_recordmap())[0];
    for (int i = 0; i < kLongList; ++i) record.add_dualarr()->add_symbol(i % 15);
    cases.push_back({"100,000 win groups", groups, false});
  }
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  for (const Case& c : cases) script.bets.push_back(std::make_shared<slotgameproto::SCPlayerBetRes>(c.reply));
  BootOnline(script);
  Start("GameSelect_111", "Gold");
  ASSERT_TRUE(RunUntil([this] { return log.Contains("[GameSelect] game 111 is ready"); }, 10));
  if (engine::GameObject* levels = engine::Find("UISlotBetLevel"); levels && levels->ActiveSelf()) {
    engine::ui::PointerInput::ClickOn("UISlotBetLevel/Panel/ButtonClose");
    ASSERT_TRUE(RunUntil([levels] { return !levels->ActiveSelf(); }, 5)) << "the bet-level panel closed";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFor(1);
    const size_t from = LogSize();
    const int settled = log.Count(">>>SettlementFinish");
    const size_t bets = server->ReceivedWith(Endpoint::Game, 3, 0).size();
    engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ButtonSpin");
    ASSERT_TRUE(RunUntil([&] { return server->ReceivedWith(Endpoint::Game, 3, 0).size() > bets; }, 5))
        << "the spin button sent a bet";
    const bool ended = RunUntil([&] { return log.Count(">>>SettlementFinish") > settled; }, c.settles ? 30 : 5);
    EXPECT_EQ(ended, c.settles);
    const std::vector<std::string> complaints = ComplaintsSince(from);
    EXPECT_EQ(complaints.size(), 1u) << Joined(complaints);
    EXPECT_EQ(server->LiveCount(Endpoint::Game), 1) << "the game connection goes on";
    EXPECT_GT(PlayerAccountData::CurrentCurrencyBalance(), 0) << "no balance of 0 is shown";
  }
  EXPECT_FALSE(log.Contains("Game斷線"));
}

}  // namespace
namespace {

using FishState = Network::NetworkState;

// A "5Login" answer at seat 1 of hall 3 with `credit`, `seat` and `betForm` as JSON text.
std::string Login(const std::string& credit, const std::string& seat = "\"1\"",
                  const std::string& betForm = "[2, 5, 10, 50, 200]") {
  return R"({"CMDType": "5Login", "Data": {"Credit": )" + credit + R"(, "Pavilion": {"Betidlist": [1, 2, 3, 4, 5], )" +
         R"("BetForm": )" + betForm + R"(, "Minscore": 2, "Maxscore": 200}, "SeatID": )" + seat +
         R"(, "Session": "fish-session", "Token": "", "CurrencySymbol": "$"}, "Result": 0})";
}

TEST_F(AbsurdValuesTest, TheFishConnectionReadsOnPastEachAbsurdLoginAnswer) {
  FishTableArrival::reached = 0;
  fish_ = std::make_unique<varemo::fishserver::FishServer>();
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  auto address = std::make_shared<lbyproto::GameUrlResp>();
  address->set_gameurl(fish_->Url() + "?gameId=1001012010&fun=true&token=fIsH&wallet_mechanism=seamless");
  script.replies.push_back(varemo::testserver::ReplyRule{12, 0, {varemo::testserver::ScriptedFrame{12, 0, address}}});
  BootOnline(script);
  fish::EnterFishGame();
  ASSERT_TRUE(RunUntil(
      [] {
        return Network::Instance() != nullptr && Network::Instance()->CurrentState == FishState::ConnectToLobby &&
               ZolvSocket::Instance() != nullptr && ZolvSocket::Instance()->IsOpen();
      },
      20));
  const auto click = [this](const std::string& path) {
    ASSERT_TRUE(RunUntil([&] { return engine::ui::PointerInput::ScreenPointOf(path).has_value(); }, 10)) << path;
    RunFor(0.2);
    engine::ui::PointerInput::ClickOn(path);
  };
  const auto backToRoomLobby = [this] {
    RunFor(1);
    engine::ui::Input::PressBack();
    ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<LobbyLogic>() != nullptr; }, 10));
  };
  // A good login first: its credit is the last good value.
  click("RoomLobby/Halls/Hall3");
  ASSERT_TRUE(RunUntil([] { return FishTableArrival::reached == 1; }, 20));
  ASSERT_DOUBLE_EQ(PlayerData::Instance()->Credit, 1000.0);
  {
    // At the table the credit answers carry the same values: each costs its answer and one line
    // (a negative one sets the seat to 0, as the table defines).
    PlayerSeat* seat = GameLogic::GetInstance() ? GameLogic::GetInstance()->getLocalPlayerSeat() : nullptr;
    ASSERT_NE(seat, nullptr);
    for (const char* credit : {"\"NaN\"", "1e400", "9223372036854775808"}) {
      SCOPED_TRACE(credit);
      const double held = seat->Credit();
      const size_t from = LogSize();
      fish_->Push(std::string(R"({"CMDType": "9GetCredit", "Data": {"Credit": )") + credit +
                  R"(, "Currency": "scn"}, "Result": 0})");
      RunFor(0.5);
      EXPECT_DOUBLE_EQ(seat->Credit(), held);
      const std::vector<std::string> complaints = ComplaintsSince(from);
      EXPECT_EQ(complaints.size(), 1u) << Joined(complaints);
    }
  }
  backToRoomLobby();
  if (HasFatalFailure()) return;

  std::string longList = "[2";
  for (int i = 1; i < kLongList; ++i) longList += ", 2";
  longList += "]";
  struct Case {
    const char* name;
    std::string answer;
    bool login;  // it answers a hall's login (else it comes unasked, in the room lobby)
    size_t complaints = 1;
  };
  const std::vector<Case> cases = {
      {"not a number, bare", Login("NaN"), false},  // not JSON at all
      // Not JSON, but it names its command: the waiting login is over and the next pick logs in.
      {"not a number, bare, to a login", Login("NaN"), true},
      {"not a number", Login("\"NaN\""), true},
      {"negative", Login("-5"), true},
      {"empty", Login("\"\""), true},
      {"1e400", Login("1e400"), true},
      {"2^63", Login("9223372036854775808"), true},
      {"1 MB seat", Login("1000", "\"" + kMegabyte + "\""), true},
      // A long bet form is read as any other: the login takes the table, with no complaint.
      {"100,000 bets", Login("1000", "\"1\"", longList), true, 0},
  };
  fish_->silentCommands = {"5Login"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int reached = FishTableArrival::reached;
    const size_t logins = fish_->Received().size();
    if (c.login) {
      click("RoomLobby/Halls/Hall3");
      ASSERT_TRUE(RunUntil([&] { return fish_->Received().size() > logins; }, 5)) << "the hall's click sent its login";
    }
    const size_t from = LogSize();
    fish_->Push(c.answer);
    RunFor(3);
    const std::vector<std::string> complaints = ComplaintsSince(from);
    EXPECT_EQ(complaints.size(), c.complaints) << Joined(complaints);
    EXPECT_EQ(fish_->LiveCount(), 1) << "the fish connection goes on";
    EXPECT_DOUBLE_EQ(PlayerData::Instance()->Credit, 1000.0) << "the credit keeps its last good value";
    if (FishTableArrival::reached > reached) backToRoomLobby();
    if (HasFatalFailure()) return;
  }
}

}  // namespace
