/*
 * Fills a slot scene's art settings from its scene data and publishes the component through
 * `instance` from Awake until OnDestroy.
 */
#include "slot/engine/components/slot_game_setting.h"

#include <charconv>

#include "engine/fields.h"
#include "engine/log.h"

SlotGameSetting* SlotGameSetting::instance = nullptr;

void SlotGameSetting::ReadFields(engine::Fields& fields) {
  fields.Read("reelSprites", reelSprites);
  fields.Read("specialImageIndex", specialImageIndex);
  fields.Read("specialImageScale", specialImageScale);
  fields.Read("aniImageIndex", aniImageIndex);
  fields.Read("aniImageObj", aniImageObj);
  std::map<std::string, int32_t> discard;
  // Keys arrive as text and become symbol numbers. The old map is cleared only once a new one was
  // read.
  if (fields.Read("disCardSprites", discard)) {
    disCardSprites.clear();
    for (const auto& [key, value] : discard) {
      int32_t symbol = 0;
      const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), symbol);
      // The whole key has to be a number: "12" passes, "12a" stops early and is skipped.
      if (ec != std::errc{} || end != key.data() + key.size()) {
        engine::log::Warning("SlotGameSetting: disCardSprites key '{}' is not a symbol; skipped", key);
        continue;
      }
      disCardSprites[symbol] = value;
    }
  }
  fields.Read("trail", trail);
  fields.Read("row", row);
  fields.Read("column", column);
  fields.Read("goldSprite", goldSprite);
  fields.Read("wildObject", wildObject);
  fields.Read("treasure", treasure);
}

void SlotGameSetting::Awake() { instance = this; }

void SlotGameSetting::OnDestroy() {
  // Another setting may have taken over `instance` by now; that one stays.
  if (instance == this) instance = nullptr;
}
