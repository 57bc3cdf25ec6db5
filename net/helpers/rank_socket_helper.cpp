#include "net/helpers/rank_socket_helper.h"

#include "proto/envelope.h"
#include "rank.pb.h"

namespace net {
namespace {

// One row per score item, in order.
template <class List>
std::vector<RankData> ScoreRows(const List& list) {
  std::vector<RankData> rows;
  rows.reserve(static_cast<std::size_t>(list.list_size()));
  for (const lbyproto::ScoreRankItem& item : list.list()) {
    RankData row;
    row._rank = item.rank();
    row.NickName = item.nickname();
    row._gameID = item.accountid();
    row._totalWin = item.score();
    row._level = item.viplvl();
    row._reward = item.reward();
    row.Avatar = item.avatar();
    rows.push_back(std::move(row));
  }
  return rows;
}

template <class List>
bool DeliverScore(const google::protobuf::Any& msg, uint32_t subID, const RankSocketHelper::ScoreCallback& callback) {
  auto res = proto::ProtoDeserialize<List>(msg);
  if (!res) return false;
  const std::vector<RankData> rows = ScoreRows(*res);
  if (callback) callback(static_cast<int>(subID), res->endsecond(), rows);
  return true;
}

}  // namespace

RankSocketHelper::RankSocketHelper() { _subscribeMainID = kMainRank; }

void RankSocketHelper::SendRequest(uint32_t subID) {
  SetSubID(subID);
  ClearMsg();
  Send();
}

void RankSocketHelper::Send_DataRequest(uint32_t subID, const ScoreCallback& callback) {
  if (!UseServer()) return;
  _onCallback = callback;
  SendRequest(subID);
}

void RankSocketHelper::Send_DataRequest(uint32_t subID, const GoldCallback& callback) {
  if (!UseServer()) return;
  _onCallback_Gold = callback;
  SendRequest(subID);
}

void RankSocketHelper::OnHelperBinaryReceive(Connection* /*from*/, uint32_t mainID, uint32_t subID,
                                             const google::protobuf::Any& msg) {
  if (mainID != kMainRank) return;
  switch (subID) {
    case kSubRankGold: {
      auto res = proto::ProtoDeserialize<lbyproto::GoldRankListRes>(msg);
      if (!res) return;
      std::vector<RankData> rows;
      rows.reserve(static_cast<std::size_t>(res->list_size()));
      for (const lbyproto::GoldRankItem& item : res->list()) {
        RankData row;
        row._gameID = item.accountid();
        row._rank = item.rank();
        row._totalWin = item.score();
        row.NickName = item.nickname();
        row.Avatar = item.avatar();
        rows.push_back(std::move(row));
      }
      if (_onCallback_Gold) _onCallback_Gold(rows);
      break;
    }
    case lbyproto::RANK_BET_DAY: DeliverScore<lbyproto::BetRankDayListRes>(msg, subID, _onCallback); break;
    case lbyproto::RANK_BET_WEEK: DeliverScore<lbyproto::BetRankWeekListRes>(msg, subID, _onCallback); break;
    case lbyproto::RANK_WIN_DAY: DeliverScore<lbyproto::WinRankDayListRes>(msg, subID, _onCallback); break;
    case lbyproto::RANK_WIN_WEEK: DeliverScore<lbyproto::WinRankWeekListRes>(msg, subID, _onCallback); break;
    default: break;
  }
}

}  // namespace net
