#pragma once
// The table's two seams to parts of the fish game that plug in beside it: the local result
// simulation, which answers every shot that does not go to the fish server (offline, and robot
// seats), and the table's live fish as the seats see them for their target choice. Whoever
// provides one installs it with Set (nullptr removes it); the table asks Get and copes without.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"
#include "fish/net/fish_records.h"

/// Answers the shots that the fish server does not take, under the same command words.
class TableSimulation {
 public:
  virtual ~TableSimulation() = default;
  /// A normal shot: answers "3Bet" with a `RevBetData`.
  virtual void Bet(const fish::BetData& request) = 0;
  /// An auto-cannon free shot: answers "7FreeBet".
  virtual void FreeSpinBet(const fish::BetData& request) = 0;
  /// A bomb or free-spin hit of a seat that the fish server does not take.
  virtual void FreeSpinHit(const fish::FreeSpinData& request) = 0;

  /// The installed simulation, or nullptr.
  static TableSimulation* Get() { return current_; }
  /// Installs a simulation (not owned; nullptr removes it).
  static void Set(TableSimulation* simulation) { current_ = simulation; }

 private:
  static inline TableSimulation* current_ = nullptr;
};

/// One live fish as a seat judges it for aiming.
struct TableFishView {
  std::string UID;
  int32_t TypeID = 0;
  /// World position of the fish's 2D object.
  engine::Vec3 Position;
  bool IsDead = false;
  bool NotInScreen = false;
  /// The fish may be chosen as a target now (`Fish.CheckIsTarget`).
  bool IsTarget = true;
  /// The fish object still exists.
  bool HasObject = true;
};

/// The table's live fish (the fish registry provides it).
class TableFishSource {
 public:
  virtual ~TableFishSource() = default;
  /// Every registered fish, in the registry's order.
  virtual std::vector<TableFishView> Registered() const = 0;
  /// The fish of the current game, in list order.
  virtual std::vector<TableFishView> CurrentGame() const = 0;
  /// The local spawner is in its pool state.
  virtual bool SpawnerInPoolState() const = 0;
  /// A fish's hit reaction to a skill of a seat.
  virtual void Hit(const std::string& uid, double bet, bool islocal) = 0;

  /// The installed source, or nullptr (no fish on the table).
  static TableFishSource* Get() { return current_; }
  /// Installs a source (not owned; nullptr removes it).
  static void Set(TableFishSource* source) { current_ = source; }

 private:
  static inline TableFishSource* current_ = nullptr;
};
