#pragma once
// PlatformData: the fish room's small preference store: the room's language ("language", the
// name of a device language), the music and sound-effect volumes and the auto-play targets
// ("AfkTarget", the JSON of the local seat's slot map).
#include <string>
#include <vector>

#include "engine/system_info.h"

/// The fish room's stored preferences (class-wide only).
class PlatformData {
 public:
  PlatformData() = delete;

  /// The languages the room offers, in order.
  static const std::vector<engine::SystemLanguage>& language_list();
  /// The room's language name: read once per process (the device's language stored on first
  /// read when the room offers it), "ChineseSimplified" when nothing is stored.
  static std::string GetLanguage();
  /// The device language named by GetLanguage().
  static engine::SystemLanguage GetLanguageEnum();
  /// Stores the room's language name.
  static void SetLanguage(const std::string& tempStr);
  static float GetSoundVolume();
  static float GetSoundEffectVolume();
  static void SetSoundVolume(float tempValue);
  static void SetSoundEffectVolume(float tempValue);
  /// The stored auto-play targets (empty text: none).
  static std::string GetAFKSettingData();
  static void SetAFKSettingData(const std::string& afkTarget);
  /// Forgets the language read once (tests of a fresh process).
  static void ResetForTests() { default_language.clear(); }

 private:
  static inline std::string default_language;
};
