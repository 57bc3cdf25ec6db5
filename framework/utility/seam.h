#pragma once
// Seams: the one implementation of an interface that a lower module calls and a higher module
// provides. The interface belongs to the lower module (a small abstract class with a
// `kSeamName`); the client's composition root (app/composition.cpp) hands every implementation
// in once at start and refuses to start while a required one is missing. Tests hand in fakes.
// A seam reads as nullptr while nothing is set.
#include <string_view>

namespace seam {

/// The implementation currently set for `Interface` (not owned).
template <class Interface>
class Slot {
 public:
  /// The implementation, or nullptr while unset.
  static Interface* Get() { return current_; }
  /// Sets (or, with nullptr, clears) the implementation; the caller keeps it alive.
  static void Set(Interface* impl) { current_ = impl; }

 private:
  static inline Interface* current_ = nullptr;
};

/// The implementation of `Interface`, or nullptr while unset.
template <class Interface>
Interface* Get() {
  return Slot<Interface>::Get();
}

/// Sets the implementation of `Interface` (nullptr clears it).
template <class Interface>
void Set(Interface* impl) {
  Slot<Interface>::Set(impl);
}

/// The name of a seam as start-up messages print it.
template <class Interface>
constexpr std::string_view NameOf() {
  return Interface::kSeamName;
}

/// Sets a seam for the life of a scope and puts the previous one back (tests).
template <class Interface>
class Scoped {
 public:
  explicit Scoped(Interface* impl) : previous_(Get<Interface>()) { Set<Interface>(impl); }
  ~Scoped() { Set<Interface>(previous_); }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;

 private:
  Interface* previous_;
};

}  // namespace seam
