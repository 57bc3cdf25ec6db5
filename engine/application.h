#pragma once
// The application: owns the world and steps frames from a clock. Tests install a ManualClock
// and step frames without sleeping; the executable runs 60 frames a second in real time, or as
// fast as it can on a simulated clock (--fast).
#include <functional>
#include <memory>

#include "engine/clock.h"
#include "engine/world.h"

namespace engine {

class Application {
 public:
  /// Makes the world. With a clock given (not owned) the engine reads it; otherwise the system
  /// clock. Game time restarts at zero.
  explicit Application(ClockSource* clock = nullptr);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  static Application* Current();

  World& world() { return *world_; }

  /// Runs one frame with the time that passed on the clock since the last frame.
  void Frame();
  /// Manual clocks only: moves the clock by `seconds`, then runs one frame.
  void Tick(double seconds = 1.0 / 60.0);
  /// Runs `count` frames of `seconds` each (manual clock).
  void RunFrames(int count, double seconds = 1.0 / 60.0);
  /// Runs until Quit or until `gameSeconds` of game time have passed (<= 0: no limit), at
  /// `fps` frames per second; with a manual clock the frames are simulated without sleeping.
  /// Ends with the quit handlers. Returns the exit status (ExitStatus()).
  int Run(double gameSeconds, double fps = 60.0);

  /// Asks the application to stop after the current frame, with `exitStatus` as the process's
  /// exit status (a failure, once given, is not turned back into success by a later Quit(0)).
  void Quit(int exitStatus = 0) {
    quit_ = true;
    if (exit_status_ == 0) exit_status_ = exitStatus;
  }
  bool QuitRequested() const { return quit_; }
  /// The exit status given to Quit; 0 when none was.
  int ExitStatus() const { return exit_status_; }
  /// Sends the application pause / focus handlers to every live component.
  void SetPaused(bool paused);
  void SetFocused(bool focused);
  bool Paused() const { return paused_; }
  bool Focused() const { return focused_; }

  /// Runs the quit handlers and destroys every object (also done by the destructor).
  void Shutdown();

 private:
  ClockSource* clock_;
  ManualClock* manual_ = nullptr;
  std::unique_ptr<World> world_;
  double last_real_ = 0;
  bool quit_ = false;
  int exit_status_ = 0;
  bool paused_ = false;
  bool focused_ = true;
  bool shut_ = false;
};

}  // namespace engine
