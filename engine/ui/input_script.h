#pragma once
// Scripted input for the executable and for tests: one command per line, queued for the next
// frame like injected input.
//   click <x> <y>              press and release at a screen point
//   down <x> <y> / up <x> <y> / move <x> <y>
//   drag <x1> <y1> <x2> <y2>   a drag between two screen points
//   click-on <path>            press and release at the centre of an object ("Canvas/Ok")
//   drag-on <path> <dx> <dy>   a drag from the centre of an object
//   key <name>                 tap a key ("Escape", "Keypad0", "e")
//   back                       tap the device back key
// Blank lines and lines starting with "#" are skipped.
#include <string>
#include <string_view>

namespace engine::ui {

/// Runs scripted input commands (static only).
class InputScript {
 public:
  InputScript() = delete;
  /// Queues one command; false with the reason in `error` when it cannot be read.
  static bool Run(std::string_view line, std::string* error = nullptr);
};

}  // namespace engine::ui
