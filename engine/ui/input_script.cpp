/*
 * Turns one line of text into at most one call on PointerInput or Input. Run takes the first word
 * as the command and reads the rest of the line completely before it makes that call, so a
 * rejected line queues nothing. Commands with coordinates share Numbers for this check.
 */
#include "engine/ui/input_script.h"

#include <sstream>
#include <vector>

#include "engine/ui/event_system.h"
#include "engine/ui/input.h"

namespace engine::ui {
namespace {

// Succeeds only when the line ends after `count` numbers, so both "click 10" and "click 10 20 x"
// are refused.
bool Numbers(std::istringstream& in, std::vector<float>& out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    float v = 0;
    if (!(in >> v)) return false;
    out.push_back(v);
  }
  std::string rest;
  return !(in >> rest);
}

}  // namespace

bool InputScript::Run(std::string_view line, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why + ": \"" + std::string(line) + "\"";
    return false;
  };
  std::istringstream in{std::string(line)};
  std::string cmd;
  // Blank and "#" lines count as success and leave `error` untouched. A "#" later in the line is
  // ordinary text.
  if (!(in >> cmd) || cmd.front() == '#') return true;
  std::vector<float> n;
  if (cmd == "click" || cmd == "down" || cmd == "up" || cmd == "move") {
    if (!Numbers(in, n, 2)) return fail("expected two numbers");
    const Vec2 p{n[0], n[1]};
    if (cmd == "click") PointerInput::Click(p);
    else if (cmd == "down") PointerInput::Down(p);
    else if (cmd == "up") PointerInput::Up(p);
    else PointerInput::Move(p);
    return true;
  }
  if (cmd == "drag") {
    if (!Numbers(in, n, 4)) return fail("expected four numbers");
    PointerInput::Drag({n[0], n[1]}, {n[2], n[3]});
    return true;
  }
  if (cmd == "click-on" || cmd == "drag-on") {
    std::string path;
    // A path ends at the first space, so an object name containing spaces cannot be given here.
    if (!(in >> path)) return fail("expected an object path");
    if (cmd == "click-on") {
      std::string rest;
      if (in >> rest) return fail("unexpected text after the path");
      PointerInput::ClickOn(path);
      return true;
    }
    if (!Numbers(in, n, 2)) return fail("expected a path and two numbers");
    PointerInput::DragOn(path, {n[0], n[1]});
    return true;
  }
  if (cmd == "key") {
    std::string name, rest;
    if (!(in >> name) || (in >> rest)) return fail("expected one key name");
    const KeyCode key = ParseKeyCode(name);
    if (key == KeyCode::None) return fail("unknown key");
    Input::TapKey(key);
    return true;
  }
  if (cmd == "back") {
    Input::PressBack();
    return true;
  }
  return fail("unknown command");
}

}  // namespace engine::ui
