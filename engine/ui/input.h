#pragma once
// Keyboard, device keys and mouse buttons as the game reads them each frame, fed by injection
// (tests, the executable's scripted input). A key injected between frames (or during one) is
// down in the next frame: GetKeyDown is true in exactly that frame, GetKey from then until its
// release, GetKeyUp in the frame its release takes effect. The device back key is Escape.
//
// The pointer itself (presses, moves, clicks on interface objects) goes through the event
// system (event_system.h); pointer injection there also feeds the mouse buttons and position
// read here.
#include <cstdint>
#include <string_view>

#include "engine/math.h"

namespace engine::ui {

/// Keys and buttons. Printable keys use their ASCII codes.
// The codes are laid out by group, several a line.
// clang-format off
enum class KeyCode : int32_t {
  None = 0,
  Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32,
  Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Delete = 127,
  Keypad0 = 256, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadEnter = 271,
  UpArrow = 273, DownArrow = 274, RightArrow = 275, LeftArrow = 276,
  F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Mouse0 = 323, Mouse1 = 324, Mouse2 = 325,
};
// clang-format on

/// The key named `name` ("Escape", "Keypad0", "e"), or KeyCode::None.
KeyCode ParseKeyCode(std::string_view name);

/// Per-frame key and mouse state (static only).
class Input {
 public:
  Input() = delete;

  /// True in the frame the key went down.
  static bool GetKeyDown(KeyCode key);
  /// True while the key is held.
  static bool GetKey(KeyCode key);
  /// True in the frame the key was released.
  static bool GetKeyUp(KeyCode key);
  /// Mouse buttons: 0 left, 1 right, 2 middle.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);
  /// True when any key or button went down this frame.
  static bool anyKeyDown();
  /// The last pointer position injected (screen pixels).
  static Vec2 mousePosition();

  /// Presses a key: down in the next frame, held until KeyUp.
  static void KeyDown(KeyCode key);
  /// Releases a key in the frame after its press (or the next frame).
  static void KeyUp(KeyCode key);
  /// Presses and releases a key: down in the next frame, up in the frame after.
  static void TapKey(KeyCode key);
  /// Taps the device back key.
  static void PressBack() { TapKey(KeyCode::Escape); }
  /// Sets the pointer position read by mousePosition.
  static void SetMousePosition(Vec2 screen);
  /// Forgets every key and button state.
  static void Reset();
};

}  // namespace engine::ui
