#pragma once
// FishGlobalScript: keeps the fish game's persistent object (the connection state machine, the
// fish connection and the player's table values) alive from the room lobby to the table and back.
// The first copy is kept across scene loads; a copy in a room lobby loaded again is switched off
// before its other components wake and is destroyed. "Destory_F4_GlobalScript" (fired when the
// player leaves the fish game) destroys the kept one.
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/object.h"

/// The keeper of the fish game's persistent object.
class FishGlobalScript : public engine::Component {
 public:
  /// The kept copy, or nullptr.
  static FishGlobalScript* Instance() { return instance_.Get(); }

 protected:
  void Awake() override;

 private:
  static inline engine::Handle<FishGlobalScript> instance_;
  engine::ScopedConnection destroy_;  // "Destory_F4_GlobalScript", on the kept copy
};
