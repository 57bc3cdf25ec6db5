#include "slot/ui/slot_ag_game.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/random.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/slot_events.h"

namespace {

constexpr int32_t kGold = 1;
constexpr int32_t kCollector = 2;
constexpr int32_t kEntryGold = 13;
const engine::Color kGray{0.25f, 0.25f, 0.25f, 1};
const engine::Color kGoldTint{1, 0.85f, 0.2f, 1};
const engine::Color kGreenTint{0.3f, 0.9f, 0.4f, 1};

double At(const std::vector<double>& values, size_t i) { return i < values.size() ? values[i] : 0.0; }

}  // namespace

void SlotAGGame::ReadFields(engine::Fields& fields) {
  fields.Read("cells", cells);
  fields.Read("labels", labels);
  fields.Read("reels", reels);
  fields.Read("textCount", textCount);
  fields.Read("isAuto", isAuto);
  fields.Read("autoDelayTime", autoDelayTime);
  fields.Read("rewardCount", rewardCount);
}

SlotAGGame* SlotAGGame::Create(const engine::TemplateRef& panel, std::shared_ptr<const BetResultData> result,
                               bool isFirst, engine::Transform* parent) {
  engine::GameObject* object = engine::Instantiate(panel, parent, false);
  SlotAGGame* game = object ? object->GetComponent<SlotAGGame>() : nullptr;
  if (!game) {
    engine::log::Error("SlotAGGame: the template {} has no any-game panel", panel.Path());
    if (object) engine::Destroy(object);
    return nullptr;
  }
  game->Init(std::move(result), isFirst);
  return game;
}

engine::Decimal SlotAGGame::CellValue(double award, double bet) {
  return engine::Decimal::FromDouble(award) * engine::Decimal::FromDouble(bet) *
         engine::Decimal::Parse("0.01163").value();
}

std::string SlotAGGame::SlotTreasuresSound(int32_t n) {
  if (n < 0 || n >= 12) return {};
  return fmt::format("slot001_{:03}", 28 + n);
}

double SlotAGGame::Bet() const {
  SlotGameManager* session = SlotGameManager::Instance();
  return session ? session->BetMoneyNow() : 0;
}

bool SlotAGGame::Local() const {
  SlotGameManager* session = SlotGameManager::Instance();
  return !session || session->isTest;
}

engine::Animator* SlotAGGame::Flow() const {
  SlotGameManager* session = SlotGameManager::Instance();
  return session ? session->slotGameFlow.Get() : nullptr;
}

void SlotAGGame::FlowTrigger(const char* name) {
  if (engine::Animator* flow = Flow()) flow->SetTrigger(name);
}

void SlotAGGame::FlowBool(const char* name, bool value) {
  engine::Animator* flow = Flow();
  if (flow && flow->HasParameter(name)) flow->SetBool(name, value);
}

// ---- the board ----

void SlotAGGame::ShowCell(int32_t cell, int32_t code, const engine::Decimal* value) {
  const auto i = static_cast<size_t>(cell);
  engine::ui::Image* image = i < cells.size() ? cells[i].Get() : nullptr;
  engine::ui::Text* label = i < labels.size() ? labels[i].Get() : nullptr;
  if (image) image->color = code == kCollector ? kGreenTint : (code == kGold && value ? kGoldTint : kGray);
  if (label) label->SetText(value ? SlotUtility::CutDecimalWithN(*value, 2).ToString() : std::string());
}

void SlotAGGame::Pin(int32_t cell, bool collector, const engine::Decimal& value, bool initial) {
  if (std::find(pinningList.begin(), pinningList.end(), cell) == pinningList.end()) pinningList.push_back(cell);
  const IngotsWinData item{SlotUtility::CutDecimalWithN(value, 2), value, collector};
  if (collector) {
    // A collector on the starting board keeps its own value and never collects.
    if (initial) wingoldIngotsList.emplace(cell, item);
    else greenTreasures.push_back(cell);
  } else {
    wingoldIngotsList.emplace(cell, item);
    allGoldIngotsList.emplace(cell, item);
  }
  ShowCell(cell, collector ? kCollector : kGold, collector && !initial ? nullptr : &value);
}

void SlotAGGame::Init(std::shared_ptr<const BetResultData> result, bool isFirst) {
  if (!result) {
    engine::log::Error("SlotAGGame: no result to start from");
    return;
  }
  SlotGameManager* session = SlotGameManager::Instance();
  if (session && session->Ladder() && session->Ladder()->betMoney == 0 && result->BetMoney != 0) {
    engine::log::Info("回復的BET數字:{}", result->BetMoney);
    session->Ladder()->betMoney = result->BetMoney;
    session->Ladder()->UpdateLevelByBetMoney();
  }
  betResultData_ = result;
  isFirst_ = isFirst;
  anyGameCount = isFirst ? 3 : result->AGTimes;
  const std::vector<double>& values = isFirst ? result->otherFields : result->agLogos;
  panel_ = isFirst && !result->onSwitchPanel.empty() ? result->onSwitchPanel : result->Panel;
  const double bet = Bet();
  bool missing = false;
  for (int32_t i = 0; i < Cells(); ++i) {
    const auto at = static_cast<size_t>(i);
    if (at >= values.size()) missing = true;
    const double v = At(values, at);
    int32_t& code = at < panel_.size() ? panel_[at] : (panel_.push_back(0), panel_.back());
    if (v == SlotUtility::AwardDefaultIndex) {
      code = 0;
      ShowCell(i, 0, nullptr);
      continue;
    }
    if (code == kEntryGold) code = kGold;
    Pin(i, code == kCollector, CellValue(v, bet), true);
  }
  if (missing) engine::log::Warning("SlotAGGame: the starting board has fewer values than cells; the rest are empty");
  if (session && session->isTest) StartFromTestBoard(session->demo.whellsData);
  ShowCount();
}

void SlotAGGame::StartFromTestBoard(const WhellsData& board) {
  // Test mode starts from the local panel: a cell with an award is a gold ingot of that award.
  pinningList.clear();
  wingoldIngotsList.clear();
  allGoldIngotsList.clear();
  greenTreasures.clear();
  panel_.assign(static_cast<size_t>(Cells()), 0);
  const double bet = Bet();
  for (int32_t i = 0; i < Cells(); ++i) {
    const auto at = static_cast<size_t>(i);
    const int32_t award = at < board.award.size() ? board.award[at] : 0;
    if (award <= 0) {
      ShowCell(i, 0, nullptr);
      continue;
    }
    panel_[at] = kGold;
    Pin(i, false, CellValue(award, bet), true);
  }
}

void SlotAGGame::ShowCount() {
  if (engine::ui::Text* text = textCount.Get()) text->SetText(std::to_string(std::max(anyGameCount, 0)));
}

void SlotAGGame::Start() {
  if (!betResultData_) {
    // Spawned as a plain template by a feature that knows nothing of it: the chain's result is
    // the entry.
    SlotProcessManager* chain = SlotProcessManager::Instance();
    std::shared_ptr<const BetResultData> entry = chain ? chain->GetCurentResult() : nullptr;
    if (!entry) {
      engine::log::Error("SlotAGGame: started with no result to play; the panel closes");
      engine::Destroy(&gameObject());
      return;
    }
    Init(std::move(entry), true);
  }
  if (engine::Animator* flow = Flow(); flow && flow->HasParameter("AutoSpin") && flow->GetBool("AutoSpin"))
    FlowBool("InFreeGame", true);
  FlowBool("InAnyGame", true);
  auto bind = [this](std::string_view id, auto&& fn) {
    bindings_.push_back(TriggerManager::Connect(id, TriggerCallBack::Bound(this, std::forward<decltype(fn)>(fn)), {}));
  };
  bind(slot_events::kAutoFreeSpin, [this](const std::string&, const engine::Boxed&) { AutoFreeSpin(); });
  bind(slot_events::kFinalHighPayFinish,
       [this](const std::string&, const engine::Boxed&) { engine::Destroy(&gameObject()); });
  StartCoroutine([](SlotAGGame* self) -> engine::Routine {
    co_await engine::WaitForSeconds{0.1f};
    GameModeStack::AddGameState(CurrentSlotGameType::InAG);
    if (!self->isAuto) co_return;
    co_await engine::WaitForSeconds{2.9f};
    if (self->betResultData_ && self->betResultData_->blance > 0)
      SlotGameManager::UpdateTopUI(engine::Decimal::FromDouble(self->betResultData_->blance));
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger, "-1");
    self->FlowTrigger("FreeSpin");
  }(this));
}

void SlotAGGame::OnDestroy() {
  bindings_.clear();
  GameModeStack::AddGameState(CurrentSlotGameType::InMG);
  GameModeStack::RemoveGameStatePeek();
  if (engine::Animator* flow = Flow(); flow && flow->HasParameter("AutoSpin") && flow->GetBool("AutoSpin"))
    FlowBool("InFreeGame", false);
  FlowBool("InAnyGame", false);
}

// ---- the spins ----

void SlotAGGame::AutoFreeSpin() {
  if (finishing_) return;
  if (anyGameCount > 0) {
    FreeSpin();
    return;
  }
  finishing_ = true;
  TriggerManager::Broadcast(slot_events::kAnyGameLoopWin, TriggerType::Trigger);
  std::sort(pinningList.begin(), pinningList.end());
  StartCoroutine(FinalCollection());
}

void SlotAGGame::FreeSpin() {
  if (isFirst_) {
    // The entry result is the first spin: nothing is asked.
    isFirst_ = false;
    PlayResult(betResultData_);
    return;
  }
  if (Local()) {
    LocalSpin();
    return;
  }
  engine::Handle<SlotAGGame> self(this);
  SlotGameManager::Instance()->SendFeatureStep(
      {},
      [self](const std::shared_ptr<BetResultData>& reply) {
        if (SlotAGGame* game = self.Get()) game->PlayResult(reply);
      },
      [self] {
        // No answer: the game ends on what is pinned.
        if (SlotAGGame* game = self.Get()) {
          game->anyGameCount = 0;
          game->AutoFreeSpin();
        }
      });
}

void SlotAGGame::PlayResult(std::shared_ptr<const BetResultData> result) {
  if (!result) {
    engine::log::Error("SlotAGGame: an empty spin result; the game ends on what is pinned");
    anyGameCount = 0;
    AutoFreeSpin();
    return;
  }
  if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->OnGetResult(result);
  betResultData_ = result;
  if (anyGameCount <= 0) return;
  awards_.assign(static_cast<size_t>(Cells()), 0);
  for (int32_t i = 0; i < Cells(); ++i)
    awards_[static_cast<size_t>(i)] = std::trunc(At(result->agLogos, static_cast<size_t>(i)));
  panel_ = result->Panel;
  panel_.resize(static_cast<size_t>(Cells()), 0);
  SpinStarted();
}

void SlotAGGame::SpinStarted() {
  --anyGameCount;
  ShowCount();
  if (isAuto)
    StartCoroutine([](SlotAGGame* self) -> engine::Routine {
      co_await engine::WaitForSeconds{self->autoDelayTime};
      co_await self->StopRoutine();
    }(this));
}

void SlotAGGame::LocalSpin() {
  // Test mode: every cell draws 0..99; 91 a gold ingot of 1,000..99,000, 93..99 a collector.
  panel_.assign(static_cast<size_t>(Cells()), 0);
  awards_.assign(static_cast<size_t>(Cells()), 0);
  for (int32_t i = 0; i < Cells(); ++i) {
    const int32_t b = engine::Random::Range(0, 100);
    if (b == 91) {
      panel_[static_cast<size_t>(i)] = kGold;
      awards_[static_cast<size_t>(i)] = 1000.0 * engine::Random::Range(1, 100);
    } else if (b >= 93) {
      panel_[static_cast<size_t>(i)] = kCollector;
    }
  }
  SpinStarted();
}

void SlotAGGame::FinalCells(int32_t reel) {
  const int32_t rows = reels > 0 ? Cells() / reels : 0;
  for (int32_t row = 0; row < rows; ++row) {
    const int32_t cell = reel + reels * row;
    const auto at = static_cast<size_t>(cell);
    const int32_t code = at < panel_.size() ? panel_[at] : 0;
    const bool pinned = std::find(pinningList.begin(), pinningList.end(), cell) != pinningList.end();
    if (code == kGold && !pinned) {
      Pin(cell, false, CellValue(awards_[at], Bet()), false);
      landed_.push_back(cell);
      if (Local()) anyGameCount = rewardCount;
    } else if (code == kCollector && !pinned) {
      // Judged once the whole board has landed: an ingot of this same spin counts.
      landed_.push_back(-1 - cell);
    } else if (!pinned) {
      ShowCell(cell, 0, nullptr);
    }
  }
}

engine::Routine SlotAGGame::StopRoutine() {
  landed_.clear();
  for (int32_t reel = 0; reel < reels; ++reel) {
    FinalCells(reel);
    co_await engine::WaitForSeconds{0.2f};
  }
  for (int32_t mark : landed_) {
    if (mark >= 0) continue;
    const int32_t cell = -1 - mark;
    if (allGoldIngotsList.empty()) {
      ShowCell(cell, 0, nullptr);
      continue;
    }
    Pin(cell, true, engine::Decimal(), false);
    if (Local()) anyGameCount = rewardCount;
  }
  StartCoroutine(WinRoutine());
}

engine::Routine SlotAGGame::WinRoutine() {
  co_await engine::WaitForSeconds{1.5f};
  if (!Local() && betResultData_) anyGameCount = betResultData_->AGTimes;
  ShowCount();
  for (int32_t mark : landed_)
    if (mark >= 0) co_await engine::WaitForSeconds{1.0f};  // the ingot's win animation
  co_await engine::WaitForSeconds{0.1f};
  CheckCollectors();
}

void SlotAGGame::CheckCollectors() {
  if (!greenTreasures.empty()) {
    StartCoroutine(CollectRoutine(greenTreasures.front()));
    return;
  }
  StartCoroutine([](SlotAGGame* self) -> engine::Routine {
    co_await engine::WaitForSeconds{0.1f};
    self->ShowSpinResult();
  }(this));
}

engine::Routine SlotAGGame::CollectRoutine(int32_t collector) {
  co_await engine::WaitForSeconds{0.5f};
  engine::Decimal sum;
  int32_t sound = 0;
  // Gold ingots only, in cell order: never another collector's sum.
  for (const auto& [cell, ingot] : allGoldIngotsList) {
    co_await engine::WaitForSeconds{0.5f};  // the flight to the collector
    Sound(sound);
    sum += ingot.trueWin;
    engine::log::Info("allGoldIngotsList[i].trueWin:  {},  allGoldWin: {}", ingot.trueWin.ToString(), sum.ToString());
    const auto at = static_cast<size_t>(collector);
    if (engine::ui::Text* label = at < labels.size() ? labels[at].Get() : nullptr)
      label->SetText(SlotUtility::CutDecimalWithN(sum, 2).ToString());
    co_await engine::WaitForSeconds{0.2f};
  }
  wingoldIngotsList.emplace(collector, IngotsWinData{SlotUtility::CutDecimalWithN(sum, 2), sum, true});
  greenTreasures.erase(greenTreasures.begin());
  CheckCollectors();
}

void SlotAGGame::Sound(int32_t& counter) {
  const std::string sound = SlotTreasuresSound(counter++);
  if (!sound.empty()) TriggerManager::Broadcast(sound, TriggerType::Trigger);
}

void SlotAGGame::ShowSpinResult() {
  ShowCount();
  FlowTrigger("ShowResult");
  if (anyGameCount >= 0) FlowTrigger("FreeSpin");
}

engine::Routine SlotAGGame::FinalCollection() {
  while (!pinningList.empty()) {
    const int32_t cell = pinningList.front();
    co_await engine::WaitForSeconds{1.0f};
    // A cell whose entry is not there yet gets one frame more.
    if (!wingoldIngotsList.count(cell)) co_await engine::NextFrame{};
    auto entry = wingoldIngotsList.find(cell);
    if (entry == wingoldIngotsList.end()) {
      engine::log::Error("SlotAGGame: the pinned cell {} has no value to pay; skipped", cell);
    } else {
      co_await engine::WaitForSeconds{0.2f};  // the value's flight to the score
      Sound(CollectTreasuresSoundIndex);
      TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger,
                                entry->second.trueWin.ToString());
      totalWin += entry->second.trueWin;
    }
    pinningList.erase(pinningList.begin());
    co_await engine::WaitForSeconds{0.2f};
  }
  Finish();
}

void SlotAGGame::Finish() {
  engine::log::Info("totalWin: {}", totalWin.ToString());
  FlowTrigger("FreeGameEnd");
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWinForFG, TriggerType::Trigger,
                            totalWin.ToString());
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::FreeGameFinish, TriggerType::Trigger);
  engine::Destroy(&gameObject());
}
