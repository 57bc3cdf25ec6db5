/*
 * Turns a label's mark-up string into styled glyphs, breaks them into lines and emits their quads;
 * it also adds shadow and outline copies to finished geometry. Decode gives code points to Walk,
 * which lets ApplyTag change a Style and passes the other characters to a callback. Strip and
 * Parse share that walk, so both agree on what counts as a tag. Layout groups the glyphs into
 * index ranges, used for preferred sizes and by OnPopulateMesh. No glyph list is kept: size
 * queries and mesh builds parse text_ again.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "engine/ui/rect_transform.h"

namespace engine::ui {
namespace {

// Decodes UTF-8; a broken byte is taken as one Latin-1 character so nothing is lost.
std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The top bits of the first byte give the length: 0xC3 starts with 110, so 2. A continuation
    // byte such as 0xA9 gives 0 and, like a sequence cut off by the end of the string, is kept as
    // one character.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(b);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c >> 6) != 0x2) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits: for C3 A9 the lead leaves 3, and (3 << 6) | 0x29 is
      // 0xE9.
      cp = (cp << 6) | (c & 0x3F);
    }
    // Only the lead byte is used up, so a valid character right after it is still decoded.
    if (!ok) {
      out.push_back(b);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

struct NamedColor {
  std::string_view name;
  Color color;
};
// ParseColor compares these names exactly, so "Red" is not found.
constexpr NamedColor kColors[] = {
    {"black", {0, 0, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"green", {0, 0.5f, 0, 1}},
    {"red", {1, 0, 0, 1}},
    {"white", {1, 1, 1, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"aqua", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"fuchsia", {1, 0, 1, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"gray", {0.5f, 0.5f, 0.5f, 1}},
    {"orange", {1, 0.647f, 0, 1}},
    {"purple", {0.5f, 0, 0.5f, 1}},
    {"brown", {0.647f, 0.165f, 0.165f, 1}},
    {"lime", {0, 1, 0, 1}},
    {"navy", {0, 0, 0.5f, 1}},
    {"olive", {0.5f, 0.5f, 0, 1}},
    {"silver", {0.75f, 0.75f, 0.75f, 1}},
    {"teal", {0, 0.5f, 0.5f, 1}},
    {"maroon", {0.5f, 0, 0, 1}},
};

// The -1 for any other character makes ParseColor reject the whole colour.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Removes one matching pair of quotes, so size="20" and size=20 read alike. The length check keeps
// a lone quote from counting as both ends.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// The mark-up state while walking a text.
struct Style {
  // The last entry of each stack is in force. A base value must be pushed before the walk;
  // ApplyTag never pops it, so back() stays valid.
  std::vector<Color> colors;
  std::vector<float> sizes;
  int bold = 0;
  int italic = 0;
};

// Applies a tag; false when it is not a recognised tag (then it is shown as text).
bool ApplyTag(std::string_view tag, Style& st) {
  if (tag == "b") return ++st.bold, true;
  // A closing tag with nothing open is hidden too. The clamp matters because a negative count
  // would cancel a later opening tag.
  if (tag == "/b") return st.bold = std::max(0, st.bold - 1), true;
  if (tag == "i") return ++st.italic, true;
  if (tag == "/i") return st.italic = std::max(0, st.italic - 1), true;
  if (tag == "/size") {
    if (st.sizes.size() > 1) st.sizes.pop_back();
    return true;
  }
  if (tag == "/color") {
    if (st.colors.size() > 1) st.colors.pop_back();
    return true;
  }
  if (tag == "/material") return true;
  if (tag.starts_with("size=")) {
    std::string_view v = Unquote(tag.substr(5));
    float size = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), size);
    // The number must fill the whole value and be above zero: 20 passes, while 20px and 0 are
    // refused and the tag shows as text.
    if (ec != std::errc() || p != v.data() + v.size() || size <= 0) return false;
    st.sizes.push_back(size);
    return true;
  }
  if (tag.starts_with("color=")) {
    Color c;
    if (!RichText::ParseColor(Unquote(tag.substr(6)), c)) return false;
    st.colors.push_back(c);
    return true;
  }
  if (tag.starts_with("material=")) return true;
  return false;
}

// Walks a text, calling glyph(code, style) for each shown character.
template <class F>
void Walk(const std::string& text, bool richText, Style& st, F&& glyph) {
  const std::vector<char32_t> cps = Decode(text);
  for (size_t i = 0; i < cps.size(); ++i) {
    if (richText && cps[i] == U'<') {
      // The scan also stops at another '<', so a stray '<' is shown as text and a real tag after
      // it still applies.
      size_t close = i + 1;
      while (close < cps.size() && cps[close] != U'>' && cps[close] != U'<') ++close;
      if (close < cps.size() && cps[close] == U'>') {
        std::string tag;
        bool ascii = true;
        for (size_t k = i + 1; k < close; ++k) {
          if (cps[k] > 0x7F) ascii = false;
          tag.push_back(static_cast<char>(cps[k]));
        }
        if (ascii && ApplyTag(tag, st)) {
          // Moves to the '>', which the loop's ++i then steps past. When a tag is refused, only
          // its '<' is emitted here and the rest follows as ordinary characters.
          i = close;
          continue;
        }
      }
    }
    glyph(cps[i], st);
  }
}

// Reverses Decode for valid text: 0xE9 becomes C3 A9. A broken byte that Decode kept comes out as
// a valid two-byte sequence.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// One laid-out line: indexes into the glyph list and its size.
struct Line {
  size_t begin = 0, end = 0;  // [begin, end)
  float width = 0;
  float height = 0;
};

// A line feed has no width but keeps its glyph, so it does not shift aligned lines.
float Advance(const StyledGlyph& g, const Font& f) {
  if (g.code == U'\n') return 0;
  return g.size * (IsWide(g.code) ? f.wideAdvance : f.advance);
}

// Adds glyphs to a line until the next one would pass wrapWidth; with 0, only line feeds break
// lines. The resulting ranges follow each other without gaps, and there is at least one line.
std::vector<Line> Layout(const std::vector<StyledGlyph>& glyphs, const Font& f, float baseSize, float spacing,
                         float wrapWidth) {
  std::vector<Line> lines;
  Line cur;
  float maxSize = 0;
  // Closes the line and starts an empty one at the same index. The largest glyph sets the height:
  // sizes 14 and 20 with lineHeight 1.2 and spacing 1 give 24.
  auto finish = [&](size_t end) {
    cur.end = end;
    cur.height = (maxSize > 0 ? maxSize : baseSize) * f.lineHeight * spacing;
    lines.push_back(cur);
    cur = Line{end, end, 0, 0};
    maxSize = 0;
  };
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const StyledGlyph& g = glyphs[i];
    const float adv = Advance(g, f);
    // A line must hold a glyph before it may wrap, so a glyph wider than wrapWidth does not leave
    // an empty line before it. The tolerance keeps rounding from breaking a line that just fits.
    if (wrapWidth > 0 && g.code != U'\n' && cur.end > cur.begin && cur.width + adv > wrapWidth + 1e-3f) {
      // Break after the last space of the line when there is one, else before this glyph.
      size_t brk = i;
      // With glyphs 10 wide and wrapWidth 40, "ab cd" overflows at d: the space at index 2 gives
      // brk = 3, the line becomes [0, 3) with width 30, and c moves down.
      for (size_t k = i; k-- > cur.begin;)
        if (glyphs[k].code == U' ') {
          brk = k + 1;
          break;
        }
      // The running totals include glyphs after brk, so the line is measured again up to brk.
      cur.width = 0;
      maxSize = 0;
      for (size_t k = cur.begin; k < brk; ++k) {
        cur.width += Advance(glyphs[k], f);
        maxSize = std::max(maxSize, glyphs[k].size);
      }
      finish(brk);
      // The carried glyphs belong to the new line and must be counted before the current one is
      // added.
      for (size_t k = brk; k < i; ++k) {
        cur.width += Advance(glyphs[k], f);
        maxSize = std::max(maxSize, glyphs[k].size);
      }
    }
    cur.width += adv;
    maxSize = std::max(maxSize, g.size);
    cur.end = i + 1;
    if (g.code == U'\n') finish(i + 1);
  }
  // A final line feed has already closed its line, so it adds no empty one. Empty text gets one
  // line of baseSize height.
  if (cur.end > cur.begin || lines.empty()) finish(glyphs.size());
  return lines;
}

}  // namespace

// ---- RichText --------------------------------------------------------------------------

bool RichText::ParseColor(std::string_view text, Color& out) {
  // Writes out only on success. Without an alpha pair, alpha stays 1: #FF8000 gives 1, 128 / 255
  // (about 0.502), 0 and 1.
  if (!text.empty() && text.front() == '#') {
    std::string_view h = text.substr(1);
    if (h.size() != 6 && h.size() != 8) return false;
    float ch[4] = {0, 0, 0, 1};
    for (size_t k = 0; k < h.size(); k += 2) {
      const int hi = HexDigit(h[k]), lo = HexDigit(h[k + 1]);
      if (hi < 0 || lo < 0) return false;
      ch[k / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
  }
  for (const auto& nc : kColors)
    if (nc.name == text) {
      out = nc.color;
      return true;
    }
  return false;
}

std::string RichText::Strip(const std::string& text) {
  Style st;
  // The callback ignores the style; these entries only give the stacks their required base.
  st.colors.push_back({});
  st.sizes.push_back(14);
  std::string out;
  Walk(text, true, st, [&](char32_t c, const Style&) { AppendUtf8(out, c); });
  return out;
}

std::vector<StyledGlyph> RichText::Parse(const std::string& text, Color baseColor, float baseSize, bool bold,
                                         bool italic, bool richText) {
  Style st;
  st.colors.push_back(baseColor);
  st.sizes.push_back(baseSize);
  std::vector<StyledGlyph> out;
  Walk(text, richText, st, [&](char32_t c, const Style& s) {
    // The label's own bold or italic is OR-ed in, so a closing tag cannot switch it off.
    out.push_back(StyledGlyph{c, s.colors.back(), s.sizes.back(), bold || s.bold > 0, italic || s.italic > 0});
  });
  return out;
}

// ---- Text ------------------------------------------------------------------------------

void Text::SetText(std::string value) {
  if (value == text_) return;
  text_ = std::move(value);
  SetVerticesDirty();
}

std::string Text::VisibleText() const { return supportRichText ? RichText::Strip(text_) : text_; }

std::shared_ptr<Font> Text::FontInUse() const { return font ? font : FontLibrary::Default(); }

std::vector<StyledGlyph> Text::Glyphs() const {
  const bool bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
  const bool italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
  return RichText::Parse(text_, color, static_cast<float>(fontSize), bold, italic, supportRichText);
}

int Text::GlyphCount() const { return static_cast<int>(Glyphs().size()); }

float Text::preferredWidth() const {
  const auto lines = Layout(Glyphs(), *FontInUse(), static_cast<float>(fontSize), lineSpacing, 0);
  float w = 0;
  for (const Line& l : lines) w = std::max(w, l.width);
  return w;
}

// Uses the unwrapped layout, so the result does not depend on the rectangle's width.
float Text::preferredHeight() const {
  const auto lines = Layout(Glyphs(), *FontInUse(), static_cast<float>(fontSize), lineSpacing, 0);
  float h = 0;
  for (const Line& l : lines) h += l.height;
  return h;
}

void Text::OnPopulateMesh(VertexHelper& vh) {
  const Rect r = RectTransformUtility::GetRect(transform());
  const auto glyphs = Glyphs();
  const Font& f = *FontInUse();
  // Layout reads 0 as no wrapping, so a rectangle without width does not wrap either.
  const float wrap = horizontalOverflow == HorizontalWrapMode::Wrap ? r.width : 0.f;
  const auto lines = Layout(glyphs, f, static_cast<float>(fontSize), lineSpacing, wrap > 0 ? wrap : 0.f);
  float total = 0;
  for (const Line& l : lines) total += l.height;
  const int a = static_cast<int>(alignment);
  // The enum counts through a 3 by 3 grid row by row: MiddleRight is 5, so row 1 and col 2.
  const int row = a / 3, col = a % 3;
  // This is the top of the first line, with y growing upwards. For r.y 0, height 100 and total 40,
  // the rows start at 100, 70 and 40.
  float y = row == 0 ? r.y + r.height : row == 1 ? r.y + r.height / 2 + total / 2 : r.y + total;
  for (const Line& line : lines) {
    // Stops at the first line that reaches below the rectangle, but draws the first line even if
    // it does not fit. Cut lines get no quads, so the mesh can hold fewer than GlyphCount reports.
    if (verticalOverflow == VerticalWrapMode::Truncate && r.height > 0 && y - line.height < r.y - 1e-3f &&
        &line != &lines.front())
      break;
    float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - line.width) / 2 : r.x + r.width - line.width;
    for (size_t i = line.begin; i < line.end; ++i) {
      const StyledGlyph& g = glyphs[i];
      const float adv = Advance(g, f);
      const Color32 c = Color32::From(g.color);
      UIVertex q[4];
      // Quads are g.size tall and hang from the line's top, so mixed sizes share their top edge.
      q[0].position = {x, y, 0};
      q[1].position = {x + adv, y, 0};
      q[2].position = {x + adv, y - g.size, 0};
      q[3].position = {x, y - g.size, 0};
      q[0].uv0 = {0, 1, 0, 0};
      q[1].uv0 = {1, 1, 0, 0};
      q[2].uv0 = {1, 0, 0, 0};
      q[3].uv0 = {0, 0, 0, 0};
      for (UIVertex& v : q) v.color = c;
      vh.AddUIVertexQuad(q);
      x += adv;
    }
    y -= line.height;
  }
}

void Text::ReadFields(Fields& f) {
  Graphic::ReadFields(f);
  std::string value;
  if (f.Read("text", value)) text_ = value;
  std::string fontName;
  if (f.Read("font", fontName)) {
    // A null result is kept, and FontInUse then falls back to the default.
    font = FontLibrary::Find(fontName);
    if (!font) f.Error("font", "no font named \"" + fontName + "\"; the default font is used");
  }
  f.Read("fontSize", fontSize);
  f.Read("fontStyle", fontStyle);
  f.Read("alignment", alignment);
  f.Read("supportRichText", supportRichText);
  f.Read("lineSpacing", lineSpacing);
  f.Read("horizontalOverflow", horizontalOverflow);
  f.Read("verticalOverflow", verticalOverflow);
}

// ---- Shadow and Outline ----------------------------------------------------------------

void Shadow::ApplyShadow(std::vector<UIVertex>& stream, int count, Vec2 offset) const {
  // Copied out first, since a vector cannot be given a range of itself to insert.
  std::vector<UIVertex> copy(stream.begin(), stream.begin() + count);
  const Color32 ec = Color32::From(effectColor);
  for (UIVertex& v : copy) {
    v.position.x += offset.x;
    v.position.y += offset.y;
    Color32 c = ec;
    // Works in 0 to 255 units: 128 * 128 / 255 gives 64, so a fading glyph's shadow fades too.
    if (useGraphicAlpha) c.a = static_cast<uint8_t>((static_cast<int>(c.a) * v.color.a) / 255);
    v.color = c;
  }
  stream.insert(stream.begin(), copy.begin(), copy.end());
}

void Shadow::ModifyMesh(VertexHelper& vh) {
  if (!IsActive()) return;
  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  ApplyShadow(stream, static_cast<int>(stream.size()), effectDistance);
  // The stream already holds the originals behind the shadow copy, so the old content must go
  // before refilling.
  vh.Clear();
  vh.AddUIVertexTriangleStream(stream);
}

void Shadow::ReadFields(Fields& f) {
  f.Read("effectColor", effectColor);
  f.Read("effectDistance", effectDistance);
  f.Read("useGraphicAlpha", useGraphicAlpha);
}

void Outline::ModifyMesh(VertexHelper& vh) {
  if (!IsActive()) return;
  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  const int n = static_cast<int>(stream.size());
  // Mirrored on both axes: (1, -1) gives (1, -1), (1, 1), (-1, -1) and (-1, 1).
  const Vec2 d = effectDistance;
  // Each shadow copies only the original glyphs, which stay at the end of the stream.
  const Vec2 offsets[4] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
  std::vector<UIVertex> original(stream.end() - n, stream.end());
  std::vector<UIVertex> result;
  for (const Vec2& o : offsets) {
    std::vector<UIVertex> one = original;
    ApplyShadow(one, n, o);
    // The shifted copy is the first n vertices. The originals are added once after the loop, on
    // top, so a stream of 6 vertices grows to 30.
    result.insert(result.end(), one.begin(), one.begin() + n);
  }
  result.insert(result.end(), original.begin(), original.end());
  vh.Clear();
  vh.AddUIVertexTriangleStream(result);
}

}  // namespace engine::ui
