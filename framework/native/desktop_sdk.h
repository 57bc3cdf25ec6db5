#pragma once
// The desktop stand-ins of the two Java classes the game talks to on the phone: the maker's
// account SDK ("com.tarsel.morrowinsdk.MainActivity") and the device-ID plug-in
// ("com.example.deviceplugin.DeviceIdUtil"). They take the same method names and text
// arguments and answer through the same calls back into the game (JavaBridge::SendMessage), so
// the bridge runs unchanged. What they answer comes from settings: the account the player
// logs in with, the status of each answer, how the login answer travels, the account the
// player switches to in the user centre, and the device identifier.
//
// Settings: the built-in resource "Settings/DesktopSdk", or the JSON file named by the
// environment variable VAREMO_DESKTOP_SDK (for an account with a real session token, which
// the shipped settings leave empty). The token is a credential: nothing here logs it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/fields.h"
#include "framework/native/java_interop.h"

namespace interop {

/// One account as the SDK hands it over.
struct DesktopSdkAccount {
  /// The session token (never logged).
  std::string token;
  std::int64_t userId = 0;
  std::string userName;
  std::string country;
  std::string ip;
  void ReadFields(engine::Fields& fields);
};

/// How the login answer of "sdkAutoLogin" travels.
enum class LoginReply : int32_t {
  /// As the call's returned text.
  Return = 0,
  /// Through the call back into the game, on the next frame; the call returns empty text.
  Callback = 1,
  /// Not at all: the call returns empty text and nothing follows.
  None = 2,
};

/// What the desktop SDK answers.
struct DesktopSdkSettings {
  /// The scene object and method that receive the SDK's answers.
  std::string callbackObject = "NativeBridge";
  std::string callbackMethod = "ReceiveIOSOrAndroidMessage";
  /// The scene object and method that receive the device identifier.
  std::string deviceCallbackObject = "AndroidInfoManager";
  std::string deviceCallbackMethod = "Return_DeviceId";
  /// The account of the login answer.
  DesktopSdkAccount account;
  /// The account the player switches to when the user centre opens; none: no switch.
  std::optional<DesktopSdkAccount> switchAccount;
  /// Status of the switch answer.
  int32_t switchStatus = 1;
  /// Status of the "initsdk" answer (1 = success).
  int32_t initStatus = 1;
  /// Status of the "loginsdk" answer (1 = success).
  int32_t loginStatus = 1;
  /// How the login answer travels.
  LoginReply loginReply = LoginReply::Return;
  /// Status of the "sdkPay" answer (1 = success, 0 = failure, 2 = cancelled by the player).
  int32_t payStatus = 1;
  /// Statuses of the next "sdkPay" answers, used in turn before payStatus.
  std::vector<int32_t> payScript;
  /// The device identifier; empty: the engine's identifier of this machine.
  std::string deviceId;

  void ReadFields(engine::Fields& fields);

  /// The settings in force: the file named by VAREMO_DESKTOP_SDK when set, else the built-in
  /// "Settings/DesktopSdk"; the defaults above (with one error line) when neither reads.
  static DesktopSdkSettings Load();
  /// Settings that Load returns instead of reading (tests); nullopt goes back to reading.
  static void Preset(std::optional<DesktopSdkSettings> settings);
};

/// One call the desktop SDK received (the method and its text arguments).
struct DesktopSdkCall {
  std::string method;
  std::vector<std::string> args;
};

/// The account SDK stand-in ("com.tarsel.morrowinsdk.MainActivity").
class DesktopSdk : public JavaObject, public std::enable_shared_from_this<DesktopSdk> {
 public:
  /// The Java class it stands for.
  static constexpr std::string_view kClassName = "com.tarsel.morrowinsdk.MainActivity";

  explicit DesktopSdk(DesktopSdkSettings settings);

  /// The object created last, or null.
  static std::shared_ptr<DesktopSdk> Last();

  std::string_view ClassName() const override { return kClassName; }
  void Call(std::string_view method, const std::vector<std::string>& args) override;
  std::string CallString(std::string_view method, const std::vector<std::string>& args) override;

  /// What it answers; changes take effect for the next call.
  DesktopSdkSettings& Settings() { return settings_; }
  /// Calls kept for Calls() and CallsOf(): the latest ones.
  static constexpr std::size_t kKeptCalls = 256;

  /// The calls received, in order (the latest kKeptCalls).
  const std::vector<DesktopSdkCall>& Calls() const { return calls_; }
  /// The calls of one method, in order.
  std::vector<DesktopSdkCall> CallsOf(std::string_view method) const;

  /// The player switches to `account` in the SDK's own screens: a "switchLogin" answer with
  /// `status`; with status 1 the account becomes the one later logins answer with.
  void SwitchAccount(const DesktopSdkAccount& account, int32_t status = 1);
  /// Sends any answer text to the game (tests of unusual answers).
  void SendAnswer(std::string answer);

  /// The JSON text of an answer record of `type` with `status` and, when given, the account.
  static std::string AnswerText(std::string_view type, int32_t status, const DesktopSdkAccount* account);

 private:
  void Record(std::string_view method, const std::vector<std::string>& args);
  void Answer(std::string_view type, int32_t status, const DesktopSdkAccount* account);

  DesktopSdkSettings settings_;
  std::vector<DesktopSdkCall> calls_;
};

/// The device-ID plug-in stand-in ("com.example.deviceplugin.DeviceIdUtil").
class DesktopDeviceId : public JavaObject {
 public:
  /// The Java class it stands for.
  static constexpr std::string_view kClassName = "com.example.deviceplugin.DeviceIdUtil";

  explicit DesktopDeviceId(DesktopSdkSettings settings);

  std::string_view ClassName() const override { return kClassName; }
  /// "Call_DeviceId": answers with the identifier through the call back into the game.
  void Call(std::string_view method, const std::vector<std::string>& args) override;
  std::string CallString(std::string_view method, const std::vector<std::string>& args) override;

 private:
  DesktopSdkSettings settings_;
};

/// Registers both desktop classes with the Java bridge (each creation reads the settings).
void RegisterDesktopJavaClasses();

}  // namespace interop

/// Lets data name the login-answer modes ("Return", "Callback", "None").
template <>
struct engine::EnumNames<interop::LoginReply> {
  static std::optional<interop::LoginReply> Parse(std::string_view name);
};
