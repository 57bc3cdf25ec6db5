#pragma once
// Registration of the banner carousel and the news panel.

/// Registers UIItemScroll and UILobbyNews with their operations. Idempotent.
void RegisterNewsTypes();
