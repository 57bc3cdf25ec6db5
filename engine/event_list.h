#pragma once
// Scene-wired event lists: a component exposes an EventList field, the scene fills it with
// calls, and the component fires it (a button's click, a delay's end). Firing makes the calls
// in order, then runs the listeners that code added at run time. An empty list does nothing.
//
// Data form (a field of the component, read by Fields):
//   "onClick": [
//     {"target": {"ref": "panel"}, "component": "Panel", "op": "Show"},
//     {"target": {"ref": "panel"}, "op": "SetActive", "arg": false},     // the object itself
//     {"component": "Counter", "op": "Add", "arg": 2},                     // the owner's object
//     {"target": {"ref": "bar"}, "component": "Bar", "op": "SetValue", "dynamic": true}
//   ]
// "target" names the object (omitted: the object that holds the list); "component" the
// registered component type to call on (the first component of that type, derived types
// included; empty or "GameObject": the object itself); "op" a registered operation (see
// engine/registry.h); "arg" the static argument; "dynamic": true passes the argument given to
// Invoke(arg) instead (a slider's new value).
//
// A call that cannot be made (target gone, no such component, unknown operation, argument of
// the wrong kind) logs one error line naming the list's owner and the call; the other calls
// still run. An exception thrown by an operation or a listener is not caught: it ends the
// firing and passes to the caller.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/delegate.h"
#include "engine/handle.h"

namespace engine {

class GameObject;

/// One scene-wired call of an event list.
struct EventCall {
  /// The object called on.
  Handle<GameObject> target;
  /// Registered component type to call on; empty for the object itself.
  std::string component;
  /// Operation name.
  std::string op;
  /// Static argument (null when none).
  nlohmann::json arg;
  /// Take the argument given to Invoke(arg) instead of `arg`.
  bool dynamic = false;
  /// How the data named the target, for error lines ("ref panel").
  std::string targetLabel;
};

/// An ordered list of scene-wired calls plus run-time listeners.
class EventList {
 public:
  EventList();
  EventList(const EventList& other);
  EventList& operator=(const EventList& other);
  EventList(EventList&& other) noexcept;
  EventList& operator=(EventList&& other) noexcept;

  /// Names the list in error lines ("Scenes/Lobby.json: Canvas/Button Button.onClick").
  void SetOwner(std::string owner) { owner_ = std::move(owner); }
  const std::string& Owner() const { return owner_; }

  /// Appends a scene-wired call (code may wire calls too).
  void AddCall(EventCall call);
  /// The scene-wired calls in order.
  const std::vector<EventCall>& Calls() const;
  /// Removes the scene-wired calls (run-time listeners stay).
  void ClearCalls();

  /// Makes every call in order (dynamic calls get a null argument), then the listeners.
  void Invoke();
  /// Makes every call in order, passing `arg` to the dynamic calls and to the argument
  /// listeners, then the listeners.
  void Invoke(const nlohmann::json& arg);

  /// Adds a run-time listener; it runs after the scene-wired calls (plain listeners before
  /// argument listeners, each kind in the order added).
  void AddListener(std::function<void()> listener);
  /// Adds a run-time listener with an identity (removable; does nothing once its owner dies).
  void AddListener(const Callback<>& listener);
  /// Adds a run-time listener that receives the argument of Invoke(arg) (null for Invoke()).
  void AddListener(std::function<void(const nlohmann::json&)> listener);
  void AddListener(const Callback<const nlohmann::json&>& listener);
  /// Removes the last equal run-time listener.
  void RemoveListener(const Callback<>& listener);
  void RemoveListener(const Callback<const nlohmann::json&>& listener);
  /// Removes every run-time listener; the scene-wired calls stay.
  void RemoveAllListeners();
  /// Number of live run-time listeners.
  int ListenerCount() const;

  /// True when firing would do nothing (no calls, no live listeners).
  bool Empty() const;

 private:
  friend class Fields;
  void Run(const nlohmann::json& arg, bool withArg);
  void Fail(size_t index, const EventCall& call, const std::string& problem) const;

  std::string owner_;
  std::shared_ptr<const std::vector<EventCall>> calls_;
  Multicast<> listeners_;
  Multicast<const nlohmann::json&> arg_listeners_;
  // Lives with this list; a firing checks it after each call, since a call may destroy the
  // object that holds the list.
  std::shared_ptr<char> alive_;
};

}  // namespace engine
