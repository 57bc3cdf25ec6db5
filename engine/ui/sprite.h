#pragma once
// Sprites and sprite atlases as data. A sprite is a named picture with a pixel size and pivot;
// an atlas is a named set of sprites. Atlases come from content packages (which hand in parsed
// atlases) or from the built-in resources ("SpriteAtlas/<name>" JSON), and are kept by name in
// the atlas library until released.
//
// Atlas JSON: {"name": "Lobby", "sprites": [{"name": "Area_Icon", "size": [128, 64],
//              "pivot": [0.5, 0.5], "pixelsPerUnit": 100, "border": [l, b, r, t]}, ...]}
// ("size" defaults to [100, 100], "pivot" to the centre, "pixelsPerUnit" to 100).
//
// Late binding: an atlas that nobody has registered or shipped is asked for through the request
// handler (SpriteAtlasManager), which may deliver it later (a content-package load).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math.h"

namespace engine::ui {

/// A named picture.
struct Sprite {
  std::string name;
  /// Size in pixels.
  Vec2 size{100.f, 100.f};
  /// Pivot, 0..1 of the size.
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100.f;
  /// Nine-slice borders in pixels: left, bottom, right, top.
  float border[4] = {0, 0, 0, 0};
  /// The atlas the sprite came from (empty when made alone).
  std::string atlas;
};

/// A named set of sprites.
class SpriteAtlas {
 public:
  explicit SpriteAtlas(std::string name = {}) : name_(std::move(name)) {}

  /// Builds an atlas from its JSON; nullptr with one error line naming `source` when malformed.
  static std::shared_ptr<SpriteAtlas> FromJson(const nlohmann::json& data, std::string_view source);

  const std::string& name() const { return name_; }
  /// The sprite named `name`, or nullptr.
  std::shared_ptr<const Sprite> GetSprite(std::string_view name) const;
  /// True when the atlas holds a sprite named `name`.
  bool HasSprite(std::string_view name) const { return GetSprite(name) != nullptr; }
  int spriteCount() const { return static_cast<int>(sprites_.size()); }
  /// Every sprite, by name.
  std::vector<std::shared_ptr<const Sprite>> GetSprites() const;
  /// Adds or replaces a sprite (its atlas name is set to this atlas).
  void Add(Sprite sprite);

 private:
  std::string name_;
  std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> sprites_;
};

/// Atlases by name: registered ones first, then the built-in resources.
class SpriteAtlasLibrary {
 public:
  SpriteAtlasLibrary() = delete;

  /// Keeps an atlas under its name (replacing one of the same name).
  static void Register(std::shared_ptr<SpriteAtlas> atlas);
  /// Forgets an atlas; false when none had the name.
  static bool Release(std::string_view name);
  /// The atlas named `name`: registered, else loaded from "SpriteAtlas/<name>" and kept; nullptr
  /// when there is none (not logged: callers decide).
  static std::shared_ptr<SpriteAtlas> Find(std::string_view name);
  /// The sprite "atlas/sprite" (or an atlas and a sprite name), or nullptr.
  static std::shared_ptr<const Sprite> FindSprite(std::string_view atlasSlashSprite);
  static std::shared_ptr<const Sprite> FindSprite(std::string_view atlas, std::string_view sprite);
  /// Forgets every atlas.
  static void Clear();
};

/// Late binding of atlases that are not loaded yet.
class SpriteAtlasManager {
 public:
  SpriteAtlasManager() = delete;
  /// Delivers the requested atlas (or nullptr when it cannot be had).
  using Deliver = std::function<void(std::shared_ptr<SpriteAtlas>)>;
  /// The handler that loads a requested atlas by tag and calls the delivery when done.
  using RequestHandler = std::function<void(const std::string& tag, Deliver deliver)>;

  /// Installs the request handler (empty: none).
  static void SetAtlasRequested(RequestHandler handler);
  /// True when a handler is installed.
  static bool HasHandler();
  /// Asks for an atlas: at once from the library when there; otherwise through the handler
  /// (the delivered atlas is registered); otherwise `deliver` gets nullptr at once.
  static void Request(const std::string& tag, Deliver deliver);
};

}  // namespace engine::ui
