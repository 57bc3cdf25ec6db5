#pragma once
// Paths through space: polylines and cubic Bezier chains, read by arc length ("distance") or by
// normalised curve time, plus a component that moves its object along one.
//
// A polyline runs straight from point to point. A Bezier path is a chain of cubic segments given
// as 3n+1 points: anchor, control, control, anchor, control, control, anchor, ...
// Normalised time t (0..1, clamped) is the curve parameter: each segment takes an equal share of
// t, so equal steps of t are not equal distances. Distance (0..Length(), clamped) is arc length,
// measured once by an arc-length table (24 samples per Bezier segment, exact for polylines).
// Tangents are unit vectors in the direction of travel; where the curve's derivative vanishes
// (a control point on its anchor) the direction of the nearby curve is used.
//
// JSON (component fields, or a resource file read with Path::Load):
//   {"kind": "bezier",                        // or "polyline" (the default)
//    "points": [[0, 0], [1, 2, 0], ...]}       // [x, y] or [x, y, z]
// A broken path (unknown kind, too few points, a Bezier whose count is not 3n+1) logs one error
// line naming the place and reads as empty: Length() 0, every point the origin.
//
// PathFollower (registered as "PathFollower") moves its object along a path at a speed or over a
// duration, through the tween scheduler (engine/tween.h), so it advances at the tween step of
// the frame. Fields:
//   "path": {path JSON} | "pathAsset": "resource/path", "speed": units per second (> 0 wins over
//   "duration"), "duration": seconds, "ease": "Linear" (engine/tween.h names), "local": true to
//   move the local position (else world), "orient": true to turn the object's x axis along the
//   tangent (z rotation), "loop": "Once" | "Restart" | "PingPong", "playOnEnable": true,
//   "onComplete": event list invoked when a non-looping follow reaches the end.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/event_list.h"
#include "engine/fields.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/tween.h"

namespace engine {

class ComponentRegistry;

/// A polyline or cubic Bezier path with an arc-length table.
class Path {
 public:
  /// How the points make the path.
  enum class Kind : uint8_t { Polyline, Bezier };

  /// An empty path.
  Path() = default;
  /// A polyline through `points` (at least two; fewer gives an empty path).
  static Path Polyline(std::vector<Vec3> points);
  /// A Bezier chain of 3n+1 points (anything else gives an empty path).
  static Path Bezier(std::vector<Vec3> points);
  /// Reads the JSON form; a broken one logs one line naming `source` and gives an empty path.
  static Path FromJson(const nlohmann::json& data, std::string_view source);
  /// The path in a resource file, read once and cached; missing or broken: logged, empty path.
  static std::shared_ptr<const Path> Load(std::string_view resourcePath);

  /// Reads "kind" and "points" as a record of component fields.
  void ReadFields(Fields& fields);

  /// True when the path has no segment.
  bool Empty() const { return segments_ == 0; }
  Kind kind() const { return kind_; }
  /// The points it was made of.
  const std::vector<Vec3>& Points() const { return points_; }
  /// Number of straight or cubic segments.
  int SegmentCount() const { return segments_; }
  /// Total arc length.
  float Length() const { return cum_.empty() ? 0.f : cum_.back(); }

  /// Point at normalised curve time t (clamped to 0..1).
  Vec3 PointAt(float t) const;
  /// Unit tangent at normalised curve time t (clamped).
  Vec3 TangentAt(float t) const;
  /// Point at arc length `distance` from the start (clamped).
  Vec3 PointAtDistance(float distance) const { return PointAt(TimeAtDistance(distance)); }
  /// Unit tangent at arc length `distance` (clamped).
  Vec3 TangentAtDistance(float distance) const { return TangentAt(TimeAtDistance(distance)); }
  /// Arc length from the start to normalised time t.
  float DistanceAt(float t) const;
  /// Normalised time at arc length `distance`.
  float TimeAtDistance(float distance) const;
  /// The same path run from its end to its start.
  Path Reversed() const;

 private:
  static Path Make(Kind kind, std::vector<Vec3> points);
  Vec3 Evaluate(int segment, float u) const;
  Vec3 Derivative(int segment, float u) const;
  int SamplesPerSegment() const { return kind_ == Kind::Bezier ? 24 : 1; }

  Kind kind_ = Kind::Polyline;
  std::vector<Vec3> points_;
  int segments_ = 0;
  std::vector<float> cum_;  // arc length at each sample, SamplesPerSegment() per segment, plus the start
};

/// Moves its object along a path (see the header comment for the fields).
class PathFollower : public Component {
 public:
  /// What happens at the end of the path.
  enum class LoopMode : int32_t { Once = 0, Restart = 1, PingPong = 2 };

  /// The path followed (set before Play, or read from the fields).
  std::shared_ptr<const Path> path;
  /// Units per second; when > 0 it sets the duration from the path's length.
  float speed = 0;
  /// Seconds from start to end when speed is 0.
  float duration = 1;
  Ease ease = Ease::Linear;
  /// Moves the local position instead of the world position.
  bool local = false;
  /// Turns the object's x axis along the tangent.
  bool orient = false;
  LoopMode loop = LoopMode::Once;
  /// Starts following whenever the component is enabled.
  bool playOnEnable = true;
  /// Called when a non-looping follow reaches the end.
  EventList onComplete;

  /// Starts (or restarts) following from the start of the path.
  void Play();
  /// Stops where it is.
  void Stop();
  /// True while following.
  bool IsPlaying() const { return tween_.IsActive(); }
  /// The running tween (inactive when not following).
  const Tween& CurrentTween() const { return tween_; }

  void ReadFields(Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Tween tween_;
};

/// Registers "PathFollower" (the executable and the tests call it).
void RegisterPathComponents(ComponentRegistry& registry);

}  // namespace engine

template <>
struct engine::EnumNames<engine::PathFollower::LoopMode> {
  static std::optional<engine::PathFollower::LoopMode> Parse(std::string_view name);
};
