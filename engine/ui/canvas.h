#pragma once
// The canvas: the root of an interface tree, with its draw order among canvases and the way it
// maps onto the screen; and the canvas scaler that sizes it from a reference resolution.
//
// A root canvas covers the screen: its rectangle is the screen size divided by its scale factor.
// An overlay canvas sits in screen space (one world unit = one screen pixel); a camera canvas
// sits in front of its render camera at `planeDistance`, filling the view; a world canvas keeps
// its own transform and is reached through its event camera. Canvases below another canvas
// draw with their parent's order unless `overrideSorting` is set.
#include <string>

#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/ui_enums.h"

namespace engine::ui {

class Camera;

/// How a canvas maps onto the screen.
enum class RenderMode : int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

/// The root of an interface tree.
class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  /// Draw order among canvases: higher draws on top and receives pointer events first.
  int sortingOrder = 0;
  /// For a canvas below another canvas: use its own sortingOrder instead of its parent's.
  bool overrideSorting = false;
  /// The camera of a camera canvas, and the event camera of a world canvas.
  Handle<Camera> worldCamera;
  /// Distance in front of the camera at which a camera canvas sits.
  float planeDistance = 100.f;
  /// The scale factor used when no canvas scaler is on the object.
  float scaleFactor = 1.f;
  /// Pixels per unit of sprites at scale 1.
  float referencePixelsPerUnit = 100.f;

  /// True when no enabled canvas is above this one.
  bool IsRootCanvas() const;
  /// The top canvas of this tree (this one when it is a root).
  Canvas* RootCanvas() const;
  /// The order this canvas draws with: its own when root or overriding, else its parent's.
  int EffectiveSortingOrder() const;
  /// The scale factor in use: the scaler's (when one is enabled on the object) or scaleFactor.
  float ScaleFactor() const;
  /// The camera that converts screen points for this canvas (nullptr for overlay canvases and
  /// for camera canvases without a camera).
  Camera* EventCamera() const;

  /// Sizes and places a root canvas from the current screen (no-op for world canvases).
  void RefreshRoot();

  void ReadFields(Fields& fields) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  // The nearest enabled canvas above and the first enabled scaler on this object, found again
  // only after the object structure changed (GameObject::StructureVersion).
  void Lookups() const;
  mutable uint64_t lookup_version_ = 0;
  mutable Canvas* parent_canvas_ = nullptr;
  mutable class CanvasScaler* scaler_ = nullptr;
};

/// How a canvas scaler picks the scale factor.
enum class ScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
/// How ScaleWithScreenSize weighs width and height.
enum class ScreenMatchMode : int32_t { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

/// Sets the scale factor of the canvas on its object from the screen size.
class CanvasScaler : public Component {
 public:
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  /// ConstantPixelSize: the factor itself.
  float scaleFactor = 1.f;
  /// ScaleWithScreenSize: the resolution the layout was made for.
  Vec2 referenceResolution{800.f, 600.f};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  /// 0 matches the width, 1 the height, in between blends them (logarithmically).
  float matchWidthOrHeight = 0.f;
  /// ConstantPhysicalSize: the dots per inch the layout was made for.
  float defaultSpriteDPI = 96.f;
  float referencePixelsPerUnit = 100.f;

  /// The scale factor for the current screen.
  float ComputeScaleFactor() const;

  void ReadFields(Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // The last computed factor and everything it was computed from.
  struct Memo {
    ScaleMode mode;
    float scaleFactor, matchWidthOrHeight, defaultSpriteDPI, dpi;
    Vec2 reference, screen;
    ScreenMatchMode match;
    float result;
  };
  mutable Memo memo_{};
  mutable bool memo_valid_ = false;
};

}  // namespace engine::ui

ENGINE_UI_ENUM_NAMES(engine::ui::RenderMode, {"ScreenSpaceOverlay", ScreenSpaceOverlay},
                     {"ScreenSpaceCamera", ScreenSpaceCamera}, {"WorldSpace", WorldSpace})
ENGINE_UI_ENUM_NAMES(engine::ui::ScaleMode, {"ConstantPixelSize", ConstantPixelSize},
                     {"ScaleWithScreenSize", ScaleWithScreenSize}, {"ConstantPhysicalSize", ConstantPhysicalSize})
ENGINE_UI_ENUM_NAMES(engine::ui::ScreenMatchMode, {"MatchWidthOrHeight", MatchWidthOrHeight}, {"Expand", Expand},
                     {"Shrink", Shrink})
