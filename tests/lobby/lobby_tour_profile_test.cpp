// A tour of the lobby's profile and settings panels in the whole client (real registration,
// composition and assets) against the local test server: the player strip shows the server's
// record; the profile button opens the profile with its texts; editing the name, the avatar and
// the introduction reaches the server as an account update (1, 4) and player updates (6, 3)
// with exactly the edited fields; the settings button opens the settings with the stored volumes
// and its switches drive the audio manager; the back key closes each.
#include <gtest/gtest.h>

#include "support/in_process_client.h"

#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/world.h"
#include "framework/audio/audio_manager.h"
#include "framework/native/desktop_sdk.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/hub/ui_lobby.h"
#include "lobby/settings/system_browser.h"
#include "login.pb.h"
#include "player.pb.h"
#include "support/bus_recorder.h"
#include "tools/lobby_server/test_server.h"

namespace {

using varemo::testserver::Endpoint;

class LobbyTourProfileTest : public clienttest::InProcessClient {
 protected:
  LobbyTourProfileTest() {
    UILobby::_isFristLoginIn = false;   // no activity popup over the tour
    StackableUISystem::ClearPreload();  // panels cached by an earlier client of this process are gone
  }
  ~LobbyTourProfileTest() override { UILobby::_isFristLoginIn = true; }

  static std::string TextAt(const std::string& path) {
    engine::GameObject* o = engine::Find(path);
    engine::ui::Text* t = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text() : "<no text at " + path + ">";
  }
  template <class T>
  static T* At(const std::string& path) {
    engine::GameObject* o = engine::Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  static bool Shown(const std::string& path) { return engine::Find(path) != nullptr; }

  // Clicks an object and lets the frame run.
  void Click(const std::string& path) {
    ASSERT_TRUE(Shown(path)) << path;
    engine::ui::PointerInput::ClickOn(path);
    RunFor(0.1);
  }

  template <class M>
  std::vector<M> Requests(uint32_t main, uint32_t sub) const {
    std::vector<M> out;
    for (const varemo::testserver::ReceivedFrame& f : server->ReceivedWith(Endpoint::Lobby, main, sub)) {
      M m;
      EXPECT_TRUE(m.ParseFromString(f.payload));
      out.push_back(m);
    }
    return out;
  }
};

TEST_F(LobbyTourProfileTest, ProfileAndSettingsPanelsShowThePlayerTakeEditsAndClose) {
  engine::PlayerPrefs::SetFloat("BGM", 0.8f);
  engine::PlayerPrefs::SetFloat("SFX", 0.f);
  GoOnline();
  BootToLobby();
  ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5)) << "the logo screen went";
  ASSERT_TRUE(RunUntil([] { return TextAt("LobbyCanvas/TopBar/PlayerInfo/NickName") == "Tester"; }, 5))
      << "the strip shows the server's record";
  const std::string strip = "LobbyCanvas/TopBar/PlayerInfo/";
  EXPECT_EQ(TextAt(strip + "AccountID"), "A10001");
  EXPECT_EQ(TextAt(strip + "Gold"), "1,000.00");
  EXPECT_EQ(TextAt(strip + "Silver"), "500.00");
  EXPECT_EQ(TextAt(strip + "Vip"), "03");
  EXPECT_EQ(TextAt(strip + "VipExp"), "0");
  EXPECT_EQ(TextAt(strip + "SilverVip"), "") << "written by a record broadcast only";

  // ---- the profile panel
  StackableUIBase* profile = StackableUISystem::Preloaded("Lobby_Main_V3");
  ASSERT_NE(profile, nullptr);
  Click("LobbyCanvas/TopBar/ButtonMain");
  ASSERT_TRUE(RunUntil([&] { return profile->IsOpening(); }, 1));
  const std::string card = "LobbyMainPanel/Card/";
  EXPECT_EQ(TextAt(card + "Title"), "Profile");
  EXPECT_EQ(TextAt(card + "NickName"), "Tester");
  EXPECT_EQ(TextAt(card + "UserID"), "ID:10001");
  EXPECT_EQ(TextAt(card + "Gold"), "1,000.00");
  EXPECT_EQ(TextAt(card + "Silver"), "500.00");
  EXPECT_EQ(TextAt(card + "VipGold"), "VIP:03");
  EXPECT_EQ(TextAt(card + "VipGoldNext"), "VIP:4");
  EXPECT_EQ(TextAt(card + "VipSilver"), "VIP:12");
  EXPECT_EQ(TextAt(card + "VipSilverNext"), "VIP:13");
  EXPECT_EQ(TextAt(card + "WordsCount"), "0/60");
  EXPECT_FALSE(Shown("LobbyMainPanel/EditPage")) << "the edit page starts hidden";

  // Nickname and avatar: edit page, unlock the name, type, pick avatar C, save, confirm.
  Click(card + "ButtonEdit");
  ASSERT_TRUE(Shown("LobbyMainPanel/EditPage"));
  const std::string page = "LobbyMainPanel/EditPage/Card/";
  auto* name = At<engine::ui::InputField>(page + "NameField");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "Tester");
  name->Type("x");
  EXPECT_EQ(name->text(), "Tester") << "the name field stays read-only until unlocked";
  Click(page + "ButtonEditName");
  ASSERT_TRUE(name->isFocused());
  name->Type("\b\b\b\b\b\bAlice");
  EXPECT_EQ(name->text(), "Alice");
  Click(page + "Avatars/Avatar_icon_C");
  EXPECT_TRUE(At<engine::ui::Toggle>(page + "Avatars/Avatar_icon_C")->isOn());
  EXPECT_FALSE(At<engine::ui::Toggle>(page + "Avatars/Avatar_icon_A")->isOn());
  Click(page + "ButtonSave");
  ASSERT_TRUE(Shown("LobbyMainPanel/EditPage/EditTips")) << "the confirmation note comes first";
  EXPECT_TRUE(server->ReceivedWith(Endpoint::Lobby, 1, 4).empty());
  Click("LobbyMainPanel/EditPage/EditTips/Box/ButtonConfirm");
  ASSERT_TRUE(RunUntil([&] { return server->ReceivedWith(Endpoint::Lobby, 6, 3).size() == 1; }, 2));
  auto account = Requests<lbyproto::updAccountReq>(1, 4);
  ASSERT_EQ(account.size(), 1u);
  EXPECT_EQ(account[0].accountid(), "10001");
  EXPECT_EQ(account[0].avatarid(), "2");
  EXPECT_EQ(account[0].avatarurl(), "icon_C");
  EXPECT_EQ(account[0].nickname(), "Alice");
  auto updates = Requests<lbyproto::PlayerUpdReq>(6, 3);
  EXPECT_EQ(updates[0].accountid(), "A10001");
  EXPECT_EQ(updates[0].nickname(), "Alice");
  EXPECT_EQ(updates[0].avatar_url(), "icon_C");
  EXPECT_EQ(updates[0].introduce(), "");
  EXPECT_FALSE(Shown("LobbyMainPanel/EditPage")) << "confirming hides the edit page";
  EXPECT_EQ(TextAt(card + "NickName"), "Alice");
  EXPECT_EQ(TextAt(strip + "NickName"), "Alice") << "the strip shows the edit";
  ASSERT_TRUE(RunUntil([&] { return log.Contains(">>> 修改成功"); }, 2)) << "the server accepted it";

  // Introduction: start, type, finish.
  Click(card + "DescIdle/ButtonEditDesc");
  ASSERT_TRUE(Shown(card + "DescEditing"));
  EXPECT_FALSE(Shown(card + "DescIdle"));
  auto* desc = At<engine::ui::InputField>(card + "Introduction");
  ASSERT_TRUE(RunUntil([&] { return desc->isFocused(); }, 1)) << "the field takes the focus after the frame";
  desc->Type("Hi, I spin");
  EXPECT_EQ(TextAt(card + "WordsCount"), "10/60");
  Click(card + "DescEditing/ButtonDone");
  ASSERT_TRUE(RunUntil([&] { return server->ReceivedWith(Endpoint::Lobby, 6, 3).size() == 2; }, 2));
  updates = Requests<lbyproto::PlayerUpdReq>(6, 3);
  EXPECT_EQ(updates[1].accountid(), "A10001");
  EXPECT_EQ(updates[1].introduce(), "Hi, I spin");
  EXPECT_EQ(updates[1].nickname(), "Alice");
  EXPECT_EQ(updates[1].avatar_url(), "icon_C");
  EXPECT_TRUE(Shown(card + "DescIdle"));
  EXPECT_TRUE(desc->readOnly);

  // The back key: first the edit page only, then the panel.
  Click(card + "ButtonEdit");
  ASSERT_TRUE(Shown("LobbyMainPanel/EditPage"));
  engine::ui::Input::PressBack();
  RunFor(0.1);
  EXPECT_FALSE(Shown("LobbyMainPanel/EditPage"));
  EXPECT_TRUE(profile->IsOpening());
  engine::ui::Input::PressBack();
  ASSERT_TRUE(RunUntil([&] { return !profile->IsOpening(); }, 1));

  // ---- the settings panel
  testsupport::BusRecorder bus({"SetBGMVolume", "SetSFXVolume", "SaveVolume"});
  Click(strip + "ButtonOption");
  ASSERT_TRUE(RunUntil([] { return Shown("LobbyOptionPanel/Card/Title"); }, 3)) << "the settings panel opened";
  EXPECT_TRUE(log.Contains("按下Option按鈕"));
  auto* panel = At<SimpleStackablePanel>("LobbyOptionPanel");
  ASSERT_TRUE(RunUntil([&] { return panel->IsOpening() && bus.Count("SaveVolume") == 2; }, 1));
  const std::string opt = "LobbyOptionPanel/Card/";
  EXPECT_EQ(TextAt(opt + "Title"), "Settings");
  EXPECT_EQ(TextAt(opt + "Language"), "English");
  EXPECT_EQ(TextAt(opt + "Version"), "Version:1.0.0");
  EXPECT_EQ(TextAt(opt + "PlayerID"), "10001");
  // The stored volumes: music on at 0.8, effects off.
  EXPECT_EQ(bus.Texts("SetBGMVolume"), (std::vector<std::string>{"0.8"}));
  EXPECT_EQ(bus.Texts("SetSFXVolume"), (std::vector<std::string>{"0"}));
  auto* music = At<engine::ui::Toggle>(opt + "Music");
  auto* sound = At<engine::ui::Toggle>(opt + "Sound");
  EXPECT_TRUE(music->isOn());
  EXPECT_FALSE(sound->isOn()) << "the switch shows the stored volume";
  EXPECT_TRUE(Shown(opt + "Music/On"));
  EXPECT_FALSE(Shown(opt + "Music/Off"));
  EXPECT_FALSE(Shown(opt + "Sound/On"));
  EXPECT_TRUE(Shown(opt + "Sound/Off"));
  // Music off and on again: 0.5, as the volume is 0 by then. Effects on: 0.5, as they had none.
  Click(opt + "Music");
  EXPECT_FALSE(music->isOn());
  EXPECT_TRUE(Shown(opt + "Music/Off"));
  EXPECT_EQ(AudioManager::Instance()->BGM, 0.f);
  Click(opt + "Music");
  Click(opt + "Sound");
  EXPECT_EQ(bus.Texts("SetBGMVolume"), (std::vector<std::string>{"0.8", "0", "0.5"}));
  EXPECT_EQ(bus.Texts("SetSFXVolume"), (std::vector<std::string>{"0", "0.5"}));
  EXPECT_EQ(bus.Count("SaveVolume"), 5);
  EXPECT_FLOAT_EQ(AudioManager::Instance()->BGM, 0.5f);
  RunFor(0.1);
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("SFX", -1.f), 0.5f) << "saved";
  // The account SDK's centres and the privacy page.
  std::shared_ptr<interop::DesktopSdk> sdk = interop::DesktopSdk::Last();
  ASSERT_NE(sdk, nullptr);
  Click(opt + "ButtonUserCenter");
  Click(opt + "ButtonCustomerService");
  EXPECT_EQ(sdk->CallsOf("sdkOpenUserCenter").size(), 1u);
  EXPECT_EQ(sdk->CallsOf("sdkOpenCustomerService").size(), 1u);
  Click(opt + "ButtonPrivacy");
  EXPECT_EQ(SystemBrowser::LastOpened(), "https://www.varemo.example/privacy");
  // The back key closes it and its scene goes.
  engine::ui::Input::PressBack();
  ASSERT_TRUE(RunUntil([] { return engine::World::Current().FindScene("Lobby_Option") == nullptr; }, 2));
  EXPECT_FALSE(log.Contains("unknown component type"));
  EXPECT_FALSE(log.Contains("Load failed."));
  EXPECT_FALSE(log.Contains("0f1e2d3c4b5a69788796a5b4c3d2e1f0")) << "never a token";
}

}  // namespace
