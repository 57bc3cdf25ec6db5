#pragma once
// A queue of per-frame jobs run in the input phase of the current world: each job is a step
// function called once per frame until it reports that it is finished. A job added during a
// frame takes its first step in the next frame's input phase, so operations built on it never
// complete inside the call that started them. When the world goes away, its jobs go with it.
#include <functional>
#include <memory>
#include <vector>

#include "engine/connection.h"

namespace engine {
class World;
}  // namespace engine

namespace engine::packages {

/// Per-frame jobs on the current world's input phase (one queue per owner).
class FrameJobs {
 public:
  /// A step: returns true when the job is finished (it is then dropped).
  using Step = std::function<bool()>;

  FrameJobs();
  ~FrameJobs();
  FrameJobs(const FrameJobs&) = delete;
  FrameJobs& operator=(const FrameJobs&) = delete;

  /// Queues a job; its first step runs in the next frame's input phase.
  void Add(Step step);
  /// Runs one step of every job queued before this call (the world's hook calls it).
  void Pump();
  /// Number of unfinished jobs.
  std::size_t Count() const { return jobs_.size() + added_.size(); }
  /// Drops every job without running it.
  void Clear();
  /// Adds a callback run at the start of every pump (transfers that advance once per frame).
  void SetPrePump(std::function<void()> fn) { pre_pump_ = std::move(fn); }

 private:
  void EnsureAttached();

  ScopedConnection hook_;    // the input-phase hook that pumps this queue
  World* hooked_ = nullptr;  // the world of that hook (compared only while the hook lives)
  std::vector<Step> jobs_;
  std::vector<Step> added_;
  std::function<void()> pre_pump_;
  bool pumping_ = false;
  unsigned generation_ = 0;
};

}  // namespace engine::packages
