/*
 * Builds the grid of reel objects and symbol cells for a machine and passes the finished list to
 * the reel controller. Awake relies on the two flags that ReadFields leaves: a layout or reel
 * setting the fields did not supply is taken from the configuration before ApplyConfig uses it.
 * ApplyConfig checks its inputs first, then clones the templates, and removes what it built if a
 * template does not fit. The static instance, set in Awake, lets the static SymbolSprite find the
 * reel set's atlas. UpdateGroup later writes symbol IDs into the reels kept in _reelList.
 */
#include "slot/reels/slot_reel_manager.h"

#include "engine/log.h"
#include "slot/engine/bet_ladder.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel.h"
#include "slot/reels/slot_reel_control.h"

SlotReelManager* SlotReelManager::instance = nullptr;

void SlotReelItem::ReadFields(engine::Fields& fields) {
  fields.Read("_image", _image);
  fields.Read("_text", _text);
}

void SlotReelManager::ReadFields(engine::Fields& fields) {
  fields.Read("_controller", _controller);
  fields.Read("_enableCreate", _enableCreate);
  fields.Read("_viewport", _viewport);
  fields.Read("_content", _content);
  fields.Read("_reelsObj", _reelsObj);
  fields.Read("_reelItem", _reelItem);
  // The result is kept because Awake must tell a layout supplied by the fields from the default
  // one; the same holds for _reelSetting below.
  ownLayout_ = fields.Read("_layout", _layout);
  ownReelSetting_ = fields.Read("_reelSetting", _reelSetting);
  fields.Read("_spriteAtlas", _spriteAtlas);
}

void SlotReelManager::Awake() {
  instance = this;
  // The machine's layout and reel settings come from its configuration unless this reel set
  // brings its own.
  if (const SlotGameConfig* config = SlotUtility::CurrentSlotConfig()) {
    if (!ownLayout_) _layout = config->LayoutData;
    if (!ownReelSetting_) _reelSetting = config->ReelSetting;
  }
  // With creation switched off, the layout and settings above are still filled in, but no reel is
  // built here.
  if (!_enableCreate) return;
  _config = SlotUtility::CurrentSlotConfig();
  ApplyConfig();
}

void SlotReelManager::OnDestroy() {
  // A newer builder may already have replaced the pointer in its own Awake; clearing it without
  // this test would unregister that one.
  if (instance == this) instance = nullptr;
}

std::shared_ptr<const engine::ui::Sprite> SlotReelManager::SymbolSprite(const SlotGameIconData* icon) {
  if (!icon) return nullptr;
  std::string atlas = instance ? instance->_spriteAtlas : std::string();
  // Without a live instance or an atlas name, the atlas follows from the machine number: machine
  // 111 gives "Slot_111".
  if (atlas.empty()) atlas = "Slot_" + std::to_string(SlotUtility::CurrentMachine());
  if (!icon->SpriteIconNormal.empty()) {
    // A slash means the name carries its own atlas, so the reel set's atlas is not passed along.
    if (icon->SpriteIconNormal.find('/') != std::string::npos)
      return engine::ui::SpriteAtlasLibrary::FindSprite(icon->SpriteIconNormal);
    return engine::ui::SpriteAtlasLibrary::FindSprite(atlas, icon->SpriteIconNormal);
  }
  return engine::ui::SpriteAtlasLibrary::FindSprite(atlas, icon->IconName);
}

bool SlotReelManager::ApplyConfig() {
  _reelList.clear();
  if (!_config) _config = SlotUtility::CurrentSlotConfig();
  if (!_config) {
    engine::log::Error("SlotReelManager on {}: no current machine configuration", gameObject().Name());
    return false;
  }
  const SlotGameLayoutData& L = _layout;
  // X is the number of cells in each column group and Y the number of reels. These checks return
  // before anything is cloned, so they have nothing to destroy.
  const int X = _config->Rows(), Y = _config->Reels();
  if (X <= 0 || Y <= 0) {
    engine::log::Error("SlotReelManager on {}: a {}x{} grid has no cells", gameObject().Name(), X, Y);
    return false;
  }
  // Each reel reads its own entry by index further down. Surplus entries are ignored.
  if (_reelSetting.size() < static_cast<size_t>(Y)) {
    engine::log::Error("SlotReelManager on {}: {} reel settings for {} reels", gameObject().Name(), _reelSetting.size(),
                       Y);
    return false;
  }
  if (_viewport) {
    _viewport->transform().localPosition = {L.ViewportOffset.x, L.ViewportOffset.y, 0};
    _viewport->transform().Rect().sizeDelta = L.ViewportSize;
  }
  engine::GameObject* content = _content ? _content.Get() : &gameObject();
  content->transform().localPosition = {L.ContentOffset.x, L.ContentOffset.y, 0};
  content->transform().Rect().sizeDelta = L.ContentSize;
  const int32_t level = BetLadder::LevelID();
  const float cellW = L.IconWidth + L.SpacingHorizontal, cellH = L.IconHeight + L.SpacingVerticle;
  const std::string reelName = _reelsObj.Name(), itemName = _reelItem.Name();
  for (int r = 0; r < Y; ++r) {
    engine::GameObject* reelObj = engine::Instantiate(_reelsObj, &content->transform(), false);
    SlotReel* reel = reelObj ? reelObj->GetComponent<SlotReel>() : nullptr;
    if (!reel) {
      engine::log::Error("SlotReelManager on {}: the reel template {} has no SlotReel", gameObject().Name(), reelName);
      if (reelObj) engine::Destroy(reelObj);
      DropBuilt();
      return false;
    }
    reelObj->SetName(reelName + "_" + std::to_string(r + 1));
    // Reels stand side by side, centred in the content, at rest at y = 0 (the reels move only in y).
    reelObj->transform().Rect().pivot = {0, 0};
    // With 5 reels and a cellW of 100, the x positions run -200, -100, 0, 100, 200.
    reelObj->transform().localPosition = {(static_cast<float>(r) - 0.5f * static_cast<float>(Y - 1)) * cellW, 0, 0};
    reel->_imageGroup.clear();
    for (auto& container : reel->_columnObject) {
      if (!container) continue;
      ImageGroup group;
      // The three lists get one entry per cell up front, because SetWhell and UpdateGroup check
      // their sizes before writing and would skip cells that had no entry.
      group._imageIndex.assign(static_cast<size_t>(X), 0);
      group._layer.assign(static_cast<size_t>(X), 0);
      group._logos.assign(static_cast<size_t>(X), 0);
      for (int j = 0; j < X; ++j) {
        engine::GameObject* cell = engine::Instantiate(_reelItem, &container->transform(), false);
        SlotReelItem* item = cell ? cell->GetComponent<SlotReelItem>() : nullptr;
        if (!item || !item->_image) {
          engine::log::Error("SlotReelManager on {}: the cell template {} has no SlotReelItem image",
                             gameObject().Name(), itemName);
          if (cell) engine::Destroy(cell);
          // This reel is not in _reelList yet, so DropBuilt cannot reach it and it has to be
          // destroyed here.
          engine::Destroy(reelObj);
          DropBuilt();
          return false;
        }
        cell->SetName(itemName + "_" + std::to_string(j + 1));
        cell->transform().Rect().sizeDelta = {L.IconWidth, L.IconHeight};
        // Rows from the top; the group in view stands on the content's bottom.
        cell->transform().localPosition = {0,
                                           static_cast<float>(L.ReelBottomOffset) - 0.5f * L.ContentSize.y +
                                               (static_cast<float>(X - 1 - j) + 0.5f) * cellH,
                                           0};
        const int32_t k = SlotUtility::GetRandomIconIDOnReel(level, r, false);
        const SlotGameIconData* icon = SlotUtility::GetIconData(level, k);
        item->_image->SetSprite(SymbolSprite(icon));
        item->_image->transform().Rect().sizeDelta = {L.IconWidth, L.IconHeight};
        group._group.push_back(item->_image);
        group._text.push_back(item->_text);
        // Upper rows get the higher number: with three rows the layers are 3, 2, 1. SetWhell
        // multiplies them by the symbol's own layer to order the cells.
        group._layer[static_cast<size_t>(j)] = X - j;
      }
      reel->_imageGroup.push_back(std::move(group));
    }
    reel->_gridHight = _reelSetting[static_cast<size_t>(r)].GridHight;
    // The height of one whole group: a GridHight of 200 with 3 rows gives 600. The columns are
    // laid out only for a positive height.
    reel->_columnHight = reel->_gridHight * static_cast<float>(X);
    if (reel->_columnHight > 0) reel->LayoutColumns();
    _reelList.emplace_back(reel);
  }
  // Reached only when all reels are complete, so a failed build leaves the controller's list as it
  // was.
  if (_controller) _controller->reelList = _reelList;
  return true;
}

void SlotReelManager::DropBuilt() {
  for (auto& reel : _reelList)
    if (reel) engine::Destroy(&reel->gameObject());
  _reelList.clear();
}

void SlotReelManager::UpdateGroupToDefault() {
  if (_controller) _controller->ResetBetLevelSprite();
}

// Stops at the shorter of the configured reel count and the built list, and skips a reel that has
// no landing group or no cells in the board. The IDs stored here are what ResetBetLevelSprite
// reads when it next picks pictures.
void SlotReelManager::UpdateGroup(const std::vector<int32_t>& board) {
  if (!_config) return;
  for (int r = 0; r < _config->Reels() && static_cast<size_t>(r) < _reelList.size(); ++r) {
    SlotReel* reel = _reelList[static_cast<size_t>(r)].Get();
    ImageGroup* group = reel ? reel->GetTargetImageGroup() : nullptr;
    if (!group) continue;
    auto cells = SlotUtility::GetCellsOnCertainReel(r, board);
    if (!cells) continue;
    for (size_t j = 0; j < cells->size() && j < group->_imageIndex.size(); ++j) group->_imageIndex[j] = (*cells)[j];
  }
}
