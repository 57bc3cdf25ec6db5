#pragma once
// Counts the reel controller's treasure collections ("CollectTreasure" on the trigger bus) and
// moves its animator one level up every `countForLevelUP` collections.
#include <string>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/handle.h"
#include "engine/object.h"

/// The treasure counter of a slot scene.
class CollectTreasureControl : public engine::Component {
 public:
  /// The animator whose triggers are set (this object's own when unset).
  engine::Handle<engine::Animator> animator;
  /// Collections per level-up (0 or less: never).
  int countForLevelUP = 0;
  /// The trigger set at each level-up.
  std::string upTriggerName;
  /// The trigger set by ResetLevel.
  std::string resetTriggerName;
  /// Collections since the last level-up.
  int currentCount = 0;

  /// Sets the reset trigger on the animator.
  void ResetLevel();
  /// One collection (the bus callback).
  void CollectTreasure(const std::string& parameter, const engine::Boxed& parameterEx);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Animator* Target();
  bool bound_ = false;
};
