#pragma once
// Text labels. A label holds its text, font, size, style, alignment and colour; with rich text
// on, the mark-up tags <b>, <i>, <size=N>, <color=#RRGGBB[AA]> or <color=name> (and their
// closing tags) style the glyphs and are not shown; any other "<...>" is shown as it is.
//
// Geometry is laid out headlessly with the font's metrics: every shown character, spaces and
// line feeds included, makes one quad (top left, top right, bottom right, bottom left), lines
// run top down from the rectangle's top edge and are aligned as `alignment` says. Preferred
// sizes come from the same layout.
#include <memory>
#include <string>
#include <vector>

#include "engine/fields.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_enums.h"

namespace engine::ui {

/// Style of a font.
enum class FontStyle : int32_t { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
/// Where text sits in its rectangle.
enum class TextAnchor : int32_t {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};
/// What a line longer than the rectangle does.
enum class HorizontalWrapMode : int32_t { Wrap = 0, Overflow = 1 };
/// What text taller than the rectangle does.
enum class VerticalWrapMode : int32_t { Truncate = 0, Overflow = 1 };

/// One shown character with the style the mark-up gave it.
struct StyledGlyph {
  char32_t code = 0;
  Color color{1, 1, 1, 1};
  float size = 14.f;
  bool bold = false;
  bool italic = false;
};

/// Rich-text mark-up helpers (static only).
class RichText {
 public:
  RichText() = delete;
  /// The text without the recognised tags.
  static std::string Strip(const std::string& text);
  /// The shown characters with their styles, starting from the given base style.
  static std::vector<StyledGlyph> Parse(const std::string& text, Color baseColor, float baseSize, bool bold,
                                        bool italic, bool richText);
  /// A colour from "#RRGGBB", "#RRGGBBAA" or a colour name ("red"); false when not one.
  static bool ParseColor(std::string_view text, Color& out);
};

/// A text label.
class Text : public Graphic {
 public:
  /// The font; the built-in "Default" when none was set.
  std::shared_ptr<Font> font;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool supportRichText = true;
  float lineSpacing = 1.f;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

  /// The text as set (mark-up included).
  const std::string& text() const { return text_; }
  /// Sets the text (marks the geometry as changed when it differs).
  virtual void SetText(std::string value);
  /// The text as shown (mark-up removed when rich text is on).
  std::string VisibleText() const;
  /// The font in use (never null).
  std::shared_ptr<Font> FontInUse() const;
  /// Width of the widest line when laid out without wrapping.
  float preferredWidth() const;
  /// Height of all lines.
  float preferredHeight() const;
  /// Number of shown characters (spaces and line feeds included).
  int GlyphCount() const;

  void ReadFields(Fields& fields) override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  std::vector<StyledGlyph> Glyphs() const;
  std::string text_;
};

/// A rich-text label: a text label whose mark-up is always on.
class RichTextLabel : public Text {
 public:
  RichTextLabel() { supportRichText = true; }
};

/// Geometry effect: a copy of the geometry behind it, moved and coloured (a drop shadow).
class Shadow : public BaseMeshEffect {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{1.f, -1.f};
  /// Multiply the effect colour's alpha by each vertex's alpha.
  bool useGraphicAlpha = true;

  void ModifyMesh(VertexHelper& vh) override;
  void ReadFields(Fields& fields) override;

 protected:
  /// Prepends a moved, recoloured copy of `stream[0, count)` to `stream`.
  void ApplyShadow(std::vector<UIVertex>& stream, int count, Vec2 offset) const;
};

/// Geometry effect: four shadows around the glyphs (an outline).
class Outline : public Shadow {
 public:
  void ModifyMesh(VertexHelper& vh) override;
};

}  // namespace engine::ui

ENGINE_UI_ENUM_NAMES(engine::ui::FontStyle, {"Normal", Normal}, {"Bold", Bold}, {"Italic", Italic},
                     {"BoldAndItalic", BoldAndItalic})
ENGINE_UI_ENUM_NAMES(engine::ui::TextAnchor, {"UpperLeft", UpperLeft}, {"UpperCenter", UpperCenter},
                     {"UpperRight", UpperRight}, {"MiddleLeft", MiddleLeft}, {"MiddleCenter", MiddleCenter},
                     {"MiddleRight", MiddleRight}, {"LowerLeft", LowerLeft}, {"LowerCenter", LowerCenter},
                     {"LowerRight", LowerRight})
ENGINE_UI_ENUM_NAMES(engine::ui::HorizontalWrapMode, {"Wrap", Wrap}, {"Overflow", Overflow})
ENGINE_UI_ENUM_NAMES(engine::ui::VerticalWrapMode, {"Truncate", Truncate}, {"Overflow", Overflow})
