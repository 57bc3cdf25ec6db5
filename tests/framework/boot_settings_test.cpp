// Boot settings: the settings profile loaded by key at start (offline by default, developer
// values never logged), the packages it queues, the layout mode and its build marker, objects
// switched by the mode, device resource levels, and the shipped settings assets themselves.
#include <gtest/gtest.h>

#include "content_fixture.h"

#include "engine/packages/archive.h"
#include "engine/packages/catalog.h"
#include "engine/resources.h"
#include "engine/system_info.h"
#include "engine/ui/text.h"

namespace contenttest {
namespace {

using Zolv::Varemo::Utility::SystemSetting;
using Zolv::Varemo::Utility::SystemSettingLayoutMode;
using Zolv::Varemo::Utility::VersionActiveControlSet;

// These tests follow settings from their assets to the code that reads them. A GlobalSetting
// component loads a profile by key over some frames, and the static Data gives readers the
// defaults until then. SystemSetting and DeviceResourceConfig are single instances that a test
// either replaces with its own or lets load from the shipped assets. Both are shared by the whole
// process, as is the system information, so the destructor resets them; otherwise one test's
// layout mode or device name would carry into the next.
class BootSettingsTest : public ContentTest {
 protected:
  ~BootSettingsTest() override {
    SystemSetting::SetInstance(nullptr);
    DeviceResourceConfig::SetInstance(nullptr);
    engine::SystemInfo::Reset();
  }
  // A settings object whose component is configured before it wakes.
  GlobalSetting* MakeSetting(const std::string& profile, std::vector<std::string> preload = {}, int* fired = nullptr) {
    engine::World& world = engine::World::Current();
    // The profile name and preload list can be set only once AddComponent has returned the
    // component. Awake is held back until then, because it would otherwise run with both still
    // empty.
    world.SuspendAwake();
    auto* obj = engine::GameObject::Create("GlobalSetting");
    auto* setting = obj->AddComponent<GlobalSetting>();
    setting->ProfileName = profile;
    setting->PreloadList = std::move(preload);
    // The listener keeps the pointer, not the count, so the caller's counter has to outlive the
    // load.
    if (fired) setting->LoadScene.AddListener([fired] { ++*fired; });
    world.ResumeAwake(obj);
    return setting;
  }
};

TEST_F(BootSettingsTest, ShippedProfileLoadsOfflineAndFiresLoadSceneOnceLoaded) {
  int fired = 0;
  // Logging is switched off first, so that finding it on at the end proves the profile did it.
  engine::log::SetEnabled(false);
  GlobalSetting* setting = MakeSetting("GlobalSettingProfile", {}, &fired);
  EXPECT_EQ(GlobalSetting::instance.Get(), setting);
  EXPECT_EQ(setting->data, nullptr) << "empty until the load completes";
  EXPECT_FALSE(GlobalSetting::Data().isConnetToServer) << "readers see the defaults meanwhile";
  EXPECT_EQ(fired, 0);
  ASSERT_TRUE(TickUntil([&] { return setting->data != nullptr; }));
  // The wait ended on the data alone, so LoadScene must have fired by the time the data can be
  // seen, and only once.
  EXPECT_EQ(fired, 1);
  const GlobalSettingProfile& p = GlobalSetting::Data();
  EXPECT_FALSE(p.isConnetToServer);
  EXPECT_TRUE(p.developeToken.empty());
  EXPECT_TRUE(p.developeUrl.empty());
  EXPECT_EQ(p.defaultScreenWidth, 1280);
  EXPECT_EQ(p.defaultScreenHeight, 720);
  EXPECT_EQ(p.DeviceType, OsType::Android);
  EXPECT_TRUE(engine::log::Enabled()) << "the shipped profile switches logging on";
}

TEST_F(BootSettingsTest, ProfileSwitchesLoggingAndNeverLogsDeveloperValues) {
  // The capture starts before the component exists and so covers the whole load, including what is
  // logged before the profile turns logging off.
  engine::log::Capture log;
  GlobalSetting* setting = MakeSetting("QuietProfile");
  ASSERT_TRUE(TickUntil([&] { return setting->data != nullptr; }));
  EXPECT_FALSE(engine::log::Enabled()) << "ShowDebug off switches logging off";
  EXPECT_TRUE(GlobalSetting::Data().isConnetToServer);
  EXPECT_EQ(GlobalSetting::Data().defaultScreenWidth, 1920);
  EXPECT_EQ(GlobalSetting::Data().developeToken, "tok-SECRET-42");
  EXPECT_FALSE(log.Contains("tok-SECRET-42"));
  EXPECT_FALSE(log.Contains("dev.example.invalid"));

  // The profile stays in force after its component is gone.
  engine::Destroy(&setting->gameObject());
  // The tick lets the destruction take effect before the instance is read.
  app.Tick();
  EXPECT_EQ(GlobalSetting::instance.Get(), nullptr);
  EXPECT_EQ(GlobalSetting::Data().Version, "9.9");
}

TEST_F(BootSettingsTest, AProfileThatCannotLoadLeavesTheDefaultsAndFiresNothing) {
  for (const char* key : {"BadProfile", "NoSuchProfile"}) {
    SCOPED_TRACE(key);
    // The first component stays the instance, so without this reset the second pass would still
    // see the one from the first.
    GlobalSetting::ResetForTests();
    engine::log::Capture log;
    int fired = 0;
    MakeSetting(key, {}, &fired);
    // A failed load fires no event that could be waited for, so the test gives it a fixed time and
    // then checks that nothing changed.
    TickSeconds(0.5);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(GlobalSetting::Loaded());
    EXPECT_TRUE(log.Contains(std::string("the settings profile \"") + key + "\" could not be loaded"));
    EXPECT_EQ(GlobalSetting::Data().defaultScreenWidth, 1280);
  }
}

TEST_F(BootSettingsTest, PreloadKeysAreQueuedAndTheFirstComponentStaysTheInstance) {
  // The key must be marked done before the components wake, because their keys are queued inside
  // MakeSetting. Of the three preload keys this one is skipped, which leaves two in the order they
  // were given.
  AssetsManager::AddDoneList("Common");
  engine::log::Capture log;
  GlobalSetting* first = MakeSetting("GlobalSettingProfile", {"SlotGame_Fafafa_Config", "Common"});
  GlobalSetting* second = MakeSetting("QuietProfile", {"F4_Game"});
  EXPECT_EQ(AssetsManager::DownloadList, (std::vector<std::string>{"SlotGame_Fafafa_Config", "F4_Game"}));
  EXPECT_TRUE(log.Contains(">>> 已載： Common"));
  // Both profiles have to be loaded before the check. If the second were still pending, the first
  // would win merely by being the only one there. The two differ in isConnetToServer, which shows
  // whose data readers get.
  ASSERT_TRUE(TickUntil([&] { return first->data && second->data; }));
  EXPECT_EQ(GlobalSetting::instance.Get(), first);
  EXPECT_FALSE(GlobalSetting::Data().isConnetToServer) << "readers go through the first component";
}

TEST_F(BootSettingsTest, BuildMarkerFollowsTheLayoutMode) {
  engine::SystemInfo::SetBuildGuid("0123abcd");
  struct Case {
    SystemSettingLayoutMode mode;
    const char* text;  // nullptr: no marker
  };
  // Both log modes give the same "Dev" text, and the released mode gives no marker at all. The
  // four leading spaces are part of the expected text.
  for (const Case& c : {Case{SystemSettingLayoutMode::ReleasedVersion, nullptr},
                        Case{SystemSettingLayoutMode::ReleasedLogVersion, "    ReleaseLog:0123abcd"},
                        Case{SystemSettingLayoutMode::Log, "    Dev:0123abcd"},
                        Case{SystemSettingLayoutMode::Log_Layout, "    Dev:0123abcd"}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto setting = std::make_unique<SystemSetting>();
    setting->SetDebugMode(c.mode);
    setting->_devTextPrefab = engine::TemplateRef("Settings/DevText");
    // The instance takes ownership, so the mode and the prefab are set before the pointer is moved
    // in.
    SystemSetting::SetInstance(std::move(setting));
    SystemSetting::Instance()->SpawnDevText();
    SystemSetting::Instance()->SpawnDevText();  // at most one marker
    engine::GameObject* marker = SystemSetting::DevObject();
    if (!c.text) {
      EXPECT_EQ(marker, nullptr);
      continue;
    }
    ASSERT_NE(marker, nullptr);
    // The search includes inactive objects, so a second marker could not go unnoticed by being
    // hidden.
    EXPECT_EQ(engine::FindObjectsOfType<engine::ui::Text>(true).size(), 1u);
    auto* label = marker->GetComponentInChildren<engine::ui::Text>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), c.text);
    EXPECT_EQ(marker->transform().localPosition, engine::Vec3{});
    // The marker has to be gone before the next case. With at most one allowed, a leftover
    // "ReleaseLog" marker would keep the "Dev" one from being made.
    engine::Destroy(marker);
    app.Tick();
  }
}

TEST_F(BootSettingsTest, ShippedSystemSettingsAreReadOnFirstUse) {
  // No instance has been set, so this first call loads the shipped asset. It also creates the
  // marker, since the test never calls SpawnDevText itself.
  SystemSetting* s = SystemSetting::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->DebugMode(), SystemSettingLayoutMode::ReleasedLogVersion);
  EXPECT_EQ(s->ConfigPath(), "Settings/");
  ASSERT_NE(SystemSetting::DevObject(), nullptr) << "a release-with-log build shows its marker";
  auto* label = SystemSetting::DevObject()->GetComponentInChildren<engine::ui::Text>(true);
  ASSERT_NE(label, nullptr);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the build's own ID after the colon open.
  EXPECT_EQ(label->text().rfind("    ReleaseLog:", 0), 0u);

  // The services must be installed before the device settings are asked for, because those are
  // found under the prefix checked on the next line.
  InstallContentServices();
  EXPECT_EQ(Zolv::Varemo::Utility::ScriptableSingletonPath::Prefix(), "Settings/");
  DeviceResourceConfig* devices = DeviceResourceConfig::Instance();
  ASSERT_NE(devices, nullptr) << "settings assets load by type name under the settings path";
  EXPECT_TRUE(devices->Data.empty());
  // The path source is shared by the whole process, so it is cleared here; the fixture's
  // destructor does not do it.
  Zolv::Varemo::Utility::ScriptableSingletonPath::Source() = nullptr;
}

// The set names Log as its target, so over the three modes the object must be on, off and off.
TEST_F(BootSettingsTest, VersionActiveHandlerShowsATargetObjectOnlyInItsMode) {
  for (auto mode :
       {SystemSettingLayoutMode::Log, SystemSettingLayoutMode::ReleasedVersion, SystemSettingLayoutMode::Layout}) {
    SCOPED_TRACE(static_cast<int>(mode));
    auto setting = std::make_unique<SystemSetting>();
    setting->SetDebugMode(mode);
    SystemSetting::SetInstance(std::move(setting));
    auto* target = engine::GameObject::Create("LogOnly");
    auto* host = engine::GameObject::Create("Switcher");
    auto* handler = host->AddComponent<VersionActiveHandler>();
    VersionActiveControlSet set;
    set.Obj = engine::Handle<engine::GameObject>(target);
    set.TargetMode = SystemSettingLayoutMode::Log;
    set.WhenTarget = true;
    set.WhenNotTarget = false;
    // The set is added before the first tick, which is when the handler applies its list and logs
    // the mode.
    handler->_datas.push_back(set);
    engine::log::Capture log;
    app.Tick();
    EXPECT_EQ(target->ActiveSelf(), mode == SystemSettingLayoutMode::Log);
    EXPECT_TRUE(log.Contains(std::string("Version : ") + std::string(Zolv::Varemo::Utility::LayoutModeName(mode))));
    engine::Destroy(target);
    engine::Destroy(host);
    app.Tick();
  }
}

// For "Pixel 7" the first and third records match, and the third wins with Normal. The fourth says
// High but differs in case, so it does not count. Once another "Pixel 7" record with High is
// appended, that one is last and the level becomes High.
TEST_F(BootSettingsTest, DeviceLevelTakesTheLastMatchingRecord) {
  engine::SystemInfo::SetDeviceName("Pixel 7");
  EXPECT_EQ(DeviceResourceHandler::GetCurrentDeviceResourceLevel(), ResourceLevel::Normal) << "no config at all";
  auto config = std::make_unique<DeviceResourceConfig>();
  config->Data = {{"Pixel 7", ResourceLevel::High},
                  {"Galaxy", ResourceLevel::High},
                  {"Pixel 7", ResourceLevel::Normal},
                  {"pixel 7", ResourceLevel::High}};
  DeviceResourceConfig::SetInstance(std::move(config));
  EXPECT_EQ(DeviceResourceHandler::GetCurrentDeviceResourceLevel(), ResourceLevel::Normal)
      << "the later record wins; names are exact";
  // The record goes straight into the live config and the next call already sees it, so the level
  // must be worked out on each call and not kept from an earlier one. The change of device name
  // below relies on the same rule.
  DeviceResourceConfig::Instance()->Data.push_back({"Pixel 7", ResourceLevel::High});
  EXPECT_EQ(DeviceResourceHandler::GetCurrentDeviceResourceLevel(), ResourceLevel::High);
  EXPECT_EQ(DeviceResourceHandler::ResourceLevel(), ResourceLevel::High);
  engine::SystemInfo::SetDeviceName("Unknown phone");
  EXPECT_EQ(DeviceResourceHandler::GetCurrentDeviceResourceLevel(), ResourceLevel::Normal);
}

TEST_F(BootSettingsTest, ShippedCatalogueAndProfileAreSound) {
  // The capture has to be running before the catalogue loads, since bad entries show up only as
  // log lines.
  engine::log::Capture log;
  std::string error;
  auto catalog = engine::packages::Catalog::Load(fs::path(VAREMO_ASSETS_DIR) / "catalog.json", &error);
  ASSERT_TRUE(catalog) << error;
  EXPECT_EQ(log.Count("[Packages]"), 0) << "no bad entry in the shipped catalogue";
  // Each key is followed to its real content: from entry to package, then either to a resource
  // file or into the package's archive. A key whose file was renamed or left out of its package
  // fails here.
  for (const auto& key : catalog->Keys()) {
    const auto* entry = catalog->FindAsset(key);
    ASSERT_NE(entry, nullptr);
    const auto* package = catalog->FindPackage(entry->package);
    ASSERT_NE(package, nullptr) << key;
    if (package->builtin) {
      EXPECT_TRUE(engine::Resources::Exists(entry->file)) << key << " -> " << entry->file;
      continue;
    }
    // A downloadable package: its file in the shipped store holds the key's file.
    auto bytes = engine::Resources::LoadText(catalog->RemoteStore() + "/" + entry->package + ".pkg");
    ASSERT_TRUE(bytes) << entry->package;
    auto archive = engine::packages::PackageArchive::Parse(*bytes, entry->package);
    // A package that cannot be parsed ends the test, as there is nothing to look into. A missing
    // file is only an EXPECT, so one run can list several bad keys.
    ASSERT_TRUE(archive) << entry->package;
    EXPECT_NE(archive->File(entry->file), nullptr) << key << " -> " << entry->package << ": " << entry->file;
  }
  // The loop above checks only keys that are in the catalogue; this list catches one that has been
  // dropped from it.
  for (const char* key : {"GlobalSettingProfile", "Logo", "ProgressBar", "LoadingScreen", "StartUp"})
    EXPECT_NE(catalog->FindAsset(key), nullptr) << key;
  // The JSON is read directly, not through GlobalSetting, so a default filled in for an absent
  // field cannot hide what the shipped file says.
  auto profile = engine::Resources::LoadJson("Settings/GlobalSettingProfile.json");
  ASSERT_TRUE(profile);
  EXPECT_EQ((*profile)["isConnetToServer"], false);
  EXPECT_EQ((*profile)["developeToken"], "");
  EXPECT_EQ((*profile)["developeUrl"], "");
}

}  // namespace
}  // namespace contenttest
