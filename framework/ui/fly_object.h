#pragma once
// The flying object shared by both games: a spawned object that waits, then glides toward a
// target with critically damped smoothing, shrinking as it closes in, and on arrival announces
// the win ("PlayGoldEffect", then "SpawnCoinTextMini" with its flight record) and ends itself.
// The fish table's coin flights and the slot machines' treasure flight derive from it and
// replace the start step, Fly, Move or Done.
#include <memory>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "framework/ui/fly_coin_msg.h"

/// A flight toward `targetPos`, started from the spawn data's flight record.
class FlyObject : public engine::Component {
 public:
  /// World position the object flies to.
  engine::Vec3 targetPos{};
  /// Seconds to wait before moving.
  float delayTime = 0;
  /// Smoothing time of the flight, seconds.
  float smoothTime = 0.5f;
  /// Arrival distance, world units.
  float triggerDis = 10;
  /// Distance from the start to the target, taken at the start step.
  float disTotal = 0;
  /// Velocity of the smoothed flight, kept between frames.
  engine::Vec3 velocity{};
  /// The per-frame step moves the object while this is set.
  bool bStartMove = false;
  /// The flight record handed over by the spawner (shared with the spawner and the win text).
  std::shared_ptr<FlyCoinMsg> data;

  void ReadFields(engine::Fields& fields) override;

  /// The routine the start step runs: waits `delayTime`, then starts moving.
  virtual engine::Routine Fly();
  /// One frame of the flight.
  virtual void Move();
  /// Ends the flight: destroys the object.
  virtual void Done();

 protected:
  /// Takes the flight record from the spawn data, the target from it, and starts `Fly`.
  void Start() override;
  void Update() final;
  void OnDisable() override;

  /// The flight record of the object's spawn data; an object spawned without one logs it and
  /// flies an empty record, so a template mistake shows in the log and breaks nothing.
  std::shared_ptr<FlyCoinMsg> TakeSpawnData();
  /// Arrival: the record's position becomes the target (z 0), then the two arrival events.
  void AnnounceArrival();
};

void RegisterFlyObjectTypes();
