#pragma once
// The local package cache: one folder holding the last good copy of each downloaded package as
// "<name>.pkg". Only bytes that matched their catalogue digest are ever written, and a write
// replaces the old copy atomically (temporary file in the same folder, flushed, renamed over),
// so a failed or interrupted download leaves the previous copy as it was. A copy counts as
// cached for a catalogue entry when its SHA-256 matches that entry's digest.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/packages/catalog.h"

namespace engine::packages {

/// The folder of downloaded packages.
class PackageCache {
 public:
  /// A cache in `root` (created when first written).
  explicit PackageCache(std::filesystem::path root);

  const std::filesystem::path& Root() const { return root_; }
  /// The file of a package in the cache, or nothing for a name that is not a plain file-name stem.
  std::optional<std::filesystem::path> PathOf(std::string_view name) const;

  /// True when a copy whose digest matches `package` is cached (built-in packages always are).
  bool Has(const PackageInfo& package);
  /// The bytes of the cached copy, checked against the digest; nothing, with the reason, when
  /// missing or damaged.
  std::optional<std::string> Read(const PackageInfo& package, std::string* error = nullptr);
  /// Stores `bytes` as the package's copy (atomically); false with the reason on failure.
  bool Write(const PackageInfo& package, std::string_view bytes, std::string* error = nullptr);
  /// Removes the cached copy; true when one was there.
  bool Remove(std::string_view name);

 private:
  struct Memo {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    std::string digest;
  };
  std::optional<std::string> DigestOf(const std::string& name, const std::filesystem::path& file);

  std::filesystem::path root_;
  std::map<std::string, Memo, std::less<>> memo_;
};

}  // namespace engine::packages
