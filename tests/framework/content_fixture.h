#pragma once
// Common ground of the content, scene-loading and loading-screen tests: the framework fixture
// plus the interface and content types, a package system over the test store in
// tests/framework/data/pkgstore (built-in keys read from the shipped assets) with a fresh cache
// folder, and every process-wide list of those parts emptied before and after each test.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/packages/content_packages.h"
#include "engine/scene_data.h"
#include "engine/ui/ui_types.h"
#include "framework/assets/assets_manager.h"
#include "framework/assets/content_types.h"
#include "framework/flow/boot_settings.h"
#include "framework/flow/loading_control.h"
#include "framework/flow/scene_loading.h"
#include "framework_fixture.h"
#include "support/bus_recorder.h"

namespace contenttest {

namespace fs = std::filesystem;

/// The test store's folder.
inline fs::path StoreDir() { return fs::path(VAREMO_TEST_DATA_DIR) / "pkgstore"; }

using testsupport::BusRecorder;

class ContentTest : public FrameworkTest {
 protected:
  ContentTest() {
    static std::atomic<int> counter{0};
    cache_ = fs::temp_directory_path() /
             ("varemo-content-test-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
              "-" + std::to_string(counter++));
    RegisterEngineUiTypes();
    RegisterContentTypes();
    ResetStatics();
    engine::SceneData::ClearCache();
    engine::packages::PackagesConfig config;
    config.catalog = StoreDir() / "catalog.json";
    config.cacheRoot = cache_;
    config.chunkBytes = 512;
    engine::packages::ContentPackages::SetDefault(engine::packages::ContentPackages::Open(config));
  }
  ~ContentTest() override {
    engine::packages::ContentPackages::SetDefault(nullptr);
    ResetStatics();
    std::error_code ec;
    fs::remove_all(cache_, ec);
  }
  static void ResetStatics() {
    AssetsManager::ResetForTests();
    LoadSceneHelper::ResetForTests();
    LoadingControl::ResetForTests();
    GlobalSetting::ResetForTests();
    SceneProgressComponentHelper::_currentPercent = 0.f;
  }

  engine::packages::ContentPackages& Packages() { return engine::packages::ContentPackages::Default(); }

  /// Ticks frames until `done` (at most `maxFrames`); returns whether it came.
  template <class F>
  bool TickUntil(F done, int maxFrames = 2000) {
    for (int i = 0; i < maxFrames && !done(); ++i) app.Tick();
    return done();
  }
  /// Ticks `seconds` of game time in frames of 1/60 s.
  void TickSeconds(double seconds) {
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) app.Tick();
  }
  /// A persistent host object with a scene loader on it.
  LoadSceneHelper* MakeLoaderHost() {
    auto* host = engine::GameObject::Create("LoadSceneHelper");
    engine::DontDestroyOnLoad(host);
    return host->AddComponent<LoadSceneHelper>();
  }
  bool SceneLoaded(const std::string& name) { return engine::World::Current().FindScene(name) != nullptr; }

  fs::path cache_;
};

}  // namespace contenttest
