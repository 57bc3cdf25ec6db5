#pragma once
// The record of one skill or bonus grant, carried as the object of trigger-bus events between
// the hit handling, the seats, the skill cannons, the bonus queue and the bonus games.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// A point on the table canvas.
struct Pos {
  double X = 0;
  double Y = 0;
};

/// One skill or bonus grant; a new record has every number 0 and every text, record and array unset.
struct ExtraBonusMsg {
  int32_t FreeGameType = 0;                       ///< skill granted (ZolvGame::FreeGameType); 0 = not a skill
  int32_t BonusType = 0;                          ///< bonus granted (ZolvGame::BonusGameType); 0 = no bonus
  int32_t ConnonIndex = 0;                        ///< the cannon the seat switches to (-1: a drill's final explosion)
  std::optional<std::string> Fish_name;           ///< object name of the granting fish
  double Fish_Reward = 0;                         ///< the kill's own win of a bonus grant
  double Odds = 0;                                ///< odds of the kill (skill) or of the prize (bonus)
  double Reward = 0;                              ///< the bonus prize in money; 0 for skills
  std::optional<std::string> SeatName;            ///< object name of the seat
  int32_t SeatId = 0;                             ///< the owning seat (1 to 4)
  std::optional<Pos> Fly_To_Pos;                  ///< a target point (carried, not read)
  bool Is_Local = false;                          ///< the seat is the local player's
  double Total_Rewrad = 0;                        ///< kill win plus bonus prize
  std::optional<std::string> FreeGameFishId;      ///< the granting fish's id, sent back with free requests
  int32_t GameCount = 0;                          ///< free bullets, shots or hits granted
  int32_t GoalOdds = 0;                           ///< goal odds of a thunder bonus
  std::optional<std::vector<double>> BonusWin;    ///< prize list in money; the first is the prize
  std::optional<std::vector<int32_t>> BonusOdds;  ///< the same prize list as odds
};
