/*
 * Runs the configured slot features one after another for each bet result. A result sets which
 * handlers are active, then control walks the handler list from the first entry; each handler
 * either passes at once or waits its delay, gets a layout and runs it. The finish callback handed
 * to the layout leads back to the manager, which goes on from its stored position until the list
 * ends and the round is settled. Manager and handlers share the current result, the position, a
 * running flag and a round counter, and delayed callbacks check a weak token before they touch
 * their owner.
 */
#include "slot/engine/slot_process_manager.h"

#include <utility>

#include "engine/log.h"
#include "slot/engine/demo_play.h"

namespace {

std::string Colored(std::string_view text, std::string_view hex) {
  return fmt::format("<color={}>{}</color>", hex, text);
}

}  // namespace

// ---- handlers ----

CurrentSlotGameType SlotResultProcessHandlerBase::ModeToPush() const {
  // Win displays map to NormalWin, which falls to the default, so they report None and
  // SetLayoutGameType leaves the game type alone.
  switch (GetMappingResultType()) {
    case ResultProcessType::FreeSpinWin: return CurrentSlotGameType::InFG;
    case ResultProcessType::BonusGameWin: return CurrentSlotGameType::InBG;
    case ResultProcessType::JacketPotWin: return CurrentSlotGameType::InJP;
    case ResultProcessType::ScatterWin: return CurrentSlotGameType::InScatter;
    default: return CurrentSlotGameType::None;
  }
}

void SlotResultProcessHandlerBase::Init(ProcessChainHost* host, const SlotGameProcessData& entry,
                                        std::function<void()> onFinish) {
  host_ = host;
  onFinish_ = std::move(onFinish);
  // The host and continuation are already bound here, so a handler without a template can still
  // pass the chain on. Its delay stays 0 and LateInit is not called.
  if (entry.LayoutObject.empty()) {
    engine::log::Warning("{} : Process Item Null", Name());
    return;
  }
  template_ = entry.LayoutObject;
  generateDelay_ = entry.Delay;
  engine::log::Info("Handler:{} ===> Init", ToString(GetMappingResultType()));
  LateInit();
}

void SlotResultProcessHandlerBase::CheckResult(uint32_t prizeResult) {
  // Handlers mapped to the same type switch together: the low-pay and high-pay handlers both
  // answer to NormalWin, so one bit activates both.
  IsActive = SlotProcessManager::CheckProcessActive(prizeResult, GetMappingResultType());
}

void SlotResultProcessHandlerBase::Execute(std::shared_ptr<const BetResultData> result) {
  Execute(std::move(result), onFinish_);
}

void SlotResultProcessHandlerBase::Execute(std::shared_ptr<const BetResultData> result, std::function<void()> next) {
  // A passed handler calls the continuation synchronously, within this call, and leaves its cached
  // result as it was.
  if (!IsActive) {
    engine::log::Info("{}", Colored(fmt::format("Handler:{}略過", ToString(GetMappingResultType())), "#073702"));
    if (next) next();
    return;
  }
  cacheResult_ = std::move(result);
  if (!host_) {
    ExecuteProcess(cacheResult_, std::move(next));
    return;
  }
  // The handler may be destroyed while the host holds the delayed call. The token dies with the
  // handler, so the lambda checks it before using any member through the captured pointer.
  std::weak_ptr<char> alive = alive_;
  host_->Delay(generateDelay_, [this, alive, next = std::move(next)]() mutable {
    if (!alive.expired()) ExecuteProcess(cacheResult_, std::move(next));
  });
}

void SlotResultProcessHandlerBase::ExecuteProcess(std::shared_ptr<const BetResultData> result) {
  ExecuteProcess(std::move(result), onFinish_);
}

void SlotResultProcessHandlerBase::ExecuteProcess(std::shared_ptr<const BetResultData> result,
                                                  std::function<void()> next) {
  // Each guard below calls the continuation before returning; without that, a feature that cannot
  // be shown would hold the chain at this handler.
  if (!HasTemplate()) {
    engine::log::Warning("{}: feature bit set but no layout template; skipped", Name());
    if (next) next();
    return;
  }
  if (!result) {
    engine::log::Warning("{}: no result to execute; skipped", Name());
    if (next) next();
    return;
  }
  if (!EnsureLayout()) {
    engine::log::Warning("{}: layout {} could not be created; skipped", Name(), template_);
    if (next) next();
    return;
  }
  engine::log::Info("{}", Colored(fmt::format("Handler:{}執行", ToString(GetMappingResultType())), "#00BB00"));
  // The result is copied rather than moved because LateExecute still reads it. The layout may
  // finish inside this call, in which case the chain has already moved on when LateExecute runs.
  RunLayout(result, std::move(next));
  LateExecute(*result);
}

void SlotResultProcessHandlerBase::GenerateLayoutData(std::function<void()> onFinish) {
  // The bound chain continuation is deliberately not substituted for a missing callback: an
  // out-of-turn run does not advance the chain.
  std::function<void()> once = onFinish ? std::move(onFinish) : [] {};
  // A handler that has not run yet in this round takes the chain's current result.
  if (!cacheResult_ && SlotProcessManager::Instance()) cacheResult_ = SlotProcessManager::Instance()->GetCurentResult();
  if (!host_) {
    ExecuteProcess(cacheResult_, std::move(once));
    return;
  }
  std::weak_ptr<char> alive = alive_;
  host_->Delay(generateDelay_, [this, alive, once = std::move(once)]() mutable {
    if (!alive.expired()) ExecuteProcess(cacheResult_, std::move(once));
  });
}

void SlotResultProcessHandlerBase::SetLayoutGameType() {
  const CurrentSlotGameType mode = ModeToPush();
  if (mode != CurrentSlotGameType::None && ProcessItem) ProcessItem->SetGameType(mode);
}

// On false, `next` has not been called and the caller may treat the handler as not resumed. On
// true, `next` was either called here or handed to the layout.
bool SlotResultProcessHandlerBase::Recover(ResultProcessType type, std::shared_ptr<const BetResultData> result,
                                           std::function<void()> next) {
  if (!HasTemplate() || !host_ || !result) return false;
  if (!host_->IsRecoverOnStart(template_, type, *result)) return false;
  if (!EnsureLayout()) {
    engine::log::Warning("{}: layout {} could not be created for the resume", Name(), template_);
    return false;
  }
  cacheResult_ = result;
  ProcessItem->Recover(*result);
  // The layout's own Recover may end it and empty the handle. The step then counts as resumed and
  // finished, so the continuation is called directly instead of executing a dead layout.
  if (!ProcessItem) {
    if (next) next();
    return true;
  }
  RunLayout(result, std::move(next));
  LateExecute(*result);
  return true;
}

bool SlotResultProcessHandlerBase::EnsureLayout() {
  if (ProcessItem) return true;
  if (!host_) return false;
  ProcessLayoutBase* layout = host_->CreateLayout(template_, Parent());
  if (!layout) return false;
  // The handle is filled first because SetLayoutGameType works through it, and the mode is pushed
  // before the layout's Init runs.
  ProcessItem.Reset(layout);
  SetLayoutGameType();
  layout->Init();
  // The handle is tested again since the layout may have gone during its Init; the caller then
  // skips the step.
  return static_cast<bool>(ProcessItem);
}

void SlotResultProcessHandlerBase::RunLayout(std::shared_ptr<const BetResultData> result,
                                             std::function<void()> finish) {
  // The flag lives on the heap so that every copy of the callback sees the same value. It is set
  // before the finish runs, so a second or nested call does nothing and one layout cannot advance
  // the chain twice.
  auto done = std::make_shared<bool>(false);
  auto shared = std::make_shared<std::function<void()>>(std::move(finish));
  auto once = [done, shared] {
    if (*done) return;
    *done = true;
    if (*shared) (*shared)();
  };
  ProcessItem->Execute(std::move(result), once);
}

// ---- manager ----

SlotProcessManager::SlotProcessManager(const SlotGameConfig* config, ProcessChainHost* host)
    : config_(config), host_(host) {
  instance_ = this;
  if (!config_) engine::log::Warning("請放入SlotGameConfig");
  BuildProcessList();
  engine::log::Info("Init > ProcessCount:[{}]", ProcessCount());
}

SlotProcessManager::~SlotProcessManager() {
  // A manager built later has already taken over the pointer, and destroying the older one must
  // not clear it.
  if (instance_ == this) instance_ = nullptr;
}

bool SlotProcessManager::CheckProcessActive(uint32_t bitwise, ResultProcessType processType) {
  // One shared bit is enough: bits 6 against a type of value 2 give 2, so true; against a type of
  // value 1 they give 0, so false.
  return (bitwise & static_cast<uint32_t>(processType)) != 0;
}

void SlotProcessManager::BuildProcessList() {
  handlers_.clear();
  if (!config_) return;
  for (const SlotGameProcessData& entry : config_->ProcessSetting) {
    std::unique_ptr<SlotResultProcessHandlerBase> handler;
    switch (entry.Type) {
      case SlotProcessType::LowPay: handler = std::make_unique<LowPayProcessHandler>(); break;
      case SlotProcessType::HighPay: handler = std::make_unique<HighPayProcessHandler>(); break;
      case SlotProcessType::FreeGame: handler = std::make_unique<FreeGameProcessHandler>(); break;
      case SlotProcessType::ScatterGame: handler = std::make_unique<ScatterGameProcessHandler>(); break;
      case SlotProcessType::JacketPot: handler = std::make_unique<JacketPotProcessHandler>(); break;
      case SlotProcessType::BonusGame: handler = std::make_unique<BonusGameHandler>(); break;
      case SlotProcessType::Other: break;
    }
    if (handler) handler->Init(host_, entry, MakeNext());
    // Null is stored too, which keeps list positions equal to configuration positions. Code that
    // walks the list has to test for null.
    handlers_.push_back(std::move(handler));
  }
}

std::function<void()> SlotProcessManager::MakeNext() {
  std::weak_ptr<char> alive = alive_;
  return [this, alive] {
    if (!alive.expired()) TriggerNextActiveProcessHandler();
  };
}

int SlotProcessManager::ProcessCount() const {
  int count = 0;
  // Can be smaller than the list: entries LowPay, Other, FreeGame count 2 while the list holds 3.
  for (const auto& h : handlers_) count += h ? 1 : 0;
  return count;
}

SlotResultProcessHandlerBase* SlotProcessManager::GetProcess(int index) const {
  engine::log::Info("GetType");
  if (index < 0 || static_cast<size_t>(index) >= handlers_.size()) return nullptr;
  return handlers_[static_cast<size_t>(index)].get();
}

void SlotProcessManager::SetCurrentProcessIndex(int index) {
  // Negative values also store 0. With three entries, 2 is kept while 3 and -1 become 0. The next
  // continuation starts one past the stored value.
  currentProcessIndex_ = (index < 0 || static_cast<size_t>(index) >= handlers_.size()) ? 0 : index;
}

void SlotProcessManager::TriggerOnceOnProcessEnd(std::function<void()> onProcessFinish) {
  // Empty callbacks are dropped here because EndOfChain calls the stored ones without testing
  // them.
  if (onProcessFinish) triggerOneTimeOnProcessOver_.push_back(std::move(onProcessFinish));
}

void SlotProcessManager::OnGetResult(std::shared_ptr<const BetResultData> result) {
  if (!result) return;
  currentResult_ = result;
  hasGetResult_ = true;
  ++generation_;
  // All handlers are judged before the chain starts, since passing handlers call on to the next
  // one synchronously and its IsActive must already match this result.
  for (auto& h : handlers_)
    if (h) h->CheckResult(result->ProcessFlag);
  StartTriggerProcessList(std::move(result));
}

void SlotProcessManager::StartTriggerProcessList(std::shared_ptr<const BetResultData> /*result*/) {
  currentProcessIndex_ = 0;
  running_ = true;
  if (ProcessCount() == 0) {
    // A machine without features configured cannot settle its rounds: the warning names the machine.
    engine::log::Warning("[Error]ProcessListNull,請至SlotGameConfigID:{}設定", config_ ? config_->SlotGameID : 0);
    return;
  }
  ExecuteFrom(0);
}

void SlotProcessManager::ExecuteFrom(size_t index) {
  while (index < handlers_.size() && !handlers_[index]) ++index;
  if (index >= handlers_.size()) {
    EndOfChain();
    return;
  }
  // Stored before Execute because a handler may finish inside that call, and the continuation
  // reads this position to find the next entry.
  currentProcessIndex_ = static_cast<int>(index);
  // The round number is captured by value and compared on finish: a layout started in round 4 that
  // ends during round 5 compares 4 with 5 and is ignored, so it cannot push the new round forward.
  const uint64_t generation = generation_;
  std::function<void()> next = MakeNext();
  handlers_[index]->Execute(currentResult_, [this, alive = std::weak_ptr<char>(alive_), generation, next] {
    if (alive.expired()) return;
    if (generation != generation_) {
      engine::log::Info("A layout of an earlier round finished; ignored");
      return;
    }
    next();
  });
}

void SlotProcessManager::TriggerNextActiveProcessHandler() {
  // EndOfChain resets the position to 0, so without this check a late call would run the list
  // again from entry 1.
  if (!running_) {
    engine::log::Info("Chain continuation after the round ended; ignored");
    return;
  }
  ExecuteFrom(static_cast<size_t>(currentProcessIndex_) + 1);
}

void SlotProcessManager::EndOfChain() {
  running_ = false;
  currentProcessIndex_ = 0;
  if (host_) host_->SettlementFinish();
  engine::log::Info("{}", Colored(">>>SettlementFinish，ProcessList執行完畢", "#ff7373"));
  std::vector<std::function<void()>> callbacks;
  // Swapping into a local list makes each callback run once and lets a callback register another
  // without changing the list being walked; the new one waits for the next chain end.
  callbacks.swap(triggerOneTimeOnProcessOver_);
  for (auto& callback : callbacks) callback();
}

void SlotProcessManager::Recover(std::shared_ptr<const BetResultData> result) {
  if (!result) return;
  engine::log::Info("RECOVER>>進行斷線重連");
  currentResult_ = result;
  ++generation_;
  running_ = true;
  bool any = false;
  for (size_t i = 0; i < handlers_.size(); ++i) {
    SlotResultProcessHandlerBase* handler = handlers_[i].get();
    if (!handler) continue;
    const uint64_t generation = generation_;
    std::function<void()> next = MakeNext();
    auto guarded = [this, alive = std::weak_ptr<char>(alive_), generation, next] {
      if (!alive.expired() && generation == generation_) next();
    };
    if (handler->Recover(handler->GetMappingResultType(), result, guarded)) {
      // Several handlers may resume, but the first sets the position: if entries 1 and 3 resume,
      // it is 1, and a later finish continues at entry 2.
      if (!any) currentProcessIndex_ = static_cast<int>(i);
      any = true;
    }
  }
  // Nothing resumed means no round is in progress, so stray continuations are ignored.
  if (!any) running_ = false;
}

void SlotProcessManager::SetShowData(const engine::Decimal& odd, ResultProcessType type, bool onlyHighPay) {
  if (!currentResult_) {
    engine::log::Warning("SetShowData: no current result to replay");
    return;
  }
  // A fresh object is filled because the current result is const and may still be held by
  // handlers. Only the win and the bits differ by argument, so just the handlers matching `type`
  // run.
  auto replay = std::make_shared<BetResultData>();
  replay->Panel = currentResult_->Panel;
  replay->Logos = currentResult_->Logos;
  replay->blance = currentResult_->blance;
  replay->balanceKept = currentResult_->balanceKept;
  replay->roundID = currentResult_->roundID;
  replay->MultiWild = currentResult_->MultiWild;
  replay->award = currentResult_->award;
  if (currentResult_->BetMoney != 0) replay->BetMoney = currentResult_->BetMoney;
  replay->WinMoney = odd;
  replay->ProcessFlag = static_cast<uint32_t>(type);
  engine::log::Info("測試用數字為:{}", replay->ProcessFlag);
  replay->OnlyHighPay = onlyHighPay;
  // The local result shares the replayed object, so FakeTest can run the same replay again.
  demoData_ = replay;
  OnGetResult(std::move(replay));
}

void SlotProcessManager::SetDemoData(const WhellsData& whellsData) { demoData_ = DemoSpinSource::ToResult(whellsData); }

void SlotProcessManager::SetDemoData() {
  if (!currentResult_) {
    engine::log::Warning("SetDemoData: no current result to copy");
    return;
  }
  auto copy = std::make_shared<BetResultData>();
  copy->Panel = currentResult_->Panel;
  copy->Logos = currentResult_->Logos;
  copy->WinMoney = currentResult_->WinMoney;
  copy->roundID = currentResult_->roundID;
  copy->blance = currentResult_->blance;
  copy->balanceKept = currentResult_->balanceKept;
  copy->MultiWild = currentResult_->MultiWild;
  copy->award = currentResult_->award;
  // Win and bits are kept from the current result, so the same features become active again.
  copy->ProcessFlag = currentResult_->ProcessFlag;
  if (currentResult_->BetMoney != 0) copy->BetMoney = currentResult_->BetMoney;
  engine::log::Info("betmoney:  {}", currentResult_->BetMoney);
  engine::log::Info("測試用數字為:{}", copy->ProcessFlag);
  demoData_ = copy;
  OnGetResult(std::move(copy));
}

void SlotProcessManager::FakeTest() {
  if (!demoData_) {
    engine::log::Warning("FakeTest: no local result");
    return;
  }
  // Each call counts as a new round, even with the same object, so layouts left from the previous
  // run can no longer advance the chain.
  OnGetResult(demoData_);
}
