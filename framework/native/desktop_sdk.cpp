/*
 * Answers the game's Java bridge calls on desktop, in place of the account SDK and the device-ID
 * plug-in. Each object takes its own copy of the settings when it is created, and these decide
 * what a login, payment or account switch reports. A call is recorded, matched by method name, and
 * answered with JSON text sent to the configured callback object, except that a login can return
 * its text directly. The account object most recently created, initialised or logged in can be
 * reached through a shared weak reference.
 */
#include "framework/native/desktop_sdk.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/system_info.h"

namespace interop {
namespace {

constexpr std::string_view kSettingsResource = "Settings/DesktopSdk";
constexpr const char* kSettingsEnv = "VAREMO_DESKTOP_SDK";

// Created on first use, so a preset can be set even while other static objects are still being
// built.
std::optional<DesktopSdkSettings>& PresetSettings() {
  static std::optional<DesktopSdkSettings> preset;
  return preset;
}

// Weak, so this reference does not keep an SDK object alive after its owners let it go.
std::weak_ptr<DesktopSdk>& LastSdk() {
  static std::weak_ptr<DesktopSdk> last;
  return last;
}

// Reads settings from one JSON document; false (defaults kept) when it is not an object.
bool ReadSettings(const nlohmann::json& data, const std::string& file, DesktopSdkSettings& out) {
  if (!data.is_object()) {
    engine::log::Error("[DesktopSdk] {}: the settings are not a JSON object; the defaults are used", file);
    return false;
  }
  engine::Fields fields(data, engine::FieldContext{file, "", "DesktopSdkSettings"});
  out.ReadFields(fields);
  return true;
}

std::optional<nlohmann::json> ReadJsonFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::log::Error("[DesktopSdk] the settings file named by {} cannot be read", kSettingsEnv);
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json data =
      nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  // An empty file lands here too, because empty text is not a JSON document.
  if (data.is_discarded()) {
    engine::log::Error("[DesktopSdk] the settings file named by {} is not valid JSON", kSettingsEnv);
    return std::nullopt;
  }
  return data;
}

}  // namespace

void DesktopSdkAccount::ReadFields(engine::Fields& fields) {
  fields.Read("token", token);
  fields.Read("userId", userId);
  fields.Read("userName", userName);
  fields.Read("country", country);
  fields.Read("ip", ip);
}

void DesktopSdkSettings::ReadFields(engine::Fields& fields) {
  fields.Read("callbackObject", callbackObject);
  fields.Read("callbackMethod", callbackMethod);
  fields.Read("deviceCallbackObject", deviceCallbackObject);
  fields.Read("deviceCallbackMethod", deviceCallbackMethod);
  fields.Read("account", account);
  if (const nlohmann::json* raw = fields.Raw("switchAccount"); raw != nullptr && !raw->is_null()) {
    // Read into a local first, so a failed read leaves switchAccount as it was. Whether it is set
    // also matters: opening the user centre switches accounts only when it has a value.
    DesktopSdkAccount next;
    if (fields.Read("switchAccount", next)) switchAccount = next;
  }
  fields.Read("switchStatus", switchStatus);
  fields.Read("initStatus", initStatus);
  fields.Read("loginStatus", loginStatus);
  fields.Read("loginReply", loginReply);
  fields.Read("payStatus", payStatus);
  fields.Read("payScript", payScript);
  fields.Read("deviceId", deviceId);
}

// The first source that applies wins: the preset, then the file named by the environment variable,
// then the built-in resource, then the defaults. Sources are not merged.
DesktopSdkSettings DesktopSdkSettings::Load() {
  if (PresetSettings()) return *PresetSettings();
  DesktopSdkSettings settings;
  if (const char* path = std::getenv(kSettingsEnv); path != nullptr && *path != '\0') {
    if (std::optional<nlohmann::json> data = ReadJsonFile(path)) {
      // Only an unreadable file or invalid JSON falls through to the resource. Valid JSON that is
      // not an object, such as [], ends here with the defaults.
      ReadSettings(*data, std::string(kSettingsEnv), settings);
      return settings;
    }
    engine::log::Error("[DesktopSdk] falling back to the built-in settings");
  }
  std::optional<std::string> text = engine::Resources::LoadText(kSettingsResource);
  if (!text) {
    engine::log::Error("[DesktopSdk] no settings resource '{}'; the defaults are used", kSettingsResource);
    return settings;
  }
  nlohmann::json data = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
  if (data.is_discarded()) {
    engine::log::Error("[DesktopSdk] the settings resource '{}' is not valid JSON; the defaults are used",
                       kSettingsResource);
    return settings;
  }
  ReadSettings(data, std::string(kSettingsResource) + ".json", settings);
  return settings;
}

// An empty optional removes the preset, and the next Load reads the other sources again. Objects
// that already exist keep the settings they were built with.
void DesktopSdkSettings::Preset(std::optional<DesktopSdkSettings> settings) { PresetSettings() = std::move(settings); }

// ---- the account SDK ---------------------------------------------------------------------

DesktopSdk::DesktopSdk(DesktopSdkSettings settings) : settings_(std::move(settings)) {}

// Null when no SDK object has been made yet or the last one is gone.
std::shared_ptr<DesktopSdk> DesktopSdk::Last() { return LastSdk().lock(); }

// Returns copies, oldest first, and only from the calls still kept by Record.
std::vector<DesktopSdkCall> DesktopSdk::CallsOf(std::string_view method) const {
  std::vector<DesktopSdkCall> out;
  for (const DesktopSdkCall& call : calls_)
    if (call.method == method) out.push_back(call);
  return out;
}

// When the list is full, size - kKeptCalls + 1 is 1: the oldest call goes, the new one is added,
// and the size stays at kKeptCalls.
void DesktopSdk::Record(std::string_view method, const std::vector<std::string>& args) {
  // Only the latest calls are kept: every login and analytics event calls in, for as long as
  // the client runs.
  if (calls_.size() >= kKeptCalls) calls_.erase(calls_.begin(), calls_.begin() + (calls_.size() - kKeptCalls + 1));
  calls_.push_back(DesktopSdkCall{std::string(method), args});
}

std::string DesktopSdk::AnswerText(std::string_view type, int32_t status, const DesktopSdkAccount* account) {
  // The ordered type writes the keys in the order they are set. A payment with status 2 gives
  // {"type":"sdkPay","status":2,"Info":"cancelled"}, while status 2 for another type gives
  // "failed".
  nlohmann::ordered_json answer;
  answer["type"] = type;
  answer["status"] = status;
  answer["Info"] = status == 1 ? "ok" : (type == "sdkPay" && status == 2 ? "cancelled" : "failed");
  if (account != nullptr) {
    answer["mUserbean"] = {{"token", account->token},
                           {"userId", account->userId},
                           {"userName", account->userName},
                           {"country", account->country},
                           {"ip", account->ip}};
  }
  // dump() throws on strings that are not valid UTF-8, so account texts set from code must be
  // UTF-8.
  return answer.dump();
}

void DesktopSdk::SendAnswer(std::string answer) {
  JavaBridge::SendMessage(settings_.callbackObject, settings_.callbackMethod, std::move(answer));
}

void DesktopSdk::Answer(std::string_view type, int32_t status, const DesktopSdkAccount* account) {
  engine::log::Info("[DesktopSdk] answers {} with status {}", type, status);
  SendAnswer(AnswerText(type, status, account));
}

void DesktopSdk::Call(std::string_view method, const std::vector<std::string>& args) {
  // Login is handled in CallString and everything else here, each passing on what belongs to the
  // other. That keeps the two from calling each other endlessly and records a call just once. With
  // LoginReply::Return, a login made this way gets no answer.
  if (method == "sdkAutoLogin") {
    CallString(method, args);  // records the call itself; the answer text is dropped
    return;
  }
  Record(method, args);
  if (method == "sdkInit") {
    // Needs the object to be owned by a shared_ptr; otherwise the reference would be empty.
    LastSdk() = weak_from_this();
    Answer("initsdk", settings_.initStatus, nullptr);
  } else if (method == "sdkPay") {
    int32_t status = settings_.payStatus;
    // Scripted results are used up from the front, then payStatus applies. With payScript [2, 1]
    // and payStatus 0, three payments answer 2, 1 and 0.
    if (!settings_.payScript.empty()) {
      status = settings_.payScript.front();
      settings_.payScript.erase(settings_.payScript.begin());
    }
    Answer("sdkPay", status, nullptr);
  } else if (method == "bindZoon") {
    engine::log::Info("[DesktopSdk] zone bound");
  } else if (method == "sdkOpenUserCenter") {
    engine::log::Info("[DesktopSdk] user centre opened");
    // The configured account is not used up, so each opening of the user centre repeats the
    // switch.
    if (settings_.switchAccount) SwitchAccount(*settings_.switchAccount, settings_.switchStatus);
  } else if (method == "sdkOpenCustomerService") {
    engine::log::Info("[DesktopSdk] customer service opened");
  } else if (method == "gameEvent") {
    engine::log::Info("[DesktopSdk] analytics event {}", args.empty() ? std::string() : args.front());
  } else {
    engine::log::Warning("[DesktopSdk] no method '{}'", method);
  }
}

std::string DesktopSdk::CallString(std::string_view method, const std::vector<std::string>& args) {
  if (method != "sdkAutoLogin") {
    Call(method, args);
    return {};
  }
  Record(method, args);
  LastSdk() = weak_from_this();
  // The account goes along only with a successful login; for other statuses the answer has no
  // mUserbean.
  const DesktopSdkAccount* account = settings_.loginStatus == 1 ? &settings_.account : nullptr;
  switch (settings_.loginReply) {
    case LoginReply::Return:
      engine::log::Info("[DesktopSdk] answers loginsdk with status {}", settings_.loginStatus);
      return AnswerText("loginsdk", settings_.loginStatus, account);
    case LoginReply::Callback: Answer("loginsdk", settings_.loginStatus, account); return {};
    case LoginReply::None: engine::log::Info("[DesktopSdk] login asked; no answer"); return {};
  }
  // Reached only if loginReply holds a value outside the enumeration.
  return {};
}

void DesktopSdk::SwitchAccount(const DesktopSdkAccount& account, int32_t status) {
  // With status 1 the new account replaces the login account, so later logins report it too. The
  // answer carries the account for every status, unlike a login.
  if (status == 1) settings_.account = account;
  Answer("switchLogin", status, &account);
}

// ---- the device-ID plug-in ------------------------------------------------------------------

DesktopDeviceId::DesktopDeviceId(DesktopSdkSettings settings) : settings_(std::move(settings)) {}

void DesktopDeviceId::Call(std::string_view method, const std::vector<std::string>& /*args*/) {
  if (method != "Call_DeviceId") {
    engine::log::Warning("[DesktopDeviceId] no method '{}'", method);
    return;
  }
  // An empty configured id means the machine's own identifier. The id is sent as bare text, not
  // wrapped in JSON like the SDK's answers.
  std::string id = settings_.deviceId.empty() ? engine::SystemInfo::DeviceUniqueIdentifier() : settings_.deviceId;
  JavaBridge::SendMessage(settings_.deviceCallbackObject, settings_.deviceCallbackMethod, std::move(id));
}

// The returned text is always empty; the id arrives only through the callback.
std::string DesktopDeviceId::CallString(std::string_view method, const std::vector<std::string>& args) {
  Call(method, args);
  return {};
}

void RegisterDesktopJavaClasses() {
  // Settings are loaded each time the factory runs, not at registration, so a preset must be in
  // place before the object is created. A payment script or account switch changes only that
  // object's copy.
  JavaBridge::RegisterClass(std::string(DesktopSdk::kClassName), [] {
    auto sdk = std::make_shared<DesktopSdk>(DesktopSdkSettings::Load());
    LastSdk() = sdk;
    return std::static_pointer_cast<JavaObject>(sdk);
  });
  JavaBridge::RegisterClass(std::string(DesktopDeviceId::kClassName), [] {
    return std::static_pointer_cast<JavaObject>(std::make_shared<DesktopDeviceId>(DesktopSdkSettings::Load()));
  });
}

}  // namespace interop

// Names are matched exactly, including case; an unknown one gives nullopt instead of a default.
std::optional<interop::LoginReply> engine::EnumNames<interop::LoginReply>::Parse(std::string_view name) {
  if (name == "Return") return interop::LoginReply::Return;
  if (name == "Callback") return interop::LoginReply::Callback;
  if (name == "None") return interop::LoginReply::None;
  return std::nullopt;
}
