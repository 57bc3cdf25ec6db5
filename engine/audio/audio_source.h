#pragma once
// The engine's own sound output: audio clips loaded by name from the built-in resources, audio
// sources that play them on scene objects, and the output configuration with its reset.
//
// Clips. A clip is a file in a resource folder whose name without extension is the clip's name:
// "<name>.json" ({"length": 2.5, "frequency": 44100, "channels": 2}), "<name>.wav" (length read
// from its header), or any other file (length 0). LoadAll refuses a folder where two files give
// the same clip name.
//
// Headless: a playing source advances its time by the frame time (times its pitch) and stops
// at the clip's end unless it loops; every play, one-shot and stop is kept in the history.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fields.h"
#include "engine/object.h"

namespace engine::audio {

/// A sound asset.
struct AudioClip {
  std::string name;
  /// Length in seconds.
  float length = 0.f;
  int frequency = 44100;
  int channels = 1;
};

/// Loading clips from the built-in resources (static only).
class AudioClips {
 public:
  AudioClips() = delete;
  /// The clip at a resource path ("Audio/click"), or nullptr when there is none.
  static std::shared_ptr<AudioClip> Load(std::string_view resourcePath);
  /// Every clip of a resource folder, by name; nullopt with the reason in `error` when two
  /// files give the same name or the folder cannot be read (a missing folder gives no clips).
  static std::optional<std::vector<std::shared_ptr<AudioClip>>> LoadAll(std::string_view folder,
                                                                        std::string* error = nullptr);
};

/// One entry of the audio source history.
struct SourceRecord {
  enum class Kind { Play, OneShot, Stop, Pause };
  Kind kind = Kind::Play;
  std::string object;
  std::string clip;
  float volume = 1.f;
  double time = 0;
};

/// Plays clips on a scene object.
class AudioSource : public Component {
 public:
  std::shared_ptr<const AudioClip> clip;
  bool loop = false;
  bool mute = false;
  /// Starts playing when enabled.
  bool playOnAwake = true;
  float pitch = 1.f;

  /// 0..1.
  float volume() const { return volume_; }
  /// Sets the volume, clamped to 0..1.
  void SetVolume(float v);
  /// Seconds into the clip.
  float time() const { return time_; }
  void SetTime(float t);
  bool isPlaying() const { return playing_; }

  /// Plays the clip from the start.
  void Play();
  /// Stops and rewinds.
  void Stop();
  /// Pauses where it is.
  void Pause();
  /// Goes on after a pause.
  void UnPause();
  /// Plays a clip once over whatever plays, at volume * volumeScale.
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.f);

  /// Every play, one-shot, pause and stop of every source, oldest first.
  static const std::vector<SourceRecord>& History();
  static void ClearHistory();

  void ReadFields(Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Record(SourceRecord::Kind kind, const std::string& clipName, float v);
  float volume_ = 1.f;
  float time_ = 0.f;
  bool playing_ = false;
  bool paused_ = false;
};

/// The speaker layout of the output.
enum class AudioSpeakerMode : int32_t {
  Mono = 1,
  Stereo = 2,
  Quad = 3,
  Surround = 4,
  Mode5point1 = 5,
  Mode7point1 = 6
};

/// The engine's output configuration.
struct AudioConfiguration {
  AudioSpeakerMode speakerMode = AudioSpeakerMode::Stereo;
  int dspBufferSize = 1024;
  int sampleRate = 48000;
  int numRealVoices = 32;
  int numVirtualVoices = 512;
  bool operator==(const AudioConfiguration&) const = default;
};

/// The output configuration and its reset (static only).
class AudioSettings {
 public:
  AudioSettings() = delete;
  static AudioConfiguration GetConfiguration();
  /// Applies a configuration: every source stops and the output restarts with it. False (and
  /// nothing changes) when a value is out of range.
  static bool Reset(const AudioConfiguration& config);
  /// How many resets were applied.
  static int ResetCount();
  /// Back to the default configuration, count zero.
  static void Restore();
};

}  // namespace engine::audio
