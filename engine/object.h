#pragma once
// The scene object model: named objects in a hierarchy, each with a transform and an ordered
// list of components. Objects belong to a scene (or to the scene kept across loads); the world
// owns every scene. Destroying is deferred to the end of the frame; every stored reference is a
// Handle that reads as empty once the target is gone.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "engine/trackable.h"

namespace engine {

class Collider2D;
class Component;
class GameObject;
class Scene;
class World;
class Fields;

/// Extra layout data of interface objects (anchored inside the parent rect).
struct RectData {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100.f, 100.f};
  Vec2 pivot{0.5f, 0.5f};
};

namespace ui {
class RectTransformUtility;
struct LayoutAccess;
}  // namespace ui

/// Position, rotation and scale of an object relative to its parent; interface objects also
/// carry rect data. World values are derived from the parent chain on request and cached: each
/// transform keeps its world pose with the local values and the parent pose it was built from,
/// and a read rebuilds only what changed (a local value, a parent's pose, the parent itself), so
/// a change or a re-parent reaches the whole subtree below without any walk at write time.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  GameObject& gameObject() const { return *owner_; }
  Transform* Parent() const;
  int ChildCount() const;
  Transform* GetChild(int index) const;
  /// First direct child with this name, or "a/b" path below this object.
  Transform* Find(std::string_view path) const;

  Vec3 localPosition{};
  Quat localRotation{};
  Vec3 localScale{1, 1, 1};

  Vec3 Position() const;
  void SetPosition(Vec3 world);
  Quat Rotation() const;
  void SetRotation(Quat world);
  /// The world position and rotation from one walk up the hierarchy.
  void GetPositionAndRotation(Vec3& position, Quat& rotation) const;
  /// The world position and the world images of the local x and y axes (rotation and scale
  /// applied), from one walk up the hierarchy.
  void GetWorldAxes(Vec3& origin, Vec3& axisX, Vec3& axisY) const;
  Vec3 LossyScale() const;
  Vec3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 e) { localRotation = Quat::Euler(e); }
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 Up() const { return Rotation() * Vec3{0, 1, 0}; }
  Vec3 Right() const { return Rotation() * Vec3{1, 0, 0}; }
  Vec3 Forward() const { return Rotation() * Vec3{0, 0, 1}; }

  /// Re-parents under `parent` (nullptr: a root of the object's scene). With keepWorld the world
  /// pose stays, otherwise the local values stay.
  void SetParent(Transform* parent, bool keepWorld = true);
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  /// Rect data; present on interface objects (scene "rect" entry or EnsureRect()).
  bool IsRect() const { return rect_ != nullptr; }
  RectData& Rect() {
    EnsureRect();
    return rect_->data;
  }
  const RectData* RectOrNull() const { return rect_ ? &rect_->data : nullptr; }
  void EnsureRect() {
    if (!rect_) rect_ = std::make_unique<RectState>();
  }

 private:
  friend class ui::RectTransformUtility;
  friend struct ui::LayoutAccess;

  // The world pose and what it was built from.
  struct Pose {
    float linear[9];  // world matrix without the translation, column-major
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    Vec3 fromPosition;
    Quat fromRotation;
    Vec3 fromScale;
    const Transform* fromParent = nullptr;
    uint64_t fromParentStamp = 0;
    uint64_t stamp = 0;  // unique per build; 0: never built
  };
  // Rect data with what the interface layout last saw of it (engine/ui/rect_transform.cpp).
  struct RectState {
    RectData data;
    Vec2 seenAnchored, seenLocal, seenReference;
    bool seen = false;
  };
  const Pose& WorldPose() const;

  GameObject* owner_;
  std::unique_ptr<RectState> rect_;
  mutable Pose pose_;
  // The root canvas on this object as last found, valid while the object structure version
  // stays (engine/ui/rect_transform.cpp).
  mutable uint64_t canvas_version_ = 0;
  mutable Component* root_canvas_ = nullptr;
};

/// A named object of a scene with its transform, children and components.
class GameObject final : public Trackable {
 public:
  /// A detached object; use Create (or the scene loader) to place one in the world.
  explicit GameObject(std::string name = "New Game Object");
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  /// Creates a root object in the active scene and returns it (owned by the scene).
  static GameObject* Create(std::string name = "New Game Object", Transform* parent = nullptr);

  /// A number that changes whenever a component is added, enabled, disabled or destroyed, or an
  /// object moves in the hierarchy: caches of component look-ups compare it to stay right.
  static uint64_t StructureVersion() { return structure_version_; }
  /// Marks a change that component look-up caches must notice.
  static void BumpStructureVersion() { ++structure_version_; }
  /// A number that changes whenever a component is added to or destroyed on this object alone:
  /// a cached `GetComponent` of this object compares it to stay right.
  uint64_t ComponentsVersion() const { return components_version_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int Layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const { return scene_; }

  bool ActiveSelf() const { return active_self_; }
  bool ActiveInHierarchy() const { return active_in_hierarchy_; }
  /// Activates or deactivates; enable and disable handlers run at once for the subtree, and
  /// deactivation stops every routine of the subtree's components.
  void SetActive(bool value);

  /// Adds a component; its awake and enable handlers run at once when the object is active.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  /// Adds a component made elsewhere (the type registry).
  Component* AddComponentRaw(std::unique_ptr<Component> c) { return Attach(std::move(c)); }

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  /// Depth-first over this object and its descendants (this first).
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  /// This object, then its parents upward.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  bool IsPendingDestroy() const { return pending_destroy_; }
  /// The data this object was built from (set by the scene and template loader; used to clone).
  const std::shared_ptr<const void>& SourceData() const { return source_data_; }
  void SetSourceData(std::shared_ptr<const void> d) { source_data_ = std::move(d); }
  GameObject* Parent() const { return parent_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  GameObject* Child(int i) const { return (i >= 0 && i < ChildCount()) ? children_[i].get() : nullptr; }
  /// Pre-order walk of this object and every descendant.
  template <class F>
  void ForEachInTree(F&& f, bool includeInactive = true);

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  Component* Attach(std::unique_ptr<Component> c);
  void RefreshHierarchyActive(bool parentActive);
  /// This object's index in `list` (its parent's children or its scene's roots), or the list's
  /// size. Starts at the index it was last found at, so removals from a long list stay cheap.
  size_t IndexIn(const std::vector<std::unique_ptr<GameObject>>& list) const;

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;  // set when placed in the world
  bool pending_destroy_ = false;
  mutable size_t sibling_hint_ = 0;
  Transform transform_;
  Scene* scene_ = nullptr;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  uint64_t components_version_ = 0;
  std::shared_ptr<const void> source_data_;
  static inline uint64_t structure_version_ = 1;
};

/// Base of every component. Lifecycle handlers are called by the world in the documented frame
/// order; Update and LateUpdate are opt-in (a type that does not override them costs nothing).
class Component : public Trackable {
 public:
  Component() = default;
  ~Component() override;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const { return owner_->transform(); }
  const std::string& name() const { return owner_->Name(); }

  bool Enabled() const { return enabled_; }
  /// Enables or disables this component alone (its routines keep running, as the platform does).
  void SetEnabled(bool value);
  bool IsActiveAndEnabled() const { return enabled_ && owner_ && owner_->ActiveInHierarchy(); }

  template <class T>
  T* GetComponent() const {
    return owner_->GetComponent<T>();
  }
  template <class T>
  T* GetComponentInChildren(bool inactive = false) const {
    return owner_->GetComponentInChildren<T>(inactive);
  }
  template <class T>
  T* GetComponentInParent(bool inactive = false) const {
    return owner_->GetComponentInParent<T>(inactive);
  }

  /// Starts a routine hosted by this component: its first step runs inside this call. A routine
  /// dies when this component's object is deactivated or destroyed. An inactive host logs a
  /// warning and starts nothing.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(const RoutineHandle& handle);
  void StopAllCoroutines();

  /// The registered type name (or the C++ type name when unregistered).
  std::string TypeName() const;

  /// Reads serialised fields from scene or template data (types with fields override it).
  virtual void ReadFields(Fields& fields);

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() { wants_update_ = false; }
  virtual void LateUpdate() { wants_late_update_ = false; }
  /// Stepped in the animator phase of the frame (animation state machines).
  virtual void AnimatorUpdate() { wants_animator_ = false; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}
  /// 2D contact handlers (engine/physics2d.h), called in the contacts phase on every enabled
  /// component of a collider's object: trigger pairs (one side or both a trigger) and solid
  /// pairs; `other` is the collider on the other side.
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
  virtual void OnCollisionEnter2D(Collider2D& /*other*/) {}
  virtual void OnCollisionStay2D(Collider2D& /*other*/) {}
  virtual void OnCollisionExit2D(Collider2D& /*other*/) {}

 private:
  friend class World;
  friend class GameObject;
  friend class ContactWorld2D;
  friend class RoutineScheduler;
  GameObject* owner_ = nullptr;
  RoutineState* routines_ = nullptr;  // the routines this component hosts (RoutineScheduler)
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabled_called_ = false;  // OnEnable ran without a matching OnDisable
  bool destroyed_ = false;
  bool wants_update_ = true;
  bool wants_late_update_ = true;
  bool wants_animator_ = true;
  int update_slot_ = -1;
  int late_slot_ = -1;
  int anim_slot_ = -1;
  int start_slot_ = -1;
};

/// Destroys an object (with its subtree) or a component at the end of the current frame.
void Destroy(GameObject* object);
void Destroy(Component* component);
/// Destroys after `seconds` of game time.
void Destroy(GameObject* object, float seconds);
/// Keeps a root object (or the root of its tree) across single scene loads.
void DontDestroyOnLoad(GameObject* object);

/// First active object with this name in the loaded scenes ("a/b" finds b under root a).
GameObject* Find(std::string_view name);
GameObject* FindWithTag(std::string_view tag);
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
/// First component of type T (on an active object, enabled or not unless includeInactive).
template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

/// Clones `original` with its subtree and components under `parent` (implemented with the scene
/// loader; engine/scene_data.h says exactly what a clone carries).
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr, bool keepWorld = false);

// ---- templates -------------------------------------------------------------------------

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class F>
void GameObject::ForEachInTree(F&& f, bool includeInactive) {
  if (!includeInactive && !active_in_hierarchy_) return;
  f(*this);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInTree(f, includeInactive);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !active_in_hierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (auto& ch : children_)
    if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  const_cast<GameObject*>(this)->ForEachInTree(
      [&](GameObject& o) {
        auto v = o.GetComponents<T>();
        out.insert(out.end(), v.begin(), v.end());
      },
      includeInactive);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (includeInactive || o->active_in_hierarchy_)
      if (auto* t = o->GetComponent<T>()) return t;
  return nullptr;
}

}  // namespace engine

#include "engine/world.h"

namespace engine {
template <class T>
T* FindObjectOfType(bool includeInactive) {
  T* found = nullptr;
  World::Current().FindFirstObject(
      [&](GameObject& o) {
        found = o.GetComponent<T>();
        return found != nullptr;
      },
      includeInactive);
  return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  World::Current().ForEachObject(
      [&](GameObject& o) {
        auto v = o.GetComponents<T>();
        out.insert(out.end(), v.begin(), v.end());
      },
      includeInactive);
  return out;
}
}  // namespace engine
