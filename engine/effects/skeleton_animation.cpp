/*
 * Reads skeleton data from JSON and turns passing time into track notifications. A component's
 * Awake goes through InitializeSkeleton, which finds the data, makes an AnimationState and starts
 * the first animation; after that, the component's Update feeds the state scaled frame time.
 * Methods that change tracks do not call listeners directly: they put notifications in pending_,
 * and Drain delivers them in order once the tracks are consistent. TrackEntry objects are shared
 * between the tracks, the pending list and the caller, so an entry can outlive its place on a
 * track.
 */
#include "engine/effects/skeleton_animation.h"

#include <cmath>
#include <unordered_map>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"

namespace engine::effects {

namespace {

// Must match the literal in TrackEntry::IsEmptyAnimation. Make tests for it before looking in the
// data, so a clip of this name in the JSON cannot be played.
constexpr const char* kEmpty = "<empty>";

// Maps a resource path to its data. A null value is a remembered failed load, so Load tests with
// find() and not by the pointer.
std::unordered_map<std::string, std::shared_ptr<const SkeletonData>>& Cache() {
  static std::unordered_map<std::string, std::shared_ptr<const SkeletonData>> cache;
  return cache;
}

}  // namespace

// ---- data ----------------------------------------------------------------------------------

std::shared_ptr<const SkeletonData> SkeletonData::FromJson(const nlohmann::json& data, std::string source) {
  if (!data.is_object() || !data.contains("animations") || !data["animations"].is_object()) {
    log::Error("[Skeleton] {}: skeleton data needs an \"animations\" object", source);
    return nullptr;
  }
  auto out = std::make_shared<SkeletonData>();
  out->source_ = source;
  if (data.contains("name") && data["name"].is_string()) out->name_ = data["name"].get<std::string>();
  for (auto it = data["animations"].begin(); it != data["animations"].end(); ++it) {
    SkeletonAnimationClip clip;
    clip.name = it.key();
    const nlohmann::json& v = it.value();
    if (v.is_number()) {
      clip.duration = v.get<float>();
    } else if (v.is_object() && v.contains("duration") && v["duration"].is_number()) {
      clip.duration = v["duration"].get<float>();
      if (v.contains("events") && v["events"].is_array()) {
        for (const auto& e : v["events"]) {
          if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) {
            log::Error("[Skeleton] {}: animation \"{}\" has an event without a name; skipped", source, clip.name);
            continue;
          }
          // An event without a time falls at 0, which Update fires on the entry's first step.
          clip.events.push_back({e.value("time", 0.f), e["name"].get<std::string>()});
        }
      }
    } else {
      log::Error("[Skeleton] {}: animation \"{}\" needs a duration; skipped", source, clip.name);
      continue;
    }
    // Later code can rely on a duration of 0 or more; a clip of 0 completes on its first Update.
    if (clip.duration < 0) clip.duration = 0;
    out->animations_.emplace(clip.name, std::move(clip));
  }
  return out;
}

std::shared_ptr<const SkeletonData> SkeletonData::Load(std::string_view path) {
  auto& cache = Cache();
  if (auto it = cache.find(std::string(path)); it != cache.end()) return it->second;
  std::shared_ptr<const SkeletonData> data;
  if (auto json = Resources::LoadJson(path)) data = FromJson(*json, std::string(path));
  else log::Error("[Skeleton] no skeleton data at \"{}\"", path);
  cache.emplace(std::string(path), data);
  return data;
}

// Drops only the cache's references: states that hold the data keep playing it, and the next Load
// reads the resource again.
void SkeletonData::ClearCache() { Cache().clear(); }

const SkeletonAnimationClip* SkeletonData::FindAnimation(std::string_view name) const {
  auto it = animations_.find(name);
  return it == animations_.end() ? nullptr : &it->second;
}

// ---- animation state -----------------------------------------------------------------------

void AnimationState::SetData(std::shared_ptr<const SkeletonData> data) {
  ClearTracks();
  data_ = std::move(data);
}

AnimationState::Track& AnimationState::TrackAt(int track) { return tracks_[track]; }

// Builds an entry without touching any track, so a failed lookup changes nothing. The empty
// animation needs no skeleton data and keeps a duration of 0; a clip's duration and events are
// copied into the entry.
std::shared_ptr<TrackEntry> AnimationState::Make(int track, std::string_view animation, bool loop, bool* ok) {
  *ok = false;
  auto entry = std::make_shared<TrackEntry>();
  entry->trackIndex = track;
  entry->loop = loop;
  entry->mixDuration = defaultMix;
  if (animation == kEmpty) {
    entry->animation = kEmpty;
    *ok = true;
    return entry;
  }
  const SkeletonAnimationClip* clip = data_ ? data_->FindAnimation(animation) : nullptr;
  if (!clip) {
    log::Error("[Skeleton] {}: no animation named \"{}\"", data_ ? data_->Source() : std::string("(no skeleton data)"),
               animation);
    return nullptr;
  }
  entry->animation = clip->name;
  entry->duration = clip->duration;
  entry->events = clip->events;
  *ok = true;
  return entry;
}

void AnimationState::Queue(TrackEventType type, const std::shared_ptr<TrackEntry>& entry, SkeletonEventData event) {
  pending_.push_back({type, entry, std::move(event)});
}

// The ended flag makes End go out once per entry; null is accepted so callers can pass an unused
// mixingFrom.
void AnimationState::EndEntry(const std::shared_ptr<TrackEntry>& entry) {
  if (!entry || entry->ended) return;
  entry->ended = true;
  Queue(TrackEventType::End, entry);
}

// A track mixes from one entry at most. Say A is fading out under B when C begins with a mix of
// 0.5: B gets Interrupt, A gets End, B becomes mixingFrom and C gets Start; Update ends B later.
// With a mix of 0, B also gets its End here, before C's Start.
void AnimationState::Begin(Track& t, std::shared_ptr<TrackEntry> entry) {
  if (t.current) {
    Queue(TrackEventType::Interrupt, t.current);
    if (entry->mixDuration > 0) {
      EndEntry(t.mixingFrom);
      t.mixingFrom = t.current;
    } else {
      EndEntry(t.mixingFrom);
      t.mixingFrom = nullptr;
      EndEntry(t.current);
    }
  }
  t.current = std::move(entry);
  Queue(TrackEventType::Start, t.current);
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, std::string_view animation, bool loop) {
  bool ok = false;
  auto entry = Make(track, animation, loop, &ok);
  if (!ok) return nullptr;
  Track& t = TrackAt(track);
  // The dropped entries never began, so they get no notification.
  t.queue.clear();
  Begin(t, entry);
  Drain();
  // Begin has already chosen between mixing and cutting, so setting mixDuration on the returned
  // entry cannot bring back an entry that was ended.
  return entry;
}

std::shared_ptr<TrackEntry> AnimationState::AddAnimation(int track, std::string_view animation, bool loop,
                                                         float delay) {
  bool ok = false;
  auto entry = Make(track, animation, loop, &ok);
  if (!ok) return nullptr;
  Track& t = TrackAt(track);
  std::shared_ptr<TrackEntry> last = t.queue.empty() ? t.current : t.queue.back();
  if (!last) {
    Begin(t, entry);
  } else {
    // With a previous duration of 2 and a mix of 0.5, a delay of 0 becomes 1.5 and -0.25 becomes
    // 1.25. The floor of 0 means starting on the first Update after the previous entry has begun.
    if (delay <= 0) delay = std::max(0.f, last->duration - entry->mixDuration + delay);
    entry->delay = delay;
    t.queue.push_back(entry);
  }
  Drain();
  return entry;
}

std::shared_ptr<TrackEntry> AnimationState::SetEmptyAnimation(int track, float mixDuration) {
  bool ok = false;
  auto entry = Make(track, kEmpty, false, &ok);
  entry->mixDuration = std::max(0.f, mixDuration);
  Track& t = TrackAt(track);
  t.queue.clear();
  Begin(t, entry);
  Drain();
  return entry;
}

std::shared_ptr<TrackEntry> AnimationState::AddEmptyAnimation(int track, float mixDuration, float delay) {
  bool ok = false;
  auto entry = Make(track, kEmpty, false, &ok);
  entry->mixDuration = std::max(0.f, mixDuration);
  Track& t = TrackAt(track);
  std::shared_ptr<TrackEntry> last = t.queue.empty() ? t.current : t.queue.back();
  if (!last) {
    Begin(t, entry);
  } else {
    if (delay <= 0) delay = std::max(0.f, last->duration - entry->mixDuration + delay);
    entry->delay = delay;
    t.queue.push_back(entry);
  }
  Drain();
  return entry;
}

void AnimationState::ClearTrack(int track) {
  auto it = tracks_.find(track);
  if (it == tracks_.end()) return;
  // The track is moved out and erased before Drain, so an End listener finds it empty and may
  // start a new animation on it. Queued entries go with the local copy and get no End.
  Track t = std::move(it->second);
  tracks_.erase(it);
  EndEntry(t.mixingFrom);
  EndEntry(t.current);
  Drain();
}

void AnimationState::ClearTracks() {
  std::vector<int> ids;
  // Ids are copied first because ClearTrack erases from tracks_ and runs listeners that may add to
  // it.
  for (const auto& [id, t] : tracks_) ids.push_back(id);
  for (int id : ids) ClearTrack(id);
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int track) const {
  auto it = tracks_.find(track);
  return it == tracks_.end() ? nullptr : it->second.current;
}

std::vector<std::shared_ptr<TrackEntry>> AnimationState::Queued(int track) const {
  auto it = tracks_.find(track);
  if (it == tracks_.end()) return {};
  return it->second.queue;
}

void AnimationState::Update(float seconds) {
  if (seconds <= 0) return;
  std::vector<int> ids;
  for (const auto& [id, t] : tracks_) ids.push_back(id);
  for (int id : ids) {
    auto it = tracks_.find(id);
    if (it == tracks_.end()) continue;
    Track& t = it->second;
    std::shared_ptr<TrackEntry> cur = t.current;
    if (!cur) continue;
    // One step serves both sides of a mix, so the current entry's timeScale also drives the one
    // fading out. Seconds of 0.1, a state scale of 2 and an entry scale of 0.5 give 0.1.
    const float d = seconds * timeScale * cur->timeScale;
    if (t.mixingFrom) {
      cur->mixTime += d;
      t.mixingFrom->trackTime += d;
      if (cur->mixTime >= cur->mixDuration) {
        EndEntry(t.mixingFrom);
        t.mixingFrom = nullptr;
      }
    }
    const float before = cur->trackTime;
    cur->trackTime += d;
    const float after = cur->trackTime;
    if (!cur->IsEmptyAnimation()) {
      const float dur = cur->duration;
      // Timed events passed in this step (every cycle of a looping entry).
      for (const SkeletonEventData& e : cur->events) {
        // The tests below want a time strictly after `before`, so without this case an event at 0
        // would be missed on the first step.
        if (before == 0 && e.time <= 0) {
          Queue(TrackEventType::Event, cur, e);
        } else if (cur->loop && dur > 0) {
          // Tries each cycle the step touches. With dur 1, before 0.9 and after 2.1, k runs from 0
          // to 2; an event at 0.5 gives 0.5, 1.5 and 2.5, and only 1.5 lies in the step.
          for (float k = std::floor(before / dur); k <= std::floor(after / dur); ++k) {
            float at = k * dur + e.time;
            if (at > before && at <= after) Queue(TrackEventType::Event, cur, e);
          }
        } else if (e.time <= dur && e.time > before && e.time <= after) {
          Queue(TrackEventType::Event, cur, e);
        }
      }
      int loops = 0;
      // With no length to divide by, a looping clip completes once per Update and a plain one once
      // in all.
      if (dur <= 0) loops = cur->loop ? cur->completedLoops + 1 : 1;
      else loops = cur->loop ? static_cast<int>(std::floor(after / dur)) : (after >= dur ? 1 : 0);
      // Catches up one at a time, so a long step still gives a Complete per loop: dur 1 and a
      // first step of 2.1 give two.
      while (cur->completedLoops < loops) {
        ++cur->completedLoops;
        Queue(TrackEventType::Complete, cur);
      }
    }
    // At most one queued entry begins per track in an Update, and it starts at trackTime 0.
    // Complete was queued above, so it is delivered before this Interrupt.
    if (!t.queue.empty() && cur->trackTime >= t.queue.front()->delay) {
      std::shared_ptr<TrackEntry> next = t.queue.front();
      t.queue.erase(t.queue.begin());
      Begin(t, next);
    }
  }
  Drain();
}

// A listener that changes tracks calls back into here. The flag makes that inner call return, and
// the outer loop delivers the new notifications after those already waiting.
void AnimationState::Drain() {
  if (draining_) return;
  draining_ = true;
  while (!pending_.empty()) {
    // Taken out before the call, because a listener may append to pending_ and move its storage.
    Pending p = std::move(pending_.front());
    pending_.erase(pending_.begin());
    TrackEntry& entry = *p.entry;
    switch (p.type) {
      case TrackEventType::Start: Start.Invoke(entry); break;
      case TrackEventType::Interrupt: Interrupt.Invoke(entry); break;
      case TrackEventType::End: End.Invoke(entry); break;
      case TrackEventType::Complete: Complete.Invoke(entry); break;
      case TrackEventType::Event: Event.Invoke(entry, p.event); break;
    }
  }
  draining_ = false;
}

// ---- components ----------------------------------------------------------------------------

namespace {

// Loads the data of a skeleton component and (re)makes its state; plays the starting animation.
void InitializeSkeleton(std::unique_ptr<AnimationState>& state, std::shared_ptr<const SkeletonData>& data,
                        const std::string& path, const nlohmann::json& inlineData, const std::string& owner,
                        const std::string& startingAnimation, bool startingLoop, bool overwrite) {
  if (state && !overwrite) return;
  // Data already held is kept, which lets SetSkeletonData win over the fields; otherwise inline
  // data comes before the path.
  if (!data) {
    if (inlineData.is_object()) data = SkeletonData::FromJson(inlineData, owner + " skeletonData");
    else if (!path.empty()) data = SkeletonData::Load(path);
  }
  // Made even without data, so that AnimationState() has something to return. An overwrite
  // destroys the old state with its tracks and listeners, so references to it must be fetched
  // again.
  state = std::make_unique<AnimationState>(data);
  if (!data) {
    log::Warning("[Skeleton] {}: no skeleton data; the animation state plays nothing", owner);
    return;
  }
  // Start for this entry is delivered inside the call, before anyone can add a listener to the new
  // state.
  if (!startingAnimation.empty()) state->SetAnimation(0, startingAnimation, startingLoop);
}

void ReadSkeletonField(Fields& f, std::string& path, nlohmann::json& inlineData) {
  const nlohmann::json* raw = f.Raw("skeletonData");
  if (!raw) return;
  if (raw->is_string()) path = raw->get<std::string>();
  else if (raw->is_object()) inlineData = *raw;
  else f.Error("skeletonData", "expected a resource path or an object of animations");
}

}  // namespace

void SkeletonGraphic::Initialize(bool overwrite) {
  InitializeSkeleton(state_, data_, skeletonDataAsset, inline_data_, name(), startingAnimation, startingLoop,
                     overwrite);
}

// May be called before Awake: Awake's Initialize(false) then leaves the state alone, and listeners
// added early survive.
AnimationState& SkeletonGraphic::AnimationState() {
  if (!state_) Initialize(false);
  return *state_;
}

void SkeletonGraphic::SetSkeletonData(std::shared_ptr<const SkeletonData> data) {
  data_ = std::move(data);
  Initialize(true);
}

void SkeletonGraphic::Awake() {
  ui::Graphic::Awake();
  Initialize(false);
}

void SkeletonGraphic::Update() {
  // The component's scale multiplies with those of the state and the entry. While frozen, mixes
  // and queued entries wait too.
  if (state_ && !freeze) state_->Update(Time::deltaTime * timeScale);
}

void SkeletonGraphic::ReadFields(Fields& f) {
  ui::Graphic::ReadFields(f);
  ReadSkeletonField(f, skeletonDataAsset, inline_data_);
  f.Read("startingAnimation", startingAnimation);
  f.Read("startingLoop", startingLoop);
  f.Read("timeScale", timeScale);
  f.Read("freeze", freeze);
}

void SkeletonAnimation::Initialize(bool overwrite) {
  InitializeSkeleton(state_, data_, skeletonDataAsset, inline_data_, name(), startingAnimation, startingLoop,
                     overwrite);
}

AnimationState& SkeletonAnimation::AnimationState() {
  if (!state_) Initialize(false);
  return *state_;
}

void SkeletonAnimation::SetSkeletonData(std::shared_ptr<const SkeletonData> data) {
  // A null here makes Initialize fall back on the inline data or the path.
  data_ = std::move(data);
  Initialize(true);
}

void SkeletonAnimation::Awake() { Initialize(false); }

void SkeletonAnimation::Update() {
  if (state_ && !freeze) state_->Update(Time::deltaTime * timeScale);
}

void SkeletonAnimation::ReadFields(Fields& f) {
  ReadSkeletonField(f, skeletonDataAsset, inline_data_);
  f.Read("startingAnimation", startingAnimation);
  f.Read("startingLoop", startingLoop);
  f.Read("timeScale", timeScale);
  f.Read("freeze", freeze);
  f.Read("color", color);
}

}  // namespace engine::effects
