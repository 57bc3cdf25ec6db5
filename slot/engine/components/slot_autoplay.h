#pragma once
// Plays one machine offline without the lobby's tap: once the lobby is live it makes the
// machine's configuration current, enters the slot state of the game flow, loads the machine's
// scene ("Slot_<machine>") and presses spin whenever the machine is ready again, so every round
// of the demo play shows in the log (the client's --play-slot option).
#include <cstdint>

/// Arms the play of `machine` for when the lobby opens; false (with an error line) when the
/// machine has no configuration or no scene.
bool PlaySlotAfterLobby(int32_t machine);
