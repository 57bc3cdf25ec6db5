/*
 * Fills two chat panels from local name lists and turns toggle changes into panel state. In
 * UILobbyChat_v2, Start clones a tab and a message view for each channel name, and the listener on
 * a tab shows its view and makes that view's content the place where SendMessage adds lines. In
 * UILobbyChat, SwitchChatType keeps a pool of name entries, picking an entry empties the message
 * list, and ClickButtonSend adds a line only while an entry is picked. Toggle listeners hold
 * handles and resolve them on each change, so an object that is gone is skipped.
 */
#include "lobby/chat/ui_lobby_chat.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "framework/flow/scene_loading.h"
#include "framework/ui/dialogs.h"
#include "lobby/hub/ui_lobby.h"

namespace {

// The content a message view's lines go under: its child "Content" (at any depth below a
// "Viewport"), else the view itself.
engine::GameObject* ViewContent(engine::GameObject& view) {
  if (engine::Transform* c = view.transform().Find("Viewport/Content")) return &c->gameObject();
  if (engine::Transform* c = view.transform().Find("Content")) return &c->gameObject();
  // The fallback keeps the result from ever being null, so BuildChannels stores it without a
  // check.
  return &view;
}

// Resolves the handle on each call and skips a null one, so callers need no check for a label that
// is not set.
void SetText(engine::Handle<engine::ui::Text>& h, const std::string& text) {
  if (engine::ui::Text* t = h.Get()) t->SetText(text);
}

}  // namespace

// ---- small parts ---------------------------------------------------------------------------

void NameItemToggle::ReadFields(engine::Fields& fields) {
  fields.Read("Nametext", Nametext);
  fields.Read("toggle", toggle);
}

// The panels add their lambdas to this toggle, so the whole list is cleared: a toggle that
// outlives its entry then calls none of them.
void NameItemToggle::OnDestroy() {
  if (engine::ui::Toggle* t = toggle.Get()) t->onValueChanged.RemoveAllListeners();
}

void ChatMessageObj::ReadFields(engine::Fields& fields) {
  fields.Read("_avatar", _avatar);
  fields.Read("_name", _name);
  fields.Read("_message", _message);
}

// The handle names the object, not its picture, so the Image is looked up on each call. Without an
// object or an Image on it, nothing changes.
void ChatMessageObj::SettingAvatar(const std::string& sprite) {
  engine::GameObject* o = _avatar.Get();
  if (engine::ui::Image* image = o ? o->GetComponent<engine::ui::Image>() : nullptr)
    image->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(sprite));
}

void ChatMessageObj::SettingName(const std::string& name) { SetText(_name, name); }

void ChatMessageObj::SettingMessage(const std::string& message) { SetText(_message, message); }

// ---- UILobbyChat_v2 ------------------------------------------------------------------------

void UILobbyChat_v2::ReadFields(engine::Fields& fields) {
  StackableUIBase::ReadFields(fields);
  fields.Read("_channelToggleGroup", _channelToggleGroup);
  fields.Read("_channelToggle", _channelToggle);
  fields.Read("_messageToggleGroup", _messageToggleGroup);
  fields.Read("_messageToggle", _messageToggle);
  fields.Read("_messageObj", _messageObj);
  fields.Read("_messageInputField", _messageInputField);
  fields.Read("_privateChannelTitle", _privateChannelTitle);
  fields.Read("tempPublicList", tempPublicList);
  fields.Read("tempPrivateList", tempPrivateList);
}

void UILobbyChat_v2::Start() {
  _testPublicChannel = tempPublicList;
  _testFriendChannel = tempPrivateList;
  // Both pages are built before AfterBuild starts, because its focus step picks the front entry of
  // PublicList, which BuildChannels fills.
  BuildChannels(0, _testPublicChannel);
  BuildChannels(1, _testFriendChannel);
  StartCoroutine(AfterBuild());
}

// The two steps come about 0.05 s and 0.5 s (0.05 + 0.45) after Start. BuildChannels leaves its
// finished views hidden, so the focus step is what first shows one, unless the player picks a tab
// sooner.
engine::Routine UILobbyChat_v2::AfterBuild() {
  co_await engine::WaitForSeconds{0.05f};
  ResettingFocusObject(0);
  co_await engine::WaitForSeconds{0.45f};
  SetCanvasOrder(301);
}

void UILobbyChat_v2::BuildChannels(size_t index, const std::vector<std::string>& names) {
  // The index selects the same slot in four scene lists, so each must be long enough before any is
  // read. A page that fails here stays without tabs, and ResettingFocusObject then returns early
  // for it.
  if (index >= _channelToggleGroup.size() || index >= _channelToggle.size() || index >= _messageToggleGroup.size() ||
      index >= _messageToggle.size()) {
    engine::log::Error("[UILobbyChat_v2] the scene sets no channel parent or template for page {}", index);
    return;
  }
  engine::GameObject* tabParent = _channelToggleGroup[index].Get();
  engine::GameObject* viewParent = _messageToggleGroup[index].Get();
  for (const std::string& name : names) {
    engine::GameObject* view =
        engine::Instantiate(_messageToggle[index], viewParent ? &viewParent->transform() : nullptr);
    engine::GameObject* tab = engine::Instantiate(_channelToggle[index], tabParent ? &tabParent->transform() : nullptr);
    if (view == nullptr || tab == nullptr) return;
    engine::GameObject* content = ViewContent(*view);
    (index == 0 ? tempMessagePublic : tempMessagePrivate).emplace_back(content);
    tab->SetActive(true);
    NameItemToggle* entry = tab->GetComponent<NameItemToggle>();
    if (entry == nullptr) {
      engine::log::Error("[UILobbyChat_v2] the channel tab template has no NameItemToggle");
      continue;
    }
    SetText(entry->Nametext, name);
    if (engine::ui::Toggle* toggle = entry->toggle.Get()) {
      // The tabs of a page exclude each other when their parent carries a toggle group.
      if (engine::ui::ToggleGroup* group = tabParent ? tabParent->GetComponent<engine::ui::ToggleGroup>() : nullptr)
        toggle->SetGroup(group);
      // The listener can fire after the panel or the view is gone, so it keeps handles instead of
      // the raw pointers used here. The channel name is copied into it for the same reason.
      engine::Handle<UILobbyChat_v2> self(this);
      engine::Handle<engine::GameObject> viewHandle(view), contentHandle(content);
      const bool isPrivate = index == 1;
      toggle->onValueChanged.AddListener([self, viewHandle, contentHandle, isPrivate, name](const nlohmann::json& v) {
        // A value that is not a boolean counts as off, which hides the view.
        const bool on = v.is_boolean() && v.get<bool>();
        if (engine::GameObject* shown = viewHandle.Get()) shown->SetActive(on);
        UILobbyChat_v2* panel = self.Get();
        if (panel == nullptr) return;
        panel->SettingMessageTarget(on, contentHandle.Get());
        if (isPrivate) panel->SendNameToTitle(on, name);
      });
    }
    // A view starts hidden and appears only through its tab's listener. Showing the first channel
    // therefore means switching its toggle, as ResettingFocusObject does, not just setting the
    // target.
    view->SetActive(false);
    (index == 0 ? PublicList : PrivateList).emplace_back(entry);
  }
}

// Ignoring the off change makes the order of two changes unimportant: if the old tab reports off
// after the new one reported on, the new tab's content stays the target.
void UILobbyChat_v2::SettingMessageTarget(bool isOn, engine::GameObject* target) {
  if (isOn) _targetMessageContent = target;
}

// Follows the same on-only rule as SettingMessageTarget, so a tab going off cannot wipe or replace
// the title of the one just chosen.
void UILobbyChat_v2::SendNameToTitle(bool isOn, const std::string& name) {
  if (isOn) SetText(_privateChannelTitle, name);
}

void UILobbyChat_v2::ResettingFocusObject(int32_t page) {
  auto focus = [this](std::vector<engine::Handle<NameItemToggle>>& tabs,
                      std::vector<engine::Handle<engine::GameObject>>& contents) {
    if (tabs.empty() || contents.empty()) return;
    NameItemToggle* first = tabs.front().Get();
    engine::ui::Toggle* toggle = first ? first->toggle.Get() : nullptr;
    if (toggle != nullptr) {
      // Off comes first so that on is a real change even for a tab that is already on. That change
      // runs the listener from BuildChannels, which shows the view.
      toggle->SetIsOn(false);
      toggle->SetIsOn(true);
    }
    // Set directly as well, so that sent lines have a target even if the first tab has no toggle
    // to run the listener.
    _targetMessageContent = contents.front();
  };
  // A page other than 0 or 1 changes nothing.
  if (page == 0) focus(PublicList, tempMessagePublic);
  else if (page == 1) focus(PrivateList, tempMessagePrivate);
}

void UILobbyChat_v2::SendMessage() {
  engine::ui::InputField* field = _messageInputField.Get();
  // A missing input field reads as empty text and so ends in the same early return as a blank
  // message.
  const std::string text = field ? field->text() : std::string();
  if (text.empty()) {
    engine::log::Info(">>> 訊息請勿留空");
    return;
  }
  // Entry [1] is used below, so a list of one template is already too short: its only valid index
  // is 0.
  if (_messageObj.size() < 2) {
    engine::log::Error("[UILobbyChat_v2] the scene sets no line template of the player's own");
    return;
  }
  engine::GameObject* target = _targetMessageContent.Get();
  engine::GameObject* line = engine::Instantiate(_messageObj[1], target ? &target->transform() : nullptr);
  if (line == nullptr) return;
  line->SetActive(true);
  if (ChatMessageObj* message = line->GetComponent<ChatMessageObj>()) {
    message->SettingName("Player001");
    message->SettingMessage(text);
  }
}

// ---- UILobbyChat ---------------------------------------------------------------------------

void UILobbyChat::ReadFields(engine::Fields& fields) {
  StackableUIBase::ReadFields(fields);
  fields.Read("_tabs", _tabs);
  fields.Read("_tabPreSet", _tabPreSet);
  fields.Read("_tabFriend", _tabFriend);
  fields.Read("_buttonGift", _buttonGift);
  fields.Read("_buttonSend", _buttonSend);
  fields.Read("_nameViewContent", _nameViewContent);
  fields.Read("_nameObject", _nameObject);
  fields.Read("_messageContent", _messageContent);
  fields.Read("_messageObject", _messageObject);
  fields.Read("_messageInputField", _messageInputField);
  fields.Read("_messgeToPlayer", _messgeToPlayer);
  fields.Read("_nameToggleGroup", _nameToggleGroup);
}

// The number of names decides how many entries SwitchChatType shows: three for Preset, four for
// Friend.
std::vector<std::string> UILobbyChat::GetPlayerList(TabChatType type) {
  switch (type) {
    case TabChatType::Preset: return {"public", "preset1", "preset2"};
    case TabChatType::Friend: return {"friend1", "friend2", "friend3", "friend4"};
  }
  // Reached only by a value outside the enum; SwitchChatType then hides all entries and shows
  // none.
  return {};
}

void UILobbyChat::Start() {
  if (engine::ui::Button* b = _buttonGift.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &UILobbyChat::ClickButtonGift));
  if (engine::ui::Button* b = _buttonSend.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &UILobbyChat::ClickButtonSend));
  // The tab listeners are lambdas that OnDestroy does not take off, so they hold a handle and do
  // nothing once it yields null.
  engine::Handle<UILobbyChat> self(this);
  auto tab = [self](engine::Handle<engine::ui::Toggle>& toggle, TabChatType type) {
    if (engine::ui::Toggle* t = toggle.Get())
      t->onValueChanged.AddListener([self, type](const nlohmann::json&) {
        if (UILobbyChat* panel = self.Get()) panel->SwitchChatType(type);
      });
  };
  tab(_tabFriend, TabChatType::Friend);
  tab(_tabPreSet, TabChatType::Preset);
}

// Each removal binds the same object and method as the matching line in Start, so a button
// listener added there needs its counterpart here.
void UILobbyChat::OnDestroy() {
  if (engine::ui::Button* b = _buttonGift.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &UILobbyChat::ClickButtonGift));
  if (engine::ui::Button* b = _buttonSend.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &UILobbyChat::ClickButtonSend));
  StackableUIBase::OnDestroy();
}

void UILobbyChat::UpdateUI() {
  // The cast gives null for missing data and for data of another type. Both cases show the Preset
  // names, as does any ChatType other than 1.
  auto* data = dynamic_cast<LobbyChatUIData*>(RawData.get());
  const auto type = data && static_cast<int32_t>(data->ChatType) == 1 ? TabChatType::Friend : TabChatType::Preset;
  SwitchChatType(type);
  // The enum value is the position in _tabs, so the scene must list the Preset tab at 0 and the
  // Friend tab at 1.
  const auto index = static_cast<size_t>(type);
  // The names are already filled in, so the tab is marked without notifying; a notifying change
  // could run SwitchChatType a second time.
  if (index < _tabs.size())
    if (engine::ui::Toggle* t = _tabs[index].Get()) t->SetIsOnWithoutNotify(true);
}

void UILobbyChat::SwitchChatType(TabChatType type) {
  // Entries are pooled, never destroyed here. Going from Preset (3 names) to Friend (4) reuses
  // three entries and makes one; going back leaves the fourth hidden.
  const std::vector<std::string> names = GetPlayerList(type);
  for (auto& h : _names)
    if (NameItemToggle* e = h.Get()) e->gameObject().SetActive(false);
  SetText(_messgeToPlayer, "");
  engine::GameObject* parent = _nameViewContent.Get();
  for (size_t i = 0; i < names.size(); ++i) {
    NameItemToggle* entry = nullptr;
    // A pooled handle can be null if its entry was destroyed. The slot is then refilled below
    // instead of the list growing, which keeps entry i matched with name i.
    if (i < _names.size() && (entry = _names[i].Get()) != nullptr) {
      entry->gameObject().SetActive(true);
    } else {
      engine::GameObject* made = engine::Instantiate(_nameObject, parent ? &parent->transform() : nullptr);
      entry = made ? made->GetComponent<NameItemToggle>() : nullptr;
      if (entry == nullptr) {
        engine::log::Error("[UILobbyChat] the name entry template has no NameItemToggle");
        return;
      }
      made->SetActive(true);
      if (i < _names.size()) _names[i] = engine::Handle<NameItemToggle>(entry);
      else _names.emplace_back(entry);
    }
    SetText(entry->Nametext, names[i]);
    if (engine::ui::Toggle* t = entry->toggle.Get()) {
      // A reused entry still carries the listener of its former name. Left in place, picking
      // "friend1" on the entry that used to be "public" would report both names.
      t->onValueChanged.RemoveAllListeners();
      if (_nameToggleGroup.Get()) t->SetGroup(_nameToggleGroup.Get());
      engine::Handle<UILobbyChat> self(this);
      engine::Handle<NameItemToggle> item(entry);
      const std::string name = names[i];
      t->onValueChanged.AddListener([self, item, name](const nlohmann::json& v) {
        if (UILobbyChat* panel = self.Get())
          panel->ClickPlayerToggle(v.is_boolean() && v.get<bool>(), name, item.Get());
      });
      // Every shown entry ends up off, so ClickButtonSend refuses to send until a name is picked
      // again.
      t->SetIsOnWithoutNotify(false);
    }
  }
}

void UILobbyChat::ClickPlayerToggle(bool ison, const std::string& player, NameItemToggle* item) {
  engine::ui::Text* text = item ? item->Nametext.Get() : nullptr;
  if (!ison) {
    if (text) text->color = engine::Color{1, 1, 1, 1};
    return;
  }
  if (text) text->color = engine::Color{1, 0.84f, 0.5f, 1};
  // Picking a name deletes the lines shown so far; they are stored nowhere, so going back to an
  // earlier name does not bring them back.
  DisableContent(_messageContent.Get(), /*isDelete=*/true);
  SetText(_messgeToPlayer, "Private message to <color=#FFD781>" + player + "</color>");
}

void UILobbyChat::ClickButtonSend() {
  engine::ui::InputField* field = _messageInputField.Get();
  const std::string text = field ? field->text() : std::string();
  if (text.empty()) {
    engine::log::Info("請輸入訊息");
    return;
  }
  engine::ui::ToggleGroup* group = _nameToggleGroup.Get();
  bool chosen = false;
  for (auto& h : _names) {
    NameItemToggle* e = h.Get();
    engine::ui::Toggle* t = e ? e->toggle.Get() : nullptr;
    // Hiding an entry does not switch its toggle off, so one left on from the other name list must
    // not count; hence the visibility test. Without a group in the scene, any visible entry that
    // is on is enough.
    if (t && t->isOn() && e->gameObject().ActiveInHierarchy() && (group == nullptr || t->group() == group))
      chosen = true;
  }
  if (!chosen) {
    engine::log::Info("請選擇訊息發送對象");
    return;
  }
  ReciveTextMessage(text);
  // The field cannot be null here, since a missing one gave empty text and returned above.
  field->SetText("");
}

void UILobbyChat::SendTextMessage(const std::string& s) { ReciveTextMessage(s); }

void UILobbyChat::ReciveTextMessage(const std::string& s) {
  engine::GameObject* parent = _messageContent.Get();
  engine::GameObject* line = engine::Instantiate(_messageObject, parent ? &parent->transform() : nullptr);
  if (line == nullptr) return;
  line->SetActive(true);
  // The text sits in a child found by name, so the template must keep a direct child
  // "MessageText"; without it the new line appears with the template's own content.
  engine::Transform* t = line->transform().Find("MessageText");
  engine::ui::Text* text = t ? t->gameObject().GetComponent<engine::ui::Text>() : nullptr;
  if (text) text->SetText("<color=#FFD781>you : </color>" + s);
}

void UILobbyChat::ClickButtonGift() {
  // The confirm callback captures nothing, so it does not depend on this panel still being there
  // when the player answers. Cancelling does nothing.
  MessageBoxSystem* boxes = MessageBoxSystem::Instance();
  if (boxes == nullptr) {
    engine::log::Warning("[UILobbyChat] no message boxes: the gift page cannot be offered");
    return;
  }
  boxes->OpenMessageBox(
      "The game will pause while this feature is in use.", "CANCEL", "DEFINE", MessageBoxButtonColor::Red,
      MessageBoxButtonColor::Green, [] {},
      [] {
        auto data = std::make_shared<LobbyInboxUIData>();
        data->CurrentTab = LobbyInboxUIData::TabType::Gift;
        StackableUISystem::OpenStackableUI<StackableUIBase>("Lobby_Inbox_V3", data, {}, /*isPreload=*/false);
      },
      "");
}

void UILobbyChat::DisableContent(engine::GameObject* content, bool isDelete) {
  if (content == nullptr) return;
  engine::Transform& t = content->transform();
  // Goes from the last child to the first, so the indexes still to visit stay valid even if a
  // child leaves the list at once: with three children, 2, 1, 0.
  for (int i = t.ChildCount() - 1; i >= 0; --i) {
    engine::GameObject& child = t.GetChild(i)->gameObject();
    if (isDelete) engine::Destroy(&child);
    else child.SetActive(false);
  }
}
