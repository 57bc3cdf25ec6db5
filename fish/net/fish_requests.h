#pragma once
// Building the request records of the fish connection from the session values and the account.
#include <cstdint>
#include <string>

#include "fish/net/fish_records.h"

namespace fish {

/// The session values the requests carry; the connection state machine fills them from the
/// login and session answers (all empty or 0 before).
struct FishSession {
  std::string Token;     ///< the game token (never logged)
  std::string NowToken;  ///< the token chosen for session-bound requests (never logged)
  std::string Session;   ///< the game session (never logged)
  int32_t VendorID = 0;
  int64_t GameID = 0;
  int64_t Timeout = 0;
  std::string UseDevice;
  int32_t PPPlayerID = 0;
  std::string CasinoID;  ///< the casino the fish game names ("9IntoLobby", "9GetWallet", "8Transfer")
  fish::Text CashinoID;  ///< the casino of the last lobby entry (the free-game login's key)
  fish::Text ClientIP;   ///< never set by the client: sent as null
  std::string Lang;
  int32_t freegameType = 0, bonustype = 0, goalOdds = 0, leftGoalOdds = 0;
  int32_t pavilion_id = 0;  ///< the hall the player is in
};

/// The account values the requests carry.
struct FishAccount {
  int64_t UserID = 0;
  std::string Currency;  ///< as stored ("gcn" or "scn")
};

/// The game ID a first login names.
inline constexpr int64_t kLoginGameID = 1001012010;

LoginData MakeLogin(int32_t roomtype, const FishAccount& a, const FishSession& s);
LoginData MakeBackLobby(int32_t roomtype, const FishAccount& a, const FishSession& s);
FreeLoginRequest MakeFreeLogin(int32_t roomtype, const FishAccount& a, const FishSession& s);
SessionRequest MakeSession(const std::string& verifytype, const std::string& geturl, const FishAccount& a,
                           const FishSession& s);
MsessionRequest MakeMsession(const std::string& token, const std::string& session, const std::string& ppToken);
LobbyRequest MakeIntoLobby(const std::string& language, const std::string& token, const std::string& verifytype,
                           const std::string& geturl, const std::string& pptoken, const std::string& ppExtraData,
                           const FishSession& s);
CreditData MakeCredit(const FishAccount& a);
TimeCheck MakeTimeCheck(int64_t clientTime, const FishSession& s);
Logout MakeLogout(int32_t roomtype, const std::string& token);
AngleAndBet MakeAngleAndBet(int32_t seatid, int32_t betid, int32_t angle, int32_t bettype);
GetWalletData MakeGetWallet(const FishAccount& a, const FishSession& s);
TransferData MakeTransfer(int32_t gold, const FishAccount& a, const FishSession& s);
SlipListMsg MakeSlipList(int64_t starttime, const std::string& page);

/// Upper-cases ASCII letters.
std::string UpperAscii(std::string s);

}  // namespace fish
