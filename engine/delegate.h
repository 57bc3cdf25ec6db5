#pragma once
// Callbacks with identity and ordered callback lists: the base of both event buses.
//
// A Callback is one callable with an identity that unbinding compares:
// - Bind(target, &T::Method): identity is the (target, method) pair, so two binds of the same
//   pair are equal and one can unbind what the other bound;
// - From(fn): a free function or lambda, equal only to copies of itself;
// - Bound(owner, fn): a lambda tied to a Trackable owner, equal only to copies of itself.
// A callback whose target (for Bind, when the target is a Trackable) or owner has died does
// nothing when called and reads as not Alive(), so a component that forgot to unbind is never
// called after its destruction.
//
// A Multicast is an ordered list of callbacks. Invoke runs the list as it was when the call
// began (callbacks added or removed meanwhile affect later calls only); the list is shared
// copy-on-write, so a broadcast allocates nothing. An entry added with AddTagged carries a
// process-unique tag, so the bus that owns the list can later remove exactly that entry (what a
// scoped connection does) while Remove still compares by identity. Main thread only: no locking.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/trackable.h"

namespace engine {

/// One callable taking Args..., with an identity for equality and an optional liveness watch.
template <class... Args>
class Callback {
 public:
  /// An empty callback: calling it does nothing, it converts to false.
  Callback() = default;

  /// A member function on a target; equal to every other Bind of the same target and method.
  /// A target that derives from Trackable is watched: once it dies the callback does nothing.
  template <class T, class M>
    requires std::is_base_of_v<M, T>
  static Callback Bind(T* target, void (M::*method)(Args...)) {
    Callback c;
    if (target == nullptr || method == nullptr) return c;
    c.invoke_ = &CallMember<M, decltype(method)>;
    c.StoreMember(static_cast<M*>(target), method);
    c.WatchTarget(target);
    return c;
  }

  /// A const member function on a target; same identity and liveness rules as the other Bind.
  template <class T, class M>
    requires std::is_base_of_v<M, T>
  static Callback Bind(const T* target, void (M::*method)(Args...) const) {
    Callback c;
    if (target == nullptr || method == nullptr) return c;
    c.invoke_ = &CallConstMember<M, decltype(method)>;
    c.StoreMember(static_cast<const M*>(target), method);
    c.WatchTarget(target);
    return c;
  }

  /// A free function or lambda with a unique identity (equal only to copies of this value).
  template <class F>
    requires(std::is_invocable_v<std::decay_t<F>&, Args...>)
  static Callback From(F&& fn) {
    Callback c;
    if constexpr (std::is_pointer_v<std::decay_t<F>>) {
      if (fn == nullptr) return c;
    }
    c.StoreFunctor(std::forward<F>(fn));
    return c;
  }

  /// A lambda whose life is tied to `owner`: once the owner dies it does nothing. Unique
  /// identity. A null owner gives an empty callback.
  template <class F>
    requires(std::is_invocable_v<std::decay_t<F>&, Args...>)
  static Callback Bound(const Trackable* owner, F&& fn) {
    Callback c;
    if (owner == nullptr) return c;
    c.StoreFunctor(std::forward<F>(fn));
    c.watch_ = owner->Watch();
    c.tracked_ = true;
    return c;
  }

  /// True when the callback holds something to call (it may still be dead; see Alive).
  explicit operator bool() const { return invoke_ != nullptr; }

  /// True when calling would run something: not empty and its target or owner still lives.
  bool Alive() const { return invoke_ != nullptr && (!tracked_ || !watch_.expired()); }

  /// Runs the callable unless the callback is empty or dead.
  void operator()(Args... args) const {
    if (!Alive()) return;
    invoke_(*this, std::forward<Args>(args)...);
  }

  /// Identity comparison: same kind, same target and method (or the same lambda value), same
  /// watched life. Two empty callbacks are equal.
  friend bool operator==(const Callback& a, const Callback& b) {
    if (a.invoke_ != b.invoke_) return false;
    if (a.invoke_ == nullptr) return true;
    return a.target_ == b.target_ && std::memcmp(a.method_, b.method_, sizeof a.method_) == 0 &&
           !a.watch_.owner_before(b.watch_) && !b.watch_.owner_before(a.watch_);
  }

 private:
  using Invoker = void (*)(const Callback&, Args...);
  struct Probe {};
  // Room for a pointer to member function (two words on the ABIs this builds for).
  static constexpr std::size_t kMethodBytes = 2 * sizeof(void*);
  static_assert(sizeof(void(Probe::*)(Args...)) <= kMethodBytes);

  template <class M, class Method>
  static void CallMember(const Callback& self, Args... args) {
    Method m;
    std::memcpy(&m, self.method_, sizeof m);
    (static_cast<M*>(const_cast<void*>(self.target_))->*m)(std::forward<Args>(args)...);
  }

  template <class M, class Method>
  static void CallConstMember(const Callback& self, Args... args) {
    Method m;
    std::memcpy(&m, self.method_, sizeof m);
    (static_cast<const M*>(self.target_)->*m)(std::forward<Args>(args)...);
  }

  template <class F>
  static void CallFunctor(const Callback& self, Args... args) {
    (*static_cast<F*>(const_cast<void*>(self.target_)))(std::forward<Args>(args)...);
  }

  template <class Target, class Method>
  void StoreMember(Target* target, Method method) {
    static_assert(sizeof(Method) <= kMethodBytes, "member function pointer too large");
    target_ = target;
    std::memcpy(method_, &method, sizeof method);
  }

  template <class F>
  void StoreFunctor(F&& fn) {
    using Stored = std::decay_t<F>;
    auto holder = std::make_shared<Stored>(std::forward<F>(fn));
    target_ = holder.get();
    functor_ = std::move(holder);
    invoke_ = &CallFunctor<Stored>;
  }

  template <class T>
  void WatchTarget(const T* target) {
    if constexpr (std::is_base_of_v<Trackable, T>) {
      watch_ = static_cast<const Trackable*>(target)->Watch();
      tracked_ = true;
    }
  }

  Invoker invoke_ = nullptr;
  const void* target_ = nullptr;                            // the bound object, or the stored functor
  alignas(void*) unsigned char method_[kMethodBytes] = {};  // member pointer bytes, else zero
  std::shared_ptr<void> functor_;                           // owns the functor of From/Bound
  std::weak_ptr<const void> watch_;                         // life of the target or owner when tracked
  bool tracked_ = false;
};

namespace detail {
inline std::uint64_t g_multicast_tag = 0;  // the last tag handed out by Multicast::AddTagged
}  // namespace detail

/// An ordered list of callbacks run one after another by Invoke.
template <class... Args>
class Multicast {
 public:
  using Slot = Callback<Args...>;

  /// Appends a callback (an empty one is ignored); duplicates are kept and run once each.
  void Add(const Slot& callback) {
    if (!callback) return;
    Writable().push_back({callback, 0});
  }

  /// Appends a callback under a fresh tag for RemoveTagged; 0 (nothing added) for an empty one.
  std::uint64_t AddTagged(const Slot& callback) {
    if (!callback) return 0;
    const std::uint64_t tag = NextTag();
    Writable().push_back({callback, tag});
    return tag;
  }

  /// Removes the last entry equal to `callback`; nothing happens when none is equal.
  void Remove(const Slot& callback) {
    if (!list_ || !callback) return;
    const std::vector<Entry>& current = *list_;
    for (std::size_t i = current.size(); i-- > 0;) {
      if (current[i].slot == callback) {
        Erase(i);
        return;
      }
    }
  }

  /// Removes the entry AddTagged gave `tag`; false when it is no longer in the list.
  bool RemoveTagged(std::uint64_t tag) {
    if (!list_ || tag == 0) return false;
    const std::vector<Entry>& current = *list_;
    for (std::size_t i = 0; i < current.size(); ++i) {
      if (current[i].tag == tag) {
        Erase(i);
        return true;
      }
    }
    return false;
  }

  /// Runs every live callback of the list as it stood when the call began, in order. Dead
  /// entries are skipped and dropped. An exception from a callback ends the delivery and
  /// propagates. The list object is not touched once the first callback has run, so a callback
  /// may even destroy this Multicast.
  void Invoke(const Args&... args) {
    if (!list_) return;
    std::shared_ptr<const std::vector<Entry>> snapshot = list_;
    for (const Entry& entry : *snapshot) {
      if (!entry.slot.Alive()) {
        PruneDead();
        break;
      }
    }
    for (const Entry& entry : *snapshot) {
      if (entry.slot.Alive()) entry.slot(args...);
    }
  }

  /// True when no live callback is in the list.
  bool Empty() const { return Count() == 0; }

  /// The number of live callbacks in the list (a callback added twice counts twice).
  std::size_t Count() const {
    if (!list_) return 0;
    std::size_t n = 0;
    for (const Entry& entry : *list_) n += entry.slot.Alive() ? 1 : 0;
    return n;
  }

  /// Removes every callback.
  void Clear() { list_.reset(); }

 private:
  // Tags are unique across every list of the process, so a stale tag never matches.
  static std::uint64_t NextTag() { return ++detail::g_multicast_tag; }

  // One entry: the callback and its tag (0 when added untagged).
  struct Entry {
    Slot slot;
    std::uint64_t tag;
  };

  // The list to change: the current one when no snapshot or copy shares it, else a fresh copy.
  std::vector<Entry>& Writable() {
    if (!list_) {
      list_ = std::make_shared<std::vector<Entry>>();
    } else if (list_.use_count() > 1) {
      list_ = std::make_shared<std::vector<Entry>>(*list_);
    }
    return *list_;
  }

  void Erase(std::size_t i) {
    std::vector<Entry>& list = Writable();
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }

  void PruneDead() {
    std::vector<Entry>& list = Writable();
    std::erase_if(list, [](const Entry& e) { return !e.slot.Alive(); });
    if (list.empty()) list_.reset();
  }

  std::shared_ptr<std::vector<Entry>> list_;
};

}  // namespace engine
