/*
 * Picks a prepared spin outcome at random and reads its extra spin and its win from the entry
 * alone.
 */
#include "slot/themes/common/designer_spins.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/random.h"

namespace themes {

WhellsData RandomEntry(const std::vector<WhellsData>& list, const char* owner, size_t* drawnIndex) {
  if (list.empty()) {
    engine::log::Warning("{}: the designer list is empty; the spin wins nothing", owner);
    // Index 0 also stands for a real first entry, so a caller can't recognise an empty list by the
    // index.
    if (drawnIndex) *drawnIndex = 0;
    return WhellsData{};
  }
  const auto index = static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(list.size())));
  if (drawnIndex) *drawnIndex = index;
  return list[index];
}

bool AddsSpin(const WhellsData& entry) {
  return std::find(entry.awardspriteIndex.begin(), entry.awardspriteIndex.end(), 12) != entry.awardspriteIndex.end();
}

engine::Decimal DesignerWin(const engine::Decimal& playerBet, const WhellsData& entry) {
  // A bet of 2 with an odd of 1.5 wins 3.
  return playerBet * engine::Decimal::FromDouble(entry.Odd);
}

}  // namespace themes
