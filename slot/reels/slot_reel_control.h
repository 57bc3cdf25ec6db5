#pragma once
// The reel controller of one slot machine: it is given the final panel before the reels move
// (SetWhellData), starts the reels one by one (Spin), schedules every reel's landing (StopSpin,
// returning the seconds the stop takes), writes each reel's final symbols, labels and win
// bookkeeping just before it lands, and presents the wins on the landed reels. The main
// controller of a machine follows the game-mode stack (ReelModeFollower, see SlotReelModeLink).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "slot/engine/bet_result_data.h"
#include "slot/engine/slot_game_config.h"
#include "slot/engine/slot_reels.h"
#include "slot/engine/whells_data.h"
#include "slot/reels/call_game_handler.h"
#include "slot/reels/reel_data.h"
#include "slot/reels/stop_schedule.h"

class SlotReel;

/// The reel controller; the session drives it through SlotReels.
class SlotReelControl : public engine::Component, public SlotReels {
 public:
  /// A row of a group and its drawing weight.
  struct SortData {
    int32_t index = 0;
    int32_t value = 0;
  };

  /// The turbo factor of the in-game interface (1, or 2 in turbo); stop waits are divided by it.
  static inline float timeScale = 1;
  /// The machine's main controller (the one that follows the game-mode stack), or none.
  static SlotReelControl* Main();
  /// A random cash label for the any-game mode: one of 10, 80, 50, 100, 250, 1000 over 50 times the bet.
  static std::string RandomCashText(double bet);
  /// The cash text of a positive award at bet `bet` in `machine` (cut to two decimals, shortened).
  static std::string CashText(int32_t award, double bet, int32_t machine);
  /// The jackpot tier name of a negative award ("" for others).
  static std::string GetJackPotString(float number);

  const SlotGameConfig* _config = nullptr;
  CurrentSlotGameType _gameType = CurrentSlotGameType::InMG;
  /// This controller follows the game-mode stack and serves the reels' pin checks.
  bool isMainControl = true;
  std::vector<engine::Handle<engine::GameObject>> BounsObject, JacketPotObject;
  std::vector<engine::Handle<SlotReel>> reelList;
  bool ifResetWheelToDefault = false;
  engine::Handle<engine::GameObject> awardEffectContent;
  engine::TemplateRef awardEffect;
  std::string awardEffectKey;
  std::vector<engine::Handle<engine::GameObject>> needClearObj;
  engine::Handle<engine::GameObject> callGameObjContent;
  int32_t disReelindex = CallGameHandler::kNone;
  std::vector<float> ReelStartTimeList, ReelStopTimeList, ReelSpeedScaleList;
  float StayReelTime = 1.2f, CashSpinStopTime = 5, CashSpinWaitTime = 5;
  engine::Handle<engine::GameObject> pinningObjContent;
  std::vector<engine::Handle<engine::GameObject>> needPinningObjList;
  std::vector<int32_t> pinningObjIndex;
  std::map<int32_t, engine::Handle<engine::GameObject>> pinningObjDic;
  std::vector<engine::TemplateRef> wildObject;
  int32_t wildObjectIndex = 0;
  std::vector<engine::Handle<engine::GameObject>> goldTransList, scatterTransList, bounsTransList;
  engine::Handle<engine::GameObject> treasure;
  std::vector<ImageItem> awardImage;
  std::vector<int32_t> finalWhell, award, awardspriteIndex, awardIndex;
  std::map<int32_t, std::vector<int32_t>> _awardspriteIndex;
  std::vector<engine::Handle<engine::GameObject>> _awardEffects;
  std::vector<int32_t> logos, linesID, linesEnd;
  SpinType spinType = SpinType::Normal;
  WhellsData _defaultWheelData;
  bool _firstSetDefault = true;
  int32_t _gameOrderIndex = 1;
  std::unique_ptr<CallGameHandler> _callGameHandler;
  int32_t _startCallGameReelIndex = CallGameHandler::kNone;
  std::shared_ptr<const BetResultData> _curentResult;
  std::vector<ImageItem> _wildItem, _otherItem;
  std::vector<int32_t> piningIndexList;
  std::map<int32_t, std::vector<engine::Handle<engine::GameObject>>> awardObjLists;
  std::map<int32_t, engine::Handle<engine::GameObject>> awardObjs;
  int32_t circleNum = 0;
  /// The current bet (the session sets it); cash labels are worth award / 50 x bet.
  double betMoney = 1;
  /// Test mode (the session's): the result current at initialisation is ignored, and a local
  /// panel's winning cells become win group 0.
  bool isTest = false;
  /// Scatter-kind landings of this spin (machine 118 cues).
  int32_t scatterCount = 0;
  /// The last stop's schedule.
  StopSchedule lastSchedule;

  float _reelCount() const { return _config ? _config->Cell_Reel.y : 0; }
  float _cellCount() const { return _config ? _config->Cell_Reel.x : 0; }

  // ---- spin and stop ----
  /// (Re)initialises: configuration, anticipation, reels, timing lists, default panel.
  void InitReelCtl();
  /// True once the reels and the timing lists fit the machine.
  bool Ready() const { return ready_; }
  /// Final panel from a server (or local) result: the arrays are copied.
  void SetWhellData(const BetResultData& betResult) override;
  /// Final panel from a local panel.
  void SetWhellData(const WhellsData& whellsData) override;
  /// Clears the last spin, then starts the reels one by one.
  void Spin() override;
  /// Schedules every reel's landing; the seconds until the presentation may start.
  float StopSpin() override;
  /// Clears the last spin's display and bookkeeping.
  void ResetWhell();
  void InitReelList(std::vector<engine::Handle<SlotReel>> list) { reelList = std::move(list); }
  const std::vector<engine::Handle<SlotReel>>& GetReelList() const { return reelList; }
  const std::map<int32_t, engine::Handle<engine::GameObject>>& GetPinningObjDic() const { return pinningObjDic; }
  /// The landing routine of one reel.
  engine::Routine RollDelayStop(int32_t reelIndex, float delay, float speedLV);
  /// The anticipation routine of one reel.
  engine::Routine DelayShowTrail(engine::Handle<SlotReel> slotReel, int32_t index, float delay, float speedLV);
  /// Hides the anticipation frames (scene binding of the last reel's "ShowResult").
  void ShowResult();
  /// The anticipation check.
  CallGameHandler* CallGame() const { return _callGameHandler.get(); }

  // ---- panel writing ----
  /// Writes reel `currentReelIndex`'s column of the final panel into `ReelImages`.
  void SetWhell(ImageGroup& ReelImages, bool LockScale, int32_t currentReelIndex);
  /// 3 for Scatter, Bonus, FreeGame, ANY and Custom symbols, else 0.
  virtual int32_t CheckIconType(int32_t spriteID);
  /// Shows an animated symbol object on a cell.
  void AddAni(engine::ui::Image& image, const engine::TemplateRef& iconObj);
  /// Lists a written cell as winning when win group 0 holds it (once).
  void AddAwardImage(int32_t targetIndex, const ImageItem& imageItem);
  /// The machine's label style.
  void MachTextStyle(engine::ui::Text& awardText);
  /// Builds the default panel and makes it the final panel.
  void SetDefaultWheelData();
  /// Writes the default panel onto every reel.
  void ResetWheelsToDefault();
  /// Writes the final panel onto the resting reels.
  void ResetWheelsToFinalWhell();
  /// Redraws every cell with the current bet level's pictures.
  void ResetBetLevelSprite();

  // ---- win presentation ----
  /// Way and any games: Wilds first, then the others, the effect layer and the win effects.
  void ShowAwardEffect() override;
  /// Line games: the cells' "Win", then the winning lines one after another; the number of lines.
  float ShowLineEffect() override;
  /// Flies the gold cells' coins to the treasure; the seconds it takes.
  float ShowGoldCollect() override;
  /// "Win" on every scatter (or bonus) cell; returns `delaytime`.
  float ShowSpecialAni(SlotIconType type, float delaytime) override;
  /// 5 when a winning Wild shows in machine 112, else 0.
  float ShowAwardEffectTime() override;
  bool IsAwards() const { return !awardImage.empty(); }
  /// Pins the queued cells (once per cell).
  void PinningObjects();
  /// Sets trigger `aniName` on each item's animator ("Pos" for extending symbols).
  void PlayAwardEffect(const std::vector<ImageItem>& items, const std::string& aniName);
  /// Lists each item's animator object for clearing at the next spin.
  void SetAwardEffectLayer(const std::vector<ImageItem>& items);
  /// Creates the win effects of the winning cells.
  void AddAwardAni();
  /// Builds the effect-cycle groups and starts the cycle.
  void AddAwardObjList();
  void PlayAniCircle();
  engine::Routine PlayAwardAni(int32_t i, int32_t num);
  void SetEffectsState(const std::vector<engine::Handle<engine::GameObject>>& objs, bool state, int32_t index);
  void SetEffectsState(int32_t index, bool state);

  /// Calls `fn` after `seconds` of game time (a routine on this controller).
  void After(float seconds, std::function<void()> fn);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void SetSpinType(const std::string& s, const engine::Boxed& o);
  void SetPiningList(const std::string& s, const engine::Boxed& o);
  engine::Routine StartReels();
  engine::Routine LineRoutine(int32_t j, float t);
  void WriteResultWins(const BetResultData& r);
  int32_t LastNormalSymbol() const;
  engine::GameObject* TakeEffect(const std::string& key, const engine::TemplateRef& tmpl);

  engine::ScopedConnection spinTypeLink_, pinListLink_;
  bool ready_ = false;
  bool started_ = false;
  // Which cells the current default panel rewrite listed (guards repeated announcements).
  uint64_t cycleGeneration_ = 0;
  // The final panel lacks cells the reels show: told once per panel, not once per cell.
  bool shortPanelTold_ = false;
};
