/*
 * Answers the four weapon commands from the report itself, echoing its fish, seat and type fields.
 * A command goes through three gates in turn: not a weapon word gives nullopt, a final report
 * gives an empty list, and a free hit gives a record without a win. What remains is a sure kill,
 * the one path that changes the caller's credit.
 */
#include "tools/fish_server/weapon_answers.h"

#include <cmath>

namespace varemo::fishserver {

namespace {

// Odds of a sure kill of the thunder and the killing shot.
constexpr int kSureKillOdds = 10;

}  // namespace

std::optional<std::vector<nlohmann::json>> WeaponAnswers(const std::string& command, const nlohmann::json& record,
                                                         const std::vector<double>& hallBets, int64_t now,
                                                         double& credit) {
  if (command != "7FreeHit" && command != "8FreeSpin" && command != "8BonusHit" && command != "8MustKill")
    return std::nullopt;
  // A missing field, or a record that is no object, reads as JSON null, so it is echoed as null
  // instead of throwing.
  const auto field = [&](const char* key) {
    return record.is_object() ? record.value(key, nlohmann::json()) : nlohmann::json();
  };
  // Checked before any win is worked out, so a final report pays nothing. Only the boolean true
  // counts; 1 or "true" is handled as an ordinary hit.
  if (field("End").is_boolean() && field("End").get<bool>()) return std::vector<nlohmann::json>{};
  const nlohmann::json fishId = field("FishID"), seat = field("SeatID"), type = field("TypeID");
  if (command == "7FreeHit" || command == "8FreeSpin") {
    return std::vector<nlohmann::json>{{{"BulletID", field("BulletID")},
                                        {"FishID", fishId},
                                        {"FishType", type},
                                        {"SeatID", seat},
                                        {"Odds", 0},
                                        {"Win", 0},
                                        {"Credit", credit},
                                        {"ServerTime", now}}};
  }
  const nlohmann::json position = field("BetIndex");
  // The position counts from 1 and may arrive as a decimal number, which is truncated; anything
  // but a number means 1.
  const int i = position.is_number() ? static_cast<int>(position.get<double>()) : 1;
  // For bets {0.1, 0.2, 0.5, 1, 2}, position 3 picks 0.5, while 0 or 7 falls back to 0.1. An empty
  // hall bets 0 and so wins 0.
  const double bet = i >= 1 && i <= static_cast<int>(hallBets.size()) ? hallBets[static_cast<std::size_t>(i - 1)]
                     : hallBets.empty()                               ? 0
                                                                      : hallBets.front();
  // Rounded to two decimals so that binary fractions do not creep into the credit: a bet of 0.5
  // wins 5.
  const double win = std::round(kSureKillOdds * bet * 100.0) / 100.0;
  // Added before the record is built, so the record shows the credit after the win. It carries the
  // whole part only: 1005.5 is sent as 1005 while the caller keeps 1005.5.
  credit += win;
  nlohmann::json answer = {{"FishID", fishId},
                           {"FishType", type},
                           {"SeatID", seat},
                           {"BetIndex", field("BetIndex")},
                           {"Odds", kSureKillOdds},
                           {"Win", win},
                           {"TotalWin", win},
                           {"Credit", static_cast<int64_t>(credit)},
                           {"BonusOdds", {kSureKillOdds}},
                           {"BonusWin", {win}},
                           {"ServerTime", now}};
  // Just "8BonusHit" and "8MustKill" get this far, so the else branch is "8MustKill".
  if (command == "8BonusHit") answer["BonusType"] = field("BonusType");
  else answer["JackpotType"] = field("JackpotType");
  return std::vector<nlohmann::json>{answer};
}

}  // namespace varemo::fishserver
