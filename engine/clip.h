#pragma once
// Animation clips as data: keyframed tracks on an object and the objects below it, plus animation
// events. An animator state plays a clip by naming it (engine/animator.h, state key "clip"): while
// the state is current, the animator samples the clip at the state's time each step, and the
// clip's events fire like the state's own.
//
// Asset format (keys as written; everything but "tracks" is optional):
//   {
//     "length": 1.5,                 // seconds; default: the latest key or event time
//     "loop": false,                 // the default for states that play the clip
//     "tracks": [ {"path": "Frame",   // child path below the animator's object ("a/b"); "" = itself
//                  "property": "anchoredPosition",
//                  "keys": [ {"time": 0, "value": [0, -200]}, {"time": 1.5, "value": [0, -120]} ]} ],
//     "events": [ {"time": 0.5, "function": "OpenBG", "argument": 1} ]   // time in seconds
//   }
// Properties and their values:
//   "position"          local position, [x, y] or [x, y, z]
//   "anchoredPosition"  an interface object's anchored position, [x, y]
//   "scale"             local scale, [x, y] or [x, y, z]
//   "rotation"          local Euler angles in degrees, [x, y, z], or one number for z
//   "color"             the object's graphic colour, [r, g, b] or [r, g, b, a]
//   "alpha"             the object's canvas group alpha when it has one, else its graphic's
//                       colour alpha; a number
//   "sprite"            the object's image sprite, "Atlas/Sprite" (stepped: a key holds until the next)
// Values between keys are linear (sprites step); before the first key a track holds the first
// value, after the last the last value. A track whose object or component is missing does
// nothing (one warning per animator and track). A broken item (unknown property, a value of the
// wrong shape, keys out of order) logs one error line naming the file and the place and is
// skipped; the rest of the clip loads.
//
// Time mapping: a state that plays a clip and gives no "length" takes the clip's length; its
// normalised time n maps to clip seconds n * clip length (wrapped into the first cycle when the
// state loops, held at the end otherwise). Clip events become state events at time / length.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animator.h"
#include "engine/handle.h"

namespace engine {

class GameObject;

/// What a clip track animates.
enum class ClipProperty : uint8_t { Position, AnchoredPosition, Scale, Rotation, Color, Alpha, Sprite };

/// One key of a track: a time in seconds and a value (up to four numbers, or a sprite name).
struct ClipKey {
  float time = 0;
  float value[4] = {0, 0, 0, 0};
  std::string sprite;
};

/// The keys of one property of one object.
struct ClipTrack {
  std::string path;
  ClipProperty property = ClipProperty::Position;
  std::vector<ClipKey> keys;  // ascending time
};

/// A parsed clip, shared by every animator that plays it (immutable once parsed).
class AnimationClip {
 public:
  /// Parses an asset; `source` names it in error lines. Null (one error line) when the document
  /// is not an object.
  static std::shared_ptr<const AnimationClip> Parse(const nlohmann::json& doc, std::string source);
  /// The clip at a resource path, parsed once and cached; missing or broken: logged once, null.
  static std::shared_ptr<const AnimationClip> Load(std::string_view path);
  /// Puts a clip into the path cache (code-built clips, tests); null removes the entry.
  static void Store(std::string_view path, std::shared_ptr<const AnimationClip> clip);
  /// Forgets every cached clip.
  static void ClearCache();

  const std::string& Source() const { return source_; }
  /// Seconds of one play (> 0).
  float Length() const { return length_; }
  /// Whether states playing it loop unless they say otherwise.
  bool Loop() const { return loop_; }
  const std::vector<ClipTrack>& Tracks() const { return tracks_; }
  /// Events with their time in seconds, ascending.
  const std::vector<AnimationEventData>& Events() const { return events_; }

 private:
  std::string source_;
  float length_ = 1;
  bool loop_ = false;
  std::vector<ClipTrack> tracks_;
  std::vector<AnimationEventData> events_;
};

/// A clip bound to the objects below one root: resolves each track's object once, then applies
/// the clip at given times.
class ClipPlayer {
 public:
  /// Binds `clip` (null: nothing) to `root`'s tree.
  void Bind(std::shared_ptr<const AnimationClip> clip, GameObject& root);
  /// Drops the binding.
  void Reset();
  /// The bound clip, or null.
  const std::shared_ptr<const AnimationClip>& Clip() const { return clip_; }
  /// Applies every track at `seconds` of the clip (clamped to 0..length).
  void Apply(float seconds);

 private:
  struct Target {
    Handle<GameObject> object;
    int lastSprite = -1;  // key index of the sprite last set
    bool warned = false;
  };
  std::shared_ptr<const AnimationClip> clip_;
  std::vector<Target> targets_;  // per track
  std::string rootName_;
};

}  // namespace engine
