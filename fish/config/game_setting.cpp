/*
 * Reads a fish table's JSON theme into plain records and answers the table's look-ups from them.
 * Awake publishes the instance and parses the theme through Get, GetMap, GetList and FromObject;
 * Start then indexes the stored paths by id and writes the runtime texts, which Update retries
 * until the language service exists. The static theme, path and template look-ups go through that
 * one instance and give an empty result when the table or the id is missing, so callers must
 * check. Bets come from the player's hall data when online and from the theme otherwise.
 */
#include "fish/config/game_setting.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "fish/lobby/player_data.h"
#include "fish/net/network.h"
#include "framework/localisation/language.h"

namespace {

using nlohmann::json;

// Theme reading: a key that is absent leaves the field as it is; a key of the wrong kind makes the
// whole theme unreadable (thrown as json::exception and caught by Parse).
template <class T>
void Get(const json& j, const char* key, T& out) {
  auto it = j.find(key);
  // An explicit JSON null counts as absent, so the default from the record's declaration survives.
  if (it == j.end() || it->is_null()) return;
  it->get_to(out);
}

// Declared without a body so that GetMap and GetList can call it for nested records. Each record
// type supplies its own specialisation below; a type without one fails to build instead of being
// read as nothing.
template <class T>
void FromObject(const json& j, T& out);

template <class T>
void GetMap(const json& j, const char* key, std::map<int32_t, T>& out) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  // For an array, items() hands out the positions as keys, so a map written as an array is read
  // too, with its first element under id 0.
  for (const auto& [k, v] : it->items()) {
    int32_t id = 0;
    const auto r = std::from_chars(k.data(), k.data() + k.size(), id);
    // The whole key has to be a number that fits int32_t: "12" is id 12, while "12a" stops at the
    // "a" and is refused, as is an empty key. The throw ends in Parse, so one bad key rejects the
    // whole theme.
    if (r.ec != std::errc() || r.ptr != k.data() + k.size()) throw std::invalid_argument("key \"" + k + "\" is no id");
    if constexpr (std::is_arithmetic_v<T>) {
      out[id] = v.get<T>();
    } else {
      // A new record per entry, so a key absent here gives the declared default and not the
      // previous entry's value.
      T record;
      FromObject(v, record);
      // Assignment, not insertion: if two keys give the same number, such as "07" and "7", the one
      // visited later replaces the other.
      out[id] = std::move(record);
    }
  }
}

// Appends in the order of the JSON array. The order carries meaning for pavilion_list, where a
// hall's number is its position plus one.
template <class T>
void GetList(const json& j, const char* key, std::vector<T>& out) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  for (const auto& v : *it) {
    T record;
    FromObject(v, record);
    out.push_back(std::move(record));
  }
}

template <>
void FromObject(const json& j, FishModel& m) {
  Get(j, "name", m.name);
  Get(j, "type_id", m.type_id);
  Get(j, "odds", m.odds);
  Get(j, "is_announce", m.is_announce);
  Get(j, "item_id", m.item_id);
  Get(j, "free_game_id", m.free_game_id);
  Get(j, "bonus_game_id", m.bonus_game_id);
  Get(j, "bullet_count", m.bullet_count);
  Get(j, "fish_kind", m.fish_kind);
  Get(j, "sprite_name", m.sprite_name);
}

template <>
void FromObject(const json& j, GroupFormationModel& m) {
  Get(j, "type", m.type);
  Get(j, "mode_type_list", m.mode_type_list);
  Get(j, "formation_id", m.formation_id);
  Get(j, "life_time", m.life_time);
  Get(j, "layer", m.layer);
  Get(j, "fish_id_list", m.fish_id_list);
  Get(j, "length", m.length);
}

template <>
void FromObject(const json& j, FishPool& m) {
  Get(j, "name", m.name);
  Get(j, "SpawnTime", m.SpawnTime);
  // Unlike the fields read through Get, a value that is not a string is passed over here and does
  // not make the theme unreadable.
  if (auto it = j.find("canSpawnTime"); it != j.end() && it->is_string()) m.canSpawnTime = it->get<std::string>();
  Get(j, "time_interval", m.time_interval);
  Get(j, "now_fish_count", m.now_fish_count);
  Get(j, "max_fish_count", m.max_fish_count);
  Get(j, "min_fish_count", m.min_fish_count);
  Get(j, "type", m.type);
  Get(j, "boss_stop", m.boss_stop);
  Get(j, "not_repeat", m.not_repeat);
  Get(j, "path_list", m.path_list);
  Get(j, "group_list", m.group_list);
  Get(j, "randomPath", m.randomPath);
  Get(j, "randomGroup", m.randomGroup);
}

template <>
void FromObject(const json& j, PavilionModel& m) {
  Get(j, "bet_id_list", m.bet_id_list);
  Get(j, "min_score", m.min_score);
  Get(j, "max_score", m.max_score);
  Get(j, "big_win", m.big_win);
  Get(j, "mega_win", m.mega_win);
  Get(j, "flag_bool", m.flag_bool);
  Get(j, "flag_float", m.flag_float);
  Get(j, "flag_string", m.flag_string);
  Get(j, "flag_int", m.flag_int);
  Get(j, "fish_wave_list", m.fish_wave_list);
  // Keep the FishPool specialisation above this use: an explicit specialisation must be declared
  // before the first use that would instantiate the template. The same holds for PavilionModel and
  // the reader of GameModel.
  GetList(j, "fish_pools", m.fish_pools);
}

template <>
void FromObject(const json& j, GameModel& m) {
  GetMap(j, "bet_dic", m.bet_dic);
  GetList(j, "pavilion_list", m.pavilion_list);
  Get(j, "bullet_speed", m.bullet_speed);
  Get(j, "cannon_turn_speed", m.cannon_turn_speed);
  Get(j, "fire_cd_time", m.fire_cd_time);
  Get(j, "cannon_can_fire_angle", m.cannon_can_fire_angle);
}

template <>
void FromObject(const json& j, SpawnFishModel& m) {
  Get(j, "group_id", m.group_id);
  Get(j, "weight", m.weight);
  Get(j, "path_list", m.path_list);
}

template <>
void FromObject(const json& j, SpawnFishTimeModel& m) {
  Get(j, "Type", m.Type);
  Get(j, "Time", m.Time);
  Get(j, "MaxCount", m.MaxCount);
  Get(j, "MinBet", m.MinBet);
  Get(j, "MaxBet", m.MaxBet);
}

// A decimal id written whole (an object's or template's name); nullopt for anything else.
std::optional<int32_t> DecimalId(std::string_view text) {
  // Used for object and template names alike: "30003" gives 30003, while "30003_a", "fish" and a
  // number too large for int32_t give nullopt. A leading minus is accepted, a leading plus is not.
  int32_t id = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), id);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return id;
}

// The templates of a built-in resource folder, in name order (the templates are the .json files).
std::vector<engine::TemplateRef> FolderTemplates(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code a folder that cannot be opened gives an empty list instead of an
  // exception. Subfolders are not entered, and stem() drops the extension because template
  // references are written without it.
  for (const auto& entry : std::filesystem::directory_iterator(engine::Resources::Root() / folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  // Directory order is unspecified, so sorting makes the result repeatable. The order is that of
  // text, not of numbers: "10" comes before "9".
  std::sort(names.begin(), names.end());
  std::vector<engine::TemplateRef> out;
  for (const std::string& n : names) out.emplace_back(folder + "/" + n);
  return out;
}

// The shortest general form of a double ("2.5", "250").
std::string ShortNumber(double v) {
  char buf[64];
  // The shortest form of a double takes far fewer than 64 characters, so the conversion cannot run
  // out of room and its error code is not tested.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

// All failures inside, from broken JSON to a bad id key, arrive as exceptions at the one handler
// below. The model is a local until it is returned, so a half-read theme never reaches the caller.
std::optional<FishMachineModel> FishMachineModel::Parse(std::string_view text, std::string* why) {
  try {
    const json j = json::parse(text);
    if (!j.is_object()) throw std::invalid_argument("the theme is not a JSON object");
    FishMachineModel m;
    // Without a game_model the bet table and the hall list stay empty, and Hall then returns
    // nullptr for every number.
    if (auto it = j.find("game_model"); it != j.end() && !it->is_null()) FromObject(*it, m.game_model);
    GetMap(j, "fish_model_dic", m.fish_model_dic);
    // A fish without odds stays a fish of the theme (its spawns still swim); it has no price to
    // show, which the pay table, target panel and price tag read as nothing. Said once per theme.
    for (const auto& [id, model] : m.fish_model_dic)
      if (model.odds.empty()) engine::log::Warning("[GameSetting] fish type {} has no odds; it shows no price", id);
    GetMap(j, "fish_group_dic", m.fish_group_dic);
    // A list of lists: each row becomes one inner vector, and an empty row is kept as an empty
    // vector so that later rows keep their position.
    if (auto it = j.find("spawn_fish_model_list"); it != j.end() && !it->is_null())
      for (const auto& row : *it) {
        std::vector<SpawnFishModel> list;
        for (const auto& v : row) FromObject(v, list.emplace_back());
        m.spawn_fish_model_list.push_back(std::move(list));
      }
    GetList(j, "spawn_fish_time_model_list", m.spawn_fish_time_model_list);
    GetMap(j, "fish_group_dic_normal", m.fish_group_dic_normal);
    GetMap(j, "fish_group_dic_small_fish", m.fish_group_dic_small_fish);
    GetMap(j, "fish_group_dic_big_fish", m.fish_group_dic_big_fish);
    if (auto it = j.find("fish_mode_group_dic"); it != j.end() && !it->is_null())
      for (const auto& v : *it) {
        // GetMap looks its map up by key, but the elements of this list have none, so each is
        // wrapped in a small object under "m". A null element still adds an empty map, which keeps
        // the positions of those after it.
        json holder = {{"m", v}};
        GetMap(holder, "m", m.fish_mode_group_dic.emplace_back());
      }
    return m;
  } catch (const std::exception& e) {
    if (why != nullptr) *why = e.what();
    return std::nullopt;
  }
}

// The pointer leads into fish_model_dic, so it is good only as long as this model lives and the
// entry stays in the map.
const FishModel* FishMachineModel::GetFishModel(int32_t id) const {
  if (auto it = fish_model_dic.find(id); it != fish_model_dic.end()) return &it->second;
  engine::log::Info(">>> GetFish id：{}_is null", id);
  return nullptr;
}

PavilionModel* FishMachineModel::Hall(int32_t pavilion) {
  auto& halls = game_model.pavilion_list;
  if (pavilion < 1 || pavilion > static_cast<int32_t>(halls.size())) return nullptr;
  // Halls are numbered from 1 and the vector from 0, so hall 1 is halls[0]. The caller gets the
  // stored record itself, and changes made through the pointer stay in the theme.
  return &halls[pavilion - 1];
}

void VertexPathComponent::ReadFields(engine::Fields& fields) {
  std::string asset;
  // The resource is read first and the path authored in place second, so when both are given the
  // one in place wins.
  if (fields.Read("pathAsset", asset) && !asset.empty()) path = engine::Path::Load(asset);
  engine::Path inPlace;
  if (fields.Read("path", inPlace)) path = std::make_shared<const engine::Path>(std::move(inPlace));
}

void RuntimeTextData::ReadFields(engine::Fields& fields) {
  // The enum is read through an integer that starts as the current rule, so an absent field
  // changes nothing. A number outside the enum is stored as it is, and RuntimeTextValue later
  // gives no text for it.
  int32_t r = static_cast<int32_t>(rule);
  if (fields.Read("rule", r)) rule = static_cast<RuntimeTextRule>(r);
  fields.Read("Key", Key);
  fields.Read("Value", Value);
}

void IDPath::ReadFields(engine::Fields& fields) {
  fields.Read("ID", ID);
  fields.Read("pc", pc);
}

VertexPathComponent* IDPath::GetObjectById(int32_t id, const std::vector<IDPath>& list) {
  for (const IDPath& p : list)
    if (p.ID == id) return p.pc.Get();
  engine::log::Info(">>> Not find Id : {}", id);
  return nullptr;
}

void IDPrefab::ReadFields(engine::Fields& fields) {
  fields.Read("ID", ID);
  fields.Read("obj", obj);
  fields.Read("PreCount", PreCount);
}

engine::TemplateRef IDPrefab::GetObjectById(int32_t id, const std::vector<IDPrefab>& list) {
  for (const IDPrefab& p : list)
    if (p.ID == id) return p.obj;
  engine::log::Info(">>> Not find Id : {}", id);
  return {};
}

// The pointer leads into the caller's vector: appending to the list or clearing it makes the
// pointer invalid, so use it at once, as OnCompleted does.
IDPrefab* IDPrefab::GetIDPrefabById(int32_t id, std::vector<IDPrefab>& list) {
  for (IDPrefab& p : list)
    if (p.ID == id) return &p;
  engine::log::Info(">>> Not find Id : {}", id);
  return nullptr;
}

void GameSetting::ReadFields(engine::Fields& fields) {
  fields.Read("Theme", Theme);
  fields.Read("Path", Path);
  fields.Read("PathList", PathList);
  fields.Read("GroupPrefabs", GroupPrefabs);
  fields.Read("FishPrefabs", FishPrefabs);
  fields.Read("RuntimeText", RuntimeText);
}

void GameSetting::Awake() {
  // Published before the theme is read, so the instance exists even when loading fails. That is
  // why the look-ups test Themedata as well as the instance.
  instance_ = this;
  Themedata.reset();
  const std::optional<std::string> text = engine::Resources::LoadText(Theme);
  if (!text) {
    engine::log::Error("[GameSetting] the theme \"{}\" is missing: the table has no fish configuration", Theme);
    return;
  }
  std::string why;
  Themedata = FishMachineModel::Parse(*text, &why);
  if (!Themedata) engine::log::Error("[GameSetting] the theme \"{}\" does not read: {}", Theme, why);
}

void GameSetting::Start() {
  // The decoration path follower reads PathDic: it holds the same paths as PathList (the first
  // record of an id wins, as in the look-ups).
  for (const IDPath& p : PathList)
    if (const VertexPathComponent* c = p.pc.Get(); c != nullptr && c->path) PathDic.try_emplace(p.ID, c->path);
  // First attempt; if the language service is not there yet, Update repeats it each frame.
  UpdateRuntimeGameText();
}

void GameSetting::Update() {
  // The language service may come up after the table (its scene loads beside it): the texts are
  // written once it is there.
  if (texts_written_) return;
  UpdateRuntimeGameText();
}

// Drops the lists, and with PathDic its shares in the paths. The instance pointer is cleared only
// if it still names this object: when the next table's Awake has already run, it names that table
// and must stay.
void GameSetting::OnDestroy() {
  PathDic.clear();
  GroupPrefabs.clear();
  FishPrefabs.clear();
  PathList.clear();
  // A destroyed table leaves nothing behind for the next one to read by mistake.
  if (instance_ == this) instance_ = nullptr;
}

float GameSetting::GetSenceValue(int32_t SenceNo) {
  if (SenceNo < 1 || SenceNo > 5) return 0.f;
  static const std::array<float, 5> kDefaults = {0.1f, 1.f, 2.f, 10.f, 50.f};
  const Network* network = Network::Instance();
  // The range test above keeps the index within 0 to 4. Without a Network, hall 3 reads
  // kDefaults[2] and gives 2.
  return (network != nullptr ? network->minbet : kDefaults)[SenceNo - 1];
}

double GameSetting::GetRoomMultiply() {
  const PlayerData* data = PlayerData::Instance();
  // Without player data hall 1 is taken, which gives 0.1 when there is no Network either.
  return static_cast<double>(GetSenceValue(data != nullptr ? data->pavilion_id : 1));
}

namespace {

// The cannon asks for its bet every frame: the same missing bet is told once, until a bet is found.
void LogOnce(const std::string& line) {
  // Only the latest line is remembered, and it is shared by all callers: two different messages in
  // turn are both written each time.
  static std::string last;
  if (line == last) return;
  last = line;
  if (!line.empty()) engine::log::Error("{}", line);
}

}  // namespace

// Two sources with different shapes: online, two parallel lists where the position of the id in
// Betidlist selects the value in BetForm; offline, a map from id to value in the theme. Callers
// must handle nullopt in both cases.
std::optional<double> GameSetting::GetBetNum(int32_t id) {
  if (Network::Online()) {
    const PlayerData* data = PlayerData::Instance();
    // The tests run from the outside in, since each part can be unset and is dereferenced by the
    // next test or by the lines below.
    if (data == nullptr || !data->pavilion_setting || !data->pavilion_setting->Betidlist ||
        !data->pavilion_setting->BetForm) {
      LogOnce(fmt::format("[GameSetting] no hall bet table for bet id {}", id));
      return std::nullopt;
    }
    const std::vector<int32_t>& ids = *data->pavilion_setting->Betidlist;
    const std::vector<float>& form = *data->pavilion_setting->BetForm;
    std::size_t i = 0;
    for (std::size_t k = 0; k < ids.size(); ++k)
      if (ids[k] == id) {
        i = k;
        break;
      }
    // The two lists may differ in length, so the position found in the first is checked against
    // the second before it is used.
    if (i >= form.size()) {
      LogOnce(fmt::format("[GameSetting] the hall's bet form has no value at position {} (bet id {})", i, id));
      return std::nullopt;
    }
    // An empty line resets the memory of LogOnce without writing anything, so if the same bet goes
    // missing again later it is reported again.
    LogOnce({});
    return static_cast<double>(form[i]);
  }
  const GameSetting* self = instance_;
  if (self == nullptr || !self->Themedata) {
    engine::log::Error("[GameSetting] no fish configuration for bet id {}", id);
    return std::nullopt;
  }
  const auto& dic = self->Themedata->game_model.bet_dic;
  if (auto it = dic.find(id); it != dic.end()) return it->second;
  engine::log::Info(">>> list can't find this key：{}", id);
  return std::nullopt;
}

std::vector<int32_t> GameSetting::GetBetIdList(int32_t pavilion_id) {
  const GameSetting* self = instance_;
  // The instance and the theme are tested before the hall number because the upper bound is read
  // from the theme itself.
  if (self == nullptr || !self->Themedata || pavilion_id < 1 ||
      pavilion_id > static_cast<int32_t>(self->Themedata->game_model.pavilion_list.size())) {
    engine::log::Error("[GameSetting] no bet ids for hall {}", pavilion_id);
    return {};
  }
  // Returned as a copy, so the caller may keep or change it without touching the theme.
  return self->Themedata->game_model.pavilion_list[pavilion_id - 1].bet_id_list;
}

const FishModel* GameSetting::GetFishModel(int32_t id) {
  const GameSetting* self = instance_;
  if (self != nullptr && self->Themedata) return self->Themedata->GetFishModel(id);
  engine::log::Info(">>> GetFish id：{}_is null", id);
  return nullptr;
}

engine::TemplateRef GameSetting::GetFishPrefab(int32_t id) {
  // Without a table the result is an empty reference and no log line; with one, a missing id is
  // logged by the look-up.
  return instance_ ? IDPrefab::GetObjectById(id, instance_->FishPrefabs) : engine::TemplateRef{};
}

engine::TemplateRef GameSetting::GetGroupPrefab(int32_t id) {
  return instance_ ? IDPrefab::GetObjectById(id, instance_->GroupPrefabs) : engine::TemplateRef{};
}

// The result is owned by the path component, not by the caller, and may be held only while that
// component keeps its path.
const engine::Path* GameSetting::GetPath_ForID(int32_t id) {
  if (instance_ == nullptr) return nullptr;
  // Every group on a missing path asks again: the line is written once per path id and table.
  const auto record = std::find_if(instance_->PathList.begin(), instance_->PathList.end(),
                                   [id](const IDPath& p) { return p.ID == id; });
  const VertexPathComponent* c = record != instance_->PathList.end() ? record->pc.Get() : nullptr;
  if (c == nullptr) {
    // insert() reports whether the id was new, so it both tests and records in one step. The set
    // is shared with the empty-path case below: an id logged for one reason is not logged again
    // for the other.
    if (instance_->pathsTold_.insert(id).second) engine::log::Info(">>> Not find Id : {}", id);
    return nullptr;
  }
  if (!c->path || c->path->Empty()) {
    if (instance_->pathsTold_.insert(id).second)
      engine::log::Error("[GameSetting] path {} ({}) has no points", id, c->gameObject().Name());
    return nullptr;
  }
  return c->path.get();
}

// Reads what Start stored, so it finds nothing before Start, and later changes to PathList do not
// show here.
const engine::Path* GameSetting::GetPath(int32_t id) {
  if (instance_ == nullptr) return nullptr;
  auto it = instance_->PathDic.find(id);
  return it != instance_->PathDic.end() ? it->second.get() : nullptr;
}

void GameSetting::OnCompleted(const engine::TemplateRef& loaded) {
  const std::optional<int32_t> id = DecimalId(loaded.Name());
  if (!id) {
    engine::log::Warning("[GameSetting] loaded fish template \"{}\" is not named by a fish id", loaded.Name());
    return;
  }
  // Only the first record with the id receives the template, which is also the one GetFishPrefab
  // finds.
  if (IDPrefab* record = IDPrefab::GetIDPrefabById(*id, FishPrefabs)) record->obj = loaded;
}

void GameSetting::SetPathList() {
  // Cleared before the parent is looked up, so an unset Path leaves the list empty and not as it
  // was.
  PathList.clear();
  engine::GameObject* parent = Path.Get();
  if (parent == nullptr) return;
  for (int i = 0; i < parent->ChildCount(); ++i) {
    engine::GameObject* child = parent->Child(i);
    const std::optional<int32_t> id = DecimalId(child->Name());
    if (!id) {
      engine::log::Warning("[GameSetting] path object \"{}\" is not named by a path id; left out", child->Name());
      continue;
    }
    IDPath record;
    record.ID = *id;
    record.pc = engine::Handle<VertexPathComponent>(child->GetComponent<VertexPathComponent>());
    PathList.push_back(std::move(record));
  }
}

namespace {
// Adds to the list without clearing it or looking for ids already there. Running it twice doubles
// the records, and since look-ups take the first match the older ones keep winning; clear the list
// first for a fresh import.
void AppendFolder(const std::string& folder, std::vector<IDPrefab>& list, const char* what) {
  const std::vector<engine::TemplateRef> found = FolderTemplates(folder);
  engine::log::Info(">>> 自動拉取{}，共找到[{}]筆", what, found.size());
  for (const engine::TemplateRef& t : found) {
    const std::optional<int32_t> id = DecimalId(t.Name());
    if (!id) {
      engine::log::Warning("[GameSetting] template \"{}\" is not named by an id; left out", t.Path());
      continue;
    }
    IDPrefab record;
    record.ID = *id;
    record.obj = t;
    list.push_back(std::move(record));
  }
}
}  // namespace

void GameSetting::SetFishPrefab() { AppendFolder("FishGame/Fish", FishPrefabs, "FishPrefabe"); }

void GameSetting::SetFishGroup() { AppendFolder("FishGame/FishGroup", GroupPrefabs, "GroupPrefabs"); }

void GameSetting::SetFishPrefab_Custom() {
  const engine::TemplateRef one("FishGame/Fish/30003");
  // Without that template every record would lose its fish: the list stays as it is.
  if (!engine::Resources::Exists(one.Path())) {
    engine::log::Error("[GameSetting] the template \"{}\" is missing; the fish templates stay as they are", one.Path());
    return;
  }
  // Only the template changes; ID and PreCount stay, so look-ups by fish id still work and all
  // give the same template.
  for (IDPrefab& record : FishPrefabs) record.obj = one;
}

void GameSetting::ClearFishPrefabDic() {
  engine::log::Info(">>> 清理FishPrefabeDic，共找到[{}]筆", FishPrefabs.size());
  FishPrefabs.clear();
}

void GameSetting::ClearSetFishGroupDic() {
  engine::log::Info(">>> 清理GroupPrefabs，共找到[{}]筆", GroupPrefabs.size());
  GroupPrefabs.clear();
}

int32_t GameSetting::RandomInt(engine::Rng& ran, int32_t minValue, int32_t maxValue) {
  return ran.Next(minValue, maxValue);
}

double GameSetting::RandomDouble(engine::Rng& ran, double minValue, double maxValue) {
  return minValue + (maxValue - minValue) * ran.NextDouble();
}

std::optional<std::string> GameSetting::RuntimeTextValue(const RuntimeTextData& entry) {
  switch (entry.rule) {
    case RuntimeTextRule::Pavilion: {
      // The coin value is a float, so its rounding error comes along into the double: 0.1 times 25
      // is about 2.50000004. Rounding to two decimals on the next line brings it back to 2.5, and
      // the text reads "2.5".
      const double value = static_cast<double>(static_cast<float>(GetRoomMultiply())) * entry.Value;
      return ShortNumber(std::nearbyint(value * 100.0) / 100.0);
    }
    // The number as authored, independent of the hall.
    case RuntimeTextRule::None: return std::to_string(entry.Value);
  }
  // Reached when the stored number matches neither enumerator, which ReadFields lets through.
  // UpdateRuntimeGameText then skips the entry.
  return std::nullopt;
}

void GameSetting::UpdateRuntimeGameText() {
  Language* language = Language::Instance();
  // Recorded on each call: false keeps Update trying, true stops it. After that Update does not
  // notice a change of hall, so new texts need another call of this method.
  texts_written_ = language != nullptr;
  if (language == nullptr) return;
  for (const RuntimeTextData& entry : RuntimeText) {
    const std::optional<std::string> text = RuntimeTextValue(entry);
    if (!text) continue;
    Language::SetRuntimeText(entry.Key, *text, language->_runtimeGameTable);
  }
}
