/*
 * Turns settings data into values the rest of the client reads through static accessors. Two roads
 * lead in: GlobalSetting starts a load by package key when it awakes and publishes the profile in
 * a static pointer once the load completes, while SystemSetting is read from a built-in resource
 * inside the first Instance() call. Until a source has arrived, or when it fails, readers get
 * default values instead of null. The name tables at the top serve the ReadFields methods, which
 * accept enumeration values by name. VersionActiveHandler and DeviceResourceHandler then apply the
 * loaded data to scene objects and to the device's level.
 */
#include "framework/flow/boot_settings.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/system_info.h"
#include "engine/ui/text.h"
#include "framework/assets/assets_manager.h"

namespace {

// Walks the table and compares exact, case-sensitive text, so "Android" gives OsType::Android
// while "android" gives nullopt. The table size is deduced, so a new row needs no other change
// here.
template <class E, std::size_t N>
std::optional<E> ParseName(const std::pair<std::string_view, E> (&names)[N], std::string_view name) {
  for (const auto& [n, v] : names)
    if (n == name) return v;
  return std::nullopt;
}

constexpr std::pair<std::string_view, OsType> kOsTypes[] = {
    {"None", OsType::None}, {"Windows", OsType::Windows}, {"Android", OsType::Android}, {"IOS", OsType::IOS}};

using Zolv::Varemo::Utility::SystemSettingLayoutMode;
// Read in both directions: Parse goes from name to mode and LayoutModeName from mode to name. A
// mode added to the enumeration without a row here cannot be named in data and is logged as
// "Unknown".
constexpr std::pair<std::string_view, SystemSettingLayoutMode> kModes[] = {
    {"ReleasedVersion", SystemSettingLayoutMode::ReleasedVersion},
    {"ReleasedLogVersion", SystemSettingLayoutMode::ReleasedLogVersion},
    {"Log", SystemSettingLayoutMode::Log},
    {"Layout", SystemSettingLayoutMode::Layout},
    {"Log_Layout", SystemSettingLayoutMode::Log_Layout}};

constexpr std::pair<std::string_view, ResourceLevel> kLevels[] = {{"High", ResourceLevel::High},
                                                                  {"Normal", ResourceLevel::Normal}};

// Built on the first call and kept until exit, so Data() can hand out a reference to it at any
// time before a profile has loaded.
const GlobalSettingProfile& DefaultProfile() {
  static const GlobalSettingProfile profile;
  return profile;
}

}  // namespace

std::optional<OsType> engine::EnumNames<OsType>::Parse(std::string_view name) { return ParseName(kOsTypes, name); }
std::optional<SystemSettingLayoutMode> engine::EnumNames<SystemSettingLayoutMode>::Parse(std::string_view name) {
  return ParseName(kModes, name);
}
std::optional<ResourceLevel> engine::EnumNames<ResourceLevel>::Parse(std::string_view name) {
  return ParseName(kLevels, name);
}

// ---- GlobalSettingProfile / GlobalSetting ------------------------------------------------

void GlobalSettingProfile::ReadFields(engine::Fields& fields) {
  fields.Read("Version", Version);
  fields.Read("isConnetToServer", isConnetToServer);
  fields.Read("isDeveloperMode", isDeveloperMode);
  fields.Read("isDevServer", isDevServer);
  fields.Read("SLotGame", SLotGame);
  fields.Read("ShowDebug", ShowDebug);
  fields.Read("developeUrl", developeUrl);
  fields.Read("developeToken", developeToken);
  fields.Read("defaultScreenWidth", defaultScreenWidth);
  fields.Read("defaultScreenHeight", defaultScreenHeight);
  fields.Read("DeviceType", DeviceType);
}

// The reference belongs to the profile in force at the moment of the call. One taken before the
// load goes on showing the defaults afterwards, so readers should call again instead of keeping
// it.
const GlobalSettingProfile& GlobalSetting::Data() { return loaded_ ? *loaded_ : DefaultProfile(); }

bool GlobalSetting::Loaded() { return loaded_ != nullptr; }

void GlobalSetting::ResetForTests() {
  instance = nullptr;
  loaded_ = nullptr;
}

// The instance slot is claimed before the load starts, because OnProfileLoaded compares against it
// to decide whose profile counts. A second component does not take the slot but still queues its
// own list and loads its own profile.
void GlobalSetting::Awake() {
  if (!instance) instance = engine::Handle<GlobalSetting>(this);
  for (const auto& key : PreloadList) AssetsManager::AddDownloadList(key);
  // The callback holds a handle and a copy of the key, not the bare pointer, so a load that
  // completes after the component is gone finds null and stops.
  engine::Handle<GlobalSetting> self(this);
  const std::string key = ProfileName;
  AssetsManager::LoadAsset<GlobalSettingProfile>(
      this, key, [self, key](engine::packages::LoadOperation<GlobalSettingProfile>& op) {
        GlobalSetting* setting = self.Get();
        if (!setting) return;
        // On failure LoadScene is not fired and the logging switch stays as it was; Data() keeps
        // returning what it returned before.
        if (!op.Succeeded() || !op.Result()) {
          engine::log::Error("[GlobalSetting] the settings profile \"{}\" could not be loaded: {}; the defaults stay",
                             key, op.Error());
          return;
        }
        setting->OnProfileLoaded(op.Result());
      });
}

// The comparison matters when there are several components: a later one going away must not clear
// the slot of the first.
void GlobalSetting::OnDestroy() {
  // The profile stays in force (Data()); a later component may become the instance.
  if (instance.Get() == this) instance = nullptr;
}

void GlobalSetting::OnProfileLoaded(std::shared_ptr<GlobalSettingProfile> profile) {
  data = std::move(profile);
  // The instance's profile replaces what is there; another component's fills the slot only while
  // it is empty. Example: B, not the instance, loads first and its profile is used; when A, the
  // instance, loads, A's takes over. In the reverse order B's changes nothing outside B.
  if (instance.Get() == this || !loaded_) loaded_ = data;
  engine::log::Info("[GlobalSetting] profile \"{}\" loaded: version {}, {}", ProfileName, data->Version,
                    data->isConnetToServer ? "online" : "offline");
  // Fired after loaded_ is set, so listeners that call Data() see the new profile. The logging
  // switch comes last, which means the line above and whatever the listeners log still follow the
  // previous setting.
  LoadScene.Invoke();
  engine::log::SetEnabled(data->ShowDebug);
}

void GlobalSetting::ReadFields(engine::Fields& fields) {
  fields.Read("ProfileName", ProfileName);
  fields.Read("PreloadList", PreloadList);
  fields.Read("LoadScene", LoadScene);
}

// ---- SystemSetting ---------------------------------------------------------------------

namespace Zolv::Varemo::Utility {

std::string_view LayoutModeName(SystemSettingLayoutMode mode) {
  for (const auto& [n, v] : kModes)
    if (v == mode) return n;
  return "Unknown";
}

void DebugSetting::ReadFields(engine::Fields& fields) { fields.Read("Mode", Mode); }

void SystemSetting::ReadFields(engine::Fields& fields) {
  fields.Read("_debugParemeters", _debugParemeters);
  fields.Read("_configPath", _configPath);
  fields.Read("_slotConfigPath", _slotConfigPath);
  fields.Read("_devTextPrefab", _devTextPrefab);
}

SystemSetting* SystemSetting::Instance() {
  if (_instance) return _instance.get();
  auto setting = std::make_unique<SystemSetting>();
  std::optional<nlohmann::json> json;
  if (auto text = engine::Resources::LoadText("SystemSettingConfig")) {
    try {
      // Comments are allowed in the resource. A syntax error throws and leaves `json` empty, so it
      // ends in the same branch as a missing resource; so does valid JSON that is not an object,
      // such as a list.
      json = nlohmann::json::parse(*text, nullptr, true, /*ignore_comments=*/true);
    } catch (const std::exception& e) {
      engine::log::Error("[SystemSetting] \"SystemSettingConfig\" is not valid JSON: {}", e.what());
    }
  }
  if (json && json->is_object()) {
    engine::FieldContext context;
    context.file = "SystemSettingConfig";
    context.typeName = "SystemSetting";
    engine::Fields fields(*json, std::move(context));
    setting->ReadFields(fields);
  } else {
    engine::log::Error(
        "[SystemSetting] the built-in resource \"SystemSettingConfig\" is missing or broken; "
        "the release defaults are used");
  }
  // Stored before the marker is created, so code in the template that asks for Instance() gets
  // this object and does not start a second load.
  _instance = std::move(setting);
  _instance->SpawnDevText();
  return _instance.get();
}

// Drops the handle to the marker but does not destroy the marker object, and raises no new one: a
// setting installed this way gets its marker when SpawnDevText is called.
void SystemSetting::SetInstance(std::unique_ptr<SystemSetting> setting) {
  _instance = std::move(setting);
  _devObj = nullptr;
}

void SystemSetting::SpawnDevText() {
  if (DebugMode() == SystemSettingLayoutMode::ReleasedVersion || _devObj) return;
  if (_devTextPrefab.Empty()) {
    engine::log::Warning("[SystemSetting] no build marker template is set");
    return;
  }
  engine::GameObject* marker = engine::Instantiate(_devTextPrefab);
  if (!marker) return;
  marker->transform().localPosition = {};
  marker->transform().localRotation = {};
  _devObj = engine::Handle<engine::GameObject>(marker);
  // ReleasedVersion has already returned above, so "Dev:" stands for Log, Layout and Log_Layout.
  const std::string prefix =
      DebugMode() == SystemSettingLayoutMode::ReleasedLogVersion ? "    ReleaseLog:" : "    Dev:";
  if (auto* text = marker->GetComponentInChildren<engine::ui::Text>(true)) {
    text->SetText(prefix + engine::SystemInfo::BuildGuid());
  }
}

void VersionActiveControlSet::ReadFields(engine::Fields& fields) {
  fields.Read("Obj", Obj);
  fields.Read("TargetMode", TargetMode);
  fields.Read("WhenTarget", WhenTarget);
  fields.Read("WhenNotTarget", WhenNotTarget);
}

void UITabColorConfig::ReadFields(engine::Fields& fields) {
  // Sprites are stored as text and looked up by name. A key that is absent leaves the current
  // sprite in place, since the lookup runs only after a successful read.
  std::string selected, free;
  if (fields.Read("OnSelectedSprite", selected))
    OnSelectedSprite = engine::ui::SpriteAtlasLibrary::FindSprite(selected);
  if (fields.Read("OnFreeSprite", free)) OnFreeSprite = engine::ui::SpriteAtlasLibrary::FindSprite(free);
  fields.Read("OnSelectedOutLineColor", OnSelectedOutLineColor);
  fields.Read("OnSelectedTextColor", OnSelectedTextColor);
  fields.Read("OnFreeOutLineColor", OnFreeOutLineColor);
  fields.Read("OnFreeTextColor", OnFreeTextColor);
}

}  // namespace Zolv::Varemo::Utility

// ---- VersionActiveHandler ----------------------------------------------------------------

void VersionActiveHandler::ReadFields(engine::Fields& fields) { fields.Read("_datas", _datas); }

// The mode is read once, and a change made later does not reach these objects. Example: with
// TargetMode Log, WhenTarget true and WhenNotTarget false, the object is on in Log and off in the
// other four modes. If two records name the same object, the later one decides.
void VersionActiveHandler::Start() {
  using namespace Zolv::Varemo::Utility;
  const SystemSettingLayoutMode mode = SystemSetting::Instance()->DebugMode();
  engine::log::Info("Version : {0}", LayoutModeName(mode));
  for (const auto& set : _datas)
    if (auto* obj = set.Obj.Get()) obj->SetActive(mode == set.TargetMode ? set.WhenTarget : set.WhenNotTarget);
}

// ---- device resource level -------------------------------------------------------------

void DeviceResourceSet::ReadFields(engine::Fields& fields) {
  fields.Read("DeviceName", DeviceName);
  fields.Read("Level", Level);
}

void DeviceResourceConfig::ReadFields(engine::Fields& fields) { fields.Read("Data", Data); }

ResourceLevel DeviceResourceHandler::GetCurrentDeviceResourceLevel() {
  // Reset first, so that a repeated call without a match, or without a configuration, does not
  // keep the level of an earlier call.
  _targetLevel = ::ResourceLevel::Normal;
  if (DeviceResourceConfig* config = DeviceResourceConfig::Instance()) {
    const std::string device = engine::SystemInfo::DeviceName();
    for (const auto& set : config->Data)
      if (set.DeviceName == device) _targetLevel = set.Level;
  }
  return _targetLevel;
}
