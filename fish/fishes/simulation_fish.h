#pragma once
// Simulation_Fish: the table's local fish spawner. Every tenth of a second (from 2 seconds after
// "StartSpawnFish") it runs one step of its state machine: the hall's spawn pools decide groups
// on their paths, every 420 seconds a fish wave clears the scene and plays a scripted wave.
// Each decision is broadcast as "8FishData" with a `FishData` record for the registry.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/object.h"
#include "engine/random.h"
#include "fish/fishes/fish_theme.h"
#include "fish/fishes/spawn_records.h"

/// The spawner's state.
enum class FishSpawnState : int32_t {
  EnterGameFishWave = 0,
  ChangeSceneFishWave = 1,
  PoolFish = 2,
  BossPoolFish = 3,
  WaitFinish = 4,
};

/// One step of a wave script.
struct FishWaveSpawnInfo {
  int32_t fish_index_in_list = 0;
  float time = 0;
  int32_t group_id = 0;
  int32_t path_id = 0;
};

/// One wave script.
struct FishWaveSpawnScript {
  int32_t fish_list_index = 0;
  std::vector<FishWaveSpawnInfo> spawn_script_list;
};

/// The fish-wave JSON.
struct FishWaveModel {
  std::vector<FishWaveSpawnScript> fish_wave_spawn_script;
};

/// The local fish spawner of a table scene.
class Simulation_Fish : public engine::Component {
 public:
  /// The spawner of the current table scene.
  static inline Simulation_Fish* Instance = nullptr;

  /// Resource path of the fish-wave JSON.
  std::string fish_wave_text;
  FishWaveModel fish_wave_json;
  float show_fishwave_time = 420;
  float CheckCreateTime = 0.1f;
  int32_t fish_id_count = 0;
  FishSpawnState fishspawnstate = FishSpawnState::PoolFish;
  FishSpawnState next_fish_spawn_state = FishSpawnState::PoolFish;
  int64_t wait_finish_time = 0;  ///< UTC milliseconds
  /// Seed of the shuffles; 0 seeds from the machine.
  int32_t seed = 0;
  std::map<int32_t, int64_t> preSpawn_path_time_map;
  std::map<int32_t, int64_t> realTimeSpawn_path_time_map;
  std::vector<int32_t> fish_wave_random_array;
  std::vector<int32_t> tempfish_wave_random_array;
  std::vector<fishes::SpawnPoolRecord>* fish_pools = nullptr;
  std::vector<std::string> TempCheckGroupName;
  std::vector<std::string> CheckGroupName;
  std::string LastTimeFishKind;
  int64_t LastTimeFishtime = 0;
  bool IsFristCreate = true;

  /// "StartSpawnFish": starts the spawn tick and the wave timer.
  void StartSpawnFish(const std::string& text, const engine::Boxed& obj);
  /// "StartFishWave": the wave cue, the scene change and the clear.
  void OnCallFishWave(const std::string& text, const engine::Boxed& obj);
  /// "ChangeScene": begins a wave from normal play.
  void ChangeScene(const std::string& text, const engine::Boxed& obj);
  /// "FishGroupDestroy": the named pool loses one live group.
  void FishGroupDestroy(const std::string& text, const engine::Boxed& obj);
  /// "ReleasePath": frees a pre-spawn path reservation.
  void ReleasePath(const std::string& text, const engine::Boxed& obj);
  /// One step of the state machine.
  void updateFishSpawnState();

  /// A shuffled working list of `source` for `total` entries (see the spawner's rules).
  std::vector<int32_t> getRandomArray(int32_t total, const std::vector<int32_t>& source, bool notRepeat);
  /// The swap shuffle: every position swapped with one drawn from the whole list.
  template <class T>
  void stuffle(std::vector<T>& list) {
    const int32_t n = static_cast<int32_t>(list.size());
    for (int32_t i = 0; i < n; ++i) std::swap(list[i], list[rand_.Next(0, n)]);
  }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void poolUpdate();
  void preSpawn(fishes::SpawnPoolRecord& pool);
  void realTimeSpawn(fishes::SpawnPoolRecord& pool);
  void fishWaveUpdate();
  void resetPool();
  bool checkLastTimeFishKind(const fishes::SpawnPoolRecord& pool);
  bool FindFishKind(const fishes::SpawnPoolRecord& pool);
  bool BuildFish(const fishes::FormationRecord& group, bool announce, std::vector<FishModelData>& out);
  bool GroupAllowed(int32_t group, const char* step, fishes::SpawnPoolRecord& pool);
  void Send(FishData data);

  engine::Rng rand_;
  bool running_ = false;
  double tickLeft_ = 0, waveLeft_ = 0;
  std::vector<engine::ScopedConnection> events_;
};
