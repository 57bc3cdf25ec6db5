#pragma once
// The treasure flight: a burst of particle coins spawned at a gold cell (its spawner hands it the
// flight record of "CollectTreasure") that hangs for `delayTime`, then steers its coins toward the
// treasure and switches itself off when the first coin arrives. Re-enabled, it flies again with
// the new record.
#include <vector>

#include "engine/effects/particle_system.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "framework/ui/fly_object.h"

/// The slot machines' coin flight to the treasure ("SlotFlyTreasure" in templates).
class SlotFlyTreasure : public FlyObject {
 public:
  /// Most coins steered.
  static constexpr int kSteered = 10;
  /// The coin particles (found on the same object when first enabled).
  engine::Handle<engine::effects::ParticleSystem> ps;
  /// The working buffer of steered coins.
  std::vector<engine::effects::Particle> particles;
  /// The last steered height.
  float y = 0;

  /// Waits `delayTime`, then steers the coins when they are playing.
  engine::Routine Fly() override;
  /// One frame of steering.
  void Move() override;

 protected:
  /// The flight starts when the object is enabled, not on its first frame.
  void Start() override {}
  void OnEnable() override;

 private:
  bool prepared_ = false;
};
