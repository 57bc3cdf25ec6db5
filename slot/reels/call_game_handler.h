#pragma once
// The anticipation check: from the final panel and the machine's frame conditions, the first reel
// that is still "listening" (it could complete a feature), and the frame objects shown over the
// listening reels while they stop late.
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "slot/reels/reel_data.h"

/// The anticipation check and its frame objects (owned by a reel controller).
class CallGameHandler {
 public:
  /// No anticipation reel.
  static constexpr int32_t kNone = std::numeric_limits<int32_t>::max();

  /// Stores the order and parent and takes `config` (none: nothing to check, no frames).
  CallGameHandler(int32_t gameOrder, engine::Transform* callGameObjContent, const SlotIconFrameConfig* config);

  /// Takes a frame configuration (logs whether one was had), rebuilds the check list and the frames.
  void UpdateFrameConfig(const SlotIconFrameConfig* config);
  /// The first listening reel of `finalWhell`, or kNone.
  int32_t UpdateCallGameState(const std::vector<int32_t>& finalWhell, int32_t cellCountPerLine);
  /// Shows the passing frames over the reel `reelIndex` at `target`.
  void MoveCallGameFrame(int32_t reelIndex, engine::Transform& target);
  /// Hides every frame object (a warning when there is none).
  void HideAllCallObject();
  /// The last passing frame that moved the start reel was triggered by a Wild.
  bool GetWildType() const { return isWildType; }
  /// The frame objects to show for the current stop.
  const std::vector<engine::Handle<engine::GameObject>>& CurrentFrames() const { return _currentFrameRects; }
  /// The frame objects by frame number.
  const std::map<int32_t, engine::Handle<engine::GameObject>>& FrameMapping() const { return _frameMapping; }

  bool isWildType = false;
  int32_t cellCount = 0;

 private:
  bool FramePasses(const SlotFrameData& frame, int32_t reels, int32_t& start);
  void CreateCallGameObj();

  engine::Handle<engine::GameObject> _callGameObjContent;

 public:
  /// The machine's layer block the frames belong to.
  int32_t _gameOrderIndex = 1;

 private:
  SlotIconFrameConfig _currentFrameConfig;
  bool _hasConfig = false;
  std::vector<SlotFrameData> _checkList;
  std::map<int32_t, engine::Handle<engine::GameObject>> _frameMapping;
  std::map<int32_t, int32_t> _accumulatedIconCount;
  std::vector<bool> _conditionPassState;
  std::vector<engine::Handle<engine::GameObject>> _currentFrameRects;
  std::vector<int32_t> _finalWhell;
};
