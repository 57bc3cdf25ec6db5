#pragma once
// What the mailbox's rows, collect panel and panel share: the gift currency codes and coin icons,
// the toast keys of the friend replies, dates, account IDs, texts and toasts, and their small
// helpers (the socket helpers they ask, the bus ids they send, showing objects and texts).
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/text.h"
#include "framework/events/trigger_id_collection.h"

namespace net {
class MailboxSocketHelper;
class PlayerSocketHelper;
}  // namespace net

/// The gift currency codes.
struct InboxCollectGiftType {
  static constexpr const char* Gold = "gcn";
  static constexpr const char* Silver = "scn";
};

/// Which coin icon a gift type shows.
enum class InboxCoinIcon { Gold, Silver, None };
/// The icon of a gift type, compared without regard to letter case.
InboxCoinIcon InboxCoinIconFor(const std::string& giftType);
/// The language key of a friend-request push reply ("" when nothing is shown).
std::string FriendRequestToastKey(uint32_t resCode);
/// The language key of a friend search's answer by the found player's friend state ("" for none:
/// a request is sent instead, or the state is unknown).
std::string FriendSearchToastKey(int32_t isFrd);
/// Unix seconds as UTC "yyyy/MM/dd HH:mm:ss".
std::string InboxDateText(int64_t unixSeconds);
/// An account ID read as a whole number; false (and a log line) when it is not one.
bool ReadAccountId(const std::string& text, int64_t& out, const char* where);
/// The text of a language key in the current language (the key when there is no table).
std::string InboxText(const std::string& key);
/// `pattern` with "{0}" (and "{1}") replaced by the arguments.
std::string FillArgs(std::string pattern, const std::string& a0, const std::string& a1 = {});
/// A balance as plain decimal text.
std::string AmountText(double value);
/// A floating toast with the text of a language key.
void InboxToast(const std::string& key);

namespace inbox {

inline constexpr std::string_view kOnGiftSendSuccess = TriggerIDCollection::UIInbox::OnGiftSendSuccess;
inline constexpr std::string_view kGiftPanelOpen = TriggerIDCollection::UIInbox::OnGiftPanelOpen;
inline constexpr std::string_view kSearchPanelOpen = TriggerIDCollection::UIInbox::OnSearchIDPanelOpen;
inline constexpr std::string_view kSendGiftInfo = TriggerIDCollection::UIInbox::SendGiftInfo;
inline constexpr std::string_view kOnItemCollect = TriggerIDCollection::UIInbox::OnItemCollect;

/// The mailbox socket helper, or nullptr before the connection's helpers exist.
net::MailboxSocketHelper* Mailbox();
/// The player socket helper, or nullptr before the connection's helpers exist.
net::PlayerSocketHelper* PlayerHelper();
/// Asks for the own record again; the reply redraws the player strip.
void RefreshPlayerInfo();
/// The world position of an object (the origin for none).
engine::Vec2 WorldOf(engine::GameObject* o);
/// Sets a label's text when the label exists.
void SetText(const engine::Handle<engine::ui::Text>& t, const std::string& v);
/// Shows or hides an object when it exists.
void Show(const engine::Handle<engine::GameObject>& o, bool on);

}  // namespace inbox
