#pragma once
// Reading sprite references from interface data: "Atlas/Sprite", {"atlas": ..., "sprite": ...}
// or null.
#include <memory>
#include <string_view>

#include "engine/fields.h"
#include "engine/ui/sprite.h"

/// Reads a sprite reference under `key`; false (out unchanged, one error line) when it is not
/// one; false with out = none and a warning when it names no known sprite (a missing picture does
/// not refuse the record around it); true with out = none for null.
bool ReadSpriteField(engine::Fields& fields, std::string_view key, std::shared_ptr<const engine::ui::Sprite>& out);
