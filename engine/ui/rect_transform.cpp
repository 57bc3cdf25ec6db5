#include "engine/ui/rect_transform.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"

namespace engine::ui {
namespace {

// What the last sync saw of an object, so the next one can tell which side changed.
struct Memo {
  std::weak_ptr<const void> watch;
  Vec2 anchored;
  Vec2 local;
  Vec2 reference;
};

struct MemoTable {
  std::unordered_map<const GameObject*, Memo> map;
  size_t pruneAt = 256;

  Memo* Find(const GameObject& o) {
    auto it = map.find(&o);
    if (it == map.end()) return nullptr;
    const auto watch = o.Watch();
    // A different life at the same address is a new object.
    if (it->second.watch.owner_before(watch) || watch.owner_before(it->second.watch)) {
      map.erase(it);
      return nullptr;
    }
    return &it->second;
  }

  void Store(const GameObject& o, Vec2 anchored, Vec2 local, Vec2 reference) {
    if (map.size() >= pruneAt) {
      std::erase_if(map, [](const auto& kv) { return kv.second.watch.expired(); });
      pruneAt = std::max<size_t>(256, map.size() * 2);
    }
    map[&o] = Memo{o.Watch(), anchored, local, reference};
  }
};

MemoTable& Memos() {
  static MemoTable table;
  return table;
}

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

bool HasRectParent(const Transform& t) {
  const Transform* p = t.Parent();
  return p && p->IsRect() && t.IsRect();
}

// Size of a rectangle whose parent size is known (no sync).
Vec2 SizeWithParent(const RectData& r, Vec2 parentSize) { return Mul(r.anchorMax - r.anchorMin, parentSize) + r.sizeDelta; }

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

// Syncs one object whose parent is already in step; parentSize is the parent's rect size.
void SyncOne(Transform& t, Vec2 parentSize) {
  if (!HasRectParent(t)) return;
  RectData& r = t.Rect();
  const RectData& pr = *t.Parent()->RectOrNull();
  const Vec2 ref = AnchorReference(r, pr, parentSize);
  Vec2 local{t.localPosition.x, t.localPosition.y};
  Vec2& anchored = r.anchoredPosition;
  MemoTable& memos = Memos();
  Memo* m = memos.Find(t.gameObject());
  if (!m) {
    // First sight: the data's anchored position holds, unless only the transform was placed.
    if (anchored == Vec2{} && local != Vec2{}) anchored = local - ref;
    else local = ref + anchored;
  } else if (anchored != m->anchored) {
    local = ref + anchored;
  } else if (local != m->local) {
    anchored = local - ref;
  } else if (ref != m->reference) {
    local = ref + anchored;
  }
  t.localPosition.x = local.x;
  t.localPosition.y = local.y;
  memos.Store(t.gameObject(), anchored, local, ref);
}

void SyncBelow(Transform& t, Vec2 size) {
  for (int i = 0; i < t.ChildCount(); ++i) {
    Transform* c = t.GetChild(i);
    if (!c->IsRect()) continue;
    SyncOne(*c, size);
    SyncBelow(*c, SizeWithParent(*c->RectOrNull(), size));
  }
}

void RefreshIfRootCanvas(Transform& t) {
  for (Canvas* c : t.gameObject().GetComponents<Canvas>())
    if (c->Enabled() && c->IsRootCanvas()) {
      c->RefreshRoot();
      return;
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

void RectTransformUtility::SyncLayout(Transform& t) {
  std::vector<Transform*> chain;
  for (Transform* c = &t; c; c = c->Parent()) chain.push_back(c);
  Vec2 size{};
  for (size_t i = chain.size(); i-- > 0;) {
    Transform& c = *chain[i];
    RefreshIfRootCanvas(c);
    if (!c.IsRect()) continue;
    if (HasRectParent(c)) {
      SyncOne(c, size);
      size = SizeWithParent(*c.RectOrNull(), size);
    } else {
      size = c.RectOrNull()->sizeDelta;
    }
  }
}

void RectTransformUtility::SyncTree(GameObject& root) {
  Transform& t = root.transform();
  SyncLayout(t);
  if (!t.IsRect()) {
    for (int i = 0; i < t.ChildCount(); ++i) SyncTree(t.GetChild(i)->gameObject());
    return;
  }
  SyncBelow(t, RawSize(t));
}

Vec2 RectTransformUtility::RectSize(Transform& t) {
  SyncLayout(t);
  return RawSize(t);
}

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
  SyncLayout(t);
  t.Rect().anchoredPosition = anchored;
  SyncLayout(t);
}

void RectTransformUtility::SetSizeDelta(Transform& t, Vec2 sizeDelta) {
  SyncLayout(t);
  t.Rect().sizeDelta = sizeDelta;
  SyncBelow(t, RawSize(t));
}

void RectTransformUtility::SetSizeWithCurrentAnchors(Transform& t, Axis axis, float size) {
  SyncLayout(t);
  RectData& r = t.Rect();
  const Vec2 parent = HasRectParent(t) ? RawSize(*t.Parent()) : Vec2{};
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
