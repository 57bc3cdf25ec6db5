#pragma once
// The local test server's reward answers: the shop list, the shop bonus and purchase orders
// (7, 0-2) with the balance push (11, 0) that follows an order, and the free-coin state and
// claims (10, 0-1) with five claims a day, a wait between claims and a reset at UTC midnight.
// Each answer is scriptable to answer, refuse or stay silent (the script's "rewards" object,
// see tools/lobby_server/README.md). Every timer follows engine::Clock().
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <google/protobuf/message.h>
#include <nlohmann/json_fwd.hpp>

namespace varemo::testserver {

/// How the server meets one kind of request.
enum class RewardReply { Answer, Refuse, Silent };

/// The script of the reward answers.
struct RewardScript {
  RewardReply shopList = RewardReply::Answer;
  RewardReply shopBonus = RewardReply::Answer;
  RewardReply order = RewardReply::Answer;
  /// The balance push after an accepted order (Refuse sends none, like Silent).
  RewardReply chargePush = RewardReply::Answer;
  RewardReply freeCoinInfo = RewardReply::Answer;
  RewardReply freeCoinClaim = RewardReply::Answer;
  /// The shop bonus on offer and the seconds it waits after a collect.
  double shopFreeCoin = 50;
  int32_t shopBonusWaitSeconds = 3600;
  /// The silver of one free-coin claim, the claims a day and the seconds between claims.
  double freeCoinAmount = 1000;
  int32_t freeCoinsPerDay = 5;
  int32_t freeCoinWaitSeconds = 600;
  /// The balances the answers start from.
  double goldBalance = 1000;
  double silverBalance = 500;

  /// Reads the "rewards" object of a script; false with `*error` set when it does not fit.
  static bool Read(const nlohmann::json& j, RewardScript& out, std::string* error);
};

/// The reward answers and their state (claims made, bonus wait, balances).
class RewardAnswers {
 public:
  /// Sends one frame (main, sub, payload) back on the asking connection.
  using Send = std::function<void(uint32_t main, uint32_t sub, const google::protobuf::Message* payload)>;

  /// Answers a lobby request of the reward kinds; false for any other pair.
  bool Answer(const RewardScript& script, uint32_t main, uint32_t sub, const std::string& payload, const Send& send);

  /// Free coins claimed today.
  int32_t ClaimsToday() const { return _claims; }

 private:
  void RollDay(int64_t now);
  int32_t FreeCoinWait(const RewardScript& script, int64_t now) const;

  bool _started = false;
  double _gold = 0, _silver = 0;
  int64_t _day = -1;
  int32_t _claims = 0;
  int64_t _lastClaim = 0;
  int64_t _bonusReadyAt = 0;
  int32_t _orders = 0;
};

}  // namespace varemo::testserver
