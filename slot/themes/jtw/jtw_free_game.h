#pragma once
// The JTW free game: designer spins in order, each followed by a hit game on the spin's panel:
// monsters (icons 2-5) join four piles kept across spins, each hero (icon 1) strikes the highest
// pile and collects its money; too many monsters lose the game, an empty set of piles ends it; the
// end panel's button hands control back to the chain. Every delayed step runs on the layout, so
// none runs once it is destroyed.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/decimal.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene_data.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/ui/number_widgets.h"
#include "slot/engine/components/process_components.h"
#include "slot/engine/whells_data.h"
#include "slot/themes/jtw/jtw_hit_figures.h"

/// One pile of monsters ("JTWFGLineGroup"). A monster counts in the pile as soon as it is sent;
/// the pile then widens and its icon flies in from the cell.
class JTWFGLineGroup : public engine::Component {
 public:
  /// The money label.
  engine::Handle<engine::ui::Text> _text;
  /// Label and money per pile size (first entry: one monster).
  std::vector<std::string> _collectMoneyLevel;
  std::vector<int32_t> _winMoney;
  /// Monsters in the pile.
  int32_t Count = 0;
  /// Width per monster, and width units per second of the widening.
  float _singleWidth = 40;
  float _widthScalingSpeed = 400;
  /// Where the icons of the pile sit, where dropped icons go, and one icon's template.
  engine::Handle<engine::GameObject> _root;
  engine::Handle<engine::GameObject> _finishRoot;
  engine::TemplateRef _prefab;
  /// The icons in the pile.
  std::vector<engine::Handle<JTWFGLineElement>> _elements;

  /// A monster joins the pile (no cell: no flight).
  void AddElement();
  /// A monster from the cell at `targetIconPos` (world) joins the pile.
  void AddElement(engine::Vec3 targetIconPos);
  /// The pile's width moves towards `toWidth` at `_widthScalingSpeed`; `onFinish` once it is there.
  void WidthChange(float toWidth, std::function<void()> onFinish);
  /// The pile's width and label follow its icons.
  void SetSize();
  /// The pile's current width.
  float Width() const;
  /// The money of the pile as it stands (the list clamped to its length).
  float GetCurrentMoney() const;
  /// The pile is emptied.
  void RemoveElements();
  /// Shows the label of the pile's size.
  void CheckNum();
  void ReadFields(engine::Fields& fields) override;

 private:
  void Release(engine::Handle<JTWFGLineElement> item);
  void SetWidth(float width);
  uint64_t widening_ = 0;
  uint64_t clears_ = 0;
};

/// The JTW free game ("JTWFreeGameProcessLayout" in templates).
class JTWFreeGameProcessLayout : public ProcessLayoutComponent {
 public:
  bool isAuto = true;
  float autoDelayTime = 1;
  /// Spins granted on entry and on each retrigger.
  int32_t FreeGameCount = 10;
  /// The spin outcomes, played in order and wrapping.
  std::vector<WhellsData> demowhells;
  engine::Handle<engine::GameObject> reelControl;
  /// The start panel, the end panel with its amount and button.
  engine::Handle<engine::GameObject> _startPanel;
  engine::Handle<engine::GameObject> _slotEndPanel;
  engine::Handle<TextScrollNumber> _endNumber;
  engine::Handle<engine::ui::Button> _endButton;
  /// The free-game frame, its spin count and the free-spin button shown while it runs; the start
  /// button hidden; the background's animator ("Trigger" at each spin).
  engine::Handle<engine::GameObject> freeGameUI;
  engine::Handle<engine::ui::Text> _spinButtonText;
  engine::Handle<engine::GameObject> freeSpinButton;
  engine::Handle<engine::GameObject> buttonStart;
  engine::Handle<engine::Animator> animatorBG;
  /// The four piles (monster icons 5, 4, 3, 2).
  engine::Handle<JTWFGLineGroup> _h5, _h4, _h3, _h2;
  /// The hero (none: strikes hit at once).
  engine::Handle<JTWFGGukoElement> _guko;
  /// The cell anchors, one per cell index (row-major), and each cell's hero and monster frames.
  std::vector<engine::Handle<engine::GameObject>> _positionsTransform;
  std::vector<engine::Handle<engine::GameObject>> _fireFrames, _fireCircleFrames;
  /// Shown while the hit game of a panel runs.
  engine::Handle<engine::GameObject> _slotPanelFrame;
  /// The layout root of the piles, rebuilt whenever a pile changes its width.
  engine::Handle<engine::GameObject> _lineRoot;
  /// Seconds after a strike before its report, and after the last strike before the next spin.
  float DelayAfterVSEnd = 1;
  /// Monsters in all piles at which the hero loses.
  int32_t _loseCount = 8;
  /// Pauses after a monster and after a strike (ms).
  double _monsterEnqueneMillisecond = 300;
  double _gukoHitMillisecond = 1000;

  /// The free game's total: designer wins and collected pile money.
  engine::Decimal _totalWinInFG;
  engine::Decimal WinNumber;
  int32_t _currentDemoIndex = 0;
  bool _allowHit = false;
  /// Spins started (shown on the spin button).
  int32_t _freeGameCount = 0;

  /// Cells in visit order: reel by reel, top row first.
  static constexpr int32_t kOrderByReel[15] = {0, 5, 10, 1, 6, 11, 2, 7, 12, 3, 8, 13, 4, 9, 14};

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override;
  void StartFreeGame();
  void AutoFreeSpin(const std::string& s, const engine::Boxed& o);
  void FreeSpin();
  void StopFreeSpin();
  void ShowResult(const std::string& s, const engine::Boxed& o);
  /// The frame each cell shows during the hit game.
  enum class FrameType : int32_t { None = 0, Circle = 1, Cube = 2 };
  /// Maps each cell index to the world position of its anchor; the hero frames go to their cells.
  void InitMappingPosition();
  /// The world position of cell `index` (the origin when it has no anchor).
  engine::Vec3 CellPosition(int32_t index) const;
  /// Shows each cell's frame as `_frameState` says.
  void UpdateFrameState();
  void UpdateSingleFrame(int32_t index, FrameType type);
  /// The hit game on a panel (one icon per cell, row-major).
  void StartHitGame(const std::vector<int32_t>& panelIcons);
  /// One hit-game step.
  void HitProcess();
  /// After a monster: the hero loses at `_loseCount`, the game ends with empty piles.
  bool CheckFGGameFinish();
  /// The end panel.
  void GameEnd();
  /// The end panel's button.
  void OnProcessEnd();
  /// Rebuilds the piles' layout at once ("JTWFreeGameProcessLayout_Trigger").
  void RefreshLine(const std::string& s, const engine::Boxed& o);
  /// The settlement when the count runs out.
  void SettleMent();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  /// The step timer: the next hit-game step runs in the first frame after `_invokeTime`.
  void Update() override;

 private:
  struct IconInfoPair {
    int32_t PanelPositionIndex;
    int32_t IconID;
  };
  JTWFGLineGroup* PileOf(int32_t icon) const;
  int32_t Monsters() const;
  void NextStepAfter(double milliseconds);
  void Strike(engine::Decimal& money);
  void ReportStrike(const engine::Decimal& money);
  std::function<void()> _onFinish;
  std::vector<engine::ScopedConnection> bindings_;
  std::deque<IconInfoPair> _monstersOnPanel, _gokuOnPanel;
  std::map<int32_t, engine::Vec3> _iconPositions;
  FrameType _frameState[15] = {};
  WhellsData whellsData_;
  engine::Decimal currentOdd_;
  /// When the next hit-game step may run (wall-clock milliseconds): the steps keep the pace of
  /// real time whatever the game's time scale.
  int64_t _invokeTime = 0;
  bool spinning_ = false;
  bool ended_ = false;
};
