#pragma once
// The engine's ready-made free game: a feature layout that plays its free spins locally from a
// list of panels set in its template (online: as feature steps of the slot game server), counts them down, adds each
// spin's win to the free-game total, and at the end fades out, reports the free game's end and destroys itself. The
// slot flow drives it: after Execute the flow leaves its result state and enters its free-game states, which start the
// free game and broadcast "AutoFreeSpin" for every spin.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/decimal.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/text.h"
#include "slot/engine/components/process_components.h"
#include "slot/engine/slot_reels.h"
#include "slot/engine/whells_data.h"

/// The generic free-game layout ("BaseFreeGameLayoutObject" in templates).
class BaseFreeGameLayoutObject : public ProcessLayoutComponent {
 public:
  /// The live free-game layout created last, or null.
  static BaseFreeGameLayoutObject* Live();

  /// The flow state machine of the scene object "SlotScene" (looked up in Init).
  engine::Handle<engine::Animator> gameFlow;
  /// The fade overlay shown before the layout ends.
  engine::Handle<engine::Animator> fadePanel;
  /// The free-game frame.
  engine::Handle<engine::GameObject> freeGamePanel;
  /// The object of the reels the free spins use (a SlotReels component); none: stand-in reels.
  engine::Handle<engine::GameObject> reelControl;
  /// Shows the spins left.
  engine::Handle<engine::ui::Text> gameCountText;
  /// The free spins run by themselves.
  bool isAuto = true;
  /// Seconds between automatic steps.
  float autoDelayTime = 1;
  /// Spins granted when the result that starts the free game carries no count (local results).
  int32_t freeGameCount = 0;
  /// The win of the current free spin.
  engine::Decimal winNumber;
  /// The sum of the free spins' wins.
  engine::Decimal totalWin;
  /// The current panel.
  WhellsData whellsData;
  /// The panels the free spins draw from.
  std::vector<WhellsData> demowhells;
  /// Factor applied to a panel's Odd to give the win.
  engine::Decimal playerBet = engine::Decimal(1);
  /// Passed with each local result.
  ResultProcessType resultProcessType = ResultProcessType::NormalWin;

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override;

  /// Shows the frame; with isAuto the first free spin follows after 2 s.
  virtual void StartFreeGame();
  /// "AutoFreeSpin": the next spin, or the end when none is left.
  virtual void AutoFreeSpin(const std::string& s, const engine::Boxed& o);
  /// "OnPinning": nothing.
  virtual void OnPinning(const std::string& s, const engine::Boxed& o);
  /// One free spin from the panel list.
  virtual void FreeSpin();
  /// Stops the reels.
  virtual void StopFreeSpin();
  /// "ShowResult" of the reels: reports the spin's win and moves the flow on.
  virtual void ShowResult(const std::string& s, const engine::Boxed& o);
  /// A random panel of the list; sets winNumber.
  virtual WhellsData GetWhellData();
  /// The fade after 1.5 s, the end after 3.5 s.
  virtual void GameFinish();
  /// Shows the fade overlay.
  virtual void ShwoChangeScenePanel();
  /// Reports the free game's end, continues the chain and destroys the layout.
  virtual void Destroy();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  SlotReels& Reels();
  void Later(float seconds, std::function<void()> fn);
  void ShowCount();
  /// One free spin as a feature step of the slot game server.
  void ServerFreeSpin();

  std::function<void()> _onFinish;
  std::vector<engine::ScopedConnection> bindings_;
  bool spinning_ = false;
  bool finishing_ = false;
  bool serverSpins_ = false;  // the free spins are feature steps of the slot game server
  bool asking_ = false;       // a step was sent and its reply has not come
};

/// State behaviour of the slot flow's free-game start: starts the live free-game layout (a theme's
/// own feature layout, with none live, starts itself).
class SlotFreeGameStartHelper : public engine::StateMachineBehaviour {
 public:
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
};
