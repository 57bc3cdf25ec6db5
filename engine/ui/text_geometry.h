#pragma once
// The text-geometry hook: a text label builds one quad per shown character (top left, top
// right, bottom right, bottom left; six vertices per glyph in the triangle stream), and every
// geometry effect on the label's object rewrites that buffer when the label is rebuilt
// (engine/ui/graphic.h). These helpers read and write the buffer glyph by glyph, and
// TextGeometryEffect is a base for effects that work on glyph quads.
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace engine::ui {

/// One glyph's four corners: top left, top right, bottom right, bottom left.
struct GlyphQuad {
  UIVertex corners[4];
};

/// Glyph-level access to label geometry (static only).
class TextGeometry {
 public:
  TextGeometry() = delete;

  /// The glyph quads of a buffer made of quads (four vertices each; a partial quad at the end
  /// is left out).
  static std::vector<GlyphQuad> ReadQuads(const VertexHelper& vh);
  /// Writes quads back over the buffer's first vertices (vertex 4i + k = corner k of quad i).
  static void WriteQuads(VertexHelper& vh, const std::vector<GlyphQuad>& quads);
  /// The glyph quads of a triangle stream (six vertices per glyph, as GetUIVertexStream gives).
  static std::vector<GlyphQuad> QuadsFromStream(const std::vector<UIVertex>& stream);
  /// The label's finished geometry (its effects applied) as glyph quads.
  static std::vector<GlyphQuad> Glyphs(Text& label);
};

/// Base of geometry effects that change a label glyph by glyph: ModifyGlyphs gets the quads of
/// the label on the same object whenever it is rebuilt, while the effect is active.
class TextGeometryEffect : public BaseMeshEffect {
 public:
  void ModifyMesh(VertexHelper& vh) final;

 protected:
  /// Rewrites the quads in place (their number must stay the same).
  virtual void ModifyGlyphs(Text& label, std::vector<GlyphQuad>& quads) = 0;
};

}  // namespace engine::ui
