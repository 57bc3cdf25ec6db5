/*
 * Opens an SDL window, shows finished pictures in it and turns its events into engine input. Show
 * scales a picture to fit, through a texture of the accelerated renderer or, without one, through
 * the window's surface, and stores in `shown` where the picture landed. Pump reads that rectangle
 * to convert mouse positions to engine screen coordinates, so clicks follow the placement of the
 * latest Show. Mouse events go to the pointer input, keys to the key input, and typed text to the
 * focused input field.
 */
#include "engine/view/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/input_field.h"

namespace engine::view {
namespace {

using ui::KeyCode;

// Letters, digits, F1 to F12 and keypad 1 to 9 map by offset, which needs both enums to number
// each range without gaps: SDLK_c is two past SDLK_a, so it becomes KeyCode::A + 2. Keys without a
// mapping give None, which Pump ignores.
KeyCode MapKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (key - SDLK_KP_1));
  switch (key) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    // Keypad 0 needs its own case because SDL numbers it after keypad 9, not before keypad 1.
    case SDLK_KP_0: return KeyCode::Keypad0;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    default: return KeyCode::None;
  }
}

// Buttons other than these three give nullopt, and Pump then drops the event.
std::optional<ui::InputButton> MapButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return ui::InputButton::Left;
    case SDL_BUTTON_RIGHT: return ui::InputButton::Right;
    case SDL_BUTTON_MIDDLE: return ui::InputButton::Middle;
    default: return std::nullopt;
  }
}

// The focused input field, or nullptr.
ui::InputField* FocusedField() {
  ui::EventSystem* events = ui::EventSystem::current();
  GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
  ui::InputField* field = selected ? selected->GetComponent<ui::InputField>() : nullptr;
  return field && field->isFocused() ? field : nullptr;
}

}  // namespace

struct Window::Impl {
  SDL_Window* window = nullptr;
  // The machine's accelerated renderer and the picture's texture in it; without one the picture
  // is copied into the window's software framebuffer.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // Size and pixel format the texture was made for; Show makes a new one when a picture differs in
  // any of them.
  int textureW = 0, textureH = 0;
  uint32_t textureFormat = 0;
  // Set only once SDL's video has started, so the destructor quits the subsystem only if this
  // object started it.
  bool video = false;
  std::string error;
  SDL_Rect shown{0, 0, 1, 1};  // where the picture sits in the window
};

// A failure returns early with the reason in `error` and the window still null, which is what Ok()
// tests. A missing accelerated renderer is no failure, since Show can do without it.
Window::Window(int width, int height, const std::string& title) : impl_(std::make_unique<Impl>()) {
  // The picture is copied into the window's own software framebuffer: no OpenGL is loaded just
  // to show it (which the offscreen driver would otherwise do, through the system's EGL).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    impl_->error = std::string("cannot start SDL's video: ") + SDL_GetError();
    return;
  }
  impl_->video = true;
  impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!impl_->window) {
    impl_->error = std::string("cannot open the window: ") + SDL_GetError();
    return;
  }
  // Until the first Show the picture is taken to fill the whole window, so Pump can already
  // convert positions.
  impl_->shown = SDL_Rect{0, 0, width, height};
  // A driver without a display (offscreen, dummy) has no accelerated renderer: asking for one
  // would only load a system's EGL to emulate it, so the software framebuffer is used there.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool headless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (!headless) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_ACCELERATED);
  SDL_RendererInfo info{};
  if (impl_->renderer && SDL_GetRendererInfo(impl_->renderer, &info) == 0)
    log::Info("[view] the window shows its pictures through SDL's accelerated renderer \"{}\"",
              info.name ? info.name : "");
  else log::Info("[view] the window shows its pictures through the window's software framebuffer");
}

// Released in reverse order of creation. The texture goes before its renderer, because destroying
// a renderer also frees its textures and would leave this pointer dangling.
Window::~Window() {
  if (impl_->texture) SDL_DestroyTexture(impl_->texture);
  if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  if (impl_->video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::Ok() const { return impl_->window != nullptr; }
const std::string& Window::Error() const { return impl_->error; }
SDL_Window* Window::Handle() const { return impl_->window; }

namespace {

// Where a picture of w x h sits in an area of areaW x areaH: scaled to fit, aspect kept, centred.
SDL_Rect Letterbox(int w, int h, int areaW, int areaH) {
  // The smaller ratio makes both sides fit: 800 x 600 in 1600 x 900 gives min(2, 1.5) = 1.5, so
  // 1200 x 900 placed at x = 200, y = 0.
  const double scale = std::min(static_cast<double>(areaW) / w, static_cast<double>(areaH) / h);
  // At least one pixel each way, so a very flat picture does not round down to an empty rectangle.
  const int sw = std::max(1, static_cast<int>(w * scale)), sh = std::max(1, static_cast<int>(h * scale));
  return SDL_Rect{(areaW - sw) / 2, (areaH - sh) / 2, sw, sh};
}

}  // namespace

void Window::Show(SDL_Surface* picture) {
  if (!impl_->window || !picture) return;
  if (SDL_Renderer* r = impl_->renderer) {
    Impl& d = *impl_;
    if (!d.texture || d.textureW != picture->w || d.textureH != picture->h ||
        d.textureFormat != picture->format->format) {
      if (d.texture) SDL_DestroyTexture(d.texture);
      d.texture = SDL_CreateTexture(r, picture->format->format, SDL_TEXTUREACCESS_STREAMING, picture->w, picture->h);
      d.textureW = picture->w;
      d.textureH = picture->h;
      d.textureFormat = picture->format->format;
    }
    int outW = 0, outH = 0;
    // A texture that could not be made or updated, or an output without a size, leads to the
    // software path below.
    if (d.texture && SDL_GetRendererOutputSize(r, &outW, &outH) == 0 && outW > 0 && outH > 0 &&
        SDL_UpdateTexture(d.texture, nullptr, picture->pixels, picture->pitch) == 0) {
      // Input arrives in window coordinates, the renderer draws in output pixels (more on a
      // high-density screen): the place kept for input is in window coordinates.
      int winW = outW, winH = outH;
      // On a screen with two pixels per window unit, an 800 x 600 window has a 1600 x 1200 output,
      // so `shown` and `dst` differ by a factor of two.
      SDL_GetWindowSize(d.window, &winW, &winH);
      d.shown = Letterbox(picture->w, picture->h, std::max(1, winW), std::max(1, winH));
      const SDL_Rect dst = Letterbox(picture->w, picture->h, outW, outH);
      SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
      SDL_RenderClear(r);
      SDL_RenderCopy(r, d.texture, nullptr, &dst);
      SDL_RenderPresent(r);
      return;
    }
    // The renderer cannot take the picture: the software framebuffer from now on.
    log::Warning("[view] the accelerated renderer failed ({}); the window shows its pictures in software",
                 SDL_GetError());
    if (d.texture) SDL_DestroyTexture(d.texture);
    SDL_DestroyRenderer(r);
    // Cleared so that later calls go straight to the software path and the destructor does not
    // free them again.
    d.texture = nullptr;
    d.renderer = nullptr;
  }
  // Fetched on each call because resizing the window invalidates the old surface. SDL owns it, so
  // it is not freed here.
  SDL_Surface* target = SDL_GetWindowSurface(impl_->window);
  if (!target) return;
  impl_->shown = Letterbox(picture->w, picture->h, target->w, target->h);
  const int w = impl_->shown.w, h = impl_->shown.h;
  // Borders exist only when the picture is smaller than the window in one direction; otherwise it
  // covers every old pixel.
  if (w != target->w || h != target->h) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  // A copy, because SDL's blits write the clipped rectangle back into their target argument.
  SDL_Rect dst = impl_->shown;
  if (w == picture->w && h == picture->h) SDL_BlitSurface(picture, nullptr, target, &dst);
  else SDL_BlitScaled(picture, nullptr, target, &dst);
  SDL_UpdateWindowSurface(impl_->window);
}

// Drains the event queue and returns false once the window is asked to close, or when there is no
// window. Events queued behind a close request are still handled.
bool Window::Pump(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight) {
  if (!impl_->window) return false;
  const SDL_Rect shown = impl_->shown;
  // A window point to engine screen pixels (from the bottom left).
  auto toScreen = [&](int x, int y) {
    const float px = static_cast<float>(x - shown.x) * pictureWidth / std::max(1, shown.w);
    const float py = static_cast<float>(y - shown.y) * pictureHeight / std::max(1, shown.h);
    const float kx = static_cast<float>(screenWidth) / std::max(1, pictureWidth);
    const float ky = static_cast<float>(screenHeight) / std::max(1, pictureHeight);
    // Window y grows downwards and engine y upwards, hence the flip. With an 800 x 600 picture
    // shown at {200, 0, 1200, 900} and a 1600 x 1200 screen, window point (800, 450) is picture
    // point (400, 300) and screen point (800, 600). Points on the borders fall outside the
    // screen's range and are not clamped.
    return Vec2{px * kx, static_cast<float>(screenHeight) - py * ky};
  };
  bool open = true;
  bool moved = false;
  Vec2 moveTo{};
  // Motion events are merged: only the latest position is delivered, at the end or just before a
  // button or wheel event, so the pointer has arrived before it presses, releases or scrolls.
  auto flushMove = [&] {
    if (moved && ui::EventSystem::current()) ui::PointerInput::Move(moveTo);
    moved = false;
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: open = false; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
        break;
      case SDL_MOUSEMOTION:
        moveTo = toScreen(e.motion.x, e.motion.y);
        moved = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const auto button = MapButton(e.button.button);
        if (!button) break;
        flushMove();
        const Vec2 at = toScreen(e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN) ui::PointerInput::Down(at, *button);
        else ui::PointerInput::Up(at, *button);
        break;
      }
      case SDL_MOUSEWHEEL: {
        if (!ui::EventSystem::current()) break;
        flushMove();
        int x = 0, y = 0;
        // The wheel event's own fields used here hold only the scroll amount, so the position
        // comes from the current mouse state.
        SDL_GetMouseState(&x, &y);
        ui::PointerInput::Scroll(toScreen(x, y), Vec2{e.wheel.preciseX, e.wheel.preciseY});
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Auto-repeat is ignored, so a held key gives a single KeyDown.
        if (e.key.repeat) break;
        const KeyCode key = MapKey(e.key.keysym.sym);
        if (key == KeyCode::None) break;
        if (e.type == SDL_KEYUP) {
          ui::Input::KeyUp(key);
          break;
        }
        ui::Input::KeyDown(key);
        // SDL sends no text event for these keys, so the focused field gets them as control
        // characters here; printable text arrives through SDL_TEXTINPUT.
        if (key == KeyCode::Backspace || key == KeyCode::Return || key == KeyCode::KeypadEnter)
          if (ui::InputField* field = FocusedField()) field->Type(key == KeyCode::Backspace ? "\b" : "\n");
        break;
      }
      case SDL_TEXTINPUT:
        if (ui::InputField* field = FocusedField()) field->Type(e.text.text);
        break;
      default: break;
    }
  }
  flushMove();
  return open;
}

}  // namespace engine::view
