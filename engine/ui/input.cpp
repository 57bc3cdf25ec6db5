/*
 * Turns injected presses and releases into per-frame key state. KeyDown and KeyUp go through Push,
 * which schedules events for coming frames in a list per key; the getters go through Query, which
 * replays a key's list up to the current frame. Mouse buttons are keys in the same map, so they
 * follow the same path. All state sits in one static State, and both sides call Frame first,
 * because it drops the events of an earlier world.
 */
#include "engine/ui/input.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "engine/world.h"

namespace engine::ui {
namespace {

// A change of one key that takes effect in `frame`. Within a key's list the frames never decrease;
// Query relies on that order.
struct KeyEvent {
  int frame;
  bool down;
};

struct State {
  std::map<KeyCode, std::vector<KeyEvent>> keys;
  Vec2 mouse{};
  int lastFrame = 0;
};

State& S() {
  static State s;
  return s;
}

int Frame() {
  State& s = S();
  // Without a world the frame counts as 0, which also clears the keys if a later frame was seen
  // before.
  const int f = World::Exists() ? World::Current().FrameIndex() : 0;
  if (f < s.lastFrame) s.keys.clear();  // a new world started: old input does not carry over
  s.lastFrame = f;
  return f;
}

// Drops events that can no longer matter, keeping the latest one in the past (held state).
void Prune(std::vector<KeyEvent>& events, int frame) {
  // The list size stands for "no past event". At frame 6, events at 3, 4 and 9 give index 1, so
  // only the event at 3 is erased; the one at 4 still tells whether the key is held.
  size_t lastPast = events.size();
  for (size_t i = 0; i < events.size(); ++i)
    if (events[i].frame < frame) lastPast = i;
  if (lastPast != events.size() && lastPast > 0) events.erase(events.begin(), events.begin() + lastPast);
}

void Push(KeyCode key, bool down) {
  const int frame = Frame();
  auto& events = S().keys[key];
  Prune(events, frame);
  int at = frame + 1;
  // An opposite event lands at least one frame after the last one, so a press and its release
  // never share a frame. A tap during frame 10 goes down at 11 and up at 12; a second tap in that
  // frame goes down at 13 and up at 14.
  if (!events.empty()) at = std::max(at, events.back().frame + (events.back().down != down ? 1 : 0));
  // A repeat of the newest event adds nothing while that event is pending or belongs to the
  // current frame.
  if (!events.empty() && events.back().down == down && events.back().frame >= frame) return;
  events.push_back({at, down});
}

// The state of a key in the current frame: down now, held, released now.
void Query(KeyCode key, bool& wentDown, bool& held, bool& wentUp) {
  wentDown = held = wentUp = false;
  const int frame = Frame();
  auto it = S().keys.find(key);
  if (it == S().keys.end()) return;
  for (const KeyEvent& e : it->second) {
    // Later events are still pending. The last event passed before this point decides `held`.
    if (e.frame > frame) break;
    held = e.down;
    if (e.frame == frame) {
      if (e.down) wentDown = true;
      else wentUp = true;
    }
  }
}

KeyCode MouseKey(int button) {
  switch (button) {
    case 0: return KeyCode::Mouse0;
    case 1: return KeyCode::Mouse1;
    case 2: return KeyCode::Mouse2;
    // Other button numbers map to None, which KeyDown and KeyUp refuse to record, so queries for
    // them are false.
    default: return KeyCode::None;
  }
}

}  // namespace

KeyCode ParseKeyCode(std::string_view name) {
  // Built once, on the first call. The keys are lower case because the lookup lowers the name
  // first, so "Escape" and "escape" both match.
  static const std::map<std::string, KeyCode> names = [] {
    std::map<std::string, KeyCode> m{{"backspace", KeyCode::Backspace},
                                     {"tab", KeyCode::Tab},
                                     {"return", KeyCode::Return},
                                     {"enter", KeyCode::Return},
                                     {"escape", KeyCode::Escape},
                                     {"back", KeyCode::Escape},
                                     {"space", KeyCode::Space},
                                     {"delete", KeyCode::Delete},
                                     {"keypadenter", KeyCode::KeypadEnter},
                                     {"uparrow", KeyCode::UpArrow},
                                     {"downarrow", KeyCode::DownArrow},
                                     {"rightarrow", KeyCode::RightArrow},
                                     {"leftarrow", KeyCode::LeftArrow},
                                     {"mouse0", KeyCode::Mouse0},
                                     {"mouse1", KeyCode::Mouse1},
                                     {"mouse2", KeyCode::Mouse2}};
    for (int i = 0; i < 10; ++i) {
      m["alpha" + std::to_string(i)] = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + i);
      m["keypad" + std::to_string(i)] = static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + i);
    }
    // KeyCode::A to Z have the codes of the lower-case ASCII letters, so the character itself is
    // the key code.
    for (char c = 'a'; c <= 'z'; ++c) m[std::string(1, c)] = static_cast<KeyCode>(c);
    // F keys count from 1, hence the - 1: "f12" is 282 + 12 - 1 = 293.
    for (int i = 1; i <= 12; ++i)
      m["f" + std::to_string(i)] = static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i - 1);
    return m;
  }();
  std::string lower(name);
  // std::tolower is undefined for negative values other than EOF, so each character is passed as
  // unsigned char.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto it = names.find(lower);
  return it == names.end() ? KeyCode::None : it->second;
}

bool Input::GetKeyDown(KeyCode key) {
  bool d, h, u;
  Query(key, d, h, u);
  return d;
}

bool Input::GetKey(KeyCode key) {
  bool d, h, u;
  Query(key, d, h, u);
  return h || d;
}

bool Input::GetKeyUp(KeyCode key) {
  bool d, h, u;
  Query(key, d, h, u);
  return u;
}

bool Input::GetMouseButtonDown(int button) { return GetKeyDown(MouseKey(button)); }
bool Input::GetMouseButton(int button) { return GetKey(MouseKey(button)); }
bool Input::GetMouseButtonUp(int button) { return GetKeyUp(MouseKey(button)); }

bool Input::anyKeyDown() {
  // Must run before the loop: it may clear the map that the loop walks.
  const int frame = Frame();
  for (const auto& [k, events] : S().keys)
    for (const KeyEvent& e : events)
      if (e.frame == frame && e.down) return true;
  return false;
}

Vec2 Input::mousePosition() { return S().mouse; }

void Input::KeyDown(KeyCode key) {
  if (key != KeyCode::None) Push(key, true);
}

void Input::KeyUp(KeyCode key) {
  if (key != KeyCode::None) Push(key, false);
}

void Input::TapKey(KeyCode key) {
  KeyDown(key);
  KeyUp(key);
}

void Input::SetMousePosition(Vec2 screen) { S().mouse = screen; }

void Input::Reset() {
  // lastFrame stays, so Frame can still notice a new world after a reset.
  S().keys.clear();
  S().mouse = {};
}

}  // namespace engine::ui
