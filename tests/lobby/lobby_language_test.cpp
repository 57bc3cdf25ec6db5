// The language change as a player makes it, in the whole client against the local test server:
// the settings panel's language toggles and its confirm button store the choice, the client
// leaves the lobby, starts again at the logo and comes back to a lobby in the chosen language.
#include <gtest/gtest.h>

#include "support/in_process_client.h"

#include <string>

#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/world.h"
#include "framework/localisation/language.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/hub/ui_lobby.h"

namespace {

// The helpers work by object path: a click goes to whatever is found there, a short run lets it
// take effect, and texts and toggles are read back from the live scene. The test makes one change,
// from English to Chinese, and tells picking from confirming by the stored preference and by the
// fixture's `lobbies` count. Objects looked up before the restart belong to the first lobby, so
// the second half finds its objects again by path.
class LobbyLanguageTest : public clienttest::InProcessClient {
 protected:
  LobbyLanguageTest() {
    UILobby::_isFristLoginIn = false;  // no activity popup over the lobby
    // The panel cache is static and outlives a client, so it is emptied before this one boots.
    StackableUISystem::ClearPreload();
  }
  // The flag is static too; setting it back keeps the change out of later tests in the process.
  ~LobbyLanguageTest() override { UILobby::_isFristLoginIn = true; }

  // A missing object or component gives a marker with the path in it, so a failed comparison names
  // the place instead of crashing.
  static std::string TextAt(const std::string& path) {
    engine::GameObject* o = engine::Find(path);
    engine::ui::Text* t = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text() : "<no text at " + path + ">";
  }
  static engine::ui::Toggle* ToggleAt(const std::string& path) {
    engine::GameObject* o = engine::Find(path);
    return o ? o->GetComponent<engine::ui::Toggle>() : nullptr;
  }
  void Click(const std::string& path) {
    ASSERT_NE(engine::Find(path), nullptr) << path;
    engine::ui::PointerInput::ClickOn(path);
    RunFor(0.1);
  }
  void OpenSettings() {
    Click("LobbyCanvas/TopBar/PlayerInfo/ButtonOption");
    ASSERT_TRUE(RunUntil([] { return engine::Find("LobbyOptionPanel/Card/LanguagePanel") != nullptr; }, 3))
        << "the settings panel opened with its language choice";
    // The extra half second lets the panel settle before its toggles are read or clicked.
    RunFor(0.5);
  }

  static constexpr const char* kProfileLabel = "LobbyCanvas/TopBar/ButtonMain/Label";
  // This path and the next end in a slash, so a child's name is appended directly.
  static constexpr const char* kTile = "LobbyCanvas/GameList/Tiles/GameSelect_114/";
  static constexpr const char* kPanel = "LobbyOptionPanel/Card/LanguagePanel/";
};

TEST_F(LobbyLanguageTest, TheSettingsPanelChangesTheLanguageAndTheLobbyComesBackInIt) {
  GoOnline();
  BootToLobby();
  ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5)) << "the logo screen went";
  ASSERT_TRUE(RunUntil([] { return TextAt("LobbyCanvas/TopBar/PlayerInfo/NickName") == "Tester"; }, 5));
  EXPECT_EQ(TextAt(kProfileLabel), "Profile");
  // The tile carries its name under `Title` in English and under `TitleZh` in Chinese, so the pair
  // of lookups tells which form is shown.
  EXPECT_NE(engine::Find(std::string(kTile) + "Title"), nullptr);
  EXPECT_EQ(engine::Find(std::string(kTile) + "TitleZh"), nullptr);

  OpenSettings();
  engine::ui::Toggle* en = ToggleAt(std::string(kPanel) + "English");
  engine::ui::Toggle* zh = ToggleAt(std::string(kPanel) + "Chinese");
  ASSERT_NE(en, nullptr);
  ASSERT_NE(zh, nullptr);
  // This build's layout mode is not a plain release: the panel marks it.
  EXPECT_TRUE(log.Contains("Version : ReleasedLogVersion"));
  EXPECT_NE(engine::Find("LobbyOptionPanel/Card/TestBuild"), nullptr);
  EXPECT_TRUE(en->isOn()) << "the panel shows the language in use";
  EXPECT_FALSE(zh->isOn());

  Click(std::string(kPanel) + "Chinese");
  EXPECT_TRUE(zh->isOn());
  EXPECT_FALSE(en->isOn()) << "one language at a time";
  EXPECT_EQ(engine::PlayerPrefs::GetString(Language::PrefKey, ""), "en") << "picking alone changes nothing yet";
  EXPECT_EQ(lobbies, 1);

  Click(std::string(kPanel) + "ButtonConfirm");
  EXPECT_TRUE(log.Contains("INIT LANGUAGE"));
  EXPECT_EQ(engine::PlayerPrefs::GetString(Language::PrefKey, ""), "zh");
  // The logo has to be seen coming before its going is awaited below; otherwise that later wait
  // could pass while the old lobby is still up.
  ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") != nullptr; }, 10)) << "back through the logo";
  ASSERT_TRUE(RunUntil([this] { return lobbies == 2; }, 30)) << "the client came back to the lobby";
  EXPECT_TRUE(log.Contains("LobbyLanguage_zh")) << "the boot built the table of the new language";
  ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5)) << "the logo screen went";
  ASSERT_TRUE(RunUntil([] { return TextAt("LobbyCanvas/TopBar/PlayerInfo/NickName") == "Tester"; }, 5));
  EXPECT_EQ(TextAt(kProfileLabel), "個人資料");
  EXPECT_EQ(engine::Find(std::string(kTile) + "Title"), nullptr) << "the machine's name follows the language";
  EXPECT_EQ(TextAt(std::string(kTile) + "TitleZh"), "礦坑衝刺");

  // The settings panel opened again shows the new language.
  OpenSettings();
  EXPECT_EQ(TextAt("LobbyOptionPanel/Card/Language"), "繁體中文");
  // The toggles are looked up anew, because `en` and `zh` were found in the lobby before the
  // restart.
  EXPECT_TRUE(ToggleAt(std::string(kPanel) + "Chinese")->isOn());
  EXPECT_FALSE(ToggleAt(std::string(kPanel) + "English")->isOn());
  EXPECT_EQ(TextAt(std::string(kPanel) + "ButtonConfirm/Label"), "確定");
}

}  // namespace
