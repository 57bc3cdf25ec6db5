// The text-geometry hook: a label's glyph quads, and effects that rewrite them per glyph.
#include <gtest/gtest.h>

#include "engine/ui/text_geometry.h"
#include "ui_test_util.h"

namespace {

using engine::ui::GlyphQuad;
using engine::ui::TextGeometry;

// Moves glyph i by 10 * i to the right.
class Spread : public engine::ui::TextGeometryEffect {
 protected:
  void ModifyGlyphs(engine::ui::Text&, std::vector<GlyphQuad>& quads) override {
    for (size_t i = 0; i < quads.size(); ++i)
      for (auto& v : quads[i].corners) v.position.x += 10.f * static_cast<float>(i);
  }
};

class TextGeometryTest : public uitest::UiFixture {};

TEST_F(TextGeometryTest, EveryShownCharacterIsOneQuadAndEffectsRewriteThem) {
  engine::GameObject* canvas = Canvas("Canvas");
  auto* label = Rect("Label", canvas, {0, 0}, {400, 100})->AddComponent<engine::ui::Text>();
  label->SetText("a<b>b</b>\nc");  // mark-up is not shown; the line feed is a glyph
  std::vector<GlyphQuad> plain = TextGeometry::Glyphs(*label);
  ASSERT_EQ(plain.size(), 4u);
  for (const GlyphQuad& q : plain) {
    EXPECT_EQ(q.corners[0].position.y, q.corners[1].position.y);  // top edge
    EXPECT_GE(q.corners[1].position.x, q.corners[0].position.x);  // a line feed has no width
    EXPECT_LT(q.corners[2].position.y, q.corners[1].position.y);
  }
  auto* spread = label->gameObject().AddComponent<Spread>();
  std::vector<GlyphQuad> moved = TextGeometry::Glyphs(*label);
  ASSERT_EQ(moved.size(), plain.size());
  for (size_t i = 0; i < moved.size(); ++i)
    EXPECT_FLOAT_EQ(moved[i].corners[3].position.x, plain[i].corners[3].position.x + 10.f * static_cast<float>(i));
  // An inactive effect leaves the geometry alone.
  spread->SetEnabled(false);
  EXPECT_FLOAT_EQ(TextGeometry::Glyphs(*label)[3].corners[0].position.x, plain[3].corners[0].position.x);

  // The triangle stream splits into the same quads.
  engine::ui::VertexHelper vh;
  engine::ui::UIVertex q[4];
  for (int k = 0; k < 4; ++k) q[k].position = {static_cast<float>(k), 0, 0};
  vh.AddUIVertexQuad(q);
  std::vector<engine::ui::UIVertex> stream;
  vh.GetUIVertexStream(stream);
  auto quads = TextGeometry::QuadsFromStream(stream);
  ASSERT_EQ(quads.size(), 1u);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(quads[0].corners[k].position.x, static_cast<float>(k));
}

}  // namespace
