#pragma once
// The reel builder of a machine: from the current configuration and the reel set's layout it sizes
// the viewport and the content, creates one reel per configured reel from the reel template, fills
// each of the reel's column groups with cells from the cell template, and hands the reels to the
// reel controller. It also holds the machine's per-reel motion settings and the symbol atlas.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/scene_data.h"
#include "engine/ui/sprite.h"
#include "slot/engine/slot_game_config.h"
#include "slot/reels/reel_data.h"

class SlotReel;
class SlotReelControl;

/// The component of the cell template: the cell's image and its value label.
class SlotReelItem : public engine::Component {
 public:
  engine::Handle<engine::ui::Image> _image;
  engine::Handle<engine::ui::Text> _text;
  void ReadFields(engine::Fields& fields) override;
};

/// The reel builder (one per machine scene, reached through `instance`).
class SlotReelManager : public engine::Component {
 public:
  /// The live builder.
  static SlotReelManager* instance;
  /// The picture of a symbol: its `SpriteIconNormal` ("Atlas/Sprite", or a sprite of the reel
  /// set's atlas), else the sprite named after the symbol in the reel set's atlas; none for none.
  static std::shared_ptr<const engine::ui::Sprite> SymbolSprite(const SlotGameIconData* icon);

  const SlotGameConfig* _config = nullptr;
  engine::Handle<SlotReelControl> _controller;
  bool _enableCreate = true;
  engine::Handle<engine::GameObject> _viewport, _content;
  engine::TemplateRef _reelsObj, _reelItem;
  std::vector<engine::Handle<SlotReel>> _reelList;
  /// The reel set's layout.
  SlotGameLayoutData _layout;
  /// Per-reel motion and timing settings (one per reel).
  std::vector<ReelLayoutData> _reelSetting;
  /// The symbol atlas ("Slot_111").
  std::string _spriteAtlas;

  float _reelCount() const { return _config ? _config->Cell_Reel.y : 0; }
  float _cellCount() const { return _config ? _config->Cell_Reel.x : 0; }
  /// Builds the reels; false (one error line) when the configuration or the templates do not fit.
  bool ApplyConfig();
  /// Redraws every cell with the current bet level's pictures.
  void UpdateGroupToDefault();
  /// Writes `board`'s symbol IDs into each reel's landing group (pictures unchanged).
  void UpdateGroup(const std::vector<int32_t>& board);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool ownLayout_ = false, ownReelSetting_ = false;
  /// Destroys the reels built so far (a build that failed half-way leaves none).
  void DropBuilt();
};
