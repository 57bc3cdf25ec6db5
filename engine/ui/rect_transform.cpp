#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

// The layout bookkeeping Transform keeps for this file: what the last sync saw of an object, and
// the root canvas on it as last found.
struct LayoutAccess {
  static Transform::RectState& State(Transform& t) {
    t.EnsureRect();
    return *t.rect_;
  }

  // The enabled root canvas on this object, or nullptr; looked up again only after the object
  // structure changed (components added, enabled, disabled or destroyed, objects re-parented).
  static Canvas* RootCanvasOn(const Transform& t) {
    const uint64_t version = GameObject::StructureVersion();
    if (t.canvas_version_ != version) {
      t.canvas_version_ = version;
      t.root_canvas_ = nullptr;
      // Canvases on one object share their parents, so they are all roots or none is.
      for (Canvas* c : t.gameObject().GetComponents<Canvas>())
        if (c->Enabled()) {
          if (c->IsRootCanvas()) t.root_canvas_ = c;
          break;
        }
    }
    return static_cast<Canvas*>(t.root_canvas_);
  }
};

namespace {

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

bool HasRectParent(const Transform& t) {
  const Transform* p = t.Parent();
  return p && p->IsRect() && t.IsRect();
}

// Size of a rectangle whose parent size is known (no sync).
Vec2 SizeWithParent(const RectData& r, Vec2 parentSize) {
  return Mul(r.anchorMax - r.anchorMin, parentSize) + r.sizeDelta;
}

// Size without syncing: walks up the chain of rect parents.
Vec2 RawSize(const Transform& t) {
  const RectData* r = t.RectOrNull();
  if (!r) return {};
  if (!HasRectParent(t)) return r->sizeDelta;
  return SizeWithParent(*r, RawSize(*t.Parent()));
}

Vec2 AnchorReference(const RectData& r, const RectData& parent, Vec2 parentSize) {
  Vec2 parentMin = Mul(parent.pivot, parentSize) * -1.f;
  Vec2 anchor = r.anchorMin + Mul(r.anchorMax - r.anchorMin, r.pivot);
  return parentMin + Mul(parentSize, anchor);
}

// Syncs one rect object under a rect parent already in step (its rect data `pr`, its size
// `parentSize`).
void SyncUnder(Transform& t, const RectData& pr, Vec2 parentSize) {
  auto& st = LayoutAccess::State(t);
  RectData& r = st.data;
  const Vec2 ref = AnchorReference(r, pr, parentSize);
  Vec2 local{t.localPosition.x, t.localPosition.y};
  Vec2& anchored = r.anchoredPosition;
  if (!st.seen) {
    // First sight: the data's anchored position holds, unless only the transform was placed.
    if (anchored == Vec2{} && local != Vec2{}) anchored = local - ref;
    else local = ref + anchored;
  } else if (anchored != st.seenAnchored) {
    local = ref + anchored;
  } else if (local != st.seenLocal) {
    anchored = local - ref;
  } else if (ref != st.seenReference) {
    local = ref + anchored;
  } else {
    return;  // nothing changed since the last sync
  }
  t.localPosition.x = local.x;
  t.localPosition.y = local.y;
  st.seen = true;
  st.seenAnchored = anchored;
  st.seenLocal = local;
  st.seenReference = ref;
}

// A screen-space root canvas below a plain rectangle is placed on the screen by the canvas
// itself: anchoring it in its parent as well would move it back and forth on every sync.
bool PlacedByItsCanvas(const Transform& t) {
  const Canvas* c = LayoutAccess::RootCanvasOn(t);
  return c && c->renderMode != RenderMode::WorldSpace;
}

// Syncs one object whose parent is already in step; parentSize is the parent's rect size.
void SyncOne(Transform& t, Vec2 parentSize) {
  if (HasRectParent(t) && !PlacedByItsCanvas(t)) SyncUnder(t, *t.Parent()->RectOrNull(), parentSize);
}

// Syncs the rect objects below a rect object in step (`size` its rect size). Every frame walks
// every canvas tree, so the walk reads each child's data once and asks nothing of the parent.
// `inCanvas`: `t` lies in a root canvas's tree, so no object below it is a root canvas and none
// is asked for one (the look-up is cached until the hierarchy changes anywhere, which at a busy
// fish table is every frame).
void SyncBelow(Transform& t, Vec2 size, bool inCanvas) {
  const RectData& own = *t.RectOrNull();
  const int n = t.ChildCount();
  for (int i = 0; i < n; ++i) {
    Transform& c = *t.GetChild(i);
    if (!c.IsRect()) continue;
    const bool root = !inCanvas && LayoutAccess::RootCanvasOn(c) != nullptr;
    if (!root || !PlacedByItsCanvas(c)) SyncUnder(c, own, size);
    SyncBelow(c, SizeWithParent(*c.RectOrNull(), size), inCanvas || root);
  }
}

bool InRootCanvas(const Transform& t) { return LayoutAccess::RootCanvasOn(t) != nullptr; }

void RefreshIfRootCanvas(Transform& t) {
  if (Canvas* c = LayoutAccess::RootCanvasOn(t)) c->RefreshRoot();
}

// Syncs an object's parent chain from the top, then the object; returns its rectangle size
// (zero for an object without rect data).
Vec2 SyncChain(Transform& t) {
  Transform* parent = t.Parent();
  const Vec2 parentSize = parent ? SyncChain(*parent) : Vec2{};
  RefreshIfRootCanvas(t);
  const RectData* r = t.RectOrNull();
  if (!r) return {};
  if (!HasRectParent(t)) return r->sizeDelta;
  SyncOne(t, parentSize);
  return SizeWithParent(*r, parentSize);
}

// Syncs the children of an object without rect data whose own chain is in step: each child is
// synced as SyncTree would sync it.
void SyncTreeBelowPlain(Transform& t) {
  for (int i = 0; i < t.ChildCount(); ++i) {
    Transform& c = *t.GetChild(i);
    RefreshIfRootCanvas(c);
    if (const RectData* r = c.RectOrNull())
      SyncBelow(c, r->sizeDelta, InRootCanvas(c));  // no rect parent: its own size
    else SyncTreeBelowPlain(c);
  }
}

// Meets a ray with the plane of an object's rectangle.
bool HitPlane(const Transform& t, const Ray& ray, Vec3& hit) {
  const Vec3 normal = t.Rotation() * Vec3{0, 0, 1};
  const Vec3 point = t.Position();
  const float denom = Vec3::Dot(ray.direction, normal);
  if (std::abs(denom) < 1e-9f) return false;
  const float d = Vec3::Dot(point - ray.origin, normal) / denom;
  hit = ray.origin + ray.direction * d;
  return true;
}

}  // namespace

void RectTransformUtility::SyncLayout(Transform& t) { SyncChain(t); }

void RectTransformUtility::SyncTree(GameObject& root) {
  Transform& t = root.transform();
  const Vec2 size = SyncChain(t);
  if (!t.IsRect()) SyncTreeBelowPlain(t);
  else SyncBelow(t, size, InRootCanvas(t));
}

Vec2 RectTransformUtility::RectSize(Transform& t) { return SyncChain(t); }

Rect RectTransformUtility::GetRect(Transform& t) {
  const Vec2 size = RectSize(t);
  const RectData* r = t.RectOrNull();
  const Vec2 pivot = r ? r->pivot : Vec2{0.5f, 0.5f};
  return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransformUtility::AnchoredPosition(Transform& t) {
  SyncLayout(t);
  return t.Rect().anchoredPosition;
}

void RectTransformUtility::SetAnchoredPosition(Transform& t, Vec2 anchored) {
  // The chain is in step after the first sync and only this object changes: the second sync
  // is this object's alone.
  Transform* parent = t.Parent();
  const Vec2 parentSize = parent ? SyncChain(*parent) : Vec2{};
  RefreshIfRootCanvas(t);
  SyncOne(t, parentSize);
  t.Rect().anchoredPosition = anchored;
  RefreshIfRootCanvas(t);  // a root canvas keeps its own place
  SyncOne(t, parentSize);
}

void RectTransformUtility::SetSizeDelta(Transform& t, Vec2 sizeDelta) {
  SyncChain(t);
  t.Rect().sizeDelta = sizeDelta;
  SyncBelow(t, RawSize(t), InRootCanvas(t));
}

void RectTransformUtility::SetSizeWithCurrentAnchors(Transform& t, Axis axis, float size) {
  Transform* parentT = t.Parent();
  const Vec2 parentSize = parentT ? SyncChain(*parentT) : Vec2{};
  RefreshIfRootCanvas(t);
  SyncOne(t, parentSize);
  RectData& r = t.Rect();
  const Vec2 parent = HasRectParent(t) ? parentSize : Vec2{};
  Vec2 sd = r.sizeDelta;
  if (axis == Axis::Horizontal) sd.x = size - parent.x * (r.anchorMax.x - r.anchorMin.x);
  else sd.y = size - parent.y * (r.anchorMax.y - r.anchorMin.y);
  SetSizeDelta(t, sd);
}

void RectTransformUtility::GetWorldCorners(Transform& t, Vec3 (&corners)[4]) {
  const Rect r = GetRect(t);
  corners[0] = t.TransformPoint({r.x, r.y, 0});
  corners[1] = t.TransformPoint({r.x, r.y + r.height, 0});
  corners[2] = t.TransformPoint({r.x + r.width, r.y + r.height, 0});
  corners[3] = t.TransformPoint({r.x + r.width, r.y, 0});
}

Vec3 RectTransformUtility::WorldCenter(Transform& t) {
  const Rect r = GetRect(t);
  const Vec2 c = r.Center();
  return t.TransformPoint({c.x, c.y, 0});
}

Canvas* RectTransformUtility::RootCanvasOf(const GameObject& object) {
  Canvas* c = object.GetComponentInParent<Canvas>(true);
  return c ? c->RootCanvas() : nullptr;
}

Camera* RectTransformUtility::EventCameraOf(const GameObject& object) {
  Canvas* c = RootCanvasOf(object);
  return c ? c->EventCamera() : nullptr;
}

Ray RectTransformUtility::ScreenPointToRay(const Camera* camera, Vec2 screen) {
  if (!camera) return Ray{{screen.x, screen.y, -100000.f}, {0, 0, 1}};
  if (camera->orthographic) {
    Vec3 origin = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    return Ray{origin, camera->Forward()};
  }
  const Vec3 origin = camera->transform().Position();
  const Vec3 far = camera->ScreenToWorldPoint({screen.x, screen.y, 1.f});
  return Ray{origin, (far - origin).Normalized()};
}

Vec2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vec3 world) {
  if (!camera) return {world.x, world.y};
  Vec3 s = camera->WorldToScreenPoint(world);
  return {s.x, s.y};
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(Transform& rect, Vec2 screen, const Camera* camera,
                                                              Vec3& world) {
  SyncLayout(rect);
  return HitPlane(rect, ScreenPointToRay(camera, screen), world);
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(Transform& rect, Vec2 screen, const Camera* camera,
                                                              Vec2& local) {
  Vec3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screen, camera, world)) return false;
  const Vec3 l = rect.InverseTransformPoint(world);
  local = {l.x, l.y};
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(Transform& rect, Vec2 screen, Vec2& local) {
  return ScreenPointToLocalPointInRectangle(rect, screen, EventCameraOf(rect.gameObject()), local);
}

bool RectTransformUtility::RectangleContainsScreenPoint(Transform& rect, Vec2 screen, const Camera* camera) {
  Vec2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screen, camera, local)) return false;
  return GetRect(rect).Contains(local);
}

bool RectTransformUtility::RectangleContainsScreenPoint(Transform& rect, Vec2 screen) {
  return RectangleContainsScreenPoint(rect, screen, EventCameraOf(rect.gameObject()));
}

Vec2 RectTransformUtility::ScreenCenter(Transform& rect) {
  return WorldToScreenPoint(EventCameraOf(rect.gameObject()), WorldCenter(rect));
}

}  // namespace engine::ui
