#pragma once
// A temporary content-package layout for the package tests: a remote store folder, a cache
// folder, a built-in resources folder and a catalogue written from what a test adds. Each test
// gets fresh folders, removed afterwards, and an application on a manual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/packages/archive.h"
#include "engine/packages/content_packages.h"
#include "engine/packages/sha256.h"
#include "engine/resources.h"
#include "engine/scene_data.h"

namespace pkgtest {

namespace fs = std::filesystem;
using engine::packages::ContentPackages;
using engine::packages::PackageArchive;
using engine::packages::Sha256;

inline void WriteFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PackagesTest : public ::testing::Test {
 protected:
  PackagesTest() {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    root_ = fs::temp_directory_path() / ("varemo-pkgtest-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    store_ = root_ / "store";
    cache_ = root_ / "cache";
    builtin_ = root_ / "builtin";
    fs::create_directories(store_);
    fs::create_directories(builtin_);
    engine::Resources::SetRoot(builtin_);
    engine::SceneData::ClearCache();
    catalog_ = {{"packages", nlohmann::json::object()}, {"keys", nlohmann::json::object()}};
  }
  ~PackagesTest() override {
    packages_.reset();
    engine::SceneData::ClearCache();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  /// Builds a package file from `files`, puts it in the store and lists it in the catalogue.
  /// Returns the package file's bytes.
  std::string AddPackage(const std::string& name, const std::map<std::string, std::string>& files,
                         std::vector<std::string> deps = {}) {
    std::string bytes = PackageArchive::Build(name, files);
    WriteFile(store_ / (name + ".pkg"), bytes);
    catalog_["packages"][name] = {{"size", bytes.size()}, {"sha256", Sha256::Hex(bytes)}, {"dependencies", deps}};
    return bytes;
  }
  /// Lists a built-in package (its files live in the built-in resources folder).
  void AddBuiltin(const std::string& name, const std::map<std::string, std::string>& files) {
    for (const auto& [path, text] : files) WriteFile(builtin_ / path, text);
    catalog_["packages"][name] = {{"builtin", true}};
  }
  void AddKey(const std::string& key, const std::string& type, const std::string& file, const std::string& package) {
    catalog_["keys"][key] = {{"type", type}, {"file", file}, {"package", package}};
  }

  /// Writes the catalogue and opens a system on the store folder (or `remote`).
  ContentPackages& Open(std::string remote = {}, std::size_t chunk = 64) {
    WriteFile(root_ / "catalog.json", catalog_.dump(2));
    engine::packages::PackagesConfig config;
    config.catalog = root_ / "catalog.json";
    config.remoteStore = remote.empty() ? store_.string() : remote;
    config.cacheRoot = cache_;
    config.chunkBytes = chunk;
    packages_ = ContentPackages::Open(config);
    return *packages_;
  }

  /// Ticks frames until `op` is done (at most `maxFrames`); returns whether it finished.
  template <class Op>
  bool Finish(const std::shared_ptr<Op>& op, int maxFrames = 2000) {
    for (int i = 0; i < maxFrames && !op->IsDone(); ++i) app.Tick();
    return op->IsDone();
  }

  engine::ManualClock clock;
  engine::Application app{&clock};
  fs::path root_, store_, cache_, builtin_;
  nlohmann::json catalog_;
  std::unique_ptr<ContentPackages> packages_;
};

}  // namespace pkgtest
