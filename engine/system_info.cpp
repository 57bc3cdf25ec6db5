/*
 * Keeps one process-wide set of device, platform, screen and locale values behind a mutex, seeded
 * from the machine on first use and changed through setters. Two tables and a few locale helpers
 * turn languages and platforms into text and back, and the same helpers pick the default language
 * and region. The defaults are gathered once, copied into the current values and then left
 * untouched, so Reset can put them back. Getters and setters go through the lock, except the
 * screen size and density getters, which read atomics that each write refreshes.
 */
#include "engine/system_info.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <utility>

namespace engine {
namespace {

// The views point at string literals, so LanguageCode and LanguageName can return them without any
// lifetime limit.
struct LanguageEntry {
  SystemLanguage language;
  std::string_view name;
  std::string_view code;
};

// The size must match the number of rows. With too few rows, the rest would be zero-filled as
// Afrikaans with an empty name and code, and empty text would then parse as that language.
constexpr std::array<LanguageEntry, 44> kLanguages = {{
    {SystemLanguage::Afrikaans, "Afrikaans", "af"},
    {SystemLanguage::Arabic, "Arabic", "ar"},
    {SystemLanguage::Basque, "Basque", "eu"},
    {SystemLanguage::Belarusian, "Belarusian", "be"},
    {SystemLanguage::Bulgarian, "Bulgarian", "bg"},
    {SystemLanguage::Catalan, "Catalan", "ca"},
    {SystemLanguage::Chinese, "Chinese", "zh"},
    {SystemLanguage::Czech, "Czech", "cs"},
    {SystemLanguage::Danish, "Danish", "da"},
    {SystemLanguage::Dutch, "Dutch", "nl"},
    {SystemLanguage::English, "English", "en"},
    {SystemLanguage::Estonian, "Estonian", "et"},
    {SystemLanguage::Faroese, "Faroese", "fo"},
    {SystemLanguage::Finnish, "Finnish", "fi"},
    {SystemLanguage::French, "French", "fr"},
    {SystemLanguage::German, "German", "de"},
    {SystemLanguage::Greek, "Greek", "el"},
    {SystemLanguage::Hebrew, "Hebrew", "he"},
    {SystemLanguage::Hungarian, "Hungarian", "hu"},
    {SystemLanguage::Icelandic, "Icelandic", "is"},
    {SystemLanguage::Indonesian, "Indonesian", "id"},
    {SystemLanguage::Italian, "Italian", "it"},
    {SystemLanguage::Japanese, "Japanese", "ja"},
    {SystemLanguage::Korean, "Korean", "ko"},
    {SystemLanguage::Latvian, "Latvian", "lv"},
    {SystemLanguage::Lithuanian, "Lithuanian", "lt"},
    {SystemLanguage::Norwegian, "Norwegian", "no"},
    {SystemLanguage::Polish, "Polish", "pl"},
    {SystemLanguage::Portuguese, "Portuguese", "pt"},
    {SystemLanguage::Romanian, "Romanian", "ro"},
    {SystemLanguage::Russian, "Russian", "ru"},
    {SystemLanguage::SerboCroatian, "SerboCroatian", "sh"},
    {SystemLanguage::Slovak, "Slovak", "sk"},
    {SystemLanguage::Slovenian, "Slovenian", "sl"},
    {SystemLanguage::Spanish, "Spanish", "es"},
    {SystemLanguage::Swedish, "Swedish", "sv"},
    {SystemLanguage::Thai, "Thai", "th"},
    {SystemLanguage::Turkish, "Turkish", "tr"},
    {SystemLanguage::Ukrainian, "Ukrainian", "uk"},
    {SystemLanguage::Vietnamese, "Vietnamese", "vi"},
    {SystemLanguage::ChineseSimplified, "ChineseSimplified", "zh-Hans"},
    {SystemLanguage::ChineseTraditional, "ChineseTraditional", "zh-Hant"},
    {SystemLanguage::Hindi, "Hindi", "hi"},
    {SystemLanguage::Unknown, "Unknown", "und"},
}};

// Other language codes that name a language of the list.
constexpr std::array<std::pair<std::string_view, SystemLanguage>, 8> kCodeAliases = {{
    {"iw", SystemLanguage::Hebrew},
    {"in", SystemLanguage::Indonesian},
    {"nb", SystemLanguage::Norwegian},
    {"nn", SystemLanguage::Norwegian},
    {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian},
    {"bs", SystemLanguage::SerboCroatian},
    {"c", SystemLanguage::English},  // the "C" locale
}};

// Here too the size must match the rows: a zero-filled row would pair WindowsPlayer with an empty
// name.
constexpr std::array<std::pair<RuntimePlatform, std::string_view>, 9> kPlatforms = {{
    {RuntimePlatform::WindowsPlayer, "WindowsPlayer"},
    {RuntimePlatform::WindowsEditor, "WindowsEditor"},
    {RuntimePlatform::OSXPlayer, "OSXPlayer"},
    {RuntimePlatform::OSXEditor, "OSXEditor"},
    {RuntimePlatform::LinuxPlayer, "LinuxPlayer"},
    {RuntimePlatform::LinuxEditor, "LinuxEditor"},
    {RuntimePlatform::Android, "Android"},
    {RuntimePlatform::IPhonePlayer, "IPhonePlayer"},
    {RuntimePlatform::WebGLPlayer, "WebGLPlayer"},
}};

// Changes ASCII letters only and ignores the C locale, so the bytes of multi-byte UTF-8 characters
// pass through unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return LowerCopy(a) == LowerCopy(b); }

// A locale's parts: "zh_TW.UTF-8@x" -> language "zh", territory "TW", script "".
struct Locale {
  // Language and script are stored in lower case and territory in upper case, which the
  // comparisons in LanguageFromLocale rely on. A part that is absent stays empty.
  std::string language, script, territory;
};

// Accepts both "_" and "-" as separators, so "zh-Hant-TW" gives language "zh", script "hant" and
// territory "TW". Text that starts with a separator gives an empty language.
Locale SplitLocale(std::string_view text) {
  // Drops the encoding and modifier first, so that "UTF-8" is not cut at its own hyphen. Without
  // either mark the search returns npos and substr keeps the whole text.
  text = text.substr(0, text.find_first_of(".@"));
  Locale out;
  std::size_t part = 0;
  while (!text.empty()) {
    const auto cut = text.find_first_of("_-");
    const std::string_view part_text = text.substr(0, cut);
    if (part == 0) {
      out.language = LowerCopy(part_text);
    } else if (part_text.size() == 4) {
      // A later part of four characters is taken as a script, wherever it stands, so it can't fill
      // the territory.
      out.script = LowerCopy(part_text);
    } else if (out.territory.empty()) {
      // The first part of another length wins: in "en_US_POSIX" the territory is "US" and "POSIX"
      // is ignored.
      out.territory = std::string(part_text);
      for (char& c : out.territory) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    ++part;
    // This exit is needed because npos + 1 wraps to 0: remove_prefix would then remove nothing and
    // the loop would never end.
    if (cut == std::string_view::npos) break;
    text.remove_prefix(cut + 1);
  }
  return out;
}

// Returns nullopt for an empty or unknown language, leaving the fallback to the caller.
std::optional<SystemLanguage> LanguageFromLocale(std::string_view text) {
  const Locale loc = SplitLocale(text);
  if (loc.language.empty()) return std::nullopt;
  // Chinese is settled before the table lookup, whose "zh" row knows only the plain variant. The
  // script outranks the territory, so "zh-Hans-HK" is Simplified although "zh_HK" is Traditional.
  if (loc.language == "zh") {
    if (loc.script == "hant") return SystemLanguage::ChineseTraditional;
    if (loc.script == "hans") return SystemLanguage::ChineseSimplified;
    if (loc.territory == "TW" || loc.territory == "HK" || loc.territory == "MO") {
      return SystemLanguage::ChineseTraditional;
    }
    // A bare "zh" says nothing about the script and stays plain Chinese, while any remaining
    // territory, as in "zh_CN", means Simplified.
    if (loc.territory.empty()) return SystemLanguage::Chinese;
    return SystemLanguage::ChineseSimplified;
  }
  // "POSIX" is another name of the "C" locale, which the alias table also maps to English.
  if (loc.language == "posix") return SystemLanguage::English;
  for (const auto& e : kLanguages) {
    if (e.code == loc.language) return e.language;
  }
  for (const auto& [code, language] : kCodeAliases) {
    if (code == loc.language) return language;
  }
  return std::nullopt;
}

// The locale that decides messages, as the C library reads it.
std::string EnvLocale() {
  // The order is the precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG. A variable
  // set to empty text counts as unset, so the search goes on.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v != nullptr && *v != '\0') return v;
  }
  return {};
}

// Gives 64 lower-case hex digits, or an empty string when the digest fails, which the caller must
// check.
std::string HexSha256(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) {
    // The high half of the byte goes first, so 0x3A becomes "3a".
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0xF]);
  }
  return out;
}

// Tries the next file when one is missing, has an empty first line or can't be hashed. The prefix
// and the cut to 32 digits shape the result, so changing either changes the default id of machines
// that have one. The fallback has the same length.
std::string MachineDeviceId() {
  for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(file);
    std::string id;
    if (in && std::getline(in, id) && !id.empty()) {
      // An application-specific one-way derivation: the raw machine id stays private.
      const std::string hex = HexSha256("varemo-device-id:" + id);
      if (!hex.empty()) return hex.substr(0, 32);
    }
  }
  return std::string(32, '0');
}

std::vector<std::string> MachineIPv4() {
  std::vector<std::string> outside, loopback;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) == 0) {
    for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
      // The null test must come first because an interface may have no address. The family test
      // makes the cast to sockaddr_in below valid.
      if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_UP) == 0) continue;
      char text[INET_ADDRSTRLEN] = {};
      const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
      if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) == nullptr) continue;
      ((a->ifa_flags & IFF_LOOPBACK) != 0 ? loopback : outside).emplace_back(text);
    }
    ::freeifaddrs(list);
  }
  // Loopback addresses go last so that FirstHostIPv4, which takes the front, prefers one that
  // other hosts may reach.
  outside.insert(outside.end(), loopback.begin(), loopback.end());
  // Also covers a failed getifaddrs, so the default list always has at least one entry.
  if (outside.empty()) outside.emplace_back("127.0.0.1");
  return outside;
}

// The initializers are the defaults for whatever MachineDefaults doesn't set; language and region
// also keep theirs when the environment names no locale.
struct Values {
  std::string device_name;
  std::string device_model;
  std::string device_id;
  std::string operating_system;
  OperatingSystemFamily os_family = OperatingSystemFamily::Other;
  RuntimePlatform platform = RuntimePlatform::Android;
  SystemLanguage language = SystemLanguage::English;
  std::string app_version = "1.0.0";
  std::string build_guid = std::string(32, '0');
  bool run_in_background = false;
  int32_t sleep_timeout = SystemInfo::kSystemSetting;
  int32_t screen_width = 1280;
  int32_t screen_height = 720;
  float screen_dpi = 160.0f;
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
  std::vector<std::string> ipv4;
  std::string region = "US";
};

Values MachineDefaults() {
  Values v;
  char host[256] = {};
  // One byte less than the zeroed buffer is offered, so the name stays terminated even if
  // gethostname truncates it.
  v.device_name = (::gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') ? host : "localhost";
  utsname u{};
  if (::uname(&u) == 0) {
    v.device_model = std::string(u.sysname) + " " + u.machine;
    v.operating_system = std::string(u.sysname) + " " + u.release;
  } else {
    v.device_model = "Unknown";
    v.operating_system = "Unknown";
  }
  v.device_id = MachineDeviceId();
#if defined(_WIN32)
  v.os_family = OperatingSystemFamily::Windows;
#elif defined(__APPLE__)
  v.os_family = OperatingSystemFamily::MacOSX;
#elif defined(__linux__)
  v.os_family = OperatingSystemFamily::Linux;
#endif
  const std::string locale = EnvLocale();
  if (!locale.empty()) {
    // A locale that is set but not recognised gives Unknown; English remains only when no locale
    // is set.
    v.language = LanguageFromLocale(locale).value_or(SystemLanguage::Unknown);
    const std::string territory = SplitLocale(locale).territory;
    // Only two-character territories are taken, so "es_419" leaves the region at "US".
    if (territory.size() == 2) v.region = territory;
  }
  v.ipv4 = MachineIPv4();
  return v;
}

struct State {
  std::mutex mutex;
  // Must be declared before current, which is copied from it; members are initialised in
  // declaration order.
  Values defaults = MachineDefaults();
  Values current = defaults;
  // The screen values, read every frame by the layout, mirrored for reads without the lock.
  std::atomic<int32_t> width{0}, height{0};
  std::atomic<float> dpi{0};
  State() { Mirror(); }
  // Call with the mutex held, or from the constructor, since it reads current. Relaxed order is
  // enough for single values, but the three are not published as a group.
  void Mirror() {
    width.store(current.screen_width, std::memory_order_relaxed);
    height.store(current.screen_height, std::memory_order_relaxed);
    dpi.store(current.screen_dpi, std::memory_order_relaxed);
  }
};

// Built on the first call, which C++ makes thread-safe, so that caller pays for reading the files
// and network interfaces.
State& S() {
  static State state;
  return state;
}

// Returns by value: the copy is made before the lock is released, so later writes can't affect it.
template <class T>
T Read(T Values::*field) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.current.*field;
}

// The explicit T(...) lets a string_view become a stored string, and forwarding lets the address
// list be moved in. Mirroring after every write means no screen field can be forgotten. The mutex
// is not recursive, so don't call this or Read while holding it.
template <class T, class V>
void Write(T Values::*field, V&& value) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.current.*field = T(std::forward<V>(value));
  s.Mirror();
}

}  // namespace

std::string_view LanguageCode(SystemLanguage language) {
  for (const auto& e : kLanguages) {
    if (e.language == language) return e.code;
  }
  return "und";
}

std::string_view LanguageName(SystemLanguage language) {
  for (const auto& e : kLanguages) {
    if (e.language == language) return e.name;
  }
  return "Unknown";
}

// Names and full codes are tried first, so "zh-Hant" matches its row directly. Text such as
// "pt-BR" matches no row and is split as a locale, giving Portuguese.
std::optional<SystemLanguage> ParseSystemLanguage(std::string_view text) {
  for (const auto& e : kLanguages) {
    if (EqualsNoCase(e.name, text) || EqualsNoCase(e.code, text)) return e.language;
  }
  return LanguageFromLocale(text);
}

std::string_view PlatformName(RuntimePlatform platform) {
  for (const auto& [p, name] : kPlatforms) {
    if (p == platform) return name;
  }
  return "Unknown";
}

std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view name) {
  for (const auto& [p, n] : kPlatforms) {
    if (EqualsNoCase(n, name)) return p;
  }
  return std::nullopt;
}

// Copies the stored defaults and doesn't ask the machine again, so a host name or locale changed
// since the first use goes unnoticed.
void SystemInfo::Reset() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.current = s.defaults;
  s.Mirror();
}

std::string SystemInfo::DeviceName() { return Read(&Values::device_name); }
void SystemInfo::SetDeviceName(std::string_view name) { Write(&Values::device_name, name); }
std::string SystemInfo::DeviceModel() { return Read(&Values::device_model); }
void SystemInfo::SetDeviceModel(std::string_view model) { Write(&Values::device_model, model); }
std::string SystemInfo::DeviceUniqueIdentifier() { return Read(&Values::device_id); }
void SystemInfo::SetDeviceUniqueIdentifier(std::string_view id) { Write(&Values::device_id, id); }
std::string SystemInfo::OperatingSystem() { return Read(&Values::operating_system); }
void SystemInfo::SetOperatingSystem(std::string_view text) { Write(&Values::operating_system, text); }
OperatingSystemFamily SystemInfo::OsFamily() { return Read(&Values::os_family); }
void SystemInfo::SetOsFamily(OperatingSystemFamily family) { Write(&Values::os_family, family); }
RuntimePlatform SystemInfo::Platform() { return Read(&Values::platform); }
void SystemInfo::SetPlatform(RuntimePlatform platform) { Write(&Values::platform, platform); }
SystemLanguage SystemInfo::Language() { return Read(&Values::language); }
void SystemInfo::SetLanguage(SystemLanguage language) { Write(&Values::language, language); }

std::string SystemInfo::ApplicationVersion() { return Read(&Values::app_version); }
void SystemInfo::SetApplicationVersion(std::string_view version) { Write(&Values::app_version, version); }
std::string SystemInfo::BuildGuid() { return Read(&Values::build_guid); }
void SystemInfo::SetBuildGuid(std::string_view guid) { Write(&Values::build_guid, guid); }
bool SystemInfo::RunInBackground() { return Read(&Values::run_in_background); }
void SystemInfo::SetRunInBackground(bool run) { Write(&Values::run_in_background, run); }
int32_t SystemInfo::SleepTimeout() { return Read(&Values::sleep_timeout); }
void SystemInfo::SetSleepTimeout(int32_t timeout) { Write(&Values::sleep_timeout, timeout); }

int32_t SystemInfo::ScreenWidth() { return S().width.load(std::memory_order_relaxed); }
int32_t SystemInfo::ScreenHeight() { return S().height.load(std::memory_order_relaxed); }
// Sets both sides under one lock instead of through two Write calls, so no other locked operation
// comes between them.
void SystemInfo::SetScreenSize(int32_t width, int32_t height) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  s.current.screen_width = width;
  s.current.screen_height = height;
  s.Mirror();
}
float SystemInfo::ScreenDpi() { return S().dpi.load(std::memory_order_relaxed); }
void SystemInfo::SetScreenDpi(float dpi) { Write(&Values::screen_dpi, dpi); }
ScreenOrientation SystemInfo::Orientation() { return Read(&Values::orientation); }
void SystemInfo::SetOrientation(ScreenOrientation orientation) { Write(&Values::orientation, orientation); }

std::vector<std::string> SystemInfo::HostIPv4Addresses() { return Read(&Values::ipv4); }
void SystemInfo::SetHostIPv4Addresses(std::vector<std::string> addresses) {
  Write(&Values::ipv4, std::move(addresses));
}
// Takes the lock itself to copy one string rather than the whole list. The list can be empty only
// after SetHostIPv4Addresses was given an empty one.
std::string SystemInfo::FirstHostIPv4() {
  State& s = S();
  std::lock_guard lock(s.mutex);
  return s.current.ipv4.empty() ? std::string("127.0.0.1") : s.current.ipv4.front();
}
std::string SystemInfo::RegionName() { return Read(&Values::region); }
void SystemInfo::SetRegionName(std::string_view region) { Write(&Values::region, region); }

}  // namespace engine
