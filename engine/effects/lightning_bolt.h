#pragma once
// A lightning-bolt effect along a path of scene objects: the bolt runs from each path point to
// the next. Headless: a bolt is the list of its jagged points (midpoint displacement between
// consecutive path points, `generations` times, offsets up to `chaosFactor` of each segment's
// length), made whenever the effect fires. It fires on Trigger, and by itself every `duration`
// seconds while not in manual mode and the path has two points or more.
#include <cstdint>
#include <vector>

#include "engine/delegate.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/random.h"

namespace engine::effects {

/// A lightning bolt along a path of scene objects.
class LightningBoltPath : public Component {
 public:
  /// The path points, in order (destroyed objects are skipped).
  std::vector<Handle<GameObject>> LightningPath;
  /// Seconds between automatic bolts.
  float duration = 0.05f;
  /// Subdivisions of each segment.
  int generations = 4;
  /// Largest sideways offset as a part of a segment's length.
  float chaosFactor = 0.15f;
  /// Fires only on Trigger.
  bool manualMode = false;
  /// Seed of the bolt shapes (0: from the machine).
  int32_t randomSeed = 0;

  /// Called with the points of every bolt made.
  Multicast<const std::vector<Vec3>&> fired;

  /// The world positions of the live path points.
  std::vector<Vec3> PathPositions() const;
  /// Makes a bolt now (nothing with fewer than two live points); returns its points.
  const std::vector<Vec3>& Trigger();
  /// The points of the last bolt.
  const std::vector<Vec3>& LastBolt() const { return last_; }
  /// How many bolts were made.
  int BoltCount() const { return bolts_; }

  void ReadFields(Fields& fields) override;

 protected:
  void Update() override;

 private:
  Rng& Random();
  std::vector<Vec3> last_;
  int bolts_ = 0;
  float timer_ = 0;
  bool seeded_ = false;
  Rng rng_;
};

}  // namespace engine::effects
