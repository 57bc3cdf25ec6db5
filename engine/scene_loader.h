#pragma once
// Asynchronous scene loads and unloads, as operations that routines can wait for:
//   auto op = SceneLoader::LoadSceneAsync("Logo", LoadSceneMode::Additive);
//   op->allowSceneActivation = false;      // hold the new scene back
//   co_await WaitUntil{[&] { return op->Progress() >= 0.9f; }};
//   op->allowSceneActivation = true;       // it becomes active on a later frame
//   co_await op;                           // done: the scene is loaded and awake
// A load reads and parses its scene document on the next frame (progress 0.9), then waits for
// allowSceneActivation; once allowed, a later frame builds the scene (single mode first
// unloads every other scene but the persistent one), runs its awake handlers, and completes
// the operation with progress 1. A missing or broken document fails the operation with the
// reason. Unloads complete on a later frame too, and fail when the scene is not loaded.
//
// The built-in scene list is every scene document of the built-in resources ("Scenes/<name>").
#include <memory>
#include <string>
#include <string_view>

#include "engine/handle.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/world.h"

namespace engine {

/// A scene load in progress; it holds the scene once the load is done.
class SceneLoadOperation : public AsyncOperation {
 public:
  /// The name the scene gets.
  const std::string& SceneName() const { return name_; }
  /// Single or additive.
  LoadSceneMode Mode() const { return mode_; }
  /// The loaded scene once done (nullptr before, on failure, or once it was unloaded).
  Scene* GetScene() const { return scene_.Get(); }

 private:
  friend class SceneLoader;
  std::string name_;
  LoadSceneMode mode_ = LoadSceneMode::Single;
  Handle<Scene> scene_;
};

/// Loads and unloads scenes over frames (static; main thread only).
class SceneLoader {
 public:
  SceneLoader() = delete;

  /// Starts loading the scene `name` of the built-in scene list (see the header comment).
  static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name,
                                                            LoadSceneMode mode = LoadSceneMode::Single);
  /// Starts loading a parsed document as a scene named `name`, with the same held activation.
  static std::shared_ptr<SceneLoadOperation> LoadDocumentAsync(std::shared_ptr<const SceneDocument> document,
                                                               std::string name,
                                                               LoadSceneMode mode = LoadSceneMode::Single);
  /// Starts unloading the first loaded scene named `name`. When no such scene is loaded the
  /// operation comes back already failed (with an error line); otherwise it completes on a
  /// later frame.
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
  /// Starts unloading `scene` (same rules).
  static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);

  /// True when the built-in scene list holds `name`.
  static bool InSceneList(std::string_view name);
  /// True when a scene named `name` is loaded now.
  static bool IsLoaded(std::string_view name);
  /// Loads and unloads still waiting or building.
  static std::size_t PendingCount();

 private:
  static void StartLoad(const std::shared_ptr<SceneLoadOperation>& op, std::shared_ptr<const SceneDocument> document,
                        std::string documentPath);
};

}  // namespace engine
