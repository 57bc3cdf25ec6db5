#pragma once
// Registration of the lobby's basic component types: the marquee, the VIP level-up popups and
// their switcher. What the lower modules ask of the lobby is in lobby/service_links.h.

/// Registers the lobby's basic types. Idempotent.
void RegisterLobbyBasics();
