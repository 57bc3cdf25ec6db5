#pragma once
// Device, platform and screen facts the game reads from the engine, as settable stand-ins: the
// executable and the tests set what they need; everything else starts from the machine where
// that is cheap (host name, kernel, locale, network interfaces) or from fixed values. The
// defaults describe the game's target: an Android phone in landscape at 1280 x 720.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The family of the operating system the game runs on.
enum class OperatingSystemFamily : int32_t { Other = 0, MacOSX = 1, Windows = 2, Linux = 3 };

/// The platform the game was built for.
enum class RuntimePlatform : int32_t {
  WindowsPlayer,
  WindowsEditor,
  OSXPlayer,
  OSXEditor,
  LinuxPlayer,
  LinuxEditor,
  Android,
  IPhonePlayer,
  WebGLPlayer,
};

/// The language the device's user has chosen.
enum class SystemLanguage : int32_t {
  Afrikaans,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  Chinese,
  Czech,
  Danish,
  Dutch,
  English,
  Estonian,
  Faroese,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hungarian,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
  ChineseSimplified,
  ChineseTraditional,
  Hindi,
  Unknown,
};

/// How the screen is held.
enum class ScreenOrientation : int32_t { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

/// The ISO-like code of a language: "en", "ja", "zh-Hans", "zh-Hant", "zh"; "und" for Unknown.
std::string_view LanguageCode(SystemLanguage language);
/// The member name of a language ("English", "ChineseTraditional"), for logs and options.
std::string_view LanguageName(SystemLanguage language);
/// A language from its member name (any letter case), its code, or a locale such as
/// "zh_TW.UTF-8" or "pt-BR"; nullopt when not recognised.
std::optional<SystemLanguage> ParseSystemLanguage(std::string_view text);
/// The member name of a platform ("Android").
std::string_view PlatformName(RuntimePlatform platform);
/// A platform from its member name (any letter case); nullopt when not recognised.
std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view name);

/// The device and platform facts (static; every value settable, Reset restores the defaults).
class SystemInfo {
 public:
  SystemInfo() = delete;

  /// Sleep timeout value: the screen never dims.
  static constexpr int32_t kNeverSleep = -1;
  /// Sleep timeout value: the device's own setting applies.
  static constexpr int32_t kSystemSetting = -2;

  /// Restores every value to its default.
  static void Reset();

  /// The device's name chosen by its user (default: the host name).
  static std::string DeviceName();
  /// Overrides DeviceName until Reset.
  static void SetDeviceName(std::string_view name);
  /// The device model (default: kernel name and machine type, e.g. "Linux x86_64").
  static std::string DeviceModel();
  /// Overrides DeviceModel until Reset.
  static void SetDeviceModel(std::string_view model);
  /// A stable identifier of this device (default: derived from the machine id by a one-way
  /// hash, never the machine id itself; 32 hex digits).
  static std::string DeviceUniqueIdentifier();
  /// Overrides DeviceUniqueIdentifier until Reset.
  static void SetDeviceUniqueIdentifier(std::string_view id);
  /// The operating system as text (default: kernel name and release).
  static std::string OperatingSystem();
  /// Overrides OperatingSystem until Reset.
  static void SetOperatingSystem(std::string_view text);
  /// The operating system family (default: the one this program was built for).
  static OperatingSystemFamily OsFamily();
  /// Overrides OsFamily until Reset.
  static void SetOsFamily(OperatingSystemFamily family);
  /// The platform the game acts as (default: Android, the game's target).
  static RuntimePlatform Platform();
  /// Overrides Platform until Reset.
  static void SetPlatform(RuntimePlatform platform);
  /// The user's language (default: from the locale settings; English when none is set).
  static SystemLanguage Language();
  /// Overrides Language until Reset.
  static void SetLanguage(SystemLanguage language);

  /// The application's version text (default "1.0.0").
  static std::string ApplicationVersion();
  /// Overrides ApplicationVersion until Reset.
  static void SetApplicationVersion(std::string_view version);
  /// The unique identifier of this build (default: 32 zeros).
  static std::string BuildGuid();
  /// Overrides BuildGuid until Reset.
  static void SetBuildGuid(std::string_view guid);
  /// Whether the game keeps running while in the background (default false).
  static bool RunInBackground();
  /// Overrides RunInBackground until Reset.
  static void SetRunInBackground(bool run);
  /// Seconds of inactivity before the screen dims, or kNeverSleep / kSystemSetting (default).
  static int32_t SleepTimeout();
  /// Overrides SleepTimeout until Reset.
  static void SetSleepTimeout(int32_t timeout);

  /// Screen width in pixels (default 1280).
  static int32_t ScreenWidth();
  /// Screen height in pixels (default 720).
  static int32_t ScreenHeight();
  /// Sets the screen size in pixels.
  static void SetScreenSize(int32_t width, int32_t height);
  /// Screen density in dots per inch (default 160).
  static float ScreenDpi();
  /// Overrides ScreenDpi until Reset.
  static void SetScreenDpi(float dpi);
  /// How the screen is held (default LandscapeLeft).
  static ScreenOrientation Orientation();
  /// Overrides Orientation until Reset.
  static void SetOrientation(ScreenOrientation orientation);

  /// The host's own IPv4 addresses, most useful first (default: the network interfaces' IPv4
  /// addresses, loopback last; "127.0.0.1" when there are none).
  static std::vector<std::string> HostIPv4Addresses();
  /// Overrides HostIPv4Addresses until Reset.
  static void SetHostIPv4Addresses(std::vector<std::string> addresses);
  /// The first host IPv4 address ("127.0.0.1" when the list is empty).
  static std::string FirstHostIPv4();
  /// The current region's name, two letters (default: the locale's territory; "US" when none).
  static std::string RegionName();
  /// Overrides RegionName until Reset.
  static void SetRegionName(std::string_view region);
};

}  // namespace engine
