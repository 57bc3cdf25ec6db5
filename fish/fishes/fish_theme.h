#pragma once
// The parts of the fish theme that the fish on paths, the registry, the spawner and the local
// result simulation read: fish types, group formations, the halls' spawn pools and fish-wave
// lists, the offline bet values. The table's configuration fills one `fishes::ThemeRecords`
// (ReadTheme reads the theme JSON's own keys); nothing here depends on the configuration itself.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace fishes {

/// One fish type.
struct FishTypeRecord {
  int32_t type_id = 0;
  /// Element 0 is the base odds; element 1, when present, the top of the drawn odds range.
  std::vector<int32_t> odds;
  bool is_announce = false;
  int32_t item_id = 0;
  int32_t free_game_id = 0;
  int32_t bonus_game_id = 0;
  int32_t bullet_count = 0;
  std::string fish_kind;
};

/// One group formation.
struct FormationRecord {
  int32_t formation_id = 0;
  float life_time = 0;
  int32_t layer = 0;
  std::vector<int32_t> fish_id_list;
  float length = 0;
};

/// One spawn pool of a hall, with its runtime state.
struct SpawnPoolRecord {
  std::string name;
  int64_t SpawnTime = 0;
  float time_interval = 0;
  int32_t now_fish_count = 0;
  int32_t max_fish_count = 0;
  int32_t type = 0;
  bool not_repeat = false;
  std::vector<int32_t> path_list;
  std::vector<int32_t> group_list;
  std::vector<int32_t> randomPath;
  std::vector<int32_t> randomGroup;
};

/// One hall.
struct HallRecord {
  std::vector<int32_t> bet_id_list;
  std::vector<int32_t> fish_wave_list;
  std::vector<SpawnPoolRecord> fish_pools;
};

/// The theme as the fish game reads it.
struct ThemeRecords {
  std::map<int32_t, FishTypeRecord> fish_model_dic;
  std::map<int32_t, FormationRecord> fish_group_dic;
  /// Per hall mode: the group ids allowed in it.
  std::vector<std::map<int32_t, FormationRecord>> fish_mode_group_dic;
  std::vector<HallRecord> pavilion_list;
  std::map<int32_t, double> bet_dic;

  /// The fish type, or nullptr with the line ">>> GetFish id：<id>_is null".
  const FishTypeRecord* GetFishModel(int32_t id) const;
  /// The hall (1-based), or nullptr.
  HallRecord* Hall(int32_t pavilion);
};

/// Reads the theme JSON (keys of the theme file). A record whose odds hold 0 as base odds is
/// refused with a log line (the fish type is left out), so no division by zero odds can happen.
std::optional<ThemeRecords> ReadTheme(std::string_view text, std::string_view source);

}  // namespace fishes
