/*
 * Keeps the object tree consistent while it is edited, and derives world poses from it on demand.
 * An object is owned by exactly one list, its parent's children or its scene's roots, and
 * re-parenting moves that ownership before it refreshes scene, pose and activity. Pose writes
 * touch local values only; the next read climbs to the root and rebuilds whatever is stale.
 * Changes of activity or enabled state are first recorded in flags, then handed to the current
 * world. Edits that could invalidate cached component look-ups bump one shared structure version.
 */
#include "engine/object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstring>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace engine {

// ---- GameObject ------------------------------------------------------------------------

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

// Children go before this object's own components. Every component is marked dead before the first
// one is freed, so a component's destructor that looks at a sibling through a handle finds it
// empty rather than half destroyed.
GameObject::~GameObject() {
  MarkDead();
  children_.clear();
  for (auto& c : components_) c->MarkDead();
  components_.clear();
}

// The object becomes a root first because SetParent can only move an object that some list already
// owns. Passing false keeps the local values, so the new object sits at the parent's origin.
GameObject* GameObject::Create(std::string name, Transform* parent) {
  auto obj = std::make_unique<GameObject>(std::move(name));
  GameObject* raw = obj.get();
  World& w = World::Current();
  w.PlaceRoot(std::move(obj), w.ActiveScene());
  if (parent) raw->transform_.SetParent(parent, false);
  return raw;
}

// Handlers are due only when the effective state flips. Setting the flag under an inactive parent
// changes active_self_ alone: `was` and the new state are both false, so the world is not called.
void GameObject::SetActive(bool value) {
  if (active_self_ == value) return;
  active_self_ = value;
  // A root has no parent to ask, so being in a scene counts as an active parent; a detached object
  // therefore stays inactive whatever its own flag says.
  bool parentActive = parent_ ? parent_->active_in_hierarchy_ : (scene_ != nullptr);
  bool was = active_in_hierarchy_;
  RefreshHierarchyActive(parentActive);
  if (!World::Exists() || !scene_) return;
  if (!was && active_in_hierarchy_) World::Current().Activate(*this);
  else if (was && !active_in_hierarchy_) World::Current().Deactivate(*this);
}

// Works top-down, since each child needs its parent's fresh result. The children's own flags are
// untouched, so a child switched off by itself stays off when the parent returns.
void GameObject::RefreshHierarchyActive(bool parentActive) {
  active_in_hierarchy_ = parentActive && active_self_;
  for (auto& ch : children_) ch->RefreshHierarchyActive(active_in_hierarchy_);
}

// Updates the hint on success and returns the list's size when the object is absent, after trying
// every index. With 100 siblings, a hint of 50 and a true index of 47, the fourth round (d = 3)
// finds it.
size_t GameObject::IndexIn(const std::vector<std::unique_ptr<GameObject>>& list) const {
  const size_t n = list.size();
  if (n == 0) return 0;
  // The list may have shrunk below the hint. The empty case has already returned, so n - 1 cannot
  // wrap.
  const size_t h = std::min(sibling_hint_, n - 1);
  // Around the last index (earlier siblings removed since move it down), and from both ends at
  // once: the oldest or the newest sibling, the usual ones to go, are found at once.
  for (size_t d = 0; d < n; ++d) {
    if (d <= h && list[h - d].get() == this) return sibling_hint_ = h - d;
    if (h + d < n && list[h + d].get() == this) return sibling_hint_ = h + d;
    if (list[d].get() == this) return sibling_hint_ = d;
    if (list[n - 1 - d].get() == this) return sibling_hint_ = n - 1 - d;
  }
  return n;
}

// The owner and the list entry must be in place before the world hears of the component, as its
// handlers may look up the object or its siblings. On an object outside a scene the component is
// only stored.
Component* GameObject::Attach(std::unique_ptr<Component> c) {
  BumpStructureVersion();
  ++components_version_;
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

// Inactive children match too, and an empty path yields this transform. For "a/b" the first round
// moves to child "a" and leaves "b", the second ends the walk. There is no backtracking: with two
// children named "a", only the first is searched for "b".
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (auto& ch : cur->owner_->children_)
      if (ch->name_ == part) {
        next = &ch->transform_;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

namespace {

// Shared by all transforms, so a stamp names one build of one transform: a different parent, even
// one reusing a freed address, cannot match an old stamp. It is incremented before use, which
// keeps 0 free for "never built".
uint64_t g_pose_stamp = 0;

// Compares bits, not values: a NaN equals itself and does not force a rebuild on each read, while
// 0 and -0 differ and cost one harmless rebuild.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// m (column-major 3 x 3) times v.
Vec3 Mul(const float (&m)[9], Vec3 v) {
  return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
          m[2] * v.x + m[5] * v.y + m[8] * v.z};
}

}  // namespace

// The parent's pose is brought up to date first, so even a cache hit walks to the root. If a
// parent is rebuilt and its stamp goes from 7 to 12, a child holding 7 no longer matches and
// rebuilds as well. The returned reference is the cache itself, and a later rebuild overwrites it.
const Transform::Pose& Transform::WorldPose() const {
  const Transform* parent = owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
  const Pose* up = parent ? &parent->WorldPose() : nullptr;
  Pose& p = pose_;
  if (p.stamp != 0 && p.fromParent == parent && (!up || p.fromParentStamp == up->stamp) &&
      SameBits(p.fromPosition, localPosition) && SameBits(p.fromRotation, localRotation) &&
      SameBits(p.fromScale, localScale))
    return p;
  // The local matrix: rotation times scale, column by column; the rotation's matrix is the one
  // `Quat * Vec3` applies (v + 2w (q x v) + 2 q x (q x v)), built once instead of per axis.
  const Quat& q = localRotation;
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  // For a quarter turn about z, q.z and q.w are about 0.707, so zz and wz are 0.5 and this column
  // is (0, 1, 0) before scaling: x turns into y.
  const Vec3 cx = Vec3{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)} * localScale.x;
  const Vec3 cy = Vec3{2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)} * localScale.y;
  const Vec3 cz = Vec3{2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)} * localScale.z;
  if (!up) {
    const float m[9] = {cx.x, cx.y, cx.z, cy.x, cy.y, cy.z, cz.x, cz.y, cz.z};
    std::memcpy(p.linear, m, sizeof m);
    p.position = localPosition;
    p.rotation = localRotation;
    p.scale = localScale;
  } else {
    // These names hide the quaternion products above, which are no longer needed here.
    const Vec3 wx = Mul(up->linear, cx), wy = Mul(up->linear, cy), wz = Mul(up->linear, cz);
    const float m[9] = {wx.x, wx.y, wx.z, wy.x, wy.y, wy.z, wz.x, wz.y, wz.z};
    std::memcpy(p.linear, m, sizeof m);
    p.position = Mul(up->linear, localPosition) + up->position;
    p.rotation = up->rotation * localRotation;
    // Combined from the two scales without the rotations. A rotated child of an unevenly scaled
    // parent is skewed, which only the linear part can express.
    p.scale = Vec3::Scale(localScale, up->scale);
  }
  p.fromPosition = localPosition;
  p.fromRotation = localRotation;
  p.fromScale = localScale;
  p.fromParent = parent;
  p.fromParentStamp = up ? up->stamp : 0;
  p.stamp = ++g_pose_stamp;
  return p;
}

Vec3 Transform::Position() const { return WorldPose().position; }

Quat Transform::Rotation() const { return WorldPose().rotation; }

void Transform::GetPositionAndRotation(Vec3& position, Quat& rotation) const {
  const Pose& p = WorldPose();
  position = p.position;
  rotation = p.rotation;
}

// The axes are columns of the linear part and are not normalised; their lengths carry the scale.
void Transform::GetWorldAxes(Vec3& origin, Vec3& axisX, Vec3& axisY) const {
  const Pose& p = WorldPose();
  origin = p.position;
  axisX = {p.linear[0], p.linear[1], p.linear[2]};
  axisY = {p.linear[3], p.linear[4], p.linear[5]};
}

Vec3 Transform::LossyScale() const { return WorldPose().scale; }

Vec3 Transform::TransformPoint(Vec3 local) const {
  const Pose& p = WorldPose();
  return Mul(p.linear, local) + p.position;
}

// Undoes the outermost parent first, then translation, rotation and scale, the reverse of how the
// pose is built. With position 10 and scale 2 on an unrotated axis, world 14 gives (14 - 10) / 2 =
// 2. An axis scaled to nearly zero has no inverse and yields 0.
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

// The world rotation is parent times local, so the parent's inverse has to be applied on the left.
void Transform::SetRotation(Quat world) {
  if (Transform* parent = Parent()) localRotation = parent->Rotation().Inverse() * world;
  else localRotation = world;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  GameObject* self = owner_;
  GameObject* newParent = parent ? parent->owner_ : nullptr;
  if (newParent == self->parent_) return;
  // Walks up from the new parent; meeting this object there means the move would close a loop and
  // cut the subtree off from its scene.
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == self) {
      log::Error("[Engine] cannot parent '{}' under its own descendant", self->name_);
      return;
    }
  // Must be read before parent_ changes, because afterwards the pose would be derived through the
  // new parent.
  Vec3 wp = Position();
  Quat wr = Rotation();
  Vec3 ws = LossyScale();

  // Take ownership out of the old place.
  std::unique_ptr<GameObject> owned;
  if (self->parent_) {
    auto& sib = self->parent_->children_;
    const size_t i = self->IndexIn(sib);
    owned = std::move(sib[i]);
    sib.erase(sib.begin() + static_cast<std::ptrdiff_t>(i));
  } else if (self->scene_) {
    auto& roots = self->scene_->roots_;
    const size_t i = self->IndexIn(roots);
    if (i < roots.size()) {
      owned = std::move(roots[i]);
      roots.erase(roots.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // An object that no list owns cannot be moved; nothing has been altered up to this point.
  if (!owned) return;
  GameObject::BumpStructureVersion();
  bool was = self->active_in_hierarchy_;
  // The active scene is the fallback for a child of an unplaced tree that is turned into a root.
  Scene* scene = newParent ? newParent->scene_ : (self->scene_ ? self->scene_ : World::Current().ActiveScene());
  self->parent_ = newParent;
  // Each object stores its scene, so the whole subtree has to follow before any handler runs.
  self->ForEachInTree([&](GameObject& o) { o.scene_ = scene; });
  auto& into = newParent ? newParent->children_ : scene->roots_;
  self->sibling_hint_ = into.size();
  into.push_back(std::move(owned));
  if (keepWorld) {
    SetPosition(wp);
    SetRotation(wr);
    // SetPosition and SetRotation above already work against the new parent. The scale is divided
    // out the same way: world 6 under a parent of 3 becomes local 2. Where the parent's scale is
    // nearly zero, the world value is kept as the local one.
    Vec3 ps = newParent ? newParent->transform_.LossyScale() : Vec3{1, 1, 1};
    auto safe = [](float v, float s) { return std::abs(s) > 1e-9f ? v / s : v; };
    localScale = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
  }
  self->RefreshHierarchyActive(newParent ? newParent->active_in_hierarchy_ : true);
  // Comes last, so that handlers see the finished hierarchy, pose and scene.
  if (!was && self->active_in_hierarchy_) World::Current().Activate(*self);
  else if (was && !self->active_in_hierarchy_) World::Current().Deactivate(*self);
}

// An object without a parent must be in a scene, since its roots are read directly.
int Transform::GetSiblingIndex() const {
  const auto& list = owner_->parent_ ? owner_->parent_->children_ : owner_->scene_->roots_;
  const size_t i = owner_->IndexIn(list);
  return i < list.size() ? static_cast<int>(i) : 0;
}

// The index is the final position, counted after removal: moving A to 2 in A B C D leaves B C D,
// then gives B C A D. Out-of-range values are clamped to the ends. The sibling hints go stale
// here, which IndexIn tolerates by searching outward.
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

Component::~Component() {
  // The derived parts are already gone when this runs, so only base state may be used.
  MarkDead();
  GameObject::BumpStructureVersion();  // look-up caches may hold this component
  if (routines_) RoutineScheduler::HostGone(this);
}

// The flag is recorded in every case. Enabling on an inactive object or before the component has
// awoken stops there, without a call to the world.
void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  GameObject::BumpStructureVersion();
  if (!owner_ || !owner_->scene_ || !World::Exists() || destroyed_) return;
  World& w = World::Current();
  if (value && owner_->active_in_hierarchy_ && awoken_) w.EnableComponent(this);
  else if (!value) w.DisableComponent(this);
}

// Only the object's activity is checked, so a disabled component can still host routines. A
// refusal returns an empty handle.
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

// typeid on the dereferenced object gives the most derived type. If demangling fails, the raw type
// name is returned.
std::string Component::TypeName() const {
  if (const std::string* n = ComponentRegistry::Instance().NameOf(typeid(*this))) return *n;
  int status = 0;
  char* dem = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
  std::string out = (status == 0 && dem) ? dem : typeid(*this).name();
  // The demangler allocates its result with malloc, so it must be released with free; null is
  // fine.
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

// A path is split at its first slash: "a/b/c" looks for a root "a", then resolves "b/c" below it.
// If one root "a" lacks the path, the search goes on with the next.
GameObject* Find(std::string_view name) {
  size_t slash = name.find('/');
  GameObject* found = nullptr;
  World::Current().FindFirstObject([&](GameObject& o) {
    if (slash == std::string_view::npos) {
      if (o.Name() == name) found = &o;
    } else if (!o.Parent() && o.Name() == name.substr(0, slash)) {
      // The path walk ignores activity, so the object it ends at is tested here.
      if (Transform* t = o.transform().Find(name.substr(slash + 1)); t && t->gameObject().ActiveInHierarchy())
        found = &t->gameObject();
    }
    return found != nullptr;
  });
  return found;
}

GameObject* FindWithTag(std::string_view tag) {
  return World::Current().FindFirstObject([&](GameObject& o) { return o.CompareTag(tag); });
}

// Returns plain pointers; a caller that keeps them beyond the frame should store handles.
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  World::Current().ForEachObject([&](GameObject& o) {
    if (o.CompareTag(tag)) out.push_back(&o);
  });
  return out;
}

}  // namespace engine
