/*
 * Runs scene loads and unloads as small jobs on one shared job list. A request creates an
 * operation, queues a job that holds it, and hands the operation back; the job returns false to be
 * run again and true when it has finished the operation. A load job reads the document on its
 * first run and builds the scene on a later one, once activation is allowed. An unload job finds
 * its scene again through a handle, because the scene may go away before the job runs.
 */
#include "engine/scene_loader.h"

#include "engine/log.h"
#include "engine/packages/frame_jobs.h"
#include "engine/resources.h"

namespace engine {
namespace {

// Created on first use. Loads, unloads and PendingCount share this one list.
packages::FrameJobs& Jobs() {
  static packages::FrameJobs jobs;
  return jobs;
}

// Progress of a load whose document is read and which waits for activation.
constexpr float kLoadedProgress = 0.9f;

// Fails without queueing a job, so the caller can see the failure as soon as the call returns.
std::shared_ptr<AsyncOperation> FailedNow(std::string why) {
  auto op = std::make_shared<AsyncOperation>();
  op->Complete(false, std::move(why));
  return op;
}

}  // namespace

std::shared_ptr<SceneLoadOperation> SceneLoader::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->name_ = std::string(name);
  op->mode_ = mode;
  // An empty name goes on with an empty path, so the job reports it and the caller still gets an
  // operation that fails later. "Lobby" becomes "Scenes/Lobby".
  StartLoad(op, nullptr, name.empty() ? std::string() : SceneData::ScenePath(name));
  return op;
}

std::shared_ptr<SceneLoadOperation> SceneLoader::LoadDocumentAsync(std::shared_ptr<const SceneDocument> document,
                                                                   std::string name, LoadSceneMode mode) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->name_ = std::move(name);
  op->mode_ = mode;
  if (!document) {
    log::Error("[SceneLoader] scene \"{}\": no document to load", op->name_);
    document = nullptr;
  }
  StartLoad(op, std::move(document), {});
  return op;
}

void SceneLoader::StartLoad(const std::shared_ptr<SceneLoadOperation>& op,
                            std::shared_ptr<const SceneDocument> document, std::string documentPath) {
  struct State {
    std::shared_ptr<SceneLoadOperation> op;
    std::shared_ptr<const SceneDocument> document;
    std::string path;
    bool read = false;
  };
  // The job's state sits behind a shared pointer so that it lasts from run to run. It also keeps
  // the operation alive when the caller drops theirs.
  auto st = std::make_shared<State>(State{op, std::move(document), std::move(documentPath)});
  Jobs().Add([st]() -> bool {
    SceneLoadOperation& op = *st->op;
    if (!st->read) {
      st->read = true;
      if (!st->document) {
        if (op.SceneName().empty()) {
          log::Error("[SceneLoader] cannot load a scene without a name");
          op.Complete(false, "a scene load needs a name");
          return true;
        }
        // With a name but no path, the load came from LoadDocumentAsync without a document. That
        // was logged there, so only the operation fails here.
        if (st->path.empty()) {
          op.Complete(false, "scene \"" + op.SceneName() + "\" has no document");
          return true;
        }
        bool missing = false;
        st->document = SceneData::LoadDocument(st->path, &missing);
        if (!st->document) {
          std::string why = missing ? "scene \"" + op.SceneName() + "\" is not in the scene list"
                                    : "scene \"" + op.SceneName() + "\" cannot be read (its document is broken)";
          log::Error("[SceneLoader] {}", why);
          op.Complete(false, why);
          return true;
        }
      }
      op.SetProgress(kLoadedProgress);
      return false;  // activation happens on a later frame at the earliest
    }
    // Read again on every run, so the caller can hold the scene back or release it at any time
    // before the build.
    if (!op.allowSceneActivation) return false;
    Scene* scene = SceneData::LoadScene(st->document, op.SceneName(), op.Mode());
    if (!scene) {
      op.Complete(false, "scene \"" + op.SceneName() + "\" could not be built");
      return true;
    }
    // Set before Complete, so that GetScene already answers when the operation reports it is done.
    op.scene_ = Handle<Scene>(scene);
    op.SetProgress(1.0f);
    op.Complete(true);
    return true;
  });
}

std::shared_ptr<AsyncOperation> SceneLoader::UnloadSceneAsync(std::string_view name) {
  Scene* scene = World::Exists() ? World::Current().FindScene(name) : nullptr;
  if (!scene) {
    std::string why = "scene \"" + std::string(name) + "\" is not loaded";
    log::Error("[SceneLoader] cannot unload: {}", why);
    return FailedNow(why);
  }
  return UnloadSceneAsync(scene);
}

std::shared_ptr<AsyncOperation> SceneLoader::UnloadSceneAsync(Scene* scene) {
  if (!scene || !Alive(scene) || !scene->IsLoaded()) {
    log::Error("[SceneLoader] cannot unload a scene that is not loaded");
    return FailedNow("the scene is not loaded");
  }
  if (World::Exists() && scene == World::Current().PersistentScene()) {
    log::Error("[SceneLoader] the scene of objects kept across loads cannot be unloaded");
    return FailedNow("the persistent scene cannot be unloaded");
  }
  auto op = std::make_shared<AsyncOperation>();
  // A handle and a copy of the name: the scene may be gone when the job runs, and the failure text
  // still needs its name.
  Handle<Scene> target(scene);
  std::string name = scene->Name();
  Jobs().Add([op, target, name]() -> bool {
    Scene* s = target.Get();
    if (!s || !s->IsLoaded()) {
      op->Complete(false, "scene \"" + name + "\" was unloaded before its unload ran");
      return true;
    }
    const bool ok = SceneData::UnloadScene(s);
    op->SetProgress(1.0f);
    op->Complete(ok, ok ? std::string() : "scene \"" + name + "\" could not be unloaded");
    return true;
  });
  return op;
}

bool SceneLoader::InSceneList(std::string_view name) {
  // Tests only that the resource exists; its document may still turn out to be broken.
  return !name.empty() && Resources::Exists(SceneData::ScenePath(name));
}

bool SceneLoader::IsLoaded(std::string_view name) {
  return World::Exists() && World::Current().FindScene(name) != nullptr;
}

std::size_t SceneLoader::PendingCount() { return Jobs().Count(); }

}  // namespace engine
