// The gift-entry panel and the mailbox rows in the shipped client: a confirmed gift goes to the
// chosen friend and "Transfer Success" shows only when the server accepted it; a refused one
// says "Transfer Fail"; a gift tried while a friend request waits for its reply is not sent (each
// reply reaches its own handler); a pooled row shows the right coin icon each time it is set up;
// rejecting a request lowers the request badge.
#include <gtest/gtest.h>

#include "support/in_process_client.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "framework/ui/dialogs.h"
#include "framework/ui/hint_node.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/inbox/gift_panels.h"
#include "lobby/inbox/ui_lobby_inbox.h"
#include "message.pb.h"

namespace {

using varemo::testserver::Endpoint;
using Tab = LobbyInboxUIData::TabType;

// Drives the mailbox through its own buttons and fields and checks both ends: the boxes the player
// sees and the messages the server received. A test calls Boot first, then Open or OpenOnCarol.
// Those two give null when a step does not happen in time, so their result has to be checked
// before it is used.
class ShippedGiftTest : public clienttest::InProcessClient {
 protected:
  // The gate is shared by the whole process. A request still marked as waiting by an earlier test
  // would keep this test's first one from being sent.
  void SetUp() override { MailboxRequestGate::Reset(); }
  void Boot(varemo::testserver::Script script = varemo::testserver::Script::Default()) {
    // Set on whatever script comes in, so a test with its own replies still gets the server's
    // friend and mailbox answers.
    script.socialAnswers = true;
    GoOnline(std::move(script));
    BootToLobby();
    ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5));
    // Null both when there is no panel system and when no panel is open, so the wait below simply
    // runs out if no pop-up appears.
    auto current = [] { return StackableUISystem::Instance() ? StackableUISystem::Instance()->CurrentUI() : nullptr; };
    // The first-run activity pop-up (once per run of the application) is closed by the back key.
    if (RunUntil([&] { return current() != nullptr; }, 2.5)) {
      engine::ui::Input::PressBack();
      ASSERT_TRUE(RunUntil([&] { return current() == nullptr; }, 3));
    }
    RunFor(0.5);
    // Forgets what the client sent while booting, so that the tests can count messages from zero.
    server->ClearReceived();
  }
  UILobbyInbox* Open() {
    engine::ui::PointerInput::ClickOn("LobbyCanvas/BottomBar/ButtonInbox");
    if (!RunUntil([] { return engine::Find("LobbyInboxPanel") != nullptr; }, 3)) return nullptr;
    auto* inbox = engine::Find("LobbyInboxPanel")->GetComponent<UILobbyInbox>();
    // The panel object appears before its contents, so the wait also asks for the data the rows
    // are built from.
    if (!RunUntil(
            [&] { return inbox->IsOpening() && inbox->CurrentData() && inbox->CurrentData()->SendDatas.size() == 1; },
            3))
      return nullptr;
    return inbox;
  }
  // The Gift tab with its first friend (Carol) chosen.
  UILobbyInbox* OpenOnCarol() {
    UILobbyInbox* inbox = Open();
    if (inbox == nullptr) return nullptr;
    engine::ui::PointerInput::ClickOn("LobbyInboxPanel/Tabs/Gift");
    if (!RunUntil([&] { return inbox->CurrentType() == Tab::Gift && inbox->UsingItems().size() == 2; }, 2))
      return nullptr;
    // Presses the button inside the first row directly. The rows are pooled objects, so they are
    // reached through UsingItems and not by a fixed path.
    inbox->UsingItems()[0]
        .Get()
        ->gameObject()
        .transform()
        .Find("RightButton")
        ->gameObject()
        .GetComponent<engine::ui::Button>()
        ->Press();
    if (!RunUntil([] { return engine::Find("LobbyInboxPanel/GiftPanel/GiftSend") != nullptr; }, 1)) return nullptr;
    return inbox;
  }
  // Friend requests and gifts both travel as message 4/0, so the two are counted together, in the
  // order they arrived.
  std::vector<lbyproto::Message> Pushes() const {
    std::vector<lbyproto::Message> out;
    for (const auto& f : server->ReceivedWith(Endpoint::Lobby, 4, 0)) {
      lbyproto::PushMessageReq r;
      r.ParseFromString(f.payload);
      out.push_back(r.msg());
    }
    return out;
  }
  static std::vector<std::string> OpenBoxes() {
    std::vector<std::string> texts;
    for (CasinoMessageBox* box : engine::FindObjectsOfType<CasinoMessageBox>())
      if (box->gameObject().ActiveInHierarchy() && box->_content.Get()) texts.push_back(box->_content.Get()->text());
    return texts;
  }
  // Returns the first visible box whose text contains the words. "Transfer" fits the not-enough,
  // the success and the fail message alike, so the tests add "Success" or "Fail" where the
  // difference matters.
  static CasinoMessageBox* BoxWith(const std::string& needle) {
    for (CasinoMessageBox* box : engine::FindObjectsOfType<CasinoMessageBox>())
      if (box->gameObject().ActiveInHierarchy() && box->_content.Get() &&
          box->_content.Get()->text().find(needle) != std::string::npos)
        return box;
    return nullptr;
  }
  static bool AnyBox(const std::string& needle) { return BoxWith(needle) != nullptr; }
  // SetText puts the amount in as it stands, without the formatting that follows typing, so a text
  // such as "1,50" reaches the confirm button unchanged. The short run lets the click be handled.
  void Confirm(const std::string& amount) {
    engine::Find("LobbyInboxPanel/GiftPanel/GiftSend/EntryAmount")
        ->GetComponent<engine::ui::InputField>()
        ->SetText(amount);
    engine::ui::PointerInput::ClickOn("LobbyInboxPanel/GiftPanel/GiftSend/Confirm");
    RunFor(0.1);
  }
  // The rule answers every 4/0 message, not just the first, so a friend request and a later gift
  // both get this code after this delay.
  static varemo::testserver::Script PushAnswer(uint32_t code, int64_t afterMs = 0) {
    varemo::testserver::Script script = varemo::testserver::Script::Default();
    auto rsp = std::make_shared<lbyproto::PushMessageRsp>();
    rsp->set_rescode(code);
    varemo::testserver::ReplyRule rule{4, 0, {varemo::testserver::ScriptedFrame{4, 0, rsp}}};
    rule.afterMs = afterMs;
    script.replies.push_back(rule);
    return script;
  }
};

TEST_F(ShippedGiftTest, AConfirmedGiftReachesTheFriendAndSuccessShowsOnlyWhenAccepted) {
  Boot();
  ASSERT_NE(OpenOnCarol(), nullptr);
  Confirm("0");
  EXPECT_TRUE(OpenBoxes().empty()) << "0 asks nothing";
  // Commas are dropped before the amount is read, so this is 2000, more than the player has.
  Confirm("2,000");
  ASSERT_TRUE(AnyBox("Transfer")) << "more than the balance cannot be sent";
  EXPECT_FALSE(AnyBox("Success"));
  // Closes the box, so that the searches for "Transfer" further down cannot find this one again.
  BoxWith("Transfer")->OnPressMiddle();
  RunFor(0.1);
  // The comma is in the wrong place on purpose: it is dropped wherever it stands, so the amount is
  // 150, which is also what the server must receive.
  Confirm("1,50");
  CasinoMessageBox* ask = BoxWith("Gift $");
  ASSERT_NE(ask, nullptr);
  EXPECT_NE(ask->_content.Get()->text().find("Carol"), std::string::npos) << ask->_content.Get()->text();
  EXPECT_TRUE(Pushes().empty()) << "nothing goes before the confirmation";
  ask->OnPressRight();
  ASSERT_TRUE(RunUntil([&] { return Pushes().size() == 1; }, 2));
  EXPECT_EQ(Pushes()[0].kind(), lbyproto::FriendGift);
  EXPECT_EQ(Pushes()[0].to().id(), 201);
  lbyproto::Gift gift;
  // The gift is packed inside the message's content, so its bytes are parsed a second time, as a
  // Gift.
  ASSERT_TRUE(gift.ParseFromString(Pushes()[0].content().value()));
  EXPECT_EQ(gift.amount(), "150");
  // The colour tag is part of the box's text, so the search has to include it.
  ASSERT_TRUE(RunUntil([] { return AnyBox("Transfer <color=#6CC4FC>Success</color>"); }, 2));
}

TEST_F(ShippedGiftTest, TheAmountFieldShowsThousandsSeparatorsOnceTypingEnds) {
  Boot();
  ASSERT_NE(OpenOnCarol(), nullptr);
  const char* kField = "LobbyInboxPanel/GiftPanel/GiftSend/EntryAmount";
  auto* field = engine::Find(kField)->GetComponent<engine::ui::InputField>();
  struct Case {
    const char* typed;
    // The newline ends the entry and sets off the formatting. 1234.5 is rounded to 1235 before the
    // separator goes in, and "12a" is not a number, so the field is emptied.
    const char* shown;
  } const cases[] = {{"1234567\n", "1,234,567"}, {"1234.5\n", "1,235"}, {"12a\n", ""}};
  for (const Case& c : cases) {
    engine::ui::PointerInput::ClickOn(kField);
    RunFor(0.1);
    ASSERT_TRUE(field->isFocused()) << c.typed;
    // The field still holds the result of the row before, and typing would add to it.
    field->SetText("");
    // Typed and not set, because the formatting belongs to the end of typing.
    field->Type(c.typed);
    RunFor(0.1);
    EXPECT_EQ(field->text(), c.shown) << c.typed;
  }
}

TEST_F(ShippedGiftTest, ARefusedGiftSaysFailAndAGiftWhileARequestWaitsIsNotSent) {
  // Code 4 is a refusal. The 600 ms delay keeps the friend request waiting long enough for the
  // gift to be tried in between.
  Boot(PushAnswer(4, 600));
  UILobbyInbox* inbox = OpenOnCarol();
  ASSERT_NE(inbox, nullptr);
  // A friend request from the search waits for its (late) reply...
  engine::ui::PointerInput::ClickOn("LobbyInboxPanel/Tabs/Send");
  ASSERT_TRUE(RunUntil([&] { return inbox->CurrentType() == Tab::Send; }, 1));
  engine::ui::PointerInput::ClickOn("LobbyInboxPanel/BottomButton");
  ASSERT_TRUE(RunUntil([] { return engine::Find("LobbyInboxPanel/SearchPanel") != nullptr; }, 1));
  engine::Find("LobbyInboxPanel/SearchPanel/SearchInput")->GetComponent<engine::ui::InputField>()->SetText("555");
  engine::ui::PointerInput::ClickOn("LobbyInboxPanel/SearchPanel/SearchButton");
  // The server notes a message when it arrives, not when it answers, so this is true while the
  // reply is still being held back.
  ASSERT_TRUE(RunUntil([&] { return Pushes().size() == 1; }, 2));
  // ...so a gift from the gift panel now is refused on the spot, not sent under its handler.
  engine::ui::PointerInput::ClickOn("LobbyInboxPanel/SearchPanel/CloseSearch");
  engine::ui::PointerInput::ClickOn("LobbyInboxPanel/Tabs/Gift");
  ASSERT_TRUE(RunUntil([&] { return inbox->CurrentType() == Tab::Gift; }, 1));
  // Uses the Amount field with its Send button, which sends without asking first, so that the
  // attempt is made before the held reply comes.
  engine::Find("LobbyInboxPanel/GiftPanel/GiftSend/Amount")->GetComponent<engine::ui::InputField>()->SetText("10");
  engine::ui::PointerInput::ClickOn("LobbyInboxPanel/GiftPanel/GiftSend/Send");
  RunFor(0.1);
  // Still only the friend request; the line in the log shows that the gift was held back and not
  // merely slow.
  EXPECT_EQ(Pushes().size(), 1u);
  EXPECT_TRUE(log.Contains("is still waiting for its reply"));
  // The request's refusal reaches the request's handler only.
  ASSERT_TRUE(RunUntil([&] { return log.Contains("PUSH RESCODE:4"); }, 3));
  // This text belongs to the gift's handler. Seeing it here would mean that the reply to the
  // friend request had gone to the wrong one.
  EXPECT_FALSE(log.Contains(">>> 金額送禮失敗"));
  // Now a confirmed gift goes, is refused, and says so.
  Confirm("25");
  CasinoMessageBox* ask = BoxWith("Gift $");
  ASSERT_NE(ask, nullptr);
  ask->OnPressRight();
  // Two in all: the friend request from before and this gift.
  ASSERT_TRUE(RunUntil([&] { return Pushes().size() == 2; }, 2));
  ASSERT_TRUE(RunUntil([] { return AnyBox("Transfer <color=#C63131>Fail</color>"); }, 3));
  EXPECT_FALSE(AnyBox("Success"));
}

TEST_F(ShippedGiftTest, PooledRowsRedrawTheirCoinIconAndRejectingLowersTheRequestBadge) {
  auto list = std::make_shared<lbyproto::GetMessageRsp>();
  // Adds one message to the scripted mailbox. The sender's id is the message id plus 100, so the
  // two cannot be mistaken for each other, and without a type the content stays empty, as for the
  // friend request.
  auto add = [&](int64_t id, lbyproto::MessageKind kind, const char* type) {
    lbyproto::Message* m = list->add_list();
    m->set_id(id);
    m->set_kind(kind);
    m->mutable_from()->set_id(id + 100);
    m->mutable_from()->set_viplvl("VIP6");
    if (type) {
      lbyproto::Gift g;
      g.set_type(type);
      g.set_amount("7");
      m->mutable_content()->PackFrom(g);
    }
  };
  add(1, lbyproto::FriendGift, "GOLD_COIN");
  add(2, lbyproto::Reward, "scn");
  add(3, lbyproto::FriendAddRequest, nullptr);
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  // Message 4/1 fetches the mailbox, so this list takes the place of the server's usual one.
  varemo::testserver::ReplyRule rule{4, 1, {varemo::testserver::ScriptedFrame{4, 1, list}}};
  script.replies.push_back(rule);
  Boot(std::move(script));
  UILobbyInbox* inbox = Open();
  ASSERT_NE(inbox, nullptr);
  // The gift and the reward share the first tab; the friend request is on a tab of its own.
  ASSERT_EQ(inbox->UsingItems().size(), 2u);
  auto coin = [](UIInboxItem* row) {
    return row->gameObject().transform().Find("Collect/Coin")->gameObject().ActiveSelf();
  };
  auto vip = [](UIInboxItem* row) { return row->_textVips[0].Get()->Enabled(); };
  UIInboxItem* giftRow = inbox->UsingItems()[0].Get();
  UIInboxItem* rewardRow = inbox->UsingItems()[1].Get();
  EXPECT_FALSE(coin(giftRow)) << "an unknown type hides the icon";
  EXPECT_TRUE(log.Contains("禮物種類未定義:GOLD_COIN"));
  EXPECT_TRUE(vip(giftRow));
  EXPECT_TRUE(coin(rewardRow));
  EXPECT_FALSE(vip(rewardRow)) << "a reward row shows no VIP label";
  // The same pooled rows set up again the other way round: the first row now shows the silver icon.
  std::reverse(inbox->CurrentData()->CollectDatas.begin(), inbox->CurrentData()->CollectDatas.end());
  // Both rows now get the other's data: the first has to bring its hidden icon back and the second
  // has to hide the one it showed. A row that only ever switched its icon one way would fail one
  // of the two checks.
  inbox->UpdateItems();
  EXPECT_EQ(inbox->UsingItems()[0].Get(), giftRow) << "the pool hands the first row out again";
  EXPECT_TRUE(coin(giftRow));
  EXPECT_FALSE(coin(inbox->UsingItems()[1].Get()));

  // Rejecting the request: code 1, the request badge lowered, the row gone.
  engine::ui::PointerInput::ClickOn("LobbyInboxPanel/Tabs/Request");
  ASSERT_TRUE(RunUntil([&] { return inbox->CurrentType() == Tab::Request && inbox->UsingItems().size() == 1; }, 1));
  // The badge is set by hand, so that its fall from 1 to 0 can be seen.
  HintNodeSystem::SetSelfValue(HintNodeKey::KeyInboxRequest, 1);
  UIInboxItem* request = inbox->UsingItems()[0].Get();
  request->gameObject().transform().Find("Request/Cancel")->gameObject().GetComponent<engine::ui::Button>()->Press();
  // The second press comes with no frame in between, so no reply can have arrived yet. The row
  // itself has to hold the repeat back.
  request->gameObject().transform().Find("Request/Cancel")->gameObject().GetComponent<engine::ui::Button>()->Press();
  ASSERT_TRUE(RunUntil([&] { return inbox->UsingItems().empty(); }, 2));
  const auto collects = server->ReceivedWith(Endpoint::Lobby, 4, 2);
  ASSERT_EQ(collects.size(), 1u) << "a row tapped twice sends one request";
  lbyproto::CollectMessageReq req;
  req.ParseFromString(collects[0].payload);
  EXPECT_EQ(req.code(), 1);
  // The id of the friend request added above, so the right message was rejected.
  EXPECT_EQ(req.msgids(0), 3);
  EXPECT_EQ(HintNodeSystem::ValueOf(HintNodeKey::KeyInboxRequest), 0);
  EXPECT_TRUE(inbox->CurrentData()->RequestDatas.empty());
}

}  // namespace
