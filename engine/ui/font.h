#pragma once
// Fonts as data: a named font with the metrics the headless text layout uses (advance of narrow
// and wide glyphs and line height, as fractions of the font size). Fonts come from content
// packages (registered) or from the built-in resources ("Fonts/<name>" JSON:
// {"name": "NotoSans", "advance": 0.5, "wideAdvance": 1.0, "lineHeight": 1.15}); the built-in
// font "Default" always exists.
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine::ui {

/// A named font and its layout metrics.
struct Font {
  std::string name;
  /// Advance of a narrow glyph (Latin letters, digits) as a fraction of the font size.
  float advance = 0.5f;
  /// Advance of a wide glyph (CJK, full-width forms).
  float wideAdvance = 1.0f;
  /// Distance between lines as a fraction of the font size.
  float lineHeight = 1.15f;

  /// A font from its JSON; nullptr with one error line naming `source` when malformed.
  static std::shared_ptr<Font> FromJson(const nlohmann::json& data, std::string_view source);
};

/// Fonts by name: registered ones first, then the built-in resources.
class FontLibrary {
 public:
  FontLibrary() = delete;

  /// Keeps a font under its name.
  static void Register(std::shared_ptr<Font> font);
  /// The font named `name` (registered, or loaded from "Fonts/<name>" and kept), or nullptr.
  static std::shared_ptr<Font> Find(std::string_view name);
  /// The built-in font "Default".
  static std::shared_ptr<Font> Default();
  /// Forgets every registered font (the built-in one stays).
  static void Clear();
};

}  // namespace engine::ui
