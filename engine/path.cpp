/*
 * Builds polyline and cubic Bezier paths, answers questions about them by time or distance, and
 * moves objects along them. Make is where a path gets its segments and its table of running
 * lengths, which DistanceAt and TimeAtDistance read in opposite directions. Data from fields or
 * JSON goes through ParsePath before it reaches Make, and bad data ends as an empty path with an
 * error reported. PathFollower holds a shared path and one tween: Play replaces the tween, and
 * Stop or disabling kills it.
 */
#include "engine/path.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/resources.h"

namespace engine {

// ---- Path ------------------------------------------------------------------------------

Path Path::Make(Kind kind, std::vector<Vec3> points) {
  Path p;
  p.kind_ = kind;
  p.points_ = std::move(points);
  // A Bezier path shares the anchor between neighbouring segments, so 4 points make one segment
  // and 7 make two. A count that does not fit, such as 6, leaves 0 segments and no length table.
  const int n = static_cast<int>(p.points_.size());
  if (kind == Kind::Polyline) p.segments_ = n >= 2 ? n - 1 : 0;
  else p.segments_ = (n >= 4 && (n - 1) % 3 == 0) ? (n - 1) / 3 : 0;
  if (p.segments_ == 0) return p;
  const int per = p.SamplesPerSegment();
  // One entry per sample plus the leading 0: 3 segments of 4 samples would need 13. The samples
  // are evenly spaced in time, so an entry's index divided by the last index is its normalised
  // time.
  p.cum_.reserve(static_cast<size_t>(p.segments_ * per + 1));
  p.cum_.push_back(0.f);
  float total = 0;
  for (int s = 0; s < p.segments_; ++s) {
    Vec3 prev = p.Evaluate(s, 0);
    for (int j = 1; j <= per; ++j) {
      const Vec3 at = p.Evaluate(s, static_cast<float>(j) / per);
      total += Vec3::Distance(prev, at);
      p.cum_.push_back(total);
      prev = at;
    }
  }
  return p;
}

Path Path::Polyline(std::vector<Vec3> points) { return Make(Kind::Polyline, std::move(points)); }
Path Path::Bezier(std::vector<Vec3> points) { return Make(Kind::Bezier, std::move(points)); }

// Point of segment `s` at local parameter `u`. Nothing is checked here: `s` must lie in 0 to
// segments_ - 1. Bezier segment 1 uses points 3 to 6, and at u = 0.5 its four points weigh 1/8,
// 3/8, 3/8 and 1/8.
Vec3 Path::Evaluate(int s, float u) const {
  if (kind_ == Kind::Polyline) {
    const Vec3 a = points_[s], b = points_[s + 1];
    return a + (b - a) * u;
  }
  const Vec3 &p0 = points_[3 * s], &p1 = points_[3 * s + 1], &p2 = points_[3 * s + 2], &p3 = points_[3 * s + 3];
  const float v = 1 - u;
  return p0 * (v * v * v) + p1 * (3 * v * v * u) + p2 * (3 * v * u * u) + p3 * (u * u * u);
}

// The slope is taken by the local parameter, not by normalised time, and its length varies;
// TangentAt uses only its direction.
Vec3 Path::Derivative(int s, float u) const {
  if (kind_ == Kind::Polyline) return points_[s + 1] - points_[s];
  const Vec3 &p0 = points_[3 * s], &p1 = points_[3 * s + 1], &p2 = points_[3 * s + 2], &p3 = points_[3 * s + 3];
  const float v = 1 - u;
  return (p1 - p0) * (3 * v * v) + (p2 - p1) * (6 * v * u) + (p3 - p2) * (3 * u * u);
}

namespace {
/// Segment index and local parameter of normalised time t.
void Locate(float t, int segments, int& s, float& u) {
  const float x = std::clamp(t, 0.f, 1.f) * static_cast<float>(segments);
  // The cap keeps t = 1 in the last segment: with 3 segments x is 3, which gives s = 2 and u = 1
  // instead of a segment past the end. A time of 0.5 gives x = 1.5, so s = 1 and u = 0.5.
  s = std::min(static_cast<int>(x), segments - 1);
  u = x - static_cast<float>(s);
}
}  // namespace

Vec3 Path::PointAt(float t) const {
  // Without a segment to evaluate, the first point stands for the whole path, or the zero vector
  // if there are no points.
  if (Empty()) return points_.empty() ? Vec3{} : points_.front();
  int s;
  float u;
  Locate(t, segments_, s, u);
  return Evaluate(s, u);
}

Vec3 Path::TangentAt(float t) const {
  if (Empty()) return {};
  int s;
  float u;
  Locate(t, segments_, s, u);
  Vec3 d = Derivative(s, u);
  if (d.Length() > 1e-6f) return d.Normalized();
  // The derivative vanishes (a control point on its anchor): use the curve close by.
  constexpr float h = 1e-3f;
  // The two samples are clamped to the segment, so at u = 0 the step is taken forwards only, from
  // 0 to 0.001.
  const float a = std::max(0.f, u - h), b = std::min(1.f, u + h);
  d = Evaluate(s, b) - Evaluate(s, a);
  if (d.Length() > 1e-9f) return d.Normalized();
  // If even the nearby points coincide, the line from the segment's start to its end gives the
  // direction.
  return (Evaluate(s, 1) - Evaluate(s, 0)).Normalized();
}

float Path::DistanceAt(float t) const {
  if (Empty()) return 0;
  const float x = std::clamp(t, 0.f, 1.f) * static_cast<float>(cum_.size() - 1);
  // The index stops at the last but one entry so that i + 1 stays inside the table at t = 1. With
  // lengths {0, 2, 6}, t = 0.75 gives x = 1.5, i = 1 and f = 0.5, so the distance is 4.
  const size_t i = std::min(static_cast<size_t>(x), cum_.size() - 2);
  const float f = x - static_cast<float>(i);
  return cum_[i] + (cum_[i + 1] - cum_[i]) * f;
}

// Inverse of DistanceAt, used to move by length instead of by time. A path of no length gives 0,
// and distances outside the path are clamped to its ends.
float Path::TimeAtDistance(float distance) const {
  if (Empty() || Length() <= 0) return 0;
  const float d = std::clamp(distance, 0.f, Length());
  // Finds the first entry not below `d`, so the wanted spot lies between it and the one before.
  // With lengths {0, 2, 6} and d = 4 that is entry 2, so i = 1, f = 0.5 and the time is 1.5 / 2 =
  // 0.75.
  auto it = std::lower_bound(cum_.begin(), cum_.end(), d);
  if (it == cum_.begin()) return 0;
  if (it == cum_.end()) return 1;
  const size_t i = static_cast<size_t>(it - cum_.begin()) - 1;
  const float span = cum_[i + 1] - cum_[i];
  const float f = span > 0 ? (d - cum_[i]) / span : 0.f;
  return (static_cast<float>(i) + f) / static_cast<float>(cum_.size() - 1);
}

Path Path::Reversed() const {
  // Reading the points backwards also swaps the control points of each Bezier segment, so the
  // shape stays the same. Make then measures the lengths anew for the other direction.
  std::vector<Vec3> pts(points_.rbegin(), points_.rend());
  return Make(kind_, std::move(pts));
}

namespace {
/// Reads kind and points; false with `error` filled when they do not make a path.
bool ParsePath(const nlohmann::json& data, Path::Kind& kind, std::vector<Vec3>& points, std::string& error) {
  if (!data.is_object()) {
    error = "expected an object with \"points\"";
    return false;
  }
  // A missing "kind" means a polyline; a present one must match one of the accepted spellings
  // exactly.
  kind = Path::Kind::Polyline;
  if (auto k = data.find("kind"); k != data.end()) {
    if (*k == "bezier" || *k == "Bezier") kind = Path::Kind::Bezier;
    else if (!(*k == "polyline" || *k == "Polyline")) {
      error = "\"kind\" must be \"polyline\" or \"bezier\", got " + k->dump();
      return false;
    }
  }
  auto p = data.find("points");
  if (p == data.end() || !p->is_array()) {
    error = "expected a \"points\" array";
    return false;
  }
  points.clear();
  for (size_t i = 0; i < p->size(); ++i) {
    const auto& v = (*p)[i];
    bool ok = v.is_array() && (v.size() == 2 || v.size() == 3);
    // The test of `ok` in the loop condition stops at the first element that is not a number, and
    // skips the loop when the shape was already wrong.
    for (size_t j = 0; ok && j < v.size(); ++j) ok = v[j].is_number();
    if (!ok) {
      error = "points[" + std::to_string(i) + "]: expected [x, y] or [x, y, z], got " + v.dump();
      return false;
    }
    points.push_back({v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : 0.f});
  }
  // These are the same counts that Make accepts, so data that passes here yields at least one
  // segment. Make itself would drop a bad count silently; here the author of the data gets a
  // reason.
  const int n = static_cast<int>(points.size());
  if (kind == Path::Kind::Polyline && n < 2) {
    error = "a polyline needs at least 2 points, got " + std::to_string(n);
    return false;
  }
  if (kind == Path::Kind::Bezier && (n < 4 || (n - 1) % 3 != 0)) {
    error = "a Bezier path needs 3n+1 points (4, 7, 10, ...), got " + std::to_string(n);
    return false;
  }
  return true;
}
}  // namespace

Path Path::FromJson(const nlohmann::json& data, std::string_view source) {
  Kind kind;
  std::vector<Vec3> points;
  std::string error;
  if (!ParsePath(data, kind, points, error)) {
    log::Error("[Path] {}: {}", source, error);
    return {};
  }
  return Make(kind, std::move(points));
}

// Paths are shared by all users of the same resource path and stay cached for the rest of the run.
// Failures are cached too, as empty paths, so the error is logged on the first request only and a
// later call does not try the resource again. The result is never null.
std::shared_ptr<const Path> Path::Load(std::string_view resourcePath) {
  static std::unordered_map<std::string, std::shared_ptr<const Path>> cache;
  std::string key(resourcePath);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<const Path> path;
  if (!Resources::Exists(resourcePath)) {
    log::Error("[Path] \"{}\" not found in the resources", resourcePath);
    path = std::make_shared<Path>();
  } else if (auto doc = Resources::LoadJson(resourcePath)) {
    path = std::make_shared<Path>(FromJson(*doc, resourcePath));
  } else {
    path = std::make_shared<Path>();  // the resource reader logged why
  }
  cache.emplace(std::move(key), path);
  return path;
}

// Replaces the whole path. On bad data the old points are not kept: the error goes to the fields
// reader and the path becomes empty.
void Path::ReadFields(Fields& fields) {
  Kind kind;
  std::vector<Vec3> points;
  std::string error;
  if (!ParsePath(fields.Data(), kind, points, error)) {
    fields.Error("points", error);
    *this = Path();
    return;
  }
  *this = Make(kind, std::move(points));
}

// ---- PathFollower ----------------------------------------------------------------------

void PathFollower::Play() {
  // Killing the old tween first keeps two of them from moving the same transform when Play is
  // called again. It also means that a call without a usable path stops the current movement.
  tween_.Kill();
  if (!path || path->Empty()) {
    log::Warning("[Path] '{}': PathFollower has no path to follow", name());
    return;
  }
  // A positive speed wins over the duration: a path of length 12 at speed 3 takes 4 seconds. With
  // speed 0 or below, `duration` is used.
  float seconds = speed > 0 ? path->Length() / speed : duration;
  tween_ = tween::Follow(transform(), path, std::max(0.f, seconds), local, orient);
  tween_.SetEase(ease);
  if (loop == LoopMode::Restart) tween_.SetLoops(-1, LoopType::Restart);
  else if (loop == LoopMode::PingPong) tween_.SetLoops(-1, LoopType::Yoyo);
  else {
    // The follower may be destroyed before the tween completes, so the callback holds a handle and
    // looks it up instead of keeping `this`. Only the non-looping mode raises onComplete.
    Handle<PathFollower> self(this);
    tween_.OnComplete([self] {
      if (PathFollower* f = self.Get()) f->onComplete.Invoke();
    });
  }
}

void PathFollower::Stop() { tween_.Kill(); }

void PathFollower::OnEnable() {
  // The path is tested here as well, so enabling a follower that has none stays quiet, while an
  // explicit Play logs a warning.
  if (playOnEnable && path && !path->Empty()) Play();
}

void PathFollower::OnDisable() { tween_.Kill(); }

void PathFollower::ReadFields(Fields& fields) {
  if (fields.Has("path")) {
    Path p;
    if (fields.Read("path", p)) path = std::make_shared<Path>(std::move(p));
  }
  std::string asset;
  // Read after the inline "path", so a non-empty asset name wins when both are given, even if
  // loading it yields an empty path.
  if (fields.Read("pathAsset", asset) && !asset.empty()) path = Path::Load(asset);
  fields.Read("speed", speed);
  fields.Read("duration", duration);
  fields.Read("ease", ease);
  fields.Read("local", local);
  fields.Read("orient", orient);
  fields.Read("loop", loop);
  fields.Read("playOnEnable", playOnEnable);
  fields.Read("onComplete", onComplete);
}

void RegisterPathComponents(ComponentRegistry& registry) {
  registry.Register<PathFollower>("PathFollower").Op("Play", &PathFollower::Play).Op("Stop", &PathFollower::Stop);
}

}  // namespace engine

// Names must match exactly, including case; anything else gives no value, and the caller decides
// what to do with it.
std::optional<engine::PathFollower::LoopMode> engine::EnumNames<engine::PathFollower::LoopMode>::Parse(
    std::string_view name) {
  using M = engine::PathFollower::LoopMode;
  if (name == "Once") return M::Once;
  if (name == "Restart") return M::Restart;
  if (name == "PingPong") return M::PingPong;
  return std::nullopt;
}
