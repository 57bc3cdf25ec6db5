/*
 * Requests leaderboards and converts the replies into RankData rows. The overload of
 * Send_DataRequest picks the slot: gold has its own callback, while the four score boards share
 * one, which is told the sub number to know which board arrived. On receipt the gold type is
 * tested first, then DeliverScore tries the score types in turn until one matches.
 */
#include "net/helpers/rank_socket_helper.h"

#include "rank.pb.h"

namespace net {
namespace {

// One row per score item, in order.
template <class List>
std::vector<RankData> ScoreRows(const List& list) {
  std::vector<RankData> rows;
  // Reserving the known size avoids reallocations while the rows are added.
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

// Returns whether the frame holds a List, not whether a callback ran, so the caller stops at the
// matching type even when no callback is stored.
template <class List>
bool DeliverScore(const ReceivedFrame& frame, const RankSocketHelper::ScoreCallback& callback) {
  const List* res = frame.As<List>();
  if (res == nullptr) return false;
  const std::vector<RankData> rows = ScoreRows(*res);
  // The sub number comes from the frame, not from the last request, so replies to two different
  // score requests are still labelled correctly. The rows live only for this call.
  if (callback) callback(static_cast<int>(frame.subId), res->endsecond(), rows);
  return true;
}

constexpr HelperPair kPairs[] = {
    {lbyproto::MAIN_RANK, lbyproto::RANK_GOLD, false, "lbyproto.GoldRankListRes"},
    {lbyproto::MAIN_RANK, lbyproto::RANK_BET_DAY, false, "lbyproto.BetRankDayListRes"},
    {lbyproto::MAIN_RANK, lbyproto::RANK_BET_WEEK, false, "lbyproto.BetRankWeekListRes"},
    {lbyproto::MAIN_RANK, lbyproto::RANK_WIN_DAY, false, "lbyproto.WinRankDayListRes"},
    {lbyproto::MAIN_RANK, lbyproto::RANK_WIN_WEEK, false, "lbyproto.WinRankWeekListRes"},
};

}  // namespace

RankSocketHelper::RankSocketHelper() { _subscribeMainID = lbyproto::MAIN_RANK; }

void RankSocketHelper::SendRequest(uint32_t subID) {
  SetSubID(subID);
  Send();
}

void RankSocketHelper::Send_DataRequest(uint32_t subID, const ScoreCallback& callback) {
  // Offline this returns before storing, so the new callback is never called and an earlier one
  // stays in place.
  if (!UseServer()) return;
  _onCallback = callback;
  SendRequest(subID);
}

// The sub number is not checked against the callback type; a score sub sent through this overload
// would have its reply delivered to _onCallback instead.
void RankSocketHelper::Send_DataRequest(uint32_t subID, const GoldCallback& callback) {
  if (!UseServer()) return;
  _onCallback_Gold = callback;
  SendRequest(subID);
}

std::span<const HelperPair> RankSocketHelper::ReceivedPairs() const { return kPairs; }

void RankSocketHelper::OnHelperBinaryReceive(Connection* /*from*/, const ReceivedFrame& frame) {
  if (const auto* gold = frame.As<lbyproto::GoldRankListRes>()) {
    std::vector<RankData> rows;
    rows.reserve(static_cast<std::size_t>(gold->list_size()));
    for (const lbyproto::GoldRankItem& item : gold->list()) {
      // Gold items fill five fields; _level and _reward keep whatever RankData starts them with.
      RankData row;
      row._gameID = item.accountid();
      row._rank = item.rank();
      row._totalWin = item.score();
      row.NickName = item.nickname();
      row.Avatar = item.avatar();
      rows.push_back(std::move(row));
    }
    if (_onCallback_Gold) _onCallback_Gold(rows);
    return;
  }
  if (DeliverScore<lbyproto::BetRankDayListRes>(frame, _onCallback)) return;
  if (DeliverScore<lbyproto::BetRankWeekListRes>(frame, _onCallback)) return;
  if (DeliverScore<lbyproto::WinRankDayListRes>(frame, _onCallback)) return;
  // Last type to try, so its result is not needed; a frame of another type is ignored.
  DeliverScore<lbyproto::WinRankWeekListRes>(frame, _onCallback);
}

}  // namespace net
