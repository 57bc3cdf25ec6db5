#pragma once
// Registration of the fish configuration's component types.

/// Registers the table settings component.
void RegisterFishConfigTypes();
