/*
 * Builds numbered sound IDs from a step index: 5 gives 28 + 5, hence "slot001_033".
 */
#include "framework/events/trigger_id_collection.h"

#include <fmt/format.h>

std::string TriggerIDCollection::SlotTreasuresSound(int index) {
  if (index < 0 || index > 11) return {};
  return fmt::format("slot001_{:03d}", 28 + index);
}
