#pragma once
// The executable's view: what `--window`, `--screenshot FILE` and `--input FILE` ask for, hooked
// into the start of every frame's input phase, before the event system takes the frame's input:
//   1. the painter draws the world as the last frame left it, and the window shows it;
//   2. the window's mouse, keyboard and close events become the engine's input (closing the
//      window quits the application);
//   3. the input plan plays what is due.
// The picture is the engine's screen size (SystemInfo, 1280 x 720 unless set). Without
// `--window` and `--screenshot` nothing of SDL is started, so a plain run stays headless; with
// them the game runs exactly the same frames, so a run logs the same flow with and without a
// window. At the end of the run the last picture is written to the screenshot file.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/connection.h"
#include "engine/view/input_plan.h"

namespace engine {
class World;
}

namespace engine::view {

class Painter;
class Window;

/// What the command line asks of the view.
struct ViewOptions {
  /// Open a window that shows the game and takes mouse and keyboard input.
  bool window = false;
  /// Write the last frame as PNG to this file when the run ends (empty: none).
  std::string screenshot;
  /// Play the timed input plan in this JSON file (empty: none).
  std::string input;

  /// Adds --window, --screenshot FILE and --input FILE to a command line.
  void AddTo(CLI::App& cli) {
    cli.add_flag("--window", window,
                 "open a window that shows the game and takes the mouse and keyboard (Escape: back); "
                 "SDL_VIDEODRIVER=offscreen runs it without a display");
    cli.add_option("--screenshot", screenshot, "write the last frame to this PNG file when the run ends");
    cli.add_option("--input", input,
                   "play this JSON list of timed input steps (clicks on objects or points, back, waits until an "
                   "object is active)")
        ->check(CLI::ExistingFile);
  }
};

/// The view of one run of the executable.
class ClientView {
 public:
  ClientView(ViewOptions options, std::filesystem::path assetsRoot);
  ~ClientView();
  ClientView(const ClientView&) = delete;
  ClientView& operator=(const ClientView&) = delete;

  /// Reads the plan, opens the painter and the window as asked and hooks into `world`'s frames.
  /// False (the reason logged) when something asked for cannot be had.
  bool Open(World& world);
  /// Ends the view after the run: writes the screenshot. Returns 0, or 1 when the screenshot
  /// could not be written or the plan did not finish (a wait timed out).
  int Close();

  /// The painter (nullptr when the run draws nothing).
  Painter* painter() const { return painter_.get(); }

 private:
  void OnFrameStart();

  ViewOptions options_;
  std::filesystem::path assets_;
  std::unique_ptr<Painter> painter_;
  std::unique_ptr<Window> window_;
  std::optional<InputPlan> plan_;
  ScopedConnection hook_;
  bool closed_window_ = false;
};

}  // namespace engine::view
