/*
 * Shows the player's profile and edits the nickname, avatar and introduction. UpdatePlayerDataUI
 * redraws the panel from the record held by PlayerAccountData, on enable and on each UpdateMainUI
 * message. An edit is written into that shared record first; SendUpdateInfo then sends it and
 * queues a before/sent pair in _pending. OnPlayerUpdated takes the pairs in request order and, on
 * a refusal, puts the old values back and redraws. With open data the edit page follows the flag
 * there, otherwise the panel switches it directly.
 */
#include "lobby/profile/ui_lobby_main.h"

#include <memory>
#include <optional>
#include <utility>

#include "engine/format.h"
#include "engine/log.h"
#include "framework/account/player_account_data.h"
#include "framework/events/delay_do.h"
#include "framework/events/message_manager.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/scene_loading.h"
#include "framework/localisation/language.h"
#include "framework/ui/dialogs.h"
#include "lobby/hub/ui_lobby.h"
#include "lobby/profile/level_progress.h"
#include "net/helpers/lobby_socket_helper.h"
#include "net/helpers/player_socket_helper.h"
#include "net/socket_helper_collector.h"
#include "player.pb.h"

namespace {

using Zolv::Varemo::DataStructure::PlayerAccountData;

constexpr std::string_view kUpdateFailKey = "Lobby_ProfileUpdateFail";

void SetText(const engine::Handle<engine::ui::Text>& text, std::string value) {
  // A text that is not set in the scene is skipped, so callers need no test of their own.
  if (engine::ui::Text* t = text.Get()) t->SetText(std::move(value));
}

std::string LanguageText(std::string_view key) {
  Language* language = Language::Instance();
  // Without a Language the key itself is shown, so the player still gets some message.
  return language ? language->GetText(std::string(key)) : std::string(key);
}

// Characters (code points) of a UTF-8 text.
size_t CodePoints(std::string_view text) {
  // In UTF-8 each byte after a character's first has the top bits 10, so skipping those counts
  // characters: the two bytes C3 A9 count as 1.
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The name of the avatar picture a toggle shows (the image on the toggle's own object).
std::string PictureOf(engine::ui::Toggle& toggle) {
  engine::ui::Image* image = toggle.gameObject().GetComponent<engine::ui::Image>();
  // Without an image or a sprite the name is empty, not an error.
  return image && image->sprite() ? image->sprite()->name : std::string();
}

// Can be null, so callers test the result before they take a helper from it.
net::SocketHelperCollector* Helpers() { return net::SocketHelperCollector::Instance.Get(); }

// The nickname the requests carry: the record's, or the store's stand-by name (the one the
// player strip shows) while the record has none, so that no request clears the name.
std::string SentNickName(const lbyproto::PlayerMeRes& record) {
  return record.nickname().empty() ? PlayerAccountData::NickName() : record.nickname();
}

}  // namespace

// ---- statics and open data ------------------------------------------------------------------

void UILobbyMain::UpdateLobbyMainUI() {
  try {
    KvetCore::MessageManager::Broadcast<>(UpdateMainUI);
  } catch (const KvetCore::MessageManager::BroadcastException& e) {
    // A key kept without listeners, or listeners of another signature: nobody can redraw.
    engine::log::Warning("[UILobbyMain] {}", e.what());
  }
}

std::string UILobbyMain::UIName() const { return std::string(SceneName::LobbyMain); }

void UILobbyMain::UpdateUI() {
  auto* data = dynamic_cast<UILobbyMainData*>(RawData.get());
  // Missing data and data of another type both end here, and the panel keeps its present state.
  if (data == nullptr) return;
  SetEditingProfile(data->IsEditingProfile);
  CanEditName = data->CanEditName;
}

void UILobbyMain::SetEditingProfile(bool editing) {
  // Only the change from closed to open resets the fields; a repeated call with true leaves alone
  // what is being typed.
  if (editing && !_editingProfile) {
    // A page opened afresh starts from the record: what was typed before leaving it is gone.
    std::shared_ptr<lbyproto::PlayerMeRes> record = PlayerAccountData::PlayerInfo();
    if (engine::ui::InputField* name = _nameEditorInput.Get()) {
      // The name stays locked until OnClickEditProfileName unlocks it.
      name->readOnly = true;
      if (record) name->SetTextWithoutNotify(record->nickname());
    }
    if (record) ShowAvatarChoice(record->avatar());
  }
  // Leaving the page takes the tips with it, so they are not still open when the page is shown
  // again.
  if (!editing)
    if (engine::GameObject* tips = _objEditTips.Get()) tips->SetActive(false);
  _editingProfile = editing;
  if (engine::GameObject* page = _objEdit.Get()) page->SetActive(editing);
}

void UILobbyMain::OnMobileReturnButtonPressProcess() {
  if (_editingProfile) {
    // The flag in the open data has to fall as well, or the next UpdateUI would open the edit page
    // again.
    if (auto* data = dynamic_cast<UILobbyMainData*>(RawData.get())) data->IsEditingProfile = false;
    SetEditingProfile(false);
    return;
  }
  // Reached only outside the edit page: the first press leaves that page, the next one closes the
  // panel.
  CloseUI();
}

// ---- lifecycle ------------------------------------------------------------------------------

void UILobbyMain::OnEnable() { UpdatePlayerDataUI(); }

void UILobbyMain::Start() {
  if (engine::ui::InputField* name = _nameEditorInput.Get()) name->readOnly = true;
  WireButtons(true);
  // The connection is kept in _redraw so that OnDestroy can end it; until then each UpdateMainUI
  // message redraws this panel.
  _redraw =
      KvetCore::MessageManager::Connect(UpdateMainUI, engine::Callback<>::Bind(this, &UILobbyMain::UpdatePlayerDataUI));
  WireIconToggles();
  // Tells OnDestroy that the buttons were wired.
  _started = true;
}

void UILobbyMain::OnDestroy() {
  // A panel destroyed before its Start has added no button listeners, so there are none to remove.
  if (_started) WireButtons(false);
  for (engine::Handle<engine::ui::Toggle>& t : _iconToggles)
    if (engine::ui::Toggle* toggle = t.Get()) toggle->onValueChanged.RemoveAllListeners();
  _redraw.Reset();
  StackableUIBase::OnDestroy();  // forgets the scene record of the panel
}

void UILobbyMain::WireButtons(bool add) {
  // One list of pairs serves both adding and removing, so the two cannot drift apart. Removing
  // binds a new callback to the same object and method and relies on such callbacks comparing
  // equal.
  auto wire = [this, add](engine::Handle<engine::ui::Button>& button, void (UILobbyMain::*handler)()) {
    engine::ui::Button* b = button.Get();
    if (b == nullptr) return;
    const auto entry = engine::Callback<>::Bind(this, handler);
    if (add) b->onClick.AddListener(entry);
    else b->onClick.RemoveListener(entry);
  };
  wire(_buttonEdit, &UILobbyMain::OnClickEditProfile);
  wire(_buttonEditProfileName, &UILobbyMain::OnClickEditProfileName);
  wire(_buttonVip, &UILobbyMain::OnPressButtonVip);
  wire(_buttonEditDesc, &UILobbyMain::OnStartEditDesc);
  wire(_buttonEditOverDesc, &UILobbyMain::OnCheckEditedDesc);
  wire(_buttonStopEditDesc, &UILobbyMain::OnStopEditDesc);
  wire(_buttonShopCoin, &UILobbyMain::OnPressShopCoin);
  wire(_buttonShopEmerald, &UILobbyMain::OnPressShopEmerald);
}

// A click passes no argument, so this handler and the next supply the shop page.
void UILobbyMain::OnPressShopCoin() { OnPressButtonShop(static_cast<int32_t>(ShopOpenPage::Coin)); }

void UILobbyMain::OnPressShopEmerald() { OnPressButtonShop(static_cast<int32_t>(ShopOpenPage::Emerald)); }

void UILobbyMain::WireIconToggles() {
  engine::Handle<UILobbyMain> self(this);
  for (size_t i = 0; i < _iconToggles.size(); ++i) {
    engine::ui::Toggle* toggle = _iconToggles[i].Get();
    if (toggle == nullptr) continue;
    // Clears what is there first, so that each toggle ends up with just the listener added below.
    toggle->onValueChanged.RemoveAllListeners();
    const auto index = static_cast<int32_t>(i);
    // Holds a handle and a copy of the index, since the toggle may notify after the panel is gone.
    // The toggle going off is ignored, otherwise it could overwrite the new choice.
    toggle->onValueChanged.AddListener([self, index](const nlohmann::json& on) {
      UILobbyMain* panel = self.Get();
      if (panel && on.is_boolean() && on.get<bool>()) panel->_iconIndex = index;
    });
  }
}

// ---- the player's data ----------------------------------------------------------------------

UILobbyMain::Edited UILobbyMain::Read(const lbyproto::PlayerMeRes& record) {
  return Edited{record.nickname(), record.avatar(), record.introduce()};
}

void UILobbyMain::UpdatePlayerDataUI() {
  std::shared_ptr<lbyproto::PlayerMeRes> info = PlayerAccountData::PlayerInfo();
  // Before a record exists the panel keeps whatever it shows.
  if (!info) return;
  // 1. name and ID
  SetText(_mainPanelNameText, info->nickname());
  // Set silently, so that a redraw is not taken for typing. It also replaces a name that was typed
  // but not saved.
  if (engine::ui::InputField* name = _nameEditorInput.Get()) name->SetTextWithoutNotify(info->nickname());
  SetText(_mainPanelIDText, "ID:" + std::to_string(PlayerAccountData::UserID()));
  // 2. balances
  SetText(_mainPanelGoldText, engine::Format(PlayerAccountData::GoldCoin(), "N2"));
  SetText(_mainPanelSilverText, engine::Format(PlayerAccountData::SilverCoin(), "N2"));
  // 3. levels: the stored level text and the one after it
  const std::string& gold = PlayerAccountData::VipLv();
  const std::string& silver = PlayerAccountData::VipSLv();
  SetText(_mainPanelVIP_GCurrent_Text, "VIP:" + gold);
  // The stored level is text, so it is turned into a number to get the next one: a level read as 4
  // shows VIP:5.
  SetText(_mainPanelVIP_GNext_Text, "VIP:" + std::to_string(PlayerAccountData::FormatVIPToInt(gold) + 1));
  SetText(_mainPanelVIP_SCurrent_Text, "VIP:" + silver);
  SetText(_mainPanelVIP_SNext_Text, "VIP:" + std::to_string(PlayerAccountData::FormatVIPToInt(silver) + 1));
  engine::log::Info("PLAYER LEVEL:" + gold);
  // 4. progress bars
  if (engine::ui::Slider* bar = _mainPanelGoldTSlider.Get()) bar->SetValueWithoutNotify(VipLevelProgress::Gold(*info));
  if (engine::ui::Slider* bar = _mainPanelSilverSlider.Get())
    bar->SetValueWithoutNotify(VipLevelProgress::Silver(*info));
  // Logged as next bound, level start, present value: the three numbers behind the gold bar.
  engine::log::Info("經驗值資訊:下個G等級GAP{0}  此G等級GAP{1}  目前此G等累積{2}", info->nextvipexp(),
                    info->currentgoldexp(), info->vipexp());
  engine::log::Info("經驗值資訊:下個S等級GAP{0}  此S等級GAP{1}  目前此S等累積{2}", info->nextvipsilver(),
                    info->currentsilverexp(), info->vipsilverexp());
  // 5. introduction
  if (engine::ui::InputField* desc = _inputDesc.Get()) desc->SetTextWithoutNotify(info->introduce());
  engine::log::Info("自我介紹" + info->introduce());
  // The text OnStopEditDesc returns to when an edit is cancelled.
  _currentDesc = info->introduce();
  // Called by hand because the silent set above raises no change event.
  UpdateWordsCount();
  // 6. avatar, and the edit page's choice on the same picture
  PlayerAccountData::GetAvatar(info->avatar(), _icon.Get());
  ShowAvatarChoice(info->avatar());
}

void UILobbyMain::ShowAvatarChoice(const std::string& avatar) {
  // The toggle of the record's avatar is switched on (without a notice), so that saving only a
  // new name keeps the avatar the player has.
  engine::ui::Toggle* match = nullptr;
  // Ends at the first match, so of two toggles with the same picture the earlier one counts.
  for (size_t i = 0; i < _iconToggles.size() && match == nullptr; ++i) {
    engine::ui::Toggle* toggle = _iconToggles[i].Get();
    if (toggle && PictureOf(*toggle) == avatar) {
      match = toggle;
      // Set here because switching a toggle silently does not run the listener that otherwise
      // keeps this index.
      _iconIndex = static_cast<int32_t>(i);
    }
  }
  // An avatar that none of the toggles shows leaves both the toggles and _iconIndex as they were.
  if (match == nullptr) return;
  match->SetIsOnWithoutNotify(true);
  // The others go off only after the match is on, so there is no moment here with none switched
  // on.
  for (engine::Handle<engine::ui::Toggle>& t : _iconToggles)
    if (engine::ui::Toggle* toggle = t.Get(); toggle && toggle != match) toggle->SetIsOnWithoutNotify(false);
}

// ---- nickname and avatar --------------------------------------------------------------------

void UILobbyMain::OnClickEditProfile() {
  auto* data = dynamic_cast<UILobbyMainData*>(RawData.get());
  if (data == nullptr) {
    SetEditingProfile(true);
    return;
  }
  // With open data only the flag changes here, and OnInfoUpdate announces it; the page itself is
  // not switched in this method.
  data->IsEditingProfile = true;
  data->OnInfoUpdate.Invoke();
}

void UILobbyMain::OnClickEditProfileName() {
  if (!CanEditName) return;
  if (engine::ui::InputField* name = _nameEditorInput.Get()) {
    // Unlocked before it is activated, so the player can type at once. OnClickConfirmEdit locks it
    // again, as does opening the page afresh.
    name->readOnly = false;
    name->ActivateInputField();
  }
}

void UILobbyMain::OnClickSave() {
  // Saves nothing yet: the edit is carried out when the tips are closed.
  if (engine::GameObject* tips = _objEditTips.Get()) tips->SetActive(true);
}

void UILobbyMain::OnChlickCloseEditTips() {
  if (engine::GameObject* tips = _objEditTips.Get()) tips->SetActive(false);
  // Closing the tips is what confirms the edit, so the record changes and the requests go out from
  // here.
  OnClickConfirmEdit();
}

void UILobbyMain::OnIconSelected(int32_t iconIndex) { _iconIndex = iconIndex; }

void UILobbyMain::OnClickConfirmEdit() {
  std::shared_ptr<lbyproto::PlayerMeRes> record = PlayerAccountData::PlayerInfo();
  if (!record) return;
  // Taken before the setters below change the shared record in place; a refused update is undone
  // from this.
  const Edited before = Read(*record);
  // a. the nickname: an empty field keeps the one the player has
  engine::ui::InputField* field = _nameEditorInput.Get();
  // A missing field reads as empty, and both cases leave the nickname alone.
  const std::string typed = field ? field->text() : std::string();
  if (!typed.empty()) {
    if (typed == record->nickname()) engine::log::Info(">>> 沒有修改Nickname");
    else record->set_nickname(typed);
  }
  // b. the avatar: the picture of the first switched-on toggle
  if (engine::ui::ToggleGroup* group = _toggleGroup.Get()) {
    // The choice comes from the toggles' state, not from _iconIndex. With none on, or no sprite on
    // it, the avatar stays.
    if (engine::ui::Toggle* on = group->GetFirstActiveToggle()) {
      engine::ui::Image* picture = on->gameObject().GetComponent<engine::ui::Image>();
      if (picture && picture->sprite()) {
        if (engine::ui::Image* icon = _icon.Get()) icon->SetSprite(picture->sprite());
        // The sprite's name serves as the avatar's value, the same string ShowAvatarChoice later
        // compares.
        record->set_avatar(picture->sprite()->name);
      }
    }
  }
  // c. the account update, with the nickname the record now holds
  net::SocketHelperCollector* helpers = Helpers();
  // This request passes no callback and puts nothing in _pending; only the player update further
  // down can be rolled back. Without a helper the remaining steps still run.
  if (net::LobbySocketHelper* lobby = helpers ? helpers->LobbyHelper.Get() : nullptr)
    lobby->Send_UpdateAccount(std::to_string(_iconIndex), record->avatar(), SentNickName(*record));
  else engine::log::Warning("[UILobbyMain] no lobby helper: the account update is not sent");
  // d. the edit page hides
  if (auto* data = dynamic_cast<UILobbyMainData*>(RawData.get())) {
    // Cleared before the notice, so that whoever reacts to it already reads the closed state.
    data->IsEditingProfile = false;
    data->OnInfoUpdate.Invoke();
  } else {
    SetEditingProfile(false);
  }
  // e. the player update; f. every player strip shows the edited record
  SendUpdateInfo(before);
  if (field) field->readOnly = true;
  // Shows the edit at once, without waiting for the server's reply; a refusal redraws later.
  UpdatePlayerDataUI();
  TriggerManager::Broadcast(TriggerIDCollection::LobbyUI::UpdateUIPlayerInfoByLocalData, TriggerType::Trigger);
}

// ---- introduction ---------------------------------------------------------------------------

void UILobbyMain::SwapDescObjects(bool editing) {
  // The two objects are shown in turn, and the field accepts typing only in the editing state.
  if (engine::GameObject* on = _onEditeObj.Get()) on->SetActive(editing);
  if (engine::GameObject* off = _onNotEditeObj.Get()) off->SetActive(!editing);
  if (engine::ui::InputField* desc = _inputDesc.Get()) desc->readOnly = !editing;
}

void UILobbyMain::OnStartEditDesc() {
  SwapDescObjects(true);
  // A handle is captured instead of the panel, because the delayed call may come after the field
  // is gone.
  engine::Handle<engine::ui::InputField> field = _inputDesc;
  DelayDoFunc::DelayInvoke([field] {
    if (engine::ui::InputField* desc = field.Get()) desc->ActivateInputField();
  });
}

void UILobbyMain::OnStopEditDesc() {
  SwapDescObjects(false);
  if (engine::ui::InputField* desc = _inputDesc.Get()) {
    desc->DeactivateInputField();
    // Drops what was typed and returns to the last text taken from the record or confirmed.
    desc->SetTextWithoutNotify(_currentDesc);
  }
  // The silent set does not report a change, so the count would still show the dropped text's
  // length.
  UpdateWordsCount();
}

void UILobbyMain::OnCheckEditedDesc() {
  SwapDescObjects(false);
  engine::ui::InputField* desc = _inputDesc.Get();
  if (desc) desc->DeactivateInputField();
  std::shared_ptr<lbyproto::PlayerMeRes> record = PlayerAccountData::PlayerInfo();
  // Without a record or a field nothing is sent, and _currentDesc keeps the earlier text.
  if (!record || desc == nullptr) return;
  // Must come before set_introduce, or before and sent would be equal and a refusal would restore
  // nothing.
  const Edited before = Read(*record);
  // Becomes the new text to cancel back to, even before the reply. After a refusal
  // UpdatePlayerDataUI sets it from the restored record.
  _currentDesc = desc->text();
  record->set_introduce(_currentDesc);
  SendUpdateInfo(before);
}

void UILobbyMain::UpdateWordsCount() {
  engine::ui::InputField* desc = _inputDesc.Get();
  // Counts characters, not bytes, so a three-byte character adds 1. The limit is only displayed
  // here: 12 characters with a maximum of 100 read 12/100.
  const size_t length = desc ? CodePoints(desc->text()) : 0;
  SetText(_wordsCount, std::to_string(length) + "/" + std::to_string(_wordsCountMax));
}

// ---- the player update ----------------------------------------------------------------------

void UILobbyMain::SendUpdateInfo(const Edited& before) {
  // The callers have already edited this record, so the request is built from it, not from
  // arguments.
  std::shared_ptr<lbyproto::PlayerMeRes> record = PlayerAccountData::PlayerInfo();
  if (!record) return;
  net::SocketHelperCollector* helpers = Helpers();
  net::PlayerSocketHelper* player = helpers ? helpers->PlayerInfoHelper.Get() : nullptr;
  if (player == nullptr) {
    engine::log::Warning("[UILobbyMain] no player helper: the player update is not sent");
    // Returns before a pair is queued: no reply will come, and a leftover pair would be matched
    // with the next request's reply.
    return;
  }
  lbyproto::PlayerUpdReq req;
  // All three profile values travel in each request, even when only one changed.
  req.set_accountid(record->accountid());
  req.set_avatar_url(record->avatar());
  req.set_introduce(record->introduce());
  req.set_nickname(SentNickName(*record));
  // Queued before sending, so the pair is there however soon the reply comes. It holds the
  // record's own nickname, not the stand-by name sent for an empty one, so that it can be compared
  // with the record later.
  _pending.push_back(PendingUpdate{before, Read(*record)});
  player->Send_UpdatePlayerInfo(req,
                                net::PlayerSocketHelper::PlayerUpdCallback::Bind(this, &UILobbyMain::OnPlayerUpdated));
}

void UILobbyMain::OnPlayerUpdated(const lbyproto::PlayerUpdRes& reply) {
  // Replies come in the order of the requests.
  std::optional<PendingUpdate> update;
  // The pair is taken out for success and refusal alike, otherwise later replies would meet the
  // wrong pair. With an empty queue a refusal only redraws and shows the hint.
  if (!_pending.empty()) {
    update = std::move(_pending.front());
    _pending.pop_front();
  }
  // On success the record already holds the sent values, so nothing is left to do.
  if (reply.rescode() == 0) {
    engine::log::Info(">>> 修改成功");
    return;
  }
  engine::log::Warning(
      "[UILobbyMain] the server refused the profile update (resCode {}); the profile shown before it is restored",
      reply.rescode());
  std::shared_ptr<lbyproto::PlayerMeRes> record = PlayerAccountData::PlayerInfo();
  if (record && update) {
    // Only what this update changed, and only where no later edit changed it again.
    auto restore = [](const std::string& before, const std::string& sent, const std::string& now, auto set) {
      // If a name went from A to B and the server refuses, B returns to A. If the player has
      // meanwhile typed C, the record no longer equals what was sent and C stays.
      if (before != sent && now == sent) set(before);
    };
    restore(update->before.NickName, update->sent.NickName, record->nickname(),
            [&](const std::string& v) { record->set_nickname(v); });
    restore(update->before.Avatar, update->sent.Avatar, record->avatar(),
            [&](const std::string& v) { record->set_avatar(v); });
    restore(update->before.Introduce, update->sent.Introduce, record->introduce(),
            [&](const std::string& v) { record->set_introduce(v); });
  }
  // Redraws this panel, and the broadcast after it the player strips, as both already showed the
  // refused values.
  UpdatePlayerDataUI();
  TriggerManager::Broadcast(TriggerIDCollection::LobbyUI::UpdateUIPlayerInfoByLocalData, TriggerType::Trigger);
  KvetCore::HintSystem::Hint(KvetCore::HintType::Float, LanguageText(kUpdateFailKey));
}

// ---- other panels ---------------------------------------------------------------------------

void UILobbyMain::OnPressButtonShop(int32_t page) {
  engine::log::Info("按下Shop按鈕");
  auto data = std::make_shared<LobbyShopUIData>();
  // The page arrives as a plain integer, from the scene operation or the two shop buttons, and is
  // converted for the shop's open data.
  data->Page = ShopPageOf(page);
  StackableUISystem::OpenStackableUI<StackableUIBase>(std::string(SceneName::LobbyShop), data, {}, true, false);
}

void UILobbyMain::OnPressButtonVip() {
  engine::log::Info("按下Vip按鈕");
  // The panel is opened by its scene name through the common base, so this code needs only the
  // name and the open data.
  StackableUISystem::OpenStackableUI<StackableUIBase>(std::string(SceneName::LobbyVip),
                                                      std::make_shared<LobbyVipUIData>(), {}, true, false);
}

void UILobbyMain::ReadFields(engine::Fields& fields) {
  // The base reads its own fields first. The strings are lookup keys, so a renamed member must
  // keep its string, odd spellings included.
  StackableUIBase::ReadFields(fields);
  fields.Read("_buttonEdit", _buttonEdit);
  fields.Read("_buttonEditProfileName", _buttonEditProfileName);
  fields.Read("_buttonShopCoin", _buttonShopCoin);
  fields.Read("_buttonShopEmerald", _buttonShopEmerald);
  fields.Read("_buttonVip", _buttonVip);
  fields.Read("_buttonEditDesc", _buttonEditDesc);
  fields.Read("_buttonEditOverDesc", _buttonEditOverDesc);
  fields.Read("_buttonStopEditDesc", _buttonStopEditDesc);
  fields.Read("_objEdit", _objEdit);
  fields.Read("_objEditTips", _objEditTips);
  fields.Read("_toggleGroup", _toggleGroup);
  // The order of this list matters: a toggle's position is the icon index sent with the account
  // update.
  fields.Read("_iconToggles", _iconToggles);
  fields.Read("_icon", _icon);
  fields.Read("_nameEditorInput", _nameEditorInput);
  fields.Read("_mainPanelNameText", _mainPanelNameText);
  fields.Read("_mainPanelIDText", _mainPanelIDText);
  fields.Read("_mainPanelGoldText", _mainPanelGoldText);
  fields.Read("_mainPanelSilverText", _mainPanelSilverText);
  fields.Read("_mainPanelVIP_GCurrent_Text", _mainPanelVIP_GCurrent_Text);
  fields.Read("_mainPanelVIP_GNext_Text", _mainPanelVIP_GNext_Text);
  fields.Read("_mainPanelVIP_SCurrent_Text", _mainPanelVIP_SCurrent_Text);
  fields.Read("_mainPanelVIP_SNext_Text", _mainPanelVIP_SNext_Text);
  fields.Read("_mainPanelGoldTSlider", _mainPanelGoldTSlider);
  fields.Read("_mainPanelSilverSlider", _mainPanelSilverSlider);
  fields.Read("_onEditeObj", _onEditeObj);
  fields.Read("_onNotEditeObj", _onNotEditeObj);
  fields.Read("_inputDesc", _inputDesc);
  fields.Read("_wordsCount", _wordsCount);
  fields.Read("_wordsCountMax", _wordsCountMax);
}
