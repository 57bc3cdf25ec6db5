#pragma once
// Object pools: objects that appear and disappear often are reused instead of being made and
// destroyed each time.
//   - SharedObjectPool: one scene-wide pool of objects grouped by a text key; an object is free
//     whenever it is inactive. Found (or made) in the current scene on every GetInstance.
//   - ObjectReusePool: a queue of inactive children of one template under one parent, handing
//     out one component type.
//   - CustomObjectPool::ObjectPool: a keyed pool placing objects by local pose under an optional
//     parent, destroying on return.
// A template is an object template (engine::TemplateRef) or a scene object to clone.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene_data.h"
#include "framework/utility/scene_singleton.h"

/// What a pool makes new objects from: an object template or a scene object to clone.
class PoolTemplate {
 public:
  PoolTemplate() = default;
  /// A template by resource path.
  PoolTemplate(engine::TemplateRef ref) : ref_(std::move(ref)) {}  // NOLINT(google-explicit-constructor)
  /// A scene object to clone (it must outlive the calls that use it).
  PoolTemplate(const engine::GameObject& original) : object_(const_cast<engine::GameObject*>(&original)) {}  // NOLINT
  PoolTemplate(const engine::GameObject* original) : object_(const_cast<engine::GameObject*>(original)) {}   // NOLINT

  /// True when there is something to make objects from.
  bool Valid() const { return static_cast<bool>(object_) || static_cast<bool>(ref_); }
  /// The template's name (for new objects' names and error lines).
  std::string Name() const;
  /// Makes a new object under `parent` (nullptr: a root of the active scene); nullptr when the
  /// template is missing (logged).
  engine::GameObject* Make(engine::Transform* parent = nullptr, bool keepWorld = false) const;

 private:
  engine::TemplateRef ref_;
  engine::Handle<engine::GameObject> object_;
};

/// The scene-wide pool of objects by key.
class SharedObjectPool : public engine::Component {
 public:
  /// The pool last found or created.
  static SharedObjectPool* Instance();
  /// Finds the pool in the loaded scenes, or creates one ("SharedObjectPool (Clone)").
  static SharedObjectPool* GetInstance();

  /// Every object made, per key, in creation order.
  std::map<std::string, std::vector<engine::Handle<engine::GameObject>>> cache;
  /// Parent of objects placed in world space: the scene object "ObjectPool", if any.
  engine::Handle<engine::GameObject> poolhandle;
  /// Parent of interface objects: the scene object "ObjectPoolUI", if any.
  engine::Handle<engine::GameObject> poolhandle2d;

  /// A free object of the key (reused where it is) or a new one with the template's own
  /// placement; active afterwards as AutoEnable says.
  engine::GameObject* CreateObject(const std::string& key, const PoolTemplate& go, bool AutoEnable = true);
  /// A free or new object at a world position and rotation (new ones go under poolhandle with
  /// the pose taken as local); active afterwards.
  engine::GameObject* CreateObject(const std::string& key, const PoolTemplate& Obj, engine::Vec3 position,
                                   engine::Quat quaternion);
  /// A free or new object placed at a rectangle's world position and rotation (new ones go
  /// under poolhandle2d); active afterwards.
  engine::GameObject* CreateObject(const std::string& key, const PoolTemplate& go, engine::Transform& rectTransform);
  /// A free or new object at a world position (new ones go under poolhandle2d); active afterwards.
  engine::GameObject* CreateObject(const std::string& key, const PoolTemplate& go, engine::Vec3 target);

  /// The first object of the key that still exists and is not active itself, or nullptr.
  engine::GameObject* FindUseObj(const std::string& key);
  /// Appends an object to the key's list.
  void Add(const std::string& key, engine::GameObject* tempGo);
  /// Deactivates an object: it is free from then on.
  void CollectObject(engine::GameObject* obj);
  /// Deactivates every object of the key.
  void CollectAllObject(const std::string& key);
  /// Destroys every object of the key and forgets the key.
  void Clear(const std::string& key);
  /// Clear for every key.
  void ClearAll();

 protected:
  void Awake() override;

 private:
  engine::GameObject* Take(const std::string& key, const PoolTemplate& tmpl, engine::Transform* parent, bool& made);
};

/// A queue of inactive children of one template under one parent, handing out one component type.
class ObjectReusePool : public engine::Component {
 public:
  /// Parent of pooled objects (scene-set or SetParentRoot).
  engine::Handle<engine::GameObject> _parent;
  /// The template.
  PoolTemplate _base;
  /// Returned objects go to the end of the parent's child order.
  bool _sort = false;

  /// The template.
  const PoolTemplate& Base() const { return _base; }
  /// Sets the parent of pooled objects.
  void SetParentRoot(engine::GameObject* parent) { _parent = engine::Handle<engine::GameObject>(parent); }
  /// Makes a new object from the template under the parent (zero local pose, the parent's layer).
  engine::GameObject* AddNewChild();

  /// Hands out an object's T (oldest free one first, else a new one), active; nullptr when T
  /// differs from the type of the first Spawn (logged) or the object has no T.
  template <class T>
  T* Spawn();
  /// Spawn with the transform as the component.
  engine::Transform* Spawn();
  /// Takes an object back: deactivated and queued; refused (logged) when T differs from the
  /// spawned type or the object is already queued.
  template <class T>
  void Despawn(T* component);

  /// Objects waiting in the queue.
  int FreeCount() const { return static_cast<int>(_reusePool.size()); }

  void ReadFields(engine::Fields& fields) override;

 private:
  engine::GameObject* TakeFree();
  void Return(engine::GameObject* obj);
  bool Queued(const engine::GameObject* obj) const;
  std::deque<engine::Handle<engine::GameObject>> _reusePool;
  std::optional<std::type_index> _componentType;
};

namespace CustomObjectPool {

/// A keyed pool that places objects by local pose and destroys on return.
class ObjectPool : public SceneSingleton<ObjectPool> {
 public:
  std::map<std::string, std::vector<engine::Handle<engine::GameObject>>> pool;

  /// The first object of the key that still exists and is not active itself, or nullptr.
  engine::GameObject* FindObj(const std::string& key);
  /// A free or new object (named after the template + " (Clone)") at a local pose, scale one.
  engine::GameObject* CreateObj(const std::string& key, const PoolTemplate& obj, engine::Vec3 pos, engine::Quat qua);
  /// The same, first put under `parents`.
  engine::GameObject* CreateObj(const std::string& key, const PoolTemplate& obj, engine::Vec3 pos, engine::Quat qua,
                                engine::Transform* parents);
  /// The same with an empty new object named after the key + " (Clone)".
  engine::GameObject* CreateObj(const std::string& key, engine::Vec3 pos, engine::Quat qua, engine::Transform* parents);
  /// Appends an object to the key's list.
  void AddObj(const std::string& key, engine::GameObject* obj);
  /// Destroys every object of the key, empties its list and logs ">>> GC".
  void CollectObject(const std::string& key);

 protected:
  void OnDestroy() override;

 private:
  engine::GameObject* Place(const std::string& key, engine::GameObject* reused, const PoolTemplate* tmpl,
                            engine::Vec3 pos, engine::Quat qua, engine::Transform* parents, bool useParent);
};

}  // namespace CustomObjectPool

// ---- templates -------------------------------------------------------------------------

template <class T>
T* ObjectReusePool::Spawn() {
  const std::type_index type(typeid(T));
  if (!_componentType) _componentType = type;
  if (*_componentType != type) {
    engine::log::Error("[ObjectReusePool]The type used is different from last time. Please recheck.");
    return nullptr;
  }
  engine::GameObject* obj = TakeFree();
  if (!obj) obj = AddNewChild();
  if (!obj) return nullptr;
  if (engine::GameObject* p = _parent.Get()) obj->transform().SetParent(&p->transform(), false);
  obj->SetActive(true);
  if constexpr (std::is_same_v<T, engine::Transform>) return &obj->transform();
  else return obj->GetComponent<T>();
}

template <class T>
void ObjectReusePool::Despawn(T* component) {
  if (!_componentType || *_componentType != std::type_index(typeid(T))) {
    engine::log::Error("[ObjectReusePool]The type despawned is different from spawned. Please recheck.");
    return;
  }
  if (!component) return;
  engine::GameObject* obj = nullptr;
  if constexpr (std::is_same_v<T, engine::Transform>) obj = &component->gameObject();
  else obj = &component->gameObject();
  if (Queued(obj)) {
    engine::log::Error("[ObjectReusePool]Component already Despawn. Please recheck.");
    return;
  }
  Return(obj);
}
