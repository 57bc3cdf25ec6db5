/*
 * Declares the plain data records that cross the wire, each with a `Visit` template that hands its
 * members to a visitor one after another. A request record is filled, written as JSON and framed
 * behind a command word. An answer is first read as `PackageData`; its `Data` then belongs to the
 * record that fits `CMDType`, or to `ErrorData` when the result is not 0. The records check no
 * ranges, so validity is up to the code that fills and reads them. The same quantity can change
 * type or spelling from one record to the next, so check a member in its own record and not in a
 * sibling.
 */
#pragma once
// The records of the fish text protocol, field by field in wire order. Field names are the JSON
// keys, letter for letter (misspellings such as `UesrID`, `RountID`, `CashinoID` and `VenderID`
// are the server's keys). Numbers start at 0, flags at false, texts, arrays and nested records
// at null. fish/net/fish_json.h writes and reads them.
#include <cstdint>
#include <string>
#include <vector>

#include "fish/net/fish_json.h"

// The `#x` turns the member's spelling into the JSON key, so `FISH_F(Credit)` becomes `v("Credit",
// Credit);` and renaming a member changes the wire format. The semicolon is part of the macro,
// which is why the entries of a list stand side by side without separators.
#define FISH_F(x) v(#x, x);
// Builds the one member template through which a visitor reaches the fields, by reference, so that
// the same list can serve writing and reading. The order of this list, not that of the
// declarations, sets the order of the calls. A member missing from the list is invisible to
// visitors, so a new field has to be added in both places. `Visit` is not const, so even writing
// needs a mutable record. Both macros are undefined at the end of the header to keep them out of
// including files.
#define FISH_RECORD(...) \
  template <class V>     \
  void Visit(V& v) {     \
    __VA_ARGS__          \
  }

namespace fish {

// ---- envelope ----

/// Every incoming frame: the answer's command word, its record and the result code.
struct PackageData {
  Text CMDType;
  // Kept as undecoded JSON because its layout depends on `CMDType` and `Result`, which are known
  // only once the envelope has been read.
  RawJson Data;
  // 0 means success and leads to `kAnswer`; another value leads to `kFailed`, and `Data` is then
  // looked at for its own code.
  int32_t Result = 0;
  FISH_RECORD(FISH_F(CMDType) FISH_F(Data) FISH_F(Result))
};

/// The `Data` of a failing envelope; only `Result` is used.
struct ErrorData {
  Text CMDType;
  Text Data;
  // The inner code, separate from the envelope's `Result`: it selects the message boxes, and when
  // it is not 0 the fire modes are reset before they open.
  int32_t Result = 0;
  FISH_RECORD(FISH_F(CMDType) FISH_F(Data) FISH_F(Result))
};

// ---- requests ----

/// "5Login" and "9BackLobby".
struct LoginData {
  // `MakeLogin` and `MakeBackLobby` both fill this record, but not the same members. Neither sets
  // the five game-state numbers ahead of `VendorID`, so they stay 0; resuming a game goes through
  // `FreeLoginRequest`.
  int32_t freegameType = 0, bonusType = 0, jackpotType = 0, goalOdds = 0, leftGoalOdds = 0, VendorID = 0;
  Text PlayerID, Session;
  int64_t GameID = 0;
  Text Currency;
  // The key has a lower-case "t" here and an upper-case one in `FreeLoginRequest`. `MakeLogin`
  // puts its `roomtype` argument here, while `MakeBackLobby` puts the session's `pavilion_id` here
  // and the argument into `ClassType`.
  int32_t Roomtype = 0;
  Text Token;
  int64_t UserID = 0, Timeout = 0;
  // A null text and an empty one are different values. `MakeLogin` sets all three to "", whereas
  // `MakeBackLobby` sets `Device` and leaves the other two null.
  Text Device, Platform, ClientIP;
  int64_t ClassType = 0;
  Text CashinoID;
  int32_t PPPlayerID = 0;
  bool TestPlayer = false;
  Text ExternalSessionID;
  int32_t SessionTimeout = 0;
  Text JurisdictionID, Country;
  int32_t BetIndex = 0;
  FISH_RECORD(FISH_F(freegameType) FISH_F(bonusType) FISH_F(jackpotType) FISH_F(goalOdds) FISH_F(leftGoalOdds)
                  FISH_F(VendorID) FISH_F(PlayerID) FISH_F(Session) FISH_F(GameID) FISH_F(Currency) FISH_F(Roomtype)
                      FISH_F(Token) FISH_F(UserID) FISH_F(Timeout) FISH_F(Device) FISH_F(Platform) FISH_F(ClientIP)
                          FISH_F(ClassType) FISH_F(CashinoID) FISH_F(PPPlayerID) FISH_F(TestPlayer)
                              FISH_F(ExternalSessionID) FISH_F(SessionTimeout) FISH_F(JurisdictionID) FISH_F(Country)
                                  FISH_F(BetIndex))
};

/// "3Bet" and "7FreeBet": one shot of a seat.
struct BetData {
  int32_t SeatID = 0, BetIndex = 0, BetType = 0;
  // 64 bits wide here and in the answer `RevBetData`, but 32 bits in `AngleAndBet`.
  int64_t Angle = 0;
  int32_t ClientTime = 0, Timeout = 0;
  bool FreeGame = false;
  FISH_RECORD(FISH_F(SeatID) FISH_F(BetIndex) FISH_F(BetType) FISH_F(Angle) FISH_F(ClientTime) FISH_F(Timeout)
                  FISH_F(FreeGame))
};

/// "3Hit": a bullet of the local seat struck a fish.
struct HitDataRequest {
  int32_t SeatID = 0, BetIndex = 0;
  // Bullets and fish are identified by text in these records, so the ids must be compared as
  // strings and may be null.
  Text BulletID, FishID;
  // A double here, an `int32_t` in `BetData` and an `int64_t` in `TimeCheck`; each message has its
  // own type for the client's time.
  double ClientTime = 0;
  // `FreegameType` starts with a capital in the hit records, unlike `freegameType` in the login
  // and session records.
  int32_t TypeID = 0, FreegameType = 0;
  FISH_RECORD(FISH_F(SeatID) FISH_F(BetIndex) FISH_F(BulletID) FISH_F(FishID) FISH_F(ClientTime) FISH_F(TypeID)
                  FISH_F(FreegameType))
};

/// "7FreeHit" and "8FreeSpin": a free shot, drill, laser or bomb hit.
struct FreeSpinData {
  // One request record with two different answers: "7FreeHit" is answered by `HitDataResponse` and
  // "8FreeSpin" by `RevFreeSpinData`, so the command word decides which one to read.
  int32_t SeatID = 0, BetIndex = 0;
  Text FishID;
  int32_t BetType = 0, TypeID = 0;
  Text BulletID;
  int32_t FreegameType = 0;
  Text FreegameFishID;
  bool End = false;
  FISH_RECORD(FISH_F(SeatID) FISH_F(BetIndex) FISH_F(FishID) FISH_F(BetType) FISH_F(TypeID) FISH_F(BulletID)
                  FISH_F(FreegameType) FISH_F(FreegameFishID) FISH_F(End))
};

/// "8BonusHit": a thunder hit or its final report.
struct BonusHitRequest {
  int32_t SeatID = 0, BetIndex = 0;
  Text FishID;
  int32_t BetType = 0;
  // 64 bits wide here and in `MustKillRequest`, against 32 bits in `HitDataRequest` and
  // `FreeSpinData`.
  int64_t TypeID = 0;
  int32_t BonusType = 0;
  Text BonusgameFishID;
  // Tells the final report from an ordinary hit, as both travel in this same record. It starts
  // false, so the sender must set it for the last one.
  bool End = false;
  FISH_RECORD(FISH_F(SeatID) FISH_F(BetIndex) FISH_F(FishID) FISH_F(BetType) FISH_F(TypeID) FISH_F(BonusType)
                  FISH_F(BonusgameFishID) FISH_F(End))
};

/// "8MustKill": a killing-shot hit or its final report.
struct MustKillRequest {
  int32_t SeatID = 0, BetIndex = 0;
  Text FishID;
  int32_t BetType = 0;
  int64_t TypeID = 0;
  // `JackpotType` and `JPFishID` stand where `BonusHitRequest` has `BonusType` and
  // `BonusgameFishID`; the other members match it in name, type and order.
  int32_t JackpotType = 0;
  Text JPFishID;
  bool End = false;
  FISH_RECORD(FISH_F(SeatID) FISH_F(BetIndex) FISH_F(FishID) FISH_F(BetType) FISH_F(TypeID) FISH_F(JackpotType)
                  FISH_F(JPFishID) FISH_F(End))
};

/// "9GetCredit".
struct CreditData {
  // `MakeCredit` sets just the player, an empty session and the currency, so the vendor, game and
  // timeout numbers go out at their starting value of 0.
  int32_t VendorID = 0;
  Text PlayerID, Session;
  int64_t GameID = 0;
  Text Currency;
  int64_t Timeout = 0;
  int32_t PPPlayerID = 0;
  FISH_RECORD(FISH_F(VendorID) FISH_F(PlayerID) FISH_F(Session) FISH_F(GameID) FISH_F(Currency) FISH_F(Timeout)
                  FISH_F(PPPlayerID))
};

/// "8SlipList": one page of bet slips.
struct SlipListMsg {
  // The keys are all lower case. `MakeSlipList` derives `endtime` from `starttime`, and the page
  // is sent as text, not as a number.
  int64_t starttime = 0, endtime = 0;
  Text page;
  FISH_RECORD(FISH_F(starttime) FISH_F(endtime) FISH_F(page))
};

/// "9TimeCheck".
struct TimeCheck {
  Text Token;
  int64_t ClientTime = 0;
  FISH_RECORD(FISH_F(Token) FISH_F(ClientTime))
};

/// "7Session".
struct SessionRequest {
  int64_t UserID = 0;
  // `Token`, `OldSession` and `ppToken` below are among the keys whose values `MaskForLog` leaves
  // out. A new secret under another key needs an entry there too, or its value would show up in
  // log lines.
  Text ClientIP, PlayerID, Language, Currency, Token, OldSession, VerifyType;
  int32_t VendorID = 0;
  int64_t GameID = 0, Timeout = 0;
  Text GetURL, CashinoID, ppToken, ppExtraData;
  int32_t PPPlayerID = 0;
  FISH_RECORD(FISH_F(UserID) FISH_F(ClientIP) FISH_F(PlayerID) FISH_F(Language) FISH_F(Currency) FISH_F(Token)
                  FISH_F(OldSession) FISH_F(VerifyType) FISH_F(VendorID) FISH_F(GameID) FISH_F(Timeout) FISH_F(GetURL)
                      FISH_F(CashinoID) FISH_F(ppToken) FISH_F(ppExtraData) FISH_F(PPPlayerID))
};

/// "8Msession".
struct MsessionRequest {
  // `Token` stays null when `MakeMsession` gets neither a token nor a ppToken, which differs from
  // sending an empty text.
  Text Token, Session;
  FISH_RECORD(FISH_F(Token) FISH_F(Session))
};

/// "9IntoLobby".
struct LobbyRequest {
  // `MakeIntoLobby` leaves `ClientIP` and `Path` null; the other seven members come from its
  // arguments and the session.
  Text Language, Token, VerifyType, ClientIP, GetURL, CashinoID, ppToken, ppExtraData, Path;
  FISH_RECORD(FISH_F(Language) FISH_F(Token) FISH_F(VerifyType) FISH_F(ClientIP) FISH_F(GetURL) FISH_F(CashinoID)
                  FISH_F(ppToken) FISH_F(ppExtraData) FISH_F(Path))
};

/// "9FreeLogin": resuming a free or bonus game; as `LoginData` with the hall under `RoomType`.
struct FreeLoginRequest {
  // Unlike in `LoginData`, these numbers are put to use: `MakeFreeLogin` copies the state of the
  // interrupted game from the session into them.
  int32_t freegameType = 0, bonusType = 0, jackpotType = 0, goalOdds = 0, leftGoalOdds = 0, VendorID = 0;
  Text PlayerID, Session;
  int64_t GameID = 0;
  Text Currency;
  int32_t RoomType = 0;
  Text Token;
  int64_t UserID = 0, Timeout = 0;
  Text Device, Platform, ClientIP;
  int64_t ClassType = 0;
  Text CashinoID;
  int32_t PPPlayerID = 0;
  bool TestPlayer = false;
  Text ExternalSessionID;
  int32_t SessionTimeout = 0;
  Text JurisdictionID, Country;
  int32_t BetIndex = 0;
  FISH_RECORD(FISH_F(freegameType) FISH_F(bonusType) FISH_F(jackpotType) FISH_F(goalOdds) FISH_F(leftGoalOdds)
                  FISH_F(VendorID) FISH_F(PlayerID) FISH_F(Session) FISH_F(GameID) FISH_F(Currency) FISH_F(RoomType)
                      FISH_F(Token) FISH_F(UserID) FISH_F(Timeout) FISH_F(Device) FISH_F(Platform) FISH_F(ClientIP)
                          FISH_F(ClassType) FISH_F(CashinoID) FISH_F(PPPlayerID) FISH_F(TestPlayer)
                              FISH_F(ExternalSessionID) FISH_F(SessionTimeout) FISH_F(JurisdictionID) FISH_F(Country)
                                  FISH_F(BetIndex))
};

/// "6Logout".
struct Logout {
  int32_t roomtype = 0;
  // Lower case in the request, but `Token` in the answer `RevLogout`. The log mask ignores letter
  // case, so it covers both.
  Text token;
  FISH_RECORD(FISH_F(roomtype) FISH_F(token))
};

/// "5Angle".
struct AngleAndBet {
  // `MakeAngleAndBet` fills this record by position, so reordering these four members would swap
  // values without a compile error, since they are all `int32_t`.
  int32_t seatid = 0, betindex = 0, angle = 0, bettype = 0;
  FISH_RECORD(FISH_F(seatid) FISH_F(betindex) FISH_F(angle) FISH_F(bettype))
};

/// "9GetWallet".
struct GetWalletData {
  // 64 bits wide here and in `TransferData`, against 32 bits in `CreditData`.
  int64_t VendorID = 0;
  Text PlayerID, Session;
  int64_t GameID = 0;
  Text Currency;
  int64_t Timeout = 0;
  // The two wallet requests spell this key `CasinoID`; the login, session and lobby records use
  // `CashinoID`. Unifying the names would change what is sent.
  Text CasinoID;
  int32_t PPPlayerID = 0;
  FISH_RECORD(FISH_F(VendorID) FISH_F(PlayerID) FISH_F(Session) FISH_F(GameID) FISH_F(Currency) FISH_F(Timeout)
                  FISH_F(CasinoID) FISH_F(PPPlayerID))
};

/// "8Transfer": moves a whole amount into the fish wallet.
struct TransferData {
  Text CasinoID;
  int64_t VendorID = 0, UserID = 0;
  Text PlayerID;
  int32_t PPPlayerID = 0;
  Text Currency;
  int64_t GameID = 0;
  float Amount = 0;
  Text ClientIP, Device, Platform, Session;
  FISH_RECORD(FISH_F(CasinoID) FISH_F(VendorID) FISH_F(UserID) FISH_F(PlayerID) FISH_F(PPPlayerID) FISH_F(Currency)
                  FISH_F(GameID) FISH_F(Amount) FISH_F(ClientIP) FISH_F(Device) FISH_F(Platform) FISH_F(Session))
};

// ---- answers ----

/// A hall's bet table inside login answers.
struct RoomInfo {
  // The bet ids are whole numbers and the `BetForm` values are floats; `pavilionData` has whole
  // numbers for both.
  Array<int32_t> Betidlist;
  Array<float> BetForm;
  double Minscore = 0, Maxscore = 0, Bigwin = 0, Megawin = 0;
  // Left as raw JSON, so this record fixes no layout for the four flag members and a reader has to
  // decode them itself.
  RawJson Flagbool, Flagfloat, Flagstring, Flagint;
  double JpRange = 0;
  FISH_RECORD(FISH_F(Betidlist) FISH_F(BetForm) FISH_F(Minscore) FISH_F(Maxscore) FISH_F(Bigwin) FISH_F(Megawin)
                  FISH_F(Flagbool) FISH_F(Flagfloat) FISH_F(Flagstring) FISH_F(Flagint) FISH_F(JpRange))
};

/// A second hall-settings record of the same family (no reader).
struct pavilionData {
  // Close to `RoomInfo` but not interchangeable with it: the numeric types differ and `Flagint`
  // comes before `Flagstring` here.
  Array<int32_t> Betidlist, BetForm;
  int32_t Bigwin = 0;
  RawJson Flagbool, Flagfloat, Flagint, Flagstring;
  float Maxscore = 0, Minscore = 0, Megawin = 0, JpRange = 0;
  FISH_RECORD(FISH_F(Betidlist) FISH_F(BetForm) FISH_F(Bigwin) FISH_F(Flagbool) FISH_F(Flagfloat) FISH_F(Flagint)
                  FISH_F(Flagstring) FISH_F(Maxscore) FISH_F(Minscore) FISH_F(Megawin) FISH_F(JpRange))
};

/// The answer to "5Login" and "9BackLobby".
struct RevLogin {
  double Credit = 0;
  // Starts null, so test it before reaching for the hall's bet table.
  Nested<RoomInfo> Pavilion;
  // `SeatID` arrives as text here, although the bet and hit records carry it as an `int32_t`; it
  // has to be converted before the two can be compared.
  Text SeatID, Session, Token, CurrencySymbol;
  FISH_RECORD(FISH_F(Credit) FISH_F(Pavilion) FISH_F(SeatID) FISH_F(Session) FISH_F(Token) FISH_F(CurrencySymbol))
};

/// The answer to "3Bet" and "7FreeBet".
struct RevBetData {
  int32_t SeatID = 0;
  Text BulletID;
  // Written `Betindex` in this answer but `BetIndex` in the request, so the two cannot share a
  // key.
  int32_t Betindex = 0, BetType = 0;
  // `Client_time` is the client's time under yet another spelling; the request calls it
  // `ClientTime`.
  int64_t Angle = 0, ServerTime = 0, Client_time = 0;
  Text UserID;
  double Credit = 0;
  int32_t FreeGameCount = 0;
  FISH_RECORD(FISH_F(SeatID) FISH_F(BulletID) FISH_F(Betindex) FISH_F(BetType) FISH_F(Angle) FISH_F(ServerTime)
                  FISH_F(Client_time) FISH_F(UserID) FISH_F(Credit) FISH_F(FreeGameCount))
};

/// The answer to "3Hit" and "7FreeHit".
struct HitDataResponse {
  int32_t BulletIndex = 0;
  Text BulletID;
  double Credit = 0;
  Text Currency;
  int32_t FishType = 0;
  // `GameID` is text in this answer, while the request records hold it as an `int64_t`.
  Text FishID, GameID;
  int32_t GetSkill = 0, BonusType = 0;
  // Wins are doubles and the odds next to them are whole numbers. The arrays are separate members
  // that start null, so neither the presence nor the length of one follows from the other.
  Array<double> BonusWin;
  Array<int32_t> BonusOdds;
  double Odds = 0;
  Text PlatformID, RoomID;
  int32_t SeatID = 0;
  int64_t ServerTime = 0;
  Text UserID;
  double Win = 0;
  Text TransactionID, PutID, PlayerID, RountID, Remark, FreeGameID;
  double TotalWin = 0;
  int32_t GameCount = 0, JackpotType = 0;
  // An array here, unlike the single number `goalOdds` of the login and session records.
  Array<int32_t> GoalOdds;
  int32_t JpPercent = 0;
  FISH_RECORD(FISH_F(BulletIndex) FISH_F(BulletID) FISH_F(Credit) FISH_F(Currency) FISH_F(FishType) FISH_F(FishID)
                  FISH_F(GameID) FISH_F(GetSkill) FISH_F(BonusType) FISH_F(BonusWin) FISH_F(BonusOdds) FISH_F(Odds)
                      FISH_F(PlatformID) FISH_F(RoomID) FISH_F(SeatID) FISH_F(ServerTime) FISH_F(UserID) FISH_F(Win)
                          FISH_F(TransactionID) FISH_F(PutID) FISH_F(PlayerID) FISH_F(RountID) FISH_F(Remark)
                              FISH_F(FreeGameID) FISH_F(TotalWin) FISH_F(GameCount) FISH_F(JackpotType) FISH_F(GoalOdds)
                                  FISH_F(JpPercent))
};

/// The answer to "8FreeSpin".
struct RevFreeSpinData {
  int32_t BetIndex = 0;
  Text UserID;
  int32_t FishType = 0;
  Text FishID;
  int32_t SeatID = 0;
  double Credit = 0, Odds = 0, Win = 0;
  int32_t GetSkill = 0;
  Text PlayerID, RountID, PutID, TransactionID;
  int32_t BonusType = 0;
  // Both arrays hold doubles, whereas `HitDataResponse` and `BonusHitResponse` have `int32_t`
  // odds. Code shared between the answers must allow for both element types.
  Array<double> BonusOdds, BonusWin;
  Text Remark;
  int64_t ServerTime = 0;
  double TotalWin = 0;
  int32_t FreegameType = 0;
  // Has the same key as in `FreeSpinData`, so an answer can be tied to the special fish named in
  // the request.
  Text FreegameFishID;
  int32_t FreeGameCount = 0;
  FISH_RECORD(FISH_F(BetIndex) FISH_F(UserID) FISH_F(FishType) FISH_F(FishID) FISH_F(SeatID) FISH_F(Credit) FISH_F(Odds)
                  FISH_F(Win) FISH_F(GetSkill) FISH_F(PlayerID) FISH_F(RountID) FISH_F(PutID) FISH_F(TransactionID)
                      FISH_F(BonusType) FISH_F(BonusOdds) FISH_F(BonusWin) FISH_F(Remark) FISH_F(ServerTime)
                          FISH_F(TotalWin) FISH_F(FreegameType) FISH_F(FreegameFishID) FISH_F(FreeGameCount))
};

/// The answer to "8BonusHit".
struct BonusHitResponse {
  int32_t BetIndex = 0, BetType = 0;
  Text UserID, FishID;
  int64_t TypeID = 0, FishType = 0;
  int32_t SeatID = 0;
  // A whole number here and in `MustKillResponse`, but a double in the bet, hit and free-spin
  // answers.
  int64_t Credit = 0;
  int32_t Odds = 0;
  double Win = 0;
  int32_t GetSkill = 0;
  Text PlayerID, RountID, PutID, TransactionID;
  int32_t BonusType = 0;
  Array<int32_t> BonusOdds;
  Array<double> BonusWin;
  Text Remark;
  // `TotalWin` is an `int64_t` in this record although `Win` is a double; `MustKillResponse` has a
  // double for both.
  int64_t ServerTime = 0, TotalWin = 0;
  int32_t JackpotType = 0;
  Text BonusgameFishID;
  int32_t BonusCount = 0;
  int64_t RestOdds = 0, RestRound = 0;
  // This is the one hit answer that carries `End` back; the others have no such member.
  bool End = false;
  FISH_RECORD(FISH_F(BetIndex) FISH_F(BetType) FISH_F(UserID) FISH_F(FishID) FISH_F(TypeID) FISH_F(FishType)
                  FISH_F(SeatID) FISH_F(Credit) FISH_F(Odds) FISH_F(Win) FISH_F(GetSkill) FISH_F(PlayerID)
                      FISH_F(RountID) FISH_F(PutID) FISH_F(TransactionID) FISH_F(BonusType) FISH_F(BonusOdds)
                          FISH_F(BonusWin) FISH_F(Remark) FISH_F(ServerTime) FISH_F(TotalWin) FISH_F(JackpotType)
                              FISH_F(BonusgameFishID) FISH_F(BonusCount) FISH_F(RestOdds) FISH_F(RestRound) FISH_F(End))
};

/// The answer to "8MustKill".
struct MustKillResponse {
  int32_t BetIndex = 0;
  Text UserID, FishID;
  int32_t SeatID = 0;
  int64_t Credit = 0;
  int32_t Odds = 0;
  double Win = 0;
  int32_t GetSkill = 0;
  Text PlayerID, RountID, PutID, TransactionID;
  // 64 bits wide, as in `BonusHitResponse`; the ordinary hit and free-spin answers use 32 bits.
  int64_t FishType = 0;
  int32_t BonusType = 0;
  Array<int32_t> BonusOdds;
  Array<double> BonusWin;
  Text Remark;
  int64_t ServerTime = 0;
  double TotalWin = 0;
  int32_t JackpotType = 0;
  Text JPFishID;
  // Plays no part in `BonusHitResponse`, which has a `BonusCount` key instead, so the two answers
  // need separate handling despite their likeness.
  int32_t GameCount = 0;
  int64_t RestOdds = 0, RestRound = 0;
  int32_t JpPercent = 0;
  FISH_RECORD(FISH_F(BetIndex) FISH_F(UserID) FISH_F(FishID) FISH_F(SeatID) FISH_F(Credit) FISH_F(Odds) FISH_F(Win)
                  FISH_F(GetSkill) FISH_F(PlayerID) FISH_F(RountID) FISH_F(PutID) FISH_F(TransactionID) FISH_F(FishType)
                      FISH_F(BonusType) FISH_F(BonusOdds) FISH_F(BonusWin) FISH_F(Remark) FISH_F(ServerTime)
                          FISH_F(TotalWin) FISH_F(JackpotType) FISH_F(JPFishID) FISH_F(GameCount) FISH_F(RestOdds)
                              FISH_F(RestRound) FISH_F(JpPercent))
};

/// The answer to "9GetCredit".
struct RevGetCredit {
  // Has the same six keys in the same order as `GetWalletdDataResult`, but with a double credit
  // and a 32-bit vendor.
  double Credit = 0;
  Text Currency;
  int32_t VendorID = 0;
  Text PlayerID, Session;
  int64_t GameID = 0;
  FISH_RECORD(FISH_F(Credit) FISH_F(Currency) FISH_F(VendorID) FISH_F(PlayerID) FISH_F(Session) FISH_F(GameID))
};

/// The answer to "9TimeCheck".
struct RevTimeCheck {
  int64_t ClientTime = 0, ServerTime = 0;
  FISH_RECORD(FISH_F(ClientTime) FISH_F(ServerTime))
};

/// The detail of one bet slip.
struct Fishslip {
  int32_t TypeID = 0;
  double Win = 0, Bet = 0;
  Text BetTime, UserID, TransactionID, RountID;
  // `VenderID` is the key in this record alone; the others write `VendorID`. `GameID` is 32 bits
  // wide here.
  int32_t VenderID = 0, GameID = 0;
  Text Currency;
  double BagWin = 0, HitWin = 0;
  FISH_RECORD(FISH_F(TypeID) FISH_F(Win) FISH_F(Bet) FISH_F(BetTime) FISH_F(UserID) FISH_F(TransactionID)
                  FISH_F(RountID) FISH_F(VenderID) FISH_F(GameID) FISH_F(Currency) FISH_F(BagWin) FISH_F(HitWin))
};

/// One history entry.
struct BetSlipList {
  Text BetTime;
  int64_t LocalTimeStamp = 0;
  Text ID;
  // `Bet` and `Win` also occur in each `Fishslip` under `Detail`; these belong to the entry as a
  // whole.
  double Bet = 0, Win = 0, Credit = 0;
  Text UserID;
  /// Starts as one null element, as a new entry has one empty detail.
  Array<Nested<Fishslip>> Detail = std::vector<Nested<Fishslip>>{std::nullopt};
  Text TradeID;
  FISH_RECORD(FISH_F(BetTime) FISH_F(LocalTimeStamp) FISH_F(ID) FISH_F(Bet) FISH_F(Win) FISH_F(Credit) FISH_F(UserID)
                  FISH_F(Detail) FISH_F(TradeID))
};

/// The answer to "8SlipList".
struct SlipListResult {
  Text CMDType;
  // The leading `::fish::` is needed because the member has the same name as its element type;
  // without it the name would change meaning inside the class. Both the array and its entries can
  // be null.
  Array<Nested<::fish::BetSlipList>> BetSlipList;
  FISH_RECORD(FISH_F(CMDType) FISH_F(BetSlipList))
};

/// The answer to "7Session".
struct SessionResponse {
  int32_t freegameType = 0, bonusType = 0, jackpotType = 0, goalOdds = 0, leftGoalOdds = 0;
  double Wager = 0;
  int32_t FreeWagerCount = 0, FreeWagerGameID = 0, FreeWagerRoomType = 0, FreeWagerClassType = 0;
  int64_t UserID = 0;
  double LastCredit = 0, Credit = 0;
  // Null can occur at two levels: the list itself and each text in it.
  Array<Text> GameAdress;
  Text Currency, Session, Token;
  // A list of lists, unlike the flat `BetForm` of `RoomInfo`, and an inner list can be null as
  // well as the outer one.
  Array<Array<float>> BetForm;
  Text CurrencySymbol;
  FISH_RECORD(FISH_F(freegameType) FISH_F(bonusType) FISH_F(jackpotType) FISH_F(goalOdds) FISH_F(leftGoalOdds)
                  FISH_F(Wager) FISH_F(FreeWagerCount) FISH_F(FreeWagerGameID) FISH_F(FreeWagerRoomType)
                      FISH_F(FreeWagerClassType) FISH_F(UserID) FISH_F(LastCredit) FISH_F(Credit) FISH_F(GameAdress)
                          FISH_F(Currency) FISH_F(Session) FISH_F(Token) FISH_F(BetForm) FISH_F(CurrencySymbol))
};

/// The answer to "8Msession".
struct MsessionResponse {
  double Wager = 0;
  int32_t FreeWagerCount = 0, FreeWagerGameID = 0, FreeWagerRoomType = 0, FreeWagerClassType = 0;
  int32_t freegameType = 0, bonusType = 0, jackpotType = 0, goalOdds = 0, leftGoalOdds = 0;
  Text CashinoID, CMDType;
  double Credit = 0, LastCredit = 0;
  Array<Text> GameAdress;
  Text Currency, Session, Token;
  int32_t VendorID = 0;
  int64_t UserID = 0, Timestamp = 0;
  Text ClientIP;
  int64_t GameID = 0;
  Text PlayerID;
  // A whole number, separate from the double `Credit` and `LastCredit` above; don't treat them as
  // interchangeable.
  int64_t Balance = 0;
  int32_t Timeout = 0;
  // `Secret` is on the list of `MaskForLog`. The URLs are not listed by key, but a text holding
  // "token=" is left out as well.
  Text Secret, CashierURL, LobbyURL, Language;
  Array<Array<float>> BetForm;
  int32_t PPPlayerID = 0;
  Text CurrencySymbol;
  bool TestPlayer = false;
  Text ExternalSessionID;
  int32_t SessionTimeout = 0;
  Text JurisdictionID, Country;
  FISH_RECORD(FISH_F(Wager) FISH_F(FreeWagerCount) FISH_F(FreeWagerGameID) FISH_F(FreeWagerRoomType)
                  FISH_F(FreeWagerClassType) FISH_F(freegameType) FISH_F(bonusType) FISH_F(jackpotType) FISH_F(goalOdds)
                      FISH_F(leftGoalOdds) FISH_F(CashinoID) FISH_F(CMDType) FISH_F(Credit) FISH_F(LastCredit)
                          FISH_F(GameAdress) FISH_F(Currency) FISH_F(Session) FISH_F(Token) FISH_F(VendorID)
                              FISH_F(UserID) FISH_F(Timestamp) FISH_F(ClientIP) FISH_F(GameID) FISH_F(PlayerID)
                                  FISH_F(Balance) FISH_F(Timeout) FISH_F(Secret) FISH_F(CashierURL) FISH_F(LobbyURL)
                                      FISH_F(Language) FISH_F(BetForm) FISH_F(PPPlayerID) FISH_F(CurrencySymbol)
                                          FISH_F(TestPlayer) FISH_F(ExternalSessionID) FISH_F(SessionTimeout)
                                              FISH_F(JurisdictionID) FISH_F(Country))
};

/// The answer to "9IntoLobby" as the connection state machine reads it.
struct LobbyResult {
  // Unlike `LobbyResponse`, this view of the answer has `CMDType` and 64-bit ids, and it lacks
  // `LastCredit`, `TestPlayer` and the external session, jurisdiction and country members. A new
  // key has to be added to each view that needs it.
  Text CMDType;
  double Credit = 0;
  Array<Array<float>> BetForm;
  int32_t PPPlayerID = 0, VendorID = 0;
  int64_t UserID = 0, Timestamp = 0, GameID = 0, Balance = 0;
  int32_t Timeout = 0;
  Array<Text> GameAdress;
  Text Currency, Session, Token, ClientIP, PlayerID, Secret, CashierURL, LobbyURL, Language, CurrencySymbol;
  double Wager = 0;
  int32_t FreeWagerCount = 0, FreeWagerGameID = 0, FreeWagerRoomType = 0, FreeWagerClassType = 0;
  int32_t freegameType = 0, bonusType = 0, jackpotType = 0, goalOdds = 0, leftGoalOdds = 0;
  Text CashinoID;
  FISH_RECORD(FISH_F(CMDType) FISH_F(Credit) FISH_F(BetForm) FISH_F(PPPlayerID) FISH_F(VendorID) FISH_F(UserID)
                  FISH_F(Timestamp) FISH_F(GameID) FISH_F(Balance) FISH_F(Timeout) FISH_F(GameAdress) FISH_F(Currency)
                      FISH_F(Session) FISH_F(Token) FISH_F(ClientIP) FISH_F(PlayerID) FISH_F(Secret) FISH_F(CashierURL)
                          FISH_F(LobbyURL) FISH_F(Language) FISH_F(CurrencySymbol) FISH_F(Wager) FISH_F(FreeWagerCount)
                              FISH_F(FreeWagerGameID) FISH_F(FreeWagerRoomType) FISH_F(FreeWagerClassType)
                                  FISH_F(freegameType) FISH_F(bonusType) FISH_F(jackpotType) FISH_F(goalOdds)
                                      FISH_F(leftGoalOdds) FISH_F(CashinoID))
};

/// The answer to "9IntoLobby" as the room lobby reads it.
struct LobbyResponse {
  double Wager = 0;
  int32_t FreeWagerCount = 0, FreeWagerGameID = 0, FreeWagerRoomType = 0, FreeWagerClassType = 0;
  int32_t freegameType = 0, bonusType = 0, jackpotType = 0, goalOdds = 0, leftGoalOdds = 0;
  Text CashinoID;
  double Credit = 0, LastCredit = 0;
  Array<Text> GameAdress;
  Text Currency, Session, Token;
  // This view looks for `UesrID`, whereas `LobbyResult` looks for `UserID`, so each fills its
  // member from a different key of the same answer. The numbers are 32 bits wide here.
  int32_t VendorID = 0, UesrID = 0, Timestamp = 0;
  Text ClientIP;
  int32_t GameID = 0;
  Text PlayerID;
  int32_t Balance = 0, Timeout = 0;
  Text Secret, CashierURL, LobbyURL, Language;
  Array<Array<float>> BetForm;
  int32_t PPPlayerID = 0;
  Text CurrencySymbol;
  bool TestPlayer = false;
  Text ExternalSessionID;
  int32_t SessionTimeout = 0;
  Text JurisdictionID, Country;
  FISH_RECORD(FISH_F(Wager) FISH_F(FreeWagerCount) FISH_F(FreeWagerGameID) FISH_F(FreeWagerRoomType)
                  FISH_F(FreeWagerClassType) FISH_F(freegameType) FISH_F(bonusType) FISH_F(jackpotType) FISH_F(goalOdds)
                      FISH_F(leftGoalOdds) FISH_F(CashinoID) FISH_F(Credit) FISH_F(LastCredit) FISH_F(GameAdress)
                          FISH_F(Currency) FISH_F(Session) FISH_F(Token) FISH_F(VendorID) FISH_F(UesrID)
                              FISH_F(Timestamp) FISH_F(ClientIP) FISH_F(GameID) FISH_F(PlayerID) FISH_F(Balance)
                                  FISH_F(Timeout) FISH_F(Secret) FISH_F(CashierURL) FISH_F(LobbyURL) FISH_F(Language)
                                      FISH_F(BetForm) FISH_F(PPPlayerID) FISH_F(CurrencySymbol) FISH_F(TestPlayer)
                                          FISH_F(ExternalSessionID) FISH_F(SessionTimeout) FISH_F(JurisdictionID)
                                              FISH_F(Country))
};

/// The answer to "9FreeLogin".
struct FreeLoginResponse {
  // Begins with the six members of `RevLogin` in the same order, then adds the free-wager counts
  // and the state of the game being resumed. `Pavilion` can be null here too.
  double Credit = 0;
  Nested<RoomInfo> Pavilion;
  Text SeatID, Session, Token, CurrencySymbol;
  double Wager = 0;
  int32_t FreeWagerCount = 0, FreeWagerGameID = 0, FreeWagerRoomType = 0, FreeWagerClassType = 0;
  int32_t freegameType = 0, bonusType = 0, jackpotType = 0, goalOdds = 0, leftGoalOdds = 0;
  FISH_RECORD(FISH_F(Credit) FISH_F(Pavilion) FISH_F(SeatID) FISH_F(Session) FISH_F(Token) FISH_F(CurrencySymbol)
                  FISH_F(Wager) FISH_F(FreeWagerCount) FISH_F(FreeWagerGameID) FISH_F(FreeWagerRoomType)
                      FISH_F(FreeWagerClassType) FISH_F(freegameType) FISH_F(bonusType) FISH_F(jackpotType)
                          FISH_F(goalOdds) FISH_F(leftGoalOdds))
};

/// The answer to "6Logout".
struct RevLogout {
  int32_t roomtype = 0;
  Text Token, Session;
  FISH_RECORD(FISH_F(roomtype) FISH_F(Token) FISH_F(Session))
};

/// The record of "4Odds" (fired by the local simulation; no reader uses the values).
struct RevOdds {
  // Each member here also exists in `HitDataResponse` with the same name and type, in the same
  // relative order; the credit and bonus members are left out.
  Text BulletID, Currency;
  int32_t FishType = 0;
  Text FishID, GameID;
  double Odds = 0;
  Text PlatformID, RoomID;
  int32_t SeatID = 0;
  int64_t ServerTime = 0;
  Text UserID;
  double Win = 0;
  Text PlayerID;
  FISH_RECORD(FISH_F(BulletID) FISH_F(Currency) FISH_F(FishType) FISH_F(FishID) FISH_F(GameID) FISH_F(Odds)
                  FISH_F(PlatformID) FISH_F(RoomID) FISH_F(SeatID) FISH_F(ServerTime) FISH_F(UserID) FISH_F(Win)
                      FISH_F(PlayerID))
};

/// The wallet balance the wallet panel reads.
struct GetWalletdDataResult {
  // A float here, while `RevGetCredit` has a double for the same key.
  float Credit = 0;
  Text Currency;
  int64_t VendorID = 0;
  Text PlayerID, Session;
  int64_t GameID = 0;
  FISH_RECORD(FISH_F(Credit) FISH_F(Currency) FISH_F(VendorID) FISH_F(PlayerID) FISH_F(Session) FISH_F(GameID))
};

/// The outcome of a wallet transfer (no reader).
struct TransferDataResult {
  int64_t Wallet = 0, Credit = 0;
  // A result code of the transfer's own, apart from the envelope's `Result`.
  int32_t Result = 0;
  FISH_RECORD(FISH_F(Wallet) FISH_F(Credit) FISH_F(Result))
};

/// One occupant of a table.
struct RoomPlayer {
  // All four are text, including the credit and the bet index that other records carry as numbers,
  // so they must be parsed before any arithmetic.
  Text SeatID, UserID, Credit, BetIndex;
  FISH_RECORD(FISH_F(SeatID) FISH_F(UserID) FISH_F(Credit) FISH_F(BetIndex))
};

/// A table's occupants.
struct TableData {
  Text RoomID, FishList;
  // The list can be null, and so can each entry in it; check both before reading an occupant's
  // texts, which may be null in turn.
  Array<Nested<RoomPlayer>> Players;
  // Spelled `GameId` in this record, not `GameID`, and the spelling is the key.
  Text PlatformID, GameId, Currency;
  int32_t CurrentPlayer = 0;
  int64_t SenceIndex = 0, BossStatus = 0;
  FISH_RECORD(FISH_F(RoomID) FISH_F(FishList) FISH_F(Players) FISH_F(PlatformID) FISH_F(GameId) FISH_F(Currency)
                  FISH_F(CurrentPlayer) FISH_F(SenceIndex) FISH_F(BossStatus))
};

/// A seat's running bonus value, carried on the bus by "UpgradeBonusGameValue".
struct BonusGameUpdata {
  // The key is `SeatId` here, against `SeatID` in the bet, hit and table records.
  int32_t SeatId = 0;
  double Gold = 0;
  FISH_RECORD(FISH_F(SeatId) FISH_F(Gold))
};

}  // namespace fish

#undef FISH_F
#undef FISH_RECORD
