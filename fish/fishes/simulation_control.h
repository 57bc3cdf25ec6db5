#pragma once
// Simulation_Control: the table's local stand-in for the fish game server. It answers fire
// requests and hit reports of offline tables and of every seat but the local player's with the
// server's records under the server's event names ("3Bet", "7FreeBet", "3Hit", "7FreeHit",
// "8FreeSpin", "8BonusHit", "8MustKill"), synchronously inside the call.
#include <array>
#include <cstdint>

#include "engine/object.h"
#include "engine/random.h"
#include "fish/net/fish_records.h"

class Fish;

/// The local result simulation of a table scene.
class Simulation_Control : public engine::Component {
 public:
  /// The simulation of the current table scene.
  static inline Simulation_Control* Instance = nullptr;
  static Simulation_Control* GetInstance() { return Instance; }

  int32_t bullet_id_count = 0;
  int32_t transaction_count = 0;
  float RTP = 0.98f;
  /// Seed of the kill test and odds draws; 0 seeds from the machine.
  int32_t seed = 0;
  /// Jackpot meter per bet position 0 to 5, shared by all seats.
  std::array<int32_t, 6> tempJpPercent{};

  /// A paid shot: checks and takes the bet, answers "3Bet" (no answer without the credit).
  void Bet(const fish::BetData& request);
  /// A free shot: answers "7FreeBet".
  void FreeSpinBet(const fish::BetData& request);
  /// A normal bullet's hit: "4Odds" for a big kill, then "3Hit".
  void Hit(const fish::HitDataRequest& request);
  /// A free-shot bullet's hit: "7FreeHit".
  void FreeHit(const fish::FreeSpinData& request);
  /// A drill, laser or bomb hit: "8FreeSpin".
  void FreeSpinHit(const fish::FreeSpinData& request);
  /// A thunder strike (always kills): "8BonusHit", then "SaveOneShootReward".
  void FreeBonusHit(const fish::BonusHitRequest& request);
  /// A killing shot (always kills): "8MustKill".
  void FreeMustKillHit(const fish::MustKillRequest& request);

  /// The win odds of a fish: drawn from [odds0, odds1) when a range is given, else odds0.
  int32_t WinOdds(const Fish& fish);
  /// The kill test: about RTP / base odds.
  bool KillTest(const Fish& fish);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Rng random_;
};
