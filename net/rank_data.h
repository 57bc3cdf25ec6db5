#pragma once
// One leaderboard row, filled field by field by the rank helper from the server's lists and
// shown by the lobby's rank panel.
#include <cstdint>
#include <string>

/// A leaderboard row.
struct RankData {
  /// The player's account ID.
  std::string _gameID;
  /// The player's nickname.
  std::string NickName;
  /// The avatar key.
  std::string Avatar;
  /// The place.
  int32_t _rank = 0;
  /// The VIP level (0 for rows of the gold leaderboard).
  int32_t _level = 0;
  /// The score.
  double _totalWin = 0;
  /// The reward (0 for rows of the gold leaderboard).
  double _reward = 0;
};
