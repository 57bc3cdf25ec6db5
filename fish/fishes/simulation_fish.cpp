/*
 * Drives the local spawner as a state machine stepped by a timer: normal play fills the spawn
 * pools, and a wave timer leads it through a short wait, one scripted wave and a longer wait back
 * to the pools. Both routes end alike: a group is looked up in the theme, turned into fish with
 * fresh ids, given a path and a time window, and broadcast. The pools are the hall's own records
 * changed in place, so their counts, due times and working lists are state shared by the spawn
 * methods, the reset and the event handlers. Path windows and pool due times count seconds, the
 * waits between states milliseconds.
 */
#include "fish/fishes/simulation_fish.h"

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/path.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "fish/fish_events.h"
#include "fish/fishes/fish_manager.h"
#include "fish/fishes/fish_table_port.h"
#include "fish/net/fish_protocol.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"

namespace {

void Fire(const char* id) { TriggerManager::Broadcast(id, TriggerType::Trigger); }

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int64_t Round(float v) { return static_cast<int64_t>(std::nearbyint(v)); }

// An empty path gives an empty model silently; a missing or malformed file gives one with an error
// line. fishWaveUpdate then finds no script, plays an empty wave and still moves on to its wait.
FishWaveModel ReadWaves(const std::string& resource) {
  FishWaveModel m;
  if (resource.empty()) return m;
  auto text = engine::Resources::LoadText(resource);
  if (!text) {
    engine::log::Error("[Simulation_Fish] fish-wave file {} is missing", resource);
    return m;
  }
  // With exceptions turned off, broken JSON yields a discarded value, which is not an object and
  // so fails the check below.
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object() || !j.contains("fish_wave_spawn_script") || !j["fish_wave_spawn_script"].is_array()) {
    engine::log::Error("[Simulation_Fish] fish-wave file {} is not a wave list", resource);
    return m;
  }
  for (const auto& s : j["fish_wave_spawn_script"]) {
    FishWaveSpawnScript script;
    script.fish_list_index = s.value("fish_list_index", 0);
    if (s.contains("spawn_script_list") && s["spawn_script_list"].is_array()) {
      for (const auto& st : s["spawn_script_list"]) {
        FishWaveSpawnInfo info;
        info.fish_index_in_list = st.value("fish_index_in_list", 0);
        info.time = st.value("time", 0.f);
        info.group_id = st.value("group_id", 0);
        info.path_id = st.value("path_id", 0);
        script.spawn_script_list.push_back(info);
      }
    }
    m.fish_wave_spawn_script.push_back(std::move(script));
  }
  return m;
}

}  // namespace

void Simulation_Fish::ReadFields(engine::Fields& f) {
  f.Read("fish_wave_text", fish_wave_text);
  f.Read("CheckCreateTime", CheckCreateTime);
  f.Read("show_fishwave_time", show_fishwave_time);
  f.Read("fish_id_count", fish_id_count);
  f.Read("fishspawnstate", fishspawnstate);
  f.Read("next_fish_spawn_state", next_fish_spawn_state);
  f.Read("seed", seed);
}

void Simulation_Fish::Awake() {
  Instance = this;
  // A nonzero seed makes the shuffles repeatable. The start offsets of groups come from
  // engine::Random, which this generator does not drive.
  if (seed != 0) rand_ = engine::Rng(seed);
  if (FishTablePort* t = GetFishTablePort()) wait_finish_time = t->CurrentTimeMillis();
}

void Simulation_Fish::Start() {
  fish_wave_json = ReadWaves(fish_wave_text);
  FishTablePort* table = GetFishTablePort();
  fishes::HallRecord* hall = table ? table->Theme().Hall(table->PavilionId()) : nullptr;
  // Points into the theme's hall record without owning it, so live counts and dropped groups are
  // written there.
  fish_pools = hall ? &hall->fish_pools : nullptr;
  if (!fish_pools) engine::log::Error("[Simulation_Fish] the hall has no spawn pools; nothing will spawn");
  using M = void (Simulation_Fish::*)(const std::string&, const engine::Boxed&);
  const std::pair<const char*, M> binds[] = {
      {fish_events::kStartSpawnFish, &Simulation_Fish::StartSpawnFish},
      {fish_events::kStartFishWave, &Simulation_Fish::OnCallFishWave},
      {TriggerIDCollection::SceneControl::ChangeScene, &Simulation_Fish::ChangeScene},
      {fish_events::kFishGroupDestroy, &Simulation_Fish::FishGroupDestroy},
      {fish_events::kReleasePath, &Simulation_Fish::ReleasePath}};
  // events_ holds the connections for as long as the spawner listens; OnDestroy clears them before
  // it lets go of the pools.
  for (const auto& [id, m] : binds) events_.push_back(TriggerManager::Connect(id, TriggerCallBack::Bind(this, m), {}));
  preSpawn_path_time_map.clear();
  realTimeSpawn_path_time_map.clear();
  int32_t g = 0, h = 0;
  if (fish_pools) {
    for (const auto& p : *fish_pools) {
      if (p.name == "G") g = static_cast<int32_t>(p.group_list.size());
      if (p.name == "H") h = static_cast<int32_t>(p.group_list.size());
    }
  }
  // One entry per group weights the turns of the two pools: with 3 groups in G and 1 in H the list
  // is G, G, G, H, so G holds three of the four turns in each shuffled round.
  TempCheckGroupName.assign(g, "G");
  TempCheckGroupName.insert(TempCheckGroupName.end(), h, "H");
}

void Simulation_Fish::OnDestroy() {
  events_.clear();
  running_ = false;
  preSpawn_path_time_map.clear();
  realTimeSpawn_path_time_map.clear();
  fish_wave_random_array.clear();
  tempfish_wave_random_array.clear();
  fish_pools = nullptr;
  if (Instance == this) Instance = nullptr;
}

// A repeated event restarts both timers but keeps the current spawn state.
void Simulation_Fish::StartSpawnFish(const std::string&, const engine::Boxed&) {
  running_ = true;
  tickLeft_ = 2.0;
  waveLeft_ = show_fishwave_time;
}

void Simulation_Fish::Update() {
  if (!running_) return;
  const double dt = engine::Time::deltaTime;
  tickLeft_ -= dt;
  waveLeft_ -= dt;
  if (waveLeft_ <= 0) {
    waveLeft_ += show_fishwave_time;
    Fire(fish_events::kStartFishWave);
  }
  if (tickLeft_ <= 0) {
    tickLeft_ += CheckCreateTime;
    updateFishSpawnState();
  }
}

// The three events go out in any state; the ChangeScene handler below checks for itself whether a
// wave may begin.
void Simulation_Fish::OnCallFishWave(const std::string&, const engine::Boxed&) {
  engine::log::Info(">>> 呼叫魚潮");
  Fire(fish_events::kUi_logo_fish_wave);
  Fire(TriggerIDCollection::SceneControl::ChangeScene);
  Fire(fish_events::kClearSceneFish);
}

// Only normal play can give way to a wave. A call during a wait or a wave finds another state and
// returns, so a wave in progress is not restarted.
void Simulation_Fish::ChangeScene(const std::string&, const engine::Boxed&) {
  if (fishspawnstate != FishSpawnState::PoolFish) return;
  FishTablePort* table = GetFishTablePort();
  if (!table) return;
  // Groups already decided but still queued for their start time are dropped, or they would turn
  // up in the middle of the wave.
  if (FishManager::instance) FishManager::instance->fish_spawn_array.clear();
  // Gives the scene 2 seconds before the wave. The step run at the end of this method still finds
  // that time ahead, so the wave starts on a later tick.
  wait_finish_time = table->CurrentTimeMillis() + 2000;
  fishspawnstate = FishSpawnState::WaitFinish;
  next_fish_spawn_state = FishSpawnState::ChangeSceneFishWave;
  resetPool();
  updateFishSpawnState();
}

// The floor at zero matters because resetPool zeroes the counts, and a group from before the reset
// can still report its end. A negative count would let the pool exceed max_fish_count.
void Simulation_Fish::FishGroupDestroy(const std::string& text, const engine::Boxed&) {
  if (!fish_pools) return;
  for (auto& p : *fish_pools) {
    if (p.name == text) {
      p.now_fish_count = std::max(0, p.now_fish_count - 1);
      return;
    }
  }
}

// Stores now minus the given seconds as the path's next free time: at 1000 with 5 it becomes 995.
// preSpawn takes the later of this and its own base, so a time in the past no longer delays the
// path. The reservations of realTimeSpawn stay as they are.
void Simulation_Fish::ReleasePath(const std::string& text, const engine::Boxed& obj) {
  FishTablePort* table = GetFishTablePort();
  if (!table) return;
  // std::stoi throws on text that does not start with a number or does not fit an int; the event
  // is then logged and dropped.
  try {
    preSpawn_path_time_map[std::stoi(text)] = table->Timestamp() - engine::ToInt64(obj);
  } catch (const std::exception&) {
    engine::log::Warning("[Simulation_Fish] \"ReleasePath\" with '{}' is not a path and seconds; ignored", text);
  }
}

void Simulation_Fish::updateFishSpawnState() {
  FishTablePort* table = GetFishTablePort();
  if (!table) return;
  switch (fishspawnstate) {
    case FishSpawnState::EnterGameFishWave:
      Fire(fish_events::kShowFishWave);
      fishWaveUpdate();
      break;
    case FishSpawnState::ChangeSceneFishWave: fishWaveUpdate(); break;
    case FishSpawnState::PoolFish:
      // The first-fill flag falls only after the whole pass, so each pre-spawn pool visited in
      // that pass gets the backdated starts.
      poolUpdate();
      IsFristCreate = false;
      break;
    case FishSpawnState::BossPoolFish: break;
    case FishSpawnState::WaitFinish:
      if (table->CurrentTimeMillis() >= wait_finish_time) {
        fishspawnstate = next_fish_spawn_state;
        // Values below 2 are the two wave states. The cue goes out on this step, and the wave
        // itself is decided on the next one.
        if (static_cast<int32_t>(fishspawnstate) < 2) Fire(fish_events::kShowFishWave);
      }
      break;
  }
}

// The due time becomes now rather than 0, because 0 selects the first-use branch in both spawn
// methods. The pools are therefore due as soon as PoolFish returns. Path reservations go too,
// since they belong to groups of the scene being left.
void Simulation_Fish::resetPool() {
  preSpawn_path_time_map.clear();
  realTimeSpawn_path_time_map.clear();
  if (!fish_pools) return;
  const int64_t now = GetFishTablePort()->Timestamp();
  for (auto& p : *fish_pools) {
    p.now_fish_count = 0;
    p.SpawnTime = now;
  }
}

// Type 0 pools are filled up in one pass, type 1 pools gain at most one group per step, and other
// types are passed over.
void Simulation_Fish::poolUpdate() {
  if (!fish_pools) return;
  for (auto& p : *fish_pools) {
    if (p.type == 0) preSpawn(p);
    else if (p.type == 1) realTimeSpawn(p);
  }
}

// The length follows whole shuffled copies of the source, not the total itself. For 5 entries from
// a source of 3, the plain form makes 1 + 5 / 3 = 2 copies, so 6 entries; notRepeat makes one copy
// behind the source's first element, so 4. With notRepeat and a total below the source's length,
// only that first element comes back.
std::vector<int32_t> Simulation_Fish::getRandomArray(int32_t total, const std::vector<int32_t>& source,
                                                     bool notRepeat) {
  std::vector<int32_t> result;
  if (source.empty()) return result;  // nothing to shuffle
  const int32_t len = static_cast<int32_t>(source.size());
  int32_t copies = 0;
  if (notRepeat) {
    result.push_back(source.front());
    copies = total / len;
  } else {
    copies = 1 + total / len;
  }
  for (int32_t c = 0; c < copies; ++c) {
    std::vector<int32_t> copy = source;
    stuffle(copy);
    // Keeps the leading element from being followed by itself; a copy of one element cannot avoid
    // it.
    if (notRepeat && !result.empty() && copy.front() == result.front()) std::swap(copy.front(), copy.back());
    result.insert(result.end(), copy.begin(), copy.end());
  }
  return result;
}

// One type of 0 or one unknown type rejects the whole group, and callers then discard the partly
// filled list. Ids handed out up to that point stay spent, which keeps the counter rising and the
// ids distinct.
bool Simulation_Fish::BuildFish(const fishes::FormationRecord& group, bool announce, std::vector<FishModelData>& out) {
  FishTablePort* table = GetFishTablePort();
  for (int32_t type : group.fish_id_list) {
    if (type == 0) return false;
    const fishes::FishTypeRecord* model = table->Theme().GetFishModel(type);
    if (!model) return false;
    FishModelData d;
    d.TypeID = type;
    d.FishID = std::to_string(++fish_id_count);
    d.IsAnnounce = announce && model->is_announce;
    for (int32_t o : model->odds) d.Odds.push_back(std::to_string(o));
    out.push_back(std::move(d));
  }
  return true;
}

// The group must be the front of pool.randomGroup, since a refusal erases that front first and
// then each other occurrence. It also leaves group_list, so later refills of this pool no longer
// offer it.
bool Simulation_Fish::GroupAllowed(int32_t group, const char* step, fishes::SpawnPoolRecord& pool) {
  FishTablePort* table = GetFishTablePort();
  const int32_t mode = table->PavilionMode();
  const auto& modes = table->Theme().fish_mode_group_dic;
  const bool inMode = mode >= 0 && mode < static_cast<int32_t>(modes.size()) && modes[mode].count(group);
  if (inMode && table->Theme().fish_group_dic.count(group)) return true;
  // A group that cannot swim here is dropped from the pool's working list with one line, so the
  // pool goes on with its other groups.
  engine::log::Warning(">>> {} groupid：【{}】不能在此【{}】模式中出現", step, group, mode);
  pool.randomGroup.erase(pool.randomGroup.begin());
  pool.group_list.erase(std::remove(pool.group_list.begin(), pool.group_list.end(), group), pool.group_list.end());
  pool.randomGroup.erase(std::remove(pool.randomGroup.begin(), pool.randomGroup.end(), group), pool.randomGroup.end());
  return false;
}

// Takes the record by value and moves it into shared storage, so callers must not read theirs
// after passing it on.
void Simulation_Fish::Send(FishData data) {
  auto record = std::make_shared<FishData>(std::move(data));
  TriggerManager::Broadcast(fish::cmd::kFishData, TriggerType::Trigger, {}, engine::Boxed(record));
}

namespace {

// Seconds the group's own length needs to pass its path's start.
int64_t PassTime(const fishes::FormationRecord& g, const engine::Path* path) {
  // A path that is unknown or has no length, or a group without a life time, reserves nothing.
  // Otherwise a path of 1000 swum in 50 seconds means speed 20, and a group 100 long needs 5
  // seconds to clear the start.
  const float pathLength = path ? path->Length() : 0.f;
  if (pathLength <= 0 || g.life_time <= 0) return 0;
  const float speed = pathLength / g.life_time;
  return Round(g.length / speed);
}

}  // namespace

// Fills the pool to max_fish_count in one call. A due time of 0 marks a pool not used yet and
// starts its count afresh; otherwise the pool must be due and have room.
void Simulation_Fish::preSpawn(fishes::SpawnPoolRecord& pool) {
  FishTablePort* table = GetFishTablePort();
  const int64_t now = table->Timestamp();
  if (pool.SpawnTime == 0) {
    pool.now_fish_count = 0;
  } else if (!(now >= pool.SpawnTime && pool.now_fish_count < pool.max_fish_count)) {
    return;
  }
  // Leaves the unused state even if no group can be sent, so the next call goes through the normal
  // test and keeps the live count.
  pool.SpawnTime = now;
  if (pool.randomPath.empty()) pool.randomPath = getRandomArray(pool.max_fish_count, pool.path_list, false);
  if (pool.randomGroup.empty())
    pool.randomGroup = getRandomArray(static_cast<int32_t>(pool.group_list.size()), pool.group_list, pool.not_repeat);
  if (pool.max_fish_count < 1) return;
  int64_t base = now;
  int32_t made = 0;
  while (!pool.randomGroup.empty() && !pool.randomPath.empty() && pool.now_fish_count < pool.max_fish_count &&
         made < pool.max_fish_count) {
    const int32_t pathId = pool.randomPath.front();
    const int32_t groupId = pool.randomGroup.front();
    // A refusal shortens randomGroup and leaves the path in place for the next group, so the loop
    // still ends once the groups run out.
    if (!GroupAllowed(groupId, "preSpawn", pool)) continue;
    pool.randomPath.erase(pool.randomPath.begin());
    pool.randomGroup.erase(pool.randomGroup.begin());
    const fishes::FormationRecord& g = table->Theme().fish_group_dic.at(groupId);
    FishData d;
    // Path and group are already taken off the working lists, so a later call goes on with the
    // next pair instead of failing on this one again.
    if (!BuildFish(g, true, d.Fishmodeldata)) return;
    if (auto it = preSpawn_path_time_map.find(pathId); it != preSpawn_path_time_map.end())
      base = std::max(base, it->second);
    // The first fill starts groups up to 15 seconds in the past, so the scene opens with fish
    // already under way; later groups start a few seconds ahead.
    const int32_t offset = IsFristCreate ? engine::Random::Range(-15, 0) : engine::Random::Range(0, 6);
    d.GroupID = groupId;
    d.PathID = pathId;
    d.PathStartTime = base + offset;
    d.PathEndTime = base + Round(g.life_time);
    d.SpawnPoolName = pool.name;
    // Holds the path until this group has cleared its start. base also carries over within the
    // loop, so later groups of the same fill never get an earlier base than the ones before.
    preSpawn_path_time_map[pathId] = base + PassTime(g, table->GetPath(pathId));
    Send(std::move(d));
    pool.SpawnTime = table->Timestamp() + Round(pool.time_interval);
    pool.now_fish_count += 1;
    ++made;
  }
}

// The pool that holds the turn must wait until its last group is gone; it then gives the turn back
// and may compete again. Any other pool may go on only while nobody holds the turn.
bool Simulation_Fish::checkLastTimeFishKind(const fishes::SpawnPoolRecord& pool) {
  if (LastTimeFishKind == pool.name) {
    if (pool.now_fish_count != 0) return false;
    LastTimeFishKind.clear();
    return true;
  }
  return LastTimeFishKind.empty();
}

// Takes the turn if the front of the shuffled list names this pool and the turn is free. An entry
// is used up only when taken, so the other pool's entry stays in front until that pool asks.
bool Simulation_Fish::FindFishKind(const fishes::SpawnPoolRecord& pool) {
  if (CheckGroupName.empty()) {
    CheckGroupName = TempCheckGroupName;
    stuffle(CheckGroupName);
  }
  if (CheckGroupName.empty() || !LastTimeFishKind.empty() || pool.name != CheckGroupName.front()) return false;
  LastTimeFishKind = CheckGroupName.front();
  CheckGroupName.erase(CheckGroupName.begin());
  return true;
}

// Sends at most one group per call. G and H must win the shared turn before their first spawn;
// other unused pools just start counting from zero.
void Simulation_Fish::realTimeSpawn(fishes::SpawnPoolRecord& pool) {
  FishTablePort* table = GetFishTablePort();
  const int64_t now = table->Timestamp();
  if (pool.SpawnTime == 0) {
    if (pool.name == "G" || pool.name == "H") {
      if (now < LastTimeFishtime) return;
      if (!checkLastTimeFishKind(pool)) return;
      if (!FindFishKind(pool)) return;
      pool.SpawnTime = now;
      LastTimeFishtime = now;
    } else {
      pool.now_fish_count = 0;
    }
  } else if (!(now >= pool.SpawnTime && pool.now_fish_count < pool.max_fish_count)) {
    return;
  }
  // Refills while one path is still left, replacing that last entry instead of using it.
  if (pool.randomPath.size() <= 1) pool.randomPath = getRandomArray(pool.max_fish_count, pool.path_list, false);
  if (pool.randomGroup.empty())
    pool.randomGroup = getRandomArray(static_cast<int32_t>(pool.group_list.size()), pool.group_list, pool.not_repeat);
  if (pool.randomPath.empty() || pool.randomGroup.empty()) return;
  const int32_t pathId = pool.randomPath.front();
  const int32_t groupId = pool.randomGroup.front();
  // Only the refused group is gone; path and due time stay, so the next step can try the following
  // group at once.
  if (!GroupAllowed(groupId, "realTimeSpawn", pool)) return;
  pool.randomPath.erase(pool.randomPath.begin());
  pool.randomGroup.erase(pool.randomGroup.begin());
  const fishes::FormationRecord& g = table->Theme().fish_group_dic.at(groupId);
  FishData d;
  if (!BuildFish(g, true, d.Fishmodeldata)) return;
  int64_t base = now;
  if (auto it = realTimeSpawn_path_time_map.find(pathId); it != realTimeSpawn_path_time_map.end())
    base = std::max(base, it->second);
  const int32_t offset = pool.now_fish_count < pool.max_fish_count ? engine::Random::Range(0, 11) : 0;
  d.GroupID = groupId;
  d.PathID = pathId;
  d.PathStartTime = base + offset;
  // The offset shifts both ends of the window, so the swim keeps its full life time: base 1000,
  // offset 4 and life 30 give 1004 to 1034.
  d.PathEndTime = base + offset + Round(g.life_time);
  d.SpawnPoolName = pool.name;
  realTimeSpawn_path_time_map[pathId] = base + PassTime(g, table->GetPath(pathId));
  Send(std::move(d));
  pool.SpawnTime = table->Timestamp() + Round(pool.time_interval);
  pool.now_fish_count += 1;
}

// Decides the whole wave in one call; the steps differ only in their start times, and the listener
// of the broadcast holds them until then.
void Simulation_Fish::fishWaveUpdate() {
  FishTablePort* table = GetFishTablePort();
  const int64_t began = table->CurrentTimeMillis();
  int32_t script = -1;
  if (fish_wave_random_array.size() > 1) {
    script = fish_wave_random_array.front();
  } else {
    fishes::HallRecord* hall = table->Theme().Hall(table->PavilionId());
    const std::vector<int32_t> empty;
    const std::vector<int32_t>& list = hall ? hall->fish_wave_list : empty;
    if (fish_wave_random_array.empty()) {
      fish_wave_random_array = getRandomArray(static_cast<int32_t>(list.size()), list, false);
    } else if (fish_wave_random_array.size() == 1) {
      // Appends a new shuffled list behind the last entry, swapping its ends if it would begin
      // with that same script, so one script does not play twice running across the seam.
      tempfish_wave_random_array = getRandomArray(static_cast<int32_t>(list.size()), list, false);
      if (!tempfish_wave_random_array.empty() && tempfish_wave_random_array.front() == fish_wave_random_array.front())
        std::swap(tempfish_wave_random_array.front(), tempfish_wave_random_array.back());
      fish_wave_random_array.insert(fish_wave_random_array.end(), tempfish_wave_random_array.begin(),
                                    tempfish_wave_random_array.end());
    }
    if (!fish_wave_random_array.empty()) script = fish_wave_random_array.front();
  }
  if (!fish_wave_random_array.empty()) fish_wave_random_array.erase(fish_wave_random_array.begin());
  const auto& scripts = fish_wave_json.fish_wave_spawn_script;
  if (script >= 0 && script < static_cast<int32_t>(scripts.size())) {
    for (const FishWaveSpawnInfo& step : scripts[script].spawn_script_list) {
      auto it = table->Theme().fish_group_dic.find(step.group_id);
      if (it == table->Theme().fish_group_dic.end()) {
        engine::log::Warning("[Simulation_Fish] wave {} names group {} that the theme lacks; step skipped", script,
                             step.group_id);
        continue;
      }
      FishData d;
      if (!BuildFish(it->second, false, d.Fishmodeldata)) return;  // the next tick plays the next script
      // Step times are cut to whole seconds here, not rounded as in the pools: 2.9 counts as 2.
      d.PathStartTime = table->Timestamp() + static_cast<int64_t>(step.time);
      d.PathEndTime = d.PathStartTime + static_cast<int64_t>(it->second.life_time);
      d.GroupID = step.group_id;
      d.PathID = step.path_id;
      d.SpawnPoolName = "fish_wave";
      Send(std::move(d));
    }
  } else {
    engine::log::Warning("[Simulation_Fish] no wave script {} for this hall; the wave is empty", script);
  }
  // Normal play resumes 50 seconds after the wave was decided, however long its scripted steps
  // run.
  wait_finish_time = began + 50000;
  fishspawnstate = FishSpawnState::WaitFinish;
  next_fish_spawn_state = FishSpawnState::PoolFish;
  resetPool();
}
