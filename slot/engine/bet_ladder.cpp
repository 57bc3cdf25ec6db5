/*
 * Steps the bet amount up and down and asks the server for another level when the amount crosses
 * into one. Each step sets betMoney and the position, then AfterStep notifies the services and
 * UpdateBetLevel looks up the level and passes it to SetBetLevel. The selected level and the
 * amount-to-level map are static, so all ladders share them. SetBetLevelMapping must fill the map
 * before Start or any step, otherwise every amount counts as level 0.
 */
#include "slot/engine/bet_ladder.h"

#include <utility>

#include "engine/log.h"

namespace {

// One shared no-op object, so services_ is never null and calls need no check.
BetLevelServices& NoServices() {
  static BetLevelServices none;
  return none;
}

}  // namespace

BetLadder::BetLadder(const BetConfig* config, std::string currency, BetLevelServices* services)
    : config_(config), currency_(std::move(currency)), services_(services ? services : &NoServices()) {
  if (config_ && config_->DefaultDataIndex >= 0) {
    const auto k = static_cast<size_t>(config_->DefaultDataIndex);
    if (k < config_->currencyBetDatas.size() && k < config_->currencyBetDatas[k].BetDatas.size()) {
      fixedRow_ = true;
      currentBetMoneys_ = config_->currencyBetDatas[k].BetDatas[k].BetMoneyLevels;
    } else {
      engine::log::Error("BetLadder: fixed row {} does not exist; stepping the whole ladder", k);
    }
  }
}

void BetLadder::SetGameLevel(int32_t levelID) {
  engine::log::Info("切換LevelID為:{}", levelID);
  levelID_ = levelID;
}

void BetLadder::SetBetLevelMapping(const BetConfig* config, std::string_view currency) {
  // Cleared before the lookup, so an unknown currency leaves an empty map rather than the previous
  // currency's levels.
  betAmountToLevel_.clear();
  const CurrencyBetData* entry = config ? config->FindCurrency(currency) : nullptr;
  if (!entry) return;
  for (const BetValueData& row : entry->BetDatas)
    for (double amount : row.BetMoneyLevels) betAmountToLevel_[amount] = row.Threadhold;
}

// Matches the double exactly, so pass an amount taken from the configuration, not a computed one.
// Stored levels count from 1: a Threadhold of 3 gives 2.
int32_t BetLadder::GetLevelIDByBetAmound(double bet) {
  auto it = betAmountToLevel_.find(bet);
  return it == betAmountToLevel_.end() ? 0 : it->second - 1;
}

void BetLadder::Start() {
  betDatas.clear();
  betMoneys.clear();
  curIndex = 0;
  currentBetIndex_ = 0;
  // The level is static and would otherwise carry over from the previous session.
  levelID_ = 0;
  if (const CurrencyBetData* entry = config_ ? config_->FindCurrency(currency_) : nullptr) {
    for (const BetValueData& row : entry->BetDatas)
      for (double amount : row.BetMoneyLevels) {
        betDatas.push_back({row.Threadhold, amount});
        betMoneys.push_back(amount);
      }
  }
  // A nonzero amount was set before Start and is being resumed. Since the level is 0 by now, a
  // request goes out only if that amount belongs to another level.
  if (betMoney != 0) {
    for (size_t i = 0; i < betMoneys.size(); ++i)
      if (betMoneys[i] == betMoney) curIndex = static_cast<int32_t>(i);
    UpdateLevelByBetMoney();
  } else if (fixedRow_ && !currentBetMoneys_.empty()) {
    betMoney = currentBetMoneys_.front();
  } else if (!betMoneys.empty()) {
    betMoney = betMoneys.front();
  }
}

double BetLadder::BetMoney() const {
  // The check is needed because SetBetMoneyIndex stores any value.
  if (currentBetIndex_ < 0 || static_cast<size_t>(currentBetIndex_) >= currentBetMoneys_.size()) return 0;
  return currentBetMoneys_[static_cast<size_t>(currentBetIndex_)];
}

void BetLadder::AfterStep() {
  services_->UpdateItemIcon(currentBetIndex_);
  services_->UpdateJpInfo(betMoney);
  services_->UpdateGroupToDefault();
  UpdateBetLevel();
}

double BetLadder::AddBetMoneyIndex() {
  if (fixedRow_) {
    if (currentBetMoneys_.empty()) return betMoney;
    // Wraps at the end: with four amounts, position 3 goes to (3 + 1) % 4 = 0.
    currentBetIndex_ = (currentBetIndex_ + 1) % static_cast<int32_t>(currentBetMoneys_.size());
    betMoney = BetMoney();
    AfterStep();
    return betMoney;
  }
  if (betMoneys.empty()) return betMoney;
  // Stays on the last amount: with ten, min(9 + 1, 9) = 9.
  curIndex = std::min(curIndex + 1, static_cast<int32_t>(betMoneys.size()) - 1);
  betMoney = betMoneys[static_cast<size_t>(curIndex)];
  currentBetIndex_ = GetLevelIDByBetAmound(betMoney);
  engine::log::Info("  +++   curIndex:  {}", curIndex);
  AfterStep();
  return betMoney;
}

double BetLadder::MinusBetMoneyIndex() {
  if (fixedRow_) {
    if (currentBetMoneys_.empty()) return betMoney;
    const auto n = static_cast<int32_t>(currentBetMoneys_.size());
    // Adding n keeps the remainder from going negative: (0 - 1 + 4) % 4 = 3.
    currentBetIndex_ = (currentBetIndex_ - 1 + n) % n;
    betMoney = BetMoney();
    AfterStep();
    return betMoney;
  }
  if (betMoneys.empty()) return betMoney;
  curIndex = std::max(curIndex - 1, 0);
  betMoney = betMoneys[static_cast<size_t>(curIndex)];
  currentBetIndex_ = GetLevelIDByBetAmound(betMoney);
  engine::log::Info("  ----   curIndex:  {}", curIndex);
  AfterStep();
  return betMoney;
}

BetMoneyIndexType BetLadder::CheckBetMoneyIndex() const {
  if (!currentBetMoneys_.empty() && currentBetIndex_ == static_cast<int32_t>(currentBetMoneys_.size()) - 1)
    return BetMoneyIndexType::CanMinus;
  if (currentBetIndex_ != 0) return BetMoneyIndexType::CanAddAndMinus;
  return BetMoneyIndexType::CanAdd;
}

// Moves curIndex only; betMoney and the selected level stay as they are.
double BetLadder::GetDefaultAmountByLevel(int32_t levelID) {
  const CurrencyBetData* entry = config_ ? config_->FindCurrency(currency_) : nullptr;
  if (!entry || levelID < 0 || static_cast<size_t>(levelID) >= entry->BetDatas.size() ||
      entry->BetDatas[static_cast<size_t>(levelID)].BetMoneyLevels.empty()) {
    engine::log::Warning("BetLadder: no amount for level {}", levelID);
    return betMoney;
  }
  const double amount = entry->BetDatas[static_cast<size_t>(levelID)].BetMoneyLevels.front();
  for (size_t i = 0; i < betMoneys.size(); ++i)
    if (betMoneys[i] == amount) {
      curIndex = static_cast<int32_t>(i);
      break;
    }
  return amount;
}

void BetLadder::UpdateBetLevel() {
  const int32_t level = GetLevelIDByBetAmound(betMoney);
  engine::log::Info("currentLevel:  {}", level);
  SetBetLevel(level, nullptr, true);
}

void BetLadder::UpdateLevelByBetMoney() {
  UpdateBetLevel();
  services_->UpdateJpInfo(betMoney);
}

void BetLadder::SetBetLevel(int32_t level, std::function<void()> onSetFinished, bool initAlready) {
  // The callback is not called in this case either.
  if (initAlready && level == levelID_) return;
  // The level counts as chosen from the request on, so a second step inside the same level while
  // the answer is on its way sends nothing more. The mask stays until the server answers.
  levelID_ = level;
  // Opened before the request, because the default service replies within the call and CloseMask
  // must come last.
  services_->OpenMask();
  // Copied so the answer can reach the services without touching a ladder that may be gone.
  BetLevelServices* services = services_;
  std::weak_ptr<char> alive = alive_;
  services_->SelectGameLevel(level + 1, [this, alive, services, level, onSetFinished = std::move(onSetFinished)] {
    // Closed before the check below, or a session that ended early would leave the input blocked.
    services->CloseMask();
    if (alive.expired()) return;  // the session ended while the answer was on its way
    engine::log::Info("切換LevelID:{}", level);
    SetGameLevel(level);
    // In fixed-row mode this is a position in the row, which a level must not overwrite.
    if (!fixedRow_) currentBetIndex_ = level;
    services->UpdateGroupToDefault();
    services->UpdateBetButtons();
    // UpdateBetLevel passes nullptr, and calling an empty function would throw.
    if (onSetFinished) onSetFinished();
  });
}
