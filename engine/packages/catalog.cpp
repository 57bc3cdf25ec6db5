/*
 * Turns the JSON catalogue into tables of packages, asset keys and labels, and works out which
 * packages a set of keys needs. Load reads the file and passes its text to Parse, which settles
 * packages first, then keys, then labels, because each stage checks names against the one before.
 * Bad entries are logged and left out, while malformed JSON or a root that is not an object fails
 * the whole parse. Lookups return pointers into these tables, so the pointers must not outlive the
 * catalogue. PackagesFor combines Expand with AddPackageWithDeps to list packages in dependency
 * order.
 */
#include "engine/packages/catalog.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/json_error.h"
#include "engine/log.h"
#include "engine/packages/sha256.h"

namespace engine::packages {
namespace {

using nlohmann::json;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string ShowValue(const json& v) {
  std::string s = v.dump();
  // Keeps log lines short: 57 bytes plus the three dots make 60, the longest text shown uncut.
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return s;
}

bool IsRemoteAddress(std::string_view s) {
  auto starts = [&](std::string_view p) {
    return s.size() >= p.size() && std::equal(p.begin(), p.end(), s.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == b;
           });
  };
  return starts("http://") || starts("https://");
}

}  // namespace

bool Catalog::IsSafeName(std::string_view name) {
  // Refusing a leading dot rules out "." and "..", and the character check below rules out path
  // separators, so a name stays a single file name.
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  for (char c : name) {
    const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::optional<Catalog> Catalog::Parse(std::string_view text, std::string source, std::string* error) {
  json doc;
  try {
    // The arguments after the text mean no callback, throw on errors, and accept comments in the
    // JSON.
    doc = json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
  } catch (const json::parse_error& e) {
    const engine::JsonErrorPlace at = engine::PlaceOf(text, e);
    if (error)
      *error = source + ": malformed catalogue at line " + std::to_string(at.line) + ", column " +
               std::to_string(at.column) + ": " + at.reason;
    return std::nullopt;
  }
  if (!doc.is_object()) {
    if (error) *error = source + ": a catalogue is a JSON object, got " + ShowValue(doc);
    return std::nullopt;
  }

  Catalog cat;
  cat.source_ = source;
  auto problem = [&](const std::string& line) { log::Error("[Packages] {}: {}", source, line); };

  if (auto it = doc.find("remoteStore"); it != doc.end()) {
    if (it->is_string()) cat.remote_store_ = it->get<std::string>();
    else problem("\"remoteStore\" must be a string, got " + ShowValue(*it));
  }
  // Parse knows no folder, so the location starts as written; Load replaces it when it is a path.
  cat.remote_location_ = cat.remote_store_;

  // Packages.
  if (auto it = doc.find("packages"); it != doc.end()) {
    if (!it->is_object()) {
      problem("\"packages\" must be an object, got " + ShowValue(*it));
    } else {
      for (auto p = it->begin(); p != it->end(); ++p) {
        const std::string& name = p.key();
        const json& v = p.value();
        if (!IsSafeName(name)) {
          problem("package \"" + name + "\": not a usable package name (letters, digits, '.', '_', '-')");
          continue;
        }
        if (!v.is_object()) {
          problem("package \"" + name + "\": expected an object, got " + ShowValue(v));
          continue;
        }
        PackageInfo info;
        info.name = name;
        // Problems clear ok instead of leaving at once, so one run can report a bad size, a bad
        // digest and bad dependencies of the same package together.
        bool ok = true;
        if (auto b = v.find("builtin"); b != v.end()) {
          if (b->is_boolean()) info.builtin = b->get<bool>();
          else {
            problem("package \"" + name + "\": \"builtin\" must be true or false");
            ok = false;
          }
        }
        // Built-in packages skip both checks, so their size stays 0 and their sha256 stays empty
        // even if the catalogue gives them.
        if (!info.builtin) {
          auto size = v.find("size");
          // Takes whole numbers from zero up; -1, 1234.0 and "1234" are all refused.
          const bool sizeOk = size != v.end() && (size->is_number_unsigned() ||
                                                  (size->is_number_integer() && size->get<std::int64_t>() >= 0));
          if (sizeOk) {
            info.size = size->get<std::uint64_t>();
          } else {
            problem("package \"" + name + "\": \"size\" must be a byte count, got " +
                    (size == v.end() ? std::string("nothing") : ShowValue(*size)));
            ok = false;
          }
          auto sha = v.find("sha256");
          if (sha == v.end() || !sha->is_string() || !Sha256::IsHexDigest(sha->get<std::string>())) {
            problem("package \"" + name + "\": \"sha256\" must be 64 hex digits, got " +
                    (sha == v.end() ? std::string("nothing") : ShowValue(*sha)));
            ok = false;
          } else {
            // PackageCache compares digests as plain strings, so upper-case digits from the
            // catalogue are lowered here.
            info.sha256 = Lower(sha->get<std::string>());
          }
        }
        if (auto d = v.find("dependencies"); d != v.end()) {
          if (!d->is_array()) {
            problem("package \"" + name + "\": \"dependencies\" must be an array of names");
            ok = false;
          } else {
            for (const json& dep : *d) {
              if (!dep.is_string()) {
                problem("package \"" + name + "\": dependency " + ShowValue(dep) + " is not a name");
                ok = false;
                break;
              }
              // A package that lists itself is kept and the self-reference is silently dropped, so
              // it does not count as a cycle later. Repeated names stay in the list;
              // AddPackageWithDeps skips them.
              if (dep.get<std::string>() != name) info.dependencies.push_back(dep.get<std::string>());
            }
          }
        }
        if (ok) cat.packages_.emplace(name, std::move(info));
      }
    }
  }

  // Drop packages with unknown dependencies or in a dependency cycle, until stable.
  for (bool changed = true; changed;) {
    changed = false;
    // One pass may not be enough. If a needs b and b needs an absent c, the first pass visits a
    // while b is still there and drops only b; the second pass drops a.
    for (auto it = cat.packages_.begin(); it != cat.packages_.end();) {
      std::string missing;
      for (const auto& d : it->second.dependencies)
        if (!cat.packages_.count(d)) missing = d;
      if (!missing.empty()) {
        problem("package \"" + it->first + "\": unknown dependency \"" + missing + "\"");
        it = cat.packages_.erase(it);
        changed = true;
      } else {
        ++it;
      }
    }
  }
  {
    // Depth-first search over the dependency graph; a package that reaches itself is cut out.
    std::set<std::string> cyclic;
    for (const auto& [name, info] : cat.packages_) {
      std::vector<std::string> stack{name};
      std::set<std::string> seen;
      bool cycle = false;
      while (!stack.empty() && !cycle) {
        std::string cur = stack.back();
        stack.pop_back();
        const PackageInfo& pi = cat.packages_.at(cur);
        for (const auto& d : pi.dependencies) {
          // Only a path back to the starting package counts. With a needing b, and b and c needing
          // each other, the search from a ends without a cycle because seen stops the second visit
          // to b; a is removed further down as a dependant.
          if (d == name) {
            cycle = true;
            break;
          }
          if (seen.insert(d).second) stack.push_back(d);
        }
      }
      if (cycle) cyclic.insert(name);
    }
    for (const auto& name : cyclic) {
      problem("package \"" + name + "\": its dependencies lead back to it");
      cat.packages_.erase(name);
    }
    // Packages that depended on a removed one go too.
    for (bool changed = !cyclic.empty(); changed;) {
      changed = false;
      for (auto it = cat.packages_.begin(); it != cat.packages_.end();) {
        bool bad = false;
        for (const auto& d : it->second.dependencies)
          if (!cat.packages_.count(d)) bad = true;
        if (bad) {
          problem("package \"" + it->first + "\": depends on a package that was left out");
          it = cat.packages_.erase(it);
          changed = true;
        } else {
          ++it;
        }
      }
    }
  }

  // Keys.
  if (auto it = doc.find("keys"); it != doc.end()) {
    if (!it->is_object()) {
      problem("\"keys\" must be an object, got " + ShowValue(*it));
    } else {
      for (auto k = it->begin(); k != it->end(); ++k) {
        const std::string& key = k.key();
        const json& v = k.value();
        auto bad = [&](const std::string& why) { problem("key \"" + key + "\": " + why); };
        if (key.empty()) {
          bad("an empty key");
          continue;
        }
        if (!v.is_object()) {
          bad("expected an object, got " + ShowValue(v));
          continue;
        }
        AssetEntry e;
        e.key = key;
        auto str = [&](const char* field, std::string& out) {
          auto f = v.find(field);
          if (f == v.end() || !f->is_string() || f->get<std::string>().empty()) {
            bad(std::string("\"") + field + "\" must be a non-empty string, got " +
                (f == v.end() ? std::string("nothing") : ShowValue(*f)));
            return false;
          }
          out = f->get<std::string>();
          return true;
        };
        // The first bad field ends the checks, so a key gets one message even when several fields
        // are wrong.
        if (!str("type", e.type) || !str("file", e.file) || !str("package", e.package)) continue;
        // packages_ is final by now, so keys of a package dropped above are dropped here as well.
        if (!cat.packages_.count(e.package)) {
          bad("unknown package \"" + e.package + "\"");
          continue;
        }
        cat.assets_.emplace(key, std::move(e));
      }
    }
  }

  // Labels.
  if (auto it = doc.find("labels"); it != doc.end()) {
    if (!it->is_object()) {
      problem("\"labels\" must be an object, got " + ShowValue(*it));
    } else {
      for (auto l = it->begin(); l != it->end(); ++l) {
        const std::string& label = l.key();
        // Keys and labels share one namespace for callers. Skipping the label here means a name is
        // never in both tables.
        if (cat.assets_.count(label)) {
          problem("label \"" + label + "\": a key of that name exists; the key is used");
          continue;
        }
        if (!l.value().is_array()) {
          problem("label \"" + label + "\": expected an array of keys, got " + ShowValue(l.value()));
          continue;
        }
        std::vector<std::string> keys;
        for (const json& k : l.value()) {
          // Only asset keys count, so a label cannot contain another label. Unknown members are
          // left out one by one, and a label that loses them all is still stored, with an empty
          // list.
          if (!k.is_string() || !cat.assets_.count(k.get<std::string>())) {
            problem("label \"" + label + "\": " + ShowValue(k) + " is not a known key; left out of the label");
            continue;
          }
          keys.push_back(k.get<std::string>());
        }
        cat.labels_.emplace(label, std::move(keys));
      }
    }
  }
  return cat;
}

std::optional<Catalog> Catalog::Load(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = file.string() + ": the catalogue cannot be read";
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  // Drops a UTF-8 byte order mark, so positions in syntax errors are counted from the first real
  // character.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  auto cat = Parse(text, file.filename().string(), error);
  if (cat && !cat->remote_store_.empty() && !IsRemoteAddress(cat->remote_store_)) {
    std::filesystem::path loc(cat->remote_store_);
    // With the catalogue at /data/catalog.json, "packages" becomes /data/packages and "../store"
    // becomes /store. The result is worked out from the text alone, without looking at the disk.
    if (loc.is_relative()) loc = file.parent_path() / loc;
    cat->remote_location_ = loc.lexically_normal().string();
  }
  return cat;
}

const AssetEntry* Catalog::FindAsset(std::string_view key) const {
  auto it = assets_.find(key);
  return it == assets_.end() ? nullptr : &it->second;
}

const PackageInfo* Catalog::FindPackage(std::string_view name) const {
  auto it = packages_.find(name);
  return it == packages_.end() ? nullptr : &it->second;
}

bool Catalog::Has(std::string_view key) const { return assets_.count(key) || labels_.count(key); }

// An empty list and nothing mean different things: the first is a known label without assets, the
// second an unknown key. A key repeated in a label is repeated in the result.
std::optional<std::vector<const AssetEntry*>> Catalog::Expand(std::string_view key) const {
  if (auto a = FindAsset(key)) return std::vector<const AssetEntry*>{a};
  auto it = labels_.find(key);
  if (it == labels_.end()) return std::nullopt;
  std::vector<const AssetEntry*> out;
  for (const auto& k : it->second)
    if (auto a = FindAsset(k)) out.push_back(a);
  return out;
}

// Walks the dependencies depth first and appends a package only after everything it needs. If
// lobby needs common and ui, and ui needs common, out becomes common, ui, lobby. path holds the
// chain being walked, which is how a loop is told apart from a shared dependency.
bool Catalog::AddPackageWithDeps(const PackageInfo& p, std::vector<const PackageInfo*>& out,
                                 std::vector<std::string>& path, std::string* error) const {
  // Compares addresses, not names, so the pointers already in out must come from this same
  // catalogue.
  if (std::find(out.begin(), out.end(), &p) != out.end()) return true;
  if (std::find(path.begin(), path.end(), p.name) != path.end()) {
    if (error) *error = "package \"" + p.name + "\": its dependencies lead back to it";
    return false;
  }
  path.push_back(p.name);
  for (const auto& d : p.dependencies) {
    const PackageInfo* dep = FindPackage(d);
    if (!dep) {
      if (error) *error = "package \"" + p.name + "\": unknown dependency \"" + d + "\"";
      return false;
    }
    if (!AddPackageWithDeps(*dep, out, path, error)) return false;
  }
  // Taken off once its dependencies are done, so another branch may reach this package again
  // without being mistaken for a loop.
  path.pop_back();
  out.push_back(&p);
  return true;
}

// Adds to out without clearing it: packages already there are treated as done and not repeated.
// After a false return, out may still hold packages added before the failure, so it is not a
// complete list. No keys gives true and leaves out as it was.
bool Catalog::PackagesFor(const std::vector<std::string>& keys, std::vector<const PackageInfo*>& out,
                          std::string* error) const {
  for (const auto& key : keys) {
    auto entries = Expand(key);
    if (!entries) {
      if (error) *error = "unknown key \"" + key + "\"";
      return false;
    }
    for (const AssetEntry* e : *entries) {
      const PackageInfo* p = FindPackage(e->package);
      if (!p) {
        if (error) *error = "key \"" + key + "\": unknown package \"" + e->package + "\"";
        return false;
      }
      std::vector<std::string> path;
      if (!AddPackageWithDeps(*p, out, path, error)) return false;
    }
  }
  return true;
}

std::vector<std::string> Catalog::Keys() const {
  std::vector<std::string> out;
  out.reserve(assets_.size());
  for (const auto& [k, v] : assets_) out.push_back(k);
  return out;
}

}  // namespace engine::packages
