#pragma once
// Tweens: a value carried from where it is to a target over a duration along an easing curve.
//
//   tween::Move(t, {0, 3, 0}, 0.5f).SetEase(Ease::OutBack).SetDelay(0.2f).OnComplete([&] { ... });
//   tween::Fade(image, 0.f, 1.f).SetLoops(-1, LoopType::Yoyo);
//   Sequence s = tween::MakeSequence(this);
//   s.Append(tween::Scale(t, {2, 2, 2}, 0.3f)).Join(tween::Fade(group, 1, 0.3f)).AppendCallback([&] { ... });
//
// Kinds: world, local and anchored position, local scale, world and local Euler rotation (the
// shortest way per axis unless beyond360), a graphic's colour alpha, a canvas group's alpha, a
// graphic's colour, a number through a setter, a path (engine/path.h), and sequences of these.
//
// Timing rules:
//   - Every running tween advances once per frame at the tween step of the world (after
//     routines, before late update; docs/ARCHITECTURE.md "One frame"), by the frame's scaled
//     delta time, or its unscaled delta with SetUnscaled, times SetSpeed.
//   - A tween takes its first step in the frame after the one it was made in, so a tween made
//     in an update is still at its start when that frame ends.
//   - The delay runs once, before the first loop. The start value is read when the delay is
//     over (OnStart runs then); a relative tween's target is start + the given value.
//   - Loops: 1 plays once, n plays n times, -1 forever. Restart jumps back, Yoyo runs backward
//     on odd loops (mirroring the ease), Incremental adds the change again on every loop.
//   - After its last loop a tween applies its end value, runs OnUpdate, OnComplete, OnKill and
//     is gone. Kill(true) does the same at once (an endless tween ends its current loop); Kill()
//     stops where it is and runs OnKill only.
//   - A tween dies with its host (the object or component it acts on, or the host given to
//     Number and MakeSequence): once the host is destroyed the tween is dropped at its next step
//     with no callback, since callbacks usually belong to the host. It keeps running while the
//     host is merely inactive.
//   - A sequence places tweens on its own time line (Append: after everything so far, Join: at
//     the start of the last appended one, Insert: at a time) and callbacks at times; a placed
//     tween's delay is part of its place, and an endless one plays one loop. The sequence's ease
//     (default Linear) bends its time line; each child keeps its own. A child reads its start
//     value when the sequence first reaches it. A step that crosses several loops of a sequence
//     plays the last of them.
//   - Callbacks may make, kill or change tweens. No allocation happens per frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/trackable.h"

namespace engine {

class Transform;
class Path;
namespace ui {
class Graphic;
class CanvasGroup;
}  // namespace ui
namespace detail {
struct TweenCore;
}

/// Easing curves: progress 0..1 mapped to eased progress (Back and Elastic overshoot).
enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

/// The eased progress of `t` (clamped to 0..1); 0 maps to 0 and 1 to 1 for every curve.
float EaseValue(Ease ease, float t);
/// The curve named `name` ("OutQuad"), or nullopt.
std::optional<Ease> EaseFromName(std::string_view name);

template <class E>
struct EnumNames;
/// Lets data name a curve by text ("OutQuad") in component fields.
template <>
struct EnumNames<Ease> {
  static std::optional<Ease> Parse(std::string_view name) { return EaseFromName(name); }
};

/// How a looping tween starts its next loop.
enum class LoopType : uint8_t { Restart, Yoyo, Incremental };

/// A reference to a tween: settings are chained on it; it reads as inactive once the tween is
/// gone (finished, killed, or its host destroyed). Copies refer to the same tween.
class Tween {
 public:
  /// Refers to nothing.
  Tween() = default;

  /// Sets the easing curve (default OutQuad; sequences Linear).
  Tween& SetEase(Ease ease);
  /// Waits `seconds` before the first loop.
  Tween& SetDelay(float seconds);
  /// Plays `loops` times (-1: forever) with the given loop type.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  /// Runs on unscaled real time (true) or scaled game time (false, the default).
  Tween& SetUnscaled(bool unscaled = true);
  /// Multiplies this tween's time (1 by default).
  Tween& SetSpeed(float speed);
  /// Treats the target as an offset from the start value.
  Tween& SetRelative(bool relative = true);
  /// Rotations: turn by the written angles, not the shortest way.
  Tween& SetBeyond360(bool beyond = true);
  /// Runs once when the delay is over, just before the first value is applied.
  Tween& OnStart(std::function<void()> fn);
  /// Runs after every step that applied a value.
  Tween& OnUpdate(std::function<void()> fn);
  /// Runs when the last loop ends (or on Kill(true)).
  Tween& OnComplete(std::function<void()> fn);
  /// Runs when the tween goes away by finishing or being killed (not when its host died).
  Tween& OnKill(std::function<void()> fn);

  /// Ends the tween: with `complete` it jumps to its end value and runs OnComplete first.
  void Kill(bool complete = false);
  /// Holds the tween where it is.
  void Pause();
  /// Lets a paused tween go on.
  void Play();
  /// True until the tween is gone.
  bool IsActive() const;
  /// True while active and not paused.
  bool IsPlaying() const;
  /// Seconds of one loop (0 when inactive).
  float Duration() const;
  /// Seconds played since the delay ended, all loops counted (0 when inactive).
  float Elapsed() const;

 protected:
  friend class Sequence;
  friend class TweenScheduler;
  explicit Tween(std::weak_ptr<detail::TweenCore> core) : core_(std::move(core)) {}
  detail::TweenCore* Live() const;
  std::weak_ptr<detail::TweenCore> core_;
};

/// A time line of tweens and callbacks, itself a tween.
class Sequence : public Tween {
 public:
  /// Refers to nothing.
  Sequence() = default;
  /// Places `t` after everything placed so far.
  Sequence& Append(const Tween& t);
  /// Places `t` at the start of the last appended tween.
  Sequence& Join(const Tween& t);
  /// Places `t` at `time` seconds.
  Sequence& Insert(float time, const Tween& t);
  /// Leaves `seconds` empty at the end.
  Sequence& AppendInterval(float seconds);
  /// Places a call after everything placed so far.
  Sequence& AppendCallback(std::function<void()> fn);
  /// Places a call at `time` seconds.
  Sequence& InsertCallback(float time, std::function<void()> fn);

 private:
  friend class TweenScheduler;
  using Tween::Tween;
};

/// The world's running tweens, stepped once per frame (World::Tweens()).
class TweenScheduler {
 public:
  TweenScheduler();
  ~TweenScheduler();
  TweenScheduler(const TweenScheduler&) = delete;
  TweenScheduler& operator=(const TweenScheduler&) = delete;

  /// Advances every running tween by one frame (`frame`: the world's frame index).
  void Step(int frame);
  /// Kills every tween whose host is `host` (see Tween::Kill); returns how many.
  int KillAll(const Trackable& host, bool complete = false);
  /// Drops every tween without callbacks (world shutdown, tests).
  void Clear();
  /// Number of tweens running at the top level (not counting sequence children).
  int Count() const;

  /// Registers a new tween (the makers in engine::tween call it).
  Tween Add(std::shared_ptr<detail::TweenCore> core);

 private:
  std::vector<std::shared_ptr<detail::TweenCore>> list_;
  bool walking_ = false;
  bool cleared_ = false;
};

/// Makers of tweens; each starts running at once in the current world.
namespace tween {
/// Moves the world position to `to`.
Tween Move(Transform& t, Vec3 to, float duration);
/// Moves the local position to `to`.
Tween MoveLocal(Transform& t, Vec3 to, float duration);
/// Moves an interface object's anchored position to `to`.
Tween MoveAnchored(Transform& t, Vec2 to, float duration);
/// Scales the local scale to `to`.
Tween Scale(Transform& t, Vec3 to, float duration);
/// Turns the world rotation to Euler angles `to` (degrees).
Tween Rotate(Transform& t, Vec3 to, float duration);
/// Turns the local rotation to Euler angles `to` (degrees).
Tween RotateLocal(Transform& t, Vec3 to, float duration);
/// Fades a graphic's colour alpha to `to`.
Tween Fade(ui::Graphic& g, float to, float duration);
/// Fades a canvas group's alpha to `to`.
Tween Fade(ui::CanvasGroup& g, float to, float duration);
/// Changes a graphic's colour (alpha included) to `to`.
Tween Recolor(ui::Graphic& g, Color to, float duration);
/// Carries a number from `from` to `to`, handing each value to `setter`; `host` (optional) ends
/// it when destroyed.
Tween Number(float from, float to, float duration, std::function<void(float)> setter, const Trackable* host = nullptr);
/// Moves along `path` by arc length (the world position, or the local one with `local`), turning
/// the x axis along the tangent with `orient`.
Tween Follow(Transform& t, std::shared_ptr<const Path> path, float duration, bool local = false, bool orient = false);
/// An empty sequence; `host` (optional) ends it when destroyed.
Sequence MakeSequence(const Trackable* host = nullptr);
/// Kills the tweens hosted by `host` (an object's transform tweens are hosted by the object).
int KillAll(const Trackable& host, bool complete = false);
}  // namespace tween

}  // namespace engine
