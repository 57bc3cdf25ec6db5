#pragma once
// The contract of a slot feature presentation (a layout): the result chain creates it, pushes its
// game mode, calls Init once, hands it each result with a finish callback, and resumes it after a
// reconnection. A layout calls the finish callback once when its presentation is over; when it is
// destroyed it pops the mode it pushed and hands the reels back to the mode now on top.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/trackable.h"
#include "slot/engine/bet_result_data.h"
#include "slot/engine/slot_enums.h"

/// What takes a resumed round's bet: the live session, which adopts it when no bet is chosen yet
/// (a seam the composition root sets; unset, the bet is not adopted).
class ResumedBetTaker {
 public:
  static constexpr std::string_view kSeamName = "ResumedBetTaker";
  virtual ~ResumedBetTaker() = default;
  virtual void AdoptResumedBet(double betMoney) = 0;
};

/// Base of every feature layout.
class ProcessLayoutBase : public engine::Trackable {
 public:
  ProcessLayoutBase() = default;
  ProcessLayoutBase(const ProcessLayoutBase&) = delete;
  ProcessLayoutBase& operator=(const ProcessLayoutBase&) = delete;
  ~ProcessLayoutBase() override;

  /// Once per instance, right after creation and the mode push.
  virtual void Init() = 0;
  /// Presents the feature for `result`; calls `onFinish` once when done.
  virtual void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) = 0;
  /// Clean-up when the layout is destroyed.
  virtual void OnProcessDestroy() = 0;
  /// Prepares a resumed feature before Execute.
  virtual void RecoverBeforeExecute(const BetResultData& /*recoverData*/) {}
  /// Whether a resume record needs this layout at once (the default rule by machine).
  virtual bool IsRecoverOnStart(ResultProcessType type, const BetResultData& result) const;

  /// The default resume rule for machine `machine`.
  static bool DefaultRecoverOnStart(ResultProcessType type, const BetResultData& result, int32_t machine);

  /// Stores the mode and pushes it on the game-mode stack.
  void SetGameType(CurrentSlotGameType gameType);
  /// The mode this layout pushed.
  CurrentSlotGameType GameType() const { return gameType_; }
  /// Resume: hands the record's bet to the session (ResumedBetTaker), then RecoverBeforeExecute.
  void Recover(const BetResultData& recoverData);
  /// The destruction step: OnProcessDestroy, pop the own feature mode, give the reels to the top
  /// mode. Runs once; the layout reads as gone to the chain from then on.
  void OnLayoutDestroyed();

 private:
  CurrentSlotGameType gameType_ = CurrentSlotGameType::None;
  bool destroyed_ = false;
};
