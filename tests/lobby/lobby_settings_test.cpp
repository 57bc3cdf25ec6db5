// The settings panel's rules on a code-made panel beside the real audio manager: what it
// broadcasts when it first opens (each volume, then "SaveVolume"), that the switches show the
// stored volumes at every opening, and that a switch turned off and on again restores the volume
// it had; and which addresses the privacy button may hand to the system browser.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "framework/audio/audio_manager.h"
#include "framework/events/trigger_manager.h"
#include "framework/framework_types.h"
#include "lobby/lobby_types.h"
#include "lobby/settings/system_browser.h"
#include "lobby/settings/ui_panel_option.h"
#include "support/bus_recorder.h"

namespace {

class SettingsPanelTest : public ::testing::Test {
 protected:
  SettingsPanelTest() {
    RegisterFrameworkTypes();
    RegisterLobbyBasics();
    TriggerManager::BindedTriggers().clear();
    engine::PlayerPrefs::DeleteAll();
    recorder = std::make_unique<testsupport::BusRecorder>(
        std::vector<std::string>{"SetBGMVolume", "SetSFXVolume", "SaveVolume"});
  }
  ~SettingsPanelTest() override { engine::PlayerPrefs::DeleteAll(); }

  // The audio manager with stored volumes, then a panel with its switches and pictures, each
  // built as scene data builds it; one frame runs their first-frame steps.
  UIPanelOption* Open(float bgm, float sfx) {
    engine::PlayerPrefs::SetFloat("BGM", bgm);
    engine::PlayerPrefs::SetFloat("SFX", sfx);
    engine::GameObject::Create("Audio")->AddComponent<AudioManager>();
    engine::GameObject* object = engine::GameObject::Create("Option");
    object->SetActive(false);
    auto* panel = object->AddComponent<UIPanelOption>();
    auto child = [&](const char* name) {
      engine::GameObject* o = engine::GameObject::Create(name);
      o->transform().SetParent(&object->transform());
      return o;
    };
    panel->_toggleMusic = engine::Handle<engine::ui::Toggle>(child("Music")->AddComponent<engine::ui::Toggle>());
    panel->_toggleSound = engine::Handle<engine::ui::Toggle>(child("Sound")->AddComponent<engine::ui::Toggle>());
    panel->_toggleMusicOn = engine::Handle<engine::GameObject>(child("MusicOn"));
    panel->_toggleMusicOff = engine::Handle<engine::GameObject>(child("MusicOff"));
    panel->_toggleSoundOn = engine::Handle<engine::GameObject>(child("SoundOn"));
    panel->_toggleSoundOff = engine::Handle<engine::GameObject>(child("SoundOff"));
    object->SetActive(true);
    app.RunFrames(1);
    return panel;
  }
  // What the switches show: toggle and on picture agree, off picture opposite.
  static void ExpectShown(UIPanelOption& p, bool music, bool sound) {
    EXPECT_EQ(p._toggleMusic.Get()->isOn(), music);
    EXPECT_EQ(p._toggleMusicOn.Get()->ActiveSelf(), music);
    EXPECT_EQ(p._toggleMusicOff.Get()->ActiveSelf(), !music);
    EXPECT_EQ(p._toggleSound.Get()->isOn(), sound);
    EXPECT_EQ(p._toggleSoundOn.Get()->ActiveSelf(), sound);
    EXPECT_EQ(p._toggleSoundOff.Get()->ActiveSelf(), !sound);
  }
  // The bus as "event text" lines, in order.
  static std::vector<std::string> Lines(const testsupport::BusRecorder& bus) {
    std::vector<std::string> out;
    for (const auto& e : bus.events) out.push_back(e.text.empty() ? e.id : e.id + " " + e.text);
    return out;
  }

  engine::ManualClock clock;
  engine::Application app{&clock};
  std::unique_ptr<testsupport::BusRecorder> recorder;  // bound once the bus is emptied
};

TEST_F(SettingsPanelTest, OpeningSendsAndSavesTheStoredVolumesAndTheSwitchesShowThem) {
  struct Case {
    const char* what;
    float bgm, sfx;
    std::vector<std::string> sent;
    bool musicOn, soundOn;
  };
  const Case cases[] = {
      {"music stored at 0", 0.f, 1.f, {"SetBGMVolume 0", "SaveVolume", "SetSFXVolume 1", "SaveVolume"}, false, true},
      {"effects at 0.3, music at 0",
       0.f,
       0.3f,
       {"SetBGMVolume 0", "SaveVolume", "SetSFXVolume 0.3", "SaveVolume"},
       false,
       true},
      {"both audible", 0.8f, 0.25f, {"SetBGMVolume 0.8", "SaveVolume", "SetSFXVolume 0.25", "SaveVolume"}, true, true},
      {"both muted", 0.f, 0.f, {"SetBGMVolume 0", "SaveVolume", "SetSFXVolume 0", "SaveVolume"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recorder->events.clear();
    UIPanelOption* panel = Open(c.bgm, c.sfx);
    EXPECT_EQ(Lines(*recorder), c.sent);
    ExpectShown(*panel, c.musicOn, c.soundOn);
    engine::Destroy(&panel->gameObject());
    engine::Destroy(&AudioManager::Instance()->gameObject());
    app.RunFrames(1);
  }
}

TEST_F(SettingsPanelTest, ASwitchTurnedOffAndOnComesBackAtTheDefaultVolume) {
  UIPanelOption* panel = Open(0.8f, 0.f);
  AudioManager* audio = AudioManager::Instance();
  recorder->events.clear();
  engine::ui::Toggle* music = panel->_toggleMusic.Get();
  music->SetIsOn(false);  // as a click does
  EXPECT_EQ(audio->BGM, 0.f);
  music->SetIsOn(true);
  // The volume is 0 by the time the switch comes on again: the default, not the earlier 0.8.
  EXPECT_EQ(recorder->Texts("SetBGMVolume"), (std::vector<std::string>{"0", "0.5"}));
  EXPECT_FLOAT_EQ(audio->BGM, 0.5f);
  app.RunFrames(1);
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("BGM"), 0.5f) << "each switch saves";
  // Effects that never had a volume come on at 0.5.
  panel->_toggleSound.Get()->SetIsOn(true);
  EXPECT_EQ(recorder->Texts("SetSFXVolume"), (std::vector<std::string>{"0.5"}));
  EXPECT_EQ(recorder->Count("SaveVolume"), 3);
  ExpectShown(*panel, true, true);
}

TEST_F(SettingsPanelTest, OpeningAgainShowsTheVolumesAsTheyAreThenAndSendsNothing) {
  UIPanelOption* panel = Open(0.6f, 0.4f);
  panel->gameObject().SetActive(false);
  TriggerManager::Broadcast("SetBGMVolume", TriggerType::Trigger, "0");  // muted elsewhere meanwhile
  recorder->events.clear();
  panel->gameObject().SetActive(true);
  app.RunFrames(1);
  EXPECT_TRUE(recorder->events.empty());
  ExpectShown(*panel, false, true);
  panel->_toggleMusic.Get()->SetIsOn(true);
  EXPECT_EQ(recorder->Texts("SetBGMVolume"), (std::vector<std::string>{"0.5"})) << "muted by then: the default";
}

TEST(SystemBrowserAddresses, OnlyWebAddressesWithAHostAreOpened) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"https://www.varemo.example/privacy", true},
      {"HTTP://host", true},
      {"http://", false},
      {"https:///path", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"", false},
      {"https://a b.example", false},
      {"https://a.example/\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemBrowser::IsWebAddress(c.url), c.ok) << c.url;
  engine::log::Capture log;
  EXPECT_FALSE(SystemBrowser::Open("file:///etc/passwd"));
  EXPECT_NE(SystemBrowser::LastOpened(), "file:///etc/passwd");
  EXPECT_FALSE(log.Contains("/etc/passwd")) << "no address in the log";
}

}  // namespace
