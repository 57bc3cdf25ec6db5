/*
 * Small stateless helpers that the mailbox's rows and panels call: finding the socket helpers,
 * setting labels and objects that may be absent, mapping server codes to icons and language keys,
 * and formatting dates and amounts. A missing helper, label or object makes a call do nothing or
 * return an empty value, so callers need few checks of their own.
 */
#include "lobby/inbox/inbox_common.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <memory>

#include "engine/decimal.h"
#include "engine/log.h"
#include "framework/localisation/language.h"
#include "framework/ui/dialogs.h"
#include "lobby/profile/ui_player_info.h"
#include "net/helpers/mailbox_socket_helper.h"
#include "net/helpers/player_socket_helper.h"
#include "net/socket_helper_collector.h"

namespace inbox {

net::MailboxSocketHelper* Mailbox() {
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  return helpers ? helpers->MailboxHelper.Get() : nullptr;
}

net::PlayerSocketHelper* PlayerHelper() {
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  return helpers ? helpers->PlayerInfoHelper.Get() : nullptr;
}

void RefreshPlayerInfo() {
  // Without a helper no request goes out and the strip stays as it is. The reply comes in by
  // reference, so it is copied into a shared record for the player strip.
  if (net::PlayerSocketHelper* player = PlayerHelper())
    player->Send_GetPlayerInfo(net::PlayerSocketHelper::PlayerMeCallback::From([](const lbyproto::PlayerMeRes& me) {
      UIPlayerInfo::UpdateUIPlayerInfo(std::make_shared<lbyproto::PlayerMeRes>(me));
    }));
}

engine::Vec2 WorldOf(engine::GameObject* o) {
  if (o == nullptr) return {};
  const engine::Vec3 p = o->transform().Position();
  return {p.x, p.y};
}

void SetText(const engine::Handle<engine::ui::Text>& t, const std::string& v) {
  if (engine::ui::Text* text = t.Get()) text->SetText(v);
}

void Show(const engine::Handle<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.Get()) g->SetActive(on);
}

}  // namespace inbox

InboxCoinIcon InboxCoinIconFor(const std::string& giftType) {
  std::string lower = giftType;
  // The gift codes are lower case, so a copy of the type is lowered first and "GCN" matches Gold.
  // The character goes in as unsigned char because std::tolower is undefined for negative values.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == InboxCollectGiftType::Gold) return InboxCoinIcon::Gold;
  if (lower == InboxCollectGiftType::Silver) return InboxCoinIcon::Silver;
  return InboxCoinIcon::None;
}

std::string FriendRequestToastKey(uint32_t resCode) {
  if (resCode == 0) return "Lobby_SendRequestSuccess";
  if (resCode == 5) return "Lobby_RequestSendAlready";
  return "Lobby_SendFail";
}

std::string FriendSearchToastKey(int32_t isFrd) {
  // State 0 or an unknown one falls through to the empty key, for which InboxToast shows nothing.
  if (isFrd == 2) return "Lobby_FriendAlready";
  if (isFrd == 1) return "Lobby_RequestSendAlready";
  return "";
}

std::string InboxDateText(int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  // gmtime_r fills a local struct instead of shared static storage. Second 0 gives "1970/01/01
  // 00:00:00", 19 characters, well within the buffer.
  if (gmtime_r(&t, &tm) == nullptr) return "";
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
  return buf;
}

bool ReadAccountId(const std::string& text, int64_t& out, const char* where) {
  int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  // The whole text must be consumed: "12a" stops at the letter and is refused, as are a leading
  // space, a plus sign and a value beyond 64 bits. On refusal the caller's `out` keeps its old
  // value.
  if (text.empty() || ec != std::errc() || ptr != end) {
    engine::log::Warning("[{}] the account ID \"{}\" is not a number: nothing is sent", where, text);
    return false;
  }
  out = v;
  return true;
}

std::string InboxText(const std::string& key) {
  Language* language = Language::Instance();
  return language ? language->GetText(key) : key;
}

std::string FillArgs(std::string pattern, const std::string& a0, const std::string& a1) {
  auto replace = [&](const std::string& what, const std::string& with) {
    // The search resumes behind the inserted text, so an argument that itself contains the
    // placeholder cannot loop forever. "{0} gold" with "50" becomes "50 gold", and a "{1}" without
    // a second argument is removed.
    for (size_t at = pattern.find(what); at != std::string::npos; at = pattern.find(what, at + with.size()))
      pattern.replace(at, what.size(), with);
  };
  replace("{0}", a0);
  replace("{1}", a1);
  return pattern;
}

std::string AmountText(double value) { return engine::Decimal::FromDouble(value).Normalized().ToString(); }

void InboxToast(const std::string& key) {
  if (!key.empty()) KvetCore::HintSystem::Hint(KvetCore::HintType::Float, InboxText(key));
}
