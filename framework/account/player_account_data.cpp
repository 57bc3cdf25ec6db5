/*
 * Holds the player's data for the whole process and joins two answers that may arrive in either
 * order. The SDK writer and the server writer each store their fields, raise their own flag and
 * call CheckOnGetData, which binds the zone as soon as both flags are up. Text readers replace an
 * empty field with a fallback and keep it, so a read can change the store. Balances pass
 * ShowableBalance before they reach a field, and are mirrored into the held server record because
 * the player-info broadcast carries that record. InitPlayerDataGetState has to run between two
 * logins, or the second one does not bind.
 */
#include "framework/account/player_account_data.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/boxed.h"
#include "engine/log.h"
#include "engine/packages/content_packages.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/system_info.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "framework/account/coin_definition.h"
#include "framework/events/message_manager.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/game_flow.h"
#include "framework/native/native_bridge.h"
#include "framework/utility/seam.h"

namespace Zolv::Varemo::DataStructure {
namespace {

// The build's default session token: the setting "_defaultTokenInfo" of the built-in resource
// "Settings/AccountSetting", read on first use (empty in the shipped settings), or the value
// given to SetDefaultTokenInfo. It is a credential: its value is never logged.
constexpr std::string_view kAccountSettings = "Settings/AccountSetting";
// `known` tells "looked up, nothing found" from "not looked up yet", which an empty token alone
// could not.
struct DefaultTokenSetting {
  std::string token;
  bool known = false;
};
// A function-local static is built on first use, so callers do not depend on the order in which
// static objects are initialised.
DefaultTokenSetting& DefaultTokenState() {
  static DefaultTokenSetting state;
  return state;
}

// True for 32 lower-case hexadecimal digits, the form of a session token.
bool LooksLikeToken(std::string_view token) {
  return token.size() == 32 && std::all_of(token.begin(), token.end(),
                                           [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Looks the setting up once and then answers from the kept state, whether or not the lookup found
// a token.
const std::string& DefaultToken() {
  DefaultTokenSetting& state = DefaultTokenState();
  if (state.known) return state.token;
  // Set before the load, so a missing or unreadable resource is reported once and not tried again
  // on each read.
  state.known = true;
  std::optional<std::string> text = engine::Resources::LoadText(kAccountSettings);
  if (!text) {
    engine::log::Warning("[PlayerAccountData] no account settings '{}': no default session token", kAccountSettings);
    return state.token;
  }
  // With exceptions off, a syntax error gives a discarded value instead of a throw; the test below
  // catches it.
  nlohmann::json data = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  auto value = data.is_object() ? data.find("_defaultTokenInfo") : data.end();
  // The order matters: `value` is dereferenced only after it is known to differ from end(). An
  // object without the key is no error and leaves the token empty.
  if (data.is_discarded() || !data.is_object() || (value != data.end() && !value->is_string())) {
    engine::log::Error("[PlayerAccountData] the account settings '{}' are unreadable: no default session token",
                       kAccountSettings);
    return state.token;
  }
  if (value != data.end()) state.token = value->get<std::string>();
  // The form check only warns. The text is kept as it is, and the warning leaves it out.
  if (!state.token.empty() && !LooksLikeToken(state.token))
    engine::log::Warning("[PlayerAccountData] the default session token is not 32 lower-case hexadecimal digits");
  return state.token;
}

constexpr std::string_view kFallbackIp = "666.666.666.666";
constexpr std::string_view kFallbackAccount = "test%test%test";
constexpr std::string_view kFallbackVip = "1";
constexpr std::string_view kFallbackCountry = "NONE";
constexpr std::string_view kDefaultAvatar = "icon_A";
constexpr std::string_view kAvatarAtlasKey = "LobbyAtlas";
constexpr int32_t kNickNameRandomLimit = 1000000;

// A balance the client can show exactly: finite, not negative, a whole-coin-safe double (at most
// 2^53, beyond which a double is another number). Anything else is refused with one line and the
// held balance stays.
bool ShowableBalance(double balance, std::string_view what) {
  // Above this limit neighbouring whole numbers merge: 9007199254740993 is stored as
  // 9007199254740992.
  constexpr double kExactLimit = 9007199254740992.0;  // 2^53
  if (std::isfinite(balance) && balance >= 0 && balance <= kExactLimit) return true;
  engine::log::Warning("[PlayerAccountData] a {} balance of {} is refused; the held balance stays", what, balance);
  return false;
}

// The level text after lower-casing and removing every "vip"; logs it as the original does.
std::string StripVip(const std::string& str) {
  std::string lower = str;
  // std::tolower is undefined for negative values, hence the unsigned char parameter for bytes
  // above 127.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string rest;
  // One pass from left to right: "VIP03" is lowered to "vip03", the first three characters are
  // skipped, and "03" remains. Near the end compare() looks at the characters that are left, so it
  // does not read past the text.
  for (std::size_t i = 0; i < lower.size();) {
    if (lower.compare(i, 3, "vip") == 0) {
      i += 3;
    } else {
      rest.push_back(lower[i++]);
    }
  }
  // Screens read the level every frame: the line is written when the level text changes only.
  static std::string lastLogged;
  if (rest != lastLogged) {
    engine::log::Info("ORIGIN" + rest);
    lastLogged = rest;
  }
  return rest;
}

// A decimal 32-bit integer; 0 with a warning when the text is not one.
int32_t ParseLevel(const std::string& text, const std::string& original) {
  int32_t value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // Both tests are needed: `ec` catches empty text, a non-digit start and a value beyond 32 bits,
  // while `ptr != end` catches trailing text such as "3a", where the parse itself succeeds with 3.
  if (ec != std::errc() || ptr != end) {
    engine::log::Warning("VIP level text '{}' is not a number; using 0", original);
    return 0;
  }
  return value;
}

}  // namespace

// Marking the state as known keeps DefaultToken from reading the resource over this value. A
// non-empty token that TokenInfo has already stored is not replaced by a later call.
void PlayerAccountData::SetDefaultTokenInfo(std::string token) {
  DefaultTokenState().token = std::move(token);
  DefaultTokenState().known = true;
}

const std::string& PlayerAccountData::CurrentCurrency() {
  if (_currentCurrency.empty()) _currentCurrency = std::string(CoinDefinition::Silver);
  return _currentCurrency;
}

// Goes through CurrentCurrency() so that an unset choice is settled first. Any code other than
// gold's reads the silver balance.
double PlayerAccountData::CurrentCurrencyBalance() {
  return CurrentCurrency() == CoinDefinition::Gold ? _goldCoin : _silverCoin;
}

// The stored default stays until the SDK answer overwrites it. If the default is empty too, the
// next read asks again, which costs little because DefaultToken keeps its result.
const std::string& PlayerAccountData::TokenInfo() {
  if (_tokenInfo.empty()) _tokenInfo = DefaultToken();
  return _tokenInfo;
}

const std::string& PlayerAccountData::IP() {
  if (_ip.empty()) _ip = std::string(kFallbackIp);
  return _ip;
}

// The pointer shares the held record, so a caller sees later balance updates in it, and a change
// made through it reaches all other holders.
std::shared_ptr<lbyproto::PlayerMeRes> PlayerAccountData::PlayerInfo() {
  if (!_playerInfo && !_warnedNoPlayerInfo) {
    engine::log::Warning("還未取得PlayerMeRes相關資訊");
    _warnedNoPlayerInfo = true;
  }
  return _playerInfo;
}

const std::string& PlayerAccountData::UserAccount() {
  if (_userAccount.empty()) _userAccount = std::string(kFallbackAccount);
  return _userAccount;
}

// The random name is stored so that repeated reads agree. A server record with an empty nickname
// clears it, and the next read draws a new one.
const std::string& PlayerAccountData::NickName() {
  if (_nickName.empty()) _nickName = "TEST" + std::to_string(engine::Random::Range(0, kNickNameRandomLimit));
  return _nickName;
}

// Applies before the first server record. After it the field holds FormatVIP's result, which is
// "0" and not empty when the server names no level.
const std::string& PlayerAccountData::VipLv() {
  if (_VipLv.empty()) _VipLv = std::string(kFallbackVip);
  return _VipLv;
}

const std::string& PlayerAccountData::VipSLv() {
  if (_VipSLv.empty()) _VipSLv = std::string(kFallbackVip);
  return _VipSLv;
}

// The engine's identifier is used when no source is installed, not when an installed source
// answers with empty text.
const std::string& PlayerAccountData::MachineCode() {
  if (_machineCode.empty()) {
    DeviceIdSource* device = seam::Get<DeviceIdSource>();
    _machineCode = device ? device->DeviceId() : engine::SystemInfo::DeviceUniqueIdentifier();
    engine::log::Info("→ → → 初始化超級機碼" + _machineCode);
  }
  return _machineCode;
}

const std::string& PlayerAccountData::Country() {
  if (_country.empty()) {
    _country = std::string(kFallbackCountry);
    engine::log::Warning("尚未取得SDK資訊:國家地區");
  }
  return _country;
}

// The fields are stored before the flag goes up and CheckOnGetData runs, because that call may
// bind at once and the binding should find the new login's data. An empty argument brings the
// fallback back at the next read.
void PlayerAccountData::OnGetAccountDataFromSDK(const std::string& token, int64_t userID, const std::string& userName,
                                                const std::string& country, const std::string& ip) {
  engine::log::Info(">>>>取得SDK帳戶資料");
  _tokenInfo = token;
  _userID = userID;
  _userAccount = userName;
  _country = country;
  _ip = ip;
  UpdateLobbyMainUI();
  _isGetDataFromSDK = true;
  CheckOnGetData();
}

// A null record is ignored and changes neither data nor flags.
void PlayerAccountData::OnGetAccountDataFromGameServer(std::shared_ptr<lbyproto::PlayerMeRes> data) {
  if (!data) return;
  engine::log::Info(">>>>取得GameServer帳戶資料");
  _playerInfo = data;
  // The levels are rewritten inside the shared record, so the caller's object changes too. "VIP3"
  // becomes "03" both there and in the field copied from it below.
  data->set_viplvl(FormatVIP(data->viplvl()));
  data->set_vipsilver(FormatVIP(data->vipsilver()));
  engine::log::Info("playerInfo:VIPG" + data->viplvl() + "  VIPS:" + data->vipsilver() + "  ");
  _nickName = data->nickname();
  // A refused balance is replaced in the held record too, so no reader of it sees the bad value.
  if (ShowableBalance(data->goldcoin(), "gold")) _goldCoin = data->goldcoin();
  else data->set_goldcoin(_goldCoin);
  if (ShowableBalance(data->silvercoin(), "silver")) _silverCoin = data->silvercoin();
  else data->set_silvercoin(_silverCoin);
  _VipLv = data->viplvl();
  _VipExp = data->vipexp();
  _VipMaxExp = data->nextvipexp();
  _VipSLv = data->vipsilver();
  _VipSExp = data->vipsilverexp();
  _VipSMaxExp = data->nextvipsilver();
  UpdateLobbyMainUI();
  // Filled in before the broadcast below, so its receivers find an avatar name in the record.
  if (data->avatar().empty()) data->set_avatar(std::string(kDefaultAvatar));
  _isGetDataFromGameServer = true;
  BroadcastPlayerInfo();
  CheckOnGetData();
}

// A refused balance returns before the broadcast, so listeners hear of accepted values only.
void PlayerAccountData::UpdateGoldBalance(double balance) {
  if (!ShowableBalance(balance, "gold")) return;
  _goldCoin = balance;
  if (_playerInfo) _playerInfo->set_goldcoin(balance);
  BroadcastPlayerInfo();
}

void PlayerAccountData::UpdateSilverBalance(double balance) {
  if (!ShowableBalance(balance, "silver")) return;
  _silverCoin = balance;
  if (_playerInfo) _playerInfo->set_silvercoin(balance);
  BroadcastPlayerInfo();
}

// All or nothing: gold 50 with silver -1 changes neither balance. An accepted pair is announced by
// one broadcast, so no listener sees a new gold balance beside an old silver one.
void PlayerAccountData::UpdateBalance(double balanceG, double balanceS) {
  if (!ShowableBalance(balanceG, "gold") || !ShowableBalance(balanceS, "silver")) return;
  _goldCoin = balanceG;
  _silverCoin = balanceS;
  if (_playerInfo) {
    _playerInfo->set_goldcoin(balanceG);
    _playerInfo->set_silvercoin(balanceS);
  }
  BroadcastPlayerInfo();
}

// Sends no broadcast; a screen that shows the chosen balance has to read it again.
void PlayerAccountData::SetCurrency(const std::string& cur) { _currentCurrency = cur; }

// Clears progress, not data: the token, balances and record stay readable until new answers
// overwrite them. The bound flag has to go as well, since Bind returns early while it is set.
void PlayerAccountData::InitPlayerDataGetState() {
  _isGetDataFromSDK = false;
  _isGetDataFromGameServer = false;
  _isAccountBinded = false;
}

// "VIP3" is stripped to "3", parsed as 3 and padded to "03"; "12" stays "12". Zero and unreadable
// text give "0", not "00". Feeding a result back in returns the same text, so a record may pass
// through twice.
std::string PlayerAccountData::FormatVIP(const std::string& str) {
  if (str.empty()) {
    engine::log::Info("VIP內容為空");
    return "0";
  }
  const int32_t level = ParseLevel(StripVip(str), str);
  if (level == 0) return "0";
  return fmt::format("{:02d}", level);
}

int32_t PlayerAccountData::FormatVIPToInt(const std::string& str) {
  if (str.empty()) {
    engine::log::Info("VIP內容為空");
    return 0;
  }
  return ParseLevel(StripVip(str), str);
}

void PlayerAccountData::GetAvatar(const std::string& avatar, engine::ui::Image* img) {
  const std::string sprite = avatar.empty() ? std::string(kDefaultAvatar) : avatar;
  GameFlow::GameFlow* flow = GameFlow::GameFlow::Instance();
  if (flow == nullptr) {
    engine::log::Warning("[PlayerAccountData] no flow object to host the avatar atlas load");
    return;
  }
  // The load may finish after either object is gone, so the callback holds handles and asks them
  // again instead of keeping raw pointers.
  engine::Handle<GameFlow::GameFlow> host(flow);
  engine::Handle<engine::ui::Image> target(img);
  auto op = engine::packages::ContentPackages::Default().LoadAssetAsync(std::string(kAvatarAtlasKey), "SpriteAtlas");
  // The callback reads the operation it is handed: holding `op` in it would tie the two in a
  // cycle that outlives a load which never completes.
  op->OnCompleted([host, target, sprite](engine::AsyncOperation& done) {
    if (host.Get() == nullptr) return;  // the host went: the load's callback goes with it
    auto* op = static_cast<engine::packages::AssetOperation*>(&done);
    std::string error;
    // The asset is touched only after a successful load. A failed load, a missing asset, bad JSON
    // and JSON that is no atlas all end in the one error below.
    std::optional<nlohmann::json> data =
        op->Succeeded() && op->RawAsset() ? engine::packages::ParseAssetJson(*op->RawAsset(), error) : std::nullopt;
    std::shared_ptr<engine::ui::SpriteAtlas> atlas =
        data ? engine::ui::SpriteAtlas::FromJson(*data, op->RawAsset()->Describe()) : nullptr;
    if (!atlas) {
      engine::log::Error("Load failed.");
      return;
    }
    if (engine::ui::Image* image = target.Get()) image->SetSprite(atlas->GetSprite(sprite));
  });
}

// Called by both writers; the one that arrives second finds both flags up.
void PlayerAccountData::CheckOnGetData() {
  if (AllowBind()) Bind();
}

// Does not test AllowBind itself; CheckOnGetData does that. The flag makes a repeated server
// record in the same login harmless, and it is set even when there is no bridge to call.
void PlayerAccountData::Bind() {
  if (_isAccountBinded) return;
  if (NativeBridge* bridge = NativeBridge::Instance()) bridge->BindZone();
  _isAccountBinded = true;
}

void PlayerAccountData::ResetForTests() {
  _currentCurrency.clear();
  InitPlayerDataGetState();
  _userID = 0;
  _tokenInfo.clear();
  _ip.clear();
  _playerInfo.reset();
  _warnedNoPlayerInfo = false;
  _userAccount.clear();
  _nickName.clear();
  _goldCoin = _silverCoin = 0;
  _VipLv.clear();
  _VipSLv.clear();
  _VipExp = _VipMaxExp = _VipSExp = _VipSMaxExp = 0;
  _machineCode.clear();
  _country.clear();
  // Clears `known` as well, so the next token read goes back to the resource.
  DefaultTokenState() = DefaultTokenSetting{};
}

// Before the first server record the box holds a null record pointer, which listeners have to
// expect after an early balance update.
void PlayerAccountData::BroadcastPlayerInfo() {
  TriggerManager::Broadcast(TriggerIDCollection::LobbyUI::UpdateUIPlayerInfo, TriggerType::Trigger, std::string(),
                            engine::Boxed(_playerInfo));
}

void PlayerAccountData::UpdateLobbyMainUI() {
  // The lobby profile panel listens while it exists; without a listener nothing happens.
  static constexpr std::string_view kUpdateUI = TriggerIDCollection::UILobbyMain::UpdateMainUI;
  // Both login writers call this before raising their flag. An exception let through here would
  // leave the flag down, and the zone binding would not run.
  try {
    KvetCore::MessageManager::Broadcast<>(kUpdateUI);
  } catch (const KvetCore::MessageManager::BroadcastException& e) {
    // A key kept without listeners, or listeners of another signature: nobody can redraw.
    engine::log::Warning("[PlayerAccountData] {}", e.what());
  }
}

}  // namespace Zolv::Varemo::DataStructure
