// Audio volumes and focus: bus volumes from the stored preferences, the volume events, saving
// only on "SaveVolume", pausing and replaying the music, the limited mixer restart, focus, the
// fades of single sources and the output reset.
#include <gtest/gtest.h>

#include "ui_services_fixture.h"

using engine::GameObject;
using engine::PlayerPrefs;
using engine::audio::AudioEngine;
using engine::audio::Bus;

namespace {

class AudioServicesTest : public UiServicesTest {
 protected:
  AudioManager* StartManager() {
    auto* m = GameObject::Create("Audio")->AddComponent<AudioManager>();
    app.Tick();  // buses and events are taken on the first frame
    return m;
  }
  static float BusVolume(const char* path) {
    Bus bus;
    EXPECT_EQ(AudioEngine::GetBus(path, &bus), engine::audio::Result::Ok);
    float v = -1;
    bus.GetVolume(&v);
    return v;
  }
  // A new run of the application: the manager of the next start reads the stored volumes.
  void Restart() {
    engine::Destroy(&AudioManager::Instance()->gameObject());
    app.Tick();
    AudioEngine::Reset();
  }
};

}  // namespace

TEST_F(AudioServicesTest, FirstStartPlaysBothBusesAtFullVolume) {
  AudioManager* m = StartManager();
  EXPECT_EQ(AudioManager::Instance(), m);
  EXPECT_EQ(m->BGM, 1.f);
  EXPECT_EQ(m->SFX, 1.f);
  EXPECT_EQ(BusVolume("bus:/MusicBus"), 1.f);
  EXPECT_EQ(BusVolume("bus:/SfxBus"), 1.f);
}

TEST_F(AudioServicesTest, VolumesAreStoredOnlyOnSaveVolumeAndComeBackAtTheNextStart) {
  StartManager();
  TriggerManager::Broadcast("SetBGMVolume", TriggerType::Trigger, "0.25");
  TriggerManager::Broadcast("SetSFXVolume", TriggerType::Trigger, "0.5");
  EXPECT_EQ(BusVolume("bus:/MusicBus"), 0.25f);
  EXPECT_EQ(BusVolume("bus:/SfxBus"), 0.5f);
  EXPECT_FALSE(PlayerPrefs::HasKey("BGM"));
  Restart();
  StartManager();
  EXPECT_EQ(BusVolume("bus:/MusicBus"), 1.f);  // never saved: lost

  TriggerManager::Broadcast("SetBGMVolume", TriggerType::Trigger, "0.25");
  TriggerManager::Broadcast("SaveVolume", TriggerType::Trigger);
  EXPECT_EQ(PlayerPrefs::GetFloat("BGM"), 0.25f);
  EXPECT_EQ(PlayerPrefs::GetFloat("SFX"), 1.f);
  Restart();
  AudioManager* again = StartManager();
  EXPECT_EQ(again->BGM, 0.25f);
  EXPECT_EQ(BusVolume("bus:/MusicBus"), 0.25f);

  // UnTrigger broadcasts of the volume events do nothing.
  TriggerManager::Broadcast("SetBGMVolume", TriggerType::UnTrigger, "0.9");
  EXPECT_EQ(again->BGM, 0.25f);
}

TEST_F(AudioServicesTest, BadVolumeTextsAndStoredValuesChangeNothingAndAreReported) {
  PlayerPrefs::SetFloat("SFX", 7.f);  // out of range in the store
  engine::log::Capture cap;
  AudioManager* m = StartManager();
  EXPECT_EQ(m->SFX, 1.f);
  EXPECT_EQ(cap.Count("stored \"SFX\""), 1);
  EXPECT_EQ(PlayerPrefs::GetFloat("SFX"), 7.f);  // kept as it was

  for (const char* bad : {"loud", "", "0.5x", "nan"}) {
    SCOPED_TRACE(bad);
    TriggerManager::Broadcast("SetBGMVolume", TriggerType::Trigger, bad);
    EXPECT_EQ(m->BGM, 1.f);
    EXPECT_EQ(BusVolume("bus:/MusicBus"), 1.f);
  }
  EXPECT_EQ(cap.Count("is not a number"), 4);
  TriggerManager::Broadcast("SetBGMVolume", TriggerType::Trigger, " 0.75 ");
  EXPECT_EQ(m->BGM, 0.75f);
}

TEST_F(AudioServicesTest, PauseKeepsTheVolumeThatReplayRestores) {
  AudioManager* m = StartManager();
  std::vector<std::string> sliders;
  for (const char* id : {"SetBGMSlider", "SetSFXSlider"})
    TriggerManager::Bind(id, TriggerCallBack::From([&sliders, id](const std::string& p, const engine::Boxed&) {
                           sliders.push_back(std::string(id) + "=" + p);
                         }),
                         {});
  TriggerManager::Broadcast("SetBGMVolume", TriggerType::Trigger, "0.5");
  TriggerManager::Broadcast("PauseBGM", TriggerType::Trigger);
  TriggerManager::Broadcast("PauseBGM", TriggerType::Trigger);
  TriggerManager::Broadcast("GetSoundSetting", TriggerType::Trigger);
  EXPECT_EQ(sliders, (std::vector<std::string>{"SetBGMSlider=0", "SetSFXSlider=1"}));
  EXPECT_EQ(m->BGM, 0.5f);
  TriggerManager::Broadcast("ReplayBGM", TriggerType::Trigger);
  EXPECT_EQ(BusVolume("bus:/MusicBus"), 0.5f);

  TriggerManager::Broadcast("SetBGMVolume", TriggerType::Trigger, "0");
  TriggerManager::Broadcast("ReplayBGM", TriggerType::Trigger);
  EXPECT_EQ(BusVolume("bus:/MusicBus"), 0.f);
}

TEST_F(AudioServicesTest, MixerRestartWorksSixTimesAndFocusSuspendsTheMixer) {
  auto* focus = GameObject::Create("Focus")->AddComponent<AudioFocusUtil>();
  EXPECT_EQ(AudioFocusUtil::Instance(), focus);
  EXPECT_FALSE(AudioFocusUtil::Is_Mobile());
  engine::log::Capture cap;
  for (int i = 0; i < 8; ++i) focus->GetPromiseAudio();
  EXPECT_EQ(cap.Count(">>> OK"), 12);  // six restarts, two lines each
  EXPECT_TRUE(AudioFocusUtil::is_get_promise);

  app.SetFocused(false);
  EXPECT_TRUE(AudioEngine::MixerSuspended());
  app.SetFocused(true);
  EXPECT_FALSE(AudioEngine::MixerSuspended());
}

TEST_F(AudioServicesTest, FadesMoveASourceVolumeFrameByFrame) {
  GameObject* o = GameObject::Create("Music");
  o->SetActive(false);
  auto* src = o->AddComponent<engine::audio::AudioSource>();
  src->playOnAwake = false;
  auto clip = std::make_shared<engine::audio::AudioClip>();
  clip->name = "theme";
  clip->length = 100.f;
  src->clip = clip;
  o->SetActive(true);
  engine::Handle<engine::audio::AudioSource> h(src);

  src->StartCoroutine(AudioFadeScript::FadeIn(h, 1.f));
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(src->volume(), 0.f);
  app.RunFrames(150, 1.0 / 60);  // 2.5 s: halfway, the step being 0.2 per second
  EXPECT_NEAR(src->volume(), 0.5f, 0.03f);
  app.RunFrames(160, 1.0 / 60);
  EXPECT_EQ(src->volume(), 1.f);

  src->SetVolume(0.8f);
  src->StartCoroutine(AudioFadeScript::FadeOut(h, 1.f));
  app.RunFrames(30, 1.0 / 60);
  EXPECT_NEAR(src->volume(), 0.4f, 0.03f);
  app.RunFrames(40, 1.0 / 60);
  EXPECT_EQ(src->volume(), 0.8f);  // stopped and put back
  EXPECT_FALSE(src->isPlaying());

  // A source already at 0 stops at once and stays at 0.
  src->SetVolume(0.f);
  src->StartCoroutine(AudioFadeScript::FadeOut(h, 1.f));
  EXPECT_EQ(src->volume(), 0.f);
}

TEST_F(AudioServicesTest, OutputResetAndClipsByObjectName) {
  auto* reset = GameObject::Create("Reset")->AddComponent<AudioReset>();
  reset->Reset();
  const auto cfg = engine::audio::AudioSettings::GetConfiguration();
  EXPECT_EQ(cfg.speakerMode, engine::audio::AudioSpeakerMode::Mono);
  EXPECT_EQ(cfg.sampleRate, 22000);
  EXPECT_EQ(cfg.dspBufferSize, 1024);
  EXPECT_EQ(cfg.numRealVoices, 16);
  EXPECT_EQ(cfg.numVirtualVoices, 64);
  engine::audio::AudioSettings::Restore();

  // No "Audio" folder in the assets: every source is reported and keeps its clip.
  AudioManager* m = StartManager();
  GameObject* child = GameObject::Create("coin", &m->transform());
  child->AddComponent<engine::audio::AudioSource>();
  engine::log::Capture cap;
  m->GetAllAudio();
  EXPECT_TRUE(cap.Contains(">>> 沒有找到：coin"));
}
