#pragma once
// The local server's built-in answers to the profile editor: the player update (6, 3) gets a
// PlayerUpdRes whose resCode is the script's `playerUpdResCode` (0 accepts; any other value is a
// refusal). The account update (1, 4) is answered by the server itself.
#include <memory>

#include <google/protobuf/message.h>

#include "lbyproto.pb.h"
#include "tools/lobby_server/script.h"

namespace varemo::testserver {

/// The built-in answer to a profile request of `head`, or null when it is none of them.
std::unique_ptr<google::protobuf::Message> ProfileAnswer(const Script& script, const lbyproto::Head& head);

}  // namespace varemo::testserver
