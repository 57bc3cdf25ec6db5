#pragma once
// The slot engine's registration: its scene component and state behaviour types, so scenes,
// templates and state graphs can name them.

/// Registers the slot component and state behaviour types. Idempotent.
void RegisterSlotBasics();
