/*
 * Builds fixed replies to the mail, leaderboard and other-player requests of the lobby. The main
 * and sub numbers choose the answer, the payload is parsed only where the answer depends on it,
 * and the reply goes back under the same pair of numbers. Nothing is stored between calls, so a
 * collect changes no later history. A nullopt result tells the caller to look elsewhere, and
 * AnswerBuiltIn then tries its next answers.
 */
#include "tools/lobby_server/social_answers.h"

#include <memory>

#include "lbyproto.pb.h"
#include "message.pb.h"
#include "player.pb.h"
#include "rank.pb.h"

namespace varemo::testserver {

namespace {

// One number serves as the ID and, as text, as the account ID. `vip` and `gold` are passed on
// unchecked, so the callers choose the form: Carol has "VIP4" while Dave has a plain "0".
lbyproto::Player MakePlayer(int64_t id, const std::string& name, const std::string& vip, const std::string& gold) {
  lbyproto::Player p;
  p.set_id(id);
  p.set_accountid(std::to_string(id));
  p.set_nickname(name);
  p.set_anothername(name);
  p.set_viplvl(vip);
  p.mutable_balance()->set_goldcoin(gold);
  return p;
}

// A gift history: three gifts, not in time order.
std::shared_ptr<lbyproto::GetMessageRsp> History(bool received) {
  auto list = std::make_shared<lbyproto::GetMessageRsp>();
  // The second gift is the newest: sorted newest first, the IDs come out as 501, 502, 500.
  const int64_t created[] = {1700000100, 1700000300, 1700000200};
  // The third type repeats the first in capitals, so a reader that minds letter case sees three
  // types and one that ignores it sees two.
  const char* types[] = {"gcn", "scn", "GCN"};
  for (int i = 0; i < 3; ++i) {
    lbyproto::Message* m = list->add_list();
    m->set_id(500 + i);
    m->set_kind(lbyproto::FriendGift);
    m->set_state(lbyproto::Collected);
    m->set_createdat(created[i]);
    m->set_collectedat(created[i] + 3600);
    // Only the direction differs between the two histories: the tester receives in one and sends
    // in the other.
    lbyproto::Player other = MakePlayer(300 + i, "Friend" + std::to_string(i), "VIP2", "100");
    lbyproto::Player own = MakePlayer(10001, "Tester", "VIP3", "1000");
    *m->mutable_from() = received ? other : own;
    *m->mutable_to() = received ? own : other;
    lbyproto::Gift gift;
    gift.set_type(types[i]);
    gift.set_amount(std::to_string(100 * (i + 1)));
    m->mutable_content()->PackFrom(gift);
  }
  list->set_total(list->list_size());
  return list;
}

// A template because the score lists are separate message types with the same field names. Ranks
// count up from `firstRank`, while `ownAt` is a row index, so the tester's rank is their sum: 1 +
// 10 gives 11. An index outside the rows, such as -1, leaves the tester out.
template <class List>
void FillScores(List& list, int32_t endSecond, int count, int32_t firstRank, int ownAt) {
  list.set_endsecond(endSecond);
  for (int i = 0; i < count; ++i) {
    lbyproto::ScoreRankItem* row = list.add_list();
    row->set_rank(firstRank + i);
    row->set_accountid(i == ownAt ? "A10001" : std::to_string(700 + i));
    row->set_nickname(i == ownAt ? "Tester" : "Ranker" + std::to_string(i));
    row->set_score(10000.0 - i * 100);
    row->set_viplvl(i % 4);
    row->set_reward(i < 3 ? 500.0 - i * 100 : 0);
    row->set_avatar("icon_A");
  }
}

}  // namespace

std::optional<std::vector<AnswerFrame>> SocialAnswer(uint32_t main, uint32_t sub, const std::string& payload) {
  if (main == lbyproto::MAIL_MSG) {
    if (sub == lbyproto::PUSH_MESSAGE) {
      auto rsp = std::make_shared<lbyproto::PushMessageRsp>();
      rsp->set_rescode(0);
      return std::vector<AnswerFrame>{{main, sub, rsp}};
    }
    if (sub == lbyproto::GET_MESSAGE_LIST) {
      lbyproto::GetMessageReq req;
      req.ParseFromString(payload);
      if (req.kind() != lbyproto::FriendGift) return std::nullopt;
      // The collected state selects the gifts received; any other state selects the gifts sent.
      return std::vector<AnswerFrame>{{main, sub, History(req.state() == lbyproto::Collected)}};
    }
    if (sub == lbyproto::COLLECT_MESSAGE) {
      lbyproto::CollectMessageReq req;
      req.ParseFromString(payload);
      auto rsp = std::make_shared<lbyproto::CollectMessageRsp>();
      rsp->set_rescode(0);
      // Each ID asked for is confirmed, whether or not a history holds it.
      for (int64_t id : req.msgids()) rsp->add_collectedmsgids(id);
      return std::vector<AnswerFrame>{{main, sub, rsp}};
    }
    if (sub == lbyproto::GET_FRIEND_LIST) {
      lbyproto::GetFriendListReq req;
      req.ParseFromString(payload);
      auto rsp = std::make_shared<lbyproto::GetFriendListRsp>();
      // Account 202 is in both lists; 201, which the record answer below marks as a friend, is
      // only in the list of type 1.
      if (req.type() == 1) {
        *rsp->add_list() = MakePlayer(201, "Carol", "VIP4", "2500");
        *rsp->add_list() = MakePlayer(202, "Dave", "0", "800");
      } else {
        *rsp->add_list() = MakePlayer(202, "Dave", "0", "800");
        *rsp->add_list() = MakePlayer(203, "Erin", "VIP1", "50");
      }
      return std::vector<AnswerFrame>{{main, sub, rsp}};
    }
    return std::nullopt;
  }
  if (main == lbyproto::MAIN_RANK) {
    switch (sub) {
      case lbyproto::RANK_GOLD: {
        auto rsp = std::make_shared<lbyproto::GoldRankListRes>();
        for (int i = 0; i < 5; ++i) {
          lbyproto::GoldRankItem* row = rsp->add_list();
          row->set_rank(i);
          row->set_accountid(i == 3 ? "A10001" : std::to_string(800 + i));
          row->set_nickname(i == 3 ? "Tester" : "Rich" + std::to_string(i));
          row->set_score(90000.0 - i * 1000);
        }
        return std::vector<AnswerFrame>{{main, sub, rsp}};
      }
      case lbyproto::RANK_BET_DAY: {
        // 0-based ranks; the own row at index 1 (2nd after correction).
        auto rsp = std::make_shared<lbyproto::BetRankDayListRes>();
        // 3661 seconds are 1:01:01, so hours, minutes and seconds are all non-zero.
        FillScores(*rsp, 3600 + 60 + 1, 6, 0, 1);
        return std::vector<AnswerFrame>{{main, sub, rsp}};
      }
      case lbyproto::RANK_BET_WEEK: {
        // 1-based ranks; the own row is 11th.
        auto rsp = std::make_shared<lbyproto::BetRankWeekListRes>();
        FillScores(*rsp, 2 * 86400 + 3 * 3600, 12, 1, 10);
        return std::vector<AnswerFrame>{{main, sub, rsp}};
      }
      case lbyproto::RANK_WIN_DAY: {
        auto rsp = std::make_shared<lbyproto::WinRankDayListRes>();
        FillScores(*rsp, 3600, 2, 1, -1);
        return std::vector<AnswerFrame>{{main, sub, rsp}};
      }
      case lbyproto::RANK_WIN_WEEK: {
        auto rsp = std::make_shared<lbyproto::WinRankWeekListRes>();
        // The tester is the last of the 23 rows: index 22, rank 23, score 7800, no reward.
        FillScores(*rsp, 86400, 23, 1, 22);
        return std::vector<AnswerFrame>{{main, sub, rsp}};
      }
      default: return std::nullopt;
    }
  }
  if (main == lbyproto::MAIN_PLAYER && sub == lbyproto::PLAYER_OTHER) {
    lbyproto::PlayerOtherReq req;
    req.ParseFromString(payload);
    auto rsp = std::make_shared<lbyproto::PlayerOtherRes>();
    // An unknown account still gets a reply, with no field set, so the client is not left waiting.
    if (req.accountid() != kUnknownAccount) {
      // Only the account ID is garbled; the nickname keeps the ID asked for and reads "Player999".
      rsp->set_accountid(req.accountid() == kGarbledAccount ? "12ab" : req.accountid());
      rsp->set_nickname("Player" + req.accountid());
      rsp->set_avatar("icon_B");
      rsp->set_goldcoin(5000);
      rsp->set_silvercoin(40.5);
      rsp->set_viplvl("VIP5");
      rsp->set_vipsilver("vip2");
      rsp->set_introduce("Hello");
      rsp->set_isfrd(req.accountid() == kFriendAccount ? 2 : req.accountid() == kInvitedAccount ? 1 : 0);
    }
    return std::vector<AnswerFrame>{{main, sub, rsp}};
  }
  return std::nullopt;
}

}  // namespace varemo::testserver
