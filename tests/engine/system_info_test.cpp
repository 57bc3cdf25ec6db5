/*
 * Checks the device, screen, language and network values served by SystemInfo, and the conversions
 * between languages or platforms and their text. SystemInfo is reached through static calls, so a
 * value set in one test would still hold in the next one of the same process. The fixture
 * therefore resets it around its tests: one reads the defaults, the other overrides them, reads
 * them back and resets. The name and locale checks call free functions on tables of cases and need
 * no fixture.
 */
#include "engine/system_info.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using engine::SystemInfo;
using engine::SystemLanguage;

class SystemInfoTest : public ::testing::Test {
 protected:
  // Resetting first clears overrides left by earlier tests; resetting again in TearDown keeps this
  // fixture's overrides from later tests that don't use it.
  void SetUp() override { SystemInfo::Reset(); }
  void TearDown() override { SystemInfo::Reset(); }
};

// inet_pton returns 1 only for a well-formed dotted-decimal address, and 0 for other text; the
// parsed address itself is not used.
bool IsIPv4(const std::string& text) {
  in_addr addr{};
  return ::inet_pton(AF_INET, text.c_str(), &addr) == 1;
}

// Defaults that don't depend on the host, such as the platform and screen size, are compared
// exactly. Those that vary by machine, such as the device name and addresses, are checked only for
// being present or well formed.
TEST_F(SystemInfoTest, DefaultsDescribeTheTargetAndTheMachine) {
  EXPECT_EQ(SystemInfo::Platform(), engine::RuntimePlatform::Android);
  EXPECT_EQ(SystemInfo::OsFamily(), engine::OperatingSystemFamily::Linux);
  EXPECT_FALSE(SystemInfo::DeviceName().empty());
  EXPECT_FALSE(SystemInfo::DeviceModel().empty());
  EXPECT_FALSE(SystemInfo::OperatingSystem().empty());
  const std::string id = SystemInfo::DeviceUniqueIdentifier();
  ASSERT_EQ(id.size(), 32u);
  // The cast matters because isxdigit is undefined for negative values, which a plain char can
  // hold.
  for (char c : id) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << id;
  EXPECT_FALSE(SystemInfo::RunInBackground());
  EXPECT_EQ(SystemInfo::SleepTimeout(), SystemInfo::kSystemSetting);
  EXPECT_EQ(SystemInfo::ScreenWidth(), 1280);
  EXPECT_EQ(SystemInfo::ScreenHeight(), 720);
  EXPECT_GT(SystemInfo::ScreenDpi(), 0.0f);
  EXPECT_EQ(SystemInfo::Orientation(), engine::ScreenOrientation::LandscapeLeft);
  const auto addresses = SystemInfo::HostIPv4Addresses();
  // Must be an ASSERT: front() on an empty vector below would be undefined behaviour.
  ASSERT_FALSE(addresses.empty());
  for (const auto& a : addresses) EXPECT_TRUE(IsIPv4(a)) << a;
  EXPECT_EQ(SystemInfo::FirstHostIPv4(), addresses.front());
  // Only the length is checked, as the region can differ between machines.
  EXPECT_EQ(SystemInfo::RegionName().size(), 2u);
  EXPECT_FALSE(SystemInfo::ApplicationVersion().empty());
}

TEST_F(SystemInfoTest, SetValuesHoldUntilReset) {
  // These three are saved before any setter runs, because they have no fixed expected value to
  // compare with after the reset.
  const std::string name = SystemInfo::DeviceName();
  const std::string id = SystemInfo::DeviceUniqueIdentifier();
  const SystemLanguage language = SystemInfo::Language();
  SystemInfo::SetDeviceName("Pixel");
  SystemInfo::SetDeviceModel("Google Pixel 7");
  SystemInfo::SetDeviceUniqueIdentifier("abc");
  SystemInfo::SetOperatingSystem("Android OS 13 / API-33");
  // The family, platform, background flag, screen size and orientation set here all differ from
  // the defaults, so a setter without effect would fail the checks below.
  SystemInfo::SetOsFamily(engine::OperatingSystemFamily::Windows);
  SystemInfo::SetPlatform(engine::RuntimePlatform::WebGLPlayer);
  SystemInfo::SetLanguage(SystemLanguage::Thai);
  SystemInfo::SetApplicationVersion("2.3.4");
  SystemInfo::SetBuildGuid("feed");
  SystemInfo::SetRunInBackground(true);
  SystemInfo::SetSleepTimeout(SystemInfo::kNeverSleep);
  SystemInfo::SetScreenSize(1920, 1080);
  SystemInfo::SetScreenDpi(420.0f);
  SystemInfo::SetOrientation(engine::ScreenOrientation::Portrait);
  // The order counts: FirstHostIPv4 must return the first entry of this list.
  SystemInfo::SetHostIPv4Addresses({"10.1.2.3", "192.168.0.9"});
  SystemInfo::SetRegionName("TW");

  EXPECT_EQ(SystemInfo::DeviceName(), "Pixel");
  EXPECT_EQ(SystemInfo::DeviceModel(), "Google Pixel 7");
  EXPECT_EQ(SystemInfo::DeviceUniqueIdentifier(), "abc");
  EXPECT_EQ(SystemInfo::OperatingSystem(), "Android OS 13 / API-33");
  EXPECT_EQ(SystemInfo::OsFamily(), engine::OperatingSystemFamily::Windows);
  EXPECT_EQ(SystemInfo::Platform(), engine::RuntimePlatform::WebGLPlayer);
  EXPECT_EQ(SystemInfo::Language(), SystemLanguage::Thai);
  EXPECT_EQ(SystemInfo::ApplicationVersion(), "2.3.4");
  EXPECT_EQ(SystemInfo::BuildGuid(), "feed");
  EXPECT_TRUE(SystemInfo::RunInBackground());
  EXPECT_EQ(SystemInfo::SleepTimeout(), SystemInfo::kNeverSleep);
  EXPECT_EQ(SystemInfo::ScreenWidth(), 1920);
  EXPECT_EQ(SystemInfo::ScreenHeight(), 1080);
  EXPECT_EQ(SystemInfo::ScreenDpi(), 420.0f);
  EXPECT_EQ(SystemInfo::Orientation(), engine::ScreenOrientation::Portrait);
  EXPECT_EQ(SystemInfo::FirstHostIPv4(), "10.1.2.3");
  EXPECT_EQ(SystemInfo::RegionName(), "TW");
  // With an empty list FirstHostIPv4 falls back to the loopback address instead of returning an
  // empty string.
  SystemInfo::SetHostIPv4Addresses({});
  EXPECT_EQ(SystemInfo::FirstHostIPv4(), "127.0.0.1");

  SystemInfo::Reset();
  EXPECT_EQ(SystemInfo::DeviceName(), name);
  EXPECT_EQ(SystemInfo::DeviceUniqueIdentifier(), id);  // stable: the same after every reset
  EXPECT_EQ(SystemInfo::Language(), language);
  EXPECT_EQ(SystemInfo::Platform(), engine::RuntimePlatform::Android);
  EXPECT_EQ(SystemInfo::ScreenWidth(), 1280);
  // The list was set to empty above, so finding addresses again shows that the reset dropped that
  // override too.
  EXPECT_FALSE(SystemInfo::HostIPv4Addresses().empty());
}

TEST(SystemLanguageNames, CodesNamesAndLocales) {
  struct Case {
    SystemLanguage language;
    const char* code;
    const char* name;
  };
  // Each row is checked both ways: the language gives its code and name, and either text parses
  // back to the same language. "und" and "Unknown" parse to the Unknown value, which is a
  // successful result.
  for (const Case& c : std::vector<Case>{{SystemLanguage::English, "en", "English"},
                                         {SystemLanguage::ChineseSimplified, "zh-Hans", "ChineseSimplified"},
                                         {SystemLanguage::ChineseTraditional, "zh-Hant", "ChineseTraditional"},
                                         {SystemLanguage::Chinese, "zh", "Chinese"},
                                         {SystemLanguage::Japanese, "ja", "Japanese"},
                                         {SystemLanguage::Korean, "ko", "Korean"},
                                         {SystemLanguage::Thai, "th", "Thai"},
                                         {SystemLanguage::Vietnamese, "vi", "Vietnamese"},
                                         {SystemLanguage::Indonesian, "id", "Indonesian"},
                                         {SystemLanguage::Unknown, "und", "Unknown"}}) {
    EXPECT_EQ(engine::LanguageCode(c.language), c.code);
    EXPECT_EQ(engine::LanguageName(c.language), c.name);
    EXPECT_EQ(engine::ParseSystemLanguage(c.code), c.language) << c.code;
    EXPECT_EQ(engine::ParseSystemLanguage(c.name), c.language) << c.name;
  }
  struct LocaleCase {
    const char* locale;
    SystemLanguage language;
  };
  // For Chinese the region selects the script: TW and HK give Traditional, CN and SG Simplified.
  // An explicit script wins over the region, so "zh-Hant-CN" is Traditional. Both "_" and "-"
  // separate the parts, suffixes such as ".UTF-8" and "@euro" have no effect, "C" counts as
  // English, and names match whatever their case.
  for (const LocaleCase& c : std::vector<LocaleCase>{{"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
                                                     {"zh_HK", SystemLanguage::ChineseTraditional},
                                                     {"zh-Hant-CN", SystemLanguage::ChineseTraditional},
                                                     {"zh_CN.GB2312", SystemLanguage::ChineseSimplified},
                                                     {"zh_SG", SystemLanguage::ChineseSimplified},
                                                     {"en_US.UTF-8", SystemLanguage::English},
                                                     {"pt-BR", SystemLanguage::Portuguese},
                                                     {"nb_NO", SystemLanguage::Norwegian},
                                                     {"de_DE@euro", SystemLanguage::German},
                                                     {"C", SystemLanguage::English},
                                                     {"chinesetraditional", SystemLanguage::ChineseTraditional}}) {
    EXPECT_EQ(engine::ParseSystemLanguage(c.locale), c.language) << c.locale;
  }
  // Unrecognised or empty text gives nullopt, not SystemLanguage::Unknown, so a caller can tell a
  // failed parse from a parsed "und".
  EXPECT_EQ(engine::ParseSystemLanguage("xx_YY"), std::nullopt);
  EXPECT_EQ(engine::ParseSystemLanguage(""), std::nullopt);
  // Platform names are also matched without regard to case, and an unknown one gives nullopt.
  EXPECT_EQ(engine::ParseRuntimePlatform("android"), engine::RuntimePlatform::Android);
  EXPECT_EQ(engine::PlatformName(engine::RuntimePlatform::IPhonePlayer), "IPhonePlayer");
  EXPECT_EQ(engine::ParseRuntimePlatform("Amiga"), std::nullopt);
}

}  // namespace
