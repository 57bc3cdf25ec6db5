#pragma once
// A slot scene's own art settings: the coin art the gold collection puts on a gold cell, the
// treasure the coins fly to, and per-scene symbol data the machine scenes read. The reel
// controller takes the coin art and the treasure from the live setting when it initialises.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene_data.h"

/// The scene's art settings (the live one is `instance`).
class SlotGameSetting : public engine::Component {
 public:
  /// The setting of the loaded slot scene, or null.
  static SlotGameSetting* instance;

  /// Symbol pictures (sprite names) and the symbols shown enlarged or animated.
  std::vector<std::string> reelSprites;
  std::vector<int32_t> specialImageIndex;
  std::vector<engine::Vec2> specialImageScale;
  std::vector<int32_t> aniImageIndex;
  std::vector<engine::TemplateRef> aniImageObj;
  /// Symbol replaced by another picture when discarded.
  std::map<int32_t, int32_t> disCardSprites;
  /// The anticipation trail's rectangle.
  engine::Handle<engine::GameObject> trail;
  int32_t row = 0, column = 0;
  /// The symbol shown as gold.
  int32_t goldSprite = 0;
  /// The coin art of the gold collection: entry 0 for three gold cells or more, entry 1 for fewer.
  std::vector<engine::TemplateRef> wildObject;
  /// The object the coins fly to.
  engine::Handle<engine::GameObject> treasure;

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;
};
