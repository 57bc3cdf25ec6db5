#include "engine/packages/frame_jobs.h"

#include <exception>

#include "engine/log.h"
#include "engine/world.h"

namespace engine::packages {

FrameJobs::FrameJobs() = default;

FrameJobs::~FrameJobs() = default;  // the hook goes with its connection

void FrameJobs::EnsureAttached() {
  if (!World::Exists()) return;
  World& world = World::Current();
  if (hook_.Connected() && hooked_ == &world) return;
  if (hooked_ != nullptr) {
    // The jobs of an earlier world cannot finish: its objects are gone.
    jobs_.clear();
    added_.clear();
  }
  hooked_ = &world;
  hook_ = world.ConnectHook(Phase::Input, [this] { Pump(); });
}

void FrameJobs::Add(Step step) {
  if (!step) return;
  EnsureAttached();
  added_.push_back(std::move(step));
}

void FrameJobs::Pump() {
  if (pumping_) return;
  pumping_ = true;
  if (pre_pump_) {
    try {
      pre_pump_();
    } catch (const std::exception& e) {
      log::Error("[Packages] a transfer step raised an error: {}", e.what());
    }
  }
  // Jobs added before this pump take their first step now; jobs added while it runs wait.
  for (auto& s : added_) jobs_.push_back(std::move(s));
  added_.clear();
  std::vector<Step> current;
  current.swap(jobs_);
  std::vector<Step> keep;
  keep.reserve(current.size());
  const unsigned generation = generation_;
  for (auto& step : current) {
    bool finished = true;
    try {
      finished = step();
    } catch (const std::exception& e) {
      log::Error("[Packages] an operation raised an error and was dropped: {}", e.what());
    }
    // A step that cleared the queue drops every job of this pump with it.
    if (generation_ != generation) {
      pumping_ = false;
      return;
    }
    if (!finished) keep.push_back(std::move(step));
  }
  jobs_.swap(keep);
  pumping_ = false;
}

void FrameJobs::Clear() {
  ++generation_;
  jobs_.clear();
  added_.clear();
}

}  // namespace engine::packages
