#pragma once
// The package file: one JSON document holding the files of a package by their path:
//   {"package": "lobby", "files": {"Scenes/Lobby.json": <text, or any JSON value>, ...}}
// A file given as a JSON string is that text; any other JSON value is the file's JSON text.
// File paths are names inside the package, never paths on disk.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine::packages {

/// The files of one package, read from its package file.
class PackageArchive {
 public:
  /// Reads a package file; nothing, with the reason in `*error`, when it is not one.
  static std::optional<PackageArchive> Parse(std::string_view bytes, std::string_view packageName,
                                             std::string* error = nullptr);
  /// Writes a package file holding `files` (path to text), for building stores.
  static std::string Build(std::string_view packageName, const std::map<std::string, std::string>& files);

  /// The text of the file at `path`, or nullptr when the package has no such file.
  const std::string* File(std::string_view path) const;
  /// Every file, by path.
  const std::map<std::string, std::string, std::less<>>& Files() const { return files_; }

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace engine::packages
