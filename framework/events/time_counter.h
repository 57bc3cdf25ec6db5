#pragma once
// The boot stopwatch: times one task at a time and logs its duration.
#include <string>

/// A one-task stopwatch that logs how long a boot step took (static only).
class TimeCounter {
 public:
  TimeCounter() = delete;

  /// Starts timing `title`; refused (and logged) while another task runs.
  static void CountStart(const std::string& title);
  /// Ends the running task, logs its duration and returns it in seconds (0 when none runs).
  static double CountFinish();
  /// Forgets the running task.
  static void Reset();
  /// True while a task is being timed.
  static bool IsCounting();
};
