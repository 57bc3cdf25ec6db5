#pragma once
// A reduced reel controller for a scene that exercises the reels and the flow state machine
// without a server: it answers the flow's "ClickSpin" and "StopSpin", spins the reels and stops
// each of them after a number of turns instead of seconds. It writes no panel.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "slot/engine/whells_data.h"
#include "slot/reels/call_game_handler.h"
#include "slot/reels/reel_data.h"

class SlotReel;

/// The turn-counting reel controller.
class SlotReelControl_Test : public engine::Component {
 public:
  engine::Handle<engine::Animator> slotGameFlow;
  std::vector<engine::Handle<SlotReel>> wheelsList;
  WhellsData whellsData;
  std::vector<float> reelStartTimeList, reelStopTimeList, reelSpeedScaleList;
  float stayReelTime = 1.2f, cashSpinStopTime = 5, cashSpinWaitTime = 5;
  int32_t _gameOrderIndex = 1;
  engine::Handle<engine::GameObject> callGameObjContent;
  int32_t disReelindex = 0;
  SpinType spinType = SpinType::Normal;
  std::unique_ptr<CallGameHandler> _callGameHandler;
  int32_t _startCallGameReelIndex = std::numeric_limits<int32_t>::max();

  /// Number of reels and cells per reel of the current configuration.
  float _reelCount() const;
  float _cellCount() const;

  /// Starts the reels; after 1 / time scale seconds sets the flow trigger "Stop".
  void ClickSpin(const std::string& s, const engine::Boxed& o);
  /// Starts the reels one by one.
  void Spin();
  /// Schedules the stops by turns.
  void StopSpin(const std::string& s, const engine::Boxed& o);
  void StopSpinForTurns();
  /// "ShowAwardIcon", then after 1 s the flow trigger "ShowResult".
  void ShowResult(const std::string& s, const engine::Boxed& o);
  void OnPressSpin();
  void OnPressStop();
  /// No effect.
  void SetWhellData(const WhellsData&) {}
  /// Creates the anticipation handler unless one exists.
  void InitCallGame();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine StartReels();
  engine::Routine StopAfterTurns(engine::Handle<SlotReel> reel, int32_t turns, float factor);
  engine::Routine TrailAfterTurns(engine::Handle<SlotReel> reel, int32_t turns, float factor);
  engine::Routine Later(float seconds, std::string trigger, bool unscaled);
  void SetFlow(const std::string& trigger);
  engine::ScopedConnection click_, stop_, result_;
};
