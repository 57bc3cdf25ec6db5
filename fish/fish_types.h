#pragma once
// Registration of the fish game's component types.

/// Registers the fish game's types. Idempotent.
void RegisterFishTypes();
