#pragma once
// The connection layer's constants in one place: heartbeat and alive-check spans, the frames'
// fixed texts and the keys of the disconnect pop-ups. Every limit and interval of the lobby and
// slot game connections is named here. Message numbers are not: they come from the generated
// enumerations of the schemas, and the routing table (proto/routes.h) pairs them with their
// messages.
#include <cstdint>
#include <limits>
#include <string_view>

namespace net {

// ---- lobby heartbeat and game alive check --------------------------------------------------

/// Default seconds between two lobby pings.
inline constexpr float kDefaultHeartbeatDuration = 10.0f;
/// Default number of ping intervals without a reply before the lobby counts as lost.
inline constexpr int kDefaultDisconnectTimes = 3;
/// Default further seconds of grace on the lobby span.
inline constexpr float kDefaultAllowPingOffset = 2.0f;
/// Default seconds the application may stay in the background.
inline constexpr int kDefaultAllowPauseSeconds = 60;
/// Milliseconds per second of the game server's heartbeat configuration.
inline constexpr uint64_t kMillisPerSecond = 1000;
/// "Never": the pause limit while the application is not in the background.
inline constexpr int64_t kNeverMillis = std::numeric_limits<int64_t>::max();
/// Close code of every connection the client closes itself.
inline constexpr int kCloseNormal = 1000;

// ---- disconnect pop-ups (text keys) --------------------------------------------------------

inline constexpr std::string_view kLobbyDisconnectedKey = "Lobby_Disconnected";  ///< lobby loss text
inline constexpr std::string_view kGameDisconnectedKey = "Game_Disconnected";    ///< game loss text
inline constexpr std::string_view kDisconnectButtonKey = "Lobby_Define";         ///< the pop-ups' button

// ---- log colours ---------------------------------------------------------------------------

inline constexpr std::string_view kColorError = "#ff2e2b";        ///< closes and missing connections
inline constexpr std::string_view kColorSocketError = "#FFEAFB";  ///< WebSocket errors

// ---- game addresses ------------------------------------------------------------------------

inline constexpr std::string_view kTokenMarker = "&token=";              ///< starts the game token
inline constexpr std::string_view kWalletMarker = "&wallet_mechanism=";  ///< ends the game token
inline constexpr std::string_view kFunOn = "fun=true";                   ///< the address's demo switch
inline constexpr std::string_view kFunOff = "fun=false";                 ///< what the client makes of it
inline constexpr std::string_view kWalletSeamless = "seamless";          ///< GameUrlReq.wallet_mechanism
inline constexpr std::string_view kAccountTypePlayer = "player";         ///< GameUrlReq.account_type

// ---- mailbox requests ----------------------------------------------------------------------

inline constexpr int32_t kHistoryPageSize = 20;  ///< rows of a gift-history page
inline constexpr int32_t kCollectPageSize = 10;  ///< rows of a collect-list page
inline constexpr int32_t kSendHistoryState = 5;  ///< the state the send-history request asks for
inline constexpr int32_t kSendHistoryType = 0;   ///< the list type of the send history
inline constexpr int32_t kReceiveListType = 1;   ///< the list type of received mail

// ---- bus events ----------------------------------------------------------------------------

inline constexpr std::string_view kCloseAllConnectEvent = "CloseAllConnect";  ///< closes both connections

}  // namespace net
