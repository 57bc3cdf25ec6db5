/*
 * Holds the two global pointers through which a table and its fish layer reach each other, and
 * looks up the shipped templates and paths by numeric id. The setters only store what they are
 * given, so whoever hands in an object clears the pointer before that object goes away.
 */
#include "fish/fishes/fish_theme.h"

#include "engine/log.h"
#include "engine/path.h"
#include "engine/resources.h"
#include "fish/fishes/fish_table_port.h"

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
// Loading the text serves only as an existence test; the caller gets the resource name, or an
// empty string for an unknown id.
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
    // A miss is cached as null too, so asking again for an unknown id neither reads nor warns a
    // second time.
    it = cache.emplace(pathId, p).first;
  }
  return it->second && !it->second->Empty() ? it->second.get() : nullptr;
}

}  // namespace fishes
