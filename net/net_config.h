#pragma once
// The connection layer's numbers in one place: message numbers the client sends and receives,
// heartbeat and alive-check spans, the frames' fixed texts and the keys of the disconnect pop-ups.
// Every limit and interval of the lobby and slot game connections is named here.
#include <cstdint>
#include <limits>
#include <string_view>

namespace net {

// ---- main message numbers (lbyproto::EnMainMsgID) ------------------------------------------

inline constexpr uint32_t kMainConnect = 0;      ///< connection-level frames (heartbeat, configuration)
inline constexpr uint32_t kMainCommon = 1;       ///< authentication, sit-down, init-success, account update
inline constexpr uint32_t kMainGameStatus = 2;   ///< state of a slot game to resume (any sub number)
inline constexpr uint32_t kMainGameMsg = 3;      ///< slot bets and bet levels
inline constexpr uint32_t kMainMail = 4;         ///< mailbox, friends and gifts
inline constexpr uint32_t kMainRank = 5;         ///< leaderboards
inline constexpr uint32_t kMainPlayer = 6;       ///< player records
inline constexpr uint32_t kMainShop = 7;         ///< shop list, shop free coins, purchase orders
inline constexpr uint32_t kMainAd = 8;           ///< lobby adverts
inline constexpr uint32_t kMainActivity = 9;     ///< lobby activities
inline constexpr uint32_t kMainFreeCoin = 10;    ///< free-coin rewards
inline constexpr uint32_t kMainPush = 11;        ///< server pushes (charge, marquee, VIP, new mail)
inline constexpr uint32_t kMainBrand = 12;       ///< game addresses
inline constexpr uint32_t kMainPing = 24;        ///< the lobby ping and its reply

// ---- sub message numbers -------------------------------------------------------------------

inline constexpr uint32_t kSubHeartBeat = 0;      ///< (0, 0) server heartbeat, echoed empty
inline constexpr uint32_t kSubConnectConfig = 1;  ///< (0, 1) the server's heartbeat configuration
inline constexpr uint32_t kSubAuth = 0;           ///< (1, 0) authentication result
inline constexpr uint32_t kSubSitDown = 1;        ///< (1, 1) the game server seated the player
inline constexpr uint32_t kSubInitSuccess = 2;    ///< (1, 2) the client's game scene is ready
inline constexpr uint32_t kSubAccountUpd = 4;     ///< (1, 4) account update
inline constexpr uint32_t kSubBet = 0;            ///< (3, 0) a bet and its result
inline constexpr uint32_t kSubBetSelect = 3;      ///< (3, 3) a bet level and its answer
inline constexpr uint32_t kSubMailPush = 0;       ///< (4, 0) send a mail
inline constexpr uint32_t kSubMailList = 1;       ///< (4, 1) mail lists
inline constexpr uint32_t kSubMailCollect = 2;    ///< (4, 2) collect mails
inline constexpr uint32_t kSubFriendList = 4;     ///< (4, 4) friend list
inline constexpr uint32_t kSubRankGold = 0;       ///< (5, 0) the gold leaderboard
inline constexpr uint32_t kSubRankFirstScore = 1; ///< (5, 1) first of the four score boards
inline constexpr uint32_t kSubRankLastScore = 4;  ///< (5, 4) last of the four score boards
inline constexpr uint32_t kSubPlayerMe = 0;       ///< (6, 0) the player's own record
inline constexpr uint32_t kSubPlayerOther = 1;    ///< (6, 1) another player's record
inline constexpr uint32_t kSubPlayerUpdate = 3;   ///< (6, 3) update the player's record
inline constexpr uint32_t kSubShopList = 0;       ///< (7, 0) the shop list
inline constexpr uint32_t kSubShopFreeCoin = 1;   ///< (7, 1) the shop's free coins
inline constexpr uint32_t kSubShopOrderId = 2;    ///< (7, 2) a purchase order
inline constexpr uint32_t kSubAdList = 0;         ///< (8, 0) the advert list
inline constexpr uint32_t kSubActivityList = 0;   ///< (9, 0) the activity list
inline constexpr uint32_t kSubFreeCoinInfo = 0;   ///< (10, 0) free-coin state
inline constexpr uint32_t kSubFreeCoinGet = 1;    ///< (10, 1) collect free coins
inline constexpr uint32_t kSubChargeSucc = 0;     ///< (11, 0) a purchase was credited
inline constexpr uint32_t kSubMarquee = 1;        ///< (11, 1) marquee lines
inline constexpr uint32_t kSubVipLvlUp = 2;       ///< (11, 2) VIP level-up
inline constexpr uint32_t kSubNewMessage = 3;     ///< (11, 3) new mail
inline constexpr uint32_t kSubGameUrl = 0;        ///< (12, 0) a game's address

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

inline constexpr std::string_view kTokenMarker = "&token=";               ///< starts the game token
inline constexpr std::string_view kWalletMarker = "&wallet_mechanism=";  ///< ends the game token
inline constexpr std::string_view kFunOn = "fun=true";                   ///< the address's demo switch
inline constexpr std::string_view kFunOff = "fun=false";                 ///< what the client makes of it
inline constexpr std::string_view kWalletSeamless = "seamless";          ///< GameUrlReq.wallet_mechanism
inline constexpr std::string_view kAccountTypePlayer = "player";         ///< GameUrlReq.account_type

// ---- mailbox requests ----------------------------------------------------------------------

inline constexpr int32_t kHistoryPageSize = 20;      ///< rows of a gift-history page
inline constexpr int32_t kCollectPageSize = 10;      ///< rows of a collect-list page
inline constexpr int32_t kSendHistoryState = 5;      ///< the state the send-history request asks for
inline constexpr int32_t kSendHistoryType = 0;       ///< the list type of the send history
inline constexpr int32_t kReceiveListType = 1;       ///< the list type of received mail

// ---- bus events ----------------------------------------------------------------------------

inline constexpr std::string_view kCloseAllConnectEvent = "CloseAllConnect";  ///< closes both connections

}  // namespace net
