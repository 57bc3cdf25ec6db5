#include "fish/fishes/fish_theme.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/path.h"
#include "engine/resources.h"
#include "fish/fishes/fish_table_port.h"

namespace fishes {
namespace {

template <class T>
void Get(const nlohmann::json& j, const char* key, T& out) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  try {
    out = it->get<T>();
  } catch (const nlohmann::json::exception&) {
  }
}

FormationRecord ReadFormation(const nlohmann::json& j) {
  FormationRecord f;
  Get(j, "formation_id", f.formation_id);
  Get(j, "life_time", f.life_time);
  Get(j, "layer", f.layer);
  Get(j, "fish_id_list", f.fish_id_list);
  Get(j, "length", f.length);
  return f;
}

std::map<int32_t, FormationRecord> ReadFormations(const nlohmann::json& j) {
  std::map<int32_t, FormationRecord> out;
  if (!j.is_object()) return out;
  for (auto it = j.begin(); it != j.end(); ++it) {
    try {
      out[std::stoi(it.key())] = ReadFormation(it.value());
    } catch (const std::exception&) {
      engine::log::Error("fish theme: group key '{}' is not a number", it.key());
    }
  }
  return out;
}

}  // namespace

const FishTypeRecord* ThemeRecords::GetFishModel(int32_t id) const {
  auto it = fish_model_dic.find(id);
  if (it != fish_model_dic.end()) return &it->second;
  engine::log::Info(">>> GetFish id：{}_is null", id);
  return nullptr;
}

HallRecord* ThemeRecords::Hall(int32_t pavilion) {
  if (pavilion < 1 || pavilion > static_cast<int32_t>(pavilion_list.size())) return nullptr;
  return &pavilion_list[pavilion - 1];
}

std::optional<ThemeRecords> ReadTheme(std::string_view text, std::string_view source) {
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (!root.is_object()) {
    engine::log::Error("fish theme {}: not a JSON object", source);
    return std::nullopt;
  }
  ThemeRecords t;
  if (auto it = root.find("fish_model_dic"); it != root.end() && it->is_object()) {
    for (auto m = it->begin(); m != it->end(); ++m) {
      FishTypeRecord r;
      Get(m.value(), "type_id", r.type_id);
      Get(m.value(), "odds", r.odds);
      Get(m.value(), "is_announce", r.is_announce);
      Get(m.value(), "item_id", r.item_id);
      Get(m.value(), "free_game_id", r.free_game_id);
      Get(m.value(), "bonus_game_id", r.bonus_game_id);
      Get(m.value(), "bullet_count", r.bullet_count);
      Get(m.value(), "fish_kind", r.fish_kind);
      int32_t key = 0;
      try {
        key = std::stoi(m.key());
      } catch (const std::exception&) {
        engine::log::Error("fish theme {}: fish key '{}' is not a number", source, m.key());
        continue;
      }
      if (r.odds.empty() || r.odds[0] <= 0) {
        engine::log::Error("fish theme {}: fish {} has no positive base odds; left out", source, key);
        continue;
      }
      t.fish_model_dic[key] = std::move(r);
    }
  }
  if (auto it = root.find("fish_group_dic"); it != root.end()) t.fish_group_dic = ReadFormations(*it);
  if (auto it = root.find("fish_mode_group_dic"); it != root.end() && it->is_array()) {
    for (const auto& mode : *it) t.fish_mode_group_dic.push_back(ReadFormations(mode));
  }
  if (auto gm = root.find("game_model"); gm != root.end() && gm->is_object()) {
    if (auto b = gm->find("bet_dic"); b != gm->end() && b->is_object()) {
      for (auto e = b->begin(); e != b->end(); ++e) {
        try {
          t.bet_dic[std::stoi(e.key())] = e.value().get<double>();
        } catch (const std::exception&) {
          engine::log::Error("fish theme {}: bad bet entry '{}'", source, e.key());
        }
      }
    }
    if (auto pl = gm->find("pavilion_list"); pl != gm->end() && pl->is_array()) {
      for (const auto& h : *pl) {
        HallRecord hall;
        Get(h, "bet_id_list", hall.bet_id_list);
        Get(h, "fish_wave_list", hall.fish_wave_list);
        if (auto fp = h.find("fish_pools"); fp != h.end() && fp->is_array()) {
          for (const auto& p : *fp) {
            SpawnPoolRecord pool;
            Get(p, "name", pool.name);
            Get(p, "SpawnTime", pool.SpawnTime);
            Get(p, "time_interval", pool.time_interval);
            Get(p, "now_fish_count", pool.now_fish_count);
            Get(p, "max_fish_count", pool.max_fish_count);
            Get(p, "type", pool.type);
            Get(p, "not_repeat", pool.not_repeat);
            Get(p, "path_list", pool.path_list);
            Get(p, "group_list", pool.group_list);
            hall.fish_pools.push_back(std::move(pool));
          }
        }
        t.pavilion_list.push_back(std::move(hall));
      }
    }
  }
  return t;
}

}  // namespace fishes

namespace {
FishTablePort* g_port = nullptr;
FishLayerPort* g_layer = nullptr;
}  // namespace

FishTablePort* GetFishTablePort() { return g_port; }
void SetFishTablePort(FishTablePort* port) { g_port = port; }
FishLayerPort* GetFishLayerPort() { return g_layer; }
void SetFishLayerPort(FishLayerPort* port) { g_layer = port; }

namespace fishes {
namespace {
std::string Existing(const std::string& folder, int32_t id) {
  const std::string path = folder + std::to_string(id);
  if (engine::Resources::LoadText(path)) return path;
  engine::log::Warning(">>> Not find Id : {}", id);
  return {};
}
}  // namespace

std::string DefaultFishTemplate(int32_t typeId) { return Existing("FishGame/Fish/", typeId); }
std::string DefaultFishF3Template(int32_t typeId) { return Existing("FishGame/FishF3/", typeId); }
std::string DefaultGroupTemplate(int32_t formationId) { return Existing("FishGame/FishGroup/", formationId); }

const engine::Path* DefaultPath(int32_t pathId) {
  static std::map<int32_t, std::shared_ptr<const engine::Path>> cache;
  auto it = cache.find(pathId);
  if (it == cache.end()) {
    std::shared_ptr<const engine::Path> p;
    if (engine::Resources::LoadText("FishGame/FishPath/" + std::to_string(pathId))) {
      p = engine::Path::Load("FishGame/FishPath/" + std::to_string(pathId));
    } else {
      engine::log::Warning(">>> Not find Id : {}", pathId);
    }
    it = cache.emplace(pathId, p).first;
  }
  return it->second && !it->second->Empty() ? it->second.get() : nullptr;
}

}  // namespace fishes
