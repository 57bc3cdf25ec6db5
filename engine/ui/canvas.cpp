/*
 * Sizes and places root canvases to match the screen, and computes the scale factor that relates
 * canvas units to pixels. A canvas finds its parent canvas and scaler through a cached lookup;
 * nested canvases take scale factor and event camera from their root. Each late update refreshes
 * the root first and then syncs the rectangles below it, since those depend on the root's size.
 * The scaler remembers its last inputs and result, because the factor is asked for far more often
 * than it changes.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/system_info.h"
#include "engine/ui/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_enums.h"

namespace engine::ui {
namespace {

Canvas* FindParentCanvas(const Canvas& c) {
  // The search starts at the parent, so a second canvas on the same object never counts as the one
  // above.
  for (GameObject* o = c.gameObject().Parent(); o; o = o->Parent())
    for (Canvas* p : o->GetComponents<Canvas>())
      if (p->Enabled()) return p;
  return nullptr;
}

Vec2 ScreenSize() {
  return {static_cast<float>(std::max(1, SystemInfo::ScreenWidth())),
          static_cast<float>(std::max(1, SystemInfo::ScreenHeight()))};
}

}  // namespace

void Canvas::Lookups() const {
  const uint64_t version = GameObject::StructureVersion();
  // The cached pointers hold only for the structure version they were found in, so read them after
  // calling Lookups().
  if (lookup_version_ == version) return;
  lookup_version_ = version;
  parent_canvas_ = FindParentCanvas(*this);
  scaler_ = nullptr;
  for (CanvasScaler* s : gameObject().GetComponents<CanvasScaler>())
    if (s->Enabled()) {
      scaler_ = s;
      break;
    }
}

bool Canvas::IsRootCanvas() const {
  Lookups();
  return parent_canvas_ == nullptr;
}

Canvas* Canvas::RootCanvas() const {
  const Canvas* c = this;
  for (;;) {
    // Each canvas on the way up has its own cache, which must be brought up to date before its
    // parent pointer is followed.
    c->Lookups();
    if (!c->parent_canvas_) return const_cast<Canvas*>(c);
    c = c->parent_canvas_;
  }
}

int Canvas::EffectiveSortingOrder() const {
  if (overrideSorting) return sortingOrder;
  Lookups();
  // The parent may itself be nested, so this climbs until a canvas overrides or is the root. A
  // child with order 7 and no override under a root with order 3 draws with 3.
  if (Canvas* p = parent_canvas_) return p->EffectiveSortingOrder();
  return sortingOrder;
}

float Canvas::ScaleFactor() const {
  Canvas* root = RootCanvas();
  if (root != this) return root->ScaleFactor();
  Lookups();
  // World canvases ignore the scaler. Both paths give a factor above zero, which RefreshRoot
  // relies on when it divides by it.
  if (renderMode != RenderMode::WorldSpace && scaler_) return scaler_->ComputeScaleFactor();
  return scaleFactor > 0 ? scaleFactor : 1.f;
}

Camera* Canvas::EventCamera() const {
  const Canvas* root = RootCanvas();
  // The root's mode decides, whatever renderMode a nested canvas holds. Only a world canvas falls
  // back to the main camera.
  switch (root->renderMode) {
    case RenderMode::ScreenSpaceOverlay: return nullptr;
    case RenderMode::ScreenSpaceCamera: return root->worldCamera.Get();
    case RenderMode::WorldSpace: return root->worldCamera ? root->worldCamera.Get() : Camera::Main();
  }
  return nullptr;
}

void Canvas::RefreshRoot() {
  if (!IsRootCanvas() || renderMode == RenderMode::WorldSpace) return;
  Transform& t = transform();
  RectData& r = t.Rect();
  const float scale = ScaleFactor();
  const Vec2 screen = ScreenSize();
  // With both anchors on one point, sizeDelta is the whole size. A 1920x1080 screen at scale 2
  // gives 960x540 canvas units, which localScale enlarges to 1920x1080 again.
  r.anchorMin = {0, 0};
  r.anchorMax = {0, 0};
  r.pivot = {0.5f, 0.5f};
  r.sizeDelta = screen / scale;
  r.anchoredPosition = {};
  Vec3 parentScale = t.Parent() ? t.Parent()->LossyScale() : Vec3{1, 1, 1};
  // Divides out the parent's scale so that the world scale comes out as wanted; a parent scale
  // near zero leaves the value as it is instead of blowing it up.
  auto safe = [](float v, float s) { return std::abs(s) > 1e-9f ? v / s : v; };
  Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.Get() : nullptr;
  // The world pose is read from the transform's cache; the canvas is placed again only when it is
  // not where it belongs (placing walks the parent chain, and this runs for every root canvas on
  // every frame and every layout read).
  auto place = [&t](Vec3 position, Quat rotation) {
    if (t.Position() != position) t.SetPosition(position);
    if (t.Rotation() != rotation) t.SetRotation(rotation);
  };
  if (cam) {
    const Transform& ct = cam->transform();
    place(ct.Position() + cam->Forward() * planeDistance, ct.Rotation());
    // Pixels per canvas unit times world units per pixel. At scale 2 and 0.01 units per pixel the
    // local scale is 0.02, so a screen 1000 pixels high, 500 canvas units, spans 10 world units.
    float s = scale * cam->WorldUnitsPerPixel(planeDistance);
    t.localScale = {safe(s, parentScale.x), safe(s, parentScale.y), safe(s, parentScale.z)};
  } else {
    // The pivot is the centre, so placing it at half the screen makes the rectangle run from 0 to
    // the screen size. A camera canvas without a camera is placed this way too.
    place({screen.x / 2, screen.y / 2, 0}, Quat::Identity());
    t.localScale = {safe(scale, parentScale.x), safe(scale, parentScale.y), safe(scale, parentScale.z)};
  }
}

void Canvas::Awake() { RefreshRoot(); }
void Canvas::OnEnable() { RefreshRoot(); }

void Canvas::LateUpdate() {
  if (!IsRootCanvas()) return;
  RefreshRoot();
  // World canvases get here too: RefreshRoot leaves their transform alone, but their children
  // still need syncing.
  RectTransformUtility::SyncTree(gameObject());
}

void Canvas::ReadFields(Fields& f) {
  f.Read("renderMode", renderMode);
  f.Read("sortingOrder", sortingOrder);
  f.Read("overrideSorting", overrideSorting);
  f.Read("worldCamera", worldCamera);
  f.Read("planeDistance", planeDistance);
  f.Read("scaleFactor", scaleFactor);
  f.Read("referencePixelsPerUnit", referencePixelsPerUnit);
}

float CanvasScaler::ComputeScaleFactor() const {
  // Only what the mode uses is read (each device value is a locked read).
  const Vec2 screenNow = uiScaleMode == ScaleMode::ScaleWithScreenSize ? ScreenSize() : Vec2{};
  const float dpiNow = uiScaleMode == ScaleMode::ConstantPhysicalSize ? SystemInfo::ScreenDpi() : 0.f;
  // The values must follow the field order of Memo. Inputs the mode doesn't use are zero, so a
  // resize doesn't discard the result in ConstantPixelSize mode.
  const Memo in{uiScaleMode,      scaleFactor,     matchWidthOrHeight,
                defaultSpriteDPI, dpiNow,          referenceResolution,
                screenNow,        screenMatchMode, 0.f};
  if (memo_valid_ && in.mode == memo_.mode && in.scaleFactor == memo_.scaleFactor &&
      in.matchWidthOrHeight == memo_.matchWidthOrHeight && in.defaultSpriteDPI == memo_.defaultSpriteDPI &&
      in.dpi == memo_.dpi && in.reference == memo_.reference && in.screen == memo_.screen && in.match == memo_.match)
    return memo_.result;
  float result = 1.f;
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize: result = scaleFactor; break;
    case ScaleMode::ScaleWithScreenSize: {
      const Vec2 screen = screenNow;
      const float rw = referenceResolution.x > 0 ? referenceResolution.x : 1.f;
      const float rh = referenceResolution.y > 0 ? referenceResolution.y : 1.f;
      switch (screenMatchMode) {
        case ScreenMatchMode::MatchWidthOrHeight: {
          const float lw = std::log2(screen.x / rw);
          const float lh = std::log2(screen.y / rh);
          const float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
          // Blending exponents treats doubling and halving evenly. For a reference of 800x600 on a
          // 1600x600 screen, lw is 1 and lh is 0; at m = 0.5 the factor is 2^0.5, about 1.41.
          result = std::pow(2.f, lw + (lh - lw) * m);
          break;
        }
        // The smaller ratio keeps the canvas at least as large as the reference on both axes:
        // 1600x600 against 800x600 gives min(2, 1) = 1. Shrink takes 2 there, for a canvas of
        // 800x300.
        case ScreenMatchMode::Expand: result = std::min(screen.x / rw, screen.y / rh); break;
        case ScreenMatchMode::Shrink: result = std::max(screen.x / rw, screen.y / rh); break;
      }
      break;
    }
    case ScaleMode::ConstantPhysicalSize: result = dpiNow / (defaultSpriteDPI > 0 ? defaultSpriteDPI : 96.f); break;
  }
  // Zero, negative, infinite and NaN factors become 1, so callers can divide by the result.
  result = result > 0 && std::isfinite(result) ? result : 1.f;
  memo_ = in;
  memo_.result = result;
  memo_valid_ = true;
  return result;
}

void CanvasScaler::OnEnable() {
  // Applies the change at once instead of at the canvas's next late update.
  if (auto* c = GetComponent<Canvas>()) c->RefreshRoot();
}

void CanvasScaler::OnDisable() {
  if (auto* c = GetComponent<Canvas>()) c->RefreshRoot();
}

void CanvasScaler::ReadFields(Fields& f) {
  f.Read("uiScaleMode", uiScaleMode);
  f.Read("scaleFactor", scaleFactor);
  f.Read("referenceResolution", referenceResolution);
  f.Read("screenMatchMode", screenMatchMode);
  f.Read("matchWidthOrHeight", matchWidthOrHeight);
  f.Read("defaultSpriteDPI", defaultSpriteDPI);
  f.Read("referencePixelsPerUnit", referencePixelsPerUnit);
}

}  // namespace engine::ui
