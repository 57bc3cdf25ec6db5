#pragma once
// Layout of interface objects: the rectangle of an object anchored inside its parent's
// rectangle, and conversions between screen points and an object's local space.
//
// An interface object carries rect data (engine/object.h: anchors, anchored position, size
// delta, pivot). Its rectangle, in its own local space with the pivot at the origin, is
//   size = (anchorMax - anchorMin) * parentSize + sizeDelta,  min = -pivot * size.
// Its pivot sits, in the parent's local space, at
//   anchorReference + anchoredPosition, where
//   anchorReference = parentMin + parentSize * (anchorMin + (anchorMax - anchorMin) * pivot).
// The transform's local position is what world positions are made of, so the two are kept in
// step both ways by SyncLayout: a changed anchored position moves the object, a changed local
// position (code that moved the object through its transform) rewrites the anchored position,
// and a parent that changed size keeps the anchored position and moves the object. The canvas
// syncs its whole tree once per frame (late update), and every query below syncs the object's
// parent chain first, so readers always see one consistent layout.
//
// A root canvas's rectangle is the screen divided by the canvas's scale factor (see canvas.h).
#include "engine/math.h"
#include "engine/object.h"

namespace engine::ui {

class Camera;
class Canvas;

/// An axis-aligned rectangle: position of its minimum corner and its size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Vec2 Min() const { return {x, y}; }
  constexpr Vec2 Max() const { return {x + width, y + height}; }
  constexpr Vec2 Center() const { return {x + width / 2, y + height / 2}; }
  constexpr Vec2 Size() const { return {width, height}; }
  /// True when `p` lies inside or on the edge.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  constexpr bool operator==(const Rect&) const = default;
};

/// A half line for hit tests: origin and unit direction.
struct Ray {
  Vec3 origin{};
  Vec3 direction{0, 0, 1};
};

/// One axis of a rectangle.
enum class Axis { Horizontal = 0, Vertical = 1 };

/// Layout helpers for interface objects (static only).
class RectTransformUtility {
 public:
  RectTransformUtility() = delete;

  /// Brings the object's position and anchored position in step, parents first.
  static void SyncLayout(Transform& t);
  /// Syncs an object and every interface object below it.
  static void SyncTree(GameObject& root);

  /// Size of the object's rectangle (its size delta when its parent has no rectangle).
  static Vec2 RectSize(Transform& t);
  /// The object's rectangle in its own local space (the pivot at the origin).
  static Rect GetRect(Transform& t);
  /// The anchored position after syncing.
  static Vec2 AnchoredPosition(Transform& t);
  /// Sets the anchored position and moves the object at once.
  static void SetAnchoredPosition(Transform& t, Vec2 anchored);
  /// Sets the size delta; children keep their anchored positions.
  static void SetSizeDelta(Transform& t, Vec2 sizeDelta);
  /// Makes the rectangle `size` long on one axis with the current anchors.
  static void SetSizeWithCurrentAnchors(Transform& t, Axis axis, float size);
  /// The four corners in world space: bottom left, top left, top right, bottom right.
  static void GetWorldCorners(Transform& t, Vec3 (&corners)[4]);
  /// The world position of the rectangle's centre.
  static Vec3 WorldCenter(Transform& t);

  /// The root canvas above (or at) an object, or nullptr.
  static Canvas* RootCanvasOf(const GameObject& object);
  /// The camera through which screen points reach the object's canvas: none for overlay
  /// canvases, the canvas camera (or the main camera for world canvases) otherwise.
  static Camera* EventCameraOf(const GameObject& object);
  /// The ray of a screen point as seen by `camera` (none: straight into an overlay canvas).
  static Ray ScreenPointToRay(const Camera* camera, Vec2 screen);
  /// The screen point of a world point through `camera` (none: overlay, x and y as they are).
  static Vec2 WorldToScreenPoint(const Camera* camera, Vec3 world);

  /// Converts a screen point to a local point in the object's rectangle plane. False when the
  /// ray does not meet the plane.
  static bool ScreenPointToLocalPointInRectangle(Transform& rect, Vec2 screen, const Camera* camera, Vec2& local);
  /// Same, choosing the camera from the object's canvas.
  static bool ScreenPointToLocalPointInRectangle(Transform& rect, Vec2 screen, Vec2& local);
  /// Converts a screen point to a world point on the object's rectangle plane.
  static bool ScreenPointToWorldPointInRectangle(Transform& rect, Vec2 screen, const Camera* camera, Vec3& world);
  /// True when the screen point falls inside the object's rectangle.
  static bool RectangleContainsScreenPoint(Transform& rect, Vec2 screen, const Camera* camera);
  /// Same, choosing the camera from the object's canvas.
  static bool RectangleContainsScreenPoint(Transform& rect, Vec2 screen);
  /// The screen point of the rectangle's centre, through the object's canvas.
  static Vec2 ScreenCenter(Transform& rect);
};

}  // namespace engine::ui
