#pragma once
// The slot engine's hooks into the connection layer: its socket helpers turn every spin reply
// and every state to resume into a BetResultData through the slot engine's converters.

/// Installs the converters into the connection layer's hooks. Idempotent.
void RegisterSlotBasics();
