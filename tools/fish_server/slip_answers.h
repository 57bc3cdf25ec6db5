#pragma once
// The fish server's bet-slip pages by trade-id cursor: the answer to an "8SlipList" whose `page`
// is a 19-digit trade id ("yyMMdd" and a 13-digit number). A day cursor (thirteen zeros) asks
// for the newest slips of that day, any other cursor for the page that ends at that slip: the
// slip and the older ones, newest first, `pageSize` at most.
#include <nlohmann/json.hpp>

namespace varemo::fishserver {

/// True when the record pages by trade-id cursor.
bool IsSlipCursorRequest(const nlohmann::json& record);

/// The data of a cursor page: {"CMDType": "8SlipList", "BetSlipList": [...]}. The day holds
/// `slips` slips, slip i (1-based) with the trade id day + i in 13 digits, bet 1 and a win of
/// (i % 3) x 2, placed i x 60 seconds after midnight UTC.
nlohmann::json SlipCursorPage(const nlohmann::json& record, int slips, int pageSize, double credit);

}  // namespace varemo::fishserver
