#pragma once
// The local test server's built-in answers for the lobby's launch road and its inbox badge: the
// game address (12, 0), refused (an empty address) or left unanswered for the games the script
// names, and a sample collect list (4, 1) for the collect-list request (not the gift histories).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <google/protobuf/message.h>

#include "tools/lobby_server/script.h"

namespace varemo::testserver {

/// One frame of a built-in answer.
struct AnswerFrame {
  uint32_t main = 0;
  uint32_t sub = 0;
  std::shared_ptr<const google::protobuf::Message> payload;
};

/// The answer to a lobby request of the launch road or the inbox (`payload` is the request's
/// bytes; `gameUrlFor` gives the address handed out for a game ID): nullopt when the pair is not
/// one of these, else the frames to send (none: the server stays silent on purpose).
std::optional<std::vector<AnswerFrame>> LaunchAnswer(const Script& script, uint32_t main, uint32_t sub,
                                                     const std::string& payload,
                                                     const std::function<std::string(const std::string&)>& gameUrlFor);

/// The sample collect list: an unclaimed reward, a collected reward, a friend's gift and a friend
/// request (two gifts to collect, one request for the badges).
std::shared_ptr<const google::protobuf::Message> SampleCollectList();

}  // namespace varemo::testserver
