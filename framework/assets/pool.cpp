/*
 * Reuses game objects instead of creating one per request, in three pools that draw new objects
 * from a PoolTemplate. SharedObjectPool and CustomObjectPool::ObjectPool keep a list of handles
 * per key and treat an inactive object as free, so deactivating an object is what returns it.
 * ObjectReusePool instead queues returned objects and removes them from the queue when they are
 * taken. The pools hold handles, so an object destroyed elsewhere resolves to null and is skipped.
 */
#include "framework/assets/pool.h"

#include <algorithm>

namespace {

// A function-local static is built on first use, so it is ready whichever translation unit asks
// first.
engine::Handle<SharedObjectPool>& SharedHandle() {
  static engine::Handle<SharedObjectPool> h;
  return h;
}

// An object marked for destruction can still resolve through its handle, so it is excluded
// explicitly. ActiveSelf is the object's own flag: one that is itself active under an inactive
// parent still counts as in use.
bool Free(const engine::Handle<engine::GameObject>& h) {
  engine::GameObject* o = h.Get();
  return o && !o->IsPendingDestroy() && !o->ActiveSelf();
}

engine::GameObject* FirstFree(const std::vector<engine::Handle<engine::GameObject>>& list) {
  for (const auto& h : list)
    if (Free(h)) return h.Get();
  return nullptr;
}

}  // namespace

// ---- PoolTemplate ------------------------------------------------------------------------

std::string PoolTemplate::Name() const {
  if (engine::GameObject* o = object_.Get()) return o->Name();
  if (ref_) return ref_.Name();
  return "(no template)";
}

// A live source object takes precedence; once it is gone, the template reference is used if there
// is one. Callers must handle null.
engine::GameObject* PoolTemplate::Make(engine::Transform* parent, bool keepWorld) const {
  if (engine::GameObject* o = object_.Get()) return engine::Instantiate(*o, parent, keepWorld);
  if (ref_) return engine::Instantiate(ref_, parent, keepWorld);
  engine::log::Error("[Pool] no template to make an object from");
  return nullptr;
}

// ---- SharedObjectPool --------------------------------------------------------------------

SharedObjectPool* SharedObjectPool::Instance() { return SharedHandle().Get(); }

// Unlike Instance, which may return null, this falls back to a search and then to creating a pool.
SharedObjectPool* SharedObjectPool::GetInstance() {
  // The pool found last is the one a search would find again while it lives and stays active
  // (scenes are searched in load order, and a pool goes away with its scene), so the search only
  // runs when it is gone: bullets and nets ask for the pool on every shot and hit.
  if (SharedObjectPool* kept = SharedHandle().Get();
      kept && kept->gameObject().ActiveInHierarchy() && !kept->gameObject().IsPendingDestroy())
    return kept;
  if (auto* found = engine::FindObjectOfType<SharedObjectPool>()) {
    SharedHandle() = engine::Handle<SharedObjectPool>(found);
    return found;
  }
  engine::GameObject* o = engine::GameObject::Create("SharedObjectPool (Clone)");
  auto* pool = o->AddComponent<SharedObjectPool>();
  SharedHandle() = engine::Handle<SharedObjectPool>(pool);
  return pool;
}

// The pool that wakes last becomes the shared one. If either parent handle is null, new objects
// meant for that parent simply stay unparented.
void SharedObjectPool::Awake() {
  SharedHandle() = engine::Handle<SharedObjectPool>(this);
  poolhandle = engine::Handle<engine::GameObject>(engine::Find("ObjectPool"));
  poolhandle2d = engine::Handle<engine::GameObject>(engine::Find("ObjectPoolUI"));
}

// Returns a free object of the key or makes and records a new one, with `made` telling which.
// `parent` applies to new objects; a reused one keeps its present parent. A reused object comes
// back inactive, so callers set the pose first and activate last.
engine::GameObject* SharedObjectPool::Take(const std::string& key, const PoolTemplate& tmpl, engine::Transform* parent,
                                           bool& made) {
  made = false;
  if (engine::GameObject* free = FindUseObj(key)) return free;
  engine::GameObject* obj = tmpl.Make(nullptr, false);
  if (!obj) return nullptr;
  made = true;
  if (parent) obj->transform().SetParent(parent, false);
  Add(key, obj);
  return obj;
}

engine::GameObject* SharedObjectPool::CreateObject(const std::string& key, const PoolTemplate& go, bool AutoEnable) {
  bool made = false;
  engine::GameObject* obj = Take(key, go, nullptr, made);
  // With AutoEnable false the object is still inactive and therefore still free: another request
  // for the key can return the same object until someone activates it.
  if (obj) obj->SetActive(AutoEnable);
  return obj;
}

engine::GameObject* SharedObjectPool::CreateObject(const std::string& key, const PoolTemplate& Obj,
                                                   engine::Vec3 position, engine::Quat quaternion) {
  bool made = false;
  engine::GameObject* obj = Take(key, Obj, nullptr, made);
  if (!obj) return nullptr;
  engine::Transform& t = obj->transform();
  if (made) {
    // The given pose becomes the local pose under the pool's world parent.
    t.localPosition = position;
    t.localRotation = quaternion;
    // Passing false keeps the local pose just set. Under an unrotated, unscaled parent at (10, 0,
    // 0), a position of (1, 2, 0) ends up at (11, 2, 0) in the world.
    if (engine::GameObject* p = poolhandle.Get()) t.SetParent(&p->transform(), false);
  } else {
    // A reused object stays under its current parent and takes the pose in world space.
    t.SetPosition(position);
    t.SetRotation(quaternion);
  }
  obj->SetActive(true);
  return obj;
}

engine::GameObject* SharedObjectPool::CreateObject(const std::string& key, const PoolTemplate& go,
                                                   engine::Transform& rectTransform) {
  engine::Transform* parent = poolhandle2d ? &poolhandle2d->transform() : nullptr;
  bool made = false;
  engine::GameObject* obj = Take(key, go, parent, made);
  if (!obj) return nullptr;
  // World pose, applied after Take has done any parenting, so the object lands on the target
  // whatever the UI parent's own transform is.
  obj->transform().SetPosition(rectTransform.Position());
  obj->transform().SetRotation(rectTransform.Rotation());
  obj->SetActive(true);
  return obj;
}

engine::GameObject* SharedObjectPool::CreateObject(const std::string& key, const PoolTemplate& go,
                                                   engine::Vec3 target) {
  engine::Transform* parent = poolhandle2d ? &poolhandle2d->transform() : nullptr;
  bool made = false;
  engine::GameObject* obj = Take(key, go, parent, made);
  if (!obj) return nullptr;
  // Sets the position alone; a reused object keeps the rotation it had.
  obj->transform().SetPosition(target);
  obj->SetActive(true);
  return obj;
}

// Looks up with find so that asking for an unknown key does not create an empty list.
engine::GameObject* SharedObjectPool::FindUseObj(const std::string& key) {
  auto it = cache.find(key);
  if (it == cache.end()) return nullptr;
  return FirstFree(it->second);
}

void SharedObjectPool::Add(const std::string& key, engine::GameObject* tempGo) {
  if (tempGo) cache[key].emplace_back(tempGo);
}

void SharedObjectPool::CollectObject(engine::GameObject* obj) {
  if (engine::Alive(obj)) obj->SetActive(false);
}

// The objects stay listed and become free for the next request, in contrast to Clear.
void SharedObjectPool::CollectAllObject(const std::string& key) {
  auto it = cache.find(key);
  if (it == cache.end()) return;
  for (const auto& h : it->second)
    if (engine::GameObject* o = h.Get()) o->SetActive(false);
}

// Destroys objects still in use too, then drops the key, so the next request starts from the
// template.
void SharedObjectPool::Clear(const std::string& key) {
  auto it = cache.find(key);
  if (it == cache.end()) return;
  for (const auto& h : it->second)
    if (engine::GameObject* o = h.Get()) engine::Destroy(o);
  cache.erase(it);
}

void SharedObjectPool::ClearAll() {
  // The keys are copied first because Clear erases from `cache`, which would invalidate the
  // iterator of a loop running over it.
  std::vector<std::string> keys;
  for (const auto& [k, v] : cache) keys.push_back(k);
  for (const auto& k : keys) Clear(k);
}

// ---- ObjectReusePool ---------------------------------------------------------------------

engine::GameObject* ObjectReusePool::AddNewChild() {
  engine::GameObject* obj = _base.Make(nullptr, false);
  engine::GameObject* parent = _parent.Get();
  if (obj && parent) {
    engine::Transform& t = obj->transform();
    t.SetParent(&parent->transform(), false);
    t.localPosition = {};
    t.localRotation = engine::Quat::Identity();
    t.localScale = {1, 1, 1};
    obj->SetLayer(parent->Layer());
  }
  return obj;
}

engine::Transform* ObjectReusePool::Spawn() { return Spawn<engine::Transform>(); }

// Takes the longest-waiting object first and discards dead entries on the way: from [destroyed A,
// B, C] it drops A, returns B and leaves C queued.
engine::GameObject* ObjectReusePool::TakeFree() {
  while (!_reusePool.empty()) {
    engine::Handle<engine::GameObject> h = _reusePool.front();
    _reusePool.pop_front();
    if (engine::GameObject* o = h.Get(); o && !o->IsPendingDestroy()) return o;
  }
  return nullptr;
}

// Expects a live object: a null `obj` would match an entry whose object is gone.
bool ObjectReusePool::Queued(const engine::GameObject* obj) const {
  return std::any_of(_reusePool.begin(), _reusePool.end(), [obj](const auto& h) { return h.Get() == obj; });
}

// Needs a non-null object that is not yet queued. It does not check for duplicates, and an object
// queued twice could be handed to two users; Queued answers that question beforehand.
void ObjectReusePool::Return(engine::GameObject* obj) {
  if (engine::GameObject* parent = _parent.Get()) {
    obj->transform().SetParent(&parent->transform(), true);
    if (_sort) obj->transform().SetAsLastSibling();
  }
  obj->SetActive(false);
  _reusePool.emplace_back(obj);
}

void ObjectReusePool::ReadFields(engine::Fields& f) {
  f.Read("_parent", _parent);
  f.Read("_sort", _sort);
  if (const nlohmann::json* b = f.Raw("_base")) {
    // `_base` comes in two shapes: an object with a "ref" member names an existing game object,
    // and other values are read as a template reference. When the read fails, `_base` keeps its
    // previous value.
    if (b->is_object() && b->contains("ref")) {
      engine::Handle<engine::GameObject> original;
      if (f.Read("_base", original) && original) _base = PoolTemplate(original.Get());
    } else {
      engine::TemplateRef ref;
      if (f.Read("_base", ref)) _base = PoolTemplate(ref);
    }
  }
}

// ---- CustomObjectPool::ObjectPool --------------------------------------------------------

namespace CustomObjectPool {

engine::GameObject* ObjectPool::FindObj(const std::string& key) {
  auto it = pool.find(key);
  if (it == pool.end()) return nullptr;
  return FirstFree(it->second);
}

void ObjectPool::AddObj(const std::string& key, engine::GameObject* obj) {
  if (obj) pool[key].emplace_back(obj);
}

// Shared body of the CreateObj overloads. A null `reused` means one must be made, from `tmpl` or,
// without one, as an empty object named after the key. `useParent` is separate from `parents` so
// that a null parent can be passed on to SetParent, as opposed to leaving the parent alone.
engine::GameObject* ObjectPool::Place(const std::string& key, engine::GameObject* reused, const PoolTemplate* tmpl,
                                      engine::Vec3 pos, engine::Quat qua, engine::Transform* parents, bool useParent) {
  engine::GameObject* obj = reused;
  if (!obj) {
    if (tmpl) {
      obj = tmpl->Make(nullptr, false);
      if (!obj) return nullptr;
      obj->SetName(tmpl->Name() + " (Clone)");
    } else {
      obj = engine::GameObject::Create(key + " (Clone)");
    }
    AddObj(key, obj);
  }
  engine::Transform& t = obj->transform();
  // Parenting comes before the pose, which is therefore relative to the new parent. Scale is reset
  // as well, since the last user may have changed it.
  if (useParent) t.SetParent(parents, false);
  t.localPosition = pos;
  t.localRotation = qua;
  t.localScale = {1, 1, 1};
  obj->SetActive(true);
  return obj;
}

engine::GameObject* ObjectPool::CreateObj(const std::string& key, const PoolTemplate& obj, engine::Vec3 pos,
                                          engine::Quat qua) {
  return Place(key, FindObj(key), &obj, pos, qua, nullptr, false);
}

engine::GameObject* ObjectPool::CreateObj(const std::string& key, const PoolTemplate& obj, engine::Vec3 pos,
                                          engine::Quat qua, engine::Transform* parents) {
  return Place(key, FindObj(key), &obj, pos, qua, parents, true);
}

engine::GameObject* ObjectPool::CreateObj(const std::string& key, engine::Vec3 pos, engine::Quat qua,
                                          engine::Transform* parents) {
  return Place(key, FindObj(key), nullptr, pos, qua, parents, true);
}

// Destroys the key's objects, in use or not, whereas SharedObjectPool's method of this name
// deactivates one for reuse. The key stays with an empty list.
void ObjectPool::CollectObject(const std::string& key) {
  auto it = pool.find(key);
  if (it != pool.end()) {
    for (const auto& h : it->second)
      if (engine::GameObject* o = h.Get()) engine::Destroy(o);
    it->second.clear();
  }
  engine::log::Info(">>> GC");
}

// Pooled objects may sit under other parents or none, so they would not go away with this
// component by themselves.
void ObjectPool::OnDestroy() {
  for (auto& [key, list] : pool) {
    for (const auto& h : list)
      if (engine::GameObject* o = h.Get()) engine::Destroy(o);
    list.clear();
  }
}

}  // namespace CustomObjectPool
