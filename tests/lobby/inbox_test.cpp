// The mailbox in the shipped client against the local server: opened by the hub's inbox button,
// the collect list split by kind, collect one (accepted, refused, tapped twice) and collect all,
// accept all, the gift histories fetched once per showing and newest first, the friend search
// with each friend state, and a gift from the Gift tab reaching the server as a kind-2 message;
// plus the tables of the kind split, coin icons, toast keys, dates and gift amounts.
#include <gtest/gtest.h>

#include "support/in_process_client.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "framework/account/player_account_data.h"
#include "framework/ui/hint_node.h"
#include "framework/ui/lists.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/inbox/gift_panels.h"
#include "lobby/inbox/ui_lobby_inbox.h"
#include "lobby/rewards/floating_coin.h"
#include "message.pb.h"

namespace {

using varemo::testserver::Endpoint;
using Tab = LobbyInboxUIData::TabType;

// Feeds ConvertToData kinds 0, 1, 2, 3, 4 and a second 2. Kinds 1 and 2 must land in CollectDatas
// in reply order, kind 3 in RequestDatas, and kinds 0 and 4 in none of the lists. The second 2 at
// the end shows that the split keeps order across the kinds between them.
TEST(InboxTablesTest, TheCollectListSplitsByKind) {
  lbyproto::GetMessageRsp reply;
  for (int kind : {0, 1, 2, 3, 4, 2}) {
    lbyproto::Message* m = reply.add_list();
    m->set_kind(static_cast<lbyproto::MessageKind>(kind));
    // list_size() already counts the message just added, so the ids run from 11 to 16. The reward
    // of kind 1 is 12 and the two gifts are 13 and 16, the ids expected below.
    m->set_id(10 + reply.list_size());
    // Only the reward is marked Collected; it still has to appear in CollectDatas, which shows
    // that the split goes by kind and does not filter on state.
    m->set_state(kind == 1 ? lbyproto::Collected : lbyproto::DefaultState);
  }
  // Constructed before the conversion, so that the line logged for kind 0 falls inside the capture
  // and can be counted.
  engine::log::Capture log;
  auto data = LobbyInboxUIData::ConvertToData(reply, Tab::Request);
  EXPECT_EQ(data->CurrentTab, Tab::Request);
  ASSERT_EQ(data->CollectDatas.size(), 3u) << "rewards and gifts, whatever their state";
  EXPECT_EQ(data->CollectDatas[0].kind(), lbyproto::Reward);
  EXPECT_EQ(data->CollectDatas[1].id(), 13);
  EXPECT_EQ(data->CollectDatas[2].id(), 16);
  ASSERT_EQ(data->RequestDatas.size(), 1u);
  EXPECT_EQ(data->RequestDatas[0].kind(), lbyproto::FriendAddRequest);
  EXPECT_TRUE(data->SendDatas.empty() && data->GiftDatas.empty() && data->ReceiveRecordDatas.empty());
  EXPECT_EQ(log.Count("默認選項，無分類"), 1) << "kind 0 is dropped with its line, kind 4 silently";
}

// Checks the small lookup functions without booting a client. The coin types match whatever their
// case, but only as the whole code: "GCN" gives the gold icon while "GOLD_COIN" gives none.
TEST(InboxTablesTest, CoinIconsToastsDatesAndAccountIds) {
  struct Icon {
    const char* type;
    InboxCoinIcon icon;
  };
  for (const Icon& c :
       {Icon{"gcn", InboxCoinIcon::Gold}, Icon{"GCN", InboxCoinIcon::Gold}, Icon{"Scn", InboxCoinIcon::Silver},
        Icon{"GOLD_COIN", InboxCoinIcon::None}, Icon{"", InboxCoinIcon::None}})
    EXPECT_EQ(InboxCoinIconFor(c.type), c.icon) << c.type;
  EXPECT_EQ(FriendRequestToastKey(0), "Lobby_SendRequestSuccess");
  EXPECT_EQ(FriendRequestToastKey(5), "Lobby_RequestSendAlready");
  EXPECT_EQ(FriendRequestToastKey(3), "Lobby_SendFail");
  EXPECT_EQ(FriendSearchToastKey(2), "Lobby_FriendAlready");
  EXPECT_EQ(FriendSearchToastKey(1), "Lobby_RequestSendAlready");
  EXPECT_EQ(FriendSearchToastKey(0), "");
  EXPECT_EQ(FriendSearchToastKey(7), "");
  // The expected texts are the UTC readings of the Unix seconds, so the result must not depend on
  // the time zone of the machine running the test.
  EXPECT_EQ(InboxDateText(1700000000), "2023/11/14 22:13:20");
  EXPECT_EQ(InboxDateText(0), "1970/01/01 00:00:00");
  engine::log::Capture log;
  // A start value that none of the inputs stands for. It is set again before each bad input, so
  // that id still being -1 proves a failed read leaves the caller's variable untouched.
  int64_t id = -1;
  EXPECT_TRUE(ReadAccountId("87000001", id, "T"));
  EXPECT_EQ(id, 87000001);
  // Each entry breaks a lenient parser in its own way: "12ab" has a numeric start, " 5" a leading
  // blank that strtoll would skip, and the twenty nines exceed the int64_t maximum of
  // 9223372036854775807.
  for (const char* bad : {"12ab", "", " 5", "99999999999999999999", "A10001"}) {
    id = -1;
    EXPECT_FALSE(ReadAccountId(bad, id, "T")) << bad;
    EXPECT_EQ(id, -1);
  }
  EXPECT_TRUE(log.Contains("is not a number"));
}

// Each row gives the typed text, the balance, the expected verdict and the text to send. The
// amount must lie strictly between zero and the balance: with 1000 in the account, 1000 is refused
// and 999.99 passes. An accepted amount keeps its typed form, so "250.50" keeps its last zero and
// "1,000" its comma.
TEST(InboxTablesTest, GiftAmountsAreCheckedInExactDecimal) {
  struct Case {
    const char* typed;
    double balance;
    GiftAmountCheck check;
    const char* sent;
  };
  const Case cases[] = {
      {"", 1000, GiftAmountCheck::Empty, ""},
      {"  ", 1000, GiftAmountCheck::Empty, ""},
      {"0", 1000, GiftAmountCheck::NotPositive, ""},
      {"-5", 1000, GiftAmountCheck::NotPositive, ""},
      {"0.000", 1000, GiftAmountCheck::NotPositive, ""},
      {"abc", 1000, GiftAmountCheck::NotANumber, ""},
      {"nan", 1000, GiftAmountCheck::NotANumber, ""},
      {"inf", 1000, GiftAmountCheck::NotANumber, ""},
      {"1e400", 1000, GiftAmountCheck::NotANumber, ""},
      {"1000", 1000, GiftAmountCheck::NotBelowBalance, ""},
      // A 32-bit float reads both as 16777216 and lets the second one through.
      {"16777217", 16777217, GiftAmountCheck::NotBelowBalance, ""},
      {"16777216", 16777217, GiftAmountCheck::Ok, "16777216"},
      // Sent exactly as typed.
      {"999.99", 1000, GiftAmountCheck::Ok, "999.99"},
      {"250.50", 1000, GiftAmountCheck::Ok, "250.50"},
      {"1,000", 5000, GiftAmountCheck::Ok, "1,000"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so that a refused amount is seen to leave the output empty rather than
    // holding the text of an earlier accepted one.
    std::string sent;
    EXPECT_EQ(CheckGiftAmount(c.typed, c.balance, &sent), c.check) << c.typed;
    EXPECT_EQ(sent, c.sent) << c.typed;
  }
}

// Fixture for the tests that drive the real mailbox. Each test calls Boot and then Open, acts
// through clicks or Press, and reads the outcome from two sides: the rows and data of
// UILobbyInbox, and the requests the server recorded, decoded by Collects and Pushes.
class ShippedInboxTest : public clienttest::InProcessClient {
 protected:
  // The gate is reached through a static call, so its state is not tied to one fixture object;
  // resetting it keeps a request left pending by one test from affecting the next in the same
  // process.
  void SetUp() override { MailboxRequestGate::Reset(); }
  // Brings the client to an idle lobby with an empty request record. The script is taken by value
  // because socialAnswers is switched on in the copy, whatever the caller passed, before it is
  // moved to GoOnline.
  void Boot(varemo::testserver::Script script = varemo::testserver::Script::Default()) {
    script.socialAnswers = true;
    GoOnline(std::move(script));
    BootToLobby();
    ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5));
    // The lobby asks for messages (4, 1) on its own during start-up. Waiting for that request here
    // keeps it from arriving after the record is cleared and being counted as one of the test's
    // own.
    ASSERT_TRUE(RunUntil([this] { return server->ReceivedWith(Endpoint::Lobby, 4, 1).size() >= 1; }, 5));
    // The first-run activity pop-up comes after a short delay; the back key closes it.
    auto current = [] { return StackableUISystem::Instance() ? StackableUISystem::Instance()->CurrentUI() : nullptr; };
    // (once per run of the application: later tests in the same process see none).
    if (RunUntil([&] { return current() != nullptr; }, 2.5)) {
      engine::ui::Input::PressBack();
      ASSERT_TRUE(RunUntil([&] { return current() == nullptr; }, 3));
    }
    // Gives requests still under way time to reach the server before the record is wiped. From
    // here on the counts in Collects and Pushes start at zero.
    RunFor(0.5);
    server->ClearReceived();
  }
  // Waits until no coins fly (a flight masks the input).
  void Settle() {
    // A missing coin system counts as settled. The result of the wait is not checked, so after 5
    // without success the test simply goes on and a later assertion decides.
    RunUntil(
        [] { return FloatingCoinSystem::Instance() == nullptr || FloatingCoinSystem::Instance()->FlyingCount() == 0; },
        5);
    RunFor(0.1);
  }
  // Opens the mailbox by the hub's button and waits for its friend lists.
  UILobbyInbox* Open() {
    engine::ui::PointerInput::ClickOn("LobbyCanvas/BottomBar/ButtonInbox");
    if (!RunUntil([] { return engine::Find("LobbyInboxPanel") != nullptr; }, 3)) return nullptr;
    auto* inbox = engine::Find("LobbyInboxPanel")->GetComponent<UILobbyInbox>();
    // The panel existing is not enough, since its lists are filled by later replies. One entry in
    // SendDatas is the expected end state: the recommended players with the friend Dave taken out,
    // which leaves Erin. A timeout in either wait returns nullptr, which the tests assert on.
    if (!RunUntil(
            [&] { return inbox->IsOpening() && inbox->CurrentData() && inbox->CurrentData()->SendDatas.size() == 1; },
            3))
      return nullptr;
    return inbox;
  }
  // Clicks a tab by its TabType number: 0 Collect, 1 Send, 2 Request, 3 Gift, 4 received records,
  // 5 sent records. The method hides the alias of the same name, so the enum type is spelled out
  // here; Tab::Collect still works in the tests because a name before :: is looked up among types
  // and namespaces only.
  static void Tab(int i) {
    engine::ui::PointerInput::ClickOn("LobbyInboxPanel/Tabs/" +
                                      std::string(InboxTabName(static_cast<LobbyInboxUIData::TabType>(i))));
  }
  static std::string Text(engine::GameObject* root, const std::string& path) {
    engine::Transform* t = root->transform().Find(path);
    engine::ui::Text* text = t ? t->gameObject().GetComponent<engine::ui::Text>() : nullptr;
    return text ? text->text() : "<none>";
  }
  // Goes to the row's Button component itself and not through PointerInput, so a test can press
  // the same row twice with no frame run in between.
  static void Press(UIInboxItem* row, const char* button = "RightButton") {
    row->gameObject().transform().Find(button)->gameObject().GetComponent<engine::ui::Button>()->Press();
  }
  static bool Toasted(const std::string& text) {
    engine::GameObject* hint = engine::Find("CanvasTextHint");
    if (hint == nullptr) return false;
    for (engine::ui::Text* t : hint->GetComponentsInChildren<engine::ui::Text>(true))
      if (t->text() == text) return true;
    return false;
  }
  static void Type(const std::string& path, const std::string& text) {
    engine::Find(path)->GetComponent<engine::ui::InputField>()->SetText(text);
  }
  // Decodes the collect requests (4, 2) recorded since Boot cleared the server. The list grows
  // through a test, so its size serves as the number of requests sent so far and an index picks
  // out one of them.
  std::vector<lbyproto::CollectMessageReq> Collects() const {
    std::vector<lbyproto::CollectMessageReq> out;
    for (const auto& f : server->ReceivedWith(Endpoint::Lobby, 4, 2)) {
      lbyproto::CollectMessageReq r;
      r.ParseFromString(f.payload);
      out.push_back(r);
    }
    return out;
  }
  // Does the same for pushed messages (4, 0) and unwraps each request to the Message inside it.
  // Friend requests and gifts both travel this way and are told apart by kind().
  std::vector<lbyproto::Message> Pushes() const {
    std::vector<lbyproto::Message> out;
    for (const auto& f : server->ReceivedWith(Endpoint::Lobby, 4, 0)) {
      lbyproto::PushMessageReq r;
      r.ParseFromString(f.payload);
      out.push_back(r.msg());
    }
    return out;
  }
  // Default script plus one rule that answers lobby request (4, sub) with the given reply. Boot
  // still adds socialAnswers to it, so the friend lists Open waits for are answered as usual.
  static varemo::testserver::Script Refusing(uint32_t sub, std::shared_ptr<google::protobuf::Message> reply) {
    varemo::testserver::Script script = varemo::testserver::Script::Default();
    script.replies.push_back(
        varemo::testserver::ReplyRule{4, sub, {varemo::testserver::ScriptedFrame{4, sub, std::move(reply)}}});
    return script;
  }
};

TEST_F(ShippedInboxTest, CollectOneFliesCoinsLowersTheBadgeAndATapTwiceSendsOneRequest) {
  Boot();
  UILobbyInbox* inbox = Open();
  ASSERT_NE(inbox, nullptr);
  EXPECT_EQ(inbox->CurrentType(), Tab::Collect);
  EXPECT_EQ(Text(&inbox->gameObject(), "Title"), "Mailbox") << "the title from the language table";
  // The sample list: two rewards and a gift to collect, one request.
  ASSERT_EQ(inbox->UsingItems().size(), 3u);
  EXPECT_EQ(inbox->CurrentData()->RequestDatas.size(), 1u);
  EXPECT_FALSE(inbox->transform().Find("ListPanel/CollectEmpty")->gameObject().ActiveSelf());
  // The gift row: the sender, the silver icon and the localised amount.
  UIInboxItem* gift = inbox->UsingItems()[2].Get();
  EXPECT_EQ(Text(&gift->gameObject(), "Id"), "UserId:103");
  EXPECT_EQ(Text(&gift->gameObject(), "Collect/Amount"), "Collected 100");
  EXPECT_TRUE(gift->gameObject().transform().Find("Collect/Coin")->gameObject().ActiveSelf());
  // The friends (Carol, Dave) and the recommended players without the friend Dave.
  ASSERT_EQ(inbox->CurrentData()->GiftDatas.size(), 2u);
  EXPECT_EQ(inbox->CurrentData()->SendDatas[0].nickname(), "Erin");

  // The badge is set by hand so that each step has a known start: 2 falls to 1 after the single
  // collect, and to 0 after collect all.
  HintNodeSystem::SetSelfValue(HintNodeKey::KeyInboxCollect, 2);
  UIInboxItem* first = inbox->UsingItems()[0].Get();
  // Both presses happen before a frame runs, so the second one comes before the answer to the
  // first and must be held back by the row itself.
  Press(first);
  Press(first);
  ASSERT_TRUE(RunUntil([&] { return Collects().size() == 1; }, 2));
  // The wait above ends as soon as one request is in. This extra time lets a wrongly sent second
  // one arrive before the count is checked.
  RunFor(0.3);
  ASSERT_EQ(Collects().size(), 1u) << "a row tapped twice sends one request";
  EXPECT_EQ(Collects()[0].msgids(0), 1);
  ASSERT_TRUE(RunUntil([&] { return inbox->UsingItems().size() == 2; }, 5)) << "the row left after its flight";
  // The next step is a real pointer click, which a coin flight would mask, so the flight has to
  // end first.
  Settle();
  EXPECT_EQ(HintNodeSystem::ValueOf(HintNodeKey::KeyInboxCollect), 1);
  EXPECT_EQ(inbox->CurrentData()->CollectDatas.size(), 2u);

  // Collect all through the collect panel's button: the request carries every shown row.
  engine::ui::PointerInput::ClickOn("LobbyInboxPanel/CollectPanel/CollectAllButton");
  ASSERT_TRUE(RunUntil([&] { return Collects().size() == 2; }, 2)) << "collect all sends its request";
  EXPECT_EQ(Collects()[1].msgids_size(), 2);
  ASSERT_TRUE(RunUntil([&] { return inbox->UsingItems().empty(); }, 2));
  // The badge stood at 1 while two rows were collected; the expected value is 0, not -1.
  EXPECT_EQ(HintNodeSystem::ValueOf(HintNodeKey::KeyInboxCollect), 0);
  EXPECT_TRUE(inbox->CurrentData()->CollectDatas.empty());
  EXPECT_TRUE(inbox->transform().Find("ListPanel/CollectEmpty")->gameObject().ActiveSelf());

  // Accept all on the Request tab.
  Settle();
  Tab(2);
  ASSERT_TRUE(RunUntil([&] { return inbox->CurrentType() == Tab::Request; }, 1));
  ASSERT_EQ(inbox->UsingItems().size(), 1u);
  HintNodeSystem::SetSelfValue(HintNodeKey::KeyInboxRequest, 1);
  // The bottom button acts for the current tab: here it accepts all requests, while on the Collect
  // tab it collects all. Message 4 is the one friend request in the sample list, and accepting it
  // goes out as a collect request with code 0.
  engine::ui::PointerInput::ClickOn("LobbyInboxPanel/BottomButton");
  ASSERT_TRUE(RunUntil([&] { return Collects().size() == 3; }, 2));
  EXPECT_EQ(Collects()[2].msgids(0), 4);
  EXPECT_EQ(Collects()[2].code(), 0);
  ASSERT_TRUE(RunUntil([&] { return inbox->UsingItems().empty(); }, 2));
  EXPECT_EQ(HintNodeSystem::ValueOf(HintNodeKey::KeyInboxRequest), 0);
}

// The server answers each collect with result code 2. Whatever a successful collect changes must
// stay as it was: three rows, three entries in CollectDatas, a badge of 2 and no flying coins.
TEST_F(ShippedInboxTest, ARefusedCollectFliesNoCoinsKeepsTheRowAndTheBadgeAndSaysSo) {
  auto refused = std::make_shared<lbyproto::CollectMessageRsp>();
  refused->set_rescode(2);
  Boot(Refusing(2, refused));
  UILobbyInbox* inbox = Open();
  ASSERT_NE(inbox, nullptr);
  HintNodeSystem::SetSelfValue(HintNodeKey::KeyInboxCollect, 2);
  UIInboxItem* first = inbox->UsingItems()[0].Get();
  Press(first);
  ASSERT_TRUE(RunUntil([&] { return log.Contains(">>> 收件失敗"); }, 2));
  // The absence of coins can only be judged after a while; checking straight after the log line
  // could pass before a flight had begun.
  RunFor(0.5);
  EXPECT_EQ(FloatingCoinSystem::Instance()->FlyingCount(), 0) << "no coins fly for a refused collect";
  EXPECT_EQ(inbox->UsingItems().size(), 3u);
  EXPECT_EQ(inbox->CurrentData()->CollectDatas.size(), 3u);
  EXPECT_EQ(HintNodeSystem::ValueOf(HintNodeKey::KeyInboxCollect), 2);
  EXPECT_TRUE(Toasted("Sending failed."));
  // The row can be tried again; collect all refused keeps everything too.
  EXPECT_FALSE(first->RequestSent());
  engine::ui::PointerInput::ClickOn("LobbyInboxPanel/BottomButton");
  ASSERT_TRUE(RunUntil([&] { return Collects().size() == 2; }, 2));
  RunFor(0.5);
  EXPECT_EQ(inbox->UsingItems().size(), 3u);
  EXPECT_EQ(HintNodeSystem::ValueOf(HintNodeKey::KeyInboxCollect), 2);
  EXPECT_EQ(FloatingCoinSystem::Instance()->FlyingCount(), 0);
}

TEST_F(ShippedInboxTest, RecordsAreFetchedOncePerShowingNewestFirst) {
  Boot();
  UILobbyInbox* inbox = Open();
  ASSERT_NE(inbox, nullptr);
  // Counts the history requests alone. The mailbox list and the gift histories share (4, 1), and
  // only kind FriendGift marks a history.
  auto histories = [&] {
    int n = 0;
    for (const auto& f : server->ReceivedWith(Endpoint::Lobby, 4, 1)) {
      lbyproto::GetMessageReq r;
      r.ParseFromString(f.payload);
      if (r.kind() == lbyproto::FriendGift) ++n;
    }
    return n;
  };
  Tab(5);
  // Waits for the flag and the rows together, as the flag alone would not show that the list has
  // been drawn with the fetched records.
  ASSERT_TRUE(RunUntil([&] { return inbox->SendHistoryFetched() && inbox->UsingItems().size() == 3; }, 2));
  EXPECT_EQ(histories(), 1);
  // Newest first; the send record shows the receiver's ID without the prefix.
  engine::GameObject* top = &inbox->UsingItems()[0].Get()->gameObject();
  EXPECT_EQ(inbox->CurrentData()->SendRecordDatas[0].createdat(), 1700000300);
  // The same player 301 reads "301" in a sent record and "UserId:301" in a received one below, so
  // the two record tabs format the ID differently.
  EXPECT_EQ(Text(top, "Id"), "301");
  EXPECT_EQ(Text(top, "Record/GiveMoney"), "200 Silver");
  EXPECT_EQ(Text(top, "Record/GiveDate"), InboxDateText(1700000300));
  EXPECT_FALSE(top->transform().Find("RightButton")->gameObject().ActiveSelf());
  Tab(4);
  ASSERT_TRUE(RunUntil([&] { return inbox->ReceiveHistoryFetched() && inbox->UsingItems().size() == 3; }, 2));
  engine::GameObject* received = &inbox->UsingItems()[0].Get()->gameObject();
  EXPECT_EQ(Text(received, "Id"), "UserId:301");
  // The sample record was collected 3600 seconds after it was created. The hour between the two
  // tells the dates apart, so showing createdAt by mistake would fail here.
  EXPECT_EQ(Text(received, "Record/GiveDate"), InboxDateText(1700000300 + 3600)) << "shows collectedAt";
  Tab(5);
  Tab(4);
  RunFor(0.3);
  EXPECT_EQ(histories(), 2) << "each record tab fetched once in this showing";
  // Hidden and shown again: fetched again.
  inbox->gameObject().SetActive(false);
  inbox->gameObject().SetActive(true);
  Tab(5);
  ASSERT_TRUE(RunUntil([&] { return histories() == 3; }, 2));
}

TEST_F(ShippedInboxTest, TheBottomButtonShowsTheLookOfTheTabItsRowsWereFilledFor) {
  Boot();
  UILobbyInbox* inbox = Open();
  ASSERT_NE(inbox, nullptr);
  engine::Transform* bottom = inbox->transform().Find("BottomButton");
  ASSERT_NE(bottom, nullptr);
  auto* looks = bottom->gameObject().GetComponent<StateSwitchObject>();
  ASSERT_NE(looks, nullptr) << "the bottom button switches its looks by its states";
  // Lists the indexes of the looks visible on screen, so that comparing with a one-element vector
  // checks both that the right look is on and that the other five are off.
  auto shown = [&] {
    std::vector<int> on;
    for (int i = 0; i < 6; ++i)
      if (bottom->Find("Look" + std::to_string(i))->gameObject().ActiveInHierarchy()) on.push_back(i);
    return on;
  };
  // Opened on the collect tab; then Send, Request and back to Collect by their tabs.
  EXPECT_EQ(shown(), std::vector<int>{0});
  for (int tab : {1, 2, 0}) {
    SCOPED_TRACE(tab);
    Tab(tab);
    ASSERT_TRUE(RunUntil([&] { return inbox->CurrentType() == static_cast<LobbyInboxUIData::TabType>(tab); }, 1));
    EXPECT_EQ(shown(), std::vector<int>{tab});
    // The switch moves on after applying a state, so CurrentIndex names the next one: tab 2 leaves
    // it at 3 and tab 0 at 1. The remainder brings it back to 0 after the last of the six.
    EXPECT_EQ(looks->CurrentIndex(), (tab + 1) % 6) << "the state after the one the tab invoked";
    // The rows of the tab are list rows of the recycling base.
    for (const auto& row : inbox->UsingItems())
      EXPECT_EQ(row.Get()->gameObject().GetComponent<LoopScrollRectBaseItem>(), row.Get());
  }
  // Refilling the shown tab (a record fetched, a tab switched to itself) shows its look again.
  looks->SetCurrentIndex(4);
  inbox->UpdateItems();
  EXPECT_EQ(shown(), std::vector<int>{0});
}

TEST_F(ShippedInboxTest, TheFriendSearchAnswersEachState) {
  Boot();
  UILobbyInbox* inbox = Open();
  ASSERT_NE(inbox, nullptr);
  Tab(1);
  ASSERT_TRUE(RunUntil([&] { return inbox->CurrentType() == Tab::Send; }, 1));
  engine::ui::PointerInput::ClickOn("LobbyInboxPanel/BottomButton");
  ASSERT_TRUE(RunUntil([] { return engine::Find("LobbyInboxPanel/SearchPanel") != nullptr; }, 1))
      << "the search opened";
  struct Case {
    const char* id;
    const char* toast;
    // A running total since Boot, not a count per case: 555 sends the first push, and 999 fails
    // without sending one, so the total stays at 1.
    size_t pushes;
  };
  const Case cases[] = {
      {"", "Please enter a player ID.", 0},   {"404", "No player was found.", 0},
      {"201", "You are friends already.", 0}, {"301", "A request was sent already.", 0},
      {"555", "Friend request sent.", 1},     {"999", "Sending failed.", 1},
  };
  // The six expected toasts all differ, so a toast still on screen from the previous case cannot
  // satisfy the wait of the next one.
  for (const Case& c : cases) {
    Type("LobbyInboxPanel/SearchPanel/SearchInput", c.id);
    engine::ui::PointerInput::ClickOn("LobbyInboxPanel/SearchPanel/SearchButton");
    EXPECT_TRUE(RunUntil([&] { return Toasted(c.toast); }, 2)) << c.id;
    RunFor(0.2);
    EXPECT_EQ(Pushes().size(), c.pushes) << c.id;
  }
  EXPECT_TRUE(log.Contains("\"12ab\" is not a number"));
  ASSERT_EQ(Pushes().size(), 1u);
  const lbyproto::Message request = Pushes()[0];
  EXPECT_EQ(request.kind(), lbyproto::FriendAddRequest);
  EXPECT_EQ(request.to().id(), 555);
  EXPECT_EQ(request.to().nickname(), "Player555");
}

TEST_F(ShippedInboxTest, AGiftFromTheGiftTabReachesTheServerAsKindTwoWithTheCheckedAmount) {
  Boot();
  UILobbyInbox* inbox = Open();
  ASSERT_NE(inbox, nullptr);
  Tab(3);
  ASSERT_TRUE(RunUntil([&] { return inbox->UsingItems().size() == 2; }, 1));
  EXPECT_TRUE(inbox->transform().Find("GiftPanel")->gameObject().ActiveSelf());
  EXPECT_EQ(Text(&inbox->UsingItems()[0].Get()->gameObject(), "Gift/GiftMoney"), "2500");
  Press(inbox->UsingItems()[0].Get());
  ASSERT_TRUE(RunUntil([] { return engine::Find("LobbyInboxPanel/GiftPanel/GiftSend") != nullptr; }, 1));
  engine::GameObject* panel = engine::Find("LobbyInboxPanel/GiftPanel/GiftSend");
  EXPECT_EQ(Text(panel, "Name"), "Carol");
  EXPECT_EQ(Text(panel, "Vip"), "VIP4");
  // The amounts below depend on this balance: 1000 equals it and must be refused, while 999.50 is
  // just under it and must go through.
  ASSERT_DOUBLE_EQ(Zolv::Varemo::DataStructure::PlayerAccountData::GoldCoin(), 1000);
  // Missing, zero, negative and non-numeric amounts are four inputs but share one message. An
  // amount that is too high gets a different one, checked after the loop.
  for (const char* refused : {"", "0", "-5", "abc"}) {
    Type("LobbyInboxPanel/GiftPanel/GiftSend/Amount", refused);
    engine::ui::PointerInput::ClickOn("LobbyInboxPanel/GiftPanel/GiftSend/Send");
    RunFor(0.05);
    EXPECT_TRUE(Toasted("The amount cannot be zero.")) << refused;
  }
  Type("LobbyInboxPanel/GiftPanel/GiftSend/Amount", "1000");
  engine::ui::PointerInput::ClickOn("LobbyInboxPanel/GiftPanel/GiftSend/Send");
  RunFor(0.05);
  EXPECT_TRUE(Toasted("Sending failed."));
  // Leaves time for a push from one of the five refused attempts to reach the server before the
  // record is expected to be empty.
  RunFor(0.3);
  EXPECT_TRUE(Pushes().empty()) << "nothing refused reaches the server";
  Type("LobbyInboxPanel/GiftPanel/GiftSend/Amount", "999.50");
  engine::ui::PointerInput::ClickOn("LobbyInboxPanel/GiftPanel/GiftSend/Send");
  ASSERT_TRUE(RunUntil([&] { return Pushes().size() == 1; }, 2));
  const lbyproto::Message m = Pushes().at(0);
  EXPECT_EQ(m.kind(), lbyproto::FriendGift);
  EXPECT_EQ(m.to().id(), 201);
  lbyproto::Gift gift;
  // The content is a protobuf Any, whose value field holds the serialized Gift. Parsing these
  // bytes directly checks the amount and coin type without looking at the type URL.
  ASSERT_TRUE(gift.ParseFromString(m.content().value()));
  EXPECT_EQ(gift.type(), "GCN");
  EXPECT_EQ(gift.amount(), "999.50") << "the amount as typed";
  EXPECT_EQ(m.from().nickname(), "Tester");
  ASSERT_TRUE(RunUntil([] { return Toasted("Sent."); }, 2));
  EXPECT_FALSE(inbox->SendHistoryFetched());
}

// Builds one mailbox message for a scripted list. A null sender leaves out the whole from part and
// a null coin leaves out the gift, so the other sender or gift arguments are not read in that case
// and may be null too.
lbyproto::Message Mail(int64_t id, lbyproto::MessageKind kind, const char* sender, int64_t senderId, const char* vip,
                       const char* avatar, const char* coin, const char* amount) {
  lbyproto::Message m;
  m.set_id(id);
  m.set_kind(kind);
  m.set_state(lbyproto::DefaultState);
  // Derives a distinct time from the id, one minute per step: message 11 gets 1700000660. The row
  // check computes the same value to verify the date shown.
  m.set_createdat(1700000000 + id * 60);
  if (sender != nullptr) {
    m.mutable_from()->set_id(senderId);
    // The sender's name goes into this field and nickname stays empty, so the rows' Name label is
    // expected to show anothername.
    m.mutable_from()->set_anothername(sender);
    m.mutable_from()->set_viplvl(vip);
    m.mutable_from()->set_avatarurl(avatar);
  }
  if (coin != nullptr) {
    lbyproto::Gift gift;
    gift.set_type(coin);
    gift.set_amount(amount);
    m.mutable_content()->PackFrom(gift);
  }
  return m;
}

// Rows are reused between tabs, so a row may still hold the texts, avatar or coin of its previous
// message. The test draws Collect, then Request, then Collect again, and compares every visible
// part with the message the row now stands for.
TEST_F(ShippedInboxTest, PooledRowsShowOnlyTheirOwnMessageAcrossTabs) {
  // Gifts with senders around a reward without one, and a friend request.
  auto list = std::make_shared<lbyproto::GetMessageRsp>();
  *list->add_list() = Mail(11, lbyproto::FriendGift, "Alice", 201, "VIP4", "icon_B", "gcn", "500");
  *list->add_list() = Mail(12, lbyproto::Reward, nullptr, 0, "", "", "scn", "300");
  *list->add_list() = Mail(13, lbyproto::FriendGift, "Bob", 202, "VIP7", "icon_C", "scn", "100");
  *list->add_list() = Mail(14, lbyproto::FriendGift, "Cleo", 203, "VIP2", "icon_D", "GCN", "42");
  *list->add_list() = Mail(15, lbyproto::FriendAddRequest, "Dora", 204, "VIP9", "icon_E", nullptr, nullptr);
  list->set_total(list->list_size());
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  // Answers message requests (4, 1) with this list instead of the sample one, so the ids, senders
  // and coins below are known exactly.
  script.replies.push_back(varemo::testserver::ReplyRule{4, 1, {varemo::testserver::ScriptedFrame{4, 1, list}}});
  Boot(std::move(script));
  UILobbyInbox* inbox = Open();
  ASSERT_NE(inbox, nullptr);

  struct Row {
    const char* name;
    const char* id;
    const char* vip;  // nullptr: no VIP label shown
    const char* avatar;
    const char* coin;
    const char* amount;
    int64_t messageId;
  };
  // Listed in the order of the reply. The reward at index 1 has no sender: its name and ID must be
  // blank, its VIP label off and its avatar the default icon_A, while the neighbours show real
  // values that could be left behind.
  const Row collect[] = {
      {"Alice", "UserId:201", "VIP4", "icon_B", "Icon_Gold", "Collected 500", 11},
      {"", "", nullptr, "icon_A", "Icon_Silver", "Collected 300", 12},
      {"Bob", "UserId:202", "VIP7", "icon_C", "Icon_Silver", "Collected 100", 13},
      {"Cleo", "UserId:203", "VIP2", "icon_D", "Icon_Gold", "Collected 42", 14},
  };
  // Remembers the row objects that have displayed a sender, so that the last step can prove the
  // reward really landed on a used row.
  std::set<engine::GameObject*> rowsWithSender;
  auto check = [&](const Row& want, UIInboxItem* row, bool collectTab) {
    SCOPED_TRACE(want.messageId);
    engine::GameObject* o = &row->gameObject();
    EXPECT_EQ(row->MessageID(), want.messageId);
    EXPECT_EQ(Text(o, "Name"), want.name);
    EXPECT_EQ(Text(o, "Id"), want.id);
    auto* vip = o->transform().Find("Vip")->gameObject().GetComponent<engine::ui::Text>();
    EXPECT_EQ(vip->Enabled(), want.vip != nullptr);
    if (want.vip != nullptr) EXPECT_EQ(vip->text(), want.vip);
    auto* avatar = o->transform().Find("Avatar")->gameObject().GetComponent<engine::ui::Image>();
    ASSERT_NE(avatar->sprite(), nullptr);
    EXPECT_EQ(avatar->sprite()->name, want.avatar);
    EXPECT_EQ(o->transform().Find("Collect")->gameObject().ActiveSelf(), collectTab);
    EXPECT_EQ(o->transform().Find("Request")->gameObject().ActiveSelf(), !collectTab);
    // The request row has no coin or amount, and its expected values are null, so the comparisons
    // below apply to the Collect tab only.
    if (!collectTab) return;
    auto* coin = o->transform().Find("Collect/Coin")->gameObject().GetComponent<engine::ui::Image>();
    EXPECT_TRUE(coin->gameObject().ActiveSelf());
    ASSERT_NE(coin->sprite(), nullptr);
    EXPECT_EQ(coin->sprite()->name, want.coin);
    EXPECT_EQ(Text(o, "Collect/Amount"), want.amount);
    EXPECT_EQ(Text(o, "Collect/Date"), InboxDateText(1700000000 + want.messageId * 60));
  };
  auto checkCollect = [&](bool recordSenders) {
    ASSERT_EQ(inbox->UsingItems().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      UIInboxItem* row = inbox->UsingItems()[i].Get();
      check(collect[i], row, true);
      // Index 1 is the reward, whose row showed no sender in this pass and must not be counted as
      // used.
      if (recordSenders && i != 1) rowsWithSender.insert(&row->gameObject());
    }
  };
  RunFor(0.2);  // the avatars' atlas load
  checkCollect(true);

  Tab(2);
  ASSERT_TRUE(RunUntil([&] { return inbox->CurrentType() == Tab::Request && inbox->UsingItems().size() == 1; }, 1));
  RunFor(0.2);
  check({"Dora", "UserId:204", "VIP9", "icon_E", nullptr, nullptr, 15}, inbox->UsingItems()[0].Get(), false);
  rowsWithSender.insert(&inbox->UsingItems()[0].Get()->gameObject());

  Tab(0);
  ASSERT_TRUE(RunUntil([&] { return inbox->CurrentType() == Tab::Collect && inbox->UsingItems().size() == 4; }, 1));
  RunFor(0.2);
  // Checks the premise of the test. If the reward were drawn on a row that had never shown a
  // sender, leftovers could not appear and the final comparison would prove nothing.
  EXPECT_TRUE(rowsWithSender.count(&inbox->UsingItems()[1].Get()->gameObject()))
      << "the reward without a sender is drawn on a row that showed a sender before";
  checkCollect(false);
}

}  // namespace
