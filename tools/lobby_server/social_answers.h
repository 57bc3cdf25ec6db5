#pragma once
// The local test server's built-in answers for the lobby's social panels: the mailbox (4, 0)
// pushes accepted, (4, 1) the gift histories, (4, 2) collects accepted, (4, 4) the friend and
// recommended lists; the leaderboards (5, 0) gold and (5, 1..4) the four score lists with their
// end seconds; and other players' records (6, 1). Refusals, delays and reordered replies are
// scripted with "replies" rules (which win over these answers), "afterMs" per rule.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/lobby_server/launch_answers.h"

namespace varemo::testserver {

/// The answer to a social request (`payload` is the request's bytes): nullopt when the pair is
/// not one of these.
std::optional<std::vector<AnswerFrame>> SocialAnswer(uint32_t main, uint32_t sub, const std::string& payload);

/// The account ID the built-in other-player answer treats as unknown (an empty record).
inline constexpr const char* kUnknownAccount = "404";
/// The account IDs answered as a friend (IsFrd 2) and as already asked (IsFrd 1).
inline constexpr const char* kFriendAccount = "201";
inline constexpr const char* kInvitedAccount = "301";
/// An account whose record carries an account ID that is not a number.
inline constexpr const char* kGarbledAccount = "999";

}  // namespace varemo::testserver
