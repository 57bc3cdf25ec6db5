#pragma once
// Small helpers the seat's source files share: the bus call, the clocks the seat reads and the
// look-up of a registered fish by id or at random.
#include <optional>
#include <string>
#include <string_view>

#include "engine/clock.h"
#include "engine/random.h"
#include "fish/fishes/fish_layer.h"
#include "fish/fishes/fish_table_port.h"
#include "fish/table/game_logic.h"
#include "framework/events/trigger_manager.h"

namespace seat_common {

inline void Fire(std::string_view id, TriggerType type = TriggerType::Trigger, const std::string& text = {},
                 const engine::Boxed& o = {}) {
  TriggerManager::Broadcast(id, type, text, o);
}

inline double WallSeconds() { return static_cast<double>(engine::Clock().WallMillis()) / 1000.0; }

inline int64_t TableClock() {
  const GameLogic* g = GameLogic::GetInstance();
  return g != nullptr ? g->Timestamp : GameLogic::Now();
}

// The registered fish with that id (nullopt: not registered). One look-up in the registry: the
// seats ask every frame, so no seat builds the view of every fish to find its own.
inline std::optional<FishView> FindRegistered(const std::string& uid) {
  const FishLayerPort* source = GetFishLayerPort();
  if (source == nullptr || uid.empty()) return std::nullopt;
  return source->FindFish(uid);
}

// A registered fish drawn at random (the robots' pick), nullopt when there is none.
inline std::optional<FishView> RandomRegistered(engine::Rng& rng) {
  const FishLayerPort* source = GetFishLayerPort();
  const std::size_t count = source != nullptr ? source->RegisteredCount() : 0;
  if (count == 0) return std::nullopt;
  return source->RegisteredAt(static_cast<std::size_t>(GameSetting::RandomInt(rng, 0, static_cast<int32_t>(count))));
}

}  // namespace seat_common
