/*
 * Turns server pushes into changes elsewhere in the client and keeps no state of its own.
 * OnHelperBinaryReceive tests the message type and passes the content on: purchases to the account
 * balances and a UI trigger, marquee lines and VIP level-ups to LobbyNotices, and new mails to the
 * hint nodes. Where no LobbyNotices is registered, its notices are dropped without an error.
 */
#include "net/helpers/push_socket_helper.h"

#include <algorithm>
#include <cctype>

#include "engine/log.h"
#include "framework/account/coin_definition.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/ui/hint_node.h"
#include "framework/utility/seam.h"
#include "net/receive_log.h"
#include "net/seams.h"

namespace net {

using Zolv::Varemo::DataStructure::PlayerAccountData;

namespace {

// Works on its own copy of the text. The unsigned char parameter matters because std::tolower is
// undefined for negative values, which a plain char can hold for non-ASCII bytes.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

PushSocketHelper::PushSocketHelper() { _subscribeMainID = lbyproto::MAIN_PUSH; }

void PushSocketHelper::OnVipLevelUp(const lbyproto::VipLvlUp& lvlUp) {
  if (LobbyNotices* lobby = seam::Get<LobbyNotices>()) lobby->AddLvlUpNotify(lvlUp);
}

void PushSocketHelper::OnChargeSucc(const lbyproto::ChargeSucc& charge) {
  engine::log::Info("充值成功:[BuyID]" + charge.buyid() + "  [TransactionID]" + charge.transactionid());
  for (const lbyproto::GetCoin& coin : charge.getcoins()) {
    const std::string type = Lower(coin.type());
    // The amount credited only decides whether to update; the value stored is the server's
    // resulting balance. With getcoin 500 and balance 1500, 1500 is passed on, and with getcoin 0
    // the entry is skipped.
    if (type == CoinDefinition::Gold && coin.getcoin() > 0) {
      PlayerAccountData::UpdateGoldBalance(coin.balance());
    } else if (type == CoinDefinition::Silver && coin.getcoin() > 0) {
      PlayerAccountData::UpdateSilverBalance(coin.balance());
    }
  }
  // Sent after the loop, so listeners run once all balances are updated. It is sent even if no
  // coin entry matched.
  TriggerManager::Broadcast(TriggerIDCollection::LobbyUI::ChargeSuccess, TriggerType::Trigger);
}

void PushSocketHelper::OnNewMessage(const lbyproto::NewMessageNotify& notify) {
  const lbyproto::Message& message = notify.msg();
  int32_t key = HintNodeKey::KeyNone;
  // A gift or reward that is already collected fails this test and the next one, so the key stays
  // KeyNone and no hint is added.
  if ((message.kind() == lbyproto::Reward || message.kind() == lbyproto::FriendGift) &&
      message.state() != lbyproto::Collected) {
    key = HintNodeKey::KeyInboxCollect;
  } else if (message.kind() == lbyproto::FriendAddRequest) {
    key = HintNodeKey::KeyInboxRequest;
  }
  if (key == HintNodeKey::KeyNone) return;
  Framework().AddHintNodeValue(key);
}

namespace {
constexpr HelperPair kPairs[] = {
    {lbyproto::MAIN_PUSH, lbyproto::CHARGE_SUCC, false, "lbyproto.ChargeSucc"},
    {lbyproto::MAIN_PUSH, lbyproto::MARQUEE_MSG, false, "lbyproto.MarqueeMsgList"},
    {lbyproto::MAIN_PUSH, lbyproto::VIP_LVL_UP, false, "lbyproto.VipLvlUp"},
    {lbyproto::MAIN_PUSH, lbyproto::NEW_MESSAGE, false, "lbyproto.NewMessageNotify"},
};
}  // namespace

std::span<const HelperPair> PushSocketHelper::ReceivedPairs() const { return kPairs; }

void PushSocketHelper::OnHelperBinaryReceive(Connection* /*from*/, const ReceivedFrame& frame) {
  if (const auto* charge = frame.As<lbyproto::ChargeSucc>()) {
    OnChargeSucc(*charge);
  } else if (const auto* list = frame.As<lbyproto::MarqueeMsgList>()) {
    // Looked up once for the whole list; without it the lines can still be logged.
    LobbyNotices* lobby = seam::Get<LobbyNotices>();
    for (const lbyproto::MarqueeMsg& line : list->marquees()) {
      if (lobby != nullptr) lobby->AddMarqueeMessage(line);
      // The check avoids building the string when info logging is off.
      if (InfoLogOn()) engine::log::Info("跑馬燈訊息:" + line.msg());
    }
  } else if (const auto* lvlUp = frame.As<lbyproto::VipLvlUp>()) {
    engine::log::Info("VIP等級提升");
    OnVipLevelUp(*lvlUp);
  } else if (const auto* notify = frame.As<lbyproto::NewMessageNotify>()) {
    engine::log::Info("新訊息!!!");
    OnNewMessage(*notify);
  }
}

}  // namespace net
