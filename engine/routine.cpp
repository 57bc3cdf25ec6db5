#include "engine/routine.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/time.h"
#include "engine/world.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> fn) {
  if (!fn) return;
  if (done_) fn(*this);
  else completed_.push_back(std::move(fn));
}

void AsyncOperation::Complete(bool success, std::string error) {
  if (done_) return;
  done_ = true;
  succeeded_ = success;
  error_ = std::move(error);
  if (success) progress_ = 1.f;
  auto callbacks = std::move(completed_);
  completed_.clear();
  for (auto& cb : callbacks) cb(*this);
}

Routine::FinalAwaiter Routine::promise_type::final_suspend() noexcept { return {}; }

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    if (p.state) p.state->leaf = p.continuation;
    return p.continuation;
  }
  if (p.state) {
    p.state->done = true;
    p.state->error = p.error;
  }
  return std::noop_coroutine();
}

void Routine::SetLeaf(std::coroutine_handle<> h) {
  if (h_.promise().state) h_.promise().state->leaf = h;
}

void RoutineState::Wait(WaitKind k) {
  kind = k;
  frame = Time::frameCount;
}

void WaitForSeconds::Begin(RoutineState& s) const {
  s.until = Time::time + seconds;
  s.Wait(WaitKind::Seconds);
}

void WaitForSecondsRealtime::Begin(RoutineState& s) const {
  s.until = Time::realtimeSinceStartup + seconds;
  s.Wait(WaitKind::RealSeconds);
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Component* host, Routine routine) {
  if (!routine) return {};
  auto s = std::make_shared<RoutineState>();
  s->top = routine.Release();
  s->top.promise().state = s.get();
  s->leaf = s->top;
  s->host = host;
  if (host) s->host_watch = host->Watch();
  all_.push_back(s);
  RoutineHandle handle{s};
  Resume(s);  // the first step runs inside the start call
  return handle;
}

void RoutineScheduler::Stop(const RoutineHandle& h) {
  auto s = h.State().lock();
  if (!s || s->done) return;
  s->stopped = true;
  if (!s->running) Finish(*s);
}

void RoutineScheduler::StopAll(Component* host) {
  for (size_t i = 0; i < all_.size(); ++i) {
    auto& s = all_[i];
    if (s && s->host == host && !s->done) {
      s->stopped = true;
      if (!s->running) Finish(*s);
    }
  }
}

void RoutineScheduler::Finish(RoutineState& s) {
  s.done = true;
  if (s.top) {
    auto top = s.top;
    s.top = {};
    s.leaf = {};
    top.destroy();
  }
  s.pred = nullptr;
  s.op.reset();
  dirty_ = true;
}

bool RoutineScheduler::Ready(RoutineState& s, bool endOfFrame) const {
  if (endOfFrame) return s.kind == WaitKind::EndOfFrame;
  if (s.kind == WaitKind::EndOfFrame || s.frame >= Time::frameCount) return false;
  switch (s.kind) {
    case WaitKind::None:
    case WaitKind::NextFrame: return true;
    case WaitKind::Seconds: return Time::time >= s.until;
    case WaitKind::RealSeconds: return Time::realtimeSinceStartup >= s.until;
    case WaitKind::Until: return s.pred && s.pred();
    case WaitKind::While: return !s.pred || !s.pred();
    case WaitKind::Routine: {
      auto o = s.other.lock();
      return !o || o->done || o->stopped;
    }
    case WaitKind::Async: return !s.op || s.op->IsDone();
    case WaitKind::EndOfFrame: return false;
  }
  return false;
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& keep) {
  RoutineState& s = *keep;
  if (s.done || s.stopped || !s.leaf) return;
  if (s.host && s.host_watch.expired()) {
    Finish(s);
    return;
  }
  s.kind = WaitKind::None;
  s.pred = nullptr;
  s.op.reset();
  s.running = true;
  s.leaf.resume();
  s.running = false;
  if (s.error) {
    std::string what = "unknown error";
    try {
      std::rethrow_exception(s.error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    std::string where = s.host && !s.host_watch.expired()
                            ? "'" + s.host->gameObject().Name() + "' (" + s.host->TypeName() + ")"
                            : std::string("a destroyed host");
    log::Error("[Routine] routine on {} ended by an error: {}", where, what);
    s.error = nullptr;
  }
  if (s.done || s.stopped) Finish(s);
}

void RoutineScheduler::Step(bool endOfFrame) {
  const size_t n = all_.size();
  for (size_t i = 0; i < n; ++i) {
    if (i >= all_.size()) break;
    std::shared_ptr<RoutineState> s = all_[i];
    if (!s || s->done || s->stopped) continue;
    if (s->host && s->host_watch.expired()) {
      Finish(*s);
      continue;
    }
    if (Ready(*s, endOfFrame)) Resume(s);
  }
  if (dirty_) {
    all_.erase(std::remove_if(all_.begin(), all_.end(), [](const auto& s) { return !s || s->done; }), all_.end());
    dirty_ = false;
  }
}

void RoutineScheduler::Clear() {
  auto all = std::move(all_);
  all_.clear();
  for (auto& s : all)
    if (s && !s->running) Finish(*s);
}

}  // namespace engine
