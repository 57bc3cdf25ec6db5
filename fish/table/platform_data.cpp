/*
 * Reads and writes a few player settings through engine::PlayerPrefs. Only the language is also
 * kept in memory: the first GetLanguage call fills default_language, and SetLanguage replaces both
 * copies so that they agree. Volumes and auto-play targets go to the preferences on each call.
 */
#include "fish/table/platform_data.h"

#include <algorithm>

#include "engine/prefs.h"

const std::vector<engine::SystemLanguage>& PlatformData::language_list() {
  static const std::vector<engine::SystemLanguage> list = {engine::SystemLanguage::ChineseSimplified,
                                                           engine::SystemLanguage::English};
  return list;
}

std::string PlatformData::GetLanguage() {
  if (default_language.empty()) {
    const engine::SystemLanguage device = engine::SystemInfo::Language();
    const auto& list = language_list();
    // A stored choice wins over the device. A French device with nothing stored writes nothing
    // here, and the room gets "ChineseSimplified" below.
    if (engine::PlayerPrefs::GetString("language").empty() && std::find(list.begin(), list.end(), device) != list.end())
      engine::PlayerPrefs::SetString("language", engine::LanguageName(device));
    default_language = engine::PlayerPrefs::GetString("language", "ChineseSimplified");
    // Keeps the cache from staying empty, which would mean "not read yet".
    if (default_language.empty()) default_language = "ChineseSimplified";
  }
  return default_language;
}

engine::SystemLanguage PlatformData::GetLanguageEnum() {
  // A stored name that does not parse as a language also ends as ChineseSimplified.
  return engine::ParseSystemLanguage(GetLanguage()).value_or(engine::SystemLanguage::ChineseSimplified);
}

void PlatformData::SetLanguage(const std::string& tempStr) {
  default_language = tempStr;
  engine::PlayerPrefs::SetString("language", tempStr);
}

float PlatformData::GetSoundVolume() { return engine::PlayerPrefs::GetFloat("SoundVolume", 0); }
float PlatformData::GetSoundEffectVolume() { return engine::PlayerPrefs::GetFloat("SoundEffectVolume", 0); }
void PlatformData::SetSoundVolume(float tempValue) { engine::PlayerPrefs::SetFloat("SoundVolume", tempValue); }
void PlatformData::SetSoundEffectVolume(float tempValue) {
  engine::PlayerPrefs::SetFloat("SoundEffectVolume", tempValue);
}
std::string PlatformData::GetAFKSettingData() { return engine::PlayerPrefs::GetString("AfkTarget", ""); }
void PlatformData::SetAFKSettingData(const std::string& afkTarget) {
  engine::PlayerPrefs::SetString("AfkTarget", afkTarget);
}
