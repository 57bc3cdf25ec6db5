#pragma once
// Asset types that the framework loads by key but does not read itself, and the readers that
// turn the content-package system's assets into the framework's own records.
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/packages/content_packages.h"
#include "engine/ui/sprite.h"
#include "framework/localisation/language.h"

/// A slot machine's configuration as loaded by key, handed on unread: the slot engine builds its
/// own configuration from `data` when the lobby's game tile makes it current.
struct SlotGameConfigAsset {
  static constexpr std::string_view kAssetType = "SlotGameConfig";
  /// The key it was loaded by.
  std::string key;
  /// The configuration as its JSON object.
  nlohmann::json data = nlohmann::json::object();

  /// Reads the asset; null with the reason (naming the key) when it is not a JSON object.
  static std::shared_ptr<SlotGameConfigAsset> FromAsset(const engine::packages::Asset& asset, std::string& error);
};

/// Language packs load by key as "LanguageConfig" assets in their built-in form.
template <>
struct engine::packages::AssetTypeName<LanguageConfig> {
  static constexpr std::string_view value = "LanguageConfig";
};
template <>
struct engine::packages::AssetReader<LanguageConfig> {
  static std::shared_ptr<LanguageConfig> Read(const Asset& asset, std::string& error) {
    auto config = LanguageConfig::FromJsonText(asset.text, asset.Describe());
    if (!config) error = asset.Describe() + ": not a language pack";
    return config;
  }
};

/// Sprite atlases load by key as "SpriteAtlas" assets in their JSON form (engine/ui/sprite.h).
template <>
struct engine::packages::AssetTypeName<engine::ui::SpriteAtlas> {
  static constexpr std::string_view value = "SpriteAtlas";
};
template <>
struct engine::packages::AssetReader<engine::ui::SpriteAtlas> {
  static std::shared_ptr<engine::ui::SpriteAtlas> Read(const Asset& asset, std::string& error) {
    auto json = ParseAssetJson(asset, error);
    if (!json) return nullptr;
    auto atlas = engine::ui::SpriteAtlas::FromJson(*json, asset.Describe());
    if (!atlas) error = asset.Describe() + ": not a sprite atlas";
    return atlas;
  }
};
