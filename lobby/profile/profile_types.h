#pragma once
// Registration of the profile panel and the player strip.

/// Registers UILobbyMain and UIPlayerInfo with their scene operations. Idempotent.
void RegisterProfileTypes();
