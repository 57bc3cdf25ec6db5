#pragma once
// Engine log: information, warning and error lines through spdlog, with the global on/off
// switch that the game flow and the boot settings set, and a capture sink for tests.
#include <fmt/format.h>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Info = 0, Warning = 1, Error = 2 };

namespace detail {
// The lowest level that reaches the console or a capture (3: none), kept up to date by the
// switch, the console level and the captures, so a call below it costs one load.
extern std::atomic<int> g_floor;
}  // namespace detail

/// True when a line at `level` would be written somewhere (console or capture).
inline bool WouldWrite(Level level) {
  return static_cast<int>(level) >= detail::g_floor.load(std::memory_order_relaxed);
}

/// Writes one line at the given level (dropped while logging is switched off).
void Write(Level level, std::string_view text);

inline void Info(std::string_view text) { Write(Level::Info, text); }
inline void Warning(std::string_view text) { Write(Level::Warning, text); }
inline void Error(std::string_view text) { Write(Level::Error, text); }

// The formatting forms format nothing when no one would see the line.
template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) {
  if (WouldWrite(Level::Info)) Write(Level::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Warning(fmt::format_string<A...> f, A&&... a) {
  if (WouldWrite(Level::Warning)) Write(Level::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) {
  if (WouldWrite(Level::Error)) Write(Level::Error, fmt::format(f, std::forward<A>(a)...));
}

/// The engine's log switch (the game's "logger enabled" flag). Errors are written even when off.
void SetEnabled(bool enabled);
bool Enabled();

/// Lowest level written to the console ("info", "warning", "error", "off"); false if unknown.
bool SetConsoleLevel(std::string_view name);

/// One captured line.
struct Line {
  Level level;
  std::string text;
};

/// Collects every line written while it lives (whatever the switch says), for tests and for the
/// executable's own checks. Captures nest; each sees all lines.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::vector<Line> Lines() const;
  /// True when some line contains `needle`.
  bool Contains(std::string_view needle) const;
  /// How many lines contain `needle`.
  int Count(std::string_view needle) const;
  void Clear();

  void Add(Level level, std::string_view text);

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

}  // namespace engine::log
