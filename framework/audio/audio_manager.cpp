/*
 * Keeps the music and effect volumes in step with the mixer buses and the stored preferences, and
 * controls mixer suspension, source fades and the output format. AudioManager reads the stored
 * volumes in Awake; Start then binds the trigger events, fetches the buses and applies the
 * volumes. After that, the handlers turn event text into a clamped volume and push it to a bus.
 * The fades are routines that change a source a little each frame and need a component to run
 * them.
 */
#include "framework/audio/audio_manager.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_manager.h"

namespace {

// A function-local static is built on first use, so it does not depend on the initialisation order
// of other files. Being a handle, it reads as empty once the manager is destroyed.
engine::Handle<AudioManager>& ManagerHandle() {
  static engine::Handle<AudioManager> h;
  return h;
}

engine::Handle<AudioFocusUtil>& FocusHandle() {
  static engine::Handle<AudioFocusUtil> h;
  return h;
}

// A volume written as decimal text ("0.25", " 1 "); false when it is not a number.
bool ParseVolume(const std::string& s, float& out) {
  size_t b = s.find_first_not_of(" \t");
  size_t e = s.find_last_not_of(" \t");
  // Blank or empty text makes both searches return npos, so this test must come before `e` is
  // used.
  if (b == std::string::npos) return false;
  const char* first = s.data() + b;
  const char* last = s.data() + e + 1;
  // std::from_chars does not accept a leading plus sign.
  if (*first == '+') ++first;
  float v = 0;
  auto [p, ec] = std::from_chars(first, last, v);
  // Comparing `p` with `last` rejects trailing text such as "0.5x", and the finite test rejects
  // "inf" and "nan", which from_chars does parse. On failure `out` keeps its old value.
  if (ec != std::errc() || p != last || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// A stored volume: 1 when absent; a value outside 0..1 is reported and clamped for use.
float StoredVolume(const char* key) {
  float v = engine::PlayerPrefs::GetFloat(key, 1.f);
  // 1.5 becomes 1 and -0.2 becomes 0. NaN is handled apart because std::clamp would return it
  // unchanged. The stored preference itself is not corrected here.
  if (!std::isfinite(v) || v < 0.f || v > 1.f) {
    engine::log::Error("[AudioManager] stored \"{}\" is {}, not a volume from 0 to 1; {} is used", key, v,
                       std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 1.f);
    v = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 1.f;
  }
  return v;
}

// The shortest text that reads back as the same float, so 0.25 gives "0.25" and 1 gives "1";
// ParseVolume accepts both.
std::string VolumeText(float v) { return fmt::format("{}", v); }

void ApplyVolume(engine::audio::Bus& bus, float v) {
  engine::audio::Result r = bus.SetVolume(v);
  if (r != engine::audio::Result::Ok)
    engine::log::Warning("[AudioManager] {} volume {}: {}", bus.Path().empty() ? "(no bus)" : bus.Path(), v,
                         engine::audio::ResultName(r));
}

}  // namespace

// ---- AudioManager ------------------------------------------------------------------------

AudioManager* AudioManager::Instance() { return ManagerHandle().Get(); }

void AudioManager::Awake() {
  // A second manager leaves a living first one in place, but still loads its own volumes below.
  if (!ManagerHandle()) ManagerHandle() = engine::Handle<AudioManager>(this);
  BGM = StoredVolume("BGM");
  SFX = StoredVolume("SFX");
}

void AudioManager::Start() {
  // The handlers share one signature, so a single member pointer type serves them all. The
  // connections are kept in connections_ for as long as the manager exists.
  auto connect = [this](std::string_view id, void (AudioManager::*method)(const std::string&, const engine::Boxed&)) {
    connections_.push_back(TriggerManager::Connect(id, TriggerCallBack::Bind(this, method), {}));
  };
  connect(framework_events::kSetBGMVolume, &AudioManager::SetBGMVolume);
  connect(framework_events::kSetSFXVolume, &AudioManager::SetSFXVolume);
  connect(framework_events::kSaveVolume, &AudioManager::SaveVolume);
  connect(framework_events::kPauseBGM, &AudioManager::PauseBGM);
  connect(framework_events::kReplayBGM, &AudioManager::ReplayBGM);
  connect(framework_events::kGetSoundSetting, &AudioManager::GetSoundSetting);
  using engine::audio::AudioEngine;
  if (auto r = AudioEngine::GetBus("bus:/MusicBus", &MusicBus); r != engine::audio::Result::Ok)
    engine::log::Error("[AudioManager] bus:/MusicBus: {}", engine::audio::ResultName(r));
  if (auto r = AudioEngine::GetBus("bus:/SfxBus", &SfxBus); r != engine::audio::Result::Ok)
    engine::log::Error("[AudioManager] bus:/SfxBus: {}", engine::audio::ResultName(r));
  // The buses are not set until the GetBus calls above, so the volumes read in Awake can be
  // applied only now. A bus that was not found is logged and does not stop the start.
  ApplyVolume(MusicBus, BGM);
  ApplyVolume(SfxBus, SFX);
}

void AudioManager::SetBGMVolume(const std::string& s, const engine::Boxed&) {
  float v = 0;
  if (!ParseVolume(s, v)) {
    engine::log::Error("[AudioManager] SetBGMVolume: \"{}\" is not a number; the music volume stays {}", s, BGM);
    return;
  }
  // Text such as "1.5" is accepted and limited to 1. Applying the volume also ends a silence set
  // by PauseBGM, and nothing is stored until SaveVolume.
  BGM = std::clamp(v, 0.f, 1.f);
  ApplyVolume(MusicBus, BGM);
}

void AudioManager::SetSFXVolume(const std::string& s, const engine::Boxed&) {
  float v = 0;
  if (!ParseVolume(s, v)) {
    engine::log::Error("[AudioManager] SetSFXVolume: \"{}\" is not a number; the effect volume stays {}", s, SFX);
    return;
  }
  SFX = std::clamp(v, 0.f, 1.f);
  ApplyVolume(SfxBus, SFX);
}

void AudioManager::SaveVolume(const std::string&, const engine::Boxed&) {
  // Stores the fields and not the bus volumes, so saving while the music is paused does not store
  // 0.
  engine::PlayerPrefs::SetFloat("BGM", BGM);
  engine::PlayerPrefs::SetFloat("SFX", SFX);
}

// BGM keeps its value, which is what ReplayBGM later gives back to the bus.
void AudioManager::PauseBGM(const std::string&, const engine::Boxed&) { ApplyVolume(MusicBus, 0.f); }

void AudioManager::ReplayBGM(const std::string&, const engine::Boxed&) { ApplyVolume(MusicBus, BGM); }

// Asks the buses instead of reading BGM and SFX, so the music slider is told 0 while the music is
// paused.
void AudioManager::GetSoundSetting(const std::string&, const engine::Boxed&) {
  float music = 0, sfx = 0;
  MusicBus.GetVolume(&music);
  SfxBus.GetVolume(&sfx);
  TriggerManager::Broadcast(framework_events::kSetBGMSlider, TriggerType::Trigger, VolumeText(music));
  TriggerManager::Broadcast(framework_events::kSetSFXSlider, TriggerType::Trigger, VolumeText(sfx));
}

void AudioManager::GetAllAudio() {
  std::string error;
  auto clips = engine::audio::AudioClips::LoadAll("Audio", &error);
  if (!clips) {
    engine::log::Error("[AudioManager] GetAllAudio: {}", error);
    return;
  }
  for (engine::audio::AudioSource* src : gameObject().GetComponentsInChildren<engine::audio::AudioSource>(false)) {
    if (!src->IsActiveAndEnabled()) continue;
    const std::string& name = src->gameObject().Name();
    // The names must match exactly, including case, and the first match wins. A source without a
    // match keeps the clip it had.
    auto it = std::find_if(clips->begin(), clips->end(), [&](const auto& c) { return c->name == name; });
    if (it == clips->end()) {
      engine::log::Info(">>> 沒有找到：" + name);
      continue;
    }
    src->clip = *it;
  }
}

// ---- AudioFocusUtil ----------------------------------------------------------------------

bool AudioFocusUtil::is_get_promise = false;

AudioFocusUtil* AudioFocusUtil::Instance() { return FocusHandle().Get(); }

void AudioFocusUtil::Awake() {
  // A later instance stops here while the first is alive, so it is not kept across scene loads.
  if (FocusHandle()) return;
  FocusHandle() = engine::Handle<AudioFocusUtil>(this);
  engine::DontDestroyOnLoad(&gameObject());
}

void AudioFocusUtil::GetPromiseAudio() {
  if (is_get_promise) return;
  using engine::audio::AudioEngine;
  engine::log::Info(std::string(">>> ") + engine::audio::ResultName(AudioEngine::MixerSuspend()));
  engine::log::Info(std::string(">>> ") + engine::audio::ResultName(AudioEngine::MixerResume()));
  // The counter drops after the restart and is tested below zero: starting from 5, five calls
  // leave 4 to 0, and the sixth still restarts, reaches -1 and sets the flag. The flag is static
  // and therefore blocks other instances too.
  --count;
  if (count < 0) is_get_promise = true;
}

void AudioFocusUtil::OnApplicationFocus(bool focused) {
  if (focused) engine::audio::AudioEngine::MixerResume();
  else engine::audio::AudioEngine::MixerSuspend();
}

// ---- AudioFadeScript ---------------------------------------------------------------------

engine::Routine AudioFadeScript::FadeOut(engine::Handle<engine::audio::AudioSource> audioSource, float FadeTime) {
  engine::audio::AudioSource* src = audioSource.Get();
  if (!src) co_return;
  // Steps are scaled by the starting volume, so the fade lasts about FadeTime whatever that volume
  // was. From 0.5 with FadeTime 2 and frames of 0.1 s, each step is 0.025, which makes 20 frames
  // or 2 s.
  const float start = src->volume();
  // The handle is resolved again after each wait because the source may have been destroyed
  // meanwhile.
  while ((src = audioSource.Get()) && src->volume() > 0.f) {
    src->SetVolume(src->volume() - start * engine::Time::deltaTime / FadeTime);
    if (src->volume() <= 0.f) break;
    co_await engine::NextFrame{};
  }
  if ((src = audioSource.Get())) {
    src->Stop();
    // Restored only after Stop, so the old loudness is not heard again, and the next Play starts
    // from it.
    src->SetVolume(start);
  }
}

engine::Routine AudioFadeScript::FadeIn(engine::Handle<engine::audio::AudioSource> audioSource, float FadeTime) {
  engine::audio::AudioSource* src = audioSource.Get();
  if (!src) co_return;
  src->SetVolume(0.f);
  src->Play();
  while ((src = audioSource.Get()) && src->volume() < 1.f) {
    // The full rise takes five times FadeTime: with FadeTime 1 and frames of 0.1 s, each step is
    // 0.02, which makes 50 frames or 5 s.
    src->SetVolume(src->volume() + 0.2f * engine::Time::deltaTime / FadeTime);
    if (src->volume() >= 1.f) break;
    co_await engine::NextFrame{};
  }
  // Brings an overshooting last step back to exactly 1.
  if ((src = audioSource.Get())) src->SetVolume(1.f);
}

// ---- AudioReset --------------------------------------------------------------------------

void AudioReset::Reset() {
  // Starts from a default-constructed configuration and not from the current one, so a setting not
  // assigned below falls back to its default.
  engine::audio::AudioConfiguration cfg;
  cfg.speakerMode = engine::audio::AudioSpeakerMode::Mono;
  cfg.dspBufferSize = 1024;
  cfg.sampleRate = 22000;
  cfg.numRealVoices = 16;
  cfg.numVirtualVoices = 64;
  engine::audio::AudioSettings::Reset(cfg);
}
