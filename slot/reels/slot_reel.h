#pragma once
// One reel column: a vertical stack of column groups that slides down while spinning, wraps, and
// lands on its end target group with an overshoot and a spring-back, then plays its stop cue (and,
// as the last reel, announces the result). Speeds and distances are layout units per frame at 60
// frames a second; each frame moves by the speed times the frame's scaled time over 1/60 s, so a
// spin takes the same game time at any frame rate.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "slot/reels/reel_data.h"

class SlotReelControl;

/// One reel column.
class SlotReel : public engine::Component {
 public:
  ReelKind _reelKind = ReelKind::Normal;
  ReelType _reelType = ReelType::Stop;
  int32_t ReelID = 0;
  float _gridHight = 170, _speed = 170, _tempSpeed = 170, _damping = 0.3f, _dampingSpeed = 17, _resiliency = 51;
  int32_t _rewardIndex = 0, _endTargetIndex = 2;
  bool _useCustomReelData = false, _lockScale = false, _isFinalReel = false;
  float _columnHight = 0;
  int32_t _turns = 0, _columnIndex = 0, _targetIndex = 1;
  /// The containers of the groups, in list order.
  std::vector<engine::Handle<engine::GameObject>> _columnObject;
  /// The cells of each group (entry k belongs to container k).
  std::vector<ImageGroup> _imageGroup;
  /// The stop cues by reel kind.
  std::vector<std::string> _stopReelEventID;
  /// The local y of the current move target.
  float _targetY = 0;

  /// Takes the motion values and prepares the indices; false (one error line) for a reel without
  /// groups, with out-of-range target indices or a group height at or below the snap distance.
  bool Init(const ReelLayoutData& data, int32_t reelID, bool isFinalReel);
  /// Starts spinning (at the configured speed).
  void Rolling();
  /// Starts landing on the end target group.
  void RollStop();
  /// Same as RollStop (the reel controller starts the landing itself after writing the symbols).
  void IRollStop() { RollStop(); }
  /// Reorders the stack for landing and returns the end target group (none without groups).
  ImageGroup* GetTargetImageGroup();
  /// The end target group without reordering.
  ImageGroup* GetTargetImageGroupForTurns();
  /// Every group.
  std::vector<ImageGroup>& GetInitImageGroup() { return _imageGroup; }
  /// Whitens every cell and gives every group fresh random pictures.
  void ResetImage();
  /// Fresh random pictures for group `index`.
  void RandomImage(int32_t index);
  /// One step of the rolling index (wraps the stack at the end).
  void UpdateIndex();
  int32_t GetTurns() const { return _turns; }
  void SetReelKind(ReelKind kind) { _reelKind = kind; }
  float GetSpeed() const { return _speed; }
  /// Sets the speed in use.
  void SetSpeed(float speed) { _tempSpeed = speed; }
  /// Rebuilds the seven stop cues.
  void ResetReelStopEvent();
  /// No effect.
  void InitGridHight(int /*hight*/) {}
  /// The reel's local y.
  float LocalY() const;
  /// The container of each group, top first, as the stack reads now.
  std::vector<int32_t> StackOrder() const;
  /// Places the containers by their sibling order (first sibling at the top).
  void LayoutColumns();
  /// True once Init succeeded.
  bool Ready() const { return ready_; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  enum class Phase { None, Roll, Land, Overshoot, Back };
  void Step(float frames);
  bool MoveToward(float target, float speed, float& frames);
  void ChooseKind();
  void PlayStopCue();
  void FinishLanding();
  void SetLocalY(float y);
  SlotReelControl* Controller() const;

  Phase phase_ = Phase::None;
  float landSpeed_ = 0;
  bool ready_ = false;
};
