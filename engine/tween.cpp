/*
 * Carries values toward targets over time: each tween is a shared record that a maker fills and
 * registers with the current world's scheduler, while user handles hold weak references. Step adds
 * the frame's delta to a record's clock and passes it to GoTo, which captures the start once,
 * renders the eased value and runs callbacks. A sequence is such a record too: rendering it sweeps
 * its time line and calls GoTo on its children, so sequences can nest. Callbacks may kill tweens
 * or clear the list, so dead records stay listed during a walk and are removed afterwards.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/path.h"
#include "engine/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace engine {

// ---- easing ----------------------------------------------------------------------------

namespace {
constexpr float kPi = 3.14159265358979f;

// Four parabolas of equal steepness, shifted so that the pieces meet at 1: the first reaches 1 at
// t = 1/d, and the later ones dip to 0.75, 0.9375 and 0.984375 before returning to 1.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float InPow(float t, int p) {
  float r = t;
  for (int i = 1; i < p; ++i) r *= t;
  return r;
}
float OutPow(float t, int p) { return 1 - InPow(1 - t, p); }
float InOutPow(float t, int p) { return t < 0.5f ? InPow(2 * t, p) / 2 : 1 - InPow(2 - 2 * t, p) / 2; }

constexpr std::pair<std::string_view, Ease> kEaseNames[] = {
    {"Linear", Ease::Linear},           {"InSine", Ease::InSine},
    {"OutSine", Ease::OutSine},         {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad},           {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad},     {"InCubic", Ease::InCubic},
    {"OutCubic", Ease::OutCubic},       {"InOutCubic", Ease::InOutCubic},
    {"InQuart", Ease::InQuart},         {"OutQuart", Ease::OutQuart},
    {"InOutQuart", Ease::InOutQuart},   {"InQuint", Ease::InQuint},
    {"OutQuint", Ease::OutQuint},       {"InOutQuint", Ease::InOutQuint},
    {"InExpo", Ease::InExpo},           {"OutExpo", Ease::OutExpo},
    {"InOutExpo", Ease::InOutExpo},     {"InCirc", Ease::InCirc},
    {"OutCirc", Ease::OutCirc},         {"InOutCirc", Ease::InOutCirc},
    {"InBack", Ease::InBack},           {"OutBack", Ease::OutBack},
    {"InOutBack", Ease::InOutBack},     {"InElastic", Ease::InElastic},
    {"OutElastic", Ease::OutElastic},   {"InOutElastic", Ease::InOutElastic},
    {"InBounce", Ease::InBounce},       {"OutBounce", Ease::OutBounce},
    {"InOutBounce", Ease::InOutBounce},
};
}  // namespace

float EaseValue(Ease ease, float t) {
  t = std::clamp(t, 0.f, 1.f);
  // The ends return exact values because some formulas miss them: InExpo at 0 would give 2^-10,
  // about 0.001, and the tween would not begin precisely at its start value.
  if (t <= 0.f) return 0.f;
  if (t >= 1.f) return 1.f;
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return InPow(t, 2);
    case Ease::OutQuad: return OutPow(t, 2);
    case Ease::InOutQuad: return InOutPow(t, 2);
    case Ease::InCubic: return InPow(t, 3);
    case Ease::OutCubic: return OutPow(t, 3);
    case Ease::InOutCubic: return InOutPow(t, 3);
    case Ease::InQuart: return InPow(t, 4);
    case Ease::OutQuart: return OutPow(t, 4);
    case Ease::InOutQuart: return InOutPow(t, 4);
    case Ease::InQuint: return InPow(t, 5);
    case Ease::OutQuint: return OutPow(t, 5);
    case Ease::InOutQuint: return InOutPow(t, 5);
    case Ease::InExpo: return std::pow(2.f, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2.f, -10 * t);
    case Ease::InOutExpo: return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    // The curve dips below 0 before it rises: t = 0.5 gives about -0.088, so blended values can
    // leave the range between start and target.
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * InPow(t - 1, 3) + c1 * InPow(t - 1, 2);
    case Ease::InOutBack:
      return t < 0.5f ? (InPow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (InPow(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic: return -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
    case Ease::OutElastic: return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::InOutElastic: {
      constexpr float c5 = 2 * kPi / 4.5f;
      return t < 0.5f ? -(std::pow(2.f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                      : (std::pow(2.f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    }
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  return t;
}

std::optional<Ease> EaseFromName(std::string_view name) {
  for (const auto& [n, e] : kEaseNames)
    if (n == name) return e;
  return std::nullopt;
}

// ---- the tween record ------------------------------------------------------------------

namespace detail {

// Selects the type `target` is cast to and the property read and written. A new kind needs a case
// in both Capture and Apply, and a maker whose `dims` matches the values used.
enum class TweenKind : uint8_t {
  Position,
  LocalPosition,
  Anchored,
  Scale,
  Euler,
  LocalEuler,
  GraphicAlpha,
  GroupAlpha,
  GraphicColor,
  Number,
  Path,
  Sequence
};

/// A callback, shared so that running one takes a reference, never a copy of the callable (no
/// allocation per step, and a callback that replaces itself keeps running to its end).
using Callback = std::shared_ptr<const std::function<void()>>;

// An empty function becomes a null pointer, so testing the pointer is enough and an empty
// std::function, which would throw, is not called.
inline Callback MakeCallback(std::function<void()> fn) {
  return fn ? std::make_shared<const std::function<void()>>(std::move(fn)) : nullptr;
}

/// Runs a callback if there is one.
inline void Run(const Callback& cb) {
  if (!cb) return;
  const Callback keep = cb;
  (*keep)();
}

/// One placed item of a sequence: a tween or a callback at a time.
struct SequenceItem {
  double at = 0;
  std::shared_ptr<TweenCore> tween;
  Callback call;
};

// The whole state of one tween, owned by the scheduler's list, by a sequence item, or for a while
// by both. Setters write the settings, GoTo and its callers the running state; once `started` is
// set, delay, loops and the relative flag no longer change through a handle.
struct TweenCore {
  TweenKind kind = TweenKind::Number;
  void* target = nullptr;  // Transform*, ui::Graphic* or ui::CanvasGroup*, guarded by `host`
  // Only compared as an address in KillAll and never dereferenced, since the host may already be
  // gone.
  const Trackable* hostPtr = nullptr;
  std::weak_ptr<const void> host;
  // Needed beside `host` because an empty weak_ptr also reports expired: without this flag a tween
  // made with no host would count as orphaned at once.
  bool hosted = false;

  // Filled by Capture, or by the maker for Number. `to` holds the caller's target until Capture
  // turns an offset or a wrapped angle into the final end value.
  float from[4] = {0, 0, 0, 0};
  float to[4] = {0, 0, 0, 0};
  int dims = 1;
  std::function<void(float)> setter;
  std::shared_ptr<const Path> path;
  bool local = false, orient = false;

  float duration = 0;
  float delay = 0;
  float speed = 1;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  bool unscaled = false, relative = false, beyond360 = false;

  double clock = 0;  // seconds since it began to play, delay included (top-level tweens)
  double last = -1;  // last time applied (after the delay), -1 before the first
  bool started = false, paused = false, dead = false, nested = false;
  int born = 0;

  Callback onStart, onUpdate, onComplete, onKill;

  std::vector<SequenceItem> items;  // sequences only
  // The -1 lies before every item, so the first sweep also runs a callback placed at 0.
  double lastLocal = -1;            // sequences: last position on the time line
  int lastLoop = 0;
  double lastAppend = 0;  // sequences: where the last appended tween starts (Join)
};

}  // namespace detail

namespace {

using detail::TweenCore;
using detail::TweenKind;

constexpr double kForever = std::numeric_limits<double>::infinity();

// Playing time without the delay: 0.5 s with 3 loops gives 1.5. Infinity for endless tweens keeps
// the end tests from succeeding, even at zero duration.
double Total(const TweenCore& c) { return c.loops < 0 ? kForever : static_cast<double>(c.duration) * c.loops; }
/// Seconds a placed child takes on its sequence's time line (delay included, one loop if endless).
double PlacedLength(const TweenCore& c) {
  // Delay 0.1, duration 0.5 and 2 loops take 1.1 s.
  return c.delay + static_cast<double>(c.duration) * (c.loops < 0 ? 1 : c.loops);
}

// Shifts the target by whole turns until it lies at most 180 degrees from the start: from 350 to
// 10 the difference of -340 becomes 20 and the target 370.
float WrapShortest(float from, float to) {
  float d = std::fmod(to - from, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d < -180.f) d += 360.f;
  return from + d;
}

// GoTo calls this once, when the delay is over, so the start includes what other code did to the
// target meanwhile. It rewrites `to` in place; a second call would add a relative offset twice.
void Capture(TweenCore& c) {
  float* f = c.from;
  switch (c.kind) {
    case TweenKind::Position: {
      Vec3 p = static_cast<Transform*>(c.target)->Position();
      f[0] = p.x, f[1] = p.y, f[2] = p.z;
      break;
    }
    case TweenKind::LocalPosition: {
      Vec3 p = static_cast<Transform*>(c.target)->localPosition;
      f[0] = p.x, f[1] = p.y, f[2] = p.z;
      break;
    }
    case TweenKind::Anchored: {
      auto* t = static_cast<Transform*>(c.target);
      ui::RectTransformUtility::SyncLayout(*t);
      Vec2 p = t->Rect().anchoredPosition;
      f[0] = p.x, f[1] = p.y;
      break;
    }
    case TweenKind::Scale: {
      Vec3 s = static_cast<Transform*>(c.target)->localScale;
      f[0] = s.x, f[1] = s.y, f[2] = s.z;
      break;
    }
    case TweenKind::Euler:
    case TweenKind::LocalEuler: {
      auto* t = static_cast<Transform*>(c.target);
      Vec3 e = c.kind == TweenKind::Euler ? t->Rotation().EulerAngles() : t->LocalEulerAngles();
      f[0] = e.x, f[1] = e.y, f[2] = e.z;
      break;
    }
    case TweenKind::GraphicAlpha: f[0] = static_cast<ui::Graphic*>(c.target)->color.a; break;
    case TweenKind::GroupAlpha: f[0] = static_cast<ui::CanvasGroup*>(c.target)->alpha; break;
    case TweenKind::GraphicColor: {
      Color k = static_cast<ui::Graphic*>(c.target)->color;
      f[0] = k.r, f[1] = k.g, f[2] = k.b, f[3] = k.a;
      break;
    }
    case TweenKind::Number:
    case TweenKind::Path:
    case TweenKind::Sequence: return;  // nothing to read
  }
  // A relative rotation skips the wrapping, so an offset of 720 degrees makes two full turns.
  if (c.relative)
    for (int i = 0; i < c.dims; ++i) c.to[i] += f[i];
  else if ((c.kind == TweenKind::Euler || c.kind == TweenKind::LocalEuler) && !c.beyond360)
    for (int i = 0; i < 3; ++i) c.to[i] = WrapShortest(f[i], c.to[i]);
}

// `v` holds `dims` values and is null for a path, which uses only `progress`. The target must
// still be alive; the callers of GoTo check the host before stepping.
void Apply(TweenCore& c, const float* v, float progress) {
  switch (c.kind) {
    case TweenKind::Position: static_cast<Transform*>(c.target)->SetPosition({v[0], v[1], v[2]}); break;
    case TweenKind::LocalPosition: static_cast<Transform*>(c.target)->localPosition = {v[0], v[1], v[2]}; break;
    case TweenKind::Anchored: static_cast<Transform*>(c.target)->Rect().anchoredPosition = {v[0], v[1]}; break;
    case TweenKind::Scale: static_cast<Transform*>(c.target)->localScale = {v[0], v[1], v[2]}; break;
    case TweenKind::Euler: static_cast<Transform*>(c.target)->SetRotation(Quat::Euler({v[0], v[1], v[2]})); break;
    case TweenKind::LocalEuler: static_cast<Transform*>(c.target)->SetLocalEulerAngles({v[0], v[1], v[2]}); break;
    case TweenKind::GraphicAlpha: static_cast<ui::Graphic*>(c.target)->color.a = v[0]; break;
    case TweenKind::GroupAlpha: static_cast<ui::CanvasGroup*>(c.target)->alpha = v[0]; break;
    case TweenKind::GraphicColor: static_cast<ui::Graphic*>(c.target)->color = {v[0], v[1], v[2], v[3]}; break;
    case TweenKind::Number:
      if (c.setter) c.setter(v[0]);
      break;
    case TweenKind::Path: {
      auto* t = static_cast<Transform*>(c.target);
      const Path& p = *c.path;
      const float s = p.TimeAtDistance(progress * p.Length());
      const Vec3 at = p.PointAt(s);
      if (c.local) t->localPosition = at;
      else t->SetPosition(at);
      if (c.orient) {
        const Vec3 d = p.TangentAt(s);
        // A zero tangent has no direction, and atan2(0, 0) would snap the object to angle 0, so it
        // keeps its rotation instead. A tangent of (0, 1) gives 90 degrees.
        if (d.x != 0 || d.y != 0) {
          const float deg = std::atan2(d.y, d.x) * 180.f / kPi;
          if (c.local) t->localRotation = Quat::Euler({0, 0, deg});
          else t->SetRotation(Quat::Euler({0, 0, deg}));
        }
      }
      break;
    }
    case TweenKind::Sequence: break;
  }
}

/// Loop index and progress (0..1, yoyo mirrored) at `t` seconds after the delay.
void LoopPosition(const TweenCore& c, double t, int& loop, double& progress) {
  // With no length to divide by, the tween stands at the end of its last loop from its first step;
  // for Yoyo with 2 loops that is loop 1 mirrored, progress 0.
  if (c.duration <= 0) {
    loop = c.loops < 0 ? 0 : std::max(0, c.loops - 1);
    progress = 1;
  } else {
    const double n = t / c.duration;
    loop = static_cast<int>(std::floor(n));
    progress = n - loop;
    // At the very end the division yields one loop too many: 1.5 s of 0.5 s loops gives loop 3 at
    // progress 0, which for 3 loops is pulled back to loop 2 at progress 1.
    if (c.loops >= 0 && loop >= c.loops) loop = c.loops - 1, progress = 1;
  }
  if (c.loopType == LoopType::Yoyo && (loop & 1)) progress = 1 - progress;
}

// Declared ahead because the calls form a circle: GoTo renders a sequence through Sweep, and Sweep
// places each child through GoTo.
bool GoTo(TweenCore& c, double time);

/// True when a tween must not run on: killed, or its host destroyed.
bool Gone(const TweenCore& c) { return c.dead || (c.hosted && c.host.expired()); }

/// Moves a sequence's time line from `a` to `b` (seconds of one pass), running what lies between.
bool Sweep(TweenCore& s, double a, double b) {
  // Going backward visits the items last to first, so where two children drive the same property,
  // the one listed earlier writes last.
  const bool forward = b >= a;
  const size_t n = s.items.size();
  for (size_t k = 0; k < n; ++k) {
    const size_t i = forward ? k : n - 1 - k;
    if (i >= s.items.size()) continue;
    auto& item = s.items[i];
    if (item.call) {
      // The edge the step leaves is excluded and the one it reaches included, so a callback at 1.0
      // runs in the step from 0.9 to 1.0 and not again from 1.0 to 1.1.
      const bool passed = forward ? (a < item.at && item.at <= b) : (b <= item.at && item.at < a);
      if (passed) {
        detail::Run(item.call);
        if (Gone(s)) return false;
      }
      continue;
    }
    TweenCore* child = item.tween.get();
    if (!child || Gone(*child)) continue;
    const double ct = b - item.at;
    // An unstarted child that lies ahead is left alone, as GoTo could capture its start value too
    // early. One that has started goes on to the next line and is rewound.
    if (ct < 0 && !child->started && child->last < 0) continue;  // not reached yet
    // Clamping lands a child on its exact end even when a step jumps over it: placed at 1 with
    // length 0.5, a time line at 2 asks for 0.5, not 1. Later steps ask for the same time, and
    // GoTo returns early.
    GoTo(*child, std::clamp(ct, 0.0, PlacedLength(*child)));
    if (Gone(s)) return false;
  }
  return true;
}

bool RenderSequence(TweenCore& s, double t) {
  int loop = 0;
  double p = 0;
  LoopPosition(s, t, loop, p);
  const double local = static_cast<double>(EaseValue(s.ease, static_cast<float>(p))) * s.duration;
  if (s.lastLocal >= 0 && loop != s.lastLoop) {
    // Finish the pass that was running, then start the new one from its beginning.
    const bool wasBackward = s.loopType == LoopType::Yoyo && (s.lastLoop & 1);
    if (!Sweep(s, s.lastLocal, wasBackward ? 0.0 : s.duration)) return false;
    // Restart goes back before 0, so callbacks at 0 run again in the new pass. Yoyo turns around
    // where it stands, so a callback at the turning point does not run twice.
    s.lastLocal = s.loopType == LoopType::Yoyo ? (wasBackward ? 0.0 : s.duration) : -1.0;
  }
  if (!Sweep(s, s.lastLocal, local)) return false;
  s.lastLocal = local;
  s.lastLoop = loop;
  return true;
}

void RenderValue(TweenCore& c, double t) {
  int loop = 0;
  double p = 0;
  LoopPosition(c, t, loop, p);
  const float e = EaseValue(c.ease, static_cast<float>(p));
  if (c.kind == TweenKind::Path) {
    Apply(c, nullptr, e);
    return;
  }
  float v[4];
  // Incremental shifts each loop by the whole change: from 0 to 10, loop 2 at eased 0.5 gives 10 *
  // (2 + 0.5) = 25.
  const float k = c.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.f;
  for (int i = 0; i < c.dims; ++i) v[i] = c.from[i] + (c.to[i] - c.from[i]) * (k + e);
  Apply(c, v, e);
}

/// Puts a tween at `time` seconds of its play (delay included) and runs the callbacks it passes.
/// False when a callback killed it.
bool GoTo(TweenCore& c, double time) {
  // Time beyond the delay is kept: at 0.25 s with a delay of 0.2 the tween starts 0.05 s into its
  // first loop.
  double t = time - c.delay;
  if (t < 0 && !c.started) return true;  // still waiting
  if (!c.started) {
    // Set before OnStart runs, so the locked settings already hold still there. Capture also comes
    // first, so moving the target in that callback does not shift the start value.
    c.started = true;
    Capture(c);
    if (c.onStart) {
      detail::Run(c.onStart);
      if (Gone(c)) return false;
    }
  }
  const double total = Total(c);
  t = std::clamp(t, 0.0, total);
  // Nothing moved, as at time scale 0 or for a child resting at its end, so no value is written
  // and OnUpdate is not run. The initial -1 lets a first step at 0 through.
  if (t == c.last) return true;
  const double before = c.last;
  if (c.kind == TweenKind::Sequence) {
    if (!RenderSequence(c, t)) return false;
  } else {
    RenderValue(c, t);
  }
  c.last = t;
  if (c.onUpdate) {
    detail::Run(c.onUpdate);
    if (Gone(c)) return false;
  }
  // Only arriving at the end counts: resting there does not complete again, while a child rewound
  // by its sequence completes anew on the next pass.
  if (t >= total && before < total && c.onComplete) {
    detail::Run(c.onComplete);
    if (Gone(c)) return false;
  }
  return true;
}

// `dead` is set and OnKill moved out before the call, so a Kill from inside the callback returns
// at once and cannot run it again.
void Die(TweenCore& c, bool callKill) {
  if (c.dead) return;
  c.dead = true;
  if (callKill && c.onKill) {
    const detail::Callback fn = std::move(c.onKill);
    c.onKill = nullptr;
    (*fn)();
  }
}

void KillCore(TweenCore& c, bool complete) {
  if (c.dead) return;
  if (complete) {
    double end;
    if (c.loops >= 0) {
      end = c.delay + Total(c);
    } else {
      const double t = std::max(0.0, c.clock - c.delay);
      const double d = std::max(1e-6, static_cast<double>(c.duration));
      end = c.delay + (std::floor(t / d) + 1) * d;
    }
    const bool endless = c.loops < 0;
    c.clock = end;
    if (!GoTo(c, end)) return;
    // GoTo runs OnComplete on reaching the total, which is infinite for an endless tween, so it is
    // run here instead.
    if (endless && c.onComplete) {
      detail::Run(c.onComplete);
      if (c.dead) return;
    }
  }
  Die(c, true);
}

TweenScheduler& Scheduler() { return World::Current().Tweens(); }

// `target` loses its type here, so pass a pointer of exactly the type that the kind casts back to;
// a cast through void* makes no base class adjustment.
std::shared_ptr<TweenCore> NewCore(TweenKind kind, void* target, const Trackable* host, float duration, int dims) {
  auto c = std::make_shared<TweenCore>();
  c->kind = kind;
  c->target = target;
  c->dims = dims;
  c->duration = std::max(0.f, duration);
  if (host) {
    c->hostPtr = host;
    c->host = host->Watch();
    c->hosted = true;
  }
  return c;
}

Tween TransformTween(TweenKind kind, Transform& t, Vec3 to, float duration) {
  auto c = NewCore(kind, &t, &t.gameObject(), duration, 3);
  c->to[0] = to.x, c->to[1] = to.y, c->to[2] = to.z;
  return Scheduler().Add(std::move(c));
}

}  // namespace

// ---- Tween -----------------------------------------------------------------------------

detail::TweenCore* Tween::Live() const {
  auto c = core_.lock();
  if (!c || c->dead || (c->hosted && c->host.expired())) return nullptr;
  return c.get();  // the scheduler or a sequence keeps it alive
}

Tween& Tween::SetEase(Ease ease) {
  if (auto* c = Live()) c->ease = ease;
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  // Locked once started, because GoTo subtracts the delay from the whole clock at each step and a
  // change would shift the play position.
  if (auto* c = Live(); c && !c->started) c->delay = std::max(0.f, seconds);
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto* c = Live(); c && !c->started) {
    c->loops = loops < 0 ? -1 : std::max(1, loops);
    c->loopType = type;
  }
  return *this;
}
Tween& Tween::SetUnscaled(bool unscaled) {
  if (auto* c = Live()) c->unscaled = unscaled;
  return *this;
}
Tween& Tween::SetSpeed(float speed) {
  if (auto* c = Live()) c->speed = std::max(0.f, speed);
  return *this;
}
Tween& Tween::SetRelative(bool relative) {
  if (auto* c = Live(); c && !c->started) c->relative = relative;
  return *this;
}
Tween& Tween::SetBeyond360(bool beyond) {
  if (auto* c = Live(); c && !c->started) c->beyond360 = beyond;
  return *this;
}
Tween& Tween::OnStart(std::function<void()> fn) {
  if (auto* c = Live()) c->onStart = detail::MakeCallback(std::move(fn));
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (auto* c = Live()) c->onUpdate = detail::MakeCallback(std::move(fn));
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (auto* c = Live()) c->onComplete = detail::MakeCallback(std::move(fn));
  return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
  if (auto* c = Live()) c->onKill = detail::MakeCallback(std::move(fn));
  return *this;
}

void Tween::Kill(bool complete) {
  // Holds a strong reference instead of using Live, because callbacks run by KillCore may clear
  // the scheduler's list and with it the record's owner.
  if (auto c = core_.lock(); c && !(c->hosted && c->host.expired())) KillCore(*c, complete);
}
void Tween::Pause() {
  if (auto* c = Live()) c->paused = true;
}
void Tween::Play() {
  if (auto* c = Live()) c->paused = false;
}
bool Tween::IsActive() const { return Live() != nullptr; }
bool Tween::IsPlaying() const {
  auto* c = Live();
  return c && !c->paused;
}
float Tween::Duration() const {
  auto* c = Live();
  return c ? c->duration : 0.f;
}
float Tween::Elapsed() const {
  auto* c = Live();
  return c && c->last > 0 ? static_cast<float>(c->last) : 0.f;
}

// ---- Sequence --------------------------------------------------------------------------

namespace {
double SequenceEnd(const TweenCore& s) {
  double end = 0;
  for (const auto& i : s.items) end = std::max(end, i.at + (i.tween ? PlacedLength(*i.tween) : 0.0));
  return end;
}

// Hands the child over to the sequence and stretches the sequence to cover it: a child at 2 s
// lasting 1.1 s makes it at least 3.1 s long. The length never shrinks, so intervals already added
// are kept.
void Place(TweenCore& s, double at, const std::weak_ptr<TweenCore>& w) {
  auto child = w.lock();
  if (!child || child->dead || child.get() == &s) return;
  if (child->nested || child->started) {
    log::Warning("[Tween] a tween that already plays or sits in a sequence cannot be placed in another");
    return;
  }
  // From here the scheduler passes over the child and the next Step drops it from the list; the
  // sequence item keeps it alive.
  child->nested = true;
  if (child->loops < 0) child->loops = 1;  // an endless child plays one loop
  s.items.push_back({std::max(0.0, at), std::move(child), nullptr});
  s.duration = static_cast<float>(std::max<double>(s.duration, SequenceEnd(s)));
}
}  // namespace

Sequence& Sequence::Append(const Tween& t) {
  if (auto* s = Live(); s && !s->started) {
    // Read before Place moves the end, since Join needs the time where this child starts, not
    // where it ends.
    const double at = s->duration;
    Place(*s, at, t.core_);
    s->lastAppend = at;
  }
  return *this;
}
Sequence& Sequence::Join(const Tween& t) {
  if (auto* s = Live(); s && !s->started) Place(*s, s->lastAppend, t.core_);
  return *this;
}
Sequence& Sequence::Insert(float time, const Tween& t) {
  if (auto* s = Live(); s && !s->started) Place(*s, time, t.core_);
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  // An interval is not an item, only added length: after 1 s of tweens, 0.5 here makes the next
  // Append start at 1.5.
  if (auto* s = Live(); s && !s->started) s->duration += std::max(0.f, seconds);
  return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (auto* s = Live(); s && !s->started)
    s->items.push_back({s->duration, nullptr, detail::MakeCallback(std::move(fn))});
  return *this;
}
Sequence& Sequence::InsertCallback(float time, std::function<void()> fn) {
  if (auto* s = Live(); s && !s->started) {
    s->items.push_back({std::max(0.f, time), nullptr, detail::MakeCallback(std::move(fn))});
    s->duration = std::max(s->duration, std::max(0.f, time));
  }
  return *this;
}

// ---- TweenScheduler --------------------------------------------------------------------

TweenScheduler::TweenScheduler() { list_.reserve(64); }
TweenScheduler::~TweenScheduler() = default;

Tween TweenScheduler::Add(std::shared_ptr<TweenCore> core) {
  core->born = World::Exists() ? World::Current().FrameIndex() : 0;
  std::weak_ptr<TweenCore> w = core;
  list_.push_back(std::move(core));
  return Tween(std::move(w));
}

void TweenScheduler::Step(int frame) {
  if (list_.empty()) return;
  walking_ = true;
  bool holes = false;
  const float scaled = Time::deltaTime, real = Time::unscaledDeltaTime;
  // Tweens added by callbacks land beyond `n` and wait for a later step. Adding may reallocate the
  // list, but it holds pointers to the records, so `c` stays valid.
  const size_t n = list_.size();
  for (size_t i = 0; i < n && !cleared_; ++i) {
    TweenCore* c = list_[i].get();
    if (c->dead || c->nested) {
      holes = true;
      continue;
    }
    if (c->hosted && c->host.expired()) {
      // Marked directly rather than through Die, so OnKill does not run for a destroyed host.
      c->dead = true;
      holes = true;
      continue;
    }
    if (c->paused || c->born == frame) continue;
    c->clock += static_cast<double>((c->unscaled ? real : scaled) * c->speed);
    if (GoTo(*c, c->clock) && c->loops >= 0 && c->last >= Total(*c)) Die(*c, true);
    if (c->dead) holes = true;
  }
  walking_ = false;
  // A Clear during the walk is finished here, since emptying the list at that moment would have
  // destroyed the record in use.
  if (cleared_) {
    cleared_ = false;
    list_.clear();
    return;
  }
  if (holes)
    list_.erase(std::remove_if(list_.begin(), list_.end(), [](const auto& c) { return c->dead || c->nested; }),
                list_.end());
}

int TweenScheduler::KillAll(const Trackable& host, bool complete) {
  int killed = 0;
  const size_t n = list_.size();
  // `n` leaves out tweens made by the callbacks, and the second test covers a callback that clears
  // the list. The copied pointer below keeps the record alive through its own callbacks.
  for (size_t i = 0; i < n && i < list_.size(); ++i) {
    std::shared_ptr<TweenCore> c = list_[i];
    // A new object may sit at the address of a destroyed host, so a matching address counts only
    // while the watch has not expired.
    if (c->dead || c->nested || c->hostPtr != &host || c->host.expired()) continue;
    KillCore(*c, complete);
    ++killed;
  }
  return killed;
}

void TweenScheduler::Clear() {
  for (auto& c : list_) c->dead = true;
  if (walking_) cleared_ = true;
  else list_.clear();
}

int TweenScheduler::Count() const {
  int n = 0;
  // Dead and orphaned tweens can stay listed until the next Step, so they are filtered out here.
  for (const auto& c : list_)
    if (!c->dead && !c->nested && !(c->hosted && c->host.expired())) ++n;
  return n;
}

// ---- makers ----------------------------------------------------------------------------

namespace tween {

Tween Move(Transform& t, Vec3 to, float duration) { return TransformTween(TweenKind::Position, t, to, duration); }
Tween MoveLocal(Transform& t, Vec3 to, float duration) {
  return TransformTween(TweenKind::LocalPosition, t, to, duration);
}
Tween MoveAnchored(Transform& t, Vec2 to, float duration) {
  // Capture and Apply go through Rect(), so this comes before the tween is made.
  t.EnsureRect();
  auto c = NewCore(TweenKind::Anchored, &t, &t.gameObject(), duration, 2);
  c->to[0] = to.x, c->to[1] = to.y;
  return Scheduler().Add(std::move(c));
}
Tween Scale(Transform& t, Vec3 to, float duration) { return TransformTween(TweenKind::Scale, t, to, duration); }
Tween Rotate(Transform& t, Vec3 to, float duration) { return TransformTween(TweenKind::Euler, t, to, duration); }
Tween RotateLocal(Transform& t, Vec3 to, float duration) {
  return TransformTween(TweenKind::LocalEuler, t, to, duration);
}

Tween Fade(ui::Graphic& g, float to, float duration) {
  // The graphic itself is the host, so KillAll finds this tween through the graphic, not through
  // its game object.
  auto c = NewCore(TweenKind::GraphicAlpha, &g, &g, duration, 1);
  c->to[0] = to;
  return Scheduler().Add(std::move(c));
}

Tween Fade(ui::CanvasGroup& g, float to, float duration) {
  auto c = NewCore(TweenKind::GroupAlpha, &g, &g, duration, 1);
  c->to[0] = to;
  return Scheduler().Add(std::move(c));
}

Tween Recolor(ui::Graphic& g, Color to, float duration) {
  auto c = NewCore(TweenKind::GraphicColor, &g, &g, duration, 4);
  c->to[0] = to.r, c->to[1] = to.g, c->to[2] = to.b, c->to[3] = to.a;
  return Scheduler().Add(std::move(c));
}

Tween Number(float from, float to, float duration, std::function<void(float)> setter, const Trackable* host) {
  // With a null host no object's end stops the tween, so whatever the setter refers to must
  // outlive it.
  auto c = NewCore(TweenKind::Number, nullptr, host, duration, 1);
  c->from[0] = from;
  c->to[0] = to;
  c->setter = std::move(setter);
  return Scheduler().Add(std::move(c));
}

Tween Follow(Transform& t, std::shared_ptr<const Path> path, float duration, bool local, bool orient) {
  // An empty path stands in for null, since Apply dereferences the pointer.
  if (!path) path = std::make_shared<Path>();
  auto c = NewCore(TweenKind::Path, &t, &t.gameObject(), duration, 0);
  c->path = std::move(path);
  c->local = local;
  c->orient = orient;
  return Scheduler().Add(std::move(c));
}

Sequence MakeSequence(const Trackable* host) {
  auto c = NewCore(TweenKind::Sequence, nullptr, host, 0, 0);
  c->ease = Ease::Linear;
  Tween t = Scheduler().Add(std::move(c));
  Sequence s;
  static_cast<Tween&>(s) = t;
  return s;
}

int KillAll(const Trackable& host, bool complete) { return Scheduler().KillAll(host, complete); }

}  // namespace tween
}  // namespace engine
