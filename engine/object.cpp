#include "engine/object.h"

#include <cxxabi.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace engine {

// ---- GameObject ------------------------------------------------------------------------

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
  MarkDead();
  children_.clear();
  for (auto& c : components_) c->MarkDead();
  components_.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = obj.get();
  World& w = World::Current();
  w.PlaceRoot(std::move(obj), w.ActiveScene());
  if (parent) raw->transform_.SetParent(parent, false);
  return raw;
}

void GameObject::SetActive(bool value) {
  if (active_self_ == value) return;
  active_self_ = value;
  bool parentActive = parent_ ? parent_->active_in_hierarchy_ : (scene_ != nullptr);
  bool was = active_in_hierarchy_;
  RefreshHierarchyActive(parentActive);
  if (!World::Exists() || !scene_) return;
  if (!was && active_in_hierarchy_) World::Current().Activate(*this);
  else if (was && !active_in_hierarchy_) World::Current().Deactivate(*this);
}

void GameObject::RefreshHierarchyActive(bool parentActive) {
  active_in_hierarchy_ = parentActive && active_self_;
  for (auto& ch : children_) ch->RefreshHierarchyActive(active_in_hierarchy_);
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->owner_ = this;
  components_.push_back(std::move(c));
  if (scene_ && World::Exists()) World::Current().ComponentAttached(raw);
  return raw;
}

// ---- Transform -------------------------------------------------------------------------

Transform* Transform::Parent() const { return owner_->parent_ ? &owner_->parent_->transform_ : nullptr; }
int Transform::ChildCount() const { return static_cast<int>(owner_->children_.size()); }
Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return &owner_->children_[index]->transform_;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (auto& ch : cur->owner_->children_)
      if (ch->name_ == part) { next = &ch->transform_; break; }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Vec3 Transform::Position() const {
  Vec3 p = localPosition;
  for (const GameObject* o = owner_->parent_; o; o = o->parent_) {
    const Transform& t = o->transform_;
    p = t.localRotation * Vec3::Scale(p, t.localScale) + t.localPosition;
  }
  return p;
}

Quat Transform::Rotation() const {
  Quat q = localRotation;
  for (const GameObject* o = owner_->parent_; o; o = o->parent_) q = o->transform_.localRotation * q;
  return q;
}

Vec3 Transform::LossyScale() const {
  Vec3 s = localScale;
  for (const GameObject* o = owner_->parent_; o; o = o->parent_) s = Vec3::Scale(s, o->transform_.localScale);
  return s;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p = localRotation * Vec3::Scale(local, localScale) + localPosition;
  if (Transform* parent = Parent()) return parent->TransformPoint(p);
  return p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 p = world;
  if (Transform* parent = Parent()) p = parent->InverseTransformPoint(world);
  p = localRotation.Inverse() * (p - localPosition);
  auto safe = [](float v, float s) { return std::abs(s) > 1e-9f ? v / s : 0.f; };
  return {safe(p.x, localScale.x), safe(p.y, localScale.y), safe(p.z, localScale.z)};
}

void Transform::SetPosition(Vec3 world) {
  if (Transform* parent = Parent()) localPosition = parent->InverseTransformPoint(world);
  else localPosition = world;
}

void Transform::SetRotation(Quat world) {
  if (Transform* parent = Parent()) localRotation = parent->Rotation().Inverse() * world;
  else localRotation = world;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  GameObject* self = owner_;
  GameObject* newParent = parent ? parent->owner_ : nullptr;
  if (newParent == self->parent_) return;
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == self) {
      log::Error("[Engine] cannot parent '{}' under its own descendant", self->name_);
      return;
    }
  Vec3 wp = Position();
  Quat wr = Rotation();
  Vec3 ws = LossyScale();

  // Take ownership out of the old place.
  std::unique_ptr<GameObject> owned;
  if (self->parent_) {
    auto& sib = self->parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == self; });
    owned = std::move(*it);
    sib.erase(it);
  } else if (self->scene_) {
    auto& roots = self->scene_->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == self; });
    if (it != roots.end()) { owned = std::move(*it); roots.erase(it); }
  }
  if (!owned) return;
  bool was = self->active_in_hierarchy_;
  Scene* scene = newParent ? newParent->scene_ : (self->scene_ ? self->scene_ : World::Current().ActiveScene());
  self->parent_ = newParent;
  self->ForEachInTree([&](GameObject& o) { o.scene_ = scene; });
  if (newParent) newParent->children_.push_back(std::move(owned));
  else scene->roots_.push_back(std::move(owned));
  if (keepWorld) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = newParent ? newParent->transform_.LossyScale() : Vec3{1, 1, 1};
    auto safe = [](float v, float s) { return std::abs(s) > 1e-9f ? v / s : v; };
    localScale = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
  }
  self->RefreshHierarchyActive(newParent ? newParent->active_in_hierarchy_ : true);
  if (!was && self->active_in_hierarchy_) World::Current().Activate(*self);
  else if (was && !self->active_in_hierarchy_) World::Current().Deactivate(*self);
}

int Transform::GetSiblingIndex() const {
  const auto& list = owner_->parent_ ? owner_->parent_->children_ : owner_->scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == owner_) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  auto& list = owner_->parent_ ? owner_->parent_->children_ : owner_->scene_->roots_;
  int cur = GetSiblingIndex();
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (cur == index) return;
  std::unique_ptr<GameObject> owned = std::move(list[cur]);
  list.erase(list.begin() + cur);
  list.insert(list.begin() + index, std::move(owned));
}

void Transform::SetAsLastSibling() {
  const auto& list = owner_->parent_ ? owner_->parent_->children_ : owner_->scene_->roots_;
  SetSiblingIndex(static_cast<int>(list.size()) - 1);
}

// ---- Component -------------------------------------------------------------------------

Component::~Component() { MarkDead(); }

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (!owner_ || !owner_->scene_ || !World::Exists() || destroyed_) return;
  World& w = World::Current();
  if (value && owner_->active_in_hierarchy_ && awoken_) w.EnableComponent(this);
  else if (!value) w.DisableComponent(this);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
  if (!owner_ || !owner_->active_in_hierarchy_ || destroyed_) {
    log::Warning("[Routine] cannot start a routine on '{}': the object is inactive",
                 owner_ ? owner_->Name() : std::string("?"));
    return {};
  }
  return World::Current().Routines().Start(this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& handle) {
  if (World::Exists()) World::Current().Routines().Stop(handle);
}

void Component::StopAllCoroutines() {
  if (World::Exists()) World::Current().Routines().StopAll(this);
}

std::string Component::TypeName() const {
  if (const std::string* n = ComponentRegistry::Instance().NameOf(typeid(*this))) return *n;
  int status = 0;
  char* dem = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
  std::string out = (status == 0 && dem) ? dem : typeid(*this).name();
  std::free(dem);
  return out;
}

void Component::ReadFields(Fields&) {}

// ---- free functions --------------------------------------------------------------------

void Destroy(GameObject* object) {
  if (object && object->IsAlive()) World::Current().MarkDestroy(object);
}

void Destroy(Component* component) {
  if (component && component->IsAlive()) World::Current().MarkDestroy(component);
}

void Destroy(GameObject* object, float seconds) {
  if (object && object->IsAlive()) World::Current().MarkDestroyAfter(object, seconds);
}

void DontDestroyOnLoad(GameObject* object) {
  if (object && object->IsAlive()) World::Current().MoveToPersistent(object);
}

GameObject* Find(std::string_view name) {
  size_t slash = name.find('/');
  GameObject* found = nullptr;
  World::Current().ForEachObject([&](GameObject& o) {
    if (found) return;
    if (slash == std::string_view::npos) {
      if (o.Name() == name) found = &o;
    } else if (!o.Parent() && o.Name() == name.substr(0, slash)) {
      if (Transform* t = o.transform().Find(name.substr(slash + 1)); t && t->gameObject().ActiveInHierarchy())
        found = &t->gameObject();
    }
  });
  return found;
}

GameObject* FindWithTag(std::string_view tag) {
  GameObject* found = nullptr;
  World::Current().ForEachObject([&](GameObject& o) {
    if (!found && o.CompareTag(tag)) found = &o;
  });
  return found;
}

std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  World::Current().ForEachObject([&](GameObject& o) {
    if (o.CompareTag(tag)) out.push_back(&o);
  });
  return out;
}

}  // namespace engine
