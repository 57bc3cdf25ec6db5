#pragma once
// The hooks that join the connection layer, the lobby and the framework's boot: the connection
// layer's calls into the lobby (marquee, VIP level-ups, whether the lobby is live) and the
// boot's and SDK bridge's calls into the connection layer (the connection object, the lobby
// connection, the player's record).
#include <string>

/// Installs every hook named above (called by RegisterLobbyBasics). Idempotent.
void InstallLobbyServiceLinks();

/// Switches the connection object on when it is created, with `urlTemplate` as its lobby URL
/// template (the executable's `--online`). Empty: the object template's own settings.
void SetOnlineLobbyUrl(std::string urlTemplate);
/// The URL template set by SetOnlineLobbyUrl (empty when none).
const std::string& GetOnlineLobbyUrl();
