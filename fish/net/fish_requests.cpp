/*
 * Fills the request records from the account, the session and a few arguments; nothing here sends
 * or changes that state. Members a function doesn't set keep the record's starting values, so a
 * null text means it was not set, while "" was chosen on purpose. Most of the functions read the
 * session as it stands at the call, so it must be up to date first.
 */
#include "fish/net/fish_requests.h"

namespace fish {

// Works on its own copy, so the caller's text is untouched. Only a to z change, whatever the
// locale: "usd" gives "USD", and bytes outside that range pass through.
std::string UpperAscii(std::string s) {
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

LoginData MakeLogin(int32_t roomtype, const FishAccount& a, const FishSession& s) {
  LoginData d;
  d.PlayerID = std::to_string(a.UserID);
  d.Session = "";
  d.GameID = kLoginGameID;
  // The first login sends the currency in upper case; the other requests pass it on as the account
  // has it.
  d.Currency = UpperAscii(a.Currency);
  d.Roomtype = roomtype;
  // Login uses `Token`, whereas the later session-based requests use `NowToken`.
  d.Token = s.Token;
  d.UserID = a.UserID;
  d.Device = d.Platform = d.ClientIP = d.CashinoID = d.ExternalSessionID = d.JurisdictionID = d.Country = "";
  return d;
}

LoginData MakeBackLobby(int32_t roomtype, const FishAccount& a, const FishSession& s) {
  LoginData d;
  d.VendorID = s.VendorID;
  d.PlayerID = std::to_string(a.UserID);
  d.Session = s.Session;
  d.GameID = s.GameID;
  d.Currency = a.Currency;
  // The hall comes from the session, and the `roomtype` argument goes into `ClassType` below.
  // `MakeFreeLogin` splits them the same way.
  d.Roomtype = s.pavilion_id;
  d.Token = s.NowToken;
  d.UserID = a.UserID;
  d.Timeout = s.Timeout;
  d.Device = s.UseDevice;
  d.ClassType = roomtype;
  d.PPPlayerID = s.PPPlayerID;
  return d;
}

FreeLoginRequest MakeFreeLogin(int32_t roomtype, const FishAccount& a, const FishSession& s) {
  FreeLoginRequest d;
  d.freegameType = s.freegameType;
  d.bonusType = s.bonustype;
  d.goalOdds = s.goalOdds;
  d.leftGoalOdds = s.leftGoalOdds;
  d.VendorID = s.VendorID;
  d.PlayerID = std::to_string(a.UserID);
  d.Session = s.Session;
  d.GameID = s.GameID;
  d.Currency = a.Currency;
  d.RoomType = s.pavilion_id;
  d.Token = s.NowToken;
  d.UserID = a.UserID;
  d.Timeout = s.Timeout;
  d.Device = s.UseDevice;
  d.ClassType = roomtype;
  d.CashinoID = s.CashinoID;
  d.PPPlayerID = s.PPPlayerID;
  return d;
}

SessionRequest MakeSession(const std::string& verifytype, const std::string& geturl, const FishAccount& a,
                           const FishSession& s) {
  SessionRequest d;
  d.PlayerID = std::to_string(a.UserID);
  d.Language = s.Lang;
  d.Currency = a.Currency;
  d.Token = s.NowToken;
  // The session held at this moment is sent as the old one, so build this request before storing a
  // new session.
  d.OldSession = s.Session;
  d.VerifyType = verifytype;
  d.VendorID = s.VendorID;
  d.GameID = s.GameID;
  d.Timeout = s.Timeout;
  d.GetURL = geturl;
  d.PPPlayerID = s.PPPlayerID;
  return d;
}

MsessionRequest MakeMsession(const std::string& token, const std::string& session, const std::string& ppToken) {
  MsessionRequest d;
  // A non-empty `token` wins over `ppToken`; if both are empty, `Token` stays null.
  if (!token.empty()) d.Token = token;
  else if (!ppToken.empty()) d.Token = ppToken;
  d.Session = session;
  return d;
}

LobbyRequest MakeIntoLobby(const std::string& language, const std::string& token, const std::string& verifytype,
                           const std::string& geturl, const std::string& pptoken, const std::string& ppExtraData,
                           const FishSession& s) {
  LobbyRequest d;
  d.Language = language;
  d.Token = token;
  d.VerifyType = verifytype;
  d.GetURL = geturl;
  d.CashinoID = s.CasinoID;
  d.ppToken = pptoken;
  d.ppExtraData = ppExtraData;
  return d;
}

CreditData MakeCredit(const FishAccount& a) {
  CreditData d;
  d.PlayerID = std::to_string(a.UserID);
  d.Session = "";
  d.Currency = a.Currency;
  return d;
}

TimeCheck MakeTimeCheck(int64_t clientTime, const FishSession& s) {
  TimeCheck d;
  d.Token = s.NowToken;
  d.ClientTime = clientTime;
  return d;
}

Logout MakeLogout(int32_t roomtype, const std::string& token) {
  Logout d;
  d.roomtype = roomtype;
  d.token = token;
  return d;
}

AngleAndBet MakeAngleAndBet(int32_t seatid, int32_t betid, int32_t angle, int32_t bettype) {
  // Positional, so the arguments must follow the order in which `AngleAndBet` declares its
  // members.
  return AngleAndBet{seatid, betid, angle, bettype};
}

GetWalletData MakeGetWallet(const FishAccount& a, const FishSession& s) {
  GetWalletData d;
  d.VendorID = s.VendorID;
  d.PlayerID = std::to_string(a.UserID);
  d.Session = s.Session;
  d.GameID = s.GameID;
  d.Currency = a.Currency;
  d.Timeout = s.Timeout;
  d.CasinoID = s.CasinoID;
  d.PPPlayerID = s.PPPlayerID;
  return d;
}

TransferData MakeTransfer(int32_t gold, const FishAccount& a, const FishSession& s) {
  TransferData d;
  d.CasinoID = s.CasinoID;
  d.VendorID = s.VendorID;
  d.UserID = a.UserID;
  d.PlayerID = std::to_string(a.UserID);
  d.PPPlayerID = s.PPPlayerID;
  d.Currency = a.Currency;
  d.GameID = s.GameID;
  d.Amount = static_cast<float>(gold);
  d.ClientIP = s.ClientIP;
  d.Device = s.UseDevice;
  d.Session = s.Session;
  return d;
}

SlipListMsg MakeSlipList(int64_t starttime, const std::string& page) {
  SlipListMsg d;
  d.starttime = starttime;
  // The window is derived from its start: 1000 gives 1000 to 1010.
  d.endtime = starttime + 10;
  d.page = page;
  return d;
}

}  // namespace fish
