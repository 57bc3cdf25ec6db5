#pragma once
// The slot engine's registration: its hooks into the connection layer (every spin reply and every
// state to resume become a BetResultData through the slot engine's converters) and its scene
// component types, so scenes and templates can name them.

/// Installs the converters into the connection layer's hooks and registers the slot component
/// types. Idempotent.
void RegisterSlotBasics();
