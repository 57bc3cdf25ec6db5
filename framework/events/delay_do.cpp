/*
 * Runs callbacks later by starting a waiting routine on one host component, made when none is
 * usable. The callback is moved into the routine, which keeps it until the wait is over; an empty
 * callback is waited for and then skipped.
 */
#include "framework/events/delay_do.h"

#include <utility>

engine::Handle<DelayDoFunc>& DelayDoFunc::Host() {
  static engine::Handle<DelayDoFunc> host;
  return host;
}

DelayDoFunc* DelayDoFunc::MonoInstance() {
  engine::Handle<DelayDoFunc>& host = Host();
  // A host already marked for destruction counts as gone, because a routine started on it could
  // end before its callback ran.
  if (DelayDoFunc* live = host.Get(); live != nullptr && !live->gameObject().IsPendingDestroy()) return live;
  engine::GameObject* object = engine::GameObject::Create();
  host = object->AddComponent<DelayDoFunc>();
  return host.Get();
}

void DelayDoFunc::DelayInvoke(float delay, std::function<void()> act) {
  MonoInstance()->StartCoroutine(DelayDo(std::move(act), delay));
}

void DelayDoFunc::DelayInvoke(std::function<void()> act) { MonoInstance()->StartCoroutine(DelayDo(std::move(act))); }

void DelayDoFunc::DelayFrameInvoke(int frameCount, std::function<void()> act) {
  MonoInstance()->StartCoroutine(DelayDoForFrames(std::move(act), frameCount));
}

engine::Routine DelayDoFunc::DelayDo(std::function<void()> action, float delaySeconds) {
  co_await engine::WaitForSeconds{delaySeconds};
  if (action) action();
}

engine::Routine DelayDoFunc::DelayDo(std::function<void()> action) {
  co_await engine::EndOfFrame{};
  if (action) action();
}

engine::Routine DelayDoFunc::DelayDoForFrames(std::function<void()> action, int frameCount) {
  // With a frameCount of 3, the action runs at the third frame end.
  for (int counter = 0; counter < frameCount; ++counter) co_await engine::EndOfFrame{};
  if (action) action();
}
