/*
 * Draws the player strip from the server's player record and opens the shop from it. Two static
 * senders broadcast on separate trigger IDs, and a strip that has run Start listens on both: one
 * message carries the record itself, the other carries nothing and makes the strip fetch the
 * record from the account store. Both paths end in Show, which is told where the record came from
 * because some level texts are written only for a broadcast record.
 */
#include "lobby/profile/ui_player_info.h"

#include <utility>

#include "engine/format.h"
#include "engine/log.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/scene_loading.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/hub/ui_lobby.h"
#include "lobby/profile/level_progress.h"
#include "player.pb.h"

namespace {

using Zolv::Varemo::DataStructure::PlayerAccountData;

// A handle that resolves to no text is skipped, so a strip may leave out labels it has no room
// for.
void SetText(const engine::Handle<engine::ui::Text>& text, std::string value) {
  if (engine::ui::Text* t = text.Get()) t->SetText(std::move(value));
}

}  // namespace

void UIPlayerInfo::UpdateByLocal() {
  TriggerManager::Broadcast(TriggerIDCollection::LobbyUI::UpdateUIPlayerInfoByLocalData, TriggerType::Trigger);
}

void UIPlayerInfo::UpdateUIPlayerInfo(std::shared_ptr<lbyproto::PlayerMeRes> info) {
  TriggerManager::Broadcast(TriggerIDCollection::LobbyUI::UpdateUIPlayerInfo, TriggerType::Trigger, std::string(),
                            engine::Boxed(std::move(info)));
}

// Broadcasts sent before this point do not reach the strip; InitByLocalData makes up for that by
// drawing once from the store.
void UIPlayerInfo::Start() {
  _record = TriggerManager::Connect(TriggerIDCollection::LobbyUI::UpdateUIPlayerInfo,
                                    TriggerCallBack::Bind(this, &UIPlayerInfo::OnRecord), {});
  _local = TriggerManager::Connect(TriggerIDCollection::LobbyUI::UpdateUIPlayerInfoByLocalData,
                                   TriggerCallBack::Bind(this, &UIPlayerInfo::OnLocal), {});
  if (InitByLocalData) OnLocal({}, {});
}

void UIPlayerInfo::OnDestroy() {
  _record.Reset();
  _local.Reset();
}

void UIPlayerInfo::OnRecord(const std::string&, const engine::Boxed& o) {
  const lbyproto::PlayerMeRes* r = o.As<lbyproto::PlayerMeRes>();
  if (r == nullptr) {
    // The box held another type or nothing, so the strip keeps what it showed.
    engine::log::Warning("[UIPlayerInfo] \"UpdateUIPlayerInfo\" came without a player record ({}); nothing is redrawn",
                         o.TypeName());
    return;
  }
  Show(*r, true);
}

// Before the store has a record this does nothing, and the old texts stay.
void UIPlayerInfo::OnLocal(const std::string&, const engine::Boxed&) {
  std::shared_ptr<lbyproto::PlayerMeRes> info = PlayerAccountData::PlayerInfo();
  if (info) Show(*info, false);
}

void UIPlayerInfo::Show(const lbyproto::PlayerMeRes& r, bool fromRecord) {
  // 1. name, account, balances ("{0:N}": separators and two decimals), levels
  SetText(_textNickName, r.nickname());
  SetText(_textAccountID, r.accountid());
  SetText(_textGoldCoin, engine::Format(r.goldcoin(), "N2"));
  SetText(_textSilverCoin, engine::Format(r.silvercoin(), "N2"));
  // A redraw from the store leaves the silver level text as it was. The gold level is also left
  // alone in the short form, while the long form writes it in step 4 either way.
  if (fromRecord) {
    SetText(_textVipLV, r.viplvl());
    SetText(_textLV, r.vipsilver());
  }
  // 2. bars
  if (engine::ui::Slider* bar = _sliderGold.Get()) bar->SetValueWithoutNotify(VipLevelProgress::Gold(r));
  if (engine::ui::Slider* bar = _sliderSilver.Get()) bar->SetValueWithoutNotify(VipLevelProgress::Silver(r));
  // 3. the store's stand-by name for a record without one
  if (r.nickname().empty()) SetText(_textNickName, PlayerAccountData::NickName());
  // 4. the long form's level and experience
  if (!IsSimpleVer) {
    SetText(_textVipLV, r.viplvl());
    SetText(_textVipEXP, engine::Format(r.vipexp(), "N0"));
  }
  // 5. avatar
  PlayerAccountData::GetAvatar(r.avatar(), _imageAvatar.Get());
}

void UIPlayerInfo::OnPressBuy() { OnPressButtonShop(static_cast<int32_t>(ShopOpenPage::Coin)); }

void UIPlayerInfo::OnPressButtonShop(int32_t page) {
  engine::log::Info("按下Shop按鈕");
  auto data = std::make_shared<LobbyShopUIData>();
  data->Page = ShopPageOf(page);
  // The last argument is true outside the lobby, which puts the shop on the top layer there.
  StackableUISystem::OpenStackableUI<StackableUIBase>(std::string(SceneName::LobbyShop), data, {}, true,
                                                      !Zolv::Varemo::GameFlow::LobbyState::IsInLobby);
}

void UIPlayerInfo::ReadFields(engine::Fields& fields) {
  fields.Read("InitByLocalData", InitByLocalData);
  fields.Read("IsSimpleVer", IsSimpleVer);
  fields.Read("_imageAvatar", _imageAvatar);
  fields.Read("_textNickName", _textNickName);
  fields.Read("_textAccountID", _textAccountID);
  fields.Read("_textGoldCoin", _textGoldCoin);
  fields.Read("_textSilverCoin", _textSilverCoin);
  fields.Read("_textVipLV", _textVipLV);
  fields.Read("_textVipEXP", _textVipEXP);
  fields.Read("_textLV", _textLV);
  fields.Read("_sliderGold", _sliderGold);
  fields.Read("_sliderSilver", _sliderSilver);
}
