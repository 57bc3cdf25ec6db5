#include "slot/themes/jtw/jtw_free_game.h"

#include <algorithm>
#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/themes/common/designer_spins.h"
#include "slot/themes/common/layout_bindings.h"
#include "slot/themes/common/theme_support.h"

void JTWFGLineGroup::ReadFields(engine::Fields& fields) {
  fields.Read("_text", _text);
  fields.Read("_collectMoneyLevel", _collectMoneyLevel);
  fields.Read("_winMoney", _winMoney);
}

void JTWFGLineGroup::AddElement() {
  Count += 1;
  CheckNum();
}

float JTWFGLineGroup::GetCurrentMoney() const {
  if (_winMoney.empty() || Count <= 0) {
    if (_winMoney.empty()) engine::log::Warning("JTWFGLineGroup on {}: no money list", gameObject().Name());
    return 0;
  }
  const size_t index = std::min(_winMoney.size(), static_cast<size_t>(Count)) - 1;
  return static_cast<float>(_winMoney[index]);
}

void JTWFGLineGroup::RemoveElements() {
  Count = 0;
  TriggerManager::Broadcast("slot006_015", TriggerType::Trigger);
  if (engine::ui::Text* text = _text.Get()) text->SetText("");
}

void JTWFGLineGroup::CheckNum() {
  if (Count <= 0 || _collectMoneyLevel.empty()) return;
  const size_t index = std::min(_collectMoneyLevel.size(), static_cast<size_t>(Count)) - 1;
  if (engine::ui::Text* text = _text.Get()) text->SetText(_collectMoneyLevel[index]);
}

void JTWFreeGameProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("isAuto", isAuto);
  fields.Read("autoDelayTime", autoDelayTime);
  fields.Read("FreeGameCount", FreeGameCount);
  fields.Read("demowhells", demowhells);
  fields.Read("reelControl", reelControl);
  fields.Read("_startPanel", _startPanel);
  fields.Read("_slotEndPanel", _slotEndPanel);
  fields.Read("_endNumber", _endNumber);
  fields.Read("_endButton", _endButton);
  fields.Read("_h5", _h5);
  fields.Read("_h4", _h4);
  fields.Read("_h3", _h3);
  fields.Read("_h2", _h2);
  fields.Read("DelayAfterVSEnd", DelayAfterVSEnd);
  fields.Read("_loseCount", _loseCount);
  fields.Read("_monsterEnqueneMillisecond", _monsterEnqueneMillisecond);
  fields.Read("_gukoHitMillisecond", _gukoHitMillisecond);
}

void JTWFreeGameProcessLayout::Init() {
  themes::FeatureLog("FG Object Init");
  if (engine::ui::Button* end = _endButton.Get()) end->onClick.AddListener([this] { OnProcessEnd(); });
}

void JTWFreeGameProcessLayout::Start() {
  themes::BindEvent(bindings_, this, "AutoFreeSpin", &JTWFreeGameProcessLayout::AutoFreeSpin);
  themes::BindEvent(bindings_, this, "ShowResult", &JTWFreeGameProcessLayout::ShowResult);
}

void JTWFreeGameProcessLayout::OnProcessDestroy() { bindings_.clear(); }

void JTWFreeGameProcessLayout::Execute(std::shared_ptr<const BetResultData> /*result*/,
                                       std::function<void()> onFinish) {
  themes::FeatureLog("FG Object Execute");
  int32_t& count = themes::FreeGameCount();
  const bool retrigger = count > 0;
  count += FreeGameCount;
  if (retrigger) {
    if (onFinish) onFinish();
  } else {
    _onFinish = std::move(onFinish);
    themes::FlowTrigger("SettlementFinish");
  }
  themes::Later(*this, 1.7f, [this] {
    if (engine::GameObject* start = _startPanel.Get()) start->SetActive(false);
    StartFreeGame();
  });
}

void JTWFreeGameProcessLayout::StartFreeGame() {
  if (ended_) return;
  _freeGameCount += 1;
  themes::SetBackButtonShown(false);
  if (!themes::FlowInState("FreeSpin") && !themes::FlowInState("FreeResult")) themes::FlowTrigger("StartFreeGame");
  if (isAuto)
    themes::Later(*this, 2, [] {
      engine::log::Info("FreeSpin");
      themes::FlowTrigger("FreeSpin");
    });
}

void JTWFreeGameProcessLayout::AutoFreeSpin(const std::string&, const engine::Boxed&) {
  if (themes::FreeGameCount() <= 0) SettleMent();
  else FreeSpin();
}

void JTWFreeGameProcessLayout::FreeSpin() {
  if (spinning_ || ended_ || _allowHit) return;
  SlotReels& reels = themes::ReelsOf(reelControl.Get());
  reels.Spin();
  whellsData_ = demowhells.empty() ? WhellsData{} : demowhells[static_cast<size_t>(_currentDemoIndex)];
  if (!demowhells.empty()) _currentDemoIndex = (_currentDemoIndex + 1) % static_cast<int32_t>(demowhells.size());
  WinNumber = themes::DesignerWin(engine::Decimal(1), whellsData_);
  currentOdd_ = engine::Decimal::FromDouble(whellsData_.Odd);
  _totalWinInFG += WinNumber;
  if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->SetDemoData(whellsData_);
  reels.SetWhellData(whellsData_);
  spinning_ = true;
  if (isAuto) themes::Later(*this, autoDelayTime, [this] { StopFreeSpin(); });
}

void JTWFreeGameProcessLayout::StopFreeSpin() { themes::ReelsOf(reelControl.Get()).StopSpin(); }

void JTWFreeGameProcessLayout::ShowResult(const std::string&, const engine::Boxed&) {
  if (!spinning_) return;
  spinning_ = false;
  SlotReels& reels = themes::ReelsOf(reelControl.Get());
  reels.ShowLineEffect();
  TriggerManager::Broadcast("ShowAwardIcon", TriggerType::Trigger, "", engine::Boxed(whellsData_));
  reels.ShowAwardEffect();
  engine::log::Info("WinNum:{}", WinNumber.ToString());
  themes::Later(*this, 1 / themes::TimeScale(), [this] {
    const std::string win = WinNumber.ToString();
    TriggerManager::Broadcast("UpdateTotalWin", TriggerType::Trigger, win);
    TriggerManager::Broadcast("UpdateTotalWinUI", TriggerType::Trigger, win);
    const std::vector<int32_t> panel = whellsData_.whell;
    if (currentOdd_ == engine::Decimal()) StartHitGame(panel);
    else themes::Later(*this, 2.2f, [this, panel] { StartHitGame(panel); });
    WinNumber = engine::Decimal();
    themes::FlowTrigger("ShowResult");
  });
}

JTWFGLineGroup* JTWFreeGameProcessLayout::PileOf(int32_t icon) const {
  switch (icon) {
    case 5: return _h5.Get();
    case 4: return _h4.Get();
    case 3: return _h3.Get();
    case 2: return _h2.Get();
    default: return nullptr;
  }
}

int32_t JTWFreeGameProcessLayout::Monsters() const {
  int32_t n = 0;
  for (int32_t icon : {2, 3, 4, 5})
    if (JTWFGLineGroup* pile = PileOf(icon)) n += pile->Count;
  return n;
}

void JTWFreeGameProcessLayout::StartHitGame(const std::vector<int32_t>& panelIcons) {
  if (ended_) return;
  _monstersOnPanel.clear();
  _gokuOnPanel.clear();
  for (int32_t cell : kOrderByReel) {
    if (static_cast<size_t>(cell) >= panelIcons.size()) continue;
    const int32_t icon = panelIcons[static_cast<size_t>(cell)];
    if (icon >= 2 && icon <= 5) _monstersOnPanel.push_back({cell, icon});
    else if (icon == 1) _gokuOnPanel.push_back({cell, 1});
  }
  if (_gokuOnPanel.empty()) {
    // Monsters without a hero do nothing: the next spin at once.
    _monstersOnPanel.clear();
    StartFreeGame();
    return;
  }
  TriggerManager::Broadcast("slot006_003", TriggerType::Trigger);
  HitProcess();
}

void JTWFreeGameProcessLayout::NextStepAfter(double milliseconds) {
  const uint64_t step = ++step_;
  themes::Later(*this, static_cast<float>(milliseconds / 1000.0), [this, step] {
    if (_allowHit && step == step_) HitProcess();
  });
}

void JTWFreeGameProcessLayout::HitProcess() {
  if (ended_) return;
  if (!_monstersOnPanel.empty()) {
    _allowHit = true;
    const IconInfoPair monster = _monstersOnPanel.front();
    _monstersOnPanel.pop_front();
    TriggerManager::Broadcast("slot006_011", TriggerType::Trigger);
    if (JTWFGLineGroup* pile = PileOf(monster.IconID)) pile->AddElement();
    if (!CheckFGGameFinish() && _allowHit) NextStepAfter(_monsterEnqueneMillisecond);
    return;
  }
  if (_gokuOnPanel.empty()) {
    _allowHit = false;
    TriggerManager::Broadcast("JTWFGHitGameOver", TriggerType::Trigger);
    TriggerManager::Broadcast("slot006_002", TriggerType::Trigger);
    themes::Later(*this, DelayAfterVSEnd, [this] { StartFreeGame(); });
    return;
  }
  _allowHit = true;
  _gokuOnPanel.pop_front();
  TriggerManager::Broadcast("slot006_012", TriggerType::Trigger);
  // The strike takes the highest pile that holds monsters.
  engine::Decimal money;
  for (int32_t icon : {5, 4, 3, 2}) {
    JTWFGLineGroup* pile = PileOf(icon);
    if (!pile || pile->Count <= 0) continue;
    money = engine::Decimal::FromFloat(pile->GetCurrentMoney());
    pile->RemoveElements();
    break;
  }
  TriggerManager::Broadcast("slot006_013", TriggerType::Trigger);
  _totalWinInFG += money;
  themes::Later(*this, DelayAfterVSEnd, [money] {
    const std::string text = money.Truncate().ToString();
    TriggerManager::Broadcast("UpdateTotalWin", TriggerType::Trigger, text);
    TriggerManager::Broadcast("UpdateTotalWinUI", TriggerType::Trigger, text);
  });
  NextStepAfter(_gukoHitMillisecond);
}

bool JTWFreeGameProcessLayout::CheckFGGameFinish() {
  const int32_t n = Monsters();
  if (n >= _loseCount) {
    _allowHit = false;
    TriggerManager::Broadcast("slot006_017", TriggerType::Trigger);
    themes::Later(*this, 3.2f, [this] { GameEnd(); });
    return true;
  }
  if (n == 0) {
    _allowHit = false;
    TriggerManager::Broadcast("slot006_016", TriggerType::Trigger);
    themes::Later(*this, 2.2f, [this] { GameEnd(); });
  }
  return false;
}

void JTWFreeGameProcessLayout::GameEnd() {
  if (ended_) return;
  ended_ = true;
  themes::FreeGameCount() = 0;
  if (engine::GameObject* panel = _slotEndPanel.Get()) panel->SetActive(true);
  engine::log::Info("JTW free game total: {}", _totalWinInFG.ToString());
  if (engine::ui::Text* text = _endNumber.Get()) text->SetText(_totalWinInFG.Truncate().ToString());
  TriggerManager::Broadcast("slot006_018", TriggerType::Trigger);
}

void JTWFreeGameProcessLayout::OnProcessEnd() {
  if (!ended_) return;
  themes::SetBackButtonShown(true);
  // The closing broadcasts come from the shared host: they outlive the layout by design.
  TriggerManager::Broadcast("CollectCoin", TriggerType::Trigger);
  TriggerManager::Broadcast("FinalHighPayFinish", TriggerType::Trigger);
  TriggerManager::Broadcast("slot006_001", TriggerType::Trigger);
  // The flow leaves its free-spin states (no feature total is replayed on this path).
  if (themes::FlowInState("FreeSpin") || themes::FlowInState("FreeResult")) themes::FlowTrigger("FreeGameEnd");
  std::function<void()> finish = std::move(_onFinish);
  if (finish) finish();
  engine::Destroy(&gameObject());
}

void JTWFreeGameProcessLayout::SettleMent() {
  if (ended_) return;
  ended_ = true;
  if (engine::GameObject* panel = _slotEndPanel.Get()) panel->SetActive(true);
  engine::log::Info("TotalWin{}", _totalWinInFG.ToString());
  if (engine::ui::Text* text = _endNumber.Get()) text->SetText(_totalWinInFG.ToString());
  themes::Later(*this, 5, [this] {
    TriggerManager::Broadcast("FreeGameFinish", TriggerType::Trigger);
    themes::FlowTrigger("FreeGameEnd");
    themes::SetBackButtonShown(true);
    std::function<void()> finish = std::move(_onFinish);
    if (finish) finish();
    engine::Destroy(&gameObject());
  });
}
