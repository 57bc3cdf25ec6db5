#include "engine/world.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/physics2d.h"
#include "engine/time.h"

namespace engine {
namespace {
World* g_world = nullptr;
constexpr size_t kPrefetch = 64;  // how far ahead list walks fetch components (two lines each)
}  // namespace

Scene::Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}
Scene::~Scene() = default;

std::vector<GameObject*> Scene::RootObjects() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (auto& r : roots_) out.push_back(r.get());
  return out;
}

World::World() {
  if (g_world) log::Warning("[Engine] a second world replaces the first");
  g_world = this;
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", 0);
  active_ = CreateScene("Untitled");
}

World::~World() {
  Clear();
  if (g_world == this) g_world = nullptr;
}

World& World::Current() {
  if (!g_world) {
    log::Error("[Engine] no world exists; creating one");
    static World fallback;
  }
  return *g_world;
}

bool World::Exists() { return g_world != nullptr; }

ContactWorld2D& World::Contacts2D() {
  if (!contacts2d_) contacts2d_ = std::make_unique<ContactWorld2D>();
  return *contacts2d_;
}

Scene* World::CreateScene(std::string name) {
  scenes_.push_back(std::make_unique<Scene>(std::move(name), next_scene_handle_++));
  Scene* s = scenes_.back().get();
  if (!active_) active_ = s;
  return s;
}

Scene* World::ActiveScene() const { return active_; }

void World::SetActiveScene(Scene* scene) {
  if (scene && scene->loaded_) active_ = scene;
}

std::vector<Scene*> World::LoadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_)
    if (s->loaded_) out.push_back(s.get());
  return out;
}

Scene* World::FindScene(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->loaded_ && s->name_ == name) return s.get();
  return nullptr;
}

bool World::UnloadScene(Scene* scene) {
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == scene; });
  if (it == scenes_.end()) return false;
  scene->loaded_ = false;
  while (!scene->roots_.empty()) DestroyNow(scene->roots_.back().get());
  std::unique_ptr<Scene> owned = std::move(*it);
  scenes_.erase(it);
  if (active_ == scene) {
    active_ = nullptr;
    for (auto& s : scenes_)
      if (s->loaded_) {
        active_ = s.get();
        break;
      }
    if (!active_) active_ = CreateScene("Untitled");
  }
  return true;
}

void World::MoveToPersistent(GameObject* obj) {
  if (!obj) return;
  GameObject* root = obj;
  while (root->parent_) root = root->parent_;
  Scene* from = root->scene_;
  if (from == persistent_.get()) return;
  auto& roots = from->roots_;
  const size_t i = root->IndexIn(roots);
  if (i == roots.size()) return;
  std::unique_ptr<GameObject> owned = std::move(roots[i]);
  roots.erase(roots.begin() + static_cast<std::ptrdiff_t>(i));
  owned->ForEachInTree([&](GameObject& o) { o.scene_ = persistent_.get(); });
  root->sibling_hint_ = persistent_->roots_.size();
  persistent_->roots_.push_back(std::move(owned));
}

void World::ForEachObject(const std::function<void(GameObject&)>& f, bool includeInactive) {
  auto visit = [&](GameObject& o) {
    ++objects_visited_;
    f(o);
  };
  auto walk = [&](Scene* s) {
    for (size_t i = 0; i < s->roots_.size(); ++i) s->roots_[i]->ForEachInTree(visit, includeInactive);
  };
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i]->loaded_) walk(scenes_[i].get());
  walk(persistent_.get());
}

namespace {
// Pre-order search of one tree that stops at the first match.
GameObject* FindInTree(GameObject& o, const std::function<bool(GameObject&)>& match, bool includeInactive,
                       uint64_t& visited) {
  if (!includeInactive && !o.ActiveInHierarchy()) return nullptr;
  ++visited;
  if (match(o)) return &o;
  for (int i = 0; i < o.ChildCount(); ++i)
    if (GameObject* found = FindInTree(*o.Child(i), match, includeInactive, visited)) return found;
  return nullptr;
}
}  // namespace

GameObject* World::FindFirstObject(const std::function<bool(GameObject&)>& match, bool includeInactive) {
  auto walk = [&](Scene* s) -> GameObject* {
    for (size_t i = 0; i < s->roots_.size(); ++i)
      if (GameObject* found = FindInTree(*s->roots_[i], match, includeInactive, objects_visited_)) return found;
    return nullptr;
  };
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i]->loaded_)
      if (GameObject* found = walk(scenes_[i].get())) return found;
  return walk(persistent_.get());
}

int World::AddHook(Phase phase, std::function<void()> fn) {
  int id = next_hook_++;
  hooks_[static_cast<int>(phase)].push_back({id, std::move(fn)});
  return id;
}

void World::RemoveHook(int id) {
  for (auto& list : hooks_)
    for (auto& h : list)
      if (h.id == id) h.fn = nullptr;
}

ScopedConnection World::ConnectHook(Phase phase, std::function<void()> fn) {
  const int id = AddHook(phase, std::move(fn));
  return ScopedConnection(life_, [this, id] { RemoveHook(id); });
}

void World::RunHooks(Phase p) {
  auto& list = hooks_[static_cast<int>(p)];
  const size_t n = list.size();
  for (size_t i = 0; i < n && i < list.size(); ++i)
    if (list[i].fn) {
      auto fn = list[i].fn;  // a hook may remove itself
      fn();
    }
  list.erase(std::remove_if(list.begin(), list.end(), [](const Hook& h) { return !h.fn; }), list.end());
}

// ---- component lists -------------------------------------------------------------------

void World::List(Component* c) {
  if (!c->started_ && c->start_slot_ < 0) {
    c->start_slot_ = static_cast<int>(starts_.size());
    starts_.push_back(c);
  }
  if (c->wants_update_ && c->update_slot_ < 0) {
    c->update_slot_ = static_cast<int>(updates_.size());
    updates_.push_back(c);
  }
  if (c->wants_late_update_ && c->late_slot_ < 0) {
    c->late_slot_ = static_cast<int>(lates_.size());
    lates_.push_back(c);
  }
  if (c->wants_animator_ && c->anim_slot_ < 0) {
    c->anim_slot_ = static_cast<int>(animators_.size());
    animators_.push_back(c);
  }
}

void World::Unlist(Component* c) {
  auto drop = [](std::vector<Component*>& list, int& slot) {
    if (slot >= 0 && slot < static_cast<int>(list.size())) list[slot] = nullptr;
    slot = -1;
  };
  drop(starts_, c->start_slot_);
  drop(updates_, c->update_slot_);
  drop(lates_, c->late_slot_);
  drop(animators_, c->anim_slot_);
}

void World::Compact(std::vector<Component*>& list, int Component::*slot) {
  size_t w = 0;
  for (size_t r = 0; r < list.size(); ++r) {
    if (!list[r]) continue;
    list[w] = list[r];
    list[w]->*slot = static_cast<int>(w);
    ++w;
  }
  list.resize(w);
}

void World::RunList(std::vector<Component*>& list, int Component::*slot, void (World::*call)(Component*)) {
  const size_t n = list.size();
  bool holes = false;
  for (size_t i = 0; i < n; ++i) {
    // Components live apart in memory: fetch a few ahead so a long list does not wait on each.
    if (i + kPrefetch < list.size())
      if (const char* ahead = reinterpret_cast<const char*>(list[i + kPrefetch])) {
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + 64);
      }
    Component* c = list[i];
    if (!c) {
      holes = true;
      continue;
    }
    (this->*call)(c);
  }
  if (holes || n != list.size() || std::find(list.begin(), list.end(), nullptr) != list.end()) Compact(list, slot);
}

void World::CallUpdate(Component* c) {
  if (!c->enabled_ || !c->started_) return;
  // A type without its own handler clears the flag in the base one; it leaves the list at its
  // next turn, so nothing reads the component after a call that may have destroyed it.
  if (!c->wants_update_) {
    updates_[c->update_slot_] = nullptr;
    c->update_slot_ = -1;
    return;
  }
  c->Update();
}

void World::CallLateUpdate(Component* c) {
  if (!c->enabled_ || !c->started_) return;
  // A type without its own handler clears the flag in the base one; it leaves the list at its
  // next turn, so nothing reads the component after a call that may have destroyed it.
  if (!c->wants_late_update_) {
    lates_[c->late_slot_] = nullptr;
    c->late_slot_ = -1;
    return;
  }
  c->LateUpdate();
}

void World::CallAnimator(Component* c) {
  if (!c->enabled_ || !c->started_) return;
  // A type without its own handler clears the flag in the base one; it leaves the list at its
  // next turn, so nothing reads the component after a call that may have destroyed it.
  if (!c->wants_animator_) {
    animators_[c->anim_slot_] = nullptr;
    c->anim_slot_ = -1;
    return;
  }
  c->AnimatorUpdate();
}

void World::CallStart(Component* c) {
  if (!c->enabled_ || c->started_) return;
  starts_[c->start_slot_] = nullptr;
  c->start_slot_ = -1;
  c->started_ = true;
  c->Start();
}

void World::RunStarts() {
  // Components listed while starts run (made by a Start) start in the same pass.
  for (size_t i = 0; i < starts_.size(); ++i)
    if (Component* c = starts_[i]) CallStart(c);
  Compact(starts_, &Component::start_slot_);
}

void World::RunFrame() {
  ++frame_;
  walking_ = true;
  phase_ = Phase::Input;
  RunHooks(Phase::Input);

  phase_ = Phase::Update;
  RunHooks(Phase::Update);
  RunStarts();
  RunList(updates_, &Component::update_slot_, &World::CallUpdate);

  phase_ = Phase::Routines;
  RunHooks(Phase::Routines);
  routines_.Step(false);
  tweens_.Step(frame_);

  phase_ = Phase::LateUpdate;
  RunHooks(Phase::LateUpdate);
  RunList(lates_, &Component::late_slot_, &World::CallLateUpdate);

  phase_ = Phase::Contacts;
  RunHooks(Phase::Contacts);
  if (contacts2d_) contacts2d_->Step();

  phase_ = Phase::Animators;
  RunHooks(Phase::Animators);
  RunList(animators_, &Component::anim_slot_, &World::CallAnimator);

  phase_ = Phase::EndOfFrame;
  routines_.Step(true);
  FlushDestroys();
  RunHooks(Phase::EndOfFrame);
  walking_ = false;
}

// ---- activation ------------------------------------------------------------------------

void World::ComponentAttached(Component* c) {
  if (suspend_awake_ > 0) return;
  if (c->owner_->active_in_hierarchy_) {
    c->awoken_ = true;
    c->Awake();
    if (c->destroyed_ || !c->IsAlive()) return;
    if (c->enabled_ && c->owner_->active_in_hierarchy_) EnableComponent(c);
  }
}

void World::EnableComponent(Component* c) {
  if (c->enabled_called_ || c->destroyed_) return;
  c->enabled_called_ = true;
  List(c);
  c->OnEnable();
}

void World::DisableComponent(Component* c) {
  if (!c->enabled_called_) return;
  c->enabled_called_ = false;
  Unlist(c);
  c->OnDisable();
}

void World::Activate(GameObject& root) {
  if (suspend_awake_ > 0) return;
  std::vector<Handle<Component>> todo;
  root.ForEachInTree(
      [&](GameObject& o) {
        for (auto& c : o.components_) todo.emplace_back(c.get());
      },
      false);
  for (auto& h : todo) {
    Component* c = h.Get();
    if (!c || c->destroyed_ || !c->owner_->active_in_hierarchy_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
      if (!h) continue;
    }
    if (c->enabled_ && c->owner_->active_in_hierarchy_) EnableComponent(c);
  }
}

void World::Deactivate(GameObject& root) {
  std::vector<Handle<Component>> todo;
  root.ForEachInTree(
      [&](GameObject& o) {
        if (o.active_in_hierarchy_) return;
        for (auto& c : o.components_) todo.emplace_back(c.get());
      },
      true);
  for (auto& h : todo) {
    Component* c = h.Get();
    if (!c) continue;
    routines_.StopAll(c);
    DisableComponent(c);
  }
}

void World::ResumeAwake(GameObject* root) {
  if (suspend_awake_ > 0) --suspend_awake_;
  if (suspend_awake_ == 0 && root && root->active_in_hierarchy_) Activate(*root);
}

void World::PlaceRoot(std::unique_ptr<GameObject> obj, Scene* scene) {
  if (!scene) scene = active_;
  GameObject* raw = obj.get();
  raw->ForEachInTree([&](GameObject& o) { o.scene_ = scene; });
  raw->sibling_hint_ = scene->roots_.size();
  scene->roots_.push_back(std::move(obj));
  raw->RefreshHierarchyActive(true);
}

// ---- destruction -----------------------------------------------------------------------

void World::MarkDestroy(GameObject* obj) {
  if (!obj || obj->pending_destroy_) return;
  obj->pending_destroy_ = true;
  destroy_objects_.push_back(obj);
}

void World::MarkDestroy(Component* c) {
  if (!c || c->destroyed_) return;
  destroy_components_.push_back(c);
}

void World::MarkDestroyAfter(GameObject* obj, float seconds) {
  timed_destroys_.push_back({Time::time + std::max(0.f, seconds), Handle<GameObject>(obj)});
}

void World::FlushDestroys() {
  if (!timed_destroys_.empty()) {
    auto due = std::partition(timed_destroys_.begin(), timed_destroys_.end(),
                              [](const TimedDestroy& t) { return t.obj && t.at > Time::time; });
    for (auto it = due; it != timed_destroys_.end(); ++it)
      if (GameObject* o = it->obj.Get()) MarkDestroy(o);
    timed_destroys_.erase(due, timed_destroys_.end());
  }
  while (!destroy_objects_.empty() || !destroy_components_.empty()) {
    auto comps = std::move(destroy_components_);
    destroy_components_.clear();
    std::vector<Handle<Component>> ch(comps.begin(), comps.end());
    for (auto& h : ch)
      if (Component* c = h.Get()) DestroyComponentNow(c);
    auto objs = std::move(destroy_objects_);
    destroy_objects_.clear();
    std::vector<Handle<GameObject>> oh(objs.begin(), objs.end());
    for (auto& h : oh)
      if (GameObject* o = h.Get()) DestroyNow(o);
  }
}

void World::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  GameObject::BumpStructureVersion();
  routines_.StopAll(c);
  DisableComponent(c);
  c->destroyed_ = true;
  ++c->owner_->components_version_;
  Unlist(c);
  if (c->awoken_) c->OnDestroy();
  c->MarkDead();
  GameObject* o = c->owner_;
  auto& list = o->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
  if (it != list.end()) {
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
  }
}

void World::DestroyNow(GameObject* obj) {
  // Children first go inactive with the parent: disable handlers for the whole subtree, then
  // destroy handlers, then the memory.
  std::vector<GameObject*> tree;
  obj->ForEachInTree([&](GameObject& o) { tree.push_back(&o); });
  for (GameObject* o : tree) o->pending_destroy_ = true;
  GameObject::BumpStructureVersion();
  for (GameObject* o : tree)
    for (auto& c : o->components_) {
      routines_.StopAll(c.get());
      DisableComponent(c.get());
    }
  for (GameObject* o : tree)
    for (auto& c : o->components_) {
      if (c->destroyed_) continue;
      c->destroyed_ = true;
      ++o->components_version_;
      GameObject::BumpStructureVersion();
      Unlist(c.get());
      if (c->awoken_) c->OnDestroy();
      c->MarkDead();
    }
  for (GameObject* o : tree) o->MarkDead();
  // Detach from the parent or the scene and free.
  std::unique_ptr<GameObject> owned;
  auto* list = obj->parent_ ? &obj->parent_->children_ : obj->scene_ ? &obj->scene_->roots_ : nullptr;
  if (list) {
    const size_t i = obj->IndexIn(*list);
    if (i < list->size()) {
      owned = std::move((*list)[i]);
      list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void World::BroadcastPause(bool paused) {
  std::vector<Handle<Component>> all;
  ForEachObject([&](GameObject& o) {
    for (auto& c : o.components_) all.emplace_back(c.get());
  });
  for (auto& h : all)
    if (Component* c = h.Get(); c && c->IsActiveAndEnabled()) c->OnApplicationPause(paused);
}

void World::BroadcastFocus(bool focused) {
  std::vector<Handle<Component>> all;
  ForEachObject([&](GameObject& o) {
    for (auto& c : o.components_) all.emplace_back(c.get());
  });
  for (auto& h : all)
    if (Component* c = h.Get(); c && c->IsActiveAndEnabled()) c->OnApplicationFocus(focused);
}

void World::BroadcastQuit() {
  std::vector<Handle<Component>> all;
  ForEachObject([&](GameObject& o) {
    for (auto& c : o.components_) all.emplace_back(c.get());
  });
  for (auto& h : all)
    if (Component* c = h.Get(); c && c->IsActiveAndEnabled()) c->OnApplicationQuit();
}

void World::Clear() {
  routines_.Clear();
  tweens_.Clear();
  for (auto& s : scenes_) {
    s->loaded_ = false;
    while (!s->roots_.empty()) DestroyNow(s->roots_.back().get());
  }
  while (!persistent_->roots_.empty()) DestroyNow(persistent_->roots_.back().get());
  scenes_.clear();
  active_ = nullptr;
  starts_.clear();
  updates_.clear();
  lates_.clear();
  animators_.clear();
  destroy_objects_.clear();
  destroy_components_.clear();
  timed_destroys_.clear();
  if (g_world == this) active_ = CreateScene("Untitled");
}

}  // namespace engine
