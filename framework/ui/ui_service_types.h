#pragma once
// Registration of the interface services' component types (localisation, audio, pools, stacked
// panels, dialogs, badges) with the component registry, and of their hooks into the game flow's
// restart path (unloading the cached panel scenes, clearing the badge tree).

/// Registers every interface service type (and the engine's widget types). Idempotent.
void RegisterInterfaceServiceTypes();
