/*
 * Drives the world frame by frame: each frame measures the clock time since the last one, advances
 * Time by it and runs the World once. Run repeats this until a quit or a game-time limit, stepping
 * a manual clock by a fixed amount or sleeping between frames on any other clock, and then shuts
 * down. The current application is the one constructed last.
 */
#include "engine/application.h"

#include <thread>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/time.h"

namespace engine {
namespace {
Application* g_app = nullptr;
}  // namespace

Application::Application(ClockSource* clock) : clock_(clock ? clock : &Clock()) {
  manual_ = dynamic_cast<ManualClock*>(clock_);
  if (clock) SetClock(clock);
  Time::Reset();
  world_ = std::make_unique<World>();
  last_real_ = clock_->RealSeconds();
  g_app = this;
  // No completed preference write is lost: whatever changed this frame is on disk at its end.
  world_->AddHook(Phase::EndOfFrame, [] { PlayerPrefs::FlushIfDirty(); });
}

Application::~Application() {
  Shutdown();
  world_.reset();
  if (g_app == this) g_app = nullptr;
  SetClock(nullptr);
}

Application* Application::Current() { return g_app; }

void Application::Frame() {
  double now = clock_->RealSeconds();
  double delta = now - last_real_;
  last_real_ = now;
  Time::Advance(delta);
  world_->RunFrame();
}

void Application::Tick(double seconds) {
  if (manual_) manual_->Advance(seconds);
  Frame();
}

void Application::RunFrames(int count, double seconds) {
  for (int i = 0; i < count && !quit_; ++i) Tick(seconds);
}

int Application::Run(double gameSeconds, double fps) {
  const double step = 1.0 / (fps > 0 ? fps : 60.0);
  const double start = Time::time;
  auto next = std::chrono::steady_clock::now();
  while (!quit_) {
    if (gameSeconds > 0 && Time::time - start >= gameSeconds) break;
    if (manual_) {
      Tick(step);
    } else {
      // Adding to the previous deadline, not to the present time, lets a late frame shorten the
      // next sleep, so the average rate holds.
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(step));
      Frame();
      std::this_thread::sleep_until(next);
    }
  }
  Shutdown();
  return exit_status_;
}

void Application::SetPaused(bool paused) {
  paused_ = paused;
  world_->BroadcastPause(paused);
}

void Application::SetFocused(bool focused) {
  focused_ = focused;
  world_->BroadcastFocus(focused);
}

void Application::Shutdown() {
  // Run and the destructor both call this; the flag makes the second call do nothing.
  if (shut_ || !world_) return;
  shut_ = true;
  world_->BroadcastQuit();
  world_->Clear();
  // Comes last so that preferences changed during quit or teardown are written too.
  PlayerPrefs::FlushIfDirty();
}

}  // namespace engine
