/*
 * Finds resource files below a root folder and loads them as text or JSON. SetRoot must come
 * first; each load then goes through Resolve, which checks the path and returns a canonical file
 * name for ReadFile. The root is the only shared state, and its mutex is held just to copy it, so
 * disk work runs unlocked. Failures come back as nullopt.
 */
#include "engine/resources.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

#include "engine/json_error.h"
#include "engine/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct State {
  std::mutex mutex;
  fs::path root;
};

State& S() {
  static State state;
  return state;
}

// A resource path as it may appear in a log line: non-ASCII bytes masked, long text cut.
std::string Printable(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 120)) {
    const auto u = static_cast<unsigned char>(c);
    out.push_back(u >= 0x80 || u < 0x20 ? '?' : c);
  }
  if (s.size() > 120) out += "...";
  return out;
}

// True when `inner` (canonical) is `root` (canonical) or lies below it.
bool Inside(const fs::path& inner, const fs::path& root) {
  // Compares whole path components: against /a/res, /a/res/x gives "x" and passes, while /a/res2
  // gives "../res2" and fails. An empty result means no relative path exists.
  const fs::path rel = inner.lexically_relative(root);
  if (rel.empty()) return false;
  const auto first = *rel.begin();
  return first != "..";
}

// The whole file, without a leading UTF-8 byte-order mark; nullopt (logged) when unreadable.
std::optional<std::string> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) {
    log::Error("Resources: cannot open \"{}\"", file.string());
    return std::nullopt;
  }
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    log::Error("Resources: cannot read \"{}\"", file.string());
    return std::nullopt;
  }
  if (out.size() >= 3 && out.compare(0, 3, "\xEF\xBB\xBF") == 0) out.erase(0, 3);
  return out;
}

}  // namespace

void Resources::SetRoot(const std::filesystem::path& dir) {
  std::lock_guard lock(S().mutex);
  S().root = dir;
}

std::filesystem::path Resources::Root() {
  std::lock_guard lock(S().mutex);
  return S().root;
}

std::optional<std::filesystem::path> Resources::Resolve(std::string_view path) {
  const fs::path root = Root();
  if (root.empty()) {
    log::Warning("Resources: no root folder is set; cannot load \"{}\"", Printable(path));
    return std::nullopt;
  }
  if (path.empty()) {
    log::Warning("Resources: empty resource path");
    return std::nullopt;
  }
  const fs::path relative(path);
  // Both tests are needed: on Windows "C:x" has a root name but no root directory.
  if (relative.has_root_name() || relative.has_root_directory()) {
    log::Error("Resources: refused \"{}\": absolute paths are not allowed", Printable(path));
    return std::nullopt;
  }
  for (const auto& part : relative) {
    // Matches a whole component, so "a..b" passes, while "a/../b" is refused even though it would
    // stay inside.
    if (part == "..") {
      log::Error("Resources: refused \"{}\": \"..\" is not allowed in a resource path", Printable(path));
      return std::nullopt;
    }
  }
  std::error_code ec;
  const fs::path real_root = fs::canonical(root, ec);
  if (ec) {
    log::Warning("Resources: root folder \"{}\" is not usable ({}); cannot load \"{}\"", root.string(), ec.message(),
                 Printable(path));
    return std::nullopt;
  }
  // The exact name wins, then the suffixes in this order. They are appended, not swapped in: "a.b"
  // tries "a.b", "a.b.json", "a.b.txt". A folder of the same name is passed over.
  for (const char* extension : {"", ".json", ".txt"}) {
    fs::path candidate = real_root / relative;
    candidate += extension;
    if (!fs::is_regular_file(candidate, ec)) continue;
    const fs::path real = fs::canonical(candidate, ec);
    if (ec) continue;
    // A symbolic link below the root can still point elsewhere, so the check uses the resolved
    // path and ends the search at once.
    if (!Inside(real, real_root)) {
      log::Error("Resources: refused \"{}\": it leads outside the resource folder", Printable(path));
      return std::nullopt;
    }
    return real;
  }
  // No file matched; this is the one failure without a log line, so Exists can probe for files
  // quietly.
  return std::nullopt;
}

bool Resources::Exists(std::string_view path) { return Resolve(path).has_value(); }

std::optional<std::string> Resources::LoadText(std::string_view path) {
  const auto file = Resolve(path);
  if (!file) return std::nullopt;
  return ReadFile(*file);
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view path) {
  const auto file = Resolve(path);
  if (!file) return std::nullopt;
  const auto text = ReadFile(*file);
  if (!text) return std::nullopt;
  try {
    return nlohmann::json::parse(*text);
  } catch (const nlohmann::json::parse_error& e) {
    // Needs the same text that was parsed, since the place is worked out from it.
    const JsonErrorPlace at = PlaceOf(*text, e);
    log::Error("Resources: bad JSON in \"{}\" at line {}, column {}: {}", file->string(), at.line, at.column,
               Printable(at.reason));
  } catch (const nlohmann::json::exception& e) {
    log::Error("Resources: bad JSON in \"{}\": {}", file->string(), Printable(e.what()));
  }
  return std::nullopt;
}

}  // namespace engine
