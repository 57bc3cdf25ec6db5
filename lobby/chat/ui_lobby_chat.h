#pragma once
// The lobby's chat panels of the scene "Lobby_Chat_V3", both working on the device alone (no
// chat travels over the network; the name and channel lists are fixed). UILobbyChat_v2, the
// panel the hub's chat button opens, has public and private channel tabs with one message view
// each and a send field that adds the player's line to the chosen channel. UILobbyChat is the
// older panel: preset and friend name lists, a private-message target, a send field that echoes
// the message and a gift button that leads to the mailbox's gift page.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/ui/stackable_ui.h"

/// A name or channel entry with its toggle.
class NameItemToggle : public engine::Component {
 public:
  engine::Handle<engine::ui::Text> Nametext;
  engine::Handle<engine::ui::Toggle> toggle;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnDestroy() override;
};

/// One message line.
class ChatMessageObj : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _avatar;
  engine::Handle<engine::ui::Text> _name, _message;
  void SettingAvatar(const std::string& sprite);
  void SettingName(const std::string& name);
  void SettingMessage(const std::string& message);
  void ReadFields(engine::Fields& fields) override;
};

/// The chat panel the hub opens: channel tabs and their message views.
class UILobbyChat_v2 : public StackableUIBase {
 public:
  /// Parents and templates of the channel tabs and message views: [0] public, [1] private.
  std::vector<engine::Handle<engine::GameObject>> _channelToggleGroup, _messageToggleGroup;
  std::vector<engine::TemplateRef> _channelToggle, _messageToggle;
  /// Message line templates; entry [1] is the player's own line.
  std::vector<engine::TemplateRef> _messageObj;
  engine::Handle<engine::ui::InputField> _messageInputField;
  engine::Handle<engine::ui::Text> _privateChannelTitle;
  std::vector<std::string> tempPublicList = {"public", "preset1", "preset2"};
  std::vector<std::string> tempPrivateList = {"abcd", "wewe"};
  /// The channel names in use, the tabs and the views' contents (runtime).
  std::vector<std::string> _testPublicChannel, _testFriendChannel;
  std::vector<engine::Handle<NameItemToggle>> PublicList, PrivateList;
  std::vector<engine::Handle<engine::GameObject>> tempMessagePublic, tempMessagePrivate;
  /// Where a sent line goes.
  engine::Handle<engine::GameObject> _targetMessageContent;

  std::string UIName() const override { return "Lobby_Chat_V3"; }
  void UpdateUI() override {}
  /// Adds the player's line to the chosen channel (the send button).
  void SendMessage();
  /// A channel tab's change: `target` becomes where sent lines go when on.
  void SettingMessageTarget(bool isOn, engine::GameObject* target);
  /// A private tab's change: its name becomes the title when on.
  void SendNameToTitle(bool isOn, const std::string& name);
  /// Chooses the first channel of a page (0 public, 1 private).
  void ResettingFocusObject(int32_t page);
  /// Does nothing (kept for the panel's scene calls).
  void SwitchChatType(int32_t) {}

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  void BuildChannels(size_t index, const std::vector<std::string>& names);
  engine::Routine AfterBuild();
};

/// The older chat panel: preset and friend name lists.
class UILobbyChat : public StackableUIBase {
 public:
  /// The chat kinds.
  enum class TabChatType : int32_t { Preset = 0, Friend = 1 };

  std::vector<engine::Handle<engine::ui::Toggle>> _tabs;
  engine::Handle<engine::ui::Toggle> _tabPreSet, _tabFriend;
  engine::Handle<engine::ui::Button> _buttonGift, _buttonSend;
  engine::Handle<engine::GameObject> _nameViewContent;
  /// The name entry template (carries a NameItemToggle).
  engine::TemplateRef _nameObject;
  engine::Handle<engine::GameObject> _messageContent;
  /// The message line template, with a child "MessageText".
  engine::TemplateRef _messageObject;
  engine::Handle<engine::ui::InputField> _messageInputField;
  engine::Handle<engine::ui::Text> _messgeToPlayer;
  engine::Handle<engine::ui::ToggleGroup> _nameToggleGroup;

  /// The fixed names of a kind.
  static std::vector<std::string> GetPlayerList(TabChatType type);

  std::string UIName() const override { return "Lobby_Chat_V3"; }
  void UpdateUI() override;
  /// Shows the names of a kind.
  void SwitchChatType(TabChatType type);
  /// A name entry's change.
  void ClickPlayerToggle(bool ison, const std::string& player, NameItemToggle* item);
  /// The send button.
  void ClickButtonSend();
  void SendTextMessage(const std::string& s);
  void ReciveTextMessage(const std::string& s);
  /// The gift button: a confirmation, then the mailbox's gift page.
  void ClickButtonGift();
  /// Destroys (or only hides) every child of `content`.
  static void DisableContent(engine::GameObject* content, bool isDelete);
  /// The name entries made so far.
  const std::vector<engine::Handle<NameItemToggle>>& NameEntries() const { return _names; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  std::vector<engine::Handle<NameItemToggle>> _names;
};
