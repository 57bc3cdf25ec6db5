// The chat panels of the shipped lobby: the channel panel opened by the hub's chat button (the
// public channel chosen at first, lines going to the chosen channel, the private title, the
// empty-field rule) and the older panel's name lists and send rules.
#include <gtest/gtest.h>

#include "support/in_process_client.h"

#include <memory>
#include <string>

#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/ui/dialogs.h"
#include "lobby/chat/ui_lobby_chat.h"
#include "lobby/hub/ui_lobby.h"
#include "lobby/inbox/ui_lobby_inbox.h"

namespace {

// Boots the whole client for each test, opens chat through the hub's button and then drives two
// panels of the same scene. SetUp leaves the open channel panel in chat; the second test uses it
// just to reach the scene and find the older panel there. Clicks and sends change the panels'
// child objects and log lines, and the checks read those back instead of mocks. The static login
// flag on UILobby outlives a test, so SetUp clears it before booting and TearDown puts it back.
class ShippedChatTest : public clienttest::InProcessClient {
 protected:
  void SetUp() override {
    UILobby::_isFristLoginIn = false;  // no activity popup over the panels
    BootToLobby();
    ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5));
    engine::ui::PointerInput::ClickOn("LobbyCanvas/BottomBar/ButtonChat");
    // The condition assigns chat on each poll, so the pointer is filled by the time the wait
    // succeeds. Finding the object is not enough: the component must also report IsOpening.
    ASSERT_TRUE(RunUntil(
        [this] {
          engine::GameObject* o = engine::Find("LobbyChatPanel");
          chat = o ? o->GetComponent<UILobbyChat_v2>() : nullptr;
          return chat != nullptr && chat->IsOpening();
        },
        3))
        << "the chat button opened the chat scene";
  }
  // Null content gives -1, so a missing view cannot pass a check for zero lines.
  static int Lines(engine::GameObject* content) { return content ? content->transform().ChildCount() : -1; }
  // Has no null or range checks: call it after Lines has shown that child i exists.
  static std::string LineText(engine::GameObject* content, int i, bool name) {
    auto* line = content->transform().GetChild(i)->gameObject().GetComponent<ChatMessageObj>();
    return (name ? line->_name : line->_message).Get()->text();
  }
  void TearDown() override { UILobby::_isFristLoginIn = true; }
  UILobbyChat_v2* chat = nullptr;
};

TEST_F(ShippedChatTest, TheChannelPanelOpensOnThePublicChannelAndSendsToTheChosenOne) {
  ASSERT_TRUE(RunUntil([&] { return chat->CanvasSortingOrder() == 301; }, 1)) << "raised over the lobby";
  // These sizes are asserted, not just expected, because the test indexes both lists further down.
  ASSERT_EQ(chat->PublicList.size(), 3u);
  ASSERT_EQ(chat->PrivateList.size(), 2u);
  EXPECT_EQ(chat->PublicList[0].Get()->Nametext.Get()->text(), "public");
  EXPECT_TRUE(chat->PublicList[0].Get()->toggle.Get()->isOn());
  // PublicList and tempMessagePublic share their index: entry 0 is the channel's toggle in one and
  // its message view in the other.
  engine::GameObject* publicView = chat->tempMessagePublic[0].Get();
  EXPECT_EQ(chat->_targetMessageContent.Get(), publicView);
  EXPECT_TRUE(publicView->ActiveInHierarchy()) << "the public channel's view shows";
  EXPECT_FALSE(chat->tempMessagePublic[1].Get()->ActiveInHierarchy());

  // An empty field sends nothing.
  engine::ui::PointerInput::ClickOn("LobbyChatPanel/Send");
  // Gives the click time to be handled, so the zero below means a refused send and not one still
  // under way.
  RunFor(0.1);
  EXPECT_TRUE(log.Contains(">>> 訊息請勿留空"));
  EXPECT_EQ(Lines(publicView), 0);

  chat->_messageInputField.Get()->SetText("hello");
  engine::ui::PointerInput::ClickOn("LobbyChatPanel/Send");
  ASSERT_TRUE(RunUntil([&] { return Lines(publicView) == 1; }, 1));
  EXPECT_EQ(LineText(publicView, 0, true), "Player001");
  EXPECT_EQ(LineText(publicView, 0, false), "hello");
  EXPECT_EQ(chat->_messageInputField.Get()->text(), "hello") << "the field keeps its text";

  // Choosing the private channel "abcd" titles it and takes the next lines.
  chat->PrivateList[0].Get()->toggle.Get()->SetIsOn(true);
  EXPECT_EQ(chat->_privateChannelTitle.Get()->text(), "abcd");
  engine::GameObject* privateView = chat->tempMessagePrivate[0].Get();
  EXPECT_EQ(chat->_targetMessageContent.Get(), privateView);
  // Sends "hello" again without typing, which works because the field kept its text. The private
  // view gets its first line while the public one stays at one.
  chat->SendMessage();
  EXPECT_EQ(Lines(privateView), 1);
  EXPECT_EQ(Lines(publicView), 1);
  // Another public channel hides the first one's view.
  chat->PublicList[1].Get()->toggle.Get()->SetIsOn(true);
  EXPECT_FALSE(publicView->ActiveInHierarchy());
  EXPECT_TRUE(chat->tempMessagePublic[1].Get()->ActiveInHierarchy());
}

TEST_F(ShippedChatTest, TheOlderPanelListsNamesAndSendsOnlyToAChosenName) {
  UILobbyChat* old = nullptr;
  // The chat button opened the other panel, so this one is looked up by name among the scene's
  // roots and activated by hand.
  for (engine::GameObject* root : chat->gameObject().scene()->RootObjects())
    if (root->Name() == "LobbyChatOldPanel") old = root->GetComponent<UILobbyChat>();
  ASSERT_NE(old, nullptr);
  old->gameObject().SetActive(true);
  RunFor(clienttest::kFrame);
  auto data = std::make_shared<LobbyChatUIData>();
  data->ChatType = static_cast<LobbyChatUIData::Type>(1);  // the friend tab
  old->OpenUI(data);
  // Collects the entries whose own active flag is set, in list order. Hidden entries stay in
  // NameEntries and are skipped here.
  auto shown = [&] {
    std::vector<std::string> names;
    for (const auto& h : old->NameEntries())
      if (h.Get() && h.Get()->gameObject().ActiveSelf()) names.push_back(h.Get()->Nametext.Get()->text());
    return names;
  };
  EXPECT_EQ(shown(), (std::vector<std::string>{"friend1", "friend2", "friend3", "friend4"}));
  old->SwitchChatType(UILobbyChat::TabChatType::Preset);
  EXPECT_EQ(shown(), (std::vector<std::string>{"public", "preset1", "preset2"}));
  EXPECT_EQ(old->NameEntries().size(), 4u) << "the fourth entry is hidden, not destroyed";

  engine::GameObject* lines = old->_messageContent.Get();
  old->_messageInputField.Get()->SetText("hi");
  // No name is chosen yet, so the send is refused. "hi" has to stay in the field, as the next send
  // uses it without typing again.
  old->ClickButtonSend();
  EXPECT_TRUE(log.Contains("請選擇訊息發送對象"));
  EXPECT_EQ(Lines(lines), 0);

  // Index 1 is "preset1", since "public" comes first in the preset list.
  old->NameEntries()[1].Get()->toggle.Get()->SetIsOn(true);
  EXPECT_EQ(old->_messgeToPlayer.Get()->text(), "Private message to <color=#FFD781>preset1</color>");
  old->ClickButtonSend();
  ASSERT_EQ(Lines(lines), 1);
  EXPECT_EQ(lines->transform().GetChild(0)->Find("MessageText")->gameObject().GetComponent<engine::ui::Text>()->text(),
            "<color=#FFD781>you : </color>hi");
  EXPECT_EQ(old->_messageInputField.Get()->text(), "") << "the field empties";
  // Choosing another name clears the lines.
  old->NameEntries()[2].Get()->toggle.Get()->SetIsOn(true);
  // The lines are counted a frame later, which leaves room for removals that take effect at the
  // end of a frame.
  RunFor(clienttest::kFrame);
  EXPECT_EQ(Lines(lines), 0);

  // The gift button asks first, then opens the mailbox on its gift tab.
  old->ClickButtonGift();
  ASSERT_TRUE(RunUntil(
      [] {
        engine::GameObject* o = engine::Find("DialogCanvas/MessageBoxRoot/MessageBox/Box/Frame/ButtonRight");
        return o != nullptr && o->ActiveInHierarchy();
      },
      2))
      << "the pause warning";
  // (the older panel sits above the dialog canvas here, so the box's confirm is pressed in code)
  engine::Find("DialogCanvas/MessageBoxRoot/MessageBox")->GetComponent<CasinoMessageBox>()->OnPressRight();
  ASSERT_TRUE(RunUntil(
      [] {
        engine::GameObject* o = engine::Find("LobbyInboxPanel");
        UILobbyInbox* inbox = o ? o->GetComponent<UILobbyInbox>() : nullptr;
        return inbox != nullptr && inbox->IsOpening();
      },
      3))
      << "the mailbox opened";
  EXPECT_EQ(engine::Find("LobbyInboxPanel")->GetComponent<UILobbyInbox>()->CurrentType(),
            LobbyInboxUIData::TabType::Gift);
}

}  // namespace
