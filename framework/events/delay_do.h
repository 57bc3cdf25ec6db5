#pragma once
// Delayed calls and timers: run a callback after seconds of game time, at the end of the frame,
// or after a number of frames; either on a shared host component (DelayInvoke,
// DelayFrameInvoke) or as a routine that the caller runs on its own component (DelayDo,
// DelayDoForFrames), so that the pending call ends with its caller.
#include <cstdint>
#include <functional>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"

/// Delayed calls; the component itself is only the shared host of DelayInvoke and DelayFrameInvoke.
class DelayDoFunc : public engine::Component {
 public:
  /// The shared host: made in the active scene (not kept across scene loads) when none is alive.
  static DelayDoFunc* MonoInstance();

  /// Calls `act` after `delay` seconds of game time, on the shared host.
  static void DelayInvoke(float delay, std::function<void()> act);
  /// Calls `act` at the end of the current frame, on the shared host.
  static void DelayInvoke(std::function<void()> act);
  /// Calls `act` after `frameCount` frame ends, on the shared host (at once when frameCount <= 0).
  static void DelayFrameInvoke(int frameCount, std::function<void()> act);

  /// A routine that waits `delaySeconds` of game time (a later frame even for 0), then calls `action` once.
  static engine::Routine DelayDo(std::function<void()> action, float delaySeconds);
  /// A routine that waits for the end of the current frame, then calls `action` once.
  static engine::Routine DelayDo(std::function<void()> action);
  /// A routine that waits for `frameCount` frame ends, then calls `action` once (at once when frameCount <= 0).
  static engine::Routine DelayDoForFrames(std::function<void()> action, int frameCount);

 private:
  static engine::Handle<DelayDoFunc>& Host();
};
