#pragma once
// The desktop window: shows the painter's picture scaled to the window (letterboxed, the
// picture's aspect kept), through SDL's accelerated renderer where the machine has one and the
// window's software framebuffer otherwise (always on the offscreen and dummy drivers), and turns the window's mouse,
// keyboard and close events into the engine's input: presses, releases, moves (a drag while pressed), wheel turns at
// the pointer's place on the picture, converted to engine screen pixels; keys as key presses (Escape is the device back
// key); typed text into the focused input field. Works on any SDL video driver, "offscreen" included (no display
// needed).
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Window;

namespace engine::view {

/// A resizable window that shows pictures and feeds its input to the engine.
class Window {
 public:
  /// Opens a window of `width` x `height` pixels titled `title`.
  Window(int width, int height, const std::string& title);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// True when the window is open; otherwise Error() says why.
  bool Ok() const;
  const std::string& Error() const;

  /// The SDL window (tests resize it and send it events).
  SDL_Window* Handle() const;
  /// Shows `picture`, scaled to fit the window.
  void Show(SDL_Surface* picture);
  /// Feeds the window events that arrived into the engine's input (pointer positions relative
  /// to a picture of `pictureWidth` x `pictureHeight` over a screen of `screenWidth` x
  /// `screenHeight`). Returns false once the window was closed.
  bool Pump(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::view
