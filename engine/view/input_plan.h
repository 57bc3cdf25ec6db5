#pragma once
// Timed input plans: a JSON list of steps that the executable plays (`--input FILE`), so a run
// without a window can still press buttons, answer pop-ups and go back. Every pointer and key
// action goes through the engine's scripted input (engine/ui/input_script.h), queued for the
// event system like a player's input.
//
//   [
//     {"wait": "DialogCanvas/PopUpPanel/Panel", "timeout": 90},   wait until the object is active
//     {"click": "DialogCanvas/PopUpPanel/Panel/Button"},           click the centre of an object
//     {"after": 2, "click": [640, 360]},                            click a screen point
//     {"waitGone": "DialogCanvas/PopUpPanel/Panel"},                wait until it is no longer active
//     {"back": true},                                               tap the back key (Escape)
//     {"key": "Return"},                                            tap a key
//     {"drag": [100, 300, 600, 300]},                               drag between two screen points
//     {"do": "drag-on Canvas/Scroll 200 0"}                         any scripted-input line
//   ]
//
// Each step holds exactly one action and may wait `after` seconds (unscaled game time, from the
// end of the step before) first; a wait gives up after `timeout` seconds (default 60). Screen
// points are engine screen pixels, from the bottom left corner. Steps run in order, at most one
// action per frame. A plan that cannot be read is refused whole with the step and the reason; a
// wait that times out logs an error and drops the rest of the plan, and the plan counts as failed.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::view {

/// A list of timed input steps and where its playing stands.
class InputPlan {
 public:
  /// What a step does.
  enum class Kind { Command, WaitActive, WaitGone };
  /// One step.
  struct Step {
    Kind kind = Kind::Command;
    /// Seconds to wait before the step.
    double after = 0;
    /// The scripted-input line (commands).
    std::string command;
    /// The object path (waits).
    std::string path;
    /// Seconds a wait may last.
    double timeout = 60;
  };

  /// A plan from its JSON text; nullopt with the reason (and the step's number) in `error`.
  static std::optional<InputPlan> Parse(std::string_view json, std::string* error);
  /// A plan from a file; nullopt with the reason in `error`.
  static std::optional<InputPlan> FromFile(const std::filesystem::path& file, std::string* error);

  const std::vector<Step>& Steps() const { return steps_; }
  /// Plays what is due at unscaled game time `now` (called once per frame, before the event
  /// system takes the frame's input).
  void Advance(double now);
  /// True when every step ran.
  bool Done() const { return next_ == steps_.size(); }
  /// How many steps have run.
  size_t StepsRun() const { return next_; }
  /// True when a wait timed out or a command was refused (the rest is dropped).
  bool Failed() const { return failed_; }

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
  bool started_ = false;
  bool failed_ = false;
  double step_start_ = 0;
};

}  // namespace engine::view
