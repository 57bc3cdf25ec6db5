/*
 * Takes log lines, cuts overlong ones, and hands them to the live captures and then to a console
 * logger on stderr. The switch, the console level and the number of captures together set one
 * floor, which lets a call below it return after a single load. Whatever changes one of these
 * recomputes the floor under g_captures_mutex, the mutex Write also holds while it fills the
 * captures.
 */
#include "engine/log.h"
#include "engine/log_cut.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>

namespace engine::log {
namespace {

std::atomic<bool> g_enabled{true};
// Guards g_captures and each change of the floor. Write takes it before a capture's own mutex_, so
// code holding a mutex_ must not log.
std::mutex g_captures_mutex;
std::vector<Capture*> g_captures;
// Mirrors g_captures.size() so that Write can skip the mutex when no capture lives.
std::atomic<int> g_capture_count{0};
// The console's own level, mirrored from the spdlog logger (0 info .. 3 off).
std::atomic<int> g_console_level{0};

spdlog::logger& Console() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto l = spdlog::stderr_color_mt("varemo");
    l->set_pattern("%H:%M:%S.%e %^%l%$ %v");
    l->set_level(spdlog::level::info);
    return l;
  }();
  return *logger;
}

// Recomputes the lowest level written anywhere: every level while a capture lives, otherwise the
// console's level, raised to errors while the switch is off.
void UpdateFloor() {
  // Console level warning (1) with the switch off gives max(1, 2) = 2, so errors alone pass; level
  // off (3) stays 3 and silences errors too.
  int floor = g_console_level.load();
  if (!g_enabled.load()) floor = std::max(floor, static_cast<int>(Level::Error));
  if (g_capture_count.load() > 0) floor = 0;
  detail::g_floor.store(floor);
}

}  // namespace

namespace detail {
std::atomic<int> g_floor{0};
}  // namespace detail

std::string Cut(std::string_view text, std::size_t max) {
  if (text.size() <= max) return std::string(text);
  // text[end] is the first byte left out. For "abc€" with max 4 it is the second byte of the euro
  // sign, so end drops to 3 and the result is "abc…(+3 bytes)". The suffix comes on top of max.
  std::size_t end = max;
  // Back off continuation bytes so a multi-byte character is never split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return fmt::format("{}…(+{} bytes)", text.substr(0, end), text.size() - end);
}

void Write(Level level, std::string_view text) {
  if (!WouldWrite(level)) return;
  std::string cut;
  if (text.size() > kMaxLineBytes) {
    cut = Cut(text, kMaxLineBytes);
    text = cut;
  }
  if (g_capture_count.load(std::memory_order_relaxed) > 0) {
    std::lock_guard<std::mutex> lock(g_captures_mutex);
    for (Capture* c : g_captures) c->Add(level, text);
  }
  // A live capture lowers the floor to 0, so with the switch off information and warning lines
  // still get this far.
  if (!g_enabled.load() && level != Level::Error) return;
  switch (level) {
    // The text goes in as an argument, so braces in it are not read as format fields.
    case Level::Info: Console().info("{}", text); break;
    case Level::Warning: Console().warn("{}", text); break;
    case Level::Error: Console().error("{}", text); break;
  }
}

void SetEnabled(bool enabled) {
  std::lock_guard<std::mutex> lock(g_captures_mutex);
  g_enabled.store(enabled);
  UpdateFloor();
}
bool Enabled() { return g_enabled.load(); }

bool SetConsoleLevel(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    int level;
    spdlog::level::level_enum console;
  } kLevels[] = {{"info", 0, spdlog::level::info},
                 {"warning", 1, spdlog::level::warn},
                 {"warn", 1, spdlog::level::warn},
                 {"error", 2, spdlog::level::err},
                 {"off", 3, spdlog::level::off}};
  const auto* it = std::find_if(std::begin(kLevels), std::end(kLevels), [&](const auto& l) { return l.name == name; });
  if (it == std::end(kLevels)) return false;
  Console().set_level(it->console);
  const int level = it->level;
  std::lock_guard<std::mutex> lock(g_captures_mutex);
  g_console_level.store(level);
  UpdateFloor();
  return true;
}

Capture::Capture() {
  std::lock_guard<std::mutex> lock(g_captures_mutex);
  g_captures.push_back(this);
  g_capture_count.store(static_cast<int>(g_captures.size()));
  UpdateFloor();
}

Capture::~Capture() {
  // Waits for a Write that is filling the captures, so that it does not use this object once it is
  // gone.
  std::lock_guard<std::mutex> lock(g_captures_mutex);
  g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
  g_capture_count.store(static_cast<int>(g_captures.size()));
  UpdateFloor();
}

void Capture::Add(Level level, std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.push_back({level, std::string(text)});
}

std::vector<Line> Capture::Lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

bool Capture::Contains(std::string_view needle) const { return Count(needle) > 0; }

int Capture::Count(std::string_view needle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                        [&](const Line& l) { return l.text.find(needle) != std::string::npos; }));
}

void Capture::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

}  // namespace engine::log
