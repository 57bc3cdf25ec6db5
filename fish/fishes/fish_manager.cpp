/*
 * Keeps the live fish of a table, spawns them in groups and applies the answers to hits. Fish data
 * events only queue a group; `Update` spawns it once its path start time is reached, taking each
 * fish from the pool and placing it through `PlaceFish`, which registers it. Answers follow one
 * path: read the record, find the seat and the registered fish, kill on a win, then note the shot
 * in the history for the local seat. `fish_dic` (by id) and `fish_list` (one type entry per
 * registered fish) must change together, as `createFish` and `removeFish` do.
 */
#include "fish/fishes/fish_manager.h"

#include <cctype>
#include <cmath>
#include <ctime>

#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene_data.h"
#include "engine/time.h"
#include "engine/world.h"
#include "fish/config/zolv_game.h"
#include "fish/effects/extra_bonus_msg.h"
#include "fish/fish_events.h"
#include "fish/fishes/fish_table_port.h"
#include "fish/net/fish_json.h"
#include "fish/net/fish_protocol.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_manager.h"
#include "framework/localisation/language.h"

namespace {

// True for an empty string too. The cast matters because `isspace` is undefined for negative
// `char` values.
bool Blank(const std::string& s) {
  for (char c : s) {
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The fish id as a positive 32-bit number, or 0.
int32_t IdNumber(const std::string& id) {
  if (id.empty()) return 0;
  size_t used = 0;
  try {
    const long long v = std::stoll(id, &used);
    // The whole text must be the number: "12" gives 12, while "12x" stops after two characters and
    // gives 0, as do "-3" and "2147483648".
    if (used != id.size() || v <= 0 || v > 2147483647LL) return 0;
    return static_cast<int32_t>(v);
  } catch (const std::exception&) {
    return 0;
  }
}

// The answer's record: the one the local simulation passed along, else read from the text.
template <class R>
std::optional<R> Parse(std::string_view event, const std::string& text, const engine::Boxed& obj = {}) {
  // A boxed record of the right type is copied and the text is not looked at. Otherwise the text
  // is parsed, and a failure is logged and returned as an empty optional, on which the handlers
  // stop.
  if (const R* r = obj.As<R>()) return *r;
  std::string why;
  auto r = fish::FromJson<R>(text, &why);
  if (!r) engine::log::Error("[FishManager] unreadable \"{}\" answer: {}", event, why);
  return r;
}

// The payload comes before the text here, the reverse of `Broadcast`, because most events carry
// only an object.
void Fire(const std::string& id, const engine::Boxed& obj = {}, const std::string& text = {}) {
  TriggerManager::Broadcast(id, TriggerType::Trigger, text, obj);
}

}  // namespace

void FishPrefabWarm::ReadFields(engine::Fields& f) {
  f.Read("ID", ID);
  f.Read("PreCount", PreCount);
}

void FishManager::ReadFields(engine::Fields& f) {
  f.Read("FishRoot", FishRoot);
  f.Read("FishPool", FishPool);
  f.Read("FishPool_2D", FishPool_2D);
  f.Read("FishPrefabs", FishPrefabs);
}

void FishManager::Awake() { instance = this; }

void FishManager::Start() {
  using M = void (FishManager::*)(const std::string&, const engine::Boxed&);
  const std::pair<std::string_view, M> binds[] = {{fish::cmd::kHit, &FishManager::_3Hit},
                                                  {fish::cmd::kFreeHit, &FishManager::_7FreeHit},
                                                  {fish::cmd::kFishData, &FishManager::_8Fishdata},
                                                  {fish::cmd::kFreeSpin, &FishManager::_8FreeSpin},
                                                  {fish::cmd::kBonusHit, &FishManager::_8BonusHit},
                                                  {fish::cmd::kMustKill, &FishManager::_8MustKill},
                                                  {fish_events::kReleasePath, &FishManager::ReleasePath}};
  // The handlers share one signature, so the table above is enough to add an event. The
  // connections are kept in `events_` and last until `OnDestroy` clears it.
  for (const auto& [id, m] : binds) events_.push_back(TriggerManager::Connect(id, TriggerCallBack::Bind(this, m), {}));
}

void FishManager::OnDestroy() {
  // The connections go first, so that no answer reaches a registry that is being emptied.
  // Registered and pooled fish are then marked for destruction before the containers holding their
  // handles are cleared.
  events_.clear();
  for (auto& [id, fish] : fish_dic) {
    if (fish) engine::World::Current().MarkDestroy(&fish->gameObject());
  }
  ClearPool();
  fish_dic.clear();
  fish_list.clear();
  fish_spawn_array.clear();
  fish_announce.clear();
  hit_history.clear();
  // Another manager may have taken over `instance` in its `Awake`; that one must stay.
  if (instance == this) instance = nullptr;
}

void FishManager::Update() {
  const float dt = engine::Time::deltaTime;
  for (size_t i = 0; i < delayed_.size();) {
    delayed_[i].left -= dt;
    if (delayed_[i].left <= 0) {
      // The action is moved out and its entry erased before it runs, since an action may itself
      // change `delayed_`. The next entry slides into slot i, so i does not advance in this
      // branch.
      auto act = std::move(delayed_[i].act);
      delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
      act();
    } else {
      ++i;
    }
  }
  if (!fish_spawn_array.empty()) {
    FishTablePort* table = GetFishTablePort();
    if (table) {
      const int64_t now = table->Timestamp();
      // Online, the start time is shifted by the table's time offset: a group starting at 1000
      // with an offset of 5 spawns once `Timestamp()` reaches 1005. Without a table the groups
      // simply stay queued.
      const int64_t offset = table->Online() ? table->TimeOffset() : 0;
      const size_t count = fish_spawn_array.size();
      for (size_t i = 0; i < count; ++i) {
        if (now >= fish_spawn_array[i].PathStartTime + offset) {
          // Spawning works on a copy and the entry is flagged first, so the call does not depend
          // on the array staying in place. A group that `spawnFishGroup` turns down is flagged as
          // well, so it is dropped and not tried again.
          Group_info g = fish_spawn_array[i];
          fish_spawn_array[i].IsSpawnd = true;
          spawnFishGroup(std::move(g));
        }
      }
      // Runs from the back so that erasing an entry does not shift those still to be checked.
      for (size_t i = fish_spawn_array.size(); i-- > 0;) {
        if (fish_spawn_array[i].IsSpawnd)
          fish_spawn_array.erase(fish_spawn_array.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  // One announcement shows at a time. The flag blocks the queue until the delayed action clears it
  // 2 seconds later, then the next in line is shown.
  if (!is_announce_show && !fish_announce.empty()) {
    const FishModelData d = fish_announce.front();
    fish_announce.pop_front();
    Fire(fish_events::kShowFishAnnounce + std::to_string(d.TypeID));
    is_announce_show = true;
    delayed_.push_back({2.f, [this] { is_announce_show = false; }});
  }
}

// Only the boxed `FishData` counts; the text is ignored. The group is queued here and spawned by
// `Update`, even when its start time has already passed.
void FishManager::_8Fishdata(const std::string&, const engine::Boxed& obj) {
  const FishData* d = obj.As<FishData>();
  if (!d) return;
  Group_info g;
  g.GroupID = d->GroupID;
  g.FishModelData = d->Fishmodeldata;
  g.PathID = d->PathID;
  g.PathStartTime = d->PathStartTime;
  g.PathEndTime = d->PathEndTime;
  g.IsSpawnd = d->IsSpawnd;
  g.SpawnPoolName = d->SpawnPoolName;
  fish_spawn_array.push_back(std::move(g));
}

void FishManager::ReleasePath(const std::string& text, const engine::Boxed& obj) {
  int32_t pathId = 0;
  int64_t seconds = 0;
  try {
    pathId = std::stoi(text);
    // Both values are read before any group is touched, so a bad message changes nothing.
    seconds = engine::ToInt64(obj);
  } catch (const std::exception&) {
    engine::log::Warning("[FishManager] \"ReleasePath\" with '{}' and {} is not a path and seconds; ignored", text,
                         obj.TypeName());
    return;
  }
  for (auto& g : fish_spawn_array) {
    if (g.PathID != pathId) continue;
    // Start and end move by the same amount, which brings the group forward and keeps its
    // duration: 100 to 160 with 30 seconds becomes 70 to 130. Groups already spawned have left
    // this queue and are not affected.
    g.PathStartTime -= seconds;
    g.PathEndTime -= seconds;
  }
}

// The checks on table, duplicates, formation, path and template come before `Instantiate`, so a
// group refused there leaves no object behind.
void FishManager::spawnFishGroup(Group_info groupinfo) {
  FishTablePort* table = GetFishTablePort();
  if (!table || groupinfo.FishModelData.empty()) return;
  const int32_t lead = groupinfo.FishModelData[0].TypeID;
  // Only the type of the first fish is checked. A group led by a special fish is skipped while a
  // fish of that type is registered.
  if (ZolvGame::IsSpecialFish(lead) && std::find(fish_list.begin(), fish_list.end(), lead) != fish_list.end()) {
    engine::log::Info(">>> 已有重複的特殊魚： {}", lead);
    return;
  }
  auto& groups = table->Theme().fish_group_dic;
  auto it = groups.find(groupinfo.GroupID);
  if (it == groups.end()) {
    engine::log::Info(">>> groupinfo.Groupid：{}  is null", groupinfo.GroupID);
    return;
  }
  // A group whose path the table lacks is not spawned (the lookup has said which id).
  if (table->GetPath(groupinfo.PathID) == nullptr) return;
  // A reference into the theme's table, so the corrected layer below is stored for later groups
  // with this id.
  fishes::FormationRecord& m = it->second;
  const std::string tpl = table->GroupTemplate(m.formation_id);
  if (tpl.empty()) return;
  engine::GameObject* obj = engine::Instantiate(engine::TemplateRef(tpl), nullptr);
  if (!obj) return;
  FishGroup* group = obj->GetComponent<FishGroup>();
  if (!group) {
    engine::log::Error("[FishManager] group template {} has no FishGroup", tpl);
    engine::World::Current().MarkDestroy(obj);
    return;
  }
  group->init(groupinfo);
  if (!FishRoot.empty()) {
    // A layer outside the roots falls back to the last one: with three roots, both -1 and 5 become
    // 2.
    if (m.layer < 0 || m.layer >= static_cast<int32_t>(FishRoot.size())) {
      engine::log::Info(">>> groupsetting.layer > FishRoot.Length_ groupsetting.layer：{}", m.layer);
      m.layer = static_cast<int32_t>(FishRoot.size()) - 1;
    }
    if (FishRoot[m.layer]) obj->transform().SetParent(&FishRoot[m.layer]->transform(), false);
  }
  // Slots and fish are paired by index up to the shorter list: five slots and three models place
  // three fish. An entry skipped in the loop leaves its slot empty and the later fish keep their
  // own index.
  const int n = std::min<int>(obj->ChildCount(), static_cast<int>(groupinfo.FishModelData.size()));
  for (int i = 0; i < n; ++i) {
    const FishModelData& d = groupinfo.FishModelData[i];
    if (Blank(d.FishID)) continue;
    // Queued before the fish is pulled, so the announcement comes even when no fish object can be
    // made.
    if (d.IsAnnounce) fish_announce.push_back(d);
    engine::GameObject* fishObj = OnPullPool(d.TypeID);
    Fish* fish = fishObj ? fishObj->GetComponent<Fish>() : nullptr;
    if (!fish) {
      if (fishObj) engine::World::Current().MarkDestroy(fishObj);
      continue;
    }
    // The group counts the fish before it is placed; after the loop the count tells whether the
    // group holds any fish at all.
    group->childComponent.emplace_back(fish);
    group->childCount += 1;
    std::vector<int32_t> odds;
    for (const auto& o : d.Odds) {
      try {
        odds.push_back(std::stoi(o));
      } catch (const std::exception&) {
        // Unreadable odds become 0 instead of being left out, so the others keep their positions:
        // "100", "x", "50" gives 100, 0, 50.
        odds.push_back(0);
      }
    }
    PlaceFish(fish, &obj->Child(i)->transform(), d, odds, group, i, groupinfo.SpawnPoolName);
  }
  // With no fish in it the group is ended at once through its own `OnDie`.
  if (group->childCount <= 0) {
    group->OnDie();
    return;
  }
  if (!first_group_logged_) {
    first_group_logged_ = true;
    engine::log::Info("[FishManager] the first fish group swims: group {} with {} fish on path {}", groupinfo.GroupID,
                      group->childCount, groupinfo.PathID);
  }
}

// Does nothing in the base class. `FishManagerF3` overrides this form, which takes the health bar.
void FishManager::createFish(Fish*, engine::Transform*, const std::string&, int32_t, const std::vector<int32_t>&,
                             FishGroup*, int32_t, FishHPBar*, bool) {}

// The step `spawnFishGroup` uses for each fish, overridden where a fish needs more than the base
// placement. The pool name is not used here.
void FishManager::PlaceFish(Fish* fish, engine::Transform* slot, const FishModelData& d,
                            const std::vector<int32_t>& odds, FishGroup* group, int32_t index, const std::string&) {
  createFish(fish, slot, d.FishID, d.TypeID, odds, group, index);
}

void FishManager::createFish(Fish* cfish, engine::Transform* parent, const std::string& fishid, int32_t typeId,
                             const std::vector<int32_t>& odds, FishGroup* group, int32_t index) {
  cfish->init(fishid, typeId, odds, group, index);
  cfish->transform().SetParent(parent, false);
  cfish->transform().localPosition = {};
  const int32_t id = IdNumber(fishid);
  // A fish whose id is not a positive 32-bit number still swims in its slot but is not registered,
  // so answers cannot find it.
  if (id <= 0) return;
  // The first fish keeps the id. The newcomer has been placed already and stays unregistered, so
  // lookups by this id go on reaching the first.
  if (fish_dic.count(fishid)) {
    engine::log::Info(">>> 重複ID：{}", fishid);
    return;
  }
  fish_dic[fishid] = engine::Handle<Fish>(cfish);
  fish_list.push_back(typeId);
}

void FishManager::removeFish(const std::string& id, Fish* fish) {
  auto it = fish_dic.find(id);
  // The pointer is compared as well as the id, so an unregistered duplicate that leaves cannot
  // remove the fish registered under the same id.
  if (it == fish_dic.end() || it->second.Get() != fish) return;
  fish_dic.erase(it);
  // Removes a single entry, because the list holds one per fish: taking a 5 out of 5, 5, 7 leaves
  // 5, 7. The fish's `TypeID` must still be the one it was registered with.
  auto t = std::find(fish_list.begin(), fish_list.end(), fish->TypeID);
  if (t != fish_list.end()) fish_list.erase(t);
}

engine::GameObject* FishManager::OnPullPool(int32_t typeId) {
  auto& pool = fish_Pool[typeId];
  // Takes the object that has waited longest and discards handles whose object has since been
  // destroyed. Only when none is left is a new fish made from the table's template; without a
  // table or template the result is nullptr.
  while (!pool.empty()) {
    engine::Handle<engine::GameObject> h = pool.front();
    pool.erase(pool.begin());
    if (h) return h.Get();
  }
  FishTablePort* table = GetFishTablePort();
  const std::string tpl = table ? table->FishTemplate(typeId) : std::string();
  if (tpl.empty()) return nullptr;
  return engine::Instantiate(engine::TemplateRef(tpl), FishPool ? &FishPool->transform() : nullptr);
}

void FishManager::OnPushPool(int32_t typeId, engine::GameObject* obj) {
  if (!obj) return;
  obj->transform().SetParent(FishPool ? &FishPool->transform() : nullptr, true);
  obj->SetActive(false);
  auto& pool = fish_Pool[typeId];
  for (auto& h : pool) {
    if (h.Get() == obj) return;  // already pooled: never handed out twice
  }
  pool.emplace_back(obj);
}

void FishManager::ClearPool() {
  for (auto& [type, pool] : fish_Pool) {
    for (auto& h : pool) {
      if (h) engine::World::Current().MarkDestroy(h.Get());
    }
  }
  fish_Pool.clear();
}

Fish* FishManager::GetFishData(const std::string& fishid) const {
  auto it = fish_dic.find(fishid);
  return it == fish_dic.end() ? nullptr : it->second.Get();
}

// Raw pointers to the fish alive at this moment, meant for immediate use; entries whose fish is
// gone are left out.
std::vector<Fish*> FishManager::GetFishListCurrentGame() const {
  std::vector<Fish*> out;
  out.reserve(fish_dic.size());
  for (const auto& [id, f] : fish_dic) {
    if (f) out.push_back(f.Get());
  }
  return out;
}

// Finds only fish still waiting to be announced. The pointer leads into the queue, whose front
// `Update` removes, so it must not be kept across frames.
const FishModelData* FishManager::GetFishAnnounce(const std::string& fishid) const {
  for (const auto& d : fish_announce) {
    if (d.FishID == fishid) return &d;  // exact: "1" never finds "12"
  }
  return nullptr;
}

void FishManager::PreSpawnFish(const std::string&, const engine::Boxed&) { StartCoroutine(PreSpawnRoutine()); }

void FishManager::PreSpawn() { PreSpawnFish({}, {}); }

engine::Routine FishManager::PreSpawnRoutine() {
  const std::string label = "{text_loading}{text_resources}";
  Fire(framework_events::kShowLoadingFileName, {}, Language::Instance() ? Language::Instance()->GetText(label) : label);
  // Progress is boxed as an integer at 0 and 1 and as a float in between, so a listener has to
  // accept both types.
  Fire(framework_events::kLoadingScreenProgessUpdate, engine::Boxed(int32_t{0}));
  for (const FishPrefabWarm& p : FishPrefabs) {
    for (int i = 0; i < p.PreCount; ++i) {
      engine::GameObject* o = OnPullPool(p.ID);
      if (!o) break;
      o->SetActive(false);
      OnPushPool(p.ID, o);
    }
  }
  Fire(fish_events::kStartSpawnFish);
  float progress = 0;
  // The bar is paced by time, not by work done: about 70 steps of 0.01, each followed by a wait of
  // 0.04 to 0.2 seconds, take roughly 3 to 14 seconds. The start event has gone out before this.
  while (static_cast<double>(progress) < 0.7) {
    progress += 0.01f;
    Fire(framework_events::kLoadingScreenProgessUpdate, engine::Boxed(progress));
    co_await engine::WaitForSeconds{engine::Random::Range(0.04f, 0.2f)};
  }
  Fire(framework_events::kLoadingScreenProgessUpdate, engine::Boxed(int32_t{1}));
  co_await engine::EndOfFrame{};
  // `Fire` sends only `Trigger`, so the loading screen is closed with a direct `UnTrigger`
  // broadcast, after the end of the frame in which the progress became 1.
  TriggerManager::Broadcast(framework_events::kShowLoadingScreen, TriggerType::UnTrigger);
  Fire(fish_events::kDestroyMsg, {}, "Spawn_Idle_Wait");
}

// Gives 0 when there is no table or the table has no bet at this index.
double FishManager::BetValue(int32_t betIndex) {
  FishTablePort* table = GetFishTablePort();
  auto v = table ? table->GetBetNum(betIndex) : std::nullopt;
  return v.value_or(0.0);
}

// Reads the value as seconds since 1970 and formats it in UTC, whatever the machine's time zone:
// 86400 gives "1970-01-02 00:00:00".
std::string FishManager::HistoryTime(int64_t serverTime) {
  const std::time_t t = static_cast<std::time_t>(serverTime);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

void FishManager::AddHistory(int64_t serverTime, int32_t typeId, double bet, double win,
                             const std::string& transactionId, const std::string& rountId) {
  fish::BetSlipList e;
  e.BetTime = HistoryTime(serverTime);
  e.ID = std::to_string(typeId);
  e.Win = win;
  e.Bet = bet;
  fish::Fishslip slip;
  slip.TransactionID = transactionId;
  slip.RountID = rountId;
  slip.TypeID = typeId;
  e.Detail = std::vector<fish::Nested<fish::Fishslip>>{slip};
  e.TradeID = transactionId;
  // New entries go to the back and the oldest leave from the front once the cap is passed, before
  // listeners hear of the change.
  hit_history.push_back(std::move(e));
  while (hit_history.size() > kHistoryCap) hit_history.pop_front();
  Fire(fish_events::kHistoryUpdated);
}

// ---- hit answers ----

namespace {

// The seat of an answer, or nullptr when no table or no such seat.
FishSeatPort* SeatOf(int32_t seatId) {
  FishTablePort* table = GetFishTablePort();
  return table ? table->GetSeat(seatId) : nullptr;
}

bool OtherPlayer(const FishSeatPort& s) { return !s.IsLocal() && !s.IsBot(); }

// A missing or empty list gives the type's zero value, so callers need no check of their own.
template <class T>
T First(const fish::Array<T>& a) {
  return a && !a->empty() ? a->front() : T{};
}

}  // namespace

void FishManager::_3Hit(const std::string& text, const engine::Boxed& obj) {
  auto parsed = Parse<fish::HitDataResponse>(fish::cmd::kHit, text, obj);
  if (!parsed) return;
  fish::HitDataResponse& r = *parsed;
  FishSeatPort* seat = SeatOf(r.SeatID);
  if (!seat) return;
  Fish* fish = GetFishData(r.FishID.value_or(""));
  if (!fish) return;
  // The type of the registered fish replaces the one in the answer, for the kill as well as for
  // the history.
  r.FishType = fish->TypeID;
  const std::string fishName = fish->gameObject().Name();
  // A "3Hit" of the local result simulation (offline, or any seat but the local one) has already
  // paid the win and the first bonus win to the seat: the credit is kept there, once.
  FishTablePort* table = GetFishTablePort();
  const bool simulated = !table->Online() || !seat->IsLocal();
  // The last argument says whether the kill credits the win. Online, a local win with `BonusType`
  // 0 passes true; with `BonusType` 1, offline, or for another seat it passes false. The fish is
  // not used after this call, and its name was copied before.
  if (r.Win > 0) fish->kill(r.SeatID, r, r.BonusType <= 0 && !simulated);
  if (r.GetSkill >= 1) {
    auto msg = std::make_shared<ExtraBonusMsg>();
    msg->FreeGameType = r.GetSkill;
    msg->Fish_name = fishName;
    msg->Odds = r.Odds;
    msg->SeatName = seat->SeatName();
    msg->SeatId = seat->SeatID();
    msg->Fly_To_Pos = Pos{0, 0};
    msg->FreeGameFishId = r.FishID;
    msg->Is_Local = seat->IsLocal();
    msg->GameCount = r.GameCount;
    const std::string seatNo = std::to_string(r.SeatID);
    switch (r.GetSkill) {
      case 1:
        // Both delayed events share one message, so each sets its own `GameCount` just before it
        // is sent: 30 after 2.5 seconds, 20 after 3.1. A listener that keeps the pointer sees the
        // value change.
        delayed_.push_back({2.5f, [msg, seatNo] {
                              msg->GameCount = 30;
                              Fire(fish_events::kBoomSkillEvent + seatNo, engine::Boxed(msg));
                            }});
        delayed_.push_back({3.1f, [msg, seatNo] {
                              msg->GameCount = 20;
                              Fire(fish_events::kBoomSkillEvent + seatNo, engine::Boxed(msg));
                            }});
        break;
      case 2:
        // The cannon index does not follow the skill number: skills 2, 3 and 4 use 3, 1 and 2.
        msg->ConnonIndex = 3;
        Fire(fish_events::kSpawnAutocannonsSign, engine::Boxed(msg));
        break;
      case 3:
        msg->ConnonIndex = 1;
        Fire(fish_events::kSpawnMineSign, engine::Boxed(msg));
        break;
      case 4:
        msg->ConnonIndex = 2;
        Fire(fish_events::kSpawnDrillSign, engine::Boxed(msg));
        break;
      default: engine::log::Info(">>> FishManager _3Hit() extraBonusGamemsg.FreeType：{}", r.GetSkill);
    }
  }
  if (r.BonusType >= 1) {
    // A bonus answer without its prize lists opens nothing (element 0 is read only when present).
    if (!r.BonusWin || r.BonusWin->empty() || !r.BonusOdds || r.BonusOdds->empty()) {
      engine::log::Warning("[FishManager] \"3Hit\" bonus {} without its prize lists; no bonus opened", r.BonusType);
    } else {
      const double bw = r.BonusWin->front();
      const int32_t bo = r.BonusOdds->front();
      const int32_t go = First(r.GoalOdds);
      if (seat->IsLocal()) {
        auto msg = std::make_shared<ExtraBonusMsg>();
        msg->BonusType = r.BonusType;
        msg->Fish_Reward = r.Win;
        // The total joins the hit's own win and the first bonus prize: 50 and 200 give 250, while
        // `Reward` holds the 200 alone.
        msg->Total_Rewrad = r.Win + bw;
        msg->Odds = engine::RoundToEven(bo, 2);
        msg->Reward = bw;
        msg->SeatId = seat->SeatID();
        msg->SeatName = seat->SeatName();
        msg->FreeGameFishId = r.FishID;
        msg->Is_Local = true;
        msg->BonusOdds = r.BonusOdds;
        msg->BonusWin = r.BonusWin;
        msg->GoalOdds = go;
        // Type 1 announces the bonus status first and then opens the free shot on an event named
        // after the seat, such as one ending in "2" for seat 2. Higher types go to a shared event
        // without a seat number.
        if (r.BonusType == 1) {
          msg->ConnonIndex = 0;
          Fire(fish_events::kSetBonusGameStatus, {}, "true");
          Fire(fish_events::kOpenFreeShot + std::to_string(r.SeatID), engine::Boxed(msg));
        } else {
          Fire(fish_events::kAddExtraBonus, engine::Boxed(msg));
        }
      }
      if (table->Online()) engine::log::Warning(">>>> 暫時無用的9GetCredit");
    }
  }
  // Runs for misses too, so a local shot without a win also reaches the seat and the history, with
  // a win of 0.
  if (seat->IsLocal()) {
    seat->UpdateOneShoot(r);
    AddHistory(r.ServerTime, r.FishType, BetValue(r.BulletIndex), r.Win, r.TransactionID.value_or(""),
               r.RountID.value_or(""));
  }
}

void FishManager::_7FreeHit(const std::string& text, const engine::Boxed& obj) {
  auto parsed = Parse<fish::HitDataResponse>(fish::cmd::kFreeHit, text, obj);
  if (!parsed) return;
  fish::HitDataResponse& r = *parsed;
  FishSeatPort* seat = SeatOf(r.SeatID);
  if (!seat) return;
  Fish* fish = GetFishData(r.FishID.value_or(""));
  if (!fish) return;
  r.FishType = fish->TypeID;
  if (r.Win > 0) fish->kill(r.SeatID, r, r.BonusType <= 0);
  // The bet is recorded as 0. Hits made while the seat's auto cannons are on get no history entry.
  if (seat->IsLocal() && !seat->IsAutoCannons()) {
    AddHistory(r.ServerTime, r.FishType, 0, r.Win, r.TransactionID.value_or(""), r.RountID.value_or(""));
  }
}

void FishManager::_8FreeSpin(const std::string& text, const engine::Boxed& obj) {
  auto parsed = Parse<fish::RevFreeSpinData>(fish::cmd::kFreeSpin, text, obj);
  if (!parsed) return;
  const fish::RevFreeSpinData& r = *parsed;
  FishSeatPort* seat = SeatOf(r.SeatID);
  if (!seat) {
    engine::log::Info(">>> _8FreeSpin() seatID Is null");
    return;
  }
  Fish* fish = GetFishData(r.FishID.value_or(""));
  if (!fish) return;
  if (r.Win > 0) {
    // Only odds, win and credit are filled in; the seat goes to `kill` as its own argument and the
    // other fields keep their defaults.
    fish::HitDataResponse k;
    k.Odds = r.Odds;
    k.Win = r.Win;
    k.Credit = r.Credit;
    fish->kill(r.SeatID, k, true);
    return;
  }
  // Without a win, the hit is shown on the fish only for seats that are neither local nor a bot.
  if (OtherPlayer(*seat)) fish->Hit(BetValue(r.BetIndex), false);
}

void FishManager::_8BonusHit(const std::string& text, const engine::Boxed& obj) {
  auto parsed = Parse<fish::BonusHitResponse>(fish::cmd::kBonusHit, text, obj);
  if (!parsed) return;
  const fish::BonusHitResponse& r = *parsed;
  fish::HitDataResponse k;
  k.BulletIndex = r.BetIndex;
  k.Credit = static_cast<double>(r.Credit);
  k.FishType = static_cast<int32_t>(r.FishType);
  k.FishID = r.FishID;
  k.GetSkill = r.GetSkill;
  k.BonusWin = r.BonusWin;
  k.BonusOdds = r.BonusOdds;
  // Odds and win come from the first entries of the prize lists: wins of 40 and 60 count as 40.
  // Empty lists give 0, so the fish is not killed, but a local seat still gets its history entry.
  k.Odds = First(r.BonusOdds);
  k.SeatID = r.SeatID;
  k.ServerTime = r.ServerTime;
  k.UserID = r.UserID;
  k.Win = First(r.BonusWin);
  k.TransactionID = r.TransactionID;
  k.PutID = r.PutID;
  k.PlayerID = r.PlayerID;
  k.RountID = r.RountID;
  k.Remark = r.Remark;
  k.TotalWin = static_cast<double>(r.TotalWin);
  k.JackpotType = r.JackpotType;
  FishSeatPort* seat = SeatOf(k.SeatID);
  if (!seat) return;
  Fish* fish = GetFishData(k.FishID.value_or(""));
  if (!fish) return;
  k.FishType = fish->TypeID;
  if (k.Win > 0) fish->kill(k.SeatID, k, true);
  if (seat->IsLocal()) {
    AddHistory(k.ServerTime, k.FishType, BetValue(k.BulletIndex), k.Win, k.TransactionID.value_or(""),
               k.RountID.value_or(""));
  }
}

void FishManager::_8MustKill(const std::string& text, const engine::Boxed& obj) {
  auto parsed = Parse<fish::MustKillResponse>(fish::cmd::kMustKill, text, obj);
  if (!parsed) return;
  const fish::MustKillResponse& r = *parsed;
  fish::HitDataResponse k;
  k.BulletIndex = r.BetIndex;
  k.Credit = static_cast<double>(r.Credit);
  k.FishType = static_cast<int32_t>(r.FishType);
  k.FishID = r.FishID;
  k.GetSkill = r.GetSkill;
  k.BonusWin = r.BonusWin;
  k.BonusOdds = r.BonusOdds;
  k.Odds = r.Odds;
  k.SeatID = r.SeatID;
  k.ServerTime = r.ServerTime;
  k.UserID = r.UserID;
  // The total win is used as the win here, unlike in `_8BonusHit`, which takes the first prize of
  // the list.
  k.Win = r.TotalWin;
  k.TransactionID = r.TransactionID;
  k.PutID = r.PutID;
  k.PlayerID = r.PlayerID;
  k.RountID = r.RountID;
  k.Remark = r.Remark;
  k.TotalWin = r.TotalWin;
  k.GameCount = r.GameCount;
  k.JackpotType = r.JackpotType;
  k.JpPercent = r.JpPercent;
  FishSeatPort* seat = SeatOf(k.SeatID);
  if (!seat) return;
  Fish* fish = GetFishData(k.FishID.value_or(""));
  if (!fish) return;
  k.FishType = fish->TypeID;
  if (k.Win > 0) fish->kill(k.SeatID, k, true);
  // Sent outside the win test, so listeners also receive a reward of 0.
  Fire(fish_events::kSaveOneShootReward, engine::Boxed(k.Win));
  if (seat->IsLocal()) {
    AddHistory(k.ServerTime, k.FishType, BetValue(k.BulletIndex), k.Win, k.TransactionID.value_or(""),
               k.RountID.value_or(""));
  }
}
