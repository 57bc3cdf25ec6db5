/*
 * Builds atlases from JSON and keeps them in one process-wide map by name. A lookup tries the map
 * first, then the built-in resources, and stores what it loads so that the next lookup finds it in
 * the map. Request goes through that lookup before it turns to the installed handler, whose answer
 * may come later and is stored as well. Sprites are handed out as shared pointers to const, so
 * they outlive the release or replacement of their atlas.
 */
#include "engine/ui/sprite.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"

namespace engine::ui {
namespace {

// Created on first use, so it does not depend on the initialisation order of other statics. The
// transparent comparison lets a string_view be looked up without building a string.
std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>>& Atlases() {
  static std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>> atlases;
  return atlases;
}

SpriteAtlasManager::RequestHandler& Handler() {
  static SpriteAtlasManager::RequestHandler handler;
  return handler;
}

// Leaves `out` untouched on failure; exactly two numbers are accepted.
bool ReadVec2(const nlohmann::json& j, Vec2& out) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
  out = {j[0].get<float>(), j[1].get<float>()};
  return true;
}

}  // namespace

// All or nothing for names, sizes and pivots: one bad entry rejects the whole atlas. A malformed
// pixelsPerUnit or border is passed over and the default stays. Of two sprites with the same name,
// the later one wins.
std::shared_ptr<SpriteAtlas> SpriteAtlas::FromJson(const nlohmann::json& data, std::string_view source) {
  if (!data.is_object() || !data.contains("sprites") || !data["sprites"].is_array()) {
    log::Error("[SpriteAtlas] {}: expected {{\"name\": ..., \"sprites\": [...]}}", source);
    return nullptr;
  }
  std::string name = data.value("name", std::string(source));
  auto atlas = std::make_shared<SpriteAtlas>(name);
  const auto& list = data["sprites"];
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    Sprite s;
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) {
      log::Error("[SpriteAtlas] {}: sprites[{}] has no name; the atlas is not loaded", source, i);
      return nullptr;
    }
    s.name = e["name"].get<std::string>();
    if (e.contains("size") && !ReadVec2(e["size"], s.size)) {
      log::Error("[SpriteAtlas] {}: sprite '{}' has a bad size; the atlas is not loaded", source, s.name);
      return nullptr;
    }
    if (e.contains("pivot") && !ReadVec2(e["pivot"], s.pivot)) {
      log::Error("[SpriteAtlas] {}: sprite '{}' has a bad pivot; the atlas is not loaded", source, s.name);
      return nullptr;
    }
    if (e.contains("pixelsPerUnit") && e["pixelsPerUnit"].is_number())
      s.pixelsPerUnit = e["pixelsPerUnit"].get<float>();
    if (e.contains("border") && e["border"].is_array() && e["border"].size() == 4)
      for (int k = 0; k < 4; ++k)
        if (e["border"][k].is_number()) s.border[k] = e["border"][k].get<float>();
    atlas->Add(std::move(s));
  }
  return atlas;
}

std::shared_ptr<const Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<const Sprite>> SpriteAtlas::GetSprites() const {
  std::vector<std::shared_ptr<const Sprite>> out;
  for (const auto& [n, s] : sprites_) out.push_back(s);
  return out;
}

void SpriteAtlas::Add(Sprite sprite) {
  sprite.atlas = name_;
  // The key is copied first because the sprite is moved from in the next statement.
  std::string key = sprite.name;
  sprites_[key] = std::make_shared<const Sprite>(std::move(sprite));
}

void SpriteAtlasLibrary::Register(std::shared_ptr<SpriteAtlas> atlas) {
  if (!atlas) return;
  Atlases()[atlas->name()] = std::move(atlas);
}

bool SpriteAtlasLibrary::Release(std::string_view name) {
  auto it = Atlases().find(name);
  if (it == Atlases().end()) return false;
  Atlases().erase(it);
  return true;
}

// A miss is not remembered, so an atlas that is registered or becomes available later is still
// found.
std::shared_ptr<SpriteAtlas> SpriteAtlasLibrary::Find(std::string_view name) {
  if (name.empty()) return nullptr;
  auto it = Atlases().find(name);
  if (it != Atlases().end()) return it->second;
  const std::string path = "SpriteAtlas/" + std::string(name);
  if (Resources::Root().empty() || !Resources::Exists(path)) return nullptr;
  auto json = Resources::LoadJson(path);
  if (!json) return nullptr;
  // The file's own name is kept only when it matches: the atlas is known by its path name.
  nlohmann::json data = *json;
  // Register files the atlas under its own name, so that name must equal the one asked for;
  // otherwise each lookup would miss the map and load the file again.
  if (data.is_object()) data["name"] = std::string(name);
  auto atlas = SpriteAtlas::FromJson(data, path);
  if (!atlas) return nullptr;
  Register(atlas);
  return atlas;
}

std::shared_ptr<const Sprite> SpriteAtlasLibrary::FindSprite(std::string_view atlas, std::string_view sprite) {
  auto a = Find(atlas);
  return a ? a->GetSprite(sprite) : nullptr;
}

std::shared_ptr<const Sprite> SpriteAtlasLibrary::FindSprite(std::string_view atlasSlashSprite) {
  // Splits at the first slash only: "Lobby/icons/a" means sprite "icons/a" in atlas "Lobby".
  const size_t slash = atlasSlashSprite.find('/');
  if (slash == std::string_view::npos) return nullptr;
  return FindSprite(atlasSlashSprite.substr(0, slash), atlasSlashSprite.substr(slash + 1));
}

void SpriteAtlasLibrary::Clear() { Atlases().clear(); }

void SpriteAtlasManager::SetAtlasRequested(RequestHandler handler) { Handler() = std::move(handler); }

bool SpriteAtlasManager::HasHandler() { return static_cast<bool>(Handler()); }

// `deliver` may run before this returns or much later, so callers must not rely on either; it may
// also be empty, in which case a found atlas is still kept.
void SpriteAtlasManager::Request(const std::string& tag, Deliver deliver) {
  if (auto atlas = SpriteAtlasLibrary::Find(tag)) {
    if (deliver) deliver(atlas);
    return;
  }
  if (!Handler()) {
    if (deliver) deliver(nullptr);
    return;
  }
  // Called through a copy, so a handler that installs another one while running does not destroy
  // itself.
  RequestHandler handler = Handler();
  // The delivery is captured by value because the handler may call it after this function has
  // returned. The atlas is registered first, so code run by the delivery can already find it by
  // its name.
  handler(tag, [deliver](std::shared_ptr<SpriteAtlas> atlas) {
    if (atlas) SpriteAtlasLibrary::Register(atlas);
    if (deliver) deliver(std::move(atlas));
  });
}

}  // namespace engine::ui
