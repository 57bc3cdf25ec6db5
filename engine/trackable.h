#pragma once
// Liveness tracking for engine objects: anything that can be destroyed while others still refer
// to it derives from Trackable. A reference keeps a weak watch on the token and reads as empty
// once the target is gone, so a stale reference is a value to test, never a dangling pointer.
#include <memory>

namespace engine {

class Trackable {
 public:
  Trackable() : token_(std::make_shared<char>(0)) {}
  Trackable(const Trackable&) : token_(std::make_shared<char>(0)) {}
  Trackable& operator=(const Trackable&) { return *this; }
  virtual ~Trackable() = default;

  /// A watch that expires when this object is destroyed (or marked dead earlier).
  std::weak_ptr<const void> Watch() const { return token_; }
  /// True until MarkDead or destruction.
  bool IsAlive() const { return token_ != nullptr; }

 protected:
  /// Ends the life as far as references are concerned (the memory may live a little longer).
  void MarkDead() { token_.reset(); }

 private:
  std::shared_ptr<const void> token_;
};

}  // namespace engine
