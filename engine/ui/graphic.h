#pragma once
// Graphics: the drawable interface elements (text, images). A graphic has a colour, takes part
// in pointer hit tests when it is a raycast target, and builds its geometry on request: the
// element's own quads first, then every mesh modifier on its object (text gradients, spacing)
// rewrites the vertex buffer, in component order. Nothing is drawn; the geometry is data that
// tests and effects read.
//
// A graphic also has a renderer tint (colour and alpha, white at first) that cross-fades act
// on, separate from its own colour, so a fade never loses the colour the scene gave it. The
// visible colour is color * renderer tint * the alpha of the canvas groups above.
#include <cstdint>
#include <vector>

#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine::ui {

class Camera;
class Canvas;
class Graphic;

/// Four floats (texture coordinates, tangents).
struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr bool operator==(const Vec4&) const = default;
};

/// A colour of four bytes (0..255 per channel), as vertex buffers carry it.
struct Color32 {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr bool operator==(const Color32&) const = default;
  /// The nearest byte colour of a float colour (clamped to 0..1).
  static Color32 From(Color c);
  /// The float colour of this byte colour.
  Color ToColor() const;
};

/// One vertex of interface geometry.
struct UIVertex {
  Vec3 position{};
  Vec3 normal{0, 0, -1};
  Vec4 tangent{1, 0, 0, -1};
  Color32 color{};
  Vec4 uv0{}, uv1{}, uv2{}, uv3{};
  constexpr bool operator==(const UIVertex&) const = default;
};

/// Finished geometry: vertices and triangle indices (three per triangle).
struct Mesh {
  std::vector<UIVertex> vertices;
  std::vector<int> indices;
};

/// The vertex buffer a graphic fills and mesh modifiers rewrite.
class VertexHelper {
 public:
  /// Removes every vertex and triangle.
  void Clear();
  int currentVertCount() const { return static_cast<int>(verts_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }
  /// Copies vertex `i` into `out` (nothing when out of range).
  void PopulateUIVertex(UIVertex& out, int i) const;
  /// Replaces vertex `i` (nothing when out of range).
  void SetUIVertex(const UIVertex& v, int i);
  void AddVert(const UIVertex& v);
  void AddVert(Vec3 position, Color32 color, Vec4 uv0);
  /// Adds a triangle of three vertex indices.
  void AddTriangle(int i0, int i1, int i2);
  /// Adds four vertices (top left, top right, bottom right, bottom left) and their two
  /// triangles (0, 1, 2) and (2, 3, 0).
  void AddUIVertexQuad(const UIVertex (&quad)[4]);
  /// Adds vertices and indices into them (the indices are offset by the current count).
  void AddUIVertexStream(const std::vector<UIVertex>& verts, const std::vector<int>& indices);
  /// Adds a triangle list: every three vertices make one triangle.
  void AddUIVertexTriangleStream(const std::vector<UIVertex>& verts);
  /// The triangle list: three vertices per triangle, in index order (six per quad: top left,
  /// top right, bottom right, bottom right, bottom left, top left).
  void GetUIVertexStream(std::vector<UIVertex>& out) const;
  /// Copies the buffer into a mesh.
  void FillMesh(Mesh& mesh) const;

 private:
  std::vector<UIVertex> verts_;
  std::vector<int> indices_;
};

/// Something on a graphic's object that rewrites its geometry when it is built.
class IMeshModifier {
 public:
  virtual ~IMeshModifier() = default;
  /// Rewrites the geometry in place.
  virtual void ModifyMesh(VertexHelper& vh) = 0;
};

/// Base component of geometry effects; the graphic on the same object calls ModifyMesh on
/// every modifier, enabled or not, so each effect decides whether to act (IsActive).
class BaseMeshEffect : public Component, public IMeshModifier {
 public:
  /// True when the effect's component is enabled on an active object.
  bool IsActive() const { return IsActiveAndEnabled(); }
  /// The graphic on the same object, or nullptr.
  Graphic* graphic() const;
};

/// Something that can veto a pointer hit below it (masks, canvas groups).
class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  /// False when a hit at `screen` must not reach the graphics below this object.
  virtual bool IsRaycastLocationValid(Vec2 screen, const Camera* eventCamera) = 0;
};

/// Base of drawable interface elements.
class Graphic : public Component {
 public:
  /// The graphic's own colour.
  Color color{1, 1, 1, 1};
  /// Takes part in pointer hit tests.
  bool raycastTarget = true;
  /// Clipped by masks above it.
  bool maskable = true;

  /// The nearest enabled canvas at or above the object (nullptr when none).
  Canvas* canvas() const;
  /// The renderer tint's alpha (cross-fades act on it).
  float GetAlpha() const { return tint_.a; }
  /// Sets the renderer tint's alpha.
  void SetAlpha(float alpha) { tint_.a = alpha; }
  /// The renderer tint (white at first).
  Color GetTint() const { return tint_; }
  /// Sets the renderer tint.
  void SetTint(Color c) { tint_ = c; }
  /// The colour it shows: color * tint * the alpha of the canvas groups above.
  Color VisibleColor() const;

  /// Fades the renderer alpha to `alpha` over `duration` seconds (real seconds when
  /// ignoreTimeScale). A running fade is replaced; on an inactive object, or with duration 0,
  /// the alpha is set at once.
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  /// Fades the renderer tint to `target` (alpha too when useAlpha).
  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
  /// True while a cross-fade runs.
  bool IsFading() const { return fade_.Running(); }

  /// Sizes the rectangle to the content's own size (images: the sprite's size).
  virtual void SetNativeSize() {}
  /// Builds the geometry: the element's own, then every mesh modifier on the object.
  Mesh BuildMesh();
  /// Marks the geometry as changed (counted, so observers can see rebuild requests).
  void SetVerticesDirty() { ++dirty_count_; }
  /// How often the geometry was marked as changed.
  int DirtyCount() const { return dirty_count_; }

  /// True when a pointer at `screen` hits this graphic: inside its rectangle and not vetoed
  /// by a filter above (masks, canvas groups that do not block).
  virtual bool Raycast(Vec2 screen, const Camera* eventCamera);

  void ReadFields(Fields& fields) override;

 protected:
  /// Fills the element's own geometry (base: one quad over the rectangle in `color`).
  virtual void OnPopulateMesh(VertexHelper& vh);

 private:
  Routine FadeRoutine(Color from, Color to, float duration, bool ignoreTimeScale);
  Color tint_{1, 1, 1, 1};
  RoutineHandle fade_;
  int dirty_count_ = 0;
};

}  // namespace engine::ui
