#pragma once
// The painter: draws what the engine's widgets and world objects hold into a picture of fixed
// size with SDL's software renderer. It only reads the engine (layout sync aside, which the hit
// tests do the same way) and keeps nothing of the game.
//
// What one frame shows, back to front:
//   - world objects (outside every canvas), through the main camera: an image on a world object
//     at its world position, sized by its sprite, and the shapes of the per-kind drawers
//     (engine/view/world_shapes.h); an object that no drawer takes shows its 2D colliders as
//     outlines (circles, boxes, polygons) with its name; nothing without a main camera;
//   - every active root canvas and its subtree, in the order the pointer hit test sees them from
//     the other end: overlay canvases last, then by camera depth, sorting order (nested canvases
//     with their effective order), root canvas order and the graphic's place in the tree
//     (pre-order), so whatever a click reaches is what is drawn on top.
// Images draw their sprite's picture where a PNG for it exists under the assets root
// ("Sprites/<Atlas>/<Sprite>.png", else "Sprites/<Sprite>.png"), tinted by the visible colour;
// otherwise a flat tile in a colour taken from the sprite's name (tinted by the visible colour, as a
// picture is), with the name in small black or white text, whichever reads on it; an image
// without a sprite is a rectangle in its visible colour.
// Lines (engine/ui/poly_line.h: a payline, say) are drawn through their corners, in their colour and
// thickness. Linear fills crop, sliced pictures keep their borders (radial fills show whole). Other
// graphics (a skeleton) show as a rectangle in their colour with their object's name. Texts draw their visible text
// (mark-up removed) with one font for every font name, at their font size times the canvas scale, in their colour and
// alignment, wrapped at the rectangle's width unless they overflow. Masks clip their subtree to their rectangle (a mask
// that hides its graphic draws nothing itself); canvas groups fade through the visible colour. Turned images
// (interface images and images on world objects) are drawn turned about their centre; other turned
// graphics show as their bounding boxes. An image that an upright, simple, fully opaque picture
// or stand-in tile drawn later covers whole is skipped (it would be painted over), and a box
// (a stand-in tile, a plain fill) is filled only where no such picture or tile drawn later covers
// it; the picture is the same.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"

struct SDL_Surface;

namespace engine::view {

/// One pixel of the picture.
struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  constexpr bool operator==(const Rgb&) const = default;
};

/// A picture read back from a file.
struct Picture {
  int width = 0, height = 0;
  /// Row by row from the top left corner.
  std::vector<Rgb> pixels;
  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

/// Reads a PNG file; nullopt with the reason in `error` when it cannot.
std::optional<Picture> ReadPng(const std::filesystem::path& file, std::string* error = nullptr);

/// The flat colour of a sprite that has no picture, before the image's own colour tints it.
Color PlaceholderColor(const std::string& spriteName);

/// What the last frame drew.
struct PaintStats {
  int pictures = 0;      ///< images drawn with their sprite's picture
  int placeholders = 0;  ///< images drawn as a filled rectangle (no picture, or no sprite)
  int texts = 0;         ///< text labels drawn
  int shapes = 0;        ///< world shapes drawn
  int covered = 0;       ///< interface graphics not drawn: an opaque image above hides them whole
};

/// Draws the engine's current world into a picture.
class Painter {
 public:
  /// A picture of `width` x `height` pixels; pictures are looked up under `assetsRoot`; `fontFile`
  /// empty: the VAREMO_FONT environment variable, else the built-in default (DejaVu Sans).
  Painter(int width, int height, std::filesystem::path assetsRoot, std::filesystem::path fontFile = {});
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  /// True when the picture and the font are ready; otherwise Error() says why.
  bool Ok() const;
  const std::string& Error() const;

  /// Draws the current world (engine::World::Current(); a blank picture when there is none).
  void Paint();
  /// What the last Paint drew.
  const PaintStats& Stats() const;
  /// Whether the short cuts are taken (the default): opaque upright boxes and turned boxes of one
  /// colour written straight into the picture, the graphics an opaque image above covers whole skipped and boxes filled
  /// only where no opaque image above covers them. Off, every graphic is drawn whole, and every opaque box through the
  /// renderer. The picture is the same either way.
  void DrawDirect(bool on);

  int Width() const;
  int Height() const;
  /// The pixel at (x, y), counted from the top left corner.
  Rgb Pixel(int x, int y) const;
  /// Writes the picture as PNG; false (with the reason in `error`) when it cannot.
  bool SavePng(const std::filesystem::path& file, std::string* error = nullptr) const;
  /// The picture (for the window to show).
  SDL_Surface* Surface() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::view
