#pragma once
// The result process chain: one handler per configured feature (in configuration order), run one
// after another for each result. A handler whose feature bit is set waits its delay, creates its
// layout when none is alive (pushing its game mode) and executes it; the layout's finish callback
// moves the chain on; a handler whose bit is clear passes at once. After the last handler the round
// ends ("SettlementFinish" through the host). A handler without a layout template and a layout that
// cannot be created end their step with a warning; an empty handler list warns at every result and
// the round does not end. A layout that is running is waited for as long as it takes: a feature may
// wait on the player indefinitely.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/decimal.h"
#include "engine/handle.h"
#include "slot/engine/bet_result_data.h"
#include "slot/engine/process_layout.h"
#include "slot/engine/slot_game_config.h"
#include "slot/engine/whells_data.h"

/// Where a handler's layout is placed.
enum class LayoutParent { Root, InnerCanvasItemRoot };

/// What the chain needs of the scene it runs in.
class ProcessChainHost {
 public:
  virtual ~ProcessChainHost() = default;
  /// Calls `fn` after `seconds` of game time (on a later frame; 0 may mean the next frame).
  virtual void Delay(float seconds, std::function<void()> fn) = 0;
  /// Creates a layout from its template under `parent`; null when it cannot be created.
  virtual ProcessLayoutBase* CreateLayout(const std::string& layoutTemplate, LayoutParent parent) = 0;
  /// Asks the layout template whether a resume record needs it at once.
  virtual bool IsRecoverOnStart(const std::string& /*layoutTemplate*/, ResultProcessType type,
                                const BetResultData& result) {
    return ProcessLayoutBase::DefaultRecoverOnStart(type, result, machine);
  }
  /// The round is over: re-judge the bet (clearing auto-spin when unaffordable), set "SettlementFinish".
  virtual void SettlementFinish() = 0;
  /// The machine number the default resume rule uses.
  int32_t machine = 0;
};

/// One handler of the chain (one configured feature).
class SlotResultProcessHandlerBase {
 public:
  virtual ~SlotResultProcessHandlerBase() = default;
  /// The feature bit this handler answers to.
  virtual ResultProcessType GetMappingResultType() const = 0;
  /// The handler's name for log lines.
  virtual const char* Name() const = 0;
  /// The mode pushed when its layout is created (None for the win displays).
  CurrentSlotGameType ModeToPush() const;
  /// Where its layout is placed.
  virtual LayoutParent Parent() const { return LayoutParent::Root; }
  /// Hooks after Init / after each Execute (empty in every engine handler).
  virtual void LateInit() {}
  virtual void LateExecute(const BetResultData& /*result*/) {}

  /// Binds the handler to its entry's template, delay and continuation.
  void Init(ProcessChainHost* host, const SlotGameProcessData& entry, std::function<void()> onFinish);
  /// IsActive = the result's bits include the handler's.
  void CheckResult(uint32_t prizeResult);
  /// Runs (after the delay) or passes the handler for `result`, continuing with the bound continuation.
  void Execute(std::shared_ptr<const BetResultData> result);
  /// Same, continuing with `next` for this run.
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> next);
  /// Creates the layout when none is alive, then executes it.
  void ExecuteProcess(std::shared_ptr<const BetResultData> result);
  /// Same, continuing with `next`.
  void ExecuteProcess(std::shared_ptr<const BetResultData> result, std::function<void()> next);
  /// Starts this handler out of turn with its last result (else the chain's current one);
  /// `onFinish` is called for this run only (none: nothing).
  void GenerateLayoutData(std::function<void()> onFinish);
  /// Pushes the handler's mode through its layout.
  void SetLayoutGameType();
  /// Resume step: when the template asks for it, create the layout and Recover + Execute it.
  /// True when it did.
  bool Recover(ResultProcessType type, std::shared_ptr<const BetResultData> result, std::function<void()> next);

  /// The handler's feature bit is set in the current result.
  bool IsActive = false;
  /// Not set by the engine.
  int32_t ProcessID = 0;
  /// The live layout, or empty.
  engine::Handle<ProcessLayoutBase> ProcessItem;
  /// True when the entry names a layout template.
  bool HasTemplate() const { return !template_.empty(); }
  /// The entry's delay.
  float Delay() const { return generateDelay_; }

 private:
  bool EnsureLayout();
  // Executes the live layout with a once-only finish.
  void RunLayout(std::shared_ptr<const BetResultData> result, std::function<void()> finish);

  ProcessChainHost* host_ = nullptr;
  std::string template_;
  float generateDelay_ = 0;
  std::function<void()> onFinish_;
  std::shared_ptr<const BetResultData> cacheResult_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

/// The chain for one slot scene.
class SlotProcessManager {
 public:
  /// Builds the handlers from `config` (null: a warning and no handlers); `host` must outlive it.
  SlotProcessManager(const SlotGameConfig* config, ProcessChainHost* host);
  ~SlotProcessManager();
  SlotProcessManager(const SlotProcessManager&) = delete;
  SlotProcessManager& operator=(const SlotProcessManager&) = delete;

  /// The live manager or null.
  static SlotProcessManager* Instance() { return instance_; }
  /// True when `bitwise` and `processType` share a bit.
  static bool CheckProcessActive(uint32_t bitwise, ResultProcessType processType);

  /// Runs the chain for `result` (a refused spin ends the round at once with a warning).
  void OnGetResult(std::shared_ptr<const BetResultData> result);
  /// Replays the current result with `odd` as its win and `type` as its bits (settlement totals).
  void SetShowData(const engine::Decimal& odd, ResultProcessType type, bool onlyHighPay);
  /// Builds the local result of a panel (offline play); the chain is not started.
  void SetDemoData(const WhellsData& whellsData);
  /// Copies the current result into the local result and runs the chain with it.
  void SetDemoData();
  /// Runs the chain with the local result.
  void FakeTest();
  /// The last local result.
  std::shared_ptr<const BetResultData> DemoData() const { return demoData_; }
  /// Resumes features after a reconnection from `result` (also made the current result).
  void Recover(std::shared_ptr<const BetResultData> result);
  /// The handler of configuration entry `index`; null for an `Other` entry or past the end.
  SlotResultProcessHandlerBase* GetProcess(int index) const;
  /// The number of handlers built.
  int ProcessCount() const;
  /// The configuration entry being run.
  int CurrentProcessIndex() const { return currentProcessIndex_; }
  /// Sets the entry being run; a value past the end stores 0.
  void SetCurrentProcessIndex(int index);
  /// The result the chain is running.
  std::shared_ptr<const BetResultData> GetCurentResult() const { return currentResult_; }
  void SetInitCurResult(std::shared_ptr<const BetResultData> result) { currentResult_ = std::move(result); }
  /// True from a result's arrival until the next bet is sent.
  bool HasGetResult() const { return hasGetResult_; }
  void SetHasGetResult(bool hasGetResult) { hasGetResult_ = hasGetResult; }
  /// Adds a callback run once when the current chain ends.
  void TriggerOnceOnProcessEnd(std::function<void()> onProcessFinish);
  /// The chain's continuation: the next handler, or the round's end past the last one.
  void TriggerNextActiveProcessHandler();
  /// True while a round is being run (a result entered and the end not reached).
  bool IsRunning() const { return running_; }

 private:
  void BuildProcessList();
  void StartTriggerProcessList(std::shared_ptr<const BetResultData> result);
  void EndOfChain();
  void ExecuteFrom(size_t index);
  std::function<void()> MakeNext();
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);

  const SlotGameConfig* config_;
  ProcessChainHost* host_;
  std::vector<std::unique_ptr<SlotResultProcessHandlerBase>> handlers_;  // one slot per entry; null for Other
  std::vector<std::function<void()>> triggerOneTimeOnProcessOver_;
  std::shared_ptr<const BetResultData> currentResult_;
  std::shared_ptr<BetResultData> demoData_;
  int currentProcessIndex_ = 0;
  bool hasGetResult_ = false;
  bool running_ = false;
  uint64_t generation_ = 0;  // bumped per round: continuations of an earlier round are ignored

  static inline SlotProcessManager* instance_ = nullptr;
};

/// The win displays and the features.
class LowPayProcessHandler : public SlotResultProcessHandlerBase {
 public:
  ResultProcessType GetMappingResultType() const override { return ResultProcessType::NormalWin; }
  const char* Name() const override { return "LowPayProcessHandler"; }
};
class HighPayProcessHandler : public SlotResultProcessHandlerBase {
 public:
  ResultProcessType GetMappingResultType() const override { return ResultProcessType::NormalWin; }
  const char* Name() const override { return "HighPayProcessHandler"; }
  LayoutParent Parent() const override { return LayoutParent::InnerCanvasItemRoot; }
};
class FreeGameProcessHandler : public SlotResultProcessHandlerBase {
 public:
  ResultProcessType GetMappingResultType() const override { return ResultProcessType::FreeSpinWin; }
  const char* Name() const override { return "FreeGameProcessHandler"; }
};
class ScatterGameProcessHandler : public SlotResultProcessHandlerBase {
 public:
  ResultProcessType GetMappingResultType() const override { return ResultProcessType::ScatterWin; }
  const char* Name() const override { return "ScatterGameProcessHandler"; }
};
class JacketPotProcessHandler : public SlotResultProcessHandlerBase {
 public:
  ResultProcessType GetMappingResultType() const override { return ResultProcessType::JacketPotWin; }
  const char* Name() const override { return "JacketPotProcessHandler"; }
};
class BonusGameHandler : public SlotResultProcessHandlerBase {
 public:
  ResultProcessType GetMappingResultType() const override { return ResultProcessType::BonusGameWin; }
  const char* Name() const override { return "BonusGameHandler"; }
};
