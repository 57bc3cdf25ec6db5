/*
 * Plays the server's side of two bonus features. Ball picks build up state across calls: each pick
 * is added to opened_ and values_, the reply repeats the whole bonus so far, and an ending value
 * clears both. The card pick has a fixed answer and leaves that state alone.
 */
#include "tools/lobby_server/feature_answers.h"

#include <fmt/format.h>

namespace varemo::testserver {

namespace {

// Balls per level from the bottom, and what the picks on each level give in turn.
constexpr int kBalls[] = {6, 5, 4, 3, 1};
const std::vector<std::vector<int32_t>> kLevelValues = {{200, 1}, {375, 1}, {500, 1}, {1250, 1}, {3}};

// Compares the ball with the running totals 6, 11, 15, 18 and 19: ball 7 is on level 1, ball 19 on
// level 4, and ball 20 gives -1. Callers pass positive balls only.
int LevelOf(int32_t ball) {
  int last = 0;
  for (int level = 0; level < 5; ++level) {
    last += kBalls[level];
    if (ball <= last) return level;
  }
  return -1;
}

std::string Money(double v) { return fmt::format("{:.2f}", v); }

}  // namespace

std::optional<slotgameproto::SCPlayerBetRes> FeatureAnswers::Answer(const slotgameproto::CSPlayerBet& bet,
                                                                    double balance) {
  if (bet.bet() != 0 || bet.conditions_size() != 3 || bet.conditions(2) != 0) return std::nullopt;
  slotgameproto::SCPlayerBetRes res;
  res.set_balance(Money(balance));
  const int32_t ball = bet.conditions(0);
  if (ball > 0) {
    const int level = LevelOf(ball);
    if (level < 0) return std::nullopt;
    // Rows are added up to the level reached, so a row's index stays its level even when a level
    // was skipped.
    if (values_.size() <= static_cast<size_t>(level)) values_.resize(static_cast<size_t>(level) + 1);
    auto& row = values_[static_cast<size_t>(level)];
    const auto& table = kLevelValues[static_cast<size_t>(level)];
    // Values go by the order of picks on the level, not by ball: on the bottom level the picks
    // give 200, then 1, then 0 once the row is used up.
    const int32_t value = row.size() < table.size() ? table[row.size()] : 0;
    row.push_back(value);
    opened_.push_back(ball);
    res.set_winmoney("0");
    res.set_processflag(4);
    for (int32_t b : opened_) res.add_logos(b);
    for (const auto& r : values_) {
      auto* out = res.add_extrafields();
      for (int32_t v : r) out->add_symbol(v);
    }
    // Cleared only after the reply was filled, so the last reply still shows the complete bonus.
    if (value == 0 || value == 2 || value == 3 || value == 5) {  // the bonus ends: the next starts afresh
      opened_.clear();
      values_.clear();
    }
    return res;
  }
  // The Fafafa card pick: the reveal sequence and its win.
  for (int32_t kind : {1, 3, 1}) res.add_panel(kind);
  res.set_winmoney(Money(25));
  return res;
}

}  // namespace varemo::testserver
