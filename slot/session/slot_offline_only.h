#pragma once
// Tester's feature buttons of a machine (the jackpot pick, a demo free game) play locally made
// results; against the slot game server they would show wins the server never paid, so their
// strip hides itself when the client plays online.
#include "engine/object.h"

/// Deactivates its object when it wakes while spins are played against the slot game server.
class SlotOfflineOnly : public engine::Component {
 protected:
  void Awake() override;
};
