/*
 * Simulates event audio without making a sound. One shared State holds the buses, declared events,
 * instances and play history, while the public handles carry just a bus path or an instance id
 * that is looked up again on each call. Nothing ticks here: the end of an instance is worked out
 * from the clock when Live next looks at it, so the instance methods go through Live first.
 * Starts, stops, releases and one-shots pass through Record, which captures the volume and mixer
 * flag of that moment. LoadBank fills the tables that FindEvent consults when an instance is
 * created or a one-shot is played.
 */
#include "engine/audio/audio_engine.h"

#include <cmath>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"

namespace engine::audio {
namespace {

struct BusData {
  float volume = 1.f;
  bool paused = false;
};

struct EventData {
  std::string bus = "bus:/";
  // Zero means no end: Live stops an instance by time only when its length is above zero.
  double length = 0;
  bool loop = false;
};

struct InstanceData {
  std::string event;
  // Copied from the event table at creation, so a bank loaded later does not change the bus,
  // length or loop of an instance that already exists.
  EventData info;
  bool playing = false;
  double startedAt = 0;
  bool released = false;
  float volume = 1.f;
  Vec3 position{};
  std::map<std::string, float, std::less<>> params;
};

// Play records kept at least (the oldest half goes once twice as many have gathered).
constexpr size_t kHistoryKept = 4096;

struct State {
  std::map<std::string, BusData, std::less<>> buses;
  std::map<std::string, EventData, std::less<>> events;
  // Turned on by the first bank that declares events; until then FindEvent accepts undeclared
  // paths too.
  bool strictEvents = false;
  std::map<uint64_t, InstanceData> instances;
  // Starts at 1 because 0 marks an empty EventInstance handle and the record of a one-shot.
  uint64_t nextId = 1;
  bool suspended = false;
  std::vector<PlayRecord> history;
  std::set<std::string, std::less<>> heard;  // events already written to the log once

  State() { Defaults(); }
  void Defaults() {
    buses.clear();
    buses["bus:/"] = {};
    buses["bus:/MusicBus"] = {};
    buses["bus:/SfxBus"] = {};
  }
};

State& S() {
  static State s;
  return s;
}

double Now() { return Time::unscaledTime; }

// The bus volume times every parent bus up to the master.
float EffectiveBusVolume(const std::string& path) {
  State& s = S();
  float v = 1.f;
  std::string p = path;
  while (true) {
    auto it = s.buses.find(p);
    // A level without an entry leaves the product alone, so it counts as volume 1.
    if (it != s.buses.end()) v *= it->second.volume;
    if (p == "bus:/") break;
    const size_t slash = p.rfind('/');
    // Position 4 is the slash of "bus:/" itself, so a slash there, or none at all, leads to the
    // master and ends the walk. With "bus:/SfxBus/Steps" at 0.5, "bus:/SfxBus" at 0.8 and the
    // master at 1, the path is cut at position 11, then becomes "bus:/", and the result is 0.4.
    p = (slash == std::string::npos || slash <= 4) ? std::string("bus:/") : p.substr(0, slash);
  }
  return v;
}

// Ends instances whose length has run out; drops released ones that have stopped.
InstanceData* Live(uint64_t id) {
  State& s = S();
  auto it = s.instances.find(id);
  if (it == s.instances.end()) return nullptr;
  InstanceData& d = it->second;
  // A sound of length 2.5 started at 10 reads as stopped from 12.5 on. Running out writes no Stop
  // record; only explicit stops do.
  if (d.playing && !d.info.loop && d.info.length > 0 && Now() - d.startedAt >= d.info.length) d.playing = false;
  // Comes after the time check so that a released sound that has just run out goes in the same
  // call. The erase invalidates every pointer to this instance.
  if (d.released && !d.playing) {
    s.instances.erase(it);
    return nullptr;
  }
  return &d;
}

// The event name and info are references, often into an InstanceData, so this must run before any
// Live call that could erase that instance.
void Record(PlayRecord::Kind kind, const std::string& event, const EventData& info, Vec3 position, float volume,
            uint64_t instance) {
  State& s = S();
  PlayRecord r;
  r.kind = kind;
  r.event = event;
  r.bus = info.bus;
  r.position = position;
  // Worked out now and stored, so later volume changes do not alter old records.
  r.volume = volume * EffectiveBusVolume(info.bus);
  r.mixerSuspended = s.suspended;
  r.time = Now();
  r.instance = instance;
  // Nothing is heard here, so the log says once per event what would sound first.
  if (kind != PlayRecord::Kind::Stop && s.heard.insert(event).second)
    log::Info("[Audio] plays {} on {}", event, info.bus);
  // The history serves tests and the log; a long session keeps only its recent part.
  if (s.history.size() >= kHistoryKept * 2) s.history.erase(s.history.begin(), s.history.begin() + kHistoryKept);
  // When 8192 entries were there, the oldest 4096 have just gone and this push makes 4097.
  // References to single records do not survive that.
  s.history.push_back(std::move(r));
}

Result FindEvent(std::string_view path, EventData& out) {
  State& s = S();
  if (!path.starts_with("event:/")) return Result::ErrEventNotFound;
  auto it = s.events.find(path);
  if (it != s.events.end()) {
    out = it->second;
    return Result::Ok;
  }
  // With no declared events an unknown path gets the default data: master bus, no length, no loop.
  if (s.strictEvents) return Result::ErrEventNotFound;
  out = EventData{};
  return Result::Ok;
}

}  // namespace

const char* ResultName(Result result) {
  switch (result) {
    case Result::Ok: return "OK";
    case Result::ErrInvalidParam: return "ERR_INVALID_PARAM";
    case Result::ErrInvalidHandle: return "ERR_INVALID_HANDLE";
    case Result::ErrEventNotFound: return "ERR_EVENT_NOTFOUND";
    case Result::ErrNotFound: return "ERR_NOTFOUND";
    case Result::ErrFileNotFound: return "ERR_FILE_NOTFOUND";
    case Result::ErrFileBad: return "ERR_FILE_BAD";
  }
  return "ERR_UNKNOWN";
}

const char* PlaybackStateName(PlaybackState state) {
  switch (state) {
    case PlaybackState::Playing: return "PLAYING";
    case PlaybackState::Sustaining: return "SUSTAINING";
    case PlaybackState::Stopped: return "STOPPED";
    case PlaybackState::Starting: return "STARTING";
    case PlaybackState::Stopping: return "STOPPING";
  }
  return "UNKNOWN";
}

// ---- Bus -------------------------------------------------------------------------------

bool Bus::IsValid() const { return !path_.empty() && S().buses.count(path_) > 0; }

Result Bus::SetVolume(float volume) {
  auto it = S().buses.find(path_);
  if (it == S().buses.end()) return Result::ErrInvalidHandle;
  // A refused value leaves the old volume in place. NaN needs the isfinite test, since both
  // comparisons are false for it.
  if (!std::isfinite(volume) || volume < 0.f || volume > 1.f) return Result::ErrInvalidParam;
  it->second.volume = volume;
  return Result::Ok;
}

Result Bus::GetVolume(float* volume) const {
  auto it = S().buses.find(path_);
  if (it == S().buses.end()) return Result::ErrInvalidHandle;
  if (!volume) return Result::ErrInvalidParam;
  *volume = it->second.volume;
  return Result::Ok;
}

Result Bus::SetPaused(bool paused) {
  auto it = S().buses.find(path_);
  if (it == S().buses.end()) return Result::ErrInvalidHandle;
  it->second.paused = paused;
  return Result::Ok;
}

Result Bus::GetPaused(bool* paused) const {
  auto it = S().buses.find(path_);
  if (it == S().buses.end()) return Result::ErrInvalidHandle;
  if (!paused) return Result::ErrInvalidParam;
  *paused = it->second.paused;
  return Result::Ok;
}

// The mode is ignored: an instance stops at once whichever is passed.
Result Bus::StopAllEvents(StopMode) {
  if (!IsValid()) return Result::ErrInvalidHandle;
  // The ids are gathered first because Live may erase entries, which would break a loop running
  // over the map itself.
  std::vector<uint64_t> ids;
  // The added slash keeps "bus:/Sfx" from matching "bus:/SfxBus" while still taking in
  // "bus:/Sfx/Steps"; the master path already ends in one and so matches every bus beneath it.
  for (auto& [id, d] : S().instances)
    if (d.info.bus == path_ || d.info.bus.starts_with(path_ == "bus:/" ? path_ : path_ + "/")) ids.push_back(id);
  for (uint64_t id : ids)
    if (InstanceData* d = Live(id); d && d->playing) {
      d->playing = false;
      Record(PlayRecord::Kind::Stop, d->event, d->info, d->position, d->volume, id);
    }
  return Result::Ok;
}

// ---- EventInstance ---------------------------------------------------------------------

bool EventInstance::IsValid() const { return id_ != 0 && Live(id_) != nullptr; }

std::string EventInstance::Path() const {
  InstanceData* d = Live(id_);
  return d ? d->event : std::string();
}

Result EventInstance::Start() {
  InstanceData* d = Live(id_);
  if (!d) return Result::ErrInvalidHandle;
  d->playing = true;
  // Restarting a playing instance moves its start time, so its full length runs again; no Stop
  // record is written in between.
  d->startedAt = Now();
  Record(PlayRecord::Kind::Start, d->event, d->info, d->position, d->volume, id_);
  return Result::Ok;
}

Result EventInstance::Stop(StopMode) {
  InstanceData* d = Live(id_);
  if (!d) return Result::ErrInvalidHandle;
  if (d->playing) {
    d->playing = false;
    Record(PlayRecord::Kind::Stop, d->event, d->info, d->position, d->volume, id_);
    // Called for its side effect: a released instance is erased as soon as it has stopped. The
    // pointer d must not be used after this.
    Live(id_);
  }
  return Result::Ok;
}

// An instance that is not playing is gone when this returns, so fire-and-forget use has to call
// Start before Release. One that is playing stays until it is stopped or its length runs out.
Result EventInstance::Release() {
  InstanceData* d = Live(id_);
  if (!d) return Result::ErrInvalidHandle;
  d->released = true;
  Record(PlayRecord::Kind::Release, d->event, d->info, d->position, d->volume, id_);
  Live(id_);
  return Result::Ok;
}

Result EventInstance::GetPlaybackState(PlaybackState* state) const {
  InstanceData* d = Live(id_);
  if (!d) return Result::ErrInvalidHandle;
  if (!state) return Result::ErrInvalidParam;
  *state = d->playing ? PlaybackState::Playing : PlaybackState::Stopped;
  return Result::Ok;
}

Result EventInstance::SetVolume(float volume) {
  InstanceData* d = Live(id_);
  if (!d) return Result::ErrInvalidHandle;
  if (!std::isfinite(volume) || volume < 0.f) return Result::ErrInvalidParam;
  // Unlike a bus, an instance takes values above 1 and stores them as 1; negative and non-finite
  // ones are refused.
  d->volume = std::min(volume, 1.f);
  return Result::Ok;
}

Result EventInstance::GetVolume(float* volume) const {
  InstanceData* d = Live(id_);
  if (!d) return Result::ErrInvalidHandle;
  if (!volume) return Result::ErrInvalidParam;
  *volume = d->volume;
  return Result::Ok;
}

Result EventInstance::Set3DPosition(Vec3 position) {
  InstanceData* d = Live(id_);
  if (!d) return Result::ErrInvalidHandle;
  d->position = position;
  return Result::Ok;
}

Result EventInstance::SetParameterByName(std::string_view name, float value) {
  InstanceData* d = Live(id_);
  if (!d) return Result::ErrInvalidHandle;
  if (name.empty()) return Result::ErrInvalidParam;
  // Any non-empty name is accepted without a check against the event, and the value belongs to
  // this instance alone.
  d->params[std::string(name)] = value;
  return Result::Ok;
}

Result EventInstance::GetParameterByName(std::string_view name, float* value) const {
  InstanceData* d = Live(id_);
  if (!d) return Result::ErrInvalidHandle;
  auto it = d->params.find(name);
  if (it == d->params.end()) return Result::ErrEventNotFound;
  if (!value) return Result::ErrInvalidParam;
  *value = it->second;
  return Result::Ok;
}

// ---- AudioEngine -----------------------------------------------------------------------

void AudioEngine::Reset() { S() = State(); }

Result AudioEngine::LoadBank(const nlohmann::json& bank, std::string_view source) {
  if (!bank.is_object()) {
    log::Error("[Audio] bank {}: expected an object with \"buses\" and \"events\"", source);
    return Result::ErrFileBad;
  }
  // Everything is parsed into these locals and copied into the shared state only at the end, so an
  // error halfway through a bank changes nothing.
  std::vector<std::string> buses;
  std::map<std::string, EventData, std::less<>> events;
  if (bank.contains("buses")) {
    if (!bank["buses"].is_array()) {
      log::Error("[Audio] bank {}: \"buses\" must be an array of paths", source);
      return Result::ErrFileBad;
    }
    for (const auto& b : bank["buses"]) {
      if (!b.is_string() || !b.get<std::string>().starts_with("bus:/")) {
        log::Error("[Audio] bank {}: bad bus {}", source, b.dump());
        return Result::ErrFileBad;
      }
      buses.push_back(b.get<std::string>());
    }
  }
  if (bank.contains("events")) {
    if (!bank["events"].is_array()) {
      log::Error("[Audio] bank {}: \"events\" must be an array", source);
      return Result::ErrFileBad;
    }
    for (const auto& e : bank["events"]) {
      if (!e.is_object() || !e.contains("path") || !e["path"].is_string() ||
          !e["path"].get<std::string>().starts_with("event:/")) {
        log::Error("[Audio] bank {}: bad event {}", source, e.dump());
        return Result::ErrFileBad;
      }
      EventData d;
      if (e.contains("bus")) {
        if (!e["bus"].is_string()) {
          log::Error("[Audio] bank {}: event {} has a bad bus", source, e["path"].get<std::string>());
          return Result::ErrFileBad;
        }
        d.bus = e["bus"].get<std::string>();
      }
      if (e.contains("length")) {
        if (!e["length"].is_number() || e["length"].get<double>() < 0) {
          log::Error("[Audio] bank {}: event {} has a bad length", source, e["path"].get<std::string>());
          return Result::ErrFileBad;
        }
        d.length = e["length"].get<double>();
      }
      // A loop value that is not a boolean is passed over and leaves the event non-looping,
      // whereas a bad bus or length refuses the whole bank.
      if (e.contains("loop") && e["loop"].is_boolean()) d.loop = e["loop"].get<bool>();
      // If a path appears twice in one bank, the later entry wins.
      events[e["path"].get<std::string>()] = d;
    }
  }
  State& s = S();
  // try_emplace leaves an existing bus untouched, so loading another bank keeps the volumes
  // already set.
  for (const auto& b : buses) s.buses.try_emplace(b);
  for (auto& [path, d] : events) {
    // A bus named only by an event is created here, so GetBus finds it without a "buses" entry.
    s.buses.try_emplace(d.bus);
    s.events[path] = d;
  }
  // A bank with buses alone leaves undeclared events playable. Once set, the flag lasts until
  // Reset.
  if (!events.empty()) s.strictEvents = true;
  return Result::Ok;
}

Result AudioEngine::LoadBankFile(std::string_view resourcePath) {
  // Checked before parsing so that a missing file and a malformed one give different results.
  if (!Resources::Exists(resourcePath)) return Result::ErrFileNotFound;
  auto json = Resources::LoadJson(resourcePath);
  if (!json) return Result::ErrFileBad;
  return LoadBank(*json, resourcePath);
}

Result AudioEngine::GetBus(std::string_view path, Bus* bus) {
  if (!bus) return Result::ErrInvalidParam;
  if (S().buses.find(path) == S().buses.end()) return Result::ErrNotFound;
  // The handle keeps the path, not a pointer into the map, so a handle whose bus has gone after a
  // Reset fails its lookup instead of dangling.
  bus->path_ = std::string(path);
  return Result::Ok;
}

Result AudioEngine::CreateInstance(std::string_view eventPath, EventInstance* instance) {
  if (!instance) return Result::ErrInvalidParam;
  EventData info;
  if (Result r = FindEvent(eventPath, info); r != Result::Ok) return r;
  State& s = S();
  const uint64_t id = s.nextId++;
  InstanceData d;
  d.event = std::string(eventPath);
  d.info = info;
  s.instances.emplace(id, std::move(d));
  instance->id_ = id;
  return Result::Ok;
}

Result AudioEngine::PlayOneShot(std::string_view eventPath, Vec3 position) {
  EventData info;
  if (Result r = FindEvent(eventPath, info); r != Result::Ok) return r;
  // One-shots create no InstanceData; the id is 0 and the recorded volume is that of the bus chain
  // alone.
  Record(PlayRecord::Kind::OneShot, std::string(eventPath), info, position, 1.f, 0);
  return Result::Ok;
}

Result AudioEngine::MixerSuspend() {
  // Only the flag changes: instance clocks keep running, and calls made meanwhile are still
  // recorded, marked as suspended.
  S().suspended = true;
  return Result::Ok;
}

Result AudioEngine::MixerResume() {
  S().suspended = false;
  return Result::Ok;
}

bool AudioEngine::MixerSuspended() { return S().suspended; }

// Returns the live vector, which grows with each record; copy it to keep a snapshot.
const std::vector<PlayRecord>& AudioEngine::History() { return S().history; }

void AudioEngine::ClearHistory() {
  S().history.clear();
  S().heard.clear();
}

int AudioEngine::InstanceCount() {
  // Live may erase while counting, hence the separate id list. Counting therefore also clears out
  // released instances that have ended.
  std::vector<uint64_t> ids;
  for (const auto& [id, d] : S().instances) ids.push_back(id);
  int n = 0;
  for (uint64_t id : ids) n += Live(id) ? 1 : 0;
  return n;
}

}  // namespace engine::audio
