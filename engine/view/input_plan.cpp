/*
 * Turns a JSON list into steps and plays them against the game clock. Parse checks the list
 * through ReadStep, which reduces a step either to a wait on an object path or to one line of
 * scripted input. Advance then works from next_ and step_start_: it hands command lines to
 * InputScript and looks up wait paths with Find. A failure sets failed_ and leaves next_ on the
 * step that failed.
 */
#include "engine/view/input_plan.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/ui/input.h"
#include "engine/ui/input_script.h"

namespace engine::view {
namespace {

using nlohmann::json;

// The %g format drops trailing zeros, so 640.0 becomes "640" and 0.5 stays "0.5".
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

bool IsNumbers(const json& j, size_t count) {
  if (!j.is_array() || j.size() != count) return false;
  for (const json& v : j)
    if (!v.is_number() || !std::isfinite(v.get<double>())) return false;
  return true;
}

// An object path the scripted input can carry: not empty, no white space.
bool IsPath(const json& j) {
  if (!j.is_string()) return false;
  const std::string& s = j.get_ref<const std::string&>();
  if (s.empty()) return false;
  for (char c : s)
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return false;
  return true;
}

// Reads one step; false with the reason in `why`.
bool ReadStep(const json& j, InputPlan::Step& step, std::string& why) {
  if (!j.is_object()) {
    why = "expected an object";
    return false;
  }
  static const char* const kActions[] = {"click", "back", "key", "drag", "do", "wait", "waitGone"};
  int actions = 0;
  std::string action;
  // Counts the action keys while refusing unknown ones; "after" and "timeout" are accepted but not
  // counted. {"after": 2, "click": [640, 360]} gives a count of 1 and the action "click", while a
  // step with both "click" and "back" gives 2 and is refused below.
  for (const auto& [key, value] : j.items()) {
    bool known = key == "after" || key == "timeout";
    for (const char* a : kActions)
      if (key == a) {
        known = true;
        ++actions;
        action = key;
      }
    if (!known) {
      why = "unknown key \"" + key + "\"";
      return false;
    }
  }
  if (actions != 1) {
    why = "expected exactly one of click, back, key, drag, do, wait, waitGone";
    return false;
  }
  if (const auto it = j.find("after"); it != j.end()) {
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0) {
      why = "\"after\" must be a number of seconds, 0 or more";
      return false;
    }
    step.after = it->get<double>();
  }
  // Cannot throw, because the loop took this key from the same object.
  const json& v = j.at(action);
  // Waits are finished inside this branch, so a "timeout" found after it belongs to a command and
  // is an error.
  if (action == "wait" || action == "waitGone") {
    if (!IsPath(v)) {
      why = "\"" + action + "\" needs an object path without spaces";
      return false;
    }
    step.kind = action == "wait" ? InputPlan::Kind::WaitActive : InputPlan::Kind::WaitGone;
    step.path = v.get<std::string>();
    if (const auto it = j.find("timeout"); it != j.end()) {
      if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() <= 0) {
        why = "\"timeout\" must be a number of seconds above 0";
        return false;
      }
      step.timeout = it->get<double>();
    }
    return true;
  }
  if (j.contains("timeout")) {
    why = "\"timeout\" belongs to wait steps";
    return false;
  }
  step.kind = InputPlan::Kind::Command;
  // A string becomes "click-on PATH" and a pair of numbers "click X Y". Whether the object exists
  // is not checked at this point.
  if (action == "click") {
    if (IsPath(v)) {
      step.command = "click-on " + v.get<std::string>();
    } else if (IsNumbers(v, 2)) {
      step.command = "click " + Number(v[0].get<double>()) + " " + Number(v[1].get<double>());
    } else {
      why = "\"click\" needs an object path without spaces or a point [x, y]";
      return false;
    }
  } else if (action == "back") {
    if (v != json(true)) {
      why = "\"back\" must be true";
      return false;
    }
    step.command = "back";
  } else if (action == "key") {
    // Key names are checked while reading, so a misspelt key refuses the plan before the run
    // starts.
    if (!v.is_string() || ui::ParseKeyCode(v.get<std::string>()) == ui::KeyCode::None) {
      why = "\"key\" needs a key name (\"Escape\", \"Return\", \"a\", ...)";
      return false;
    }
    step.command = "key " + v.get<std::string>();
  } else if (action == "drag") {
    if (!IsNumbers(v, 4)) {
      why = "\"drag\" needs [x1, y1, x2, y2]";
      return false;
    }
    step.command = "drag " + Number(v[0].get<double>()) + " " + Number(v[1].get<double>()) + " " +
                   Number(v[2].get<double>()) + " " + Number(v[3].get<double>());
  } else {  // do
    // Only a blank line is refused here; other mistakes in it show up when Advance runs the
    // command.
    if (!v.is_string() || v.get_ref<const std::string&>().find_first_not_of(" \t") == std::string::npos) {
      why = "\"do\" needs a scripted-input line";
      return false;
    }
    step.command = v.get<std::string>();
  }
  return true;
}

}  // namespace

std::optional<InputPlan> InputPlan::Parse(std::string_view text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<InputPlan> {
    if (error) *error = why;
    return std::nullopt;
  };
  // The arguments after the text mean no callback, no exceptions (a bad text comes back as
  // discarded) and comments allowed in the JSON.
  const json j = json::parse(text, nullptr, false, true);
  if (j.is_discarded()) return fail("not valid JSON");
  if (!j.is_array()) return fail("expected a JSON list of steps");
  InputPlan plan;
  // The first bad step refuses the whole plan, with steps numbered from 1. An empty list is a
  // valid plan that is Done at once.
  for (size_t i = 0; i < j.size(); ++i) {
    Step step;
    std::string why;
    if (!ReadStep(j[i], step, why)) return fail("step " + std::to_string(i + 1) + ": " + why);
    plan.steps_.push_back(std::move(step));
  }
  return plan;
}

std::optional<InputPlan> InputPlan::FromFile(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), error);
}

void InputPlan::Advance(double now) {
  // The clock starts at the first call, so the first step's delay does not include time that
  // passed before it.
  if (!started_) {
    started_ = true;
    step_start_ = now;
  }
  // A met wait moves on within the same frame, while a command ends the frame. If a wait is met at
  // time 10 and the next step is a click with "after" 2, the loop returns at once and the click
  // runs in the first frame at 12 or later.
  while (!failed_ && next_ < steps_.size()) {
    const Step& s = steps_[next_];
    const double waited = now - step_start_;
    if (waited < s.after) return;
    const std::string number = std::to_string(next_ + 1) + "/" + std::to_string(steps_.size());
    if (s.kind == Kind::Command) {
      std::string error;
      if (!ui::InputScript::Run(s.command, &error)) {
        log::Error("[input] step {}: {}; the rest of the plan is dropped", number, error);
        failed_ = true;
        return;
      }
      log::Info("[input] step {}: {}", number, s.command);
      ++next_;
      step_start_ = now;
      return;  // one action a frame
    }
    // The step is met when the lookup result matches the kind of wait, so waitGone passes at once
    // if Find returns nullptr on the first look.
    const bool active = Find(s.path) != nullptr;
    if (active == (s.kind == Kind::WaitActive)) {
      log::Info("[input] step {}: \"{}\" is {}", number, s.path, active ? "active" : "gone");
      ++next_;
      step_start_ = now;
      continue;
    }
    // The delay is not charged to the timeout: with "after" 2 and "timeout" 60 the wait gives up
    // once 62 seconds have passed. The lookup comes first, so an object that turns up in that very
    // frame still counts.
    if (waited - s.after >= s.timeout) {
      log::Error("[input] step {}: \"{}\" was not {} within {} s; the rest of the plan is dropped", number, s.path,
                 s.kind == Kind::WaitActive ? "active" : "gone", Number(s.timeout));
      failed_ = true;
    }
    return;
  }
}

}  // namespace engine::view
