/*
 * Loads clip descriptions from resource files and simulates sources playing them, without decoding
 * any samples. Load and LoadAll both build clips through FromFile, which takes the length from
 * JSON or a wave header. An AudioSource moves between playing, paused and stopped through two
 * flags and a position; Update advances the position each frame, and Record adds plays, one-shots,
 * pauses and stops to one history shared by all sources. AudioSettings keeps the output
 * configuration in its own static state and stops the sources it finds before applying a new one.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"

namespace engine::audio {
namespace {

std::vector<SourceRecord>& SourceHistory() {
  static std::vector<SourceRecord> h;
  return h;
}

struct SettingsState {
  AudioConfiguration config;
  int resets = 0;
};

SettingsState& Settings() {
  static SettingsState s;
  return s;
}

// Little-endian, so bytes 44 AC 00 00 (hex) give 68 + 172 * 256 = 44100. The top byte is cast
// before its shift because a value of 80 hex or more would not fit a signed int.
uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Reads the length of a RIFF/WAVE file from its chunks; false when it is not one.
bool ReadWav(const std::filesystem::path& file, AudioClip& clip) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return false;
  uint32_t byteRate = 0;
  while (true) {
    // Each chunk starts with a four-byte id and a four-byte size that does not count these eight
    // bytes. Running out of chunks before "data" ends the search as a failure.
    unsigned char ch[8];
    if (!in.read(reinterpret_cast<char*>(ch), 8)) return false;
    const uint32_t size = Le32(ch + 4);
    if (std::memcmp(ch, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return false;
      // Written to the clip straight away, so a file that fails later keeps these values; its
      // length stays 0, as that is set last.
      clip.channels = Le16(fmt + 2);
      clip.frequency = static_cast<int>(Le32(fmt + 4));
      byteRate = Le32(fmt + 8);
      // Skips what is left of a longer format chunk plus the padding byte that follows an odd
      // size. The size test above keeps the subtraction from wrapping.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(ch, "data", 4) == 0) {
      // The format chunk has to come first: without its byte rate there is no length to work out,
      // and the division would be by zero.
      if (byteRate == 0) return false;
      // For example, 176400 bytes at 88200 bytes a second last 2 seconds.
      clip.length = static_cast<float>(static_cast<double>(size) / byteRate);
      return true;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
    if (!in) return false;
  }
}

std::shared_ptr<AudioClip> FromFile(const std::filesystem::path& file) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = file.stem().string();
  const std::string ext = file.extension().string();
  if (ext == ".json") {
    std::ifstream in(file);
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next test
    // catches.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      log::Error("[Audio] clip {}: not a JSON object; taken as silent", file.filename().string());
      return clip;
    }
    // A negative length becomes 0; a field that is missing or of the wrong type keeps the clip's
    // default.
    if (j.contains("length") && j["length"].is_number()) clip->length = std::max(0.f, j["length"].get<float>());
    if (j.contains("frequency") && j["frequency"].is_number_integer()) clip->frequency = j["frequency"].get<int>();
    if (j.contains("channels") && j["channels"].is_number_integer()) clip->channels = j["channels"].get<int>();
  } else if (ext == ".wav") {
    if (!ReadWav(file, *clip))
      log::Error("[Audio] clip {}: unreadable wave file; taken as silent", file.filename().string());
  }
  return clip;
}

// Joining an absolute path to the root would replace the root, and ".." could climb out of it.
// Whole path parts are compared, so "Audio/a..b" passes while "Audio/../x" does not.
bool SafeRelative(std::string_view p) {
  std::filesystem::path rel(p);
  if (rel.is_absolute()) return false;
  for (const auto& part : rel)
    if (part == "..") return false;
  return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClips::Load(std::string_view resourcePath) {
  std::optional<std::filesystem::path> file = Resources::Resolve(resourcePath);
  if (!file) {
    // The resources try ".json" and ".txt"; clips may also be wave files.
    const std::string wav = std::string(resourcePath) + ".wav";
    file = Resources::Resolve(wav);
  }
  if (!file) return nullptr;
  auto clip = FromFile(*file);
  // The name follows the requested path, so "Audio/click" gives "click" whichever file was found.
  clip->name = std::filesystem::path(std::string(resourcePath)).filename().replace_extension().string();
  return clip;
}

std::optional<std::vector<std::shared_ptr<AudioClip>>> AudioClips::LoadAll(std::string_view folder,
                                                                           std::string* error) {
  std::vector<std::shared_ptr<AudioClip>> out;
  if (!SafeRelative(folder) || Resources::Root().empty()) {
    if (error) *error = "the folder \"" + std::string(folder) + "\" is outside the resources";
    return std::nullopt;
  }
  const std::filesystem::path dir = Resources::Root() / std::string(folder);
  std::error_code ec;
  // A missing folder is an empty result, not an error; nullopt is kept for real failures.
  if (!std::filesystem::is_directory(dir, ec)) return out;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  if (ec) {
    if (error) *error = "cannot read \"" + std::string(folder) + "\": " + ec.message();
    return std::nullopt;
  }
  // Directory order is unspecified; sorting makes the clip order and the duplicate error the same
  // on each run.
  std::sort(files.begin(), files.end());
  // Maps each clip name to the file that first gave it, so the error can name both, as with
  // "hit.json" and "hit.wav". The whole folder is checked before any clip is loaded.
  std::map<std::string, std::string> seen;
  for (const auto& f : files) {
    const std::string name = f.stem().string();
    auto [it, fresh] = seen.emplace(name, f.filename().string());
    if (!fresh) {
      if (error)
        *error = "two clips named \"" + name + "\" in \"" + std::string(folder) + "\": " + it->second + " and " +
                 f.filename().string();
      return std::nullopt;
    }
  }
  for (const auto& f : files) out.push_back(FromFile(f));
  return out;
}

// ---- AudioSource -----------------------------------------------------------------------

void AudioSource::SetVolume(float v) { volume_ = std::clamp(v, 0.f, 1.f); }

void AudioSource::SetTime(float t) {
  const float len = clip ? clip->length : 0.f;
  // Without a clip the range is empty and the position becomes 0.
  time_ = std::clamp(t, 0.f, len);
}

void AudioSource::Record(SourceRecord::Kind kind, const std::string& clipName, float v) {
  SourceRecord r;
  r.kind = kind;
  r.object = gameObject().Name();
  r.clip = clipName;
  r.volume = v;
  r.time = Time::unscaledTime;
  SourceHistory().push_back(std::move(r));
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    log::Warning("[Audio] '{}': cannot play, the audio source is disabled", gameObject().Name());
    return;
  }
  time_ = 0.f;
  paused_ = false;
  // Without a clip the source stays stopped, yet the call is still recorded, with an empty clip
  // name.
  playing_ = clip != nullptr;
  Record(SourceRecord::Kind::Play, clip ? clip->name : std::string(), mute ? 0.f : volume_);
}

void AudioSource::Stop() {
  // Read before the flags are cleared: stopping an idle source rewinds it but leaves no record.
  const bool was = playing_ || paused_;
  playing_ = false;
  paused_ = false;
  time_ = 0.f;
  if (was) Record(SourceRecord::Kind::Stop, clip ? clip->name : std::string(), volume_);
}

void AudioSource::Pause() {
  if (!playing_) return;
  playing_ = false;
  paused_ = true;
  Record(SourceRecord::Kind::Pause, clip ? clip->name : std::string(), volume_);
}

// Continues from the kept position and writes no record. It does nothing unless Pause came first,
// since Play, Stop and OnDisable clear the flag.
void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  playing_ = true;
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!oneShot) {
    log::Warning("[Audio] '{}': PlayOneShot without a clip", gameObject().Name());
    return;
  }
  if (!IsActiveAndEnabled()) return;
  // The source's own clip, position and flags are untouched. Volume 0.5 with scale 0.5 is recorded
  // as 0.25, and a muted source as 0.
  Record(SourceRecord::Kind::OneShot, oneShot->name, mute ? 0.f : volume_ * volumeScale);
}

const std::vector<SourceRecord>& AudioSource::History() { return SourceHistory(); }

void AudioSource::ClearHistory() { SourceHistory().clear(); }

// Play rewinds, so enabling the source again starts the clip over instead of resuming it.
void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

// Drops a pause as well, so UnPause cannot resume afterwards. No Stop record is written.
void AudioSource::OnDisable() {
  playing_ = false;
  paused_ = false;
}

void AudioSource::Update() {
  if (!playing_ || !clip) return;
  // Uses the frame time, while records are stamped with unscaled time. At pitch 2 a frame of 0.1
  // seconds moves 0.2 seconds through the clip.
  time_ += Time::deltaTime * pitch;
  // A clip of length 0 has no end to reach, so it plays until stopped; this also keeps fmod from a
  // zero divisor.
  if (clip->length <= 0.f) return;
  if (time_ >= clip->length) {
    // Keeps the overshoot so loops do not drift: 2.6 in a clip of 2.5 goes on at about 0.1, even
    // if one frame spans several loops.
    if (loop) time_ = std::fmod(time_, clip->length);
    else {
      // Reaching the end rewinds without a Stop record.
      playing_ = false;
      time_ = 0.f;
    }
  }
}

void AudioSource::ReadFields(Fields& f) {
  std::string clipPath;
  if (f.Read("clip", clipPath) && !clipPath.empty()) {
    // A path that finds nothing leaves the source with no clip, even if it had one; an empty path
    // leaves the clip alone.
    clip = AudioClips::Load(clipPath);
    if (!clip) f.Error("clip", "no audio clip at \"" + clipPath + "\"");
  }
  f.Read("loop", loop);
  f.Read("mute", mute);
  f.Read("playOnAwake", playOnAwake);
  f.Read("pitch", pitch);
  float v = volume_;
  // Goes through SetVolume so that loaded values are clamped like any other.
  if (f.Read("volume", v)) SetVolume(v);
}

// ---- AudioSettings ---------------------------------------------------------------------

AudioConfiguration AudioSettings::GetConfiguration() { return Settings().config; }

bool AudioSettings::Reset(const AudioConfiguration& c) {
  // An enum variable can hold numbers outside its named values, so the mode is checked as an
  // integer from 1 to 6.
  const int mode = static_cast<int>(c.speakerMode);
  if (mode < 1 || mode > 6 || c.dspBufferSize <= 0 || c.sampleRate < 8000 || c.sampleRate > 192000 ||
      c.numRealVoices <= 0 || c.numVirtualVoices < c.numRealVoices) {
    log::Error("[Audio] output configuration refused (buffer {}, rate {}, voices {}/{})", c.dspBufferSize, c.sampleRate,
               c.numRealVoices, c.numVirtualVoices);
    return false;
  }
  // Runs only once every value has passed, so a refused configuration leaves the sources playing.
  // They are not started again afterwards.
  for (AudioSource* s : FindObjectsOfType<AudioSource>(true)) s->Stop();
  Settings().config = c;
  ++Settings().resets;
  log::Info("[Audio] output reset: {} Hz, buffer {}, {} real / {} virtual voices", c.sampleRate, c.dspBufferSize,
            c.numRealVoices, c.numVirtualVoices);
  return true;
}

int AudioSettings::ResetCount() { return Settings().resets; }

// Replaces configuration and count together; unlike Reset, it stops no sources.
void AudioSettings::Restore() { Settings() = SettingsState(); }

}  // namespace engine::audio
