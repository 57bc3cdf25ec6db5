#pragma once
// Event IDs of the trigger and typed buses: the lobby's events.
// Code names an event only through these constants (scripts/check_event_ids.py refuses a literal
// at a call site). Scene data keeps the values; a scene that names an ID no catalogue knows gets
// a line when it loads. IDs built at run time keep their prefix here.
#include <string_view>

namespace lobby_events {

// Sent or bound by code.
inline constexpr char kLobby_006[] = "Lobby_006";
inline constexpr char kLobby_009[] = "Lobby_009";

// Named only by scene data (listeners and trigger records), or built at run time.
inline constexpr char kGameSelect_114_Title[] = "GameSelect_114_Title";
inline constexpr char kShowReward[] = "ShowReward";

/// Every ID above, for the scene-load check.
inline constexpr std::string_view kAll[] = {
    kGameSelect_114_Title,
    kLobby_006,
    kLobby_009,
    kShowReward,
};

}  // namespace lobby_events
