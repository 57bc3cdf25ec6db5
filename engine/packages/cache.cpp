/*
 * Keeps package files under one root folder and decides by SHA-256 whether a file is the copy a
 * catalogue entry asks for. Has goes through DigestOf, which remembers digests in memo_ to avoid
 * hashing an unchanged file again, while Read hashes the very bytes it returns. Write fills a
 * temporary file, renames it into place and then refreshes memo_. Has, Read, Write and Remove all
 * touch memo_ without a lock, so calls on one object must not overlap.
 */
#include "engine/packages/cache.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "engine/log.h"
#include "engine/packages/sha256.h"

namespace engine::packages {
namespace fs = std::filesystem;

namespace {

// Reads a regular file (never through a symbolic link).
std::optional<std::string> ReadRegularFile(const fs::path& file) {
  std::error_code ec;
  auto st = fs::symlink_status(file, ec);
  if (ec || !fs::is_regular_file(st)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return std::move(ss).str();
}

}  // namespace

PackageCache::PackageCache(fs::path root) : root_(std::move(root)) {}

std::optional<fs::path> PackageCache::PathOf(std::string_view name) const {
  if (!Catalog::IsSafeName(name)) return std::nullopt;
  return root_ / (std::string(name) + ".pkg");
}

// Gives the digest of the file on disk, hashing it only when its size or modification time differs
// from the remembered pair. A file that is gone or is not a regular one also loses its memo entry.
std::optional<std::string> PackageCache::DigestOf(const std::string& name, const fs::path& file) {
  std::error_code ec;
  auto st = fs::symlink_status(file, ec);
  if (ec || !fs::is_regular_file(st)) {
    memo_.erase(name);
    return std::nullopt;
  }
  const auto size = fs::file_size(file, ec);
  const auto time = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  if (auto it = memo_.find(name); it != memo_.end() && it->second.size == size && it->second.time == time)
    return it->second.digest;
  auto bytes = ReadRegularFile(file);
  if (!bytes) return std::nullopt;
  Memo m{size, time, Sha256::Hex(*bytes)};
  memo_[name] = m;
  return m.digest;
}

bool PackageCache::Has(const PackageInfo& package) {
  if (package.builtin) return true;
  auto file = PathOf(package.name);
  if (!file) return false;
  auto digest = DigestOf(package.name, *file);
  return digest && *digest == package.sha256;
}

std::optional<std::string> PackageCache::Read(const PackageInfo& package, std::string* error) {
  auto file = PathOf(package.name);
  if (!file) {
    if (error) *error = "package \"" + package.name + "\": not a usable package name";
    return std::nullopt;
  }
  auto bytes = ReadRegularFile(*file);
  if (!bytes) {
    if (error) *error = "package \"" + package.name + "\" is not in the cache";
    return std::nullopt;
  }
  // Hashed afresh instead of asking DigestOf, so the check covers exactly the bytes handed to the
  // caller.
  const std::string digest = Sha256::Hex(*bytes);
  if (digest != package.sha256) {
    if (error) *error = "the cached copy of package \"" + package.name + "\" does not match its digest";
    memo_.erase(package.name);
    return std::nullopt;
  }
  return bytes;
}

bool PackageCache::Write(const PackageInfo& package, std::string_view bytes, std::string* error) {
  auto file = PathOf(package.name);
  auto fail = [&](const std::string& why) {
    if (error) *error = "package \"" + package.name + "\": cannot store it in the cache: " + why;
    return false;
  };
  if (!file) return fail("not a usable package name");
  std::error_code ec;
  fs::create_directories(root_, ec);
  if (ec) return fail(ec.message());
  // The leading dot keeps this name apart from every cached package, since IsSafeName refuses
  // names that start with one. It sits in root_ because a rename cannot cross file systems.
  const fs::path temp = root_ / ("." + package.name + ".pkg.part");
  {
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return fail("cannot open a temporary file");
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Each call stands left of && so that it runs even after an earlier failure; fclose in
    // particular must run to release the handle.
    ok = std::fflush(f) == 0 && ok;
    // The data is pushed to disk before the rename, so the final name is not given to contents
    // still waiting in system buffers.
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
      fs::remove(temp, ec);
      return fail("writing failed");
    }
  }
  fs::rename(temp, *file, ec);
  if (ec) {
    // A second error code keeps the rename's reason in ec for the message below.
    std::error_code ignore;
    fs::remove(temp, ignore);
    return fail(ec.message());
  }
  std::error_code stat;
  // Recorded after the rename, from the final file, so the next Has can answer without reading it
  // again.
  memo_[package.name] = Memo{fs::file_size(*file, stat), fs::last_write_time(*file, stat), Sha256::Hex(bytes)};
  return true;
}

bool PackageCache::Remove(std::string_view name) {
  auto file = PathOf(name);
  if (!file) return false;
  memo_.erase(std::string(name));
  std::error_code ec;
  return fs::remove(*file, ec);
}

}  // namespace engine::packages
