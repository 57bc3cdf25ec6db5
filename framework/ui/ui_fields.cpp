#include "framework/ui/ui_fields.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"

bool ReadSpriteField(engine::Fields& f, std::string_view key, std::shared_ptr<const engine::ui::Sprite>& out) {
  const nlohmann::json* v = f.Raw(key);
  if (!v) return false;
  if (v->is_null()) {
    out = nullptr;
    return true;
  }
  std::string atlas, sprite;
  if (v->is_string()) {
    const std::string& text = v->get_ref<const std::string&>();
    const size_t slash = text.find('/');
    if (slash == std::string::npos) {
      f.Error(key, "expected \"Atlas/Sprite\", got \"" + text + "\"");
      return false;
    }
    atlas = text.substr(0, slash);
    sprite = text.substr(slash + 1);
  } else if (v->is_object() && v->contains("atlas") && v->contains("sprite") && (*v)["atlas"].is_string() &&
             (*v)["sprite"].is_string()) {
    atlas = (*v)["atlas"].get<std::string>();
    sprite = (*v)["sprite"].get<std::string>();
  } else {
    f.Error(key, "expected \"Atlas/Sprite\" or {\"atlas\": ..., \"sprite\": ...}, got " + engine::Fields::Show(*v));
    return false;
  }
  auto found = engine::ui::SpriteAtlasLibrary::FindSprite(atlas, sprite);
  if (!found) {
    // A picture that is not there is a missing asset, not a malformed record: the record keeps
    // its other fields and shows nothing in that place (the atlas library names a missing atlas).
    engine::log::Warning("{}: no sprite \"{}\" in an atlas \"{}\"; shown without it", key, sprite, atlas);
    out = nullptr;
    return false;
  }
  out = found;
  return true;
}
