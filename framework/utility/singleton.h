#pragma once
// Component singletons on one shared persistent host object.
//
// SingletonHost is the host: a scene object named "Singleton", kept across scene loads, with a
// relay component that raises four static events (update, late update, destroy, quit).
// Singleton<T> adds T to that host on first use and hands out the one registered instance; a
// lock guards the find-or-create step, and once any T has been destroyed a lookup that finds no
// live instance returns null (the application is quitting) instead of creating one again.
//
// The quit flag and the host belong to the running world: a new world (a new application run,
// as in tests) starts without them.
#include <memory>
#include <mutex>
#include <string>

#include "engine/delegate.h"
#include "engine/handle.h"
#include "engine/log.h"
#include "engine/object.h"
#include "framework/utility/type_name.h"

namespace Zolv::Varemo::Utility {

/// The shared host object of every Singleton<T> (static only).
class SingletonHost {
 public:
  SingletonHost() = delete;

  /// The relay component on the host: raises the host's four events.
  class EventHelper : public engine::Component {
   protected:
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;
  };

  /// The host object named "Singleton", created (and kept across scene loads) when first asked for.
  static engine::GameObject* Instance();
  /// Replaces the host object.
  static void SetInstance(engine::GameObject* host);
  /// The relay component on the host.
  static EventHelper* Helper();

  /// Subscribes to the host's per-frame update.
  static void AddOnUpdate(const engine::Callback<>& callback);
  /// Unsubscribes from the host's per-frame update.
  static void RemoveOnUpdate(const engine::Callback<>& callback);
  /// Subscribes to the host's late update.
  static void AddOnLateUpdate(const engine::Callback<>& callback);
  /// Unsubscribes from the host's late update.
  static void RemoveOnLateUpdate(const engine::Callback<>& callback);
  /// Subscribes to the host's destruction.
  static void AddOnDestroy(const engine::Callback<>& callback);
  /// Unsubscribes from the host's destruction.
  static void RemoveOnDestroy(const engine::Callback<>& callback);
  /// Subscribes to the application's quit.
  static void AddOnApplicationQuit(const engine::Callback<>& callback);
  /// Unsubscribes from the application's quit.
  static void RemoveOnApplicationQuit(const engine::Callback<>& callback);

 private:
  enum Event { kUpdate = 0, kLateUpdate, kDestroy, kQuit, kEventCount };
  static void Add(Event e, const engine::Callback<>& callback);
  static void Remove(Event e, const engine::Callback<>& callback);
  static void Raise(Event e);
};

/// A watch on the running world: expires when that world goes away.
std::weak_ptr<const void> CurrentWorldWatch();

/// Base of a component singleton T (derive as `class T : public Singleton<T>`).
template <class T>
class Singleton : public engine::Component {
 public:
  /// The instance of T, added to the host when needed; null once the quit flag is set and no live instance exists.
  static T* Instance();

 protected:
  /// Registers this component, or removes it when a live instance exists already.
  void Awake() override;
  /// Sets the quit flag.
  void OnDestroy() override;

 private:
  static bool Quitting() { return quitting_ && !quit_world_.expired(); }

  static inline engine::Handle<T> instance_;
  static inline std::recursive_mutex lock_;
  static inline bool quitting_ = false;
  static inline std::weak_ptr<const void> quit_world_;
};

// ---- templates -------------------------------------------------------------------------

template <class T>
T* Singleton<T>::Instance() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (T* live = instance_.Get()) return live;
  if (Quitting()) {
    engine::log::Warning("[Singleton] Instance '" + framework_detail::Demangle(typeid(T)) +
                         "' already destroyed on application quit. Won't create again - returning null.");
    return nullptr;
  }
  SingletonHost::Instance()->AddComponent<T>();
  return instance_.Get();
}

template <class T>
void Singleton<T>::Awake() {
  if (instance_.Get() != nullptr) {
    engine::Destroy(this);
    return;
  }
  instance_ = static_cast<T*>(this);
}

template <class T>
void Singleton<T>::OnDestroy() {
  quitting_ = true;
  quit_world_ = CurrentWorldWatch();
}

}  // namespace Zolv::Varemo::Utility
