// The rank panels in the shipped client against the local server: opened by the hub's rank
// button, the four score lists under their parents, the own strip of each tab taken from the
// list with that tab's sub ID even when the replies come in another order, live countdowns with
// days, a reopening that shows each list once, and the gold leaderboard whose row opens the
// other player's card (friend request and gift from the card); plus the ordinal and countdown
// tables.
#include <gtest/gtest.h>

#include "support/in_process_client.h"

#include <memory>
#include <string>

#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/inbox/gift_panels.h"
#include "lobby/inbox/ui_lobby_inbox.h"
#include "lobby/rank/ui_lobby_rank.h"
#include "message.pb.h"
#include "rank.pb.h"

namespace {

using varemo::testserver::Endpoint;

TEST(RankTablesTest, OrdinalsCountdownsAndRankCorrection) {
  struct Ordinal {
    int rank;
    const char* text;
  };
  for (const Ordinal& o :
       {Ordinal{1, "1st"}, Ordinal{2, "2nd"}, Ordinal{3, "3rd"}, Ordinal{4, "4th"}, Ordinal{11, "11th"},
        Ordinal{12, "12th"}, Ordinal{13, "13th"}, Ordinal{21, "21st"}, Ordinal{22, "22nd"}, Ordinal{23, "23rd"},
        Ordinal{101, "101st"}, Ordinal{111, "111th"}, Ordinal{0, "0th"}, Ordinal{-1, "-1th"}})
    EXPECT_EQ(RankOrdinalText(o.rank), o.text) << o.rank;
  struct Countdown {
    int64_t seconds;
    const char* text;
  };
  for (const Countdown& c :
       {Countdown{86400 + 3600 + 60 + 1, "1d:1h:1m:1s"}, Countdown{3661, "1h:1m:1s"}, Countdown{59, "0h:0m:59s"},
        Countdown{3 * 86400 + 3 * 3600, "3d:3h:0m:0s"}, Countdown{0, "--:--:--"}, Countdown{-5, "--:--:--"}})
    EXPECT_EQ(RankCountdownText(c.seconds), c.text) << c.seconds;
  std::vector<RankData> zeroBased(3), oneBased(2);
  for (int i = 0; i < 3; ++i) zeroBased[static_cast<size_t>(i)]._rank = i;
  oneBased[0]._rank = 1;
  oneBased[1]._rank = 2;
  CorrectRanks(zeroBased);
  CorrectRanks(oneBased);
  EXPECT_EQ(zeroBased[0]._rank, 1);
  EXPECT_EQ(zeroBased[2]._rank, 3);
  EXPECT_EQ(oneBased[0]._rank, 1);
  EXPECT_EQ(oneBased[1]._rank, 2);
}

class ShippedRankTest : public clienttest::InProcessClient {
 protected:
  void SetUp() override { MailboxRequestGate::Reset(); }
  void Boot(varemo::testserver::Script script = varemo::testserver::Script::Default()) {
    script.socialAnswers = true;
    GoOnline(std::move(script));
    BootToLobby();
    ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5));
    // (once per run of the application: later tests in the same process see none).
    if (RunUntil([&] { return Current() != nullptr; }, 2.5)) {
      engine::ui::Input::PressBack();
      ASSERT_TRUE(RunUntil([&] { return Current() == nullptr; }, 3));
    }
    RunFor(0.5);
    server->ClearReceived();
  }
  static StackableUIBase* Current() {
    return StackableUISystem::Instance() ? StackableUISystem::Instance()->CurrentUI() : nullptr;
  }
  UILobbyRank* Open(size_t rows) {
    engine::ui::PointerInput::ClickOn("LobbyCanvas/BottomBar/ButtonRank");
    if (!RunUntil([] { return engine::Find("LobbyRankPanel") != nullptr; }, 3)) return nullptr;
    auto* rank = engine::Find("LobbyRankPanel")->GetComponent<UILobbyRank>();
    if (!RunUntil([&] { return rank->IsOpening() && rank->AllRankObjs().size() == rows; }, 3)) return nullptr;
    return rank;
  }
  static int Children(UILobbyRank* rank, const std::string& path) { return rank->transform().Find(path)->ChildCount(); }
  static std::string Text(const std::string& path) {
    engine::GameObject* o = engine::Find(path);
    engine::ui::Text* t = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text() : "<none>";
  }
  static bool Toasted(const std::string& text) {
    engine::GameObject* hint = engine::Find("CanvasTextHint");
    if (hint == nullptr) return false;
    for (engine::ui::Text* t : hint->GetComponentsInChildren<engine::ui::Text>(true))
      if (t->text() == text) return true;
    return false;
  }
  std::vector<lbyproto::Message> Pushes() const {
    std::vector<lbyproto::Message> out;
    for (const auto& f : server->ReceivedWith(Endpoint::Lobby, 4, 0)) {
      lbyproto::PushMessageReq r;
      r.ParseFromString(f.payload);
      out.push_back(r.msg());
    }
    return out;
  }
};

TEST_F(ShippedRankTest, FourListsUnderTheirParentsTheOwnStripBySubIdAndLiveCountdowns) {
  // The day's bet list comes last (held back), so the replies arrive out of request order.
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  auto day = std::make_shared<lbyproto::BetRankDayListRes>();
  day->set_endsecond(86400 + 3600 + 60 + 1);
  for (int i = 0; i < 5; ++i) {
    lbyproto::ScoreRankItem* row = day->add_list();
    row->set_rank(i);
    row->set_accountid(i == 1 ? "A10001" : std::to_string(700 + i));
    row->set_nickname(i == 1 ? "Tester" : "Ranker" + std::to_string(i));
    row->set_score(1000 - i);
  }
  varemo::testserver::ReplyRule late{5, 1, {varemo::testserver::ScriptedFrame{5, 1, day}}};
  late.afterMs = 400;
  script.replies.push_back(late);
  Boot(std::move(script));
  UILobbyRank* rank = Open(5 + 12 + 2 + 23);
  ASSERT_NE(rank, nullptr);
  EXPECT_EQ(server->ReceivedWith(Endpoint::Lobby, 5, 1).size(), 1u);
  EXPECT_EQ(Text("LobbyRankPanel/Title"), "Rankings");
  EXPECT_EQ(Text("LobbyRankPanel/Tabs/Week/Label"), "Week");
  EXPECT_EQ(server->ReceivedWith(Endpoint::Lobby, 5, 4).size(), 1u);
  EXPECT_EQ(Children(rank, "TodayPanel/Lists/BetDay"), 5);
  EXPECT_EQ(Children(rank, "TodayPanel/Lists/WinDay"), 2);
  EXPECT_EQ(Children(rank, "WeekPanel/Lists/BetWeek"), 12);
  EXPECT_EQ(Children(rank, "WeekPanel/Lists/WinWeek"), 23);
  // Today: the own row of the day's bet list (0-based ranks corrected), whatever the order.
  ASSERT_TRUE(RunUntil([] { return engine::Find("LobbyRankPanel/PlayerStrip") != nullptr; }, 1));
  EXPECT_EQ(Text("LobbyRankPanel/PlayerStrip/Rank"), "2nd");
  EXPECT_EQ(Text("LobbyRankPanel/PlayerStrip/Name"), "Tester");
  // Rows of ranks 1 to 3 show no place; the 4th does.
  UIRankObject* first = rank->AllRankObjs()[0].Get();
  EXPECT_FALSE(first->gameObject().transform().Find("Rank")->gameObject().ActiveSelf());
  // The day countdown counts with days; the week countdown runs too.
  EXPECT_EQ(Text("LobbyRankPanel/TodayPanel/TimeLeft"), "1d:1h:1m:1s");
  RunFor(2.1);
  EXPECT_EQ(Text("LobbyRankPanel/TodayPanel/TimeLeft"), "1d:1h:0m:59s");
  // Week: the own row of the week's bet list, 11th.
  engine::ui::PointerInput::ClickOn("LobbyRankPanel/Tabs/Week");
  ASSERT_TRUE(RunUntil([&] { return rank->CurrentTab() == 1; }, 1));
  EXPECT_EQ(Text("LobbyRankPanel/PlayerStrip/Rank"), "11th");
  EXPECT_EQ(Text("LobbyRankPanel/WeekPanel/TimeLeft").substr(0, 3), "23h");
  EXPECT_EQ(engine::Find("LobbyRankPanel/TodayPanel"), nullptr) << "the other tab's panel is hidden";
  // The 21st to 23rd rows of the week's win list.
  UIRankObject* r22 =
      rank->transform().Find("WeekPanel/Lists/WinWeek")->GetChild(21)->gameObject().GetComponent<UIRankObject>();
  EXPECT_EQ(r22->_data._rank, 22);
  EXPECT_EQ(r22->_rank.Get()->text(), "22nd");

  // Reopened: every list once again.
  engine::ui::Input::PressBack();
  ASSERT_TRUE(RunUntil([] { return engine::Find("LobbyRankPanel") == nullptr; }, 2)) << "closing unloads the panel";
  RunFor(0.3);
  UILobbyRank* again = Open(5 + 12 + 2 + 23);
  ASSERT_NE(again, nullptr);
  RunFor(0.6);
  EXPECT_EQ(again->AllRankObjs().size(), 42u);
  EXPECT_EQ(Children(again, "TodayPanel/Lists/BetDay"), 5);
}

TEST_F(ShippedRankTest, AGoldRowOpensThePlayerCardWhoseGiftAndRequestReachTheServer) {
  Boot();
  ASSERT_NE(Open(43), nullptr);
  auto* gold = engine::Find("LobbyRankPanel/GoldBoard")->GetComponent<UILobbyRank_v3>();
  ASSERT_TRUE(RunUntil([&] { return gold->Rows().size() == 5; }, 2));
  EXPECT_EQ(Text("LobbyRankPanel/GoldBoard/PlayerStrip/Rank"), "4th") << "0-based gold ranks corrected";
  // The info button of the second row asks for that player and opens the card.
  UIRankObject* second = gold->Rows()[1].Get();
  second->_buttonInfo.Get()->Press();
  second->_buttonInfo.Get()->Press();
  ASSERT_TRUE(RunUntil([] { return engine::Find("LobbyRankPanel/PlayerCard") != nullptr; }, 2));
  RunFor(0.2);
  EXPECT_EQ(server->ReceivedWith(Endpoint::Lobby, 6, 1).size(), 1u) << "one request for two taps";
  EXPECT_EQ(Text("LobbyRankPanel/PlayerCard/Name"), "Player801");
  EXPECT_EQ(Text("LobbyRankPanel/PlayerCard/Id"), "ID：801");
  EXPECT_EQ(Text("LobbyRankPanel/PlayerCard/Gold"), "5,000.00");
  EXPECT_EQ(Text("LobbyRankPanel/PlayerCard/Vip"), "VIP:05");
  EXPECT_TRUE(log.Contains("其他玩家:  [AccountID:801   NICKNAME:Player801]"));

  engine::ui::PointerInput::ClickOn("LobbyRankPanel/PlayerCard/Add");
  ASSERT_TRUE(RunUntil([&] { return Pushes().size() == 1; }, 2));
  EXPECT_EQ(Pushes()[0].kind(), lbyproto::FriendAddRequest);
  EXPECT_EQ(Pushes()[0].to().id(), 801);
  ASSERT_TRUE(RunUntil([] { return Toasted("Friend request sent."); }, 2));

  engine::ui::PointerInput::ClickOn("LobbyRankPanel/PlayerCard/OpenSend");
  ASSERT_TRUE(RunUntil([] { return engine::Find("LobbyRankPanel/PlayerCard/SendPanel") != nullptr; }, 1));
  auto type = [](const std::string& t) {
    engine::Find("LobbyRankPanel/PlayerCard/SendPanel/Amount")->GetComponent<engine::ui::InputField>()->SetText(t);
  };
  type("0");
  engine::ui::PointerInput::ClickOn("LobbyRankPanel/PlayerCard/SendPanel/Send");
  RunFor(0.05);
  EXPECT_TRUE(Toasted("The amount cannot be zero."));
  EXPECT_EQ(engine::Find("LobbyRankPanel/PlayerCard/SendPanel"), nullptr) << "the amount panel is hidden";
  engine::ui::PointerInput::ClickOn("LobbyRankPanel/PlayerCard/OpenSend");
  RunFor(0.05);
  type("1000");
  engine::ui::PointerInput::ClickOn("LobbyRankPanel/PlayerCard/SendPanel/Send");
  RunFor(0.05);
  EXPECT_TRUE(Toasted("You do not have enough coins."));
  engine::ui::PointerInput::ClickOn("LobbyRankPanel/PlayerCard/OpenSend");
  RunFor(0.05);
  type("120.25");
  engine::ui::PointerInput::ClickOn("LobbyRankPanel/PlayerCard/SendPanel/Send");
  ASSERT_TRUE(RunUntil([&] { return Pushes().size() == 2; }, 2));
  const lbyproto::Message m = Pushes()[1];
  EXPECT_EQ(m.kind(), lbyproto::FriendGift);
  EXPECT_EQ(m.to().id(), 801);
  EXPECT_EQ(m.to().nickname(), "Player801") << "the card's player, not the sender";
  lbyproto::Gift gift;
  ASSERT_TRUE(gift.ParseFromString(m.content().value()));
  EXPECT_EQ(gift.type(), "GCN");
  EXPECT_EQ(gift.amount(), "120.25");
  ASSERT_TRUE(RunUntil([] { return Toasted("Sent."); }, 2));
}

}  // namespace
