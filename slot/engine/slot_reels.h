#pragma once
// What the slot session and the feature layouts ask of a machine's reels: start them on a known
// final panel, stop them (the seconds until they rest), and the win presentations with their
// durations. The reel controller of a slot scene implements it; a scene without one plays with
// StandInReels, which rest at once and report the stop ("ShowResult" of the reel group) at once,
// so the round goes on from the stop straight to the result.
#include "slot/engine/bet_result_data.h"
#include "slot/engine/slot_enums.h"
#include "slot/engine/whells_data.h"

/// The reels of one machine as the session and the layouts drive them.
class SlotReels {
 public:
  virtual ~SlotReels() = default;
  /// Starts the reels.
  virtual void Spin() = 0;
  /// Stops the reels; the seconds they need to come to rest. The last reel to rest broadcasts
  /// "ShowResult" on the trigger bus.
  virtual float StopSpin() = 0;
  /// The panel the reels stop on: a server result.
  virtual void SetWhellData(const BetResultData& result) = 0;
  /// The panel the reels stop on: a local panel.
  virtual void SetWhellData(const WhellsData& panel) = 0;
  /// Seconds of the cash-collect animation (starts it).
  virtual float ShowGoldCollect() { return 0; }
  /// Seconds of a special animation of one symbol kind (starts it).
  virtual float ShowSpecialAni(SlotIconType /*type*/, float seconds) { return seconds; }
  /// Seconds of the award effect.
  virtual float ShowAwardEffectTime() { return 0; }
  /// The line wins of a line game; the number of lines shown.
  virtual float ShowLineEffect() { return 0; }
  /// The award effect of a way game.
  virtual void ShowAwardEffect() {}
};

/// The reels of a scene that has no reel controller: they rest at once, and the stop reports
/// "ShowResult" of the reel group straight away.
class StandInReels final : public SlotReels {
 public:
  void Spin() override {}
  float StopSpin() override;
  void SetWhellData(const BetResultData& /*result*/) override {}
  void SetWhellData(const WhellsData& /*panel*/) override {}
  float ShowSpecialAni(SlotIconType /*type*/, float /*seconds*/) override { return 0; }
  /// The one stand-in.
  static StandInReels& Instance();
};
