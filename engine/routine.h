#pragma once
// Per-frame routines as C++20 coroutines. A routine is started on a host component, runs its
// first step inside the start call, and then one step each time its wait is over:
//   co_await NextFrame{};                 // the next frame's routine phase
//   co_await EndOfFrame{};                // this frame's end (after late update and animators)
//   co_await WaitForSeconds{1.5f};        // scaled game time
//   co_await WaitForSecondsRealtime{1};   // unscaled real time
//   co_await WaitUntil{[&]{ return ok; }}; co_await WaitWhile{...};
//   co_await other_handle;                // until another started routine ends
//   co_await Child();                     // runs a nested routine inline, on the same host
//   co_await async_operation;             // until an asynchronous operation is done
// Waits are checked once per frame and never end in the frame they began. A routine dies, with
// no further step, when its host's object is deactivated or destroyed, or when it is stopped.
// An exception that leaves a routine ends it and is logged; other routines go on.
// Build with clang++ or GCC 13+: GCC 12 destroys the temporaries of a co_await expression twice.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Component;
class RoutineScheduler;

/// A long-running operation (package download, scene load) that routines can wait for.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  bool IsDone() const { return done_; }
  /// 0..1.
  float Progress() const { return progress_; }
  bool Succeeded() const { return succeeded_; }
  const std::string& Error() const { return error_; }
  /// Callbacks run on the main thread when the operation completes (at once if it already has).
  void OnCompleted(std::function<void(AsyncOperation&)> fn);
  /// For scene loads: whether the loaded scene may become active.
  bool allowSceneActivation = true;
  int priority = 0;

  /// Called by the operation's owner.
  void SetProgress(float p) { progress_ = p; }
  void Complete(bool success = true, std::string error = {});

 private:
  float progress_ = 0;
  bool done_ = false;
  bool succeeded_ = false;
  std::string error_;
  std::vector<std::function<void(AsyncOperation&)>> completed_;
};

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Until, While, Routine, Async };

struct RoutineState;

/// The coroutine type of a routine.
class Routine {
 public:
  struct FinalAwaiter;
  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept;
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
    void await_resume() noexcept {}
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  ~Routine() { Reset(); }
  explicit operator bool() const { return static_cast<bool>(h_); }

  // Awaiting a routine runs it inline as a child of the awaiting one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    h_.promise().state = parent.promise().state;
    h_.promise().continuation = parent;
    SetLeaf(h_);
    return h_;
  }
  void await_resume() {
    if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
  }

  /// Hands the coroutine to the scheduler.
  std::coroutine_handle<promise_type> Release() {
    auto h = h_;
    h_ = {};
    return h;
  }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
  void Reset() {
    if (h_) {
      h_.destroy();
      h_ = {};
    }
  }
  void SetLeaf(std::coroutine_handle<> h);
  std::coroutine_handle<promise_type> h_;
};

/// The scheduler's record of one started routine.
struct RoutineState : std::enable_shared_from_this<RoutineState> {
  // What the scheduler looks at every frame comes first, to share one cache line.
  WaitKind kind = WaitKind::None;
  int frame = 0;  // frame the wait began in
  double until = 0;
  bool running = false;
  bool done = false;
  bool stopped = false;
  bool linked = false;
  uint64_t seq = 0;  // start order
  std::coroutine_handle<Routine::promise_type> top;
  std::coroutine_handle<> leaf;
  Component* host = nullptr;
  std::weak_ptr<const void> host_watch;
  // The host's routines, in start order (head on the host; the head's prev is the tail), so
  // stopping a host's routines costs its own routines only. Linked while the routine lives.
  RoutineScheduler* owner = nullptr;
  RoutineState* host_prev = nullptr;
  RoutineState* host_next = nullptr;
  std::function<bool()> pred;
  std::weak_ptr<RoutineState> other;
  std::shared_ptr<AsyncOperation> op;
  std::exception_ptr error;
  void Wait(WaitKind k);
};

/// A weak reference to a started routine.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> s) : s_(std::move(s)) {}
  /// True while the routine has steps left.
  bool Running() const {
    auto s = s_.lock();
    return s && !s->done && !s->stopped;
  }
  explicit operator bool() const { return !s_.expired(); }
  bool operator==(const RoutineHandle& o) const { return !s_.owner_before(o.s_) && !o.s_.owner_before(s_); }
  const std::weak_ptr<RoutineState>& State() const { return s_; }

  bool await_ready() const noexcept { return !Running(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    h.promise().state->other = s_;
    h.promise().state->Wait(WaitKind::Routine);
  }
  void await_resume() const noexcept {}

 private:
  std::weak_ptr<RoutineState> s_;
};

// ---- waits ----
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    h.promise().state->Wait(WaitKind::NextFrame);
  }
  void await_resume() const noexcept {}
};
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    h.promise().state->Wait(WaitKind::EndOfFrame);
  }
  void await_resume() const noexcept {}
};
struct WaitForSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    Begin(*h.promise().state);
  }
  void await_resume() const noexcept {}
  void Begin(RoutineState& s) const;
};
struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    Begin(*h.promise().state);
  }
  void await_resume() const noexcept {}
  void Begin(RoutineState& s) const;
};
struct WaitUntil {
  std::function<bool()> pred;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    h.promise().state->pred = pred;
    h.promise().state->Wait(WaitKind::Until);
  }
  void await_resume() const noexcept {}
};
struct WaitWhile {
  std::function<bool()> pred;
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    h.promise().state->pred = pred;
    h.promise().state->Wait(WaitKind::While);
  }
  void await_resume() const noexcept {}
};
struct WaitAsync {
  std::shared_ptr<AsyncOperation> op;
  bool await_ready() const noexcept { return !op || op->IsDone(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    h.promise().state->op = op;
    h.promise().state->Wait(WaitKind::Async);
  }
  void await_resume() const noexcept {}
};
template <class T>
requires std::is_base_of_v<AsyncOperation, T> WaitAsync operator co_await(const std::shared_ptr<T>& op) {
  return WaitAsync{op};
}

/// Runs every started routine's steps; owned by the world.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();

  RoutineHandle Start(Component* host, Routine routine);
  void Stop(const RoutineHandle& h);
  /// Stops every routine hosted by `host`.
  void StopAll(Component* host);
  /// Resumes routines whose wait is over: the routine phase, or the end-of-frame waits.
  void Step(bool endOfFrame);
  void Clear();
  size_t Count() const { return all_.size(); }
  /// Ends the routines of a host whose memory is going away (its destructor calls this).
  static void HostGone(Component* host);

 private:
  bool Ready(RoutineState& s, bool endOfFrame) const;
  void Resume(const std::shared_ptr<RoutineState>& s);
  void Finish(RoutineState& s);
  static void Link(RoutineState& s);
  static void Unlink(RoutineState& s);
  void Compact();
  friend struct RoutineState;
  std::vector<std::shared_ptr<RoutineState>> all_;
  // Beside each record, its timed wait as of its last step (or None: look at the record), so
  // a routine waiting on seconds costs a look at this array only until its time comes. A
  // record's wait changes only when it steps, and every step outside the end-of-frame pass
  // refreshes this; end-of-frame waits are never timed here.
  struct TimedWait {
    WaitKind kind = WaitKind::None;
    int frame = 0;
    double until = 0;
  };
  std::vector<TimedWait> timed_;
  static TimedWait TimedOf(const RoutineState& s);
  void Note(size_t i, const RoutineState* s);
  // Routines that began an end-of-frame wait since the last end-of-frame step, so that step
  // looks at those only (entries of ended routines are dropped before their records go).
  std::vector<RoutineState*> end_of_frame_;
  uint64_t next_seq_ = 0;
  bool dirty_ = false;
};

}  // namespace engine
