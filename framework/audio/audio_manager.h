#pragma once
// Sound services: the music and effect volumes with their buses and stored preferences, the
// mixer's suspension while the application has no focus, fades of single audio sources, and
// the reset of the engine's audio output.
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_source.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"

/// Keeps the music (BGM) and effect (SFX) volumes, applies them to the buses "bus:/MusicBus"
/// and "bus:/SfxBus", stores them under "BGM" and "SFX" on "SaveVolume", and answers the volume
/// events of the trigger bus.
class AudioManager : public engine::Component {
 public:
  /// The manager created first (a later one takes its place once that one is destroyed).
  static AudioManager* Instance();

  /// Music volume, 0..1.
  float BGM = 1.f;
  /// Effect volume, 0..1.
  float SFX = 1.f;
  engine::audio::Bus MusicBus;
  engine::audio::Bus SfxBus;

  /// "SetBGMVolume": the volume as decimal text.
  void SetBGMVolume(const std::string& s, const engine::Boxed& o);
  /// "SetSFXVolume": the volume as decimal text.
  void SetSFXVolume(const std::string& s, const engine::Boxed& o);
  /// "SaveVolume": stores both volumes.
  void SaveVolume(const std::string& s, const engine::Boxed& o);
  /// "PauseBGM": silences the music bus, keeping BGM.
  void PauseBGM(const std::string& s, const engine::Boxed& o);
  /// "ReplayBGM": gives the music bus BGM again.
  void ReplayBGM(const std::string& s, const engine::Boxed& o);
  /// "GetSoundSetting": reports the buses' volumes through "SetBGMSlider" and "SetSFXSlider".
  void GetSoundSetting(const std::string& s, const engine::Boxed& o);
  /// Gives every active audio source below the manager the clip of the "Audio" folder named
  /// like its object.
  void GetAllAudio();

 protected:
  void Awake() override;
  void Start() override;

 private:
  std::vector<engine::ScopedConnection> connections_;  // the volume events, bound at start
};

/// Suspends the audio mixer while the application has no focus; offers a limited mixer restart.
class AudioFocusUtil : public engine::Component {
 public:
  /// The one created first (a later one takes its place once that one is destroyed).
  static AudioFocusUtil* Instance();
  /// Restarts left before the restart stops working.
  int count = 5;
  /// Set once `count` has run out; from then on the restart does nothing in this process.
  static bool is_get_promise;

  /// Whether the device counts as mobile (never, on every platform).
  static bool Is_Mobile() { return false; }
  /// Suspends and resumes the mixer (logging both results), while restarts are left.
  void GetPromiseAudio();

 protected:
  void Awake() override;
  void OnApplicationFocus(bool focused) override;
};

/// Per-frame fades of one audio source (static only); run the routines on a component.
class AudioFadeScript {
 public:
  AudioFadeScript() = delete;
  /// Lowers the volume to 0 over about FadeTime seconds, then stops the source and restores
  /// its starting volume.
  static engine::Routine FadeOut(engine::Handle<engine::audio::AudioSource> audioSource, float FadeTime);
  /// Starts the source at volume 0 and raises it by 0.2 per FadeTime seconds up to 1.
  static engine::Routine FadeIn(engine::Handle<engine::audio::AudioSource> audioSource, float FadeTime);
};

/// Resets the engine's audio output to one mono channel, buffer 1024, 22000 Hz, 16 real and
/// 64 virtual voices.
class AudioReset : public engine::Component {
 public:
  /// Applies the fixed configuration.
  void Reset();
};
