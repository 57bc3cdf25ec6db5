#pragma once
// The event-based audio engine: buses addressed by path ("bus:/MusicBus") with a volume each,
// events addressed by path ("event:/UI/Click") played as one-shots or through instances that
// start, stop and report their playback state, and a core mixer that can be suspended and
// resumed. Every call returns a result code with a printable name (ResultName).
//
// Headless: nothing is heard. The engine keeps the state the game reads back and a history of
// what played (event, bus, effective volume, position, whether the mixer was suspended), which
// tests and the executable's log inspect (the recent part of it; each event is logged the first
// time it plays).
//
// What exists. After Reset the buses "bus:/" (the master), "bus:/MusicBus" and "bus:/SfxBus"
// exist, and every event path beginning "event:/" is accepted, routed to the master bus, with
// no length (it plays until stopped). A bank (LoadBank) declares buses and events with their
// bus, length in seconds and looping; once a bank has declared events, an event it does not
// declare is ERR_EVENT_NOTFOUND. A finished non-looping instance reads as stopped.
//
// Instances: a released instance stays valid until it has stopped, then becomes invalid;
// calls on an invalid instance give ERR_INVALID_HANDLE.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math.h"

namespace engine::audio {

/// The outcome of an audio call.
enum class Result : int32_t {
  Ok = 0,
  ErrInvalidParam = 1,
  ErrInvalidHandle = 2,
  ErrEventNotFound = 3,
  ErrNotFound = 4,
  ErrFileNotFound = 5,
  ErrFileBad = 6,
};

/// The printable name of a result ("OK", "ERR_INVALID_PARAM", "ERR_INVALID_HANDLE",
/// "ERR_EVENT_NOTFOUND", "ERR_NOTFOUND", "ERR_FILE_NOTFOUND", "ERR_FILE_BAD").
const char* ResultName(Result result);

/// Where an event instance is in its life.
enum class PlaybackState : int32_t { Playing = 0, Sustaining = 1, Stopped = 2, Starting = 3, Stopping = 4 };

/// The printable name of a playback state ("PLAYING", "STOPPED", ...).
const char* PlaybackStateName(PlaybackState state);

/// How an instance stops.
enum class StopMode : int32_t { AllowFadeout = 0, Immediate = 1 };

/// A handle of a bus (empty until GetBus fills it).
class Bus {
 public:
  /// True when the handle names an existing bus.
  bool IsValid() const;
  const std::string& Path() const { return path_; }
  /// Sets the bus volume (0..1; values outside are refused with ERR_INVALID_PARAM).
  Result SetVolume(float volume);
  /// The volume last set (1 at first).
  Result GetVolume(float* volume) const;
  /// Pauses or resumes everything routed through the bus.
  Result SetPaused(bool paused);
  Result GetPaused(bool* paused) const;
  /// Stops every instance routed through the bus.
  Result StopAllEvents(StopMode mode);

 private:
  friend class AudioEngine;
  std::string path_;
};

/// A handle of an event instance (empty until CreateInstance fills it).
class EventInstance {
 public:
  /// True while the instance exists (not released-and-stopped).
  bool IsValid() const;
  /// The event's path ("" for an empty handle).
  std::string Path() const;
  /// Starts (or restarts) playing.
  Result Start();
  /// Stops playing.
  Result Stop(StopMode mode);
  /// Marks the instance for release: it goes away once stopped.
  Result Release();
  Result GetPlaybackState(PlaybackState* state) const;
  /// Instance volume, 0..1.
  Result SetVolume(float volume);
  Result GetVolume(float* volume) const;
  /// Where the sound plays from.
  Result Set3DPosition(Vec3 position);
  /// A named parameter of the event.
  Result SetParameterByName(std::string_view name, float value);
  Result GetParameterByName(std::string_view name, float* value) const;
  /// The engine's id of the instance (0 for an empty handle).
  uint64_t Id() const { return id_; }

 private:
  friend class AudioEngine;
  uint64_t id_ = 0;
};

/// One entry of the play history.
struct PlayRecord {
  enum class Kind { OneShot, Start, Stop, Release };
  Kind kind = Kind::OneShot;
  std::string event;
  std::string bus;
  Vec3 position{};
  /// Instance volume times the bus volumes down to the master, at the time.
  float volume = 1.f;
  bool mixerSuspended = false;
  /// Unscaled seconds since start.
  double time = 0;
  uint64_t instance = 0;
};

/// The audio engine (static only).
class AudioEngine {
 public:
  AudioEngine() = delete;

  /// Forgets every bank, instance, volume and the history; the default buses exist again.
  static void Reset();
  /// Declares buses and events: {"buses": ["bus:/MusicBus", ...], "events": [{"path":
  /// "event:/Music/Lobby", "bus": "bus:/MusicBus", "length": 12.5, "loop": true}, ...]}.
  /// ERR_FILE_BAD with one error line naming `source` when malformed (nothing is declared).
  static Result LoadBank(const nlohmann::json& bank, std::string_view source);
  /// Loads a bank from the built-in resources (ERR_FILE_NOTFOUND when missing).
  static Result LoadBankFile(std::string_view resourcePath);

  /// Fills `bus` with the bus at `path` (ERR_NOTFOUND when there is none).
  static Result GetBus(std::string_view path, Bus* bus);
  /// Fills `instance` with a new, stopped instance of the event.
  static Result CreateInstance(std::string_view eventPath, EventInstance* instance);
  /// Plays an event once at a position (recorded; nothing to stop or release).
  static Result PlayOneShot(std::string_view eventPath, Vec3 position = {});

  /// Suspends the core mixer (sound stops, state is kept).
  static Result MixerSuspend();
  /// Resumes the core mixer.
  static Result MixerResume();
  static bool MixerSuspended();

  /// Every play, start, stop and release so far, oldest first.
  static const std::vector<PlayRecord>& History();
  /// Empties the history; the next play of any event is logged again.
  static void ClearHistory();
  /// How many instances exist (valid handles).
  static int InstanceCount();
};

}  // namespace engine::audio
