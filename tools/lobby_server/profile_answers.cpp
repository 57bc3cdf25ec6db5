/*
 * Recognises the player update by its number pair and answers it with the result code from the
 * script; another pair yields null.
 */
#include "tools/lobby_server/profile_answers.h"

#include "engine/log.h"
#include "player.pb.h"

namespace varemo::testserver {

std::unique_ptr<google::protobuf::Message> ProfileAnswer(const Script& script, const lbyproto::Head& head) {
  if (head.mainid() != static_cast<uint32_t>(lbyproto::MAIN_PLAYER) ||
      head.subid() != static_cast<uint32_t>(lbyproto::PLAYER_UPDATE))
    return nullptr;
  lbyproto::PlayerUpdReq req;
  // The reply depends on the script alone, so unreadable request fields do not prevent it.
  if (!req.ParseFromString(head.msg().value()))
    engine::log::Warning("[TestServer] a player update whose request does not parse; answered all the same");
  auto res = std::make_unique<lbyproto::PlayerUpdRes>();
  res->set_rescode(script.playerUpdResCode);
  return res;
}

}  // namespace varemo::testserver
