#pragma once
// The build-wide switches of the application, read from settings assets (it has no command
// line or environment of its own): the settings profile loaded by content-package key at start
// (GlobalSetting, GlobalSettingProfile), the build's layout mode and settings path in the
// built-in resources (SystemSetting), scene objects switched by the layout mode
// (VersionActiveHandler), a resource level per known device (DeviceResourceHandler,
// DeviceResourceConfig) and the two tab pictures of the lobby's tabs (UITabColorConfig).
//
// The profile's developer endpoint and token are settings only: nothing logs them, and the
// shipped profile leaves both empty.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event_list.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene_data.h"
#include "engine/ui/sprite.h"
#include "framework/utility/scriptable_singleton.h"

/// The target platform of the build (values travel in settings).
enum class OsType : int32_t { None = 0, Windows = 1, Android = 2, IOS = 3 };

/// The settings profile (a settings asset loaded by key); defaults are those of a new asset.
struct GlobalSettingProfile {
  static constexpr std::string_view kAssetType = "GlobalSettingProfile";

  /// Version text the fish lobby shows.
  std::string Version = "20201015_01";
  /// Online switch: off, the fish game plays its local simulation and skips server calls.
  bool isConnetToServer = false;
  /// Developer mode: the fish connection uses the developer endpoint.
  bool isDeveloperMode = false;
  bool isDevServer = false;
  bool SLotGame = false;
  /// Switches the engine's logging when the profile loads.
  bool ShowDebug = false;
  /// The fish server endpoint in developer mode (never logged).
  std::string developeUrl;
  /// Developer token (never logged; nothing reads it).
  std::string developeToken;
  /// Reference screen size.
  int32_t defaultScreenWidth = 1280;
  int32_t defaultScreenHeight = 720;
  OsType DeviceType = OsType::None;

  void ReadFields(engine::Fields& fields);
};

/// Loads the settings profile at start and queues the packages that must be present.
class GlobalSetting : public engine::Component {
 public:
  /// The first live component; readers use Data().
  static inline engine::Handle<GlobalSetting> instance;

  /// Content-package key of the profile.
  std::string ProfileName = "GlobalSettingProfile";
  /// The loaded profile; empty until the load completes.
  std::shared_ptr<GlobalSettingProfile> data;
  /// Content-package keys queued for download at start.
  std::vector<std::string> PreloadList;
  /// Fired once the profile has loaded.
  engine::EventList LoadScene;

  /// The profile in force: the first instance's once loaded (it stays after that component is
  /// gone); a new asset's defaults before that, so readers never meet a missing profile.
  static const GlobalSettingProfile& Data();
  /// True once a profile has loaded in this process.
  static bool Loaded();
  /// Forgets the instance and the loaded profile (tests).
  static void ResetForTests();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnProfileLoaded(std::shared_ptr<GlobalSettingProfile> profile);
  static inline std::shared_ptr<GlobalSettingProfile> loaded_;
};

namespace Zolv::Varemo::Utility {

/// The build's layout modes (values travel in settings).
enum class SystemSettingLayoutMode : int32_t {
  ReleasedVersion = 0,
  ReleasedLogVersion = 1,
  Log = 2,
  Layout = 3,
  Log_Layout = 4,
};

/// The member name of a layout mode ("ReleasedVersion", ...).
std::string_view LayoutModeName(SystemSettingLayoutMode mode);

/// The layout mode record of the system settings.
struct DebugSetting {
  SystemSettingLayoutMode Mode = SystemSettingLayoutMode::ReleasedVersion;
  void ReadFields(engine::Fields& fields);
};

/// The system settings asset (built-in resource "SystemSettingConfig").
class SystemSetting {
 public:
  /// The asset, loaded on first use (which also raises the build marker when the mode asks
  /// for it); a new asset's defaults, with one error line, when the resource is missing.
  static SystemSetting* Instance();
  /// Makes `setting` the loaded asset (tests; null forgets it and the marker).
  static void SetInstance(std::unique_ptr<SystemSetting> setting);

  SystemSettingLayoutMode DebugMode() const { return _debugParemeters.Mode; }
  void SetDebugMode(SystemSettingLayoutMode mode) { _debugParemeters.Mode = mode; }
  const std::string& ConfigPath() const { return _configPath; }
  void SetConfigPath(std::string path) { _configPath = std::move(path); }
  const std::string& SlotConfigPath() const { return _slotConfigPath; }
  void SetSlotConfigPath(std::string path) { _slotConfigPath = std::move(path); }

  /// Creates the on-screen build marker when the mode is not ReleasedVersion (once per process).
  void SpawnDevText();
  /// The marker object, or nullptr.
  static engine::GameObject* DevObject() { return _devObj.Get(); }

  DebugSetting _debugParemeters;
  std::string _configPath;
  std::string _slotConfigPath;
  engine::TemplateRef _devTextPrefab;

  void ReadFields(engine::Fields& fields);

 private:
  static inline std::unique_ptr<SystemSetting> _instance;
  static inline engine::Handle<engine::GameObject> _devObj;
};

/// One object switched by the layout mode.
struct VersionActiveControlSet {
  engine::Handle<engine::GameObject> Obj;
  SystemSettingLayoutMode TargetMode = SystemSettingLayoutMode::ReleasedVersion;
  bool WhenTarget = false;
  bool WhenNotTarget = false;
  void ReadFields(engine::Fields& fields);
};

/// The two tab pictures of the lobby's tab widgets (a settings asset the lobby installs).
class UITabColorConfig {
 public:
  /// The installed configuration, or nullptr.
  static UITabColorConfig* Instance() { return instance_.get(); }
  /// Makes `config` the instance.
  static void SetInstance(std::shared_ptr<UITabColorConfig> config) { instance_ = std::move(config); }

  std::shared_ptr<const engine::ui::Sprite> OnSelectedSprite;
  std::shared_ptr<const engine::ui::Sprite> OnFreeSprite;
  engine::Color OnSelectedOutLineColor{1, 1, 1, 1};
  engine::Color OnSelectedTextColor{1, 1, 1, 1};
  engine::Color OnFreeOutLineColor{1, 1, 1, 1};
  engine::Color OnFreeTextColor{1, 1, 1, 1};

  /// Reads sprites as "Atlas/Sprite" and the four colours.
  void ReadFields(engine::Fields& fields);

 private:
  static inline std::shared_ptr<UITabColorConfig> instance_;
};

}  // namespace Zolv::Varemo::Utility

/// Switches scene objects on or off by the build's layout mode, on its first frame.
class VersionActiveHandler : public engine::Component {
 public:
  std::vector<Zolv::Varemo::Utility::VersionActiveControlSet> _datas;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
};

/// Resource levels of devices (values travel in settings).
enum class ResourceLevel : int32_t { High = 0, Normal = 1 };

/// One known device and its level.
struct DeviceResourceSet {
  std::string DeviceName;
  ::ResourceLevel Level = ::ResourceLevel::Normal;
  void ReadFields(engine::Fields& fields);
};

/// The known devices (settings asset "DeviceResourceConfig", loaded by type name).
class DeviceResourceConfig : public Zolv::Varemo::Utility::ScriptableSingleton<DeviceResourceConfig>,
                             public Zolv::Varemo::Utility::ISingleScriptableObject {
 public:
  std::vector<DeviceResourceSet> Data;
  std::string GetConfigName() const override { return "DeviceResourceConfig"; }
  void ReadFields(engine::Fields& fields);
};

/// The device's resource level (static only).
class DeviceResourceHandler {
 public:
  DeviceResourceHandler() = delete;
  /// Works out this device's level: Normal unless a known device of its exact name says
  /// otherwise (the last matching record wins).
  static ::ResourceLevel GetCurrentDeviceResourceLevel();
  /// The last result (Normal at start).
  static ::ResourceLevel ResourceLevel() { return _targetLevel; }

 private:
  static inline ::ResourceLevel _targetLevel = ::ResourceLevel::Normal;
};

/// Lets data name the enumerations of the boot settings by their member names.
template <>
struct engine::EnumNames<OsType> {
  static std::optional<OsType> Parse(std::string_view name);
};
template <>
struct engine::EnumNames<Zolv::Varemo::Utility::SystemSettingLayoutMode> {
  static std::optional<Zolv::Varemo::Utility::SystemSettingLayoutMode> Parse(std::string_view name);
};
template <>
struct engine::EnumNames<ResourceLevel> {
  static std::optional<ResourceLevel> Parse(std::string_view name);
};
