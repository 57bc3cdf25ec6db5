#pragma once
// The fish game's side of the connection layer's interface: whether the fish game's own
// connection is open, for the lobby connection's check when the client comes back to the front.
#include "net/seams.h"

/// Answers from the fish game's live text connection (none open: not open).
class FishConnectionLink : public net::FishConnection {
 public:
  bool IsFishConnectionOpen() override;
};
