#pragma once
// Scoped connections: binding to a bus (the trigger bus, the typed message bus, a frame phase)
// hands back a ScopedConnection that the binder owns. Destroying or resetting it unbinds exactly
// what that bind added, once, so "bind when created, unbind when destroyed" holds by
// construction and no flag has to remember whether a bind happened.
//
// A connection watches the life of its bus: when the bus is gone first (a world destroyed
// before the components that hooked it, a process-wide table destroyed at exit before a static
// holder), resetting the connection does nothing. Main thread only.
#include <functional>
#include <memory>

namespace engine {

/// An owned binding to a bus: move-only; unbinds when reset, reassigned or destroyed.
class ScopedConnection {
 public:
  /// An empty connection: bound to nothing.
  ScopedConnection() = default;
  /// Takes the unbind action of one bind; it runs at most once and only while `busLife` lives.
  /// The action must not throw (it runs from destructors).
  ScopedConnection(std::weak_ptr<const void> busLife, std::function<void()> unbind);
  /// Unbinds.
  ~ScopedConnection();

  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  /// Takes over the other's binding; the other is left empty.
  ScopedConnection(ScopedConnection&& other) noexcept;
  /// Unbinds what this held, then takes over the other's binding.
  ScopedConnection& operator=(ScopedConnection&& other) noexcept;

  /// Unbinds now (nothing when empty or when the bus is gone); the connection is then empty.
  void Reset();
  /// True while the connection holds a binding and its bus still lives.
  bool Connected() const { return unbind_ != nullptr && !bus_.expired(); }
  /// Same as Connected.
  explicit operator bool() const { return Connected(); }

 private:
  std::weak_ptr<const void> bus_;
  std::function<void()> unbind_;
};

}  // namespace engine
