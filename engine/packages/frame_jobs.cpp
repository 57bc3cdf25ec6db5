#include "engine/packages/frame_jobs.h"

#include <exception>

#include "engine/log.h"
#include "engine/world.h"

namespace engine::packages {

// Shared between the queue and the hook it installs: the hook reaches the queue through it,
// and its `attached` flag drops when the world destroys the hook.
struct FrameJobs::Attachment {
  FrameJobs* owner = nullptr;
  World* world = nullptr;
  bool attached = false;
};

namespace {
// Lives inside the hook's closure: destroyed with the world's hooks.
struct HookGuard {
  std::weak_ptr<FrameJobs::Attachment> attachment;
  ~HookGuard() {
    if (auto a = attachment.lock()) a->attached = false;
  }
};
}  // namespace

FrameJobs::FrameJobs() : attachment_(std::make_shared<Attachment>()) { attachment_->owner = this; }

FrameJobs::~FrameJobs() {
  // The hook may outlive this queue (the world lives on): cut its way back here.
  attachment_->owner = nullptr;
}

void FrameJobs::EnsureAttached() {
  if (!World::Exists()) return;
  World& world = World::Current();
  if (attachment_->attached && attachment_->world == &world) return;
  if (attachment_->world != nullptr) {
    // The jobs of an earlier world cannot finish: its objects are gone.
    jobs_.clear();
    added_.clear();
  }
  attachment_->world = &world;
  attachment_->attached = true;
  auto guard = std::make_shared<HookGuard>();
  guard->attachment = attachment_;
  std::weak_ptr<Attachment> weak = attachment_;
  world.AddHook(Phase::Input, [guard, weak] {
    if (auto a = weak.lock())
      if (a->owner) a->owner->Pump();
  });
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
