#include "engine/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>

namespace engine::log {
namespace {

std::atomic<bool> g_enabled{true};
std::mutex g_captures_mutex;
std::vector<Capture*> g_captures;

spdlog::logger& Console() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto l = spdlog::stderr_color_mt("varemo");
    l->set_pattern("%H:%M:%S.%e %^%l%$ %v");
    l->set_level(spdlog::level::info);
    return l;
  }();
  return *logger;
}

}  // namespace

void Write(Level level, std::string_view text) {
  {
    std::lock_guard<std::mutex> lock(g_captures_mutex);
    for (Capture* c : g_captures) c->Add(level, text);
  }
  if (!g_enabled.load() && level != Level::Error) return;
  switch (level) {
    case Level::Info: Console().info("{}", text); break;
    case Level::Warning: Console().warn("{}", text); break;
    case Level::Error: Console().error("{}", text); break;
  }
}

void SetEnabled(bool enabled) { g_enabled.store(enabled); }
bool Enabled() { return g_enabled.load(); }

bool SetConsoleLevel(std::string_view name) {
  if (name == "info") Console().set_level(spdlog::level::info);
  else if (name == "warning" || name == "warn") Console().set_level(spdlog::level::warn);
  else if (name == "error") Console().set_level(spdlog::level::err);
  else if (name == "off") Console().set_level(spdlog::level::off);
  else return false;
  return true;
}

Capture::Capture() {
  std::lock_guard<std::mutex> lock(g_captures_mutex);
  g_captures.push_back(this);
}

Capture::~Capture() {
  std::lock_guard<std::mutex> lock(g_captures_mutex);
  g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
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
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) {
    return l.text.find(needle) != std::string::npos;
  }));
}

void Capture::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.clear();
}

}  // namespace engine::log
