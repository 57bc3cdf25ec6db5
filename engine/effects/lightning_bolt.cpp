/*
 * Turns a path of scene objects into a jagged line by repeated midpoint displacement. Update
 * counts time and calls Trigger, which outside code may also call; Trigger rebuilds the points,
 * stores them and hands them to the subscribers. The generator is seeded on first use, so
 * randomSeed has no effect once a bolt has been made.
 */
#include "engine/effects/lightning_bolt.h"

#include <algorithm>

#include "engine/time.h"

namespace engine::effects {

Rng& LightningBoltPath::Random() {
  if (!seeded_) {
    if (randomSeed != 0) rng_ = Rng(randomSeed);
    seeded_ = true;
  }
  return rng_;
}

std::vector<Vec3> LightningBoltPath::PathPositions() const {
  std::vector<Vec3> out;
  for (const auto& h : LightningPath)
    if (GameObject* o = h.Get()) out.push_back(o->transform().Position());
  return out;
}

const std::vector<Vec3>& LightningBoltPath::Trigger() {
  std::vector<Vec3> path = PathPositions();
  if (path.size() < 2) {
    last_.clear();
    return last_;
  }
  std::vector<Vec3> points{path.front()};
  Rng& rng = Random();
  for (size_t s = 0; s + 1 < path.size(); ++s) {
    std::vector<Vec3> seg{path[s], path[s + 1]};
    const Vec3 along = path[s + 1] - path[s];
    const float length = along.Length();
    Vec3 side = Vec3::Cross(along, Vec3{0, 0, 1}).Normalized();
    // A segment along z has a zero cross product with z, so x serves as its sideways axis.
    if (side == Vec3{}) side = Vec3{1, 0, 0};
    float offset = length * chaosFactor;
    for (int g = 0; g < std::max(0, generations); ++g) {
      std::vector<Vec3> finer{seg.front()};
      for (size_t i = 0; i + 1 < seg.size(); ++i) {
        Vec3 mid = (seg[i] + seg[i + 1]) * 0.5f;
        float shift = (static_cast<float>(rng.NextDouble()) * 2.f - 1.f) * offset;
        finer.push_back(mid + side * shift);
        finer.push_back(seg[i + 1]);
      }
      seg = std::move(finer);
      // Length 10 and chaosFactor 0.15 give shifts up to 1.5, then 0.75, then 0.375.
      offset *= 0.5f;
    }
    // Skips the first point, which the previous segment already ended on.
    points.insert(points.end(), seg.begin() + 1, seg.end());
  }
  last_ = std::move(points);
  ++bolts_;
  fired.Invoke(last_);
  return last_;
}

void LightningBoltPath::Update() {
  if (manualMode) return;
  timer_ += Time::deltaTime;
  if (timer_ < duration) return;
  timer_ = 0;
  // Checked here because Trigger would clear the last bolt on a short path.
  if (PathPositions().size() >= 2) Trigger();
}

void LightningBoltPath::ReadFields(Fields& f) {
  f.Read("LightningPath", LightningPath);
  f.Read("duration", duration);
  f.Read("generations", generations);
  f.Read("chaosFactor", chaosFactor);
  f.Read("manualMode", manualMode);
  f.Read("randomSeed", randomSeed);
}

}  // namespace engine::effects
