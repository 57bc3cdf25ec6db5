/*
 * Makes up pages of bet slips on request and stores none: a slip's ID, time and win all follow
 * from its number and the cursor's day. IsSlipCursorRequest has to accept a record before
 * SlipCursorPage gets it, because the page code cuts and converts the cursor without checking it
 * again.
 */
#include "tools/fish_server/slip_answers.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace varemo::fishserver {
namespace {

// A record that is no object, has no "page" or holds a number there yields an empty string, which
// then fails the 19-digit test.
std::string Cursor(const nlohmann::json& record) {
  const auto it = record.is_object() ? record.find("page") : record.end();
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Zero padding keeps every ID at 19 characters: 12 becomes 0000000000012.
std::string Digits13(long long n) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%013lld", n);
  return buf;
}

}  // namespace

bool IsSlipCursorRequest(const nlohmann::json& record) {
  const std::string c = Cursor(record);
  return c.size() == 19 && std::all_of(c.begin(), c.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

nlohmann::json SlipCursorPage(const nlohmann::json& record, int slips, int pageSize, double credit) {
  const std::string cursor = Cursor(record);
  const std::string day = cursor.substr(0, 6);
  // Thirteen digits fit a long long; a cursor too short or without digits here would make substr
  // or stoll throw.
  const long long at = std::stoll(cursor.substr(6));
  // The newest slip of the page: the day's last for a day cursor, else the cursor's own slip.
  const long long newest = at == 0 ? slips : std::min<long long>(at, slips);
  nlohmann::json list = nlohmann::json::array();
  // With 12 slips and a page size of 10, a day cursor lists 12 down to 3, and the cursor of slip 3
  // lists 3, 2 and 1.
  for (long long i = newest; i >= 1 && static_cast<int>(list.size()) < pageSize; --i) {
    // Slip 5 is placed at 00:05:00 and wins (5 % 3) x 2 = 4; from slip 1440 on, the hour wraps to
    // 00 within the same day.
    const long long seconds = i * 60;
    char time[32];
    std::snprintf(time, sizeof time, "20%s-%s-%s %02lld:%02lld:%02lld.250", day.substr(0, 2).c_str(),
                  day.substr(2, 2).c_str(), day.substr(4, 2).c_str(), (seconds / 3600) % 24, (seconds / 60) % 60,
                  seconds % 60);
    const std::string id = day + Digits13(i);
    const double win = static_cast<double>(i % 3) * 2.0;
    list.push_back({{"BetTime", time},
                    {"ID", id},
                    {"Bet", 1.0},
                    {"Win", win},
                    {"Credit", credit},
                    {"Detail",
                     {{{"TypeID", 10001 + static_cast<int>(i % 9)},
                       {"Win", win},
                       {"Bet", 1.0},
                       {"BetTime", time},
                       {"TransactionID", id},
                       {"RountID", "R" + std::to_string(i)}}}},
                    {"TradeID", id}});
  }
  return {{"CMDType", "8SlipList"}, {"BetSlipList", list}};
}

}  // namespace varemo::fishserver
