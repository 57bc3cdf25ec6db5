// The audio engine (buses, one-shots, instances, mixer, result names, banks) and the engine's
// audio sources, clips and output configuration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_source.h"
#include "engine/log.h"
#include "engine/resources.h"

using namespace engine;
using namespace engine::audio;

namespace {

// The engine, the source history and the audio settings are static and outlive a test, so each
// test starts by resetting them. Without that, history sizes and ResetCount would depend on which
// tests ran before.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioEngine::Reset();
    AudioSource::ClearHistory();
    AudioSettings::Restore();
  }
  void TearDown() override { AudioEngine::Reset(); }
  // Declared before app, which takes its address: the clock is built first and destroyed last.
  ManualClock clock;
  Application app{&clock};
};

// A temporary resources root, restored afterwards.
class TempRoot {
 public:
  // The old root is saved before SetRoot replaces it. The process id in the name keeps test
  // processes running side by side out of each other's files, and remove_all clears leftovers of
  // an earlier run that had the same id.
  TempRoot() : previous_(Resources::Root()) {
    dir_ = std::filesystem::temp_directory_path() / ("varemo_audio_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "Audio");
    Resources::SetRoot(dir_);
  }
  // The root is put back before the folder goes, so Resources never points at a deleted directory.
  ~TempRoot() {
    Resources::SetRoot(previous_);
    std::filesystem::remove_all(dir_);
  }
  // The temporary stream is flushed and closed at the end of the statement, so a test can load the
  // file right after the call. The folder in rel must exist already; the constructor creates only
  // Audio.
  void Write(const std::string& rel, const std::string& bytes) { std::ofstream(dir_ / rel, std::ios::binary) << bytes; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path dir_;
};

// Builds a 16-bit PCM WAV in memory: a 44-byte header, then dataBytes zero bytes, which is
// silence. The RIFF size is 36 + dataBytes because it leaves out the first 8 bytes of the file.
std::string Wave(uint32_t sampleRate, uint16_t channels, uint32_t dataBytes) {
  // Bytes are written lowest first whatever the host's byte order: 22050 (0x5622) becomes 22 56 00
  // 00. The braces build the string from a list of chars, so zero bytes are kept instead of ending
  // it.
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  // Two bytes per sample: 22050 Hz mono gives 44100 bytes per second, the figure that turns a data
  // size into a length.
  const uint32_t byteRate = sampleRate * channels * 2;
  std::string w = "RIFF" + le32(36 + dataBytes) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(channels) +
                  le32(sampleRate) + le32(byteRate) + le16(static_cast<uint16_t>(channels * 2)) + le16(16) + "data" +
                  le32(dataBytes);
  w.append(dataBytes, '\0');
  return w;
}

}  // namespace

TEST_F(AudioTest, BusesKeepTheVolumeLastSet) {
  Bus music, sfx, missing;
  ASSERT_EQ(AudioEngine::GetBus("bus:/MusicBus", &music), Result::Ok);
  ASSERT_EQ(AudioEngine::GetBus("bus:/SfxBus", &sfx), Result::Ok);
  EXPECT_EQ(AudioEngine::GetBus("bus:/Nope", &missing), Result::ErrNotFound);
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(missing.SetVolume(0.5f), Result::ErrInvalidHandle);

  float v = -1;
  ASSERT_EQ(music.GetVolume(&v), Result::Ok);
  EXPECT_EQ(v, 1.f);
  EXPECT_EQ(music.SetVolume(0.25f), Result::Ok);
  EXPECT_EQ(music.GetVolume(&v), Result::Ok);
  EXPECT_EQ(v, 0.25f);
  // A bad volume is refused, not clamped, and the bus keeps its old value of 1. NaN needs its own
  // care in a range check, since it compares false with both limits.
  for (float bad : {-0.1f, 1.5f, std::numeric_limits<float>::quiet_NaN()})
    EXPECT_EQ(sfx.SetVolume(bad), Result::ErrInvalidParam);
  EXPECT_EQ(sfx.GetVolume(&v), Result::Ok);
  EXPECT_EQ(v, 1.f);

  // A sound on the music bus plays at the bus volume times the master's.
  Bus master;
  ASSERT_EQ(AudioEngine::GetBus("bus:/", &master), Result::Ok);
  master.SetVolume(0.5f);
  // The extra brace level makes "events" an array holding one object. With one level less, the
  // JSON library would read the path and bus pairs as a single object.
  ASSERT_EQ(AudioEngine::LoadBank(
                nlohmann::json{{"events", {{{"path", "event:/Music/Lobby"}, {"bus", "bus:/MusicBus"}}}}}, "test"),
            Result::Ok);
  EXPECT_EQ(AudioEngine::PlayOneShot("event:/Music/Lobby", {1, 2, 3}), Result::Ok);
  ASSERT_EQ(AudioEngine::History().size(), 1u);
  // 0.25 on the music bus times 0.5 on the master gives 0.125.
  EXPECT_FLOAT_EQ(AudioEngine::History()[0].volume, 0.125f);
  EXPECT_EQ(AudioEngine::History()[0].bus, "bus:/MusicBus");
  EXPECT_EQ(AudioEngine::History()[0].position, Vec3(1, 2, 3));
}

TEST_F(AudioTest, InstancesStartStopFinishAndGoAwayAfterRelease) {
  // The loop event names no bus and the bank still loads, so "bus" is optional.
  ASSERT_EQ(
      AudioEngine::LoadBank(nlohmann::json{{"events",
                                            {{{"path", "event:/Sfx/Coin"}, {"bus", "bus:/SfxBus"}, {"length", 1.0}},
                                             {{"path", "event:/Music/Loop"}, {"loop", true}, {"length", 1.0}}}}},
                            "bank"),
      Result::Ok);
  EventInstance coin;
  ASSERT_EQ(AudioEngine::CreateInstance("event:/Sfx/Coin", &coin), Result::Ok);
  PlaybackState st;
  ASSERT_EQ(coin.GetPlaybackState(&st), Result::Ok);
  EXPECT_EQ(st, PlaybackState::Stopped);
  coin.Start();
  coin.GetPlaybackState(&st);
  EXPECT_EQ(st, PlaybackState::Playing);
  // 70 frames of 1/60 s are about 1.17 s. Playback moves with the application's frames, not with
  // real time, so the test needs no waiting.
  app.RunFrames(70, 1.0 / 60);  // past its one-second length
  coin.GetPlaybackState(&st);
  EXPECT_EQ(st, PlaybackState::Stopped);

  EventInstance loop;
  AudioEngine::CreateInstance("event:/Music/Loop", &loop);
  loop.Start();
  // Two seconds, twice the event's length, so only its loop flag can keep it playing.
  app.RunFrames(120, 1.0 / 60);
  loop.GetPlaybackState(&st);
  EXPECT_EQ(st, PlaybackState::Playing);
  // Released while playing: valid until it stops.
  EXPECT_EQ(loop.Release(), Result::Ok);
  EXPECT_TRUE(loop.IsValid());
  // The stop completes the earlier release, so the handle goes invalid here and later calls on it
  // fail.
  EXPECT_EQ(loop.Stop(StopMode::Immediate), Result::Ok);
  EXPECT_FALSE(loop.IsValid());
  EXPECT_EQ(loop.Start(), Result::ErrInvalidHandle);
  // The coin has already stopped, so releasing it takes effect at once. With the loop gone too,
  // the count falls to zero.
  EXPECT_EQ(coin.Release(), Result::Ok);
  EXPECT_EQ(AudioEngine::InstanceCount(), 0);

  // Once a bank lists events, an unlisted one is not found; a path that is no event never is.
  EventInstance none;
  EXPECT_EQ(AudioEngine::CreateInstance("event:/Unknown", &none), Result::ErrEventNotFound);
  EXPECT_EQ(AudioEngine::PlayOneShot("Sfx/Coin"), Result::ErrEventNotFound);
  EXPECT_EQ(EventInstance{}.Start(), Result::ErrInvalidHandle);
}

TEST_F(AudioTest, MixerSuspensionIsRecordedAndResultsHaveNames) {
  EXPECT_EQ(AudioEngine::MixerSuspend(), Result::Ok);
  EXPECT_TRUE(AudioEngine::MixerSuspended());
  // No bank is loaded, so a path that nothing lists is accepted. A suspended mixer does not refuse
  // the one-shot; the record keeps the mixer's state at the moment of the call.
  AudioEngine::PlayOneShot("event:/Any");
  EXPECT_EQ(AudioEngine::MixerResume(), Result::Ok);
  AudioEngine::PlayOneShot("event:/Any");
  ASSERT_EQ(AudioEngine::History().size(), 2u);
  EXPECT_TRUE(AudioEngine::History()[0].mixerSuspended);
  EXPECT_FALSE(AudioEngine::History()[1].mixerSuspended);

  // The names cannot be derived from the enumerators by rule: NotFound becomes NOTFOUND, without
  // an underscore. Each is therefore spelled out.
  const std::pair<Result, std::string> names[] = {{Result::Ok, "OK"},
                                                  {Result::ErrInvalidParam, "ERR_INVALID_PARAM"},
                                                  {Result::ErrInvalidHandle, "ERR_INVALID_HANDLE"},
                                                  {Result::ErrEventNotFound, "ERR_EVENT_NOTFOUND"},
                                                  {Result::ErrNotFound, "ERR_NOTFOUND"},
                                                  {Result::ErrFileNotFound, "ERR_FILE_NOTFOUND"},
                                                  {Result::ErrFileBad, "ERR_FILE_BAD"}};
  for (const auto& [r, n] : names) EXPECT_EQ(ResultName(r), n);
  // Compared as text; EXPECT_EQ on C strings would compare pointers.
  EXPECT_STREQ(PlaybackStateName(PlaybackState::Stopped), "STOPPED");
}

TEST_F(AudioTest, MalformedBankIsRefusedWholeWithOneLine) {
  log::Capture cap;
  // The first entry is valid and the second has a number as its path, so a loader that declared
  // entries as it read them would leave event:/Good behind.
  const nlohmann::json bank = {{"events", {{{"path", "event:/Good"}}, {{"path", 42}}}}};
  EXPECT_EQ(AudioEngine::LoadBank(bank, "Banks/Broken"), Result::ErrFileBad);
  EXPECT_EQ(cap.Count("Banks/Broken"), 1);
  // Nothing was declared: events are still accepted leniently.
  EventInstance i;
  // Had event:/Good been kept, the engine would be listing events and this unlisted path would
  // give ErrEventNotFound.
  EXPECT_EQ(AudioEngine::CreateInstance("event:/Other", &i), Result::Ok);
  EXPECT_EQ(AudioEngine::LoadBankFile("Banks/Missing"), Result::ErrFileNotFound);
}

TEST_F(AudioTest, ClipsLoadByNameAndDuplicateNamesAreRefused) {
  TempRoot root;
  root.Write("Audio/click.json", R"({"length": 0.5})");
  // 44100 data bytes at 44100 bytes per second give the length of 1 that is checked below. The
  // JSON clip states its length directly.
  root.Write("Audio/coin.wav", Wave(22050, 1, 22050 * 2));  // one second of mono 16-bit
  auto all = AudioClips::LoadAll("Audio");
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), 2u);
  EXPECT_EQ((*all)[0]->name, "click");
  EXPECT_FLOAT_EQ((*all)[0]->length, 0.5f);
  EXPECT_EQ((*all)[1]->name, "coin");
  EXPECT_FLOAT_EQ((*all)[1]->length, 1.f);
  EXPECT_EQ((*all)[1]->frequency, 22050);
  ASSERT_NE(AudioClips::Load("Audio/coin"), nullptr);

  // A clip's name is its file name without the extension, so click.wav now collides with
  // click.json and the whole load fails.
  root.Write("Audio/click.wav", Wave(22050, 1, 100));
  std::string error;
  EXPECT_FALSE(AudioClips::LoadAll("Audio", &error).has_value());
  EXPECT_NE(error.find("two clips named \"click\""), std::string::npos);
  // A path that climbs out of the resources root is refused, while a folder that does not exist is
  // no error and gives an empty list.
  EXPECT_FALSE(AudioClips::LoadAll("../etc", &error).has_value());
  EXPECT_TRUE(AudioClips::LoadAll("NoSuchFolder")->empty());
}

TEST_F(AudioTest, SourcesPlayToTheEndUnlessLoopingAndOutputResetStopsThem) {
  GameObject* o = GameObject::Create("Speaker");
  // Kept inactive until the clip is assigned, so that the play on awake finds a clip to play.
  o->SetActive(false);
  auto* src = o->AddComponent<AudioSource>();
  auto clip = std::make_shared<AudioClip>();
  clip->name = "bgm";
  clip->length = 0.5f;
  src->clip = clip;
  o->SetActive(true);  // plays on awake
  EXPECT_TRUE(src->isPlaying());
  // 40 frames are about 0.67 s, past the clip's 0.5 s. The same run with loop set must leave it
  // playing.
  app.RunFrames(40, 1.0 / 60);
  EXPECT_FALSE(src->isPlaying());
  src->loop = true;
  src->Play();
  app.RunFrames(40, 1.0 / 60);
  EXPECT_TRUE(src->isPlaying());
  // A source clamps its volume to 1, where a bus refuses a value above 1.
  src->SetVolume(3.f);
  EXPECT_EQ(src->volume(), 1.f);

  AudioConfiguration cfg;
  cfg.speakerMode = AudioSpeakerMode::Mono;
  cfg.dspBufferSize = 1024;
  cfg.sampleRate = 22000;
  cfg.numRealVoices = 16;
  cfg.numVirtualVoices = 64;
  EXPECT_TRUE(AudioSettings::Reset(cfg));
  EXPECT_EQ(AudioSettings::GetConfiguration(), cfg);
  EXPECT_EQ(AudioSettings::ResetCount(), 1);
  // The source is looping and would not end by itself, so the reset must have stopped it.
  EXPECT_FALSE(src->isPlaying());
  // A refused configuration does not count as a reset.
  cfg.sampleRate = 0;
  EXPECT_FALSE(AudioSettings::Reset(cfg));
  EXPECT_EQ(AudioSettings::ResetCount(), 1);

  const auto& h = AudioSource::History();
  // At least two plays and the stop made by the reset. The lower bound leaves open whether a clip
  // reaching its end adds a record.
  ASSERT_GE(h.size(), 3u);
  EXPECT_EQ(h[0].kind, SourceRecord::Kind::Play);
  EXPECT_EQ(h[0].clip, "bgm");
  EXPECT_EQ(h.back().kind, SourceRecord::Kind::Stop);
}
