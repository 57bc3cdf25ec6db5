#pragma once
// GameSetting: the fish table scene's settings. When it is created it parses the table's theme (a
// JSON resource) into a FishMachineModel; it holds the authored lists that map ids to path objects
// and to fish and group templates, answers the bet, hall and fish-model look-ups of the table, and
// when it starts writes the hall-dependent texts into the game's runtime language table. One per
// table scene, reached through GameSetting::Instance(); cleared when it is destroyed.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/path.h"
#include "engine/random.h"
#include "engine/scene_data.h"

/// One fish type of the theme.
struct FishModel {
  std::string name;
  int32_t type_id = 0;
  std::vector<int32_t> odds;
  bool is_announce = false;
  int32_t item_id = 0, free_game_id = 0, bonus_game_id = 0, bullet_count = 0;
  std::string fish_kind, sprite_name;
};

/// One group formation of the theme.
struct GroupFormationModel {
  int32_t type = 0;
  std::vector<int32_t> mode_type_list;
  int32_t formation_id = 0;
  float life_time = 0;
  int32_t layer = 0;
  std::vector<int32_t> fish_id_list;
  float length = 0;
};

/// One spawn pool of a hall (its runtime fields are kept in the record).
struct FishPool {
  std::string name;
  int64_t SpawnTime = 0;
  std::string canSpawnTime;
  float time_interval = 0;
  int32_t now_fish_count = 0, max_fish_count = 0, min_fish_count = 0, type = 0;
  bool boss_stop = false, not_repeat = false;
  std::vector<int32_t> path_list, group_list, randomPath, randomGroup;
};

/// One hall of the theme.
struct PavilionModel {
  std::vector<int32_t> bet_id_list;
  float min_score = 0, max_score = 0, big_win = 0, mega_win = 0;
  std::map<std::string, bool> flag_bool;
  std::map<std::string, float> flag_float;
  std::map<std::string, std::string> flag_string;
  std::map<std::string, int32_t> flag_int;
  std::vector<int32_t> fish_wave_list;
  std::vector<FishPool> fish_pools;
};

/// Bet values and halls of the theme.
struct GameModel {
  std::map<int32_t, double> bet_dic;
  std::vector<PavilionModel> pavilion_list;
  float bullet_speed = 0, cannon_turn_speed = 0, fire_cd_time = 0, cannon_can_fire_angle = 0;
};

/// A spawn weight entry (kept for the theme's shape).
struct SpawnFishModel {
  int32_t group_id = 0, weight = 0;
  std::vector<int32_t> path_list;
};

/// A spawn timing entry (kept for the theme's shape).
struct SpawnFishTimeModel {
  int32_t Type = 0, Time = 0, MaxCount = 0, MinBet = 0, MaxBet = 0;
};

/// The parsed theme.
struct FishMachineModel {
  GameModel game_model;
  std::map<int32_t, FishModel> fish_model_dic;
  std::map<int32_t, GroupFormationModel> fish_group_dic;
  std::vector<std::vector<SpawnFishModel>> spawn_fish_model_list;
  std::vector<SpawnFishTimeModel> spawn_fish_time_model_list;
  std::map<int32_t, GroupFormationModel> fish_group_dic_normal, fish_group_dic_small_fish, fish_group_dic_big_fish;
  std::vector<std::map<int32_t, GroupFormationModel>> fish_mode_group_dic;

  /// Parses a theme text; std::nullopt (and `why` set) when it is not a readable theme.
  static std::optional<FishMachineModel> Parse(std::string_view text, std::string* why = nullptr);

  /// The fish type, or nullptr with the line ">>> GetFish id：<id>_is null".
  const FishModel* GetFishModel(int32_t id) const;
  /// Hall 1 to 5 (entry n - 1 of the hall list), or nullptr.
  PavilionModel* Hall(int32_t pavilion);
};

/// How a runtime text is made.
enum class RuntimeTextRule : int32_t { None = 0, Pavilion = 1 };

/// A hall-dependent text of the table.
struct RuntimeTextData {
  RuntimeTextRule rule = RuntimeTextRule::None;
  std::string Key;
  int32_t Value = 0;
  void ReadFields(engine::Fields& fields);
};

/// The path of a path object of the table: a polyline or Bezier chain, authored in place ("path")
/// or read from a path resource ("pathAsset"). Fish groups follow it by time.
class VertexPathComponent : public engine::Component {
 public:
  /// The path (empty when none was authored or it did not read).
  std::shared_ptr<const engine::Path> path;
  void ReadFields(engine::Fields& fields) override;
};

/// A path object by path id.
struct IDPath {
  int32_t ID = 0;
  engine::Handle<VertexPathComponent> pc;
  void ReadFields(engine::Fields& fields);
  /// The first record's path component with that id (nullptr, with a log line, when no record has it).
  static VertexPathComponent* GetObjectById(int32_t id, const std::vector<IDPath>& list);
};

/// An object template by fish type or formation id.
struct IDPrefab {
  int32_t ID = 0;
  engine::TemplateRef obj;
  int32_t PreCount = 0;
  void ReadFields(engine::Fields& fields);
  /// The first record's template with that id (empty, with a log line, when no record has it).
  static engine::TemplateRef GetObjectById(int32_t id, const std::vector<IDPrefab>& list);
  /// The first record with that id, or nullptr with a log line.
  static IDPrefab* GetIDPrefabById(int32_t id, std::vector<IDPrefab>& list);
};

/// The fish table's settings component.
class GameSetting : public engine::Component {
 public:
  /// The current table's settings, or nullptr (none before a table and after it is destroyed).
  static GameSetting* GetInstance() { return instance_; }

  /// Resource path of the theme JSON.
  std::string Theme;
  /// The parsed theme (empty when it did not parse).
  std::optional<FishMachineModel> Themedata;
  /// Paths by id as the decoration path follower asks for them (filled from PathList when the table
  /// starts).
  std::map<int32_t, std::shared_ptr<const engine::Path>> PathDic;
  /// Parent of the path objects.
  engine::Handle<engine::GameObject> Path;
  std::vector<IDPath> PathList;
  std::vector<IDPrefab> GroupPrefabs;
  std::vector<IDPrefab> FishPrefabs;
  std::vector<RuntimeTextData> RuntimeText;

  /// The coin value (smallest bet) of hall 1 to 5; 0 for any other number.
  static float GetSenceValue(int32_t SenceNo);
  /// The coin value of the current hall.
  static double GetRoomMultiply();
  /// The money value of a bet id: online from the hall's bet table, offline from the theme.
  /// std::nullopt (with a log line) when there is no value for it.
  static std::optional<double> GetBetNum(int32_t id);
  /// The bet ids of hall 1 to 5 (empty, with a log line, when the theme has no such hall).
  static std::vector<int32_t> GetBetIdList(int32_t pavilion_id);
  /// The model of a fish type, or nullptr with a log line.
  static const FishModel* GetFishModel(int32_t id);
  /// The fish template of a type id, or the group template of a formation id.
  static engine::TemplateRef GetFishPrefab(int32_t id);
  static engine::TemplateRef GetGroupPrefab(int32_t id);
  /// The path of a path id through PathList (nullptr, after ">>> Not find Id : <id>", when no
  /// record has it or its path is empty, said once per id); GetPath reads PathDic and logs nothing.
  static const engine::Path* GetPath_ForID(int32_t id);
  static const engine::Path* GetPath(int32_t id);
  /// The generator's next integer in [minValue, maxValue).
  static int32_t RandomInt(engine::Rng& ran, int32_t minValue, int32_t maxValue);
  /// minValue + (maxValue - minValue) times the generator's next double in [0, 1).
  static double RandomDouble(engine::Rng& ran, double minValue, double maxValue);

  /// Writes the runtime texts again.
  void UpdateRuntimeGameText();
  /// A fish template has loaded: the FishPrefabs record whose ID is the template's name (a decimal
  /// id) takes it; nothing is stored when no record has that id.
  void OnCompleted(const engine::TemplateRef& loaded);

  // Authoring: rebuild the stored lists from the scene and the built-in resources. The running
  // table does not call them; it plays with the lists as stored with the scene.
  /// PathList from the children of Path (a child's name is its path id).
  void SetPathList();
  /// Appends every template of the fish folder to FishPrefabs (ID from the name, PreCount 0).
  void SetFishPrefab();
  /// Appends every template of the group folder to GroupPrefabs.
  void SetFishGroup();
  /// Every FishPrefabs record shows the one fish "FishGame/Fish/30003".
  void SetFishPrefab_Custom();
  void ClearFishPrefabDic();
  void ClearSetFishGroupDic();
  /// The text of one runtime entry in the current hall (std::nullopt for an unknown rule).
  static std::optional<std::string> RuntimeTextValue(const RuntimeTextData& entry);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static inline GameSetting* instance_ = nullptr;
  bool texts_written_ = false;
  std::set<int32_t> pathsTold_;  // path ids whose missing path was already logged
};
