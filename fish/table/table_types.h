#pragma once
// Registration of the fish table's component types.

/// Registers the table controller, the seat and the table marker.
void RegisterFishTableTypes();
