#pragma once
// A stand-in for a 2D skeletal-animation runtime: skeleton data is a set of named animations
// with durations (and timed events) read from data, and an animation state plays them on
// numbered tracks. Nothing is drawn; the state, the times and the events are what the game
// and the tests read. Two components show a skeleton: SkeletonGraphic (an interface graphic,
// tinted by its colour) and SkeletonAnimation (a scene object).
//
// Skeleton data JSON (a resource, or inline in the component's "skeletonData" field):
//   {"name": "Coin", "animations": {"idle": 1.0,
//                                   "win": {"duration": 2.0, "events": [{"time": 0.5, "name": "hit"}]}}}
//
// Tracks. SetAnimation replaces what a track plays (the old entry is interrupted and, after
// the new entry's mix time, ended) and drops what was queued; AddAnimation queues an entry that
// starts `delay` seconds after the previous entry started (a delay of 0 or less: when the
// previous entry's duration has played, plus the delay, minus the new entry's mix time);
// SetEmptyAnimation mixes the track out to nothing over a mix time. Each Update advances every
// track and fires, in order: Start when an entry begins, Event for timed events passed,
// Complete each time an entry's duration has played (every loop of a looping entry), Interrupt
// and End when an entry is replaced and finished. Events are queued while a call changes the
// tracks and delivered at the end of that call or update, so listeners may change the tracks.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/delegate.h"
#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ui/graphic.h"

namespace engine::effects {

/// One timed event of an animation.
struct SkeletonEventData {
  float time = 0;
  std::string name;
};

/// One named animation of a skeleton.
struct SkeletonAnimationClip {
  std::string name;
  float duration = 0;
  std::vector<SkeletonEventData> events;
};

/// A skeleton's animations, as read from data (immutable once read).
class SkeletonData {
 public:
  /// Reads skeleton data; null with one error line naming `source` when malformed.
  static std::shared_ptr<const SkeletonData> FromJson(const nlohmann::json& data, std::string source);
  /// The skeleton data at a resource path, read once and cached; null (logged once) when
  /// missing or malformed.
  static std::shared_ptr<const SkeletonData> Load(std::string_view path);
  /// Forgets the cache.
  static void ClearCache();

  const std::string& Name() const { return name_; }
  const std::string& Source() const { return source_; }
  /// The animation named `name`, or null.
  const SkeletonAnimationClip* FindAnimation(std::string_view name) const;
  /// Every animation, by name.
  const std::map<std::string, SkeletonAnimationClip, std::less<>>& Animations() const { return animations_; }

 private:
  std::string name_, source_;
  std::map<std::string, SkeletonAnimationClip, std::less<>> animations_;
};

/// What a track plays: an animation (or the empty animation) with its times.
struct TrackEntry {
  int trackIndex = 0;
  /// The animation's name ("<empty>" for the empty animation).
  std::string animation;
  float duration = 0;
  bool loop = false;
  /// Seconds played (scaled by timeScale).
  float trackTime = 0;
  /// Seconds after the previous entry's start at which a queued entry begins.
  float delay = 0;
  /// Seconds over which this entry mixes in (and the previous one out).
  float mixDuration = 0;
  float mixTime = 0;
  float timeScale = 1;
  /// How many times the duration has been played completely.
  int completedLoops = 0;
  /// Set when the entry was ended (replaced and mixed out, or its track cleared).
  bool ended = false;
  std::vector<SkeletonEventData> events;

  bool IsEmptyAnimation() const { return animation == "<empty>"; }
  /// True once the duration has played at least once.
  bool IsComplete() const { return completedLoops > 0; }
};

/// The kinds of track notifications.
enum class TrackEventType { Start, Interrupt, End, Complete, Event };

/// Plays animations of one skeleton on numbered tracks.
class AnimationState {
 public:
  using Listener = Multicast<TrackEntry&>;
  using EventListener = Multicast<TrackEntry&, const SkeletonEventData&>;

  explicit AnimationState(std::shared_ptr<const SkeletonData> data = nullptr) : data_(std::move(data)) {}

  /// The skeleton played (null: none; every set logs an error and does nothing).
  const std::shared_ptr<const SkeletonData>& Data() const { return data_; }
  void SetData(std::shared_ptr<const SkeletonData> data);

  /// Plays `animation` on `track` now; null (one error line) when the skeleton has no such
  /// animation.
  std::shared_ptr<TrackEntry> SetAnimation(int track, std::string_view animation, bool loop);
  /// Queues `animation` after what the track plays or has queued; null when unknown.
  std::shared_ptr<TrackEntry> AddAnimation(int track, std::string_view animation, bool loop, float delay);
  /// Mixes the track out to the empty animation over `mixDuration` seconds.
  std::shared_ptr<TrackEntry> SetEmptyAnimation(int track, float mixDuration);
  /// Queues the empty animation.
  std::shared_ptr<TrackEntry> AddEmptyAnimation(int track, float mixDuration, float delay);
  /// Ends what the track plays and has queued.
  void ClearTrack(int track);
  /// ClearTrack for every track.
  void ClearTracks();
  /// The entry the track plays now, or null.
  std::shared_ptr<TrackEntry> GetCurrent(int track) const;
  /// The entries waiting on a track, in order.
  std::vector<std::shared_ptr<TrackEntry>> Queued(int track) const;

  /// Advances every track by `seconds` (times timeScale).
  void Update(float seconds);
  /// Multiplies every track's time.
  float timeScale = 1;
  /// Mix time used for entries set without one.
  float defaultMix = 0;

  Listener Start, Interrupt, End, Complete;
  EventListener Event;

 private:
  struct Track {
    std::shared_ptr<TrackEntry> current;
    std::shared_ptr<TrackEntry> mixingFrom;
    std::vector<std::shared_ptr<TrackEntry>> queue;
  };
  struct Pending {
    TrackEventType type;
    std::shared_ptr<TrackEntry> entry;
    SkeletonEventData event;
  };
  Track& TrackAt(int track);
  std::shared_ptr<TrackEntry> Make(int track, std::string_view animation, bool loop, bool* ok);
  void Begin(Track& t, std::shared_ptr<TrackEntry> entry);
  void EndEntry(const std::shared_ptr<TrackEntry>& entry);
  void Queue(TrackEventType type, const std::shared_ptr<TrackEntry>& entry, SkeletonEventData event = {});
  void Drain();

  std::shared_ptr<const SkeletonData> data_;
  std::map<int, Track> tracks_;
  std::vector<Pending> pending_;
  bool draining_ = false;
};

/// An interface graphic that shows a skeleton; its colour is the skeleton's tint.
class SkeletonGraphic : public ui::Graphic {
 public:
  /// Resource path of the skeleton data (or inline data in the "skeletonData" field).
  std::string skeletonDataAsset;
  std::string startingAnimation;
  bool startingLoop = false;
  float timeScale = 1;
  bool freeze = false;

  /// True once initialised with skeleton data.
  bool IsValid() const { return state_ != nullptr && state_->Data() != nullptr; }
  /// Loads the skeleton data and makes the animation state (again when `overwrite`), then
  /// plays the starting animation on track 0.
  void Initialize(bool overwrite);
  /// The animation state (initialised on first use).
  effects::AnimationState& AnimationState();
  /// Uses skeleton data made in code (tests, generated skeletons) and initialises with it.
  void SetSkeletonData(std::shared_ptr<const SkeletonData> data);

  void ReadFields(Fields& fields) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  std::shared_ptr<const SkeletonData> data_;
  nlohmann::json inline_data_;
  std::unique_ptr<effects::AnimationState> state_;
};

/// A scene object that shows a skeleton.
class SkeletonAnimation : public Component {
 public:
  /// Resource path of the skeleton data (or inline data in the "skeletonData" field).
  std::string skeletonDataAsset;
  std::string startingAnimation;
  bool startingLoop = false;
  float timeScale = 1;
  bool freeze = false;
  /// The skeleton's tint.
  Color color{1, 1, 1, 1};

  /// True once initialised with skeleton data.
  bool IsValid() const { return state_ != nullptr && state_->Data() != nullptr; }
  /// As SkeletonGraphic::Initialize.
  void Initialize(bool overwrite);
  /// The animation state (initialised on first use).
  effects::AnimationState& AnimationState();
  /// Uses skeleton data made in code and initialises with it.
  void SetSkeletonData(std::shared_ptr<const SkeletonData> data);

  void ReadFields(Fields& fields) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  std::shared_ptr<const SkeletonData> data_;
  nlohmann::json inline_data_;
  std::unique_ptr<effects::AnimationState> state_;
};

}  // namespace engine::effects
