#pragma once
// Weak, checked references to engine objects and components. A handle reads as empty once its
// target is destroyed, so "the target is gone" is a value to test, never a dangling pointer.
#include <memory>
#include <type_traits>

#include "engine/trackable.h"

namespace engine {

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) { Reset(target); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : ptr_(other.Get()), watch_(other.WatchToken()) {}

  void Reset(T* target = nullptr) {
    ptr_ = target;
    if (target && static_cast<const Trackable*>(target)->IsAlive())
      watch_ = static_cast<const Trackable*>(target)->Watch();
    else {
      ptr_ = nullptr;
      watch_.reset();
    }
  }

  /// The target, or nullptr once it has been destroyed (or was never set).
  T* Get() const { return (ptr_ && !watch_.expired()) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Handle& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

  const std::weak_ptr<const void>& WatchToken() const { return watch_; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<const void> watch_;
};

/// True when `p` is a live engine object (not null and not destroyed).
inline bool Alive(const Trackable* p) { return p && p->IsAlive(); }

}  // namespace engine
