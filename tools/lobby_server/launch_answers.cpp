/*
 * Answers two lobby requests, the game address and the collect list, straight from the request
 * bytes and the script. The result has three meanings that callers must keep apart: nullopt is a
 * request not handled here, an empty list is deliberate silence, and otherwise the frames are to
 * be sent. Replies reuse the request's main and sub numbers.
 */
#include "tools/lobby_server/launch_answers.h"

#include "brand.pb.h"
#include "lbyproto.pb.h"
#include "message.pb.h"

namespace varemo::testserver {

std::shared_ptr<const google::protobuf::Message> SampleCollectList() {
  auto list = std::make_shared<lbyproto::GetMessageRsp>();
  struct Row {
    lbyproto::MessageKind kind;
    lbyproto::MessageState state;
    const char* from;
  };
  const Row rows[] = {
      {lbyproto::Reward, lbyproto::DefaultState, "Daily reward"},
      {lbyproto::Reward, lbyproto::Collected, "Welcome reward"},
      {lbyproto::FriendGift, lbyproto::DefaultState, "Alice"},
      {lbyproto::FriendAddRequest, lbyproto::DefaultState, "Bob"},
  };
  int64_t id = 1;
  for (const Row& r : rows) {
    lbyproto::Message* m = list->add_list();
    m->set_id(id);
    m->set_kind(r.kind);
    m->set_state(r.state);
    // Rows are a minute apart and follow the id: row 1 gets 1700000060000 and sender 101, row 4
    // gets 1700000240000 and sender 104.
    m->set_createdat(1700000000000 + id * 60000);
    m->mutable_from()->set_id(100 + id);
    m->mutable_from()->set_nickname(r.from);
    // A friend request carries no gift, so its content stays unset.
    if (r.kind != lbyproto::FriendAddRequest) {
      lbyproto::Gift gift;
      gift.set_type("scn");
      gift.set_amount("100");
      // PackFrom stores the gift together with its type name, so a reader has to unpack it as a
      // Gift.
      m->mutable_content()->PackFrom(gift);
    }
    ++id;
  }
  list->set_total(list->list_size());
  return list;
}

std::optional<std::vector<AnswerFrame>> LaunchAnswer(const Script& script, uint32_t main, uint32_t sub,
                                                     const std::string& payload,
                                                     const std::function<std::string(const std::string&)>& gameUrlFor) {
  if (main == lbyproto::MAIN_BRAND && sub == lbyproto::GAME_URL) {
    lbyproto::GameUrlReq req;
    req.ParseFromString(payload);
    // An empty ID becomes "0", so a script can silence or refuse such a request by naming "0".
    const std::string gameId = req.gameid().empty() ? std::string("0") : req.gameid();
    // Silence is tested before refusal, so a game named in both sets gets no answer.
    if (script.silentGameUrls.count(gameId)) return std::vector<AnswerFrame>{};
    auto resp = std::make_shared<lbyproto::GameUrlResp>();
    // A refused game still gets its frame, with the address left unset; gameUrlFor is not called
    // for it.
    if (!script.refuseGameUrls.count(gameId)) resp->set_gameurl(gameUrlFor(gameId));
    return std::vector<AnswerFrame>{{main, sub, resp}};
  }
  if (main == lbyproto::MAIL_MSG && sub == lbyproto::GET_MESSAGE_LIST) {
    // Only the collect list itself (type 1, ten a page, every kind); the gift histories are
    // left to the script.
    lbyproto::GetMessageReq req;
    req.ParseFromString(payload);
    if (req.type() != 1 || req.page_size() != 10 || req.kind() != lbyproto::DefaultKind) return std::nullopt;
    return std::vector<AnswerFrame>{{main, sub, SampleCollectList()}};
  }
  return std::nullopt;
}

}  // namespace varemo::testserver
