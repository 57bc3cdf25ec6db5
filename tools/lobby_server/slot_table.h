#pragma once
// The local server's slot table: what it answers to a bet (3, 0). In order of precedence: silence
// for the bets listed as silent; a refusal (errcode BALANCE_INSUFFICIENT, balance unchanged) for
// the bets listed as refused and for any bet above the balance; the scripted replies in turn; or a
// spin drawn from a machine configuration (the client's own asset format) with a seeded
// generator, so the same seed gives the same replies. A drawn spin pays along the machine's
// paylines (ways from the left when the configuration has none) and carries its win groups as a
// real server does: group 0 the winning cells, then the winning lines and their lengths. A drawn
// spin that leaves a feature pending makes the state to resume carry its counts, for a
// reconnection; the feature's steps (bets of 0) are drawn at the winning spin's bet free of charge
// and count its free games down.
//
// Which feature a spin starts follows the machine's process list ("ProcessSetting"): three
// scatters start the free games (flag 2, 8 games), or the scatter game (flag 16, 8 games) on a
// machine without free games or from four scatters on one with both; three bonus symbols start
// the bonus game (flag 4, one round), or the jackpot game (flag 8) on a machine without a bonus
// game or from four bonus symbols on one with both. A step's third condition is the player's
// pick: after a scatter game 1 enters the any game (3 rounds, counted at index 0) and 2 the high
// free game (8 games, index 2); during free games a pick of n plays n free games. An any-game
// board is gold cells (symbol 1, each with its value in the other fields and the logos) and
// blanks (0); its win is the gold's values at the client's rate (value x bet x 0.01163).
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/random.h"
#include "slotgameproto.pb.h"

namespace varemo::testserver {

/// The error code of a refused bet.
inline constexpr uint32_t kBalanceInsufficient = 4;

/// One machine's symbols as the server draws them.
struct SlotMachineDraw {
  int32_t machine = 0;
  int32_t rows = 3, reels = 5;
  std::vector<std::vector<int32_t>> reelIcons;  // main-game icons per reel, level 0
  int32_t wild = -1, scatter = -1, bonus = -1;  // symbol IDs by kind; -1: none
  std::vector<std::vector<int32_t>> lines;      // per payline, the row it passes on each reel
  std::set<std::string> features;               // the process list's types; empty: every feature
  bool Has(const std::string& feature) const { return features.empty() || features.count(feature) > 0; }
  /// Reads a machine configuration (SlotGameConfig JSON); nothing and `*error` when it does not fit.
  static std::optional<SlotMachineDraw> FromJson(const nlohmann::json& config, std::string* error);
};

/// What the slot table answers.
class SlotTable {
 public:
  /// Settings from the script.
  struct Settings {
    double startBalance = 1000;
    std::optional<SlotMachineDraw> machine;  // none: a plain losing spin
    int32_t seed = 1;
    std::set<int> refuseBets;                                            // bet numbers (from 0) refused
    std::set<int> silentBets;                                            // bet numbers (from 0) not answered
    std::vector<std::shared_ptr<const google::protobuf::Message>> bets;  // scripted replies
  };
  explicit SlotTable(Settings settings);

  /// The reply to the next bet, or nothing (silence).
  std::optional<slotgameproto::SCPlayerBetRes> Answer(const slotgameproto::CSPlayerBet& bet);
  /// Bet numbers (from 0) whose reply is held until the next bet comes.
  void SetLateBets(std::set<int> bets) { lateBets_ = std::move(bets); }
  /// The held reply of a late bet, once (taken before the next bet is answered).
  std::optional<slotgameproto::SCPlayerBetRes> TakeLate();
  /// The state to resume: `base` with the counts of a feature left pending by the last drawn spin.
  slotgameproto::GameSceneData ResumeState(const slotgameproto::GameSceneData* base) const;
  /// True when the last drawn spin left a feature pending.
  bool HasPendingFeature() const { return !pendingTimes_.empty(); }
  /// The balance now.
  double Balance() const { return balance_; }
  /// Pays `amount` into the balance (a feature step answered elsewhere that won it).
  void Credit(double amount) { balance_ += amount; }
  /// Bets received so far.
  int BetsReceived() const { return betNumber_; }

 private:
  slotgameproto::SCPlayerBetRes Draw(double bet);
  slotgameproto::SCPlayerBetRes FeatureStep(int32_t pick);

  Settings settings_;
  engine::Rng rng_;
  double balance_;
  int betNumber_ = 0;
  std::set<int> lateBets_;
  std::optional<slotgameproto::SCPlayerBetRes> late_;
  size_t scripted_ = 0;
  uint64_t round_ = 0;
  double lastBet_ = 0;
  std::vector<int32_t> pendingTimes_;  // feature counts of the last drawn spin
  bool pendingChoice_ = false;         // a scatter game waits for the player's pick
  bool anyGame_ = false;               // the picked any game is being played
  slotgameproto::SCPlayerBetRes AnyGameStep();
  std::vector<int32_t> lastPanel_;
};

}  // namespace varemo::testserver
