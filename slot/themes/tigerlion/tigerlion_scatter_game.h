#pragma once
// The TigerLion scatter wheel and its free spins: a ten-segment wheel spun by the player or by a
// 15-second countdown; the wheel's type comes from a fixed sequence and chooses the designer list
// the spins play in order; each outcome of type FreeSpinWin wins a round that brings the wheel
// back after the spins.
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
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "slot/engine/components/process_components.h"
#include "slot/engine/whells_data.h"

/// One designer list of the wheel's types.
struct demowheels_EX {
  std::vector<WhellsData> demowhells;
  void ReadFields(engine::Fields& f);
};

/// The TigerLion scatter wheel ("TigerLionScatterGameProcessLayout" in templates).
class TigerLionScatterGameProcessLayout : public ProcessLayoutComponent {
 public:
  /// The transition panel (trigger "Fast") and the wheel (trigger "Start", integer "Type").
  engine::Handle<engine::Animator> fadePanel;
  engine::Handle<engine::Animator> wheel;
  /// The free-spin frame and the wheel panel.
  engine::Handle<engine::GameObject> freeGamePanel;
  engine::Handle<engine::GameObject> wheelGamePanel;
  /// The reels (none: the session's).
  engine::Handle<engine::GameObject> reelControl;
  /// Remaining spins; the countdown as a number and as an English word.
  engine::Handle<engine::ui::Text> gameCountText;
  engine::Handle<engine::ui::Text> textTimer;
  engine::Handle<engine::ui::Text> textEngTimer;
  /// Countdown value.
  int32_t timerNumber = 15;
  bool isAuto = true;
  float autoDelayTime = 1;
  engine::Decimal winNumber;
  engine::Decimal totalWin;
  engine::Decimal playerBet = engine::Decimal(1);
  /// The type chosen by the current wheel spin, and the next entry of its list.
  int32_t demoWhellsType = 0;
  int32_t demoWhellIndex = 0;
  /// One designer list per type, and the chosen one.
  std::vector<demowheels_EX> demowhells_Ex;
  std::vector<WhellsData> demowhells;
  /// One picture per type ("atlas/sprite"), indexed by type.
  std::vector<std::string> wheelSpriteList;
  /// The ten segments' pictures.
  std::vector<engine::Handle<engine::ui::Image>> wheelImageList;
  /// One segment of the wheel, copied ten times under `WheelPanel` by `CreatWheelObj`.
  engine::Handle<engine::GameObject> WheelObj;
  engine::Handle<engine::GameObject> WheelPanel;
  /// The outcome in hand wins a round; the current wheel has been spun.
  bool IsFreeGameWin = false;
  bool IsClicked = false;
  /// Position in demoStep, and the types of the successive wheel spins.
  int32_t dempIndex = 0;
  std::vector<int32_t> demoStep = {3, 6};
  /// The outcome in hand.
  WhellsData whellsData;

  /// The countdown's word for 1 … 15 ("ONE" … "FIFTEEN"); empty otherwise.
  static std::string GetNumberEnglisth(int32_t number);

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override;
  /// The wheel's spin button (also the countdown's end).
  void ClickSpin();
  /// Template set-up: the ten wheel segments, copy i turned by 18 - 36 x i degrees about z,
  /// shown and named "WheelObj i"; each copy's child picture joins `wheelImageList`.
  void CreatWheelObj();
  /// One countdown tick.
  void SelectTimer();
  /// Shows the transition panel.
  void ShwoChangeScenePanel();
  /// Shows the free-spin frame; with isAuto "FreeSpin" 2 s later.
  void StartFreeGame();
  void AutoFreeSpin(const std::string& s, const engine::Boxed& o);
  void OnPinning(const std::string& s, const engine::Boxed& o);
  void FreeSpin();
  void StopFreeSpin();
  void ShowResult(const std::string& s, const engine::Boxed& o);
  /// The end of a run: the wheel again while rounds remain, else the feature's end.
  void GameFinish();
  void Destroy();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  void OpenWheel();
  void ShowCount();
  static void ShowPicture(engine::ui::Image& image, const std::string& sprite);
  void RandomWheelImage();
  std::function<void()> _onFinish;
  std::vector<engine::ScopedConnection> bindings_;
  uint64_t countdown_ = 0;  // bumped to stop the running countdown
  bool spinning_ = false;
  bool finishing_ = false;
};
