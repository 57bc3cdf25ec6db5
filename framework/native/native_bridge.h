#pragma once
// The one component that talks to the maker's account SDK on the Java side: it creates the
// SDK's object at start-up and initialises it, logs the player in (through the SDK, with the
// account of an earlier account switch, or again with the account held), turns the SDK's
// answers into steps of the start-up flow, hands the account to the account store and opens
// the lobby connection, forwards payments, binds the player's zone once per login, opens the
// SDK's own screens and forwards analytics events.
//
// The SDK's answers are SDKResult records as JSON text, delivered on the main thread through
// ReceiveIOSOrAndroidMessage (the Java side calls it by object and method name). The login
// token travels in them: no log line here carries it.
//
// AndroidInfoManager asks the device-ID plug-in for the identifier the account store uses as
// machine code.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/handle.h"
#include "engine/object.h"
#include "framework/native/enter_lobby_state.h"
#include "framework/native/java_interop.h"

/// The answer types of the SDK.
struct SDKResultCallbackType {
  static constexpr std::string_view InitSDK = "initsdk";
  static constexpr std::string_view Login = "loginsdk";
  static constexpr std::string_view Pay = "sdkPay";
  static constexpr std::string_view SwitchLogin = "switchLogin";
};

/// The account of a login or switch answer.
struct SDKLoginInfo {
  /// The login token (a credential: never logged).
  std::string token;
  std::int64_t userId = 0;
  std::string userName;
  std::string country;
  std::string ip;
};

/// One answer of the SDK.
struct SDKResult {
  /// One of the SDKResultCallbackType texts.
  std::string type;
  /// 1 = success; any other value = failure.
  std::int32_t status = 0;
  /// Free text from the SDK (not read).
  std::string Info;
  /// The account, for login and switch answers.
  std::optional<SDKLoginInfo> mUserbean;

  /// Reads an answer from its JSON text; nullopt with the reason in `error` when the text is
  /// not a JSON object or a field has the wrong kind (missing fields keep their defaults).
  static std::optional<SDKResult> Parse(std::string_view text, std::string& error);
};

/// A payment or zone-binding request, sent as JSON with the field names as keys in this order.
struct SDKPayRequest {
  std::string gameCoin;
  std::string gameOrderId;
  std::string gameZoneId;
  std::int32_t level = 0;
  std::string roleId;
  std::string roleName;
  /// Never filled by the client.
  std::string vipLevel;
  bool isFirst = false;

  /// The JSON text of the request.
  std::string ToJson() const;
};

/// The SDK bridge (one live instance, reached through Instance).
class NativeBridge : public engine::Component {
 public:
  /// How the next login runs.
  using EnterLobbyState = ::EnterLobbyState;

  /// The SDK's Java class.
  static constexpr std::string_view kPluginName = "com.tarsel.morrowinsdk.MainActivity";

  /// The live bridge, or null.
  static NativeBridge* Instance() { return _instance.Get(); }

  /// How the next login runs; starts at WithLogin.
  EnterLobbyState CurrentLoginState = EnterLobbyState::WithLogin;

  /// Creates the SDK object of `pluginName` and asks it to initialise ("sdkInit").
  void InitializePlugin(const std::string& pluginName);
  /// Runs the login that CurrentLoginState selects.
  void OnBtnClickLogin();
  /// Handles one SDK answer (JSON of SDKResult); the Java side calls it by name.
  void ReceiveIOSOrAndroidMessage(const std::string& str);
  /// Stores the payment request text and passes it to the SDK.
  void Buy(const std::string& payMoney);
  /// Calls "sdkPay" with the stored request.
  void OnBtnClickPay();
  /// Sends the player's zone, level and role to the SDK ("bindZoon").
  void BindZone();
  /// Opens the SDK's user centre.
  void OpenUserCenter();
  /// Opens the SDK's customer service.
  void OpenCustomerServiceCenter();
  /// Forwards an analytics event ("gameEvent"); true when the call was made (false without an
  /// SDK object).
  bool SendAdjustEvent(const std::string& eventName, const std::string& eventToken);
  /// A payment succeeded (logs only).
  void OnPaySuccess();
  /// A payment failed (logs only).
  void OnPayFail();

  /// The restart path set the login state (GameFlow.GoBackLogo): a lobby connection opened
  /// before it no longer restarts the flow when it closes.
  void OnFlowRestart(EnterLobbyState state);

  /// The SDK object, or null.
  interop::JavaObject* PluginInstance() const { return _pluginInstance.get(); }
  /// The last payment request text.
  const std::string& PayData() const { return _payData; }
  /// The answer of the last successful account switch, if any.
  const std::optional<SDKResult>& CacheSwitchData() const { return _cacheSwitchData; }

  /// The answer text as it may be logged: the value of every "token" field blanked out.
  static std::string BlankToken(std::string_view text);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnInitAnswer(const SDKResult& result);
  void OnLoginAnswer(const SDKResult& result);
  void OnPayAnswer(const SDKResult& result);
  void OnSwitchAnswer(const SDKResult& result);
  void LoginWithSwitchedAccount();
  void LogAccount(std::string_view what, const SDKLoginInfo& account) const;
  /// Opens the lobby connection with the connected and closed reactions of one login road;
  /// `stopsStopwatch` (the road after an SDK login) ends the running boot timing in both.
  void OpenLobbyConnection(std::string connectedText, std::string closeReason, bool stopsStopwatch);

  static inline engine::Handle<NativeBridge> _instance;

  std::shared_ptr<interop::JavaObject> _pluginInstance;
  std::string _payData;
  std::optional<SDKResult> _cacheSwitchData;
  // The SDK's "initsdk" answer is awaited (from InitializePlugin until a successful answer).
  bool _awaitingInit = false;
  // A "loginsdk" answer is awaited (from an SDK login until a successful answer).
  bool _awaitingLogin = false;
  // The flow went back to the logo since the bridge last opened the lobby connection.
  bool _restartedSinceConnect = false;
};

/// Asks the device-ID plug-in for the device identifier.
class AndroidInfoManager : public engine::Component {
 public:
  /// The plug-in's Java class (the scene may set another).
  std::string packageName = "com.example.deviceplugin.DeviceIdUtil";
  /// The Java object of the last request.
  std::shared_ptr<interop::JavaObject> jo;
  /// The last identifier delivered; empty until the first answer.
  static inline std::string DeviceId;

  /// The live component, or null.
  static AndroidInfoManager* Instance() { return _instance.Get(); }

  /// Sends a request (when a component lives) and returns the identifier known so far.
  static std::string GetDeviceId();
  /// Creates a plug-in object and asks it for the identifier ("Call_DeviceId").
  void Call_Android();
  /// The plug-in's answer; the Java side calls it by name.
  void Return_DeviceId(const std::string& _deviceId);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Handle<AndroidInfoManager> _instance;
};
