/*
 * Converts between vertex buffers and per-glyph quads, and gives effects a read, modify and write
 * cycle over them. ModifyMesh copies the quads out, lets ModifyGlyphs change the copy, then writes
 * it back over the same vertices.
 */
#include "engine/ui/text_geometry.h"

namespace engine::ui {

std::vector<GlyphQuad> TextGeometry::ReadQuads(const VertexHelper& vh) {
  // Integer division drops a partial quad: 10 vertices give 2 quads.
  std::vector<GlyphQuad> out(static_cast<size_t>(vh.currentVertCount() / 4));
  for (size_t q = 0; q < out.size(); ++q)
    for (int k = 0; k < 4; ++k) vh.PopulateUIVertex(out[q].corners[k], static_cast<int>(q) * 4 + k);
  return out;
}

void TextGeometry::WriteQuads(VertexHelper& vh, const std::vector<GlyphQuad>& quads) {
  for (size_t q = 0; q < quads.size(); ++q)
    for (int k = 0; k < 4; ++k) vh.SetUIVertex(quads[q].corners[k], static_cast<int>(q) * 4 + k);
}

std::vector<GlyphQuad> TextGeometry::QuadsFromStream(const std::vector<UIVertex>& stream) {
  std::vector<GlyphQuad> out(stream.size() / 6);
  for (size_t q = 0; q < out.size(); ++q) {
    const UIVertex* s = &stream[q * 6];
    // Stream order per quad: TL, TR, BR, BR, BL, TL.
    out[q].corners[0] = s[0];
    out[q].corners[1] = s[1];
    out[q].corners[2] = s[2];
    // s[3] repeats the bottom right corner, so bottom left is at 4.
    out[q].corners[3] = s[4];
  }
  return out;
}

std::vector<GlyphQuad> TextGeometry::Glyphs(Text& label) {
  Mesh mesh = label.BuildMesh();
  std::vector<GlyphQuad> out(mesh.vertices.size() / 4);
  for (size_t q = 0; q < out.size(); ++q)
    for (int k = 0; k < 4; ++k) out[q].corners[k] = mesh.vertices[q * 4 + static_cast<size_t>(k)];
  return out;
}

void TextGeometryEffect::ModifyMesh(VertexHelper& vh) {
  // An inactive effect, or one without a label beside it, leaves the buffer untouched.
  if (!IsActive()) return;
  Text* label = GetComponent<Text>();
  if (!label) return;
  std::vector<GlyphQuad> quads = TextGeometry::ReadQuads(vh);
  ModifyGlyphs(*label, quads);
  // Vertices are overwritten by position, so added or reordered quads would no longer match the
  // buffer.
  TextGeometry::WriteQuads(vh, quads);
}

}  // namespace engine::ui
