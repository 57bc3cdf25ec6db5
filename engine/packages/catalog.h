#pragma once
// The content catalogue: which asset each key names, which package holds it, and what each
// package weighs, depends on and digests to. Read from one JSON document:
//   {
//     "remoteStore": "packages",          // optional: a folder (relative to the catalogue's own
//                                         // folder) or an http:// or https:// base address
//     "packages": {
//       "lobby": {"size": 1234, "sha256": "<64 hex digits>", "dependencies": ["common"]},
//       "boot":  {"builtin": true}        // shipped with the executable: its files are read
//     },                                  // from the built-in resources, never downloaded
//     "keys": {
//       "Lobby": {"type": "Scene", "file": "Scenes/Lobby.json", "package": "lobby"}
//     },
//     "labels": {"LobbyAll": ["Lobby", "LobbyAtlas"]}   // a label stands for several keys
//   }
// Keys, labels and package names are compared exactly. Package names are plain file-name
// stems (letters, digits, '.', '_', '-'; not starting with '.'), so no name can reach outside
// the store or the cache. A bad entry is reported with its key or package name and left out
// (keys of a left-out package go with it); the rest of the catalogue is used.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::packages {

/// One package of the catalogue.
struct PackageInfo {
  std::string name;
  /// Byte size of the package file (remote packages).
  std::uint64_t size = 0;
  /// SHA-256 of the package file, lower-case hex (remote packages).
  std::string sha256;
  /// Packages this one needs, by name.
  std::vector<std::string> dependencies;
  /// Shipped with the executable: nothing to download, files read from the built-in resources.
  bool builtin = false;
};

/// One key of the catalogue: an asset in a package.
struct AssetEntry {
  std::string key;
  /// The asset's type ("Scene", "Template", "GlobalSettingProfile", ...).
  std::string type;
  /// The asset's path inside its package (for built-in packages, a resource path).
  std::string file;
  /// The package that holds it.
  std::string package;
};

/// The parsed content catalogue (immutable once read).
class Catalog {
 public:
  /// Reads a catalogue from JSON text; `source` names it in error lines. Malformed JSON gives
  /// nothing and the reason in `*error`; bad entries are logged one line each and skipped.
  static std::optional<Catalog> Parse(std::string_view text, std::string source, std::string* error = nullptr);
  /// Reads a catalogue file (see Parse); the remote store location is taken relative to its folder.
  static std::optional<Catalog> Load(const std::filesystem::path& file, std::string* error = nullptr);

  /// The asset a key names, or nullptr.
  const AssetEntry* FindAsset(std::string_view key) const;
  /// A package by name, or nullptr.
  const PackageInfo* FindPackage(std::string_view name) const;
  /// True when `key` names an asset or a label.
  bool Has(std::string_view key) const;
  /// The assets a key stands for: the asset itself, or every asset of a label, in order;
  /// nothing when the key is unknown.
  std::optional<std::vector<const AssetEntry*>> Expand(std::string_view key) const;
  /// The packages `keys` need, each with its dependencies, dependencies first and each once.
  /// False with the reason (naming the key or package) in `*error` for an unknown key.
  bool PackagesFor(const std::vector<std::string>& keys, std::vector<const PackageInfo*>& out,
                   std::string* error = nullptr) const;

  /// The remote store as written in the catalogue (may be empty).
  const std::string& RemoteStore() const { return remote_store_; }
  /// The remote store resolved against the catalogue file's folder (addresses unchanged).
  const std::string& RemoteLocation() const { return remote_location_; }
  /// Where the catalogue came from, for error lines.
  const std::string& Source() const { return source_; }
  /// Every asset key, sorted.
  std::vector<std::string> Keys() const;
  /// Every package, by name.
  const std::map<std::string, PackageInfo, std::less<>>& Packages() const { return packages_; }

  /// True when `name` may name a package (a plain file-name stem).
  static bool IsSafeName(std::string_view name);

 private:
  bool AddPackageWithDeps(const PackageInfo& p, std::vector<const PackageInfo*>& out, std::vector<std::string>& path,
                          std::string* error) const;

  std::string source_;
  std::string remote_store_;
  std::string remote_location_;
  std::map<std::string, PackageInfo, std::less<>> packages_;
  std::map<std::string, AssetEntry, std::less<>> assets_;
  std::map<std::string, std::vector<std::string>, std::less<>> labels_;
};

}  // namespace engine::packages
