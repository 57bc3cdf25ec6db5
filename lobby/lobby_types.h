#pragma once
// Registration of the lobby's basic component types (the marquee, the VIP level-up popups and
// their switcher), and the hooks through which the framework and the connection layer reach the
// lobby and, for the boot and the SDK bridge, the connection layer: the lobby module is the
// lowest one that sees both.

/// Registers the lobby's basic types and installs the hooks named above. Idempotent.
void RegisterLobbyBasics();
