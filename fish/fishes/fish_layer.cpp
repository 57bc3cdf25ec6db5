/*
 * Gives the table and its seats access to the live fish and passes their shots on. Reads go to the
 * `FishManager` registry on each call, skip handles whose fish is gone, and come back as
 * `FishView` records instead of pointers. Shots and hits go the other way, through `Simulation()`
 * to the local result simulation, and are dropped when there is none. The layer is reachable from
 * `Awake`, which installs it as the port, until `OnDestroy`.
 */
#include "fish/fishes/fish_layer.h"

#include "engine/log.h"
#include "fish/fishes/fish.h"
#include "fish/fishes/fish_manager.h"
#include "fish/fishes/simulation_control.h"
#include "fish/fishes/simulation_fish.h"

// The position is that of the 2D proxy while it exists, otherwise that of the fish's own
// transform.
FishView FishLayer::ViewOf(const Fish& f) {
  FishView v;
  v.UID = f.UID;
  v.TypeID = f.TypeID;
  const engine::GameObject* proxy = f.Fish2D.Get();
  v.Position = proxy ? proxy->transform().Position() : f.transform().Position();
  v.IsDead = f.IsDead;
  v.NotInScreen = f.NotInScreen;
  v.IsTarget = f.CheckIsTarget();
  v.HasObject = true;
  return v;
}

void FishLayer::Awake() { SetFishLayerPort(this); }

void FishLayer::OnDestroy() {
  // A layer that woke later may already hold the port, so only this layer's own registration is
  // removed.
  if (GetFishLayerPort() == this) SetFishLayerPort(nullptr);
}

std::vector<FishView> FishLayer::Registered() const {
  std::vector<FishView> out;
  const FishManager* registry = FishManager::instance;
  if (registry == nullptr) return out;
  out.reserve(registry->fish_dic.size());
  for (const auto& [id, fish] : registry->fish_dic) {
    if (const Fish* f = fish.Get()) out.push_back(ViewOf(*f));
  }
  return out;
}

std::vector<FishView> FishLayer::CurrentGame() const {
  std::vector<FishView> out;
  const FishManager* registry = FishManager::instance;
  if (registry == nullptr) return out;
  for (const Fish* f : registry->GetFishListCurrentGame()) out.push_back(ViewOf(*f));
  return out;
}

std::optional<FishView> FishLayer::FindFish(const std::string& uid) const {
  const FishManager* registry = FishManager::instance;
  const Fish* f = registry ? registry->GetFishData(uid) : nullptr;
  if (f == nullptr) return std::nullopt;
  return ViewOf(*f);
}

std::size_t FishLayer::RegisteredCount() const {
  const FishManager* registry = FishManager::instance;
  if (registry == nullptr) return 0;
  std::size_t n = 0;
  for (const auto& [id, fish] : registry->fish_dic)
    if (fish.Get() != nullptr) ++n;
  return n;
}

// Counts live fish only: with handles live, dead, live, index 1 gives the third entry. An index
// taken from `RegisteredCount` therefore holds only while the registry is unchanged; one past the
// end gives nullopt.
std::optional<FishView> FishLayer::RegisteredAt(std::size_t index) const {
  const FishManager* registry = FishManager::instance;
  if (registry == nullptr) return std::nullopt;
  for (const auto& [id, fish] : registry->fish_dic)
    if (const Fish* f = fish.Get())
      if (index-- == 0) return ViewOf(*f);
  return std::nullopt;
}

bool FishLayer::SpawnerInPoolState() const {
  const Simulation_Fish* spawner = Simulation_Fish::Instance;
  return spawner != nullptr && spawner->fishspawnstate == FishSpawnState::PoolFish;
}

void FishLayer::HitFish(const std::string& uid, double bet, bool islocal) {
  if (FishManager* registry = FishManager::instance)
    if (Fish* f = registry->GetFishData(uid)) f->Hit(bet, islocal);
}

// A simulation on this object wins over the global instance. The lookup runs again on each
// request, so one that appears later is still found, while the warning is logged once per layer.
Simulation_Control* FishLayer::Simulation() {
  Simulation_Control* sim = gameObject().GetComponent<Simulation_Control>();
  if (sim == nullptr) sim = Simulation_Control::Instance;
  if (sim == nullptr && !missing_logged_) {
    missing_logged_ = true;
    engine::log::Warning("[FishLayer] the fish layer has no local result simulation: shots get no answer");
  }
  return sim;
}

void FishLayer::Bet(const fish::BetData& request) {
  if (Simulation_Control* sim = Simulation()) sim->Bet(request);
}

void FishLayer::FreeSpinBet(const fish::BetData& request) {
  if (Simulation_Control* sim = Simulation()) sim->FreeSpinBet(request);
}

void FishLayer::Hit(const fish::HitDataRequest& request) {
  if (Simulation_Control* sim = Simulation()) sim->Hit(request);
}

void FishLayer::FreeHit(const fish::FreeSpinData& request) {
  if (Simulation_Control* sim = Simulation()) sim->FreeHit(request);
}

void FishLayer::FreeSpinHit(const fish::FreeSpinData& request) {
  if (Simulation_Control* sim = Simulation()) sim->FreeSpinHit(request);
}

void FishLayer::FreeBonusHit(const fish::BonusHitRequest& request) {
  if (Simulation_Control* sim = Simulation()) sim->FreeBonusHit(request);
}

void FishLayer::FreeMustKillHit(const fish::MustKillRequest& request) {
  if (Simulation_Control* sim = Simulation()) sim->FreeMustKillHit(request);
}
