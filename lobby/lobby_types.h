#pragma once
// Registration of the lobby's component types: the marquee, the VIP level-up popups and their
// switcher, the hub's main screen, its settings loader and its game tiles. What the
// lower modules ask of the lobby is in lobby/service_links.h.

/// Registers the lobby's basic types. Idempotent.
void RegisterLobbyBasics();
