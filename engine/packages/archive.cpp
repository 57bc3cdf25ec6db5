/*
 * Converts between a package's JSON document and a map from path to text, which File searches.
 * Build stores every text as a JSON string, so Parse gives it back unchanged.
 */
#include "engine/packages/archive.h"

#include <nlohmann/json.hpp>

namespace engine::packages {

std::optional<PackageArchive> PackageArchive::Parse(std::string_view bytes, std::string_view packageName,
                                                    std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<PackageArchive> {
    if (error) *error = "package \"" + std::string(packageName) + "\": " + why;
    return std::nullopt;
  };
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    return fail(std::string("not a package file: ") + e.what());
  }
  // Valid JSON such as [] or 5 is turned away here, before the lookup by member name that follows.
  if (!doc.is_object()) return fail("not a package file: expected a JSON object");
  auto files = doc.find("files");
  if (files == doc.end() || !files->is_object()) return fail("not a package file: no \"files\" object");
  PackageArchive out;
  for (auto it = files->begin(); it != files->end(); ++it) {
    // dump() writes compact JSON with sorted member names, so a file given as {"b": 1, "a": 2}
    // reads back as {"a":2,"b":1}.
    if (it.value().is_string()) out.files_.emplace(it.key(), it.value().get<std::string>());
    else out.files_.emplace(it.key(), it.value().dump());
  }
  return out;
}

std::string PackageArchive::Build(std::string_view packageName, const std::map<std::string, std::string>& files) {
  nlohmann::json doc = nlohmann::json::object();
  doc["package"] = std::string(packageName);
  // Created as an object rather than null, so an empty map gives "files": {}, which Parse accepts.
  nlohmann::json f = nlohmann::json::object();
  for (const auto& [path, text] : files) f[path] = text;
  doc["files"] = std::move(f);
  return doc.dump(1) + "\n";
}

const std::string* PackageArchive::File(std::string_view path) const {
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : &it->second;
}

}  // namespace engine::packages
