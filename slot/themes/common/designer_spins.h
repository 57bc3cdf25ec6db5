#pragma once
// The designer list of a theme free game: whole spin outcomes set in the layout's template, drawn
// at random or in order, with the rule "icon 12 among the award sprites adds one spin".
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/decimal.h"
#include "slot/engine/whells_data.h"

namespace themes {

/// A uniform random entry of `list`; an empty panel (with a warning naming `owner`) when empty.
WhellsData RandomEntry(const std::vector<WhellsData>& list, const char* owner, size_t* drawnIndex = nullptr);
/// The entry's award sprites hold icon 12 (one more spin), counted once however often it shows.
bool AddsSpin(const WhellsData& entry);
/// A designer spin's win: stake factor × the entry's odd.
engine::Decimal DesignerWin(const engine::Decimal& playerBet, const WhellsData& entry);

}  // namespace themes
