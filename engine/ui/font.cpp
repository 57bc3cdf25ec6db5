/*
 * Parses font metrics and keeps fonts by name in one map shared by the whole process. A lookup
 * tries the built-in font first, then the map, then the "Fonts/" resources. A font loaded from
 * there is registered, so the next lookup stops at the map.
 */
#include "engine/ui/font.h"

#include <map>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"

namespace engine::ui {
namespace {
// The transparent comparator lets Find search with a string_view without building a string.
std::map<std::string, std::shared_ptr<Font>, std::less<>>& Fonts() {
  static std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts;
  return fonts;
}
}  // namespace

std::shared_ptr<Font> Font::FromJson(const nlohmann::json& data, std::string_view source) {
  if (!data.is_object()) {
    log::Error("[Font] {}: expected an object", source);
    return nullptr;
  }
  auto f = std::make_shared<Font>();
  f->name = data.contains("name") && data["name"].is_string() ? data["name"].get<std::string>() : std::string(source);
  // A missing key passes and keeps the default, while 0 or less fails; the || chain below stops at
  // the first failure, so one error is logged.
  auto num = [&](const char* key, float& out) {
    if (!data.contains(key)) return true;
    if (!data[key].is_number() || data[key].get<float>() <= 0) {
      log::Error("[Font] {}: '{}' must be a positive number", source, key);
      return false;
    }
    out = data[key].get<float>();
    return true;
  };
  if (!num("advance", f->advance) || !num("wideAdvance", f->wideAdvance) || !num("lineHeight", f->lineHeight))
    return nullptr;
  return f;
}

void FontLibrary::Register(std::shared_ptr<Font> font) {
  if (!font) return;
  Fonts()[font->name] = std::move(font);
}

std::shared_ptr<Font> FontLibrary::Find(std::string_view name) {
  if (name.empty()) return nullptr;
  if (name == "Default") return Default();
  auto it = Fonts().find(name);
  if (it != Fonts().end()) return it->second;
  const std::string path = "Fonts/" + std::string(name);
  if (Resources::Root().empty() || !Resources::Exists(path)) return nullptr;
  auto json = Resources::LoadJson(path);
  if (!json) return nullptr;
  auto font = Font::FromJson(*json, path);
  if (!font) return nullptr;
  // The lookup name replaces the one in the JSON, because Register files the font under
  // font->name; with a differing name each Find would load it again.
  font->name = std::string(name);
  Register(font);
  return font;
}

std::shared_ptr<Font> FontLibrary::Default() {
  static const std::shared_ptr<Font> builtIn = [] {
    auto f = std::make_shared<Font>();
    f->name = "Default";
    return f;
  }();
  return builtIn;
}

void FontLibrary::Clear() { Fonts().clear(); }

}  // namespace engine::ui
