#pragma once
// FishManager: the fish registry of a table scene. It queues the spawn records of "8FishData"
// and spawns each group when the table clock passes its start time, keeps every live fish by
// id, pools fish objects per type, warms the pools while the table loads, shows announcements
// at most one every 2 seconds, and applies the hit answers ("3Hit", "7FreeHit", "8FreeSpin",
// "8BonusHit", "8MustKill"): kills, skill grants, bonus openings and the local hit history.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "fish/fishes/fish.h"
#include "fish/fishes/spawn_records.h"
#include "fish/net/fish_records.h"

/// A fish template to warm before play: type id and pull-and-push passes.
struct FishPrefabWarm {
  int32_t ID = 0;
  int32_t PreCount = 0;
  void ReadFields(engine::Fields& fields);
};

/// The fish registry of a table scene.
class FishManager : public engine::Component {
 public:
  /// The registry of the current table scene.
  static inline FishManager* instance = nullptr;

  std::vector<engine::Handle<engine::GameObject>> FishRoot;
  engine::Handle<engine::GameObject> FishPool;
  engine::Handle<engine::GameObject> FishPool_2D;
  /// The fish types warmed by the pre-spawn routine.
  std::vector<FishPrefabWarm> FishPrefabs;
  std::map<std::string, engine::Handle<Fish>> fish_dic;
  std::vector<int32_t> fish_list;
  std::vector<Group_info> fish_spawn_array;
  std::deque<FishModelData> fish_announce;
  std::map<int32_t, std::vector<engine::Handle<engine::GameObject>>> fish_Pool;
  std::deque<fish::BetSlipList> hit_history;
  bool is_announce_show = false;
  /// Most entries the hit history keeps.
  static constexpr size_t kHistoryCap = 500;

  /// Spawns a queued group (overridable).
  virtual void spawnFishGroup(Group_info groupinfo);
  /// The HP-bar variant's fish set-up; does nothing here.
  virtual void createFish(Fish* cfish, engine::Transform* parent, const std::string& fishid, int32_t typeId,
                          const std::vector<int32_t>& odds, FishGroup* group, int32_t index, FishHPBar* hpBar,
                          bool ShowHpBar);
  /// Registers a fish in its slot.
  void createFish(Fish* cfish, engine::Transform* parent, const std::string& fishid, int32_t typeId,
                  const std::vector<int32_t>& odds, FishGroup* group, int32_t index);

  /// Starts the pre-spawn routine (warms the pools, starts the spawner, closes the loading page).
  void PreSpawnFish(const std::string& text, const engine::Boxed& obj);
  /// Scene-event form of PreSpawnFish.
  void PreSpawn();
  /// The live fish with that id, or nullptr.
  Fish* GetFishData(const std::string& fishid) const;
  /// The live fish.
  std::vector<Fish*> GetFishListCurrentGame() const;
  /// The queued announcement of exactly that fish id, or nullptr.
  const FishModelData* GetFishAnnounce(const std::string& fishid) const;
  /// A fish object of a type: from the pool, or a new copy of its template.
  engine::GameObject* OnPullPool(int32_t typeId);
  /// Back into the pool of its type (inactive, under FishPool).
  void OnPushPool(int32_t typeId, engine::GameObject* obj);
  /// Forgets a dead fish.
  void removeFish(const std::string& id, Fish* fish);
  /// Destroys every pooled object.
  void ClearPool();

  void _3Hit(const std::string& text, const engine::Boxed& obj);
  void _7FreeHit(const std::string& text, const engine::Boxed& obj);
  void _8Fishdata(const std::string& text, const engine::Boxed& obj);
  void _8FreeSpin(const std::string& text, const engine::Boxed& obj);
  void _8BonusHit(const std::string& text, const engine::Boxed& obj);
  void _8MustKill(const std::string& text, const engine::Boxed& obj);
  void ReleasePath(const std::string& text, const engine::Boxed& obj);

  /// The history's time text of a server time: "yyyy-MM-dd HH:mm:ss" in UTC (24-hour clock).
  static std::string HistoryTime(int64_t serverTime);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Delayed {
    float left;
    std::function<void()> act;
  };
  void AddHistory(int64_t serverTime, int32_t typeId, double bet, double win, const std::string& transactionId,
                  const std::string& rountId);
  double BetValue(int32_t betIndex);
  engine::Routine PreSpawnRoutine();

 protected:
  /// Sets up one pulled fish in its slot: the plain registry registers it; the HP-bar registry
  /// gives it a bar first.
  virtual void PlaceFish(Fish* fish, engine::Transform* slot, const FishModelData& d, const std::vector<int32_t>& odds,
                         FishGroup* group, int32_t index, const std::string& poolName);

 private:
  std::vector<Delayed> delayed_;
  std::vector<engine::ScopedConnection> events_;
  bool first_group_logged_ = false;
};
