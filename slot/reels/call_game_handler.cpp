/*
 * Decides from the final panel at which reel the anticipation starts, and places the frame objects
 * that go with it. A frame configuration is copied and its objects are built hidden;
 * UpdateCallGameState then tests the frames against each final panel and collects the objects of
 * those that pass. MoveCallGameFrame shows that collection over a reel and HideAllCallObject hides
 * the objects again. UpdateCallGameState must come before MoveCallGameFrame, which uses the panel,
 * the cell count and the wild flag it stored.
 */
#include "slot/reels/call_game_handler.h"

#include <algorithm>

#include "engine/log.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/bet_ladder.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_utility.h"
#include "slot/session/slot_layers.h"

CallGameHandler::CallGameHandler(int32_t gameOrder, engine::Transform* callGameObjContent,
                                 const SlotIconFrameConfig* config)
    : _gameOrderIndex(gameOrder) {
  // Set before UpdateFrameConfig, which builds the frames at once and needs their parent. Without
  // a content object they are instantiated with no parent.
  if (callGameObjContent) _callGameObjContent = engine::Handle<engine::GameObject>(&callGameObjContent->gameObject());
  UpdateFrameConfig(config);
}

void CallGameHandler::UpdateFrameConfig(const SlotIconFrameConfig* config) {
  // Without a configuration of its own the handler takes the current machine's frames.
  if (!config) config = SlotUtility::GetCallGameData();
  _hasConfig = config != nullptr;
  // Held as a copy. With no configuration from either source the check list is empty, so no frame
  // is built and UpdateCallGameState returns kNone.
  _currentFrameConfig = config ? *config : SlotIconFrameConfig{};
  engine::log::Info(_hasConfig ? "[聽牌資料]取得完畢" : "[聽牌資料]未取得");
  _checkList = _currentFrameConfig.CallGameFrames;
  CreateCallGameObj();
}

// Replaces the frame objects of the previous configuration. The key is the frame's position in
// _checkList, so the list must be set before this runs and both must change together.
void CallGameHandler::CreateCallGameObj() {
  for (auto& [k, obj] : _frameMapping)
    if (obj) engine::Destroy(obj.Get());
  _frameMapping.clear();
  for (size_t k = 0; k < _checkList.size(); ++k) {
    // A frame without a template gets no entry here, yet its conditions still count in
    // UpdateCallGameState.
    if (!_checkList[k].SlotFrameObject) continue;
    engine::Transform* parent = _callGameObjContent ? &_callGameObjContent->transform() : nullptr;
    engine::GameObject* frame = engine::Instantiate(_checkList[k].SlotFrameObject, parent, false);
    if (!frame) continue;
    // Drawn on the frame's machine layer (carried out at the end of the frame).
    if (LayerManager* layers = LayerManager::Instance())
      layers->AttachToRoot(_checkList[k].FrameLayer, _gameOrderIndex, frame->transform(), false);
    frame->SetActive(false);
    _frameMapping[static_cast<int32_t>(k)] = engine::Handle<engine::GameObject>(frame);
  }
}

// Scans the reels from the left until every condition has been met, then lowers `start` to the
// reel after that one if it is earlier. With five reels and a Total of 2 for a non-wild symbol
// found on reels 0 and 2, the scan ends at reel 2 and `start` becomes 3. A frame without
// conditions does not pass.
bool CallGameHandler::FramePasses(const SlotFrameData& frame, int32_t reels, int32_t& start) {
  const auto& conditions = frame.TriggerValue;
  _accumulatedIconCount.clear();
  _conditionPassState.assign(conditions.size(), false);
  if (conditions.empty()) return false;
  int32_t completed = -1;
  for (int32_t i = 0; i < reels && completed < 0; ++i) {
    for (size_t c = 0; c < conditions.size(); ++c) {
      const SlotFrameConditionValue& cond = conditions[c];
      const int32_t key = static_cast<int32_t>(c);
      // The count restarts on each reel for InSingleReel and carries over for Total. A condition
      // once met stays met, so two conditions may be completed on different reels.
      if (cond.AllowType == SlotFrameReelConditionType::InSingleReel) {
        _accumulatedIconCount[key] = 0;
      } else if (cond.AllowType == SlotFrameReelConditionType::Total) {
        _accumulatedIconCount.try_emplace(key, 0);
      } else {
        engine::log::Warning("意料外的分支");
        continue;
      }
      // The panel is row-major, so a step of `reels` walks down one reel: with 15 cells and 5
      // reels, reel 1 has cells 1, 6 and 11.
      for (size_t cell = static_cast<size_t>(i); cell < _finalWhell.size(); cell += static_cast<size_t>(reels)) {
        if (_finalWhell[cell] != cond.IconID) continue;
        if (++_accumulatedIconCount[key] >= cond.Count) _conditionPassState[c] = true;
      }
    }
    if (std::all_of(_conditionPassState.begin(), _conditionPassState.end(), [](bool b) { return b; })) completed = i;
  }
  if (completed < 0) return false;
  const int32_t next = completed + 1;
  // The first condition's symbol alone decides whether the frame counts as wild, and an unknown
  // icon counts as not wild.
  const SlotGameIconData* icon = SlotUtility::GetIconData(BetLadder::LevelID(), conditions[0].IconID);
  const bool wild = icon && icon->Type == SlotIconType::Wild;
  if (next < start) {
    if (wild) {
      // A wild start may be no later than the second-last reel. With five reels a `next` of 3 is
      // taken, while 4 clears the flag and leaves `start` unchanged.
      isWildType = next <= reels - 2;
      if (isWildType) start = next;
    } else {
      isWildType = false;
      // Completion on the last reel would give an index past the end, so the start is held at the
      // last reel.
      start = std::min(next, reels - 1);
    }
  }
  engine::log::Info("第{}輪開始聽牌", start);
  // A wild frame completed only by the last reel is not shown; other frames are.
  return !(wild && completed == reels - 1);
}

int32_t CallGameHandler::UpdateCallGameState(const std::vector<int32_t>& finalWhell, int32_t cellCountPerLine) {
  cellCount = cellCountPerLine;
  _finalWhell = finalWhell;
  // 15 cells at 3 per reel give 5 reels. A cell count of 0 gives no reels, so no frame passes and
  // the result is kNone.
  const int32_t reels = cellCountPerLine > 0 ? static_cast<int32_t>(finalWhell.size()) / cellCountPerLine : 0;
  int32_t start = kNone;
  _currentFrameRects.clear();
  const CurrentSlotGameType mode = GameModeStack::GetGameState();
  for (size_t k = 0; k < _checkList.size(); ++k) {
    const SlotFrameData& frame = _checkList[k];
    if (frame.GameType != CurrentSlotGameType::None && frame.GameType != mode) continue;
    // `start` is shared by the whole loop, so the earliest reel among the passing frames wins,
    // including frames that have no object to show.
    if (!FramePasses(frame, reels, start)) continue;
    auto it = _frameMapping.find(static_cast<int32_t>(k));
    if (it != _frameMapping.end() && it->second) _currentFrameRects.push_back(it->second);
  }
  return start;
}

void CallGameHandler::MoveCallGameFrame(int32_t reelIndex, engine::Transform& target) {
  const int32_t reels = cellCount > 0 ? static_cast<int32_t>(_finalWhell.size()) / cellCount : 0;
  const int32_t machine = SlotUtility::CurrentMachine();
  // With five reels, machine 111 skips reel 4 for a wild start, and machine 118 below skips reels
  // 3 and 4. These exits come before the sound, so nothing is heard or moved.
  if (machine == 111 && isWildType && reelIndex > reels - 2) return;
  if (machine == 118 && reelIndex > reels - 3) return;
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::Slot001_012, TriggerType::Trigger);
  const float width = target.IsRect() ? target.Rect().sizeDelta.x : 0;
  for (auto& frame : _currentFrameRects) {
    if (!frame) continue;
    engine::Transform& t = frame->transform();
    // The world position comes first, because it would overwrite the local shift below. That shift
    // is half the target's width, 85 for a width of 170, or none when the target is not a rect.
    t.SetPosition(target.Position());
    frame->SetActive(true);
    if (t.IsRect()) {
      t.Rect().anchoredPosition.x += 0.5f * width;
      t.Rect().anchoredPosition.y = 0;
    } else {
      t.localPosition.x += 0.5f * width;
      t.localPosition.y = 0;
    }
  }
}

void CallGameHandler::HideAllCallObject() {
  if (_frameMapping.empty()) {
    engine::log::Warning("_frameMapping 為空/數量為0");
    return;
  }
  // Goes through all built frames, not just the current ones, so frames shown for an earlier panel
  // are hidden too.
  for (auto& [k, frame] : _frameMapping)
    if (frame) frame->SetActive(false);
}
