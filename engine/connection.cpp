/*
 * Moves, resets and destroys an unbind action so that it has one holder at a time; the destructor
 * and move assignment both release through Reset, the one place that calls it.
 */
#include "engine/connection.h"

#include <utility>

namespace engine {

ScopedConnection::ScopedConnection(std::weak_ptr<const void> busLife, std::function<void()> unbind)
    : bus_(std::move(busLife)), unbind_(std::move(unbind)) {}

ScopedConnection::~ScopedConnection() { Reset(); }

// A moved-from std::function is left in an unspecified state, so the exchange with nullptr is what
// guarantees an empty source.
ScopedConnection::ScopedConnection(ScopedConnection&& other) noexcept
    : bus_(std::move(other.bus_)), unbind_(std::exchange(other.unbind_, nullptr)) {
  other.bus_.reset();
}

ScopedConnection& ScopedConnection::operator=(ScopedConnection&& other) noexcept {
  // Without this test, self-assignment would unbind the binding it holds.
  if (this != &other) {
    Reset();
    bus_ = std::move(other.bus_);
    other.bus_.reset();
    unbind_ = std::exchange(other.unbind_, nullptr);
  }
  return *this;
}

void ScopedConnection::Reset() {
  // Clear first: the unbind may run code that resets or reassigns this connection again.
  std::function<void()> unbind = std::exchange(unbind_, nullptr);
  std::weak_ptr<const void> bus = std::exchange(bus_, {});
  if (unbind && !bus.expired()) unbind();
}

}  // namespace engine
