#pragma once
// The store of the logged-in player, kept in static fields for the whole process. Two sources
// fill it: the account SDK's login answer (token, user ID, account name, country, IP) and the
// lobby server's player record `PlayerMeRes`; balances change afterwards through charge pushes
// and the slot engine. Every text property returns (and keeps) a fallback while its field is
// empty, so readers never fail. The token is a credential: nothing here writes it to the log.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "player.pb.h"

namespace engine::ui {
class Image;
}

namespace Zolv::Varemo::DataStructure {

/// Where the machine code comes from: the device-ID plug-in (AndroidInfoManager.GetDeviceId), a
/// seam the composition root sets. Unset: the engine's device identifier.
class DeviceIdSource {
 public:
  static constexpr std::string_view kSeamName = "DeviceIdSource";
  virtual ~DeviceIdSource() = default;
  /// The device's identifier; empty while the device has not answered (asked again next time).
  virtual std::string DeviceId() = 0;
};

/// The logged-in player's data (static only).
class PlayerAccountData {
 public:
  PlayerAccountData() = delete;

  // ---- settings and hooks ----

  /// Replaces the session token used while the SDK has supplied none. Without a call it is the
  /// setting "_defaultTokenInfo" of the built-in resource "Settings/AccountSetting" (32
  /// lower-case hexadecimal digits; empty in the shipped settings).
  static void SetDefaultTokenInfo(std::string token);

  // ---- properties ----

  /// The chosen currency code; "scn" (stored) until one is chosen.
  static const std::string& CurrentCurrency();
  /// The balance of the chosen currency.
  static double CurrentCurrencyBalance();
  /// The server's player record arrived in this login.
  static bool IsGetDataFromGameServer() { return _isGetDataFromGameServer; }
  /// The SDK's login data arrived in this login.
  static bool IsGetDataFromSDK() { return _isGetDataFromSDK; }
  /// The zone binding ran in this login.
  static bool IsAccountBinded() { return _isAccountBinded; }
  /// True once both sources have arrived.
  static bool AllowBind() { return _isGetDataFromSDK && _isGetDataFromGameServer; }
  /// The SDK's user ID (0 until the SDK answered).
  static int64_t UserID() { return _userID; }
  /// The session token; the default token (stored) while the SDK supplied none. Never log it.
  static const std::string& TokenInfo();
  /// The client IP; "666.666.666.666" (stored) while empty.
  static const std::string& IP();
  /// The last server player record, or null (with a warning) before the first one.
  static std::shared_ptr<lbyproto::PlayerMeRes> PlayerInfo();
  /// The SDK's account name; "test%test%test" (stored) while empty.
  static const std::string& UserAccount();
  /// The nickname; "TEST" and a random number (stored) while empty.
  static const std::string& NickName();
  /// The gold balance.
  static double GoldCoin() { return _goldCoin; }
  /// The silver balance.
  static double SilverCoin() { return _silverCoin; }
  /// The gold VIP level text; "1" (stored) while empty.
  static const std::string& VipLv();
  /// The gold VIP experience.
  static int64_t VipExp() { return _VipExp; }
  /// The gold VIP experience of the next level.
  static int64_t VipMaxExp() { return _VipMaxExp; }
  /// The silver VIP level text; "1" (stored) while empty.
  static const std::string& VipSLv();
  /// The silver VIP experience.
  static int64_t VipSExp() { return _VipSExp; }
  /// The silver VIP experience of the next level.
  static int64_t VipSMaxExp() { return _VipSMaxExp; }
  /// The device identifier, asked for while empty.
  static const std::string& MachineCode();
  /// The country; "NONE" (stored, with a warning) while empty.
  static const std::string& Country();

  // ---- writers ----

  /// The SDK login answer.
  static void OnGetAccountDataFromSDK(const std::string& token, int64_t userID, const std::string& userName,
                                      const std::string& country, const std::string& ip);
  /// The server's player record (kept as it is, with its VIP levels normalised).
  static void OnGetAccountDataFromGameServer(std::shared_ptr<lbyproto::PlayerMeRes> data);
  /// A new gold balance.
  static void UpdateGoldBalance(double balance);
  /// A new silver balance.
  static void UpdateSilverBalance(double balance);
  /// Both balances at once.
  static void UpdateBalance(double balanceG, double balanceS);
  /// The currency code chosen in the lobby.
  static void SetCurrency(const std::string& cur);
  /// Clears the three login-progress flags (the restart path).
  static void InitPlayerDataGetState();

  // ---- conversions ----

  /// A VIP level text in its normal form: "0", or the level with at least two digits ("03").
  static std::string FormatVIP(const std::string& str);
  /// A VIP level text as an integer (0 for an empty or unreadable text).
  static int32_t FormatVIPToInt(const std::string& str);

  /// Puts the avatar picture `avatar` ("icon_A" when empty) of the content package "Lobby"'s
  /// sprite atlas on `img` once the atlas has loaded (the flow object hosts the load); a failed
  /// load logs "Load failed." and leaves the image as it was.
  static void GetAvatar(const std::string& avatar, engine::ui::Image* img);

  /// Runs the zone binding once both sources have arrived.
  static void CheckOnGetData();
  /// The zone binding, once per login.
  static void Bind();

  /// Tests: forgets everything, settings and hooks included.
  static void ResetForTests();

 private:
  static void BroadcastPlayerInfo();
  static void UpdateLobbyMainUI();

  static inline std::string _currentCurrency;
  static inline bool _isGetDataFromGameServer = false;
  static inline bool _isGetDataFromSDK = false;
  static inline bool _isAccountBinded = false;
  static inline int64_t _userID = 0;
  static inline std::string _tokenInfo;
  static inline std::string _ip;
  static inline std::shared_ptr<lbyproto::PlayerMeRes> _playerInfo;
  // The missing record is reported by the first read only (many panels read it as they open).
  static inline bool _warnedNoPlayerInfo = false;
  static inline std::string _userAccount;
  static inline std::string _nickName;
  static inline double _goldCoin = 0;
  static inline double _silverCoin = 0;
  static inline std::string _VipLv;
  static inline int64_t _VipExp = 0;
  static inline int64_t _VipMaxExp = 0;
  static inline std::string _VipSLv;
  static inline int64_t _VipSExp = 0;
  static inline int64_t _VipSMaxExp = 0;
  static inline std::string _machineCode;
  static inline std::string _country;
};

}  // namespace Zolv::Varemo::DataStructure
