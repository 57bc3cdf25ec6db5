#include "engine/view/painter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "engine/physics2d.h"
#include "engine/system_info.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/poly_line.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/view/world_shapes.h"
#include "engine/world.h"

#ifndef VAREMO_VIEW_FONT
#define VAREMO_VIEW_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace engine::view {
namespace {

namespace fs = std::filesystem;
using ui::Canvas;
using ui::Graphic;
using ui::Image;
using ui::Text;

constexpr SDL_Color kBackground{24, 24, 32, 255};
// Font size of the names written on placeholders and world shapes.
constexpr int kSmallText = 11;
// Text pictures not drawn for this many frames are dropped.
constexpr uint64_t kTextKeepFrames = 120;

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

SDL_Color ToSdl(Color c) { return SDL_Color{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// Black or white, whichever reads better on `c`.
Color Contrast(Color c) {
  const float luminance = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  return luminance > 0.55f ? Color{0, 0, 0, c.a} : Color{1, 1, 1, c.a};
}

// The flat colour of a sprite that has no picture: a hue, saturation and brightness taken from
// a hash of its name, so different sprites differ at a glance; never white or black, so the
// name reads on it in black or white.
Color NameColor(const std::string& name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (const char ch : name) {
    h ^= static_cast<uint8_t>(ch);
    h *= 16777619u;
  }
  const float hue = static_cast<float>(h % 360u) / 60.f;
  const float sat = 0.45f + static_cast<float>((h >> 9) % 41u) / 100.f;  // 0.45 .. 0.85
  const float val = 0.5f + static_cast<float>((h >> 17) % 41u) / 100.f;  // 0.50 .. 0.90
  const float c = val * sat;
  const float x = c * (1.f - std::abs(std::fmod(hue, 2.f) - 1.f));
  const float m = val - c;
  float r = 0, g = 0, b = 0;
  switch (static_cast<int>(hue)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  return Color{r + m, g + m, b + m, 1.f};
}

// `c` tinted by `tint` (channel by channel, alpha too).
Color Tinted(Color c, Color tint) { return Color{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; }

bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) { return SDL_IntersectRect(&a, &b, &out); }

SDL_Rect Outer(const SDL_FRect& r) {
  const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
  const int x1 = static_cast<int>(std::ceil(r.x + r.w)), y1 = static_cast<int>(std::ceil(r.y + r.h));
  return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

// v / 255 rounded down, for v up to 255 * 255, without a division.
inline uint16_t Div255(uint16_t v) { return static_cast<uint16_t>((v + 1 + (v >> 8)) >> 8); }

// Blends `n` bytes of a row in place: each byte becomes add + byte * keep / 255 (rounded down),
// the software renderer's blend of a premultiplied colour over what lies below (the sum never
// passes 255: add is at most 255 - keep). Sixteen bytes at a time where SSE2 is there.
void BlendBytes(uint8_t* __restrict row, const uint8_t* __restrict add, const uint8_t* __restrict keep, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
  auto div255 = [one](__m128i v) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
  };
  for (; i + 16 <= n; i += 16) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep + i));
    const __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(k, zero));
    const __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(k, zero));
    const __m128i kept = _mm_packus_epi16(div255(lo), div255(hi));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(add + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(kept, a));
  }
#endif
  for (; i < n; ++i) row[i] = static_cast<uint8_t>(add[i] + Div255(static_cast<uint16_t>(keep[i] * row[i])));
}

// One graphic to draw, with the order the hit test gives it (larger draws later, on top).
struct Item {
  int mode;
  float cameraDepth;
  int order;
  int root;
  int depth;
  Graphic* graphic;
  SDL_FRect rect;  // the bounding box on the picture
  SDL_Rect clip;
  float scale;                   // picture pixels per unit of the graphic's rectangle
  float degrees = 0;             // clockwise turn on the picture (0: upright)
  SDL_FRect upright = {};        // the rectangle before the turn, about the same centre
  std::vector<SDL_FPoint> line;  // a line's corners on the picture
  auto Key() const { return std::tie(mode, cameraDepth, order, root, depth); }
};

}  // namespace

Color PlaceholderColor(const std::string& spriteName) { return NameColor(spriteName); }

struct Painter::Impl {
  int width = 0, height = 0;
  fs::path root;
  fs::path fontFile;
  std::string error;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool ttf = false;
  PaintStats stats;
  uint64_t frame = 0;

  // Fonts by pixel size and style.
  std::unordered_map<int, TTF_Font*> fonts;
  // Rendered texts (white, tinted when drawn) by size, style, wrap width, alignment and text.
  struct TextPicture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t used = 0;
  };
  std::unordered_map<std::string, TextPicture> texts;
  std::string key;
  // Sprite pictures by "atlas/sprite"; a null texture remembers that there is no file.
  struct Picture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    bool opaque = false;  // every pixel of the file is fully opaque
  };
  std::unordered_map<std::string, Picture> pictures;

  std::vector<Item> items;
  std::vector<bool> hidden;         // per item: covered whole by an opaque image above
  std::vector<SDL_Rect> occluders;  // the opaque areas of the items, from the top down
  std::vector<size_t> above;        // per item: how many of the occluders lie above it
  size_t covering = 0;              // while an item is drawn: the occluders above it
  std::vector<SDL_Rect> cover;      // those that meet the box being filled
  std::vector<int> edges;
  std::vector<std::pair<int, int>> spans;
  std::vector<Canvas*> roots;
  std::vector<Graphic*> found;  // while the canvases are walked: the graphics of the objects on the way
  std::vector<WorldShape> shapes;
  SDL_Rect current_clip{};
  bool clip_set = false;
  // A translucent fill's row: its premultiplied colour and what each pixel keeps of the one below.
  std::vector<uint32_t> fill_add, fill_keep;
  // Opaque boxes written straight into the picture and covered graphics skipped (see DrawDirect).
  bool direct = true;
  // Screen to picture.
  float sx = 1, sy = 1, screen_h = 0;

  ~Impl() {
    for (auto& [k, t] : texts)
      if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [k, p] : pictures)
      if (p.texture) SDL_DestroyTexture(p.texture);
    for (auto& [k, f] : fonts)
      if (f) TTF_CloseFont(f);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (ttf) TTF_Quit();
  }

  // ---- set-up ----------------------------------------------------------------------------

  bool Open(int w, int h) {
    width = std::max(1, w);
    height = std::max(1, h);
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!surface) return Fail(std::string("cannot make the picture: ") + SDL_GetError());
    renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) return Fail(std::string("cannot make the software renderer: ") + SDL_GetError());
    if (TTF_Init() != 0) return Fail(std::string("cannot start the font library: ") + TTF_GetError());
    ttf = true;
    if (!Font(kSmallText, 0)) return Fail("cannot open the font " + fontFile.string() + ": " + TTF_GetError());
    Clear();
    return true;
  }

  bool Fail(std::string why) {
    error = std::move(why);
    return false;
  }

  // A font file's bytes, read once in the process: every size of it, in every painter, opens
  // from memory (the font library reads a file in small pieces, seeking between them). Empty
  // when the file cannot be read.
  static const std::vector<char>& FontBytes(const fs::path& file) {
    static std::mutex lock;
    static std::unordered_map<std::string, std::vector<char>> files;
    const std::lock_guard<std::mutex> hold(lock);
    auto it = files.find(file.string());
    if (it == files.end()) {
      std::vector<char> bytes;
      if (std::ifstream in{file, std::ios::binary}) bytes.assign(std::istreambuf_iterator<char>(in), {});
      it = files.emplace(file.string(), std::move(bytes)).first;
    }
    return it->second;
  }

  TTF_Font* Font(int px, int style) {
    const int k = px * 4 + style;
    auto it = fonts.find(k);
    if (it != fonts.end()) return it->second;
    const std::vector<char>& bytes = FontBytes(fontFile);
    if (bytes.empty()) SDL_SetError("the file cannot be read");
    TTF_Font* f = bytes.empty()
                      ? nullptr
                      : TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, px);
    if (f) {
      int s = TTF_STYLE_NORMAL;
      if (style & 1) s |= TTF_STYLE_BOLD;
      if (style & 2) s |= TTF_STYLE_ITALIC;
      TTF_SetFontStyle(f, s);
      TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    }
    fonts.emplace(k, f);
    return f;
  }

  // ---- primitives ------------------------------------------------------------------------

  void Clear() {
    SetClip(nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, kBackground.r, kBackground.g, kBackground.b, 255);
    SDL_RenderClear(renderer);
  }

  void SetClip(const SDL_Rect* clip) {
    if (!clip) {
      if (clip_set) SDL_RenderSetClipRect(renderer, nullptr);
      clip_set = false;
      return;
    }
    if (clip_set && SDL_RectEquals(clip, &current_clip)) return;
    current_clip = *clip;
    clip_set = true;
    SDL_RenderSetClipRect(renderer, clip);
  }

  // While a turned graphic is drawn: its clockwise turn in degrees and the point it turns about.
  struct Turn {
    float degrees = 0;
    SDL_FPoint pivot{};
  } turn;

  SDL_FPoint Turned(float x, float y) const {
    const float a = turn.degrees * 3.14159265f / 180.f;
    const float dx = x - turn.pivot.x, dy = y - turn.pivot.y;
    return SDL_FPoint{turn.pivot.x + dx * std::cos(a) - dy * std::sin(a),
                      turn.pivot.y + dx * std::sin(a) + dy * std::cos(a)};
  }

  // A line through picture points, `thickness` pixels wide: one quad per segment.
  void DrawPolyLine(const std::vector<SDL_FPoint>& corners, float thickness, Color c) {
    const SDL_Color s = ToSdl(c);
    if (s.a == 0 || corners.size() < 2) return;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (size_t i = 1; i < corners.size(); ++i) {
      const SDL_FPoint a = corners[i - 1], b = corners[i];
      const float dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
      if (length <= 0) continue;
      // Half the thickness across the segment, and as much along it so that corners meet.
      const float nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
      const float ex = dx / length * thickness / 2, ey = dy / length * thickness / 2;
      const SDL_FPoint q[4] = {{a.x - ex + nx, a.y - ey + ny},
                               {b.x + ex + nx, b.y + ey + ny},
                               {b.x + ex - nx, b.y + ey - ny},
                               {a.x - ex - nx, a.y - ey - ny}};
      SDL_Vertex v[4];
      for (int k = 0; k < 4; ++k) v[k] = SDL_Vertex{q[k], s, SDL_FPoint{0, 0}};
      const int indices[6] = {0, 1, 2, 0, 2, 3};
      SDL_RenderGeometry(renderer, nullptr, v, 4, indices, 6);
    }
  }

  void Fill(const SDL_FRect& r, Color c) {
    const SDL_Color s = ToSdl(c);
    if (s.a == 0) return;
    if (turn.degrees != 0) {
      const SDL_FPoint corners[4] = {Turned(r.x, r.y), Turned(r.x + r.w, r.y), Turned(r.x + r.w, r.y + r.h),
                                     Turned(r.x, r.y + r.h)};
      SDL_Vertex v[4];
      for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{corners[i], s, SDL_FPoint{0, 0}};
      const int indices[6] = {0, 1, 2, 0, 2, 3};
      if (direct && FillTurned(corners, s)) return;
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      SDL_RenderGeometry(renderer, nullptr, v, 4, indices, 6);
      return;
    }
    if (s.a != 255) return BlendFill(r, s);
    if (direct) return OpaqueFill(r, s);
    SDL_SetRenderDrawBlendMode(renderer, s.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, s.r, s.g, s.b, s.a);
    SDL_RenderFillRectF(renderer, &r);
  }

  // Whether the renderer takes the box (corners in order) for an upright rectangle: it draws
  // such a pair of triangles as a filled rectangle. Its test, on the triangles (0, 1, 2) and
  // (0, 2, 3): the top left and bottom right corners of the second, and the third corner of each,
  // lined up exactly on the axes.
  static bool RendererSeesRect(const SDL_FPoint (&p)[4]) {
    auto pick = [&](int k0, int k1, int k2, bool topLeft) {
      auto before = [&](int a, int b) {
        return topLeft ? p[a].x <= p[b].x && p[a].y <= p[b].y : p[a].x >= p[b].x && p[a].y >= p[b].y;
      };
      if (before(k0, k1)) return before(k0, k2) ? k0 : k2;
      return before(k1, k2) ? k1 : k2;
    };
    const int a = pick(0, 2, 3, true), b = pick(0, 2, 3, false);
    const int c = a != 0 && b != 0 ? 0 : a != 2 && b != 2 ? 2 : 3;
    const int c2 = a != 0 && b != 0 ? 0 : a != 1 && b != 1 ? 1 : 2;
    auto square = [&](int k) {
      return (p[a].x == p[k].x && p[b].y == p[k].y) || (p[a].y == p[k].y && p[b].x == p[k].x);
    };
    return square(c) && square(c2);
  }

  // A turned box of one colour (corners in order) drawn straight into the picture, pixel for pixel
  // as the software renderer draws its two triangles (0, 1, 2) and (0, 2, 3) with blending on:
  // corners cut to whole pixels (towards zero) and doubled, a pixel taken when its centre is
  // inside by the top-left rule, each triangle blended as a picture with its own alpha (each
  // channel src * a / 256 + dst * (255 - a) / 256, rounded down; opaque pixels copied). The
  // triangle's rows are found as spans rather than by testing every pixel of its bounds. False
  // (nothing drawn) where the renderer would take another way: a box it sees as upright, or
  // corners too far out for its arithmetic.
  bool FillTurned(const SDL_FPoint (&corners)[4], SDL_Color s) {
    if (RendererSeesRect(corners)) return false;
    SDL_Point p[4];
    for (int i = 0; i < 4; ++i) {
      if (!(std::abs(corners[i].x) < 1e6f && std::abs(corners[i].y) < 1e6f)) return false;
      p[i] = SDL_Point{static_cast<int>(corners[i].x) * 2, static_cast<int>(corners[i].y) * 2};
    }
    SDL_RenderFlush(renderer);  // what is queued lands first
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const SDL_Rect bounds = clip_set ? current_clip : SDL_Rect{0, 0, width, height};
    const uint32_t a = s.a, keep = 255 - a;
    const uint32_t add =
        s.a == 255 ? 0xFF000000u | s.r << 16 | s.g << 8 | s.b
                   : ((a * 255) >> 8) << 24 | ((s.r * a) >> 8) << 16 | ((s.g * a) >> 8) << 8 | ((s.b * a) >> 8);
    FillTriangle(p[0], p[1], p[2], bounds, add, keep);
    FillTriangle(p[0], p[2], p[3], bounds, add, keep);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
  }

  void FillTriangle(SDL_Point d0, SDL_Point d1, SDL_Point d2, const SDL_Rect& bounds, uint32_t add, uint32_t keep) {
    auto cross = [](SDL_Point a, SDL_Point b, int64_t cx, int64_t cy) {
      return int64_t{b.x - a.x} * (cy - a.y) - int64_t{b.y - a.y} * (cx - a.x);
    };
    int64_t area = cross(d0, d1, d2.x, d2.y);
    if (area == 0) return;
    const int minX = std::min({d0.x, d1.x, d2.x}), maxX = std::max({d0.x, d1.x, d2.x});
    const int minY = std::min({d0.y, d1.y, d2.y}), maxY = std::max({d0.y, d1.y, d2.y});
    SDL_Rect box{minX >> 1, minY >> 1, (maxX - minX) >> 1, (maxY - minY) >> 1};
    const SDL_Rect whole{0, 0, width, height};
    if (!Intersect(box, whole, box) || !Intersect(box, bounds, box)) return;
    const bool clockwise = area > 0;
    auto topLeft = [clockwise](SDL_Point a, SDL_Point b) {
      if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
      return (a.y == b.y && b.x < a.x) || a.y < b.y;
    };
    // Per edge: its value at the first pixel's centre, its step per pixel across and down, and
    // the least value that counts as inside (0 on a top or left edge, 1 elsewhere).
    struct Edge {
      int64_t row, dx, dy, least;
    } edges[3];
    const SDL_Point ends[3][2] = {{d1, d2}, {d2, d0}, {d0, d1}};
    const int64_t px = int64_t{box.x} * 2 + 1, py = int64_t{box.y} * 2 + 1;
    const int64_t sign = clockwise ? 1 : -1;
    for (int e = 0; e < 3; ++e) {
      const SDL_Point from = ends[e][0], to = ends[e][1];
      edges[e] = Edge{sign * cross(from, to, px, py), sign * 2 * int64_t{from.y - to.y},
                      sign * 2 * int64_t{to.x - from.x}, topLeft(from, to) ? 0 : 1};
    }
    auto floorDiv = [](int64_t n, int64_t d) { return n / d - ((n % d != 0) && ((n < 0) != (d < 0)) ? 1 : 0); };
    for (int y = 0; y < box.h; ++y) {
      int64_t first = 0, last = box.w - 1;
      for (Edge& e : edges) {
        // Inside where row + k * dx >= least.
        const int64_t need = e.least - e.row;
        if (e.dx > 0) first = std::max(first, -floorDiv(-need, e.dx));
        else if (e.dx < 0) last = std::min(last, floorDiv(-need, -e.dx));
        else if (need > 0) last = -1;
        e.row += e.dy;
      }
      if (first > last) continue;
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                  static_cast<ptrdiff_t>(box.y + y) * surface->pitch) +
                      box.x + first;
      const int n = static_cast<int>(last - first + 1);
      if (keep == 0) std::fill_n(row, n, add);
      else BlendRun(row, n, add, keep);
    }
  }

  // Blends one colour over `n` pixels of a row: each channel add + dst * keep / 256, rounded down
  // (`add` holds the colour's channels already times its alpha / 256). Four pixels at a time
  // where SSE2 is there.
  static void BlendRun(uint32_t* row, int n, uint32_t add, uint32_t keep) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i k = _mm_set1_epi16(static_cast<short>(keep));
    const __m128i a = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(add)), zero);
    for (; x + 4 <= n; x += 4) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      const __m128i lo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), k), 8), a);
      const __m128i hi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), k), 8), a);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < n; ++x) {
      const uint32_t d = row[x];
      uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8)
        out |= (((add >> shift) & 0xFF) + ((((d >> shift) & 0xFF) * keep) >> 8)) << shift;
      row[x] = out;
    }
  }

  // The pixels of an upright box as the renderer fills them: its corner and size cut to whole
  // pixels (at least one), inside the clip and the picture. False when none are left.
  bool FillArea(const SDL_FRect& r, SDL_Rect& area) const {
    if (r.w <= 0 || r.h <= 0) return false;
    const SDL_Rect box{static_cast<int>(r.x), static_cast<int>(r.y), std::max(static_cast<int>(r.w), 1),
                       std::max(static_cast<int>(r.h), 1)};
    const SDL_Rect whole{0, 0, width, height};
    return Intersect(box, clip_set ? current_clip : whole, area) && Intersect(area, whole, area);
  }

  // An opaque upright box written straight into the picture, pixel for pixel as the renderer
  // fills it (its fill writes past the cache, so the blends that follow read the picture back
  // from memory).
  void OpaqueFill(const SDL_FRect& r, SDL_Color s) {
    SDL_Rect area{};
    if (!FillArea(r, area)) return;
    SDL_RenderFlush(renderer);  // what is queued lands first
    const uint32_t pixel = SDL_MapRGBA(surface->format, s.r, s.g, s.b, 255);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    Uncovered(area, [&](const SDL_Rect& part) {
      for (int y = part.y; y < part.y + part.h; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch) + part.x,
                    part.w, pixel);
    });
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }

  // Calls `paint` with the parts of `area` that no opaque image drawn later covers (what the
  // graphic being drawn would paint there is painted over), as boxes: bands between the covers'
  // top and bottom edges, each less the covers across the whole band.
  template <class Paint>
  void Uncovered(const SDL_Rect& area, Paint&& paint) {
    cover.clear();
    for (size_t k = 0; k < covering; ++k) {
      SDL_Rect o{};
      if (Intersect(occluders[k], area, o)) cover.push_back(o);
    }
    if (cover.empty()) return paint(area);
    edges.assign({area.y, area.y + area.h});
    for (const SDL_Rect& o : cover) {
      edges.push_back(o.y);
      edges.push_back(o.y + o.h);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    for (size_t b = 0; b + 1 < edges.size(); ++b) {
      const int y0 = edges[b], y1 = edges[b + 1];
      spans.clear();
      for (const SDL_Rect& o : cover)
        if (o.y <= y0 && o.y + o.h >= y1) spans.emplace_back(o.x, o.x + o.w);
      std::sort(spans.begin(), spans.end());
      int x = area.x;
      for (const auto& [x0, x1] : spans) {
        if (x0 > x) paint(SDL_Rect{x, y0, x0 - x, y1 - y0});
        x = std::max(x, x1);
      }
      if (x < area.x + area.w) paint(SDL_Rect{x, y0, area.x + area.w - x, y1 - y0});
    }
  }

  // A translucent upright box blended straight into the picture, pixel for pixel as the software
  // renderer blends it (the box cut as FillArea cuts it; colour premultiplied, each channel
  // dst * (255 - a) / 255 + src * a / 255, each rounded down), a row at a time.
  void BlendFill(const SDL_FRect& r, SDL_Color s) {
    SDL_Rect area{};
    if (!FillArea(r, area)) return;
    SDL_RenderFlush(renderer);  // what is queued lands first
    const unsigned a = s.a, inva = 255 - a;
    // One row of the colour and of what each pixel keeps of the one below; the unused top byte
    // is kept as it is.
    fill_add.resize(static_cast<size_t>(area.w));
    fill_keep.resize(static_cast<size_t>(area.w));
    std::fill(fill_add.begin(), fill_add.end(), (s.r * a / 255) << 16 | (s.g * a / 255) << 8 | (s.b * a / 255));
    std::fill(fill_keep.begin(), fill_keep.end(), 0xFF000000u | inva << 16 | inva << 8 | inva);
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    Uncovered(area, [&](const SDL_Rect& part) {
      for (int y = part.y; y < part.y + part.h; ++y)
        BlendBytes(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + part.x * 4,
                   reinterpret_cast<const uint8_t*>(fill_add.data()),
                   reinterpret_cast<const uint8_t*>(fill_keep.data()), part.w * 4);
    });
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }

  void Copy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect& dst, Color c) {
    const SDL_Color s = ToSdl(c);
    if (s.a == 0 || dst.w <= 0 || dst.h <= 0) return;
    SDL_SetTextureColorMod(texture, s.r, s.g, s.b);
    SDL_SetTextureAlphaMod(texture, s.a);
    if (turn.degrees != 0) {
      const SDL_FPoint centre{turn.pivot.x - dst.x, turn.pivot.y - dst.y};
      SDL_RenderCopyExF(renderer, texture, src, &dst, turn.degrees, &centre, SDL_FLIP_NONE);
      return;
    }
    SDL_RenderCopyF(renderer, texture, src, &dst);
  }

  // A filled or outlined circle.
  void Circle(float cx, float cy, float radius, Color c, bool filled) {
    const SDL_Color s = ToSdl(c);
    if (s.a == 0 || radius <= 0) return;
    SDL_SetRenderDrawBlendMode(renderer, s.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, s.r, s.g, s.b, s.a);
    if (filled) {
      const int rows = static_cast<int>(std::ceil(radius));
      for (int dy = -rows; dy <= rows; ++dy) {
        const float y = static_cast<float>(dy);
        const float half = std::sqrt(std::max(0.f, radius * radius - y * y));
        SDL_FRect row{cx - half, cy + y, 2 * half, 1};
        SDL_RenderFillRectF(renderer, &row);
      }
      return;
    }
    constexpr int kSegments = 32;
    SDL_FPoint points[kSegments + 1];
    for (int i = 0; i <= kSegments; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kSegments;
      points[i] = SDL_FPoint{cx + radius * std::cos(a), cy + radius * std::sin(a)};
    }
    SDL_RenderDrawLinesF(renderer, points, kSegments + 1);
  }

  // The white picture of a text; nullptr when nothing can be drawn.
  const TextPicture* TextOf(const std::string& text, int px, int style, int wrap, int align) {
    key.clear();
    key.append(std::to_string(px)).append("|").append(std::to_string(style)).append("|");
    key.append(std::to_string(wrap)).append("|").append(std::to_string(align)).append("|").append(text);
    auto it = texts.find(key);
    if (it == texts.end()) {
      TextPicture made;
      if (TTF_Font* font = Font(px, style)) {
        TTF_SetFontWrappedAlign(font, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                   : TTF_WRAPPED_ALIGN_RIGHT);
        if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                            static_cast<Uint32>(std::max(0, wrap)))) {
          made.texture = SDL_CreateTextureFromSurface(renderer, s);
          made.w = s->w;
          made.h = s->h;
          SDL_FreeSurface(s);
          if (made.texture) SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
        }
      }
      it = texts.emplace(key, made).first;
    }
    it->second.used = frame;
    return it->second.texture ? &it->second : nullptr;
  }

  // Draws `text` inside `box` at the alignment (column 0..2, row 0..2), offset by (dx, dy).
  void DrawText(const std::string& text, int px, int style, int wrap, int column, int row, const SDL_FRect& box,
                Color c, float dx = 0, float dy = 0) {
    const TextPicture* t = TextOf(text, px, style, wrap, column);
    if (!t) return;
    const float w = static_cast<float>(t->w), h = static_cast<float>(t->h);
    float x = column == 0 ? box.x : column == 1 ? box.x + (box.w - w) / 2 : box.x + box.w - w;
    float y = row == 0 ? box.y : row == 1 ? box.y + (box.h - h) / 2 : box.y + box.h - h;
    SDL_FRect dst{std::round(x + dx), std::round(y + dy), w, h};
    Copy(t->texture, nullptr, dst, c);
  }

  // A small name in the middle of a rectangle, in the colour that reads on `under`, cut at the
  // rectangle's edges.
  void Label(const std::string& text, const SDL_FRect& box, Color under) {
    if (text.empty() || box.w < 8 || box.h < 8) return;
    const SDL_Rect before = clip_set ? current_clip : SDL_Rect{0, 0, width, height};
    SDL_Rect inside;
    if (!Intersect(before, Outer(box), inside)) return;
    const bool hadClip = clip_set;
    SetClip(&inside);
    DrawText(text, kSmallText, 0, 0, 1, 1, box, Contrast(under));
    if (hadClip) SetClip(&before);
    else SetClip(nullptr);
  }

  // The picture of a sprite, or nullptr when no file holds it.
  // True when every pixel of the picture is fully opaque.
  static bool Opaque(SDL_Surface* s) {
    if (s->format->Amask == 0 && !s->format->palette) return true;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return false;
    bool opaque = true;
    if (SDL_MUSTLOCK(argb)) SDL_LockSurface(argb);
    for (int y = 0; y < argb->h && opaque; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
      for (int x = 0; x < argb->w; ++x)
        if ((row[x] >> 24) != 0xFF) {
          opaque = false;
          break;
        }
    }
    if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return opaque;
  }

  const Picture* PictureOf(const std::string& atlas, const std::string& name) {
    key.assign(atlas).append("/").append(name);
    auto it = pictures.find(key);
    if (it == pictures.end()) {
      Picture p;
      std::error_code ec;
      for (const fs::path& file : {root / "Sprites" / atlas / (name + ".png"), root / "Sprites" / (name + ".png")}) {
        if (atlas.empty() && file == root / "Sprites" / atlas / (name + ".png")) continue;
        if (!fs::is_regular_file(file, ec)) continue;
        if (SDL_Surface* s = IMG_Load(file.c_str())) {
          p.texture = SDL_CreateTextureFromSurface(renderer, s);
          p.w = s->w;
          p.h = s->h;
          p.opaque = Opaque(s);
          SDL_FreeSurface(s);
          if (p.texture) {
            SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
            break;
          }
        }
      }
      it = pictures.emplace(key, p).first;
    }
    return it->second.texture ? &it->second : nullptr;
  }

  // ---- placing ---------------------------------------------------------------------------

  SDL_FPoint ToPicture(Vec2 screen) const { return SDL_FPoint{screen.x * sx, (screen_h - screen.y) * sy}; }

  // The bounding box in the picture of an interface object's rectangle, and its pixels per unit.
  bool RectOf(Transform& t, const ui::Camera* camera, SDL_FRect& out, float& scale, float* degrees = nullptr,
              SDL_FRect* upright = nullptr) const {
    Vec3 corners[4];
    ui::RectTransformUtility::GetWorldCorners(t, corners);
    SDL_FPoint p[4];
    for (int i = 0; i < 4; ++i) p[i] = ToPicture(ui::RectTransformUtility::WorldToScreenPoint(camera, corners[i]));
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const SDL_FPoint& q : p) {
      x0 = std::min(x0, q.x);
      x1 = std::max(x1, q.x);
      y0 = std::min(y0, q.y);
      y1 = std::max(y1, q.y);
    }
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return false;
    out = SDL_FRect{x0, y0, x1 - x0, y1 - y0};
    const ui::Rect local = ui::RectTransformUtility::GetRect(t);
    const float sideH = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
    const float sideW = std::hypot(p[3].x - p[0].x, p[3].y - p[0].y);
    if (local.height > 1e-4f) scale = sideH / local.height;
    else if (local.width > 1e-4f) scale = sideW / local.width;
    else scale = 1.f;
    if (degrees && upright) {
      // The bottom edge's direction on the picture (y down): its angle is the clockwise turn.
      float a = std::atan2(p[3].y - p[0].y, p[3].x - p[0].x) * 180.f / 3.14159265f;
      if (std::abs(a) < 0.01f || sideW < 1e-4f) a = 0;
      *degrees = a;
      const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
      *upright = a == 0 ? out : SDL_FRect{cx - sideW / 2, cy - sideH / 2, sideW, sideH};
    }
    return true;
  }

  // ---- the frame -------------------------------------------------------------------------

  void Paint() {
    ++frame;
    stats = {};
    Clear();
    if (!World::Exists()) return Finish();
    World& world = World::Current();
    screen_h = static_cast<float>(std::max(1, SystemInfo::ScreenHeight()));
    sx = static_cast<float>(width) / static_cast<float>(std::max(1, SystemInfo::ScreenWidth()));
    sy = static_cast<float>(height) / screen_h;

    // World objects first (behind every canvas); the walk also finds the root canvases.
    roots.clear();
    ui::Camera* main = ui::Camera::Main();
    auto walkScene = [&](Scene* scene) {
      if (!scene) return;
      for (GameObject* o : scene->RootObjects()) WalkWorld(*o, main);
    };
    for (Scene* scene : world.LoadedScenes()) walkScene(scene);
    walkScene(world.PersistentScene());

    // Then every canvas's graphics, bottom first.
    items.clear();
    const SDL_Rect whole{0, 0, width, height};
    for (int ri = 0; ri < static_cast<int>(roots.size()); ++ri) {
      Canvas* canvas = roots[ri];
      ui::Camera* camera = canvas->EventCamera();
      ui::RectTransformUtility::SyncTree(canvas->gameObject());
      int depth = 0;
      const int mode = canvas->renderMode == ui::RenderMode::ScreenSpaceOverlay ? 1 : 0;
      const float camDepth = camera ? camera->depth : 0.f;
      Collect(canvas->gameObject(), canvas, camera, whole, mode, camDepth, ri, depth);
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.Key() < b.Key(); });
    MarkCovered();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (hidden[i]) continue;
      covering = above[i];
      Draw(items[i]);
    }
    covering = 0;
    Finish();
  }

  void Finish() {
    SetClip(nullptr);
    SDL_RenderPresent(renderer);
    if (frame % kTextKeepFrames == 0)
      std::erase_if(texts, [this](auto& entry) {
        if (frame - entry.second.used < kTextKeepFrames) return false;
        if (entry.second.texture) SDL_DestroyTexture(entry.second.texture);
        return true;
      });
  }

  static Canvas* EnabledCanvas(const GameObject& o) {
    for (const auto& comp : o.Components())
      if (auto* c = dynamic_cast<Canvas*>(comp.get()); c && c->Enabled()) return c;
    return nullptr;
  }

  void WalkWorld(GameObject& o, ui::Camera* camera) {
    if (!o.ActiveInHierarchy()) return;
    if (Canvas* c = EnabledCanvas(o)) {
      if (c->IsRootCanvas()) roots.push_back(c);
      return;
    }
    if (camera && !o.transform().IsRect()) DrawWorldObject(o, *camera);
    for (int i = 0; i < o.ChildCount(); ++i) WalkWorld(*o.Child(i), camera);
  }

  // A world object's images and the shapes of its per-kind drawers.
  void DrawWorldObject(GameObject& o, ui::Camera& camera) {
    Transform& t = o.transform();
    for (const auto& comp : o.Components()) {
      auto* image = dynamic_cast<Image*>(comp.get());
      if (!image || !image->IsActiveAndEnabled()) continue;
      const auto& sprite = image->sprite();
      const Vec3 scale = t.LossyScale();
      Vec2 size{std::abs(scale.x), std::abs(scale.y)};
      if (sprite && sprite->pixelsPerUnit > 0)
        size = {sprite->size.x / sprite->pixelsPerUnit * size.x, sprite->size.y / sprite->pixelsPerUnit * size.y};
      WorldShape s = WorldShape::Sprite(t.Position(), size, {}, image->VisibleColor());
      // The object's turn on the picture: the angle of its right axis against the camera's.
      const SDL_FPoint at = ToPicture(ui::RectTransformUtility::WorldToScreenPoint(&camera, t.Position()));
      const SDL_FPoint right =
          ToPicture(ui::RectTransformUtility::WorldToScreenPoint(&camera, t.Position() + t.Right()));
      const SDL_FPoint across =
          ToPicture(ui::RectTransformUtility::WorldToScreenPoint(&camera, t.Position() + camera.transform().Right()));
      float degrees = (std::atan2(right.y - at.y, right.x - at.x) - std::atan2(across.y - at.y, across.x - at.x)) *
                      180.f / 3.14159265f;
      if (!std::isfinite(degrees) || std::abs(std::remainder(degrees, 360.f)) < 0.01f) degrees = 0;
      turn = {degrees, at};
      DrawShape(s, camera, sprite.get());
      turn = {};
    }
    shapes.clear();
    if (WorldShapes::Empty() || !WorldShapes::Collect(o, shapes)) {
      DrawColliders(o, camera);
      return;
    }
    for (const WorldShape& s : shapes) {
      std::shared_ptr<const ui::Sprite> sprite;
      if (s.kind == WorldShape::Kind::Sprite && !s.sprite.empty()) {
        sprite = ui::SpriteAtlasLibrary::FindSprite(s.sprite);
        if (!sprite) {
          // An unknown sprite still shows as a named box.
          auto named = std::make_shared<ui::Sprite>();
          const size_t slash = s.sprite.find('/');
          named->name = slash == std::string::npos ? s.sprite : s.sprite.substr(slash + 1);
          named->atlas = slash == std::string::npos ? std::string() : s.sprite.substr(0, slash);
          sprite = std::move(named);
        }
      }
      DrawShape(s, camera, sprite.get());
    }
  }

  // Without a drawer of its own a world object shows its 2D colliders as outlines with its name.
  void DrawColliders(GameObject& o, ui::Camera& camera) {
    constexpr Color kOutline{0.45f, 0.9f, 1.f, 1.f};
    Transform& t = o.transform();
    const Vec3 scale = t.LossyScale();
    for (const auto& comp : o.Components()) {
      auto* collider = dynamic_cast<Collider2D*>(comp.get());
      if (!collider || !collider->IsActiveAndEnabled()) continue;
      const Vec3 centre = t.TransformPoint(Vec3(collider->Offset()));
      if (auto* circle = dynamic_cast<CircleCollider2D*>(collider)) {
        if (circle->Radius() <= 0) continue;
        WorldShape shape = WorldShape::Circle(
            centre, 2 * circle->Radius() * std::max(std::abs(scale.x), std::abs(scale.y)), kOutline, o.Name());
        shape.filled = false;
        DrawShape(shape, camera, nullptr);
      } else if (auto* box = dynamic_cast<BoxCollider2D*>(collider)) {
        WorldShape shape = WorldShape::Box(
            centre, {box->Size().x * std::abs(scale.x), box->Size().y * std::abs(scale.y)}, kOutline, o.Name());
        shape.filled = false;
        DrawShape(shape, camera, nullptr);
      } else if (auto* polygon = dynamic_cast<PolygonCollider2D*>(collider)) {
        const auto& points = polygon->Points();
        if (points.size() < 3) continue;
        std::vector<SDL_FPoint> outline;
        outline.reserve(points.size() + 1);
        for (const Vec2& p : points)
          outline.push_back(ToPicture(
              ui::RectTransformUtility::WorldToScreenPoint(&camera, t.TransformPoint(Vec3(collider->Offset() + p)))));
        outline.push_back(outline.front());
        const SDL_Color c = ToSdl(kOutline);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderDrawLinesF(renderer, outline.data(), static_cast<int>(outline.size()));
        ++stats.shapes;
      }
    }
  }

  void DrawShape(const WorldShape& s, ui::Camera& camera, const ui::Sprite* sprite) {
    const Vec3 right = camera.transform().Right() * (s.size.x / 2);
    const Vec3 up = camera.transform().Up() * (s.size.y / 2);
    const SDL_FPoint c = ToPicture(ui::RectTransformUtility::WorldToScreenPoint(&camera, s.center));
    const SDL_FPoint r = ToPicture(ui::RectTransformUtility::WorldToScreenPoint(&camera, s.center + right));
    const SDL_FPoint u = ToPicture(ui::RectTransformUtility::WorldToScreenPoint(&camera, s.center + up));
    const float halfW = std::hypot(r.x - c.x, r.y - c.y), halfH = std::hypot(u.x - c.x, u.y - c.y);
    if (!std::isfinite(halfW) || !std::isfinite(halfH)) return;
    const SDL_FRect box{c.x - halfW, c.y - halfH, 2 * halfW, 2 * halfH};
    if (box.x > width || box.y > height || box.x + box.w < 0 || box.y + box.h < 0) return;
    ++stats.shapes;
    switch (s.kind) {
      case WorldShape::Kind::Circle:
        Circle(c.x, c.y, halfW, s.color, s.filled);
        Label(s.label, box, s.filled ? s.color : Color{0, 0, 0, 1});
        return;
      case WorldShape::Kind::Box:
        if (s.filled) {
          Fill(box, s.color);
        } else {
          const SDL_Color col = ToSdl(s.color);
          SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
          SDL_SetRenderDrawColor(renderer, col.r, col.g, col.b, col.a);
          SDL_RenderDrawRectF(renderer, &box);
        }
        Label(s.label, box, s.filled ? s.color : Color{0, 0, 0, 1});
        return;
      case WorldShape::Kind::Sprite:
        DrawSprite(sprite, box, box, s.color, 0.f);
        Label(s.label, box, s.color);
        return;
    }
  }

  // ---- overdraw -------------------------------------------------------------------------

  // The pixels an item paints over whole with opaque colour (empty when it is not sure to): an
  // upright, simple, untinted-alpha image of a fully opaque picture, of a named stand-in tile (a
  // sprite without a picture) or of a plain fill (no sprite), inside its clip, less a pixel at each
  // edge for the picture's scaling.
  SDL_Rect OpaqueArea(const Item& item) {
    auto* image = dynamic_cast<Image*>(item.graphic);
    if (!image || item.degrees != 0 || image->type != ui::ImageType::Simple || image->preserveAspect) return {};
    if (ToSdl(image->VisibleColor()).a != 255) return {};
    const auto& sprite = image->sprite();
    const Picture* p = sprite ? PictureOf(sprite->atlas, sprite->name) : nullptr;
    if (p && !p->opaque) return {};
    const SDL_FRect& r = item.rect;
    const int x0 = static_cast<int>(std::ceil(r.x)) + 1, y0 = static_cast<int>(std::ceil(r.y)) + 1;
    const int x1 = static_cast<int>(std::floor(r.x + r.w)) - 1, y1 = static_cast<int>(std::floor(r.y + r.h)) - 1;
    SDL_Rect inner{x0, y0, x1 - x0, y1 - y0}, out{};
    if (inner.w <= 0 || inner.h <= 0 || !Intersect(inner, item.clip, out)) return {};
    return out;
  }

  // An image that paints nothing outside its box: a picture, a plain fill (no sprite), or an
  // upright named stand-in (its label is cut at its box; a turned one's label is cut at its upright
  // box, which may reach past the turned one's bounds). Texts (their letters may run past their
  // box) are always drawn.
  bool Hideable(const Item& item) {
    auto* image = dynamic_cast<Image*>(item.graphic);
    if (!image) return false;
    const auto& sprite = image->sprite();
    return !sprite || item.degrees == 0 || PictureOf(sprite->atlas, sprite->name) != nullptr;
  }

  // Marks the images that an opaque image drawn later covers whole: they are not drawn (what
  // they would paint is painted over); a translucent graphic paints only its own box, so nothing
  // else changes. Notes for every other item how many of the opaque areas lie above it: its
  // boxes are filled only where none of those covers them.
  void MarkCovered() {
    hidden.assign(items.size(), false);
    above.assign(items.size(), 0);
    occluders.clear();
    if (!direct) return;
    for (std::size_t i = items.size(); i-- > 0;) {
      const Item& item = items[i];
      if (Hideable(item)) {
        SDL_Rect box = Outer(item.rect), visible{};
        if (!Intersect(box, item.clip, visible)) visible = SDL_Rect{};
        for (const SDL_Rect& o : occluders)
          if (visible.w > 0 && visible.x >= o.x && visible.y >= o.y && visible.x + visible.w <= o.x + o.w &&
              visible.y + visible.h <= o.y + o.h) {
            hidden[i] = true;
            ++stats.covered;
            break;
          }
      }
      if (hidden[i]) continue;
      above[i] = occluders.size();
      const SDL_Rect area = OpaqueArea(item);
      if (area.w > 0 && area.h > 0) occluders.push_back(area);
    }
  }

  // Collects the graphics of an interface object and its subtree.
  void Collect(GameObject& o, Canvas* canvas, ui::Camera* camera, const SDL_Rect& clip, int mode, float camDepth,
               int root, int& depth) {
    if (!o.ActiveInHierarchy()) return;
    // One look at each component: the graphics, masks and the first enabled canvas.
    const size_t first = found.size();
    bool hideOwn = false, clips = false;
    Canvas* own = nullptr;
    for (const auto& comp : o.Components()) {
      Component* c = comp.get();
      if (auto* g = dynamic_cast<Graphic*>(c)) {
        found.push_back(g);
      } else if (auto* mask = dynamic_cast<ui::Mask*>(c)) {
        if (mask->IsActiveAndEnabled()) {
          clips = true;
          if (!mask->showMaskGraphic) hideOwn = true;
        }
      } else if (auto* rectMask = dynamic_cast<ui::RectMask2D*>(c)) {
        if (rectMask->IsActiveAndEnabled()) clips = true;
      } else if (auto* cv = dynamic_cast<Canvas*>(c); cv && !own && cv->Enabled()) {
        own = cv;
      }
    }
    if (own) canvas = own;
    Transform& t = o.transform();
    SDL_FRect rect{};
    float scale = 1.f;
    float degrees = 0;
    SDL_FRect upright{};
    bool placed = false;
    for (size_t k = first; k < found.size(); ++k) {
      Graphic* g = found[k];
      const int d = depth++;
      if (!g->IsActiveAndEnabled() || hideOwn) continue;
      if (auto* line = dynamic_cast<ui::PolyLine*>(g)) {
        // A line has no rectangle: its corners are placed on the picture one by one.
        Item item{mode,
                  camDepth,
                  canvas->EffectiveSortingOrder(),
                  root,
                  d,
                  g,
                  SDL_FRect{},
                  line->maskable ? clip : SDL_Rect{0, 0, width, height},
                  1.f,
                  0,
                  SDL_FRect{},
                  {}};
        for (const Vec3& point : line->points)
          item.line.push_back(ToPicture(ui::RectTransformUtility::WorldToScreenPoint(camera, point)));
        if (line->loop && !item.line.empty()) item.line.push_back(item.line.front());
        items.push_back(std::move(item));
        continue;
      }
      if (!placed) {
        if (!RectOf(t, camera, rect, scale, &degrees, &upright)) break;
        placed = true;
      }
      Item item{mode,
                camDepth,
                canvas->EffectiveSortingOrder(),
                root,
                d,
                g,
                rect,
                g->maskable ? clip : SDL_Rect{0, 0, width, height},
                scale,
                degrees,
                upright,
                {}};
      items.push_back(item);
    }
    found.resize(first);
    // Masks clip what is below them.
    SDL_Rect inner = clip;
    if (clips && t.IsRect()) {
      SDL_FRect r{};
      float unused = 1.f;
      if (!placed && RectOf(t, camera, r, unused)) {
        rect = r;
        placed = true;
      }
      if (placed) {
        SDL_Rect m = Outer(rect);
        if (!Intersect(inner, m, inner)) inner = SDL_Rect{0, 0, 0, 0};
      }
    }
    for (int i = 0; i < o.ChildCount(); ++i) Collect(*o.Child(i), canvas, camera, inner, mode, camDepth, root, depth);
  }

  void Draw(const Item& item) {
    SDL_Rect box = Outer(item.rect);
    SDL_Rect visible;
    if (item.clip.w <= 0 || item.clip.h <= 0) return;
    if (auto* line = dynamic_cast<ui::PolyLine*>(item.graphic)) {
      SetClip(&item.clip);
      DrawPolyLine(item.line, line->width, line->VisibleColor());
      return;
    }
    if (auto* text = dynamic_cast<Text*>(item.graphic)) {
      SetClip(&item.clip);
      DrawLabel(*text, item);
      return;
    }
    if (!Intersect(box, item.clip, visible)) return;
    SetClip(&item.clip);
    const Color color = item.graphic->VisibleColor();
    if (auto* image = dynamic_cast<Image*>(item.graphic)) {
      if (item.degrees == 0) {
        DrawImage(*image, item, color);
        return;
      }
      // A turned image: drawn upright about its centre, then turned there.
      Item upright = item;
      upright.rect = item.upright;
      turn = {item.degrees, {item.upright.x + item.upright.w / 2, item.upright.y + item.upright.h / 2}};
      DrawImage(*image, upright, color);
      turn = {};
      return;
    }
    // Any other graphic (a skeleton, say): its rectangle in its colour, named after its object.
    ++stats.placeholders;
    Fill(item.rect, color);
    Label(item.graphic->gameObject().Name(), item.rect, color);
  }

  void DrawImage(Image& image, const Item& item, Color color) {
    const auto& sprite = image.sprite();
    SDL_FRect area = item.rect;
    // Linear fills show a part of the rectangle (and of the picture).
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;  // picture part, v from the top
    if (image.type == ui::ImageType::Filled) {
      const float f = image.fillAmount();
      if (f <= 0) return;
      if (image.fillMethod == ui::FillMethod::Horizontal) {
        if (image.fillOrigin == 1) {
          area.x += area.w * (1 - f);
          u0 = 1 - f;
        } else {
          u1 = f;
        }
        area.w *= f;
      } else if (image.fillMethod == ui::FillMethod::Vertical) {
        if (image.fillOrigin == 1) {  // from the top
          v1 = f;
        } else {
          area.y += area.h * (1 - f);
          v0 = 1 - f;
        }
        area.h *= f;
      }
    }
    if (sprite) {
      const Canvas* canvas = image.canvas();
      const float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100.f;
      const float borderScale = (canvas ? canvas->referencePixelsPerUnit : 100.f) / ppu * item.scale;
      const bool sliced = image.type == ui::ImageType::Sliced || image.type == ui::ImageType::Tiled;
      DrawSprite(sprite.get(), item.rect, area, color, sliced ? borderScale : 0.f, u0, u1, v0, v1,
                 image.preserveAspect);
    } else {
      ++stats.placeholders;
      Fill(area, color);
    }
  }

  // Draws a sprite's picture over `area` (the part u0..u1, v0..v1 of it), with nine-slice
  // borders when `borderScale` > 0; without a picture, a filled box with the sprite's name.
  // Returns true when the picture was drawn.
  bool DrawSprite(const ui::Sprite* sprite, const SDL_FRect& full, const SDL_FRect& area, Color color,
                  float borderScale, float u0 = 0, float u1 = 1, float v0 = 0, float v1 = 1,
                  bool preserveAspect = false) {
    const Picture* p = sprite ? PictureOf(sprite->atlas, sprite->name) : nullptr;
    if (!p) {
      ++stats.placeholders;
      // The name's colour, tinted by the image's own colour as a picture would be.
      const Color tile = sprite ? Tinted(NameColor(sprite->name), color) : color;
      Fill(area, tile);
      if (sprite) Label(sprite->name, full, tile);
      return false;
    }
    ++stats.pictures;
    const float pw = static_cast<float>(p->w), ph = static_cast<float>(p->h);
    const float* border = sprite->border;
    const bool hasBorder = borderScale > 0 && (border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0);
    if (!hasBorder) {
      SDL_FRect dst = area;
      if (preserveAspect && pw > 0 && ph > 0 && area.w > 0 && area.h > 0) {
        const float k = std::min(area.w / (pw * (u1 - u0)), area.h / (ph * (v1 - v0)));
        dst.w = pw * (u1 - u0) * k;
        dst.h = ph * (v1 - v0) * k;
        dst.x = area.x + (area.w - dst.w) / 2;
        dst.y = area.y + (area.h - dst.h) / 2;
      }
      SDL_Rect src{static_cast<int>(u0 * pw), static_cast<int>(v0 * ph), std::max(1, static_cast<int>((u1 - u0) * pw)),
                   std::max(1, static_cast<int>((v1 - v0) * ph))};
      Copy(p->texture, &src, dst, color);
      return true;
    }
    // Nine slices: borders in picture pixels (the sprite's size may differ from the file's).
    const float kx = sprite->size.x > 0 ? pw / sprite->size.x : 1.f;
    const float ky = sprite->size.y > 0 ? ph / sprite->size.y : 1.f;
    const float sl = border[0] * kx, sb = border[1] * ky, sr = border[2] * kx, st = border[3] * ky;
    float dl = border[0] * borderScale, db = border[1] * borderScale, dr = border[2] * borderScale,
          dt = border[3] * borderScale;
    if (dl + dr > full.w && dl + dr > 0) {
      const float k = full.w / (dl + dr);
      dl *= k;
      dr *= k;
    }
    if (dt + db > full.h && dt + db > 0) {
      const float k = full.h / (dt + db);
      dt *= k;
      db *= k;
    }
    const float sxs[4] = {0, sl, pw - sr, pw};
    const float sys[4] = {0, st, ph - sb, ph};
    const float dxs[4] = {full.x, full.x + dl, full.x + full.w - dr, full.x + full.w};
    const float dys[4] = {full.y, full.y + dt, full.y + full.h - db, full.y + full.h};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        SDL_Rect src{static_cast<int>(sxs[col]), static_cast<int>(sys[row]), static_cast<int>(sxs[col + 1] - sxs[col]),
                     static_cast<int>(sys[row + 1] - sys[row])};
        SDL_FRect dst{dxs[col], dys[row], dxs[col + 1] - dxs[col], dys[row + 1] - dys[row]};
        if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) continue;
        // A fill crops the slices to the filled part.
        SDL_FRect cut;
        if (!SDL_IntersectFRect(&dst, &area, &cut)) continue;
        if (cut.w != dst.w || cut.h != dst.h) {
          const float fx = static_cast<float>(src.w) / dst.w, fy = static_cast<float>(src.h) / dst.h;
          src = SDL_Rect{src.x + static_cast<int>((cut.x - dst.x) * fx), src.y + static_cast<int>((cut.y - dst.y) * fy),
                         std::max(1, static_cast<int>(cut.w * fx)), std::max(1, static_cast<int>(cut.h * fy))};
          dst = cut;
        }
        Copy(p->texture, &src, dst, color);
      }
    return true;
  }

  void DrawLabel(Text& text, const Item& item) {
    const std::string shown = text.VisibleText();
    if (shown.empty()) return;
    const Color color = text.VisibleColor();
    if (Byte(color.a) == 0) return;
    const int px = static_cast<int>(std::lround(static_cast<float>(text.fontSize) * item.scale));
    if (px < 3) return;
    const int size = std::min(px, 400);
    const int style = static_cast<int>(text.fontStyle) & 3;
    const int anchor = static_cast<int>(text.alignment);
    const int column = anchor % 3, row = anchor / 3;
    const int wrap = text.horizontalOverflow == ui::HorizontalWrapMode::Wrap && item.rect.w >= 1
                         ? static_cast<int>(std::ceil(item.rect.w))
                         : 0;
    ++stats.texts;
    // Drop shadows and outlines on the label's object: copies of the text behind it.
    for (const auto& comp : text.gameObject().Components()) {
      auto* shadow = dynamic_cast<ui::Shadow*>(comp.get());
      if (!shadow || !shadow->IsActive()) continue;
      Color c = shadow->effectColor;
      if (shadow->useGraphicAlpha) c.a *= color.a;
      const float ox = shadow->effectDistance.x * item.scale, oy = -shadow->effectDistance.y * item.scale;
      if (dynamic_cast<ui::Outline*>(shadow)) {
        for (auto [fx, fy] : {std::pair{1.f, 1.f}, {-1.f, 1.f}, {1.f, -1.f}, {-1.f, -1.f}})
          DrawText(shown, size, style, wrap, column, row, item.rect, c, ox * fx, oy * fy);
      } else {
        DrawText(shown, size, style, wrap, column, row, item.rect, c, ox, oy);
      }
    }
    DrawText(shown, size, style, wrap, column, row, item.rect, color);
  }
};

Painter::Painter(int width, int height, fs::path assetsRoot, fs::path fontFile) : impl_(std::make_unique<Impl>()) {
  impl_->root = std::move(assetsRoot);
  if (fontFile.empty()) {
    const char* env = std::getenv("VAREMO_FONT");
    fontFile = env && *env ? fs::path(env) : fs::path(VAREMO_VIEW_FONT);
  }
  impl_->fontFile = std::move(fontFile);
  impl_->Open(width, height);
}

Painter::~Painter() = default;

bool Painter::Ok() const { return impl_->error.empty(); }
const std::string& Painter::Error() const { return impl_->error; }
void Painter::Paint() {
  if (Ok()) impl_->Paint();
}
const PaintStats& Painter::Stats() const { return impl_->stats; }
void Painter::DrawDirect(bool on) { impl_->direct = on; }
int Painter::Width() const { return impl_->width; }
int Painter::Height() const { return impl_->height; }
SDL_Surface* Painter::Surface() const { return impl_->surface; }

Rgb Painter::Pixel(int x, int y) const {
  SDL_Surface* s = impl_->surface;
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {};
  if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
  const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
  Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  Rgb out;
  SDL_GetRGB(value, s->format, &out.r, &out.g, &out.b);
  return out;
}

std::optional<Picture> ReadPng(const fs::path& file, std::string* error) {
  SDL_Surface* loaded = IMG_Load(file.c_str());
  if (!loaded) {
    if (error) *error = IMG_GetError();
    return std::nullopt;
  }
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  if (!rgb) {
    if (error) *error = SDL_GetError();
    return std::nullopt;
  }
  Picture p;
  p.width = rgb->w;
  p.height = rgb->h;
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgb->pixels) + static_cast<ptrdiff_t>(y) * rgb->pitch;
    for (int x = 0; x < p.width; ++x)
      p.pixels[static_cast<size_t>(y) * p.width + x] = {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
  }
  SDL_FreeSurface(rgb);
  return p;
}

bool Painter::SavePng(const fs::path& file, std::string* error) const {
  if (!impl_->surface) {
    if (error) *error = impl_->error;
    return false;
  }
  if (IMG_SavePNG(impl_->surface, file.c_str()) != 0) {
    if (error) *error = IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace engine::view
