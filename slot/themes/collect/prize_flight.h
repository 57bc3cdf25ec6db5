#pragma once
// The prize flight shared by the Egypt bonus and jackpot layouts and the JTW option wheel: a glow
// leaves the prize, travels to the win field in 0.4 s, bursts there and adds the prize to the
// shown win ("UpdateTotalWinUI"); the burst is cleared after a pause.
#include <functional>
#include <string>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_data.h"

namespace themes {

/// One prize flight.
struct PrizeFlight {
  /// The flying glow; it is created under `launch` (or at the origin of `flyParent` when none).
  engine::TemplateRef glow;
  engine::GameObject* launch = nullptr;
  /// Where the glow travels: under `flyParent`, keeping its world position when `keepWorld`.
  engine::GameObject* flyParent = nullptr;
  bool keepWorld = true;
  /// The win field the glow flies to.
  engine::GameObject* target = nullptr;
  /// The burst on arrival, created at the target under `burstParent` (the target when none).
  engine::TemplateRef burst;
  engine::GameObject* burstParent = nullptr;
  /// Seconds the burst stays.
  float burstSeconds = 0.8f;
  /// When set, the burst is left standing after `burstSeconds` and handed over here instead.
  engine::Handle<engine::GameObject>* keptBurst = nullptr;
  /// The amount added to the shown win, as text.
  std::string amount;
};

/// Seconds a prize glow takes to reach the win field.
inline constexpr float kPrizeFlightSeconds = 0.4f;

/// Flies `flight`, then calls `done` (after the burst has gone). Run it on the layout's object.
engine::Routine FlyPrize(PrizeFlight flight, std::function<void()> done);

}  // namespace themes
