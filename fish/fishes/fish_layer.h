#pragma once
// FishLayer: the fish layer's side of the table seam. It sits on the root of a fish layer
// template beside the registry, the spawner and the local result simulation, and while it is
// awake it is the table's `FishLayerPort`: the seats read the live fish from the registry through
// it, and every shot or hit that the fish server does not take goes through it to the simulation.
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "fish/fishes/fish_table_port.h"

class Fish;
class Simulation_Control;

/// The fish layer of a table, as the table and its seats reach it.
class FishLayer : public engine::Component, public FishLayerPort {
 public:
  /// The view of one live fish.
  static FishView ViewOf(const Fish& fish);

  std::vector<FishView> Registered() const override;
  std::vector<FishView> CurrentGame() const override;
  std::optional<FishView> FindFish(const std::string& uid) const override;
  std::size_t RegisteredCount() const override;
  std::optional<FishView> RegisteredAt(std::size_t index) const override;
  bool SpawnerInPoolState() const override;
  void HitFish(const std::string& uid, double bet, bool islocal) override;
  void Bet(const fish::BetData& request) override;
  void FreeSpinBet(const fish::BetData& request) override;
  void Hit(const fish::HitDataRequest& request) override;
  void FreeHit(const fish::FreeSpinData& request) override;
  void FreeSpinHit(const fish::FreeSpinData& request) override;
  void FreeBonusHit(const fish::BonusHitRequest& request) override;
  void FreeMustKillHit(const fish::MustKillRequest& request) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  /// The simulation of this layer, or nullptr after one line.
  Simulation_Control* Simulation();
  bool missing_logged_ = false;
};
