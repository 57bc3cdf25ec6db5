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
  if (k == WaitKind::EndOfFrame && owner) owner->end_of_frame_.push_back(this);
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
  s->owner = this;
  s->seq = next_seq_++;
  if (host) {
    s->host_watch = host->Watch();
    Link(*s);
  }
  all_.push_back(s);
  timed_.push_back({});
  const size_t index = all_.size() - 1;
  RoutineHandle handle{s};
  Resume(s);  // the first step runs inside the start call
  Note(index, s.get());
  return handle;
}

void RoutineScheduler::Stop(const RoutineHandle& h) {
  auto s = h.State().lock();
  if (!s || s->done) return;
  s->stopped = true;
  if (!s->running) Finish(*s);
}

void RoutineScheduler::StopAll(Component* host) {
  if (!host) {
    for (size_t i = 0; i < all_.size(); ++i) {
      auto& s = all_[i];
      if (s && !s->host && !s->done) {
        s->stopped = true;
        if (!s->running) Finish(*s);
      }
    }
    return;
  }
  // Finishing a routine releases its locals, which may start or stop others on this host: take
  // the first live one from the head each time (a finished routine leaves the list; a running
  // one stays, marked stopped, until its step returns).
  for (;;) {
    RoutineState* s = host->routines_;
    while (s && (s->done || s->stopped)) s = s->host_next;
    if (!s) return;
    s->stopped = true;
    if (!s->running) Finish(*s);
  }
}

void RoutineScheduler::HostGone(Component* host) {
  while (RoutineState* s = host->routines_) {
    Unlink(*s);
    s->host = nullptr;
    s->stopped = true;
    if (!s->running && !s->done && s->owner) s->owner->Finish(*s);
  }
}

void RoutineScheduler::Link(RoutineState& s) {
  RoutineState*& head = s.host->routines_;
  if (!head) {
    head = &s;
    s.host_prev = &s;
  } else {
    RoutineState* tail = head->host_prev;
    tail->host_next = &s;
    s.host_prev = tail;
    head->host_prev = &s;
  }
  s.host_next = nullptr;
  s.linked = true;
}

void RoutineScheduler::Unlink(RoutineState& s) {
  if (!s.linked) return;
  RoutineState*& head = s.host->routines_;
  if (&s == head) {
    head = s.host_next;
    if (head) head->host_prev = s.host_prev;
  } else {
    s.host_prev->host_next = s.host_next;
    if (s.host_next) s.host_next->host_prev = s.host_prev;
    else head->host_prev = s.host_prev;
  }
  s.host_prev = s.host_next = nullptr;
  s.linked = false;
}

void RoutineScheduler::Finish(RoutineState& s) {
  Unlink(s);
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
  if (s.host && !s.host->IsAlive()) {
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
  if (endOfFrame) {
    // Those that waited for this frame's end, in start order (as a walk of every routine would
    // meet them); one that waits again goes to the next frame's list.
    std::vector<RoutineState*> due = std::move(end_of_frame_);
    end_of_frame_.clear();
    std::sort(due.begin(), due.end(), [](const RoutineState* a, const RoutineState* b) { return a->seq < b->seq; });
    due.erase(std::unique(due.begin(), due.end()), due.end());
    std::vector<std::shared_ptr<RoutineState>> keep;
    keep.reserve(due.size());
    for (RoutineState* s : due) keep.push_back(s->shared_from_this());
    for (auto& s : keep)
      if (!s->done && !s->stopped && Ready(*s, true)) Resume(s);
  } else {
    // A routine waiting on seconds costs a look at its timed entry; others a look at their own
    // record (their host is alive while they are listed: a host that dies stops its routines).
    // Only a routine that resumes is held by a copy.
    const size_t n = all_.size();
    const int frame = Time::frameCount;
    for (size_t i = 0; i < n; ++i) {
      if (i >= all_.size()) break;
      const TimedWait& w = timed_[i];
      if (w.kind == WaitKind::Seconds && (w.frame >= frame || Time::time < w.until)) continue;
      if (w.kind == WaitKind::RealSeconds && (w.frame >= frame || Time::realtimeSinceStartup < w.until)) continue;
      RoutineState* s = all_[i].get();
      if (!s || s->done || s->stopped) continue;
      if (Ready(*s, false)) {
        const std::shared_ptr<RoutineState> keep = all_[i];
        Resume(keep);
      }
      Note(i, s);
    }
  }
  if (dirty_) Compact();
}

RoutineScheduler::TimedWait RoutineScheduler::TimedOf(const RoutineState& s) {
  if (s.kind == WaitKind::Seconds || s.kind == WaitKind::RealSeconds) return {s.kind, s.frame, s.until};
  return {};
}

void RoutineScheduler::Note(size_t i, const RoutineState* s) {
  // The list may have been cleared or grown during the step: note only if `i` is still `s`.
  if (i < all_.size() && all_[i].get() == s) timed_[i] = TimedOf(*s);
}

void RoutineScheduler::Compact() {
  std::erase_if(end_of_frame_, [](const RoutineState* s) { return s->done; });
  size_t w = 0;
  for (size_t r = 0; r < all_.size(); ++r) {
    if (!all_[r] || all_[r]->done) continue;
    if (w != r) {
      all_[w] = std::move(all_[r]);
      timed_[w] = timed_[r];
    }
    ++w;
  }
  all_.resize(w);
  timed_.resize(w);
  dirty_ = false;
}

void RoutineScheduler::Clear() {
  auto all = std::move(all_);
  all_.clear();
  timed_.clear();
  end_of_frame_.clear();
  for (auto& s : all)
    if (s) {
      if (!s->running) Finish(*s);
      else Unlink(*s);  // its record goes away with this list; the host must not keep it
    }
}

}  // namespace engine
