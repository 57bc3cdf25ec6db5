#pragma once
// FGSignFly: the sign of a skill granted by a kill. It appears where the bullet hit the granting
// fish, waits 0.4 s, then flies to its seat's cannon; on arrival it hands the grant on: to the
// bonus queue ("AddExtraBonus") for the local seat, straight to the seat ("OpenFreeShot" + seat
// id) for any other. A sign lives at most 2 seconds; one that has not arrived by then hands nothing
// on.
#include <memory>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "fish/effects/extra_bonus_msg.h"

class PlayerSeat;

/// A flying skill sign (spawned with its ExtraBonusMsg as spawn data).
class FGSignFly : public engine::Component {
 public:
  /// The grant carried.
  std::shared_ptr<ExtraBonusMsg> data;
  /// The owning seat.
  engine::Handle<PlayerSeat> seat;
  /// The seat's cannon holder, where the sign lands.
  engine::Handle<engine::GameObject> targetPos;
  /// The flight has begun.
  bool bStartMove = false;
  /// Distance in world units at which the sign counts as arrived.
  static constexpr float kArriveDistance = 10.f;

  /// Starts the flight after `delay` seconds (for animation events).
  void StartFly(float delay);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  /// Hands the grant on, once.
  void Deliver();
  bool delivered_ = false;
  engine::RoutineHandle fly_;
};
