#pragma once
// Built-in resources: the read-only assets shipped with the executable, found by a path relative
// to one root folder (the executable's --assets). A resource path names a file with or without
// its extension: "SystemSettingConfig" finds "SystemSettingConfig", then ".json", then ".txt".
// Paths never leave the root: absolute paths, ".." parts and symbolic links that point outside
// are refused with an error line and nothing is read.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// Read access to the built-in resources under one root folder (static).
class Resources {
 public:
  Resources() = delete;

  /// Sets the root folder that resource paths are relative to.
  static void SetRoot(const std::filesystem::path& dir);
  /// The root folder; empty until set.
  static std::filesystem::path Root();

  /// The file a resource path names (as given, then with ".json", then with ".txt"), or nullopt
  /// when none exists or the path is refused.
  static std::optional<std::filesystem::path> Resolve(std::string_view path);
  /// True when Resolve finds a file.
  static bool Exists(std::string_view path);
  /// The text of a resource (a leading UTF-8 byte-order mark removed), or nullopt when missing
  /// or unreadable.
  static std::optional<std::string> LoadText(std::string_view path);
  /// The parsed JSON of a resource, or nullopt when missing, unreadable or not valid JSON (a
  /// parse error is logged with the file, line and column).
  static std::optional<nlohmann::json> LoadJson(std::string_view path);
};

}  // namespace engine
