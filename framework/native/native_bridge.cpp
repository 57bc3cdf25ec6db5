/*
 * Carries the game's traffic with the phone's SDK and the login that follows from it. Calls go out
 * by method name through a Java object; answers come back as JSON text to
 * ReceiveIOSOrAndroidMessage, which parses them and picks a handler by type. An accepted init
 * answer moves the boot flow on, and OnBtnClickLogin then picks one of three login roads, which
 * meet in OpenLobbyConnection. Flags for a pending init, a pending login and a restart since the
 * last connection keep repeated answers and late close events from moving the flow twice. A second
 * component asks the device-ID plug-in for an identifier and keeps the answer.
 */
#include "framework/native/native_bridge.h"

#include <charconv>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/fields.h"
#include "engine/log.h"
#include "framework/account/player_account_data.h"
#include "framework/events/time_counter.h"
#include "framework/flow/boot_services.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/game_flow.h"
#include "framework/ui/dialogs.h"
#include "framework/ui/hint_node.h"
#include "framework/utility/seam.h"

using Zolv::Varemo::DataStructure::PlayerAccountData;
using Zolv::Varemo::GameFlow::GameFlow;
using Zolv::Varemo::GameFlow::LobbyConnection;

namespace {

// Progress of the start-up bar along the login.
constexpr float kLoginProgress = 0.8f;
// Shown once the lobby socket has connected; kLoginProgress is shown before the connection is
// opened, so the bar steps from 0.8 to 0.85.
constexpr float kConnectedProgress = 0.85f;

// An absent or null key counts as success and leaves `out` as it was, so the caller's default
// survives. A value of another type returns false with `error` naming the key.
bool ReadText(const nlohmann::json& object, const char* key, std::string& out, std::string& error) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) {
    error = std::string("\"") + key + "\" is not text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// Follows ReadText's rule for absent and null keys, and also takes a number written as text. A
// fraction such as 1.5 is refused, because it is neither of the integer kinds tested here.
template <class I>
bool ReadInteger(const nlohmann::json& object, const char* key, I& out, std::string& error) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (it->is_number_integer() || it->is_number_unsigned()) {
    out = it->get<I>();
    return true;
  }
  if (it->is_string()) {  // some SDK builds send numbers as text
    const std::string& text = it->get_ref<const std::string&>();
    I value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size()) {
      out = value;
      return true;
    }
  }
  error = std::string("\"") + key + "\" is not an integer";
  return false;
}

}  // namespace

// ---- records ---------------------------------------------------------------------------

std::optional<SDKResult> SDKResult::Parse(std::string_view text, std::string& error) {
  // With exceptions off, malformed text yields a discarded value instead of a throw, so both bad
  // JSON and a valid non-object such as an array end in the same error return.
  nlohmann::json data = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (data.is_discarded() || !data.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  SDKResult result;
  // The chain stops at the first field of the wrong type, so `error` names that field and the
  // whole answer is rejected rather than half filled.
  if (!ReadText(data, "type", result.type, error) || !ReadInteger(data, "status", result.status, error) ||
      !ReadText(data, "Info", result.Info, error))
    return std::nullopt;
  // An absent or null account is legal and leaves mUserbean empty, which the login and switch
  // handlers test for. An empty object still counts as an account, with its fields at their
  // defaults.
  auto bean = data.find("mUserbean");
  if (bean != data.end() && !bean->is_null()) {
    if (!bean->is_object()) {
      error = "\"mUserbean\" is not an object";
      return std::nullopt;
    }
    SDKLoginInfo info;
    if (!ReadText(*bean, "token", info.token, error) || !ReadInteger(*bean, "userId", info.userId, error) ||
        !ReadText(*bean, "userName", info.userName, error) || !ReadText(*bean, "country", info.country, error) ||
        !ReadText(*bean, "ip", info.ip, error))
      return std::nullopt;
    result.mUserbean = std::move(info);
  }
  return result;
}

std::string SDKPayRequest::ToJson() const {
  // The ordered variant writes the keys in the order they are assigned below; the plain json type
  // would sort them by name.
  nlohmann::ordered_json out;
  out["gameCoin"] = gameCoin;
  out["gameOrderId"] = gameOrderId;
  out["gameZoneId"] = gameZoneId;
  out["level"] = level;
  out["roleId"] = roleId;
  out["roleName"] = roleName;
  out["vipLevel"] = vipLevel;
  out["isFirst"] = isFirst;
  return out.dump();
}

// ---- NativeBridge ---------------------------------------------------------------------

std::string NativeBridge::BlankToken(std::string_view text) {
  // Works on the raw text, so an answer that is not valid JSON is blanked as well. One pass
  // from left to right: the cost stays linear and the stack flat whatever the token's length.
  static constexpr std::string_view kKey = "\"token\"";
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  // Each round copies the text up to the value's opening quote and resumes at its closing quote.
  // For {"token":"abc","ip":"x"} the key is at 1, the value begins at 10 and its closing quote is
  // at 13, so the result is {"token":"","ip":"x"}.
  for (std::size_t at = text.find(kKey); at != std::string_view::npos; at = text.find(kKey, at)) {
    std::size_t i = at + kKey.size();
    while (i < text.size() && isSpace(text[i])) ++i;
    // Without a colon this is not a key but, for example, a value that reads "token"; the search
    // moves past it and `from` stays put, so the text is copied unchanged later.
    if (i >= text.size() || text[i] != ':') {
      at += kKey.size();
      continue;
    }
    ++i;
    while (i < text.size() && isSpace(text[i])) ++i;
    // A value that is not quoted text, such as null, is left as it stands.
    if (i >= text.size() || text[i] != '"') {
      at += kKey.size();
      continue;
    }
    const std::size_t valueBegin = i + 1;
    // A backslash skips the character after it, so an escaped quote inside the value does not end
    // it early. A backslash as the very last character takes `end` one past the size, which is why
    // the check below uses >=.
    std::size_t end = valueBegin;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    if (end >= text.size()) {  // an unterminated value: everything after its opening quote goes
      out.append(text.substr(from, valueBegin - from));
      from = text.size();
      break;
    }
    out.append(text.substr(from, valueBegin - from));
    from = end;  // the closing quote and what follows are kept
    at = end + 1;
  }
  out.append(text.substr(from));
  return out;
}

void NativeBridge::Awake() { _instance = this; }

void NativeBridge::OnDestroy() {
  // The test keeps a bridge that is being destroyed from clearing the reference when another one
  // has registered since.
  if (_instance.Get() == this) _instance.Reset();
}

void NativeBridge::InitializePlugin(const std::string& pluginName) {
  TimeCounter::CountStart("初始化SDK");
  engine::log::Info(">>>> Start SDK Init");
  _pluginInstance = interop::JavaBridge::NewObject(pluginName);
  if (!_pluginInstance) {
    engine::log::Error("Plugin Instance Error");
    return;
  }
  // Set before the call so that an answer is accepted however soon it arrives; OnInitAnswer
  // ignores answers while this is false.
  _awaitingInit = true;
  _pluginInstance->Call("sdkInit", {});
}

void NativeBridge::OnBtnClickLogin() {
  switch (CurrentLoginState) {
    case EnterLobbyState::WithLogin: {
      TimeCounter::CountStart("登入SDK(AUTO LOGIN)");
      engine::log::Info(">>>> Start SDK Login");
      if (!_pluginInstance) {
        engine::log::Error("Plugin Instance Error");
        return;
      }
      // Must be set before the answer is handled, since OnLoginAnswer drops a login answer nobody
      // waits for. If the returned text is empty, the flag stays set and a login answer arriving
      // later through the callback is still accepted.
      _awaitingLogin = true;
      std::string answer = _pluginInstance->CallString("sdkAutoLogin", {});
      ReceiveIOSOrAndroidMessage(answer);
      return;
    }
    case EnterLobbyState::ReEnterLobbyWithoutLoginSDK:
      TimeCounter::CountStart("重回大廳(無須SDK LOGIN)");
      Zolv::Varemo::GameFlow::SetBootProgress(kLoginProgress, "Logining To Game Server...");
      // No SDK call and no new account data on this road: the connection uses what
      // PlayerAccountData already holds.
      OpenLobbyConnection("RE Login Success...", "重回大廳後SOCKET CLOSE", /*stopsStopwatch=*/false);
      GameFlow::ReLoginFinish();
      // ReLoginFinish only put the login state back (through the same hook as the restart
      // path): the connection just opened still restarts the flow when it is left.
      _restartedSinceConnect = false;
      return;
    case EnterLobbyState::Switch: LoginWithSwitchedAccount(); return;
  }
  engine::log::Error("[NativeBridge] unknown login state {}", static_cast<int>(CurrentLoginState));
}

void NativeBridge::LoginWithSwitchedAccount() {
  if (!_cacheSwitchData || !_cacheSwitchData->mUserbean) {
    // Only a successful switch with an account is ever cached; without one, ask the SDK.
    engine::log::Warning("[NativeBridge] no switched account is held; logging in through the SDK");
    // Changing the state first sends the repeated call down the SDK road; with Switch still set it
    // would come straight back here without end.
    CurrentLoginState = EnterLobbyState::WithLogin;
    OnBtnClickLogin();
    return;
  }
  TimeCounter::CountStart("重回大廳(切換帳號，無須SDK LOGIN)");
  Zolv::Varemo::GameFlow::SetBootProgress(kLoginProgress, "Switch Success And Login To Game Server...");
  const SDKLoginInfo& account = *_cacheSwitchData->mUserbean;
  LogAccount("Switch account", account);
  // The account has to be stored before the connection is opened, because OpenLobbyConnection
  // checks the stored token.
  PlayerAccountData::OnGetAccountDataFromSDK(account.token, account.userId, account.userName, account.country,
                                             account.ip);
  OpenLobbyConnection("Login Success...", "切換帳號後SOCKET CLOSE", /*stopsStopwatch=*/false);
  // The switch is used up by this login, so the next one goes through the SDK unless a restart
  // sets another state.
  CurrentLoginState = EnterLobbyState::WithLogin;
}

void NativeBridge::ReceiveIOSOrAndroidMessage(const std::string& str) {
  engine::log::Info(">>>> Receive SDK Callback :[" + BlankToken(str) + "]");
  // Empty text is a normal result of sdkAutoLogin when the answer travels by callback, so it ends
  // here without an error and without touching the waiting flags.
  if (str.empty()) {
    engine::log::Info(">>>> SDK Callback NULL");
    return;
  }
  std::string error;
  std::optional<SDKResult> result = SDKResult::Parse(str, error);
  if (!result) {
    engine::log::Error(">>>> SDK Callback unreadable ({}); the answer is dropped", error);
    return;
  }
  // Every answer's kind and status go to the error log, whatever the status, so that the SDK's
  // traffic stands out among the client's own lines.
  engine::log::Error(">>>> TYPE:{0} / Status:{1}", result->type, result->status);
  // A type that matches none of the four leaves no effect beyond the log line above.
  if (result->type == SDKResultCallbackType::InitSDK) {
    OnInitAnswer(*result);
  } else if (result->type == SDKResultCallbackType::Login) {
    OnLoginAnswer(*result);
  } else if (result->type == SDKResultCallbackType::Pay) {
    OnPayAnswer(*result);
  } else if (result->type == SDKResultCallbackType::SwitchLogin) {
    OnSwitchAnswer(*result);
  }
}

void NativeBridge::OnInitAnswer(const SDKResult& result) {
  if (!_awaitingInit) {
    // A repeated answer must not move the flow on a second time (the trigger would stay set
    // and skip a later state).
    engine::log::Warning(">>>> initsdk answer ignored: the SDK is initialised already");
    return;
  }
  // Stops the stopwatch that InitializePlugin started, for a failed answer as well as a good one.
  TimeCounter::CountFinish();
  if (result.status != 1) {
    engine::log::Error("INIT FAIL");
    return;
  }
  // Cleared on success alone: after a failed status the bridge still waits, so a later answer with
  // status 1 can move the flow on.
  _awaitingInit = false;
  engine::log::Info("INIT Success，準備進行Login");
  GameFlow::SetTrigger(GameFlow::IsFinished);
}

void NativeBridge::OnLoginAnswer(const SDKResult& result) {
  if (!_awaitingLogin) {
    // A repeated answer must not open a second lobby connection.
    engine::log::Warning(">>>> loginsdk answer ignored: no login waits for it");
    return;
  }
  TimeCounter::CountFinish();
  if (result.status != 1) {
    engine::log::Error("Login FAIL");
    return;
  }
  Zolv::Varemo::GameFlow::SetBootProgress(kLoginProgress, "Logining To Game Server...");
  engine::log::Info("STATUS 1 callbackResult NULL:{0}", !result.mUserbean.has_value());
  if (!result.mUserbean) {
    engine::log::Error("Login FAIL: the answer carries no account");
    return;
  }
  // Cleared once an account is in hand. A failed status, or a success without an account, leaves
  // the wait open for another answer.
  _awaitingLogin = false;
  const SDKLoginInfo& account = *result.mUserbean;
  LogAccount("SDK account", account);
  PlayerAccountData::OnGetAccountDataFromSDK(account.token, account.userId, account.userName, account.country,
                                             account.ip);
  // Times a second stretch, from the SDK's answer to the lobby connection; passing true below
  // hands the stopping of it to OpenLobbyConnection.
  TimeCounter::CountStart("SDK登入後連大廳");
  OpenLobbyConnection("Login Success...", "SDK登入後SOCKET CLOSE", /*stopsStopwatch=*/true);
}

void NativeBridge::OnPayAnswer(const SDKResult& result) {
  engine::log::Info(std::string("SDK購買結果:") + (result.status == 1 ? "成功" : "失敗"));
  // Every status other than 1 takes the failure road, including 2, which the desktop settings use
  // for a purchase the player cancelled.
  if (result.status == 1) OnPaySuccess();
  else OnPayFail();
}

void NativeBridge::OnSwitchAnswer(const SDKResult& result) {
  // The SDK has switched its account whatever status it reports, so every answer with an account
  // is a switch; one without an account leaves nothing to log in with.
  if (!result.mUserbean) {
    engine::log::Error(">>>> switchLogin answer without an account: the account stays as it is");
    return;
  }
  if (LobbyConnection* connection = seam::Get<LobbyConnection>()) connection->LeaveLobby();
  LogAccount("Switch to account", *result.mUserbean);
  // With the Switch state the next OnBtnClickLogin takes the account from _cacheSwitchData instead
  // of calling sdkAutoLogin.
  GameFlow::GoBackLogo("切換帳號成功", EnterLobbyState::Switch);
  _cacheSwitchData = result;
}

void NativeBridge::OnFlowRestart(EnterLobbyState state) {
  // The next OnBtnClickLogin reads this state to choose its road, and the flag tells the close
  // callback that a restart is already under way.
  CurrentLoginState = state;
  _restartedSinceConnect = true;
}

void NativeBridge::LogAccount(std::string_view what, const SDKLoginInfo& account) const {
  engine::log::Info(">>>> {}: userId {}, userName {}, country {}", what, account.userId, account.userName,
                    account.country);
}

void NativeBridge::OpenLobbyConnection(std::string connectedText, std::string closeReason, bool stopsStopwatch) {
  LobbyConnection* connection = seam::Get<LobbyConnection>();
  // The token is demanded only when the connection layer works with a server; otherwise an empty
  // one is accepted. A missing layer makes this false and is reported by the check further down.
  const bool online = connection != nullptr && connection->UseServer();
  if (online && PlayerAccountData::TokenInfo().empty()) {
    engine::log::Error(
        "[NativeBridge] the lobby connection is not opened: the SDK gave no session token and no default "
        "token is configured");
    if (stopsStopwatch) TimeCounter::CountFinish();
    return;
  }
  if (connection == nullptr) {
    engine::log::Error("[NativeBridge] no connection layer: the lobby connection cannot open");
    if (stopsStopwatch) TimeCounter::CountFinish();
    return;
  }
  // Reset before connecting, so that the flag speaks only of restarts that come after this
  // connection was requested.
  _restartedSinceConnect = false;
  // The callbacks can run after this object is gone, so they hold a handle and do nothing when it
  // no longer resolves.
  engine::Handle<NativeBridge> self(this);
  auto onConnected = [self, connectedText, stopsStopwatch] {
    if (self.Get() == nullptr) return;
    Zolv::Varemo::GameFlow::SetBootProgress(kConnectedProgress, connectedText);
    // Each connection starts with a new hint system, replacing the one before; it has to be in
    // place before the inbox tree is built through Instance.
    HintNodeSystem::Instance = std::make_shared<HintNodeSystem>();
    HintNodeSystem::Instance->BuildInboxTree();
    GameFlow::SetTrigger(GameFlow::IsFinished);
    if (stopsStopwatch) TimeCounter::CountFinish();
  };
  auto onClosed = [self, closeReason, stopsStopwatch] {
    NativeBridge* bridge = self.Get();
    if (bridge == nullptr) return;
    if (stopsStopwatch) TimeCounter::CountFinish();
    LobbyConnection* link = seam::Get<LobbyConnection>();
    // A close while the layer is not leaving the lobby, or with no layer at all, does not restart
    // the flow from here.
    if (!(link != nullptr && link->IsLeavingLobby())) return;
    if (bridge->_restartedSinceConnect) {
      // The road that closed the connection went back to the logo itself (an account switch,
      // closing all connections): a second restart would undo its login state.
      engine::log::Info("[NativeBridge] lobby connection closed after the restart began ({})", closeReason);
      return;
    }
    GameFlow::GoBackLogo(closeReason, EnterLobbyState::WithLogin);
  };
  connection->ConnectToLobbySocket(std::move(onConnected), std::move(onClosed));
}

void NativeBridge::Buy(const std::string& payMoney) {
  // Kept in the member because OnBtnClickPay takes no argument and sends whatever was stored last.
  _payData = payMoney;
  // The request names the order, the player and their name: it is handed over, never logged.
  engine::log::Info("PAY DATA: {} bytes handed to the SDK", _payData.size());
  OnBtnClickPay();
}

void NativeBridge::OnBtnClickPay() {
  if (!_pluginInstance) {
    engine::log::Error("Plugin Instance Error");
    return;
  }
  _pluginInstance->Call("sdkPay", {_payData});
}

void NativeBridge::BindZone() {
  SDKPayRequest request;
  request.gameCoin = "NOT BUYING";
  request.gameOrderId = "NOT BUYING";
  request.gameZoneId = PlayerAccountData::Country();
  // The zone is the player's country; an empty one is sent as the text NONE. Likewise the coin and
  // order fields carry a fixed text, since no purchase is made here.
  if (request.gameZoneId.empty()) request.gameZoneId = "NONE";
  if (std::shared_ptr<lbyproto::PlayerMeRes> info = PlayerAccountData::PlayerInfo())
    request.level = PlayerAccountData::FormatVIPToInt(info->vipsilver());
  request.roleName = PlayerAccountData::NickName();
  request.roleId = std::to_string(PlayerAccountData::UserID());
  LobbyConnection* connection = seam::Get<LobbyConnection>();
  // Without a connection layer the player is reported as not being on a first login.
  request.isFirst = connection != nullptr && connection->IsFirstLogin();
  engine::log::Info("BindZone>>>Zone:{0},LV:{1},Name:{2}", request.gameZoneId, request.level, request.roleName);
  // Done before the SDK object is checked, so the mask is closed even when nothing can be sent.
  UIMaskController::CloseMask();
  if (!_pluginInstance) {
    engine::log::Error("Plugin Instance Error");
    return;
  }
  _pluginInstance->Call("bindZoon", {request.ToJson()});
}

void NativeBridge::OpenUserCenter() {
  if (_pluginInstance) _pluginInstance->Call("sdkOpenUserCenter", {});
}

void NativeBridge::OpenCustomerServiceCenter() {
  if (_pluginInstance) _pluginInstance->Call("sdkOpenCustomerService", {});
}

// True means the event was handed to the SDK object, not that it reached its destination; false
// means there was no object to take it.
bool NativeBridge::SendAdjustEvent(const std::string& eventName, const std::string& eventToken) {
  if (!_pluginInstance) {
    engine::log::Warning("[NativeBridge] no SDK object: the event {} is not sent", eventName);
    return false;
  }
  _pluginInstance->Call("gameEvent", {eventName, eventToken});
  return true;
}

void NativeBridge::OnPaySuccess() { engine::log::Info("購買成功"); }

void NativeBridge::OnPayFail() { engine::log::Info("購買失敗"); }

// ---- AndroidInfoManager ---------------------------------------------------------------

void AndroidInfoManager::ReadFields(engine::Fields& fields) { fields.Read("packageName", packageName); }

void AndroidInfoManager::Awake() {
  _instance = this;
  // Comes after _instance is set, because GetDeviceId reaches the manager through Instance().
  GetDeviceId();
}

void AndroidInfoManager::OnDestroy() {
  if (_instance.Get() == this) _instance.Reset();
}

std::string AndroidInfoManager::GetDeviceId() {
  // The plug-in answers later through Return_DeviceId, so the text returned here is the one held
  // at the moment, possibly from an earlier request. Call again after the answer to read the new
  // one.
  if (AndroidInfoManager* manager = Instance()) manager->Call_Android();
  return DeviceId;
}

void AndroidInfoManager::Call_Android() {
  // Every request makes a new plug-in object and replaces the one held; when none can be made,
  // nothing is asked and DeviceId keeps its value.
  jo = interop::JavaBridge::NewObject(packageName);
  if (jo) jo->Call("Call_DeviceId", {});
}

void AndroidInfoManager::Return_DeviceId(const std::string& _deviceId) {
  DeviceId = _deviceId;
  engine::log::Info(">>> 取得DeviceId： " + DeviceId);
}
