/*
 * Runs the shared host object and passes its life-cycle calls on to subscribers. Instance creates
 * the host with an EventHelper, whose engine callbacks go through Raise to one of four callback
 * lists. Those lists sit in a function-level static rather than on the host, so subscriptions
 * outlast a replaced host. Subscribing does not create the host.
 */
#include "framework/utility/singleton.h"

#include <array>

#include "engine/world.h"

namespace Zolv::Varemo::Utility {
namespace {

struct HostState {
  engine::Handle<engine::GameObject> host;
  engine::Handle<SingletonHost::EventHelper> helper;
  std::mutex events_lock;  // guards the event lists against concurrent add and remove
  std::array<engine::Multicast<>, 4> events;
};

HostState& State() {
  static HostState state;
  return state;
}

}  // namespace

// Without a world the result is an empty weak pointer, which counts as expired, so Singleton's
// Quitting() then reads false.
std::weak_ptr<const void> CurrentWorldWatch() {
  if (!engine::World::Exists()) return {};
  return engine::World::Current().PersistentScene()->Watch();
}

engine::GameObject* SingletonHost::Instance() {
  HostState& s = State();
  if (engine::GameObject* live = s.host.Get()) return live;
  engine::GameObject* host = engine::GameObject::Create("Singleton");
  s.helper = host->AddComponent<EventHelper>();
  s.host = host;
  engine::DontDestroyOnLoad(host);
  return host;
}

// Passing null clears both handles, and the next Instance() call builds a new host.
void SingletonHost::SetInstance(engine::GameObject* host) {
  HostState& s = State();
  s.host = host;
  s.helper = host ? host->GetComponent<EventHelper>() : nullptr;
}

SingletonHost::EventHelper* SingletonHost::Helper() {
  // Called for its side effect: it creates the host, and with it the helper, when there is none
  // yet.
  Instance();
  return State().helper.Get();
}

void SingletonHost::Add(Event e, const engine::Callback<>& callback) {
  HostState& s = State();
  std::lock_guard<std::mutex> guard(s.events_lock);
  s.events[e].Add(callback);
}

void SingletonHost::Remove(Event e, const engine::Callback<>& callback) {
  HostState& s = State();
  std::lock_guard<std::mutex> guard(s.events_lock);
  s.events[e].Remove(callback);
}

void SingletonHost::Raise(Event e) {
  HostState& s = State();
  engine::Multicast<> snapshot;
  {
    std::lock_guard<std::mutex> guard(s.events_lock);
    if (s.events[e].Empty()) return;
    snapshot = s.events[e];  // shares the list; later changes copy it
  }
  // Runs after the lock is released, because the mutex is not recursive and a callback that adds
  // or removes a subscription would lock it again. Such a change takes effect from the next Raise.
  snapshot.Invoke();
}

void SingletonHost::AddOnUpdate(const engine::Callback<>& callback) { Add(kUpdate, callback); }
void SingletonHost::RemoveOnUpdate(const engine::Callback<>& callback) { Remove(kUpdate, callback); }
void SingletonHost::AddOnLateUpdate(const engine::Callback<>& callback) { Add(kLateUpdate, callback); }
void SingletonHost::RemoveOnLateUpdate(const engine::Callback<>& callback) { Remove(kLateUpdate, callback); }
void SingletonHost::AddOnDestroy(const engine::Callback<>& callback) { Add(kDestroy, callback); }
void SingletonHost::RemoveOnDestroy(const engine::Callback<>& callback) { Remove(kDestroy, callback); }
void SingletonHost::AddOnApplicationQuit(const engine::Callback<>& callback) { Add(kQuit, callback); }
void SingletonHost::RemoveOnApplicationQuit(const engine::Callback<>& callback) { Remove(kQuit, callback); }

void SingletonHost::EventHelper::Update() { Raise(kUpdate); }
void SingletonHost::EventHelper::LateUpdate() { Raise(kLateUpdate); }
void SingletonHost::EventHelper::OnDestroy() { Raise(kDestroy); }
void SingletonHost::EventHelper::OnApplicationQuit() { Raise(kQuit); }

}  // namespace Zolv::Varemo::Utility
