#pragma once
// The world: every loaded scene, the scene kept across loads, the per-frame component lists and
// the routine scheduler. One frame runs these phases in order (see docs/ARCHITECTURE.md):
//   Input -> Update (pending Start first) -> Routines (then tweens) -> LateUpdate -> Contacts
//   -> Animators -> EndOfFrame
// EndOfFrame resumes routines waiting for it, then destroys what was marked, then flushes the
// stored preferences. Lists are walked by index over what existed when the phase began; removal
// leaves a hole that is compacted afterwards, so changes during a walk are safe by construction.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "engine/tween.h"

namespace engine {

class GameObject;
class Component;
class ContactWorld2D;

enum class Phase { Input = 0, Update, Routines, LateUpdate, Contacts, Animators, EndOfFrame, Count };

/// A loaded scene: its name and root objects.
class Scene final : public Trackable {
 public:
  Scene(std::string name, int handle);
  ~Scene() override;
  const std::string& Name() const { return name_; }
  int HandleId() const { return handle_; }
  bool IsLoaded() const { return loaded_; }
  int RootCount() const { return static_cast<int>(roots_.size()); }
  GameObject* Root(int i) const { return roots_[i].get(); }
  std::vector<GameObject*> RootObjects() const;

 private:
  friend class World;
  friend class GameObject;
  friend class Transform;
  std::string name_;
  int handle_;
  bool loaded_ = true;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world of the running application (one at a time).
  static World& Current();
  static bool Exists();

  // ---- scenes ----
  /// Creates an empty loaded scene (the loader fills it).
  Scene* CreateScene(std::string name);
  Scene* ActiveScene() const;
  void SetActiveScene(Scene* scene);
  /// The scene of objects kept across loads.
  Scene* PersistentScene() const { return persistent_.get(); }
  /// Loaded scenes in load order (the persistent scene is not listed).
  std::vector<Scene*> LoadedScenes() const;
  Scene* FindScene(std::string_view name) const;
  /// Unloads a scene: its objects are destroyed at once (disable and destroy handlers run).
  bool UnloadScene(Scene* scene);
  void MoveToPersistent(GameObject* root);

  /// Pre-order over every object of the loaded scenes, then the persistent scene.
  void ForEachObject(const std::function<void(GameObject&)>& f, bool includeInactive = false);
  /// The first object, in the same order, for which `match` is true; the walk stops there.
  GameObject* FindFirstObject(const std::function<bool(GameObject&)>& match, bool includeInactive = false);
  /// How many objects the world-wide walks above have visited since the world was made: a test reads
  /// it around one action to see that the action does not search the whole world.
  uint64_t ObjectsVisited() const { return objects_visited_; }

  // ---- frame ----
  /// Adds a callback run at the start of a phase every frame (input pumping, network polling,
  /// package operations). Returns an id for RemoveHook.
  int AddHook(Phase phase, std::function<void()> fn);
  void RemoveHook(int id);
  /// Adds a hook like AddHook, owned by the returned connection: resetting or destroying it
  /// removes the hook (a hook removed while its phase runs is not called again, not even later in
  /// that phase); once this world is gone the connection does nothing.
  [[nodiscard]] ScopedConnection ConnectHook(Phase phase, std::function<void()> fn);

  /// Runs one frame's phases (time has been advanced by the caller).
  void RunFrame();
  /// Runs the application pause / focus / quit handlers on every live component.
  void BroadcastPause(bool paused);
  void BroadcastFocus(bool focused);
  void BroadcastQuit();
  /// Destroys every object now (shutdown and tests).
  void Clear();

  RoutineScheduler& Routines() { return routines_; }
  /// The 2D colliders and their contacts (engine/physics2d.h), made on first use.
  ContactWorld2D& Contacts2D();
  /// The running tweens, stepped right after the routines (engine/tween.h).
  TweenScheduler& Tweens() { return tweens_; }
  Phase CurrentPhase() const { return phase_; }
  int FrameIndex() const { return frame_; }

  // ---- internal to the object model ----
  void PlaceRoot(std::unique_ptr<GameObject> obj, Scene* scene);
  void MarkDestroy(GameObject* obj);
  void MarkDestroy(Component* c);
  void MarkDestroyAfter(GameObject* obj, float seconds);
  void ComponentAttached(Component* c);
  void Activate(GameObject& root);    // awake + enable for a subtree that became active
  void Deactivate(GameObject& root);  // disable + stop routines for a subtree that went inactive
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  bool AwakeSuspended() const { return suspend_awake_ > 0; }
  /// While suspended, new objects and components wait for ResumeAwake's pass (scene loading:
  /// every object exists and has its fields before the first awake handler runs).
  void SuspendAwake() { ++suspend_awake_; }
  void ResumeAwake(GameObject* root);
  void DestroyNow(GameObject* obj);

 private:
  void RunStarts();
  void RunList(std::vector<Component*>& list, int Component::*slot, void (World::*call)(Component*));
  void CallUpdate(Component* c);
  void CallLateUpdate(Component* c);
  void CallAnimator(Component* c);
  void CallStart(Component* c);
  void RunHooks(Phase p);
  void FlushDestroys();
  void DestroyComponentNow(Component* c);
  void Unlist(Component* c);
  void List(Component* c);
  static void Compact(std::vector<Component*>& list, int Component::*slot);

  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  Scene* active_ = nullptr;
  int next_scene_handle_ = 1;

  std::vector<Component*> starts_, updates_, lates_, animators_;
  std::vector<GameObject*> destroy_objects_;
  std::vector<Component*> destroy_components_;
  struct TimedDestroy {
    double at;
    Handle<GameObject> obj;
  };
  std::vector<TimedDestroy> timed_destroys_;
  struct Hook {
    int id;
    std::function<void()> fn;
  };
  std::vector<Hook> hooks_[static_cast<int>(Phase::Count)];
  int next_hook_ = 1;
  std::shared_ptr<const char> life_ = std::make_shared<const char>('\0');  // watched by hook connections
  RoutineScheduler routines_;
  std::unique_ptr<ContactWorld2D> contacts2d_;
  TweenScheduler tweens_;
  Phase phase_ = Phase::Input;
  int frame_ = 0;
  int suspend_awake_ = 0;
  uint64_t objects_visited_ = 0;
  bool walking_ = false;
};

}  // namespace engine
