/*
 * Runs a free-spin feature in which monster icons pile up and hero icons strike the piles for
 * money. Execute grants the spins, StartFreeGame and FreeSpin start one, and ShowResult announces
 * its win and passes the panel to StartHitGame. That method queues monsters and heroes, and Update
 * drives HitProcess through the queues one timed step at a time until the next spin starts. The
 * run ends in GameEnd when the piles grow too large, or in SettleMent when no free games remain.
 * spinning_, _allowHit and ended_ keep spins, fights and the ending apart, while _totalWinInFG
 * gathers both spin wins and strike money.
 */
#include "slot/themes/jtw/jtw_free_game.h"

#include <algorithm>
#include <utility>

#include "engine/clock.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/time.h"
#include "engine/ui/layout_group.h"
#include "framework/events/delay_do.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/slot_events.h"
#include "slot/themes/common/designer_spins.h"
#include "slot/themes/common/layout_bindings.h"
#include "slot/themes/common/theme_support.h"

void JTWFGLineGroup::ReadFields(engine::Fields& fields) {
  fields.Read("_text", _text);
  fields.Read("_collectMoneyLevel", _collectMoneyLevel);
  fields.Read("_winMoney", _winMoney);
  fields.Read("_singleWidth", _singleWidth);
  fields.Read("_widthScalingSpeed", _widthScalingSpeed);
  fields.Read("_root", _root);
  fields.Read("_finishRoot", _finishRoot);
  fields.Read("_prefab", _prefab);
}

// Only the count and its label change here; the icon and the width are the work of the overload
// that takes a position.
void JTWFGLineGroup::AddElement() {
  Count += 1;
  CheckNum();
}

void JTWFGLineGroup::AddElement(engine::Vec3 targetIconPos) {
  // Counted at once: the check after each monster sees every monster sent, however slowly the
  // pile widens to make room for its icon.
  AddElement();
  engine::GameObject* root = _root.Get();
  if (!root || !_prefab) {
    TriggerManager::Broadcast(slot_events::kSlot006_011, TriggerType::Trigger);
    return;
  }
  // The target is based on icons already placed, not on Count, which may run ahead of them. With a
  // _singleWidth of 50 and two icons in the root, the pile widens to 150.
  const float to = _singleWidth * static_cast<float>(root->transform().ChildCount() + 1);
  engine::Handle<JTWFGLineGroup> self(this);
  // A snapshot of the strike counter. RemoveElements bumps clears_, so the callback can tell that
  // a strike came in between, even if new monsters have raised Count again since.
  const uint64_t clears = clears_;
  WidthChange(to, [self, targetIconPos, clears] {
    JTWFGLineGroup* pile = self.Get();
    engine::GameObject* parent = pile ? pile->_root.Get() : nullptr;
    if (!parent) return;
    if (clears != pile->clears_) {
      // Struck while it was making room: the monster went with the strike, no icon is left behind.
      pile->SetSize();
      return;
    }
    // The icon is created only once the pile has room for it. SetSize then sets the width from the
    // icons really there, which corrects a target computed while another icon was still on its
    // way.
    engine::GameObject* icon = engine::Instantiate(pile->_prefab, &parent->transform(), false);
    auto* element = icon ? icon->GetComponent<JTWFGLineElement>() : nullptr;
    if (!element) {
      engine::log::Warning("JTWFGLineGroup on {}: its icon template has no JTWFGLineElement",
                           pile->gameObject().Name());
      return;
    }
    engine::log::Info("生成");
    pile->_elements.emplace_back(element);
    pile->SetSize();
    engine::Handle<JTWFGLineElement> placed(element);
    // The handle and position are coroutine parameters, not captures: captures would die with the
    // temporary lambda at the first suspension, while parameters live in the coroutine's frame.
    // The handle is resolved again after the wait, as the icon may have been destroyed by then.
    pile->StartCoroutine([](engine::Handle<JTWFGLineElement> e, engine::Vec3 from) -> engine::Routine {
      co_await engine::EndOfFrame{};
      if (JTWFGLineElement* live = e.Get()) live->SetStartPostion(from);
    }(placed, targetIconPos));
  });
}

float JTWFGLineGroup::Width() const {
  const engine::RectData* rect = gameObject().transform().RectOrNull();
  return rect ? rect->sizeDelta.x : 0;
}

void JTWFGLineGroup::SetWidth(float width) {
  gameObject().transform().Rect().sizeDelta.x = width;
  TriggerManager::Broadcast(TriggerIDCollection::SlotJTW::RefreshLine, TriggerType::Trigger);
}

// Moves the width towards the target by speed times frame time, then snaps to it. From 100 to 120
// with a speed of 400 and frames of 0.02 s, the step is 8: 108, 116, and since 124 would
// overshoot, 120. Only the newest change may move the pile, but onFinish runs for superseded ones
// too, so a monster's icon or a release is not lost when another change takes over.
void JTWFGLineGroup::WidthChange(float toWidth, std::function<void()> onFinish) {
  const uint64_t widening = ++widening_;
  StartCoroutine([](JTWFGLineGroup* self, uint64_t id, float to, std::function<void()> done) -> engine::Routine {
    const bool growing = self->Width() < to;
    for (;;) {
      if (id != self->widening_) break;  // a later change took over: this one is done now
      const float step = self->_widthScalingSpeed * engine::Time::deltaTime;
      const float next = self->Width() + (growing ? step : -step);
      // A step of zero, from a zero speed or stopped time, would never reach the target, so the
      // loop ends and the width jumps there.
      if (step <= 0 || !(growing ? next < to : next > to)) break;
      self->SetWidth(next);
      co_await engine::EndOfFrame{};
    }
    // A superseded change must not write its own target over the width that the newer one is
    // animating.
    if (id == self->widening_) self->SetWidth(to);
    if (done) done();
  }(this, widening, toWidth, std::move(onFinish)));
}

// Brings the pile in line with the icons under the root. With Count 3, two icons placed and a
// _singleWidth of 50, the width becomes 100 while the label already shows the level for 3.
void JTWFGLineGroup::SetSize() {
  engine::GameObject* root = _root.Get();
  const int icons = root ? root->transform().ChildCount() : 0;
  if (engine::ui::Text* text = _text.Get()) text->gameObject().SetActive(icons > 0 || Count > 0);
  gameObject().transform().Rect().sizeDelta.x = _singleWidth * static_cast<float>(icons);
  CheckNum();
  StartCoroutine([]() -> engine::Routine {
    co_await engine::EndOfFrame{};
    TriggerManager::Broadcast(TriggerIDCollection::SlotJTW::RefreshLine, TriggerType::Trigger);
  }());
}

// Called once per struck icon. Each call starts a new width change to 0, which makes the one
// before it finish early and run its callback, so all icons of a pile are still released. Moving
// an icon to the finish root takes it out of the child count that SetSize reads, while the icon
// itself lives on for 1.5 s.
void JTWFGLineGroup::Release(engine::Handle<JTWFGLineElement> item) {
  engine::Handle<JTWFGLineGroup> self(this);
  WidthChange(0, [self, item] {
    JTWFGLineGroup* pile = self.Get();
    JTWFGLineElement* element = item.Get();
    if (!pile || !element) return;
    if (engine::GameObject* finish = pile->_finishRoot.Get())
      element->gameObject().transform().SetParent(&finish->transform(), true);
    engine::Destroy(&element->gameObject(), 1.5f);
    pile->SetSize();
  });
}

float JTWFGLineGroup::GetCurrentMoney() const {
  if (_winMoney.empty() || Count <= 0) {
    if (_winMoney.empty()) engine::log::Warning("JTWFGLineGroup on {}: no money list", gameObject().Name());
    return 0;
  }
  // Entry Count - 1 holds the money, and a larger count stays on the last entry. With _winMoney
  // {10, 20, 50}, a Count of 2 gives 20 and a Count of 5 gives 50.
  const size_t index = std::min(_winMoney.size(), static_cast<size_t>(Count)) - 1;
  return static_cast<float>(_winMoney[index]);
}

// Empties the pile for the game at once and for the eye later: Count drops to 0 here, while the
// icons fall first and are released after 1.5 s. Read GetCurrentMoney before calling this, since
// it returns 0 afterwards.
void JTWFGLineGroup::RemoveElements() {
  Count = 0;
  ++clears_;
  if (engine::ui::Text* text = _text.Get()) text->SetText("");
  // Count may have been above zero with no icon placed yet; then there is nothing to drop and only
  // this event is sent.
  if (_elements.empty()) TriggerManager::Broadcast(slot_events::kSlot006_015, TriggerType::Trigger);
  for (const engine::Handle<JTWFGLineElement>& item : _elements) {
    JTWFGLineElement* element = item.Get();
    if (!element) continue;
    element->ElementDrop();
    themes::Later(*this, 1.5f, [this, item] { Release(item); });
  }
  // Icons already falling leave the list now, so a second strike cannot drop or release them
  // again.
  _elements.clear();
}

void JTWFGLineGroup::CheckNum() {
  // A count of 0 leaves the label as it is; RemoveElements blanks it itself. Otherwise the level
  // is picked with the same clamp as the money.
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
  fields.Read("freeGameUI", freeGameUI);
  fields.Read("_spinButtonText", _spinButtonText);
  fields.Read("freeSpinButton", freeSpinButton);
  fields.Read("buttonStart", buttonStart);
  fields.Read("animatorBG", animatorBG);
  fields.Read("_lineRoot", _lineRoot);
  fields.Read("_slotEndPanel", _slotEndPanel);
  fields.Read("_endNumber", _endNumber);
  fields.Read("_endButton", _endButton);
  fields.Read("_h5", _h5);
  fields.Read("_h4", _h4);
  fields.Read("_h3", _h3);
  fields.Read("_h2", _h2);
  fields.Read("_guko", _guko);
  fields.Read("_positionsTransform", _positionsTransform);
  fields.Read("_fireFrames", _fireFrames);
  fields.Read("_fireCircleFrames", _fireCircleFrames);
  fields.Read("_slotPanelFrame", _slotPanelFrame);
  fields.Read("DelayAfterVSEnd", DelayAfterVSEnd);
  fields.Read("_loseCount", _loseCount);
  fields.Read("_monsterEnqueneMillisecond", _monsterEnqueneMillisecond);
  fields.Read("_gukoHitMillisecond", _gukoHitMillisecond);
}

// The cell positions are mapped here because both the fire frames and the later hits take their
// places from them.
void JTWFreeGameProcessLayout::Init() {
  themes::FeatureLog("FG Object Init");
  InitMappingPosition();
  if (engine::ui::Button* end = _endButton.Get()) end->onClick.AddListener([this] { OnProcessEnd(); });
}

void JTWFreeGameProcessLayout::Start() {
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::AutoFreeSpin,
                    &JTWFreeGameProcessLayout::AutoFreeSpin);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotReelController::ShowResult,
                    &JTWFreeGameProcessLayout::ShowResult);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotJTW::RefreshLine, &JTWFreeGameProcessLayout::RefreshLine);
}

// Piles broadcast this event whenever their width changes, and the rebuild lets the row of piles
// follow within the same call.
void JTWFreeGameProcessLayout::RefreshLine(const std::string&, const engine::Boxed&) {
  if (engine::GameObject* root = _lineRoot.Get())
    engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(root->transform());
}

// Drops the handlers bound in Start, which point at this layout.
void JTWFreeGameProcessLayout::OnProcessDestroy() { bindings_.clear(); }

void JTWFreeGameProcessLayout::Execute(std::shared_ptr<const BetResultData> /*result*/,
                                       std::function<void()> onFinish) {
  themes::FeatureLog("FG Object Execute");
  int32_t& count = themes::FreeGameCount();
  // Read before the grant is added: a count still above zero means a run is under way. The chain
  // then continues at once and the first run's _onFinish stays stored, to be called when the whole
  // run ends.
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

// Reached from Execute, from a panel without heroes and from the end of a fight, so the run keeps
// itself going. _freeGameCount counts up the spins started and is what the button shows; the
// remaining number is tested in AutoFreeSpin.
void JTWFreeGameProcessLayout::StartFreeGame() {
  if (ended_) return;
  _freeGameCount += 1;
  if (engine::ui::Text* text = _spinButtonText.Get()) text->SetText(std::to_string(_freeGameCount));
  themes::SetSpinButtonShown(false);
  if (engine::GameObject* start = buttonStart.Get()) start->SetActive(false);
  if (engine::Animator* background = animatorBG.Get()) background->SetTrigger("Trigger");
  if (engine::GameObject* button = freeSpinButton.Get()) button->SetActive(true);
  if (engine::GameObject* ui = freeGameUI.Get()) ui->SetActive(true);
  // The flow is sent into the free game only from outside it; on later spins it is already in one
  // of these two states.
  if (!themes::FlowInState("FreeSpin") && !themes::FlowInState("FreeResult")) themes::FlowTrigger("StartFreeGame");
  if (isAuto)
    themes::Later(*this, 2, [] {
      engine::log::Info("FreeSpin");
      themes::FlowTrigger("FreeSpin");
    });
  // The run's next spin starts at once; the flow's spin state asks again later and finds it running.
  FreeSpin();
}

void JTWFreeGameProcessLayout::AutoFreeSpin(const std::string&, const engine::Boxed&) {
  if (themes::FreeGameCount() <= 0) SettleMent();
  else FreeSpin();
}

void JTWFreeGameProcessLayout::FreeSpin() {
  // Requests come both from StartFreeGame and from the flow's event, so one that arrives during a
  // spin, a fight or the ending is dropped.
  if (spinning_ || ended_ || _allowHit) return;
  SlotReels& reels = themes::ReelsOf(reelControl.Get());
  reels.Spin();
  whellsData_ = demowhells.empty() ? WhellsData{} : demowhells[static_cast<size_t>(_currentDemoIndex)];
  // The designer spins repeat in a cycle: with three entries the index runs 0, 1, 2, 0.
  if (!demowhells.empty()) _currentDemoIndex = (_currentDemoIndex + 1) % static_cast<int32_t>(demowhells.size());
  WinNumber = themes::DesignerWin(engine::Decimal(1), whellsData_);
  currentOdd_ = engine::Decimal::FromDouble(whellsData_.Odd);
  // The win enters the run's total when the spin starts; ShowResult only announces it, so it must
  // not be added again there.
  _totalWinInFG += WinNumber;
  if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->SetDemoData(whellsData_);
  reels.SetWhellData(whellsData_);
  spinning_ = true;
  if (isAuto) themes::Later(*this, autoDelayTime, [this] { StopFreeSpin(); });
}

void JTWFreeGameProcessLayout::StopFreeSpin() { themes::ReelsOf(reelControl.Get()).StopSpin(); }

void JTWFreeGameProcessLayout::ShowResult(const std::string&, const engine::Boxed&) {
  // The flag is cleared by the first result event, so a further one without a new spin does
  // nothing.
  if (!spinning_) return;
  spinning_ = false;
  SlotReels& reels = themes::ReelsOf(reelControl.Get());
  const float lineShow = reels.ShowLineEffect();
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::ShowAwardIcon, TriggerType::Trigger, "",
                            engine::Boxed(whellsData_));
  reels.ShowAwardEffect();
  engine::log::Info("WinNum:{}", WinNumber.ToString());
  // Waits for the line display plus one second, shortened by the time scale: a display of 2 s at
  // scale 1.5 gives 3 / 1.5 = 2 s.
  themes::Later(*this, (lineShow + 1) / themes::TimeScale(), [this] {
    const std::string win = WinNumber.ToString();
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWin, TriggerType::Trigger, win);
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger, win);
    const std::vector<int32_t> panel = whellsData_.whell;
    // A spin without odds goes straight to the fight; a winning one leaves 2.2 s for its award
    // first. The panel is captured by value, so the delayed call does not depend on whellsData_.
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

// Records each anchor's position under its cell index, then moves the fire frames onto those
// cells. An empty anchor leaves a gap in the map, for which CellPosition returns a zero vector.
// The local z is reset after the world position is set, because setting the position would
// overwrite it.
void JTWFreeGameProcessLayout::InitMappingPosition() {
  _iconPositions.clear();
  for (size_t i = 0; i < _positionsTransform.size(); ++i)
    if (engine::GameObject* anchor = _positionsTransform[i].Get())
      _iconPositions[static_cast<int32_t>(i)] = anchor->transform().Position();
  for (size_t i = 0; i < _fireFrames.size(); ++i) {
    engine::GameObject* frame = _fireFrames[i].Get();
    if (!frame) continue;
    frame->transform().SetPosition(CellPosition(static_cast<int32_t>(i)));
    frame->transform().localPosition.z = 0;
  }
}

engine::Vec3 JTWFreeGameProcessLayout::CellPosition(int32_t index) const {
  auto it = _iconPositions.find(index);
  return it == _iconPositions.end() ? engine::Vec3{} : it->second;
}

// Cube marks a hero cell and Circle a monster cell; any other state turns both frames off, so a
// cell never shows the two together. The range check protects _frameState, and the frame lists may
// be shorter than 15.
void JTWFreeGameProcessLayout::UpdateSingleFrame(int32_t index, FrameType type) {
  if (index < 0 || index >= 15) return;
  _frameState[index] = type;
  const size_t i = static_cast<size_t>(index);
  if (i < _fireFrames.size())
    if (engine::GameObject* hero = _fireFrames[i].Get()) hero->SetActive(type == FrameType::Cube);
  if (i < _fireCircleFrames.size())
    if (engine::GameObject* monster = _fireCircleFrames[i].Get()) monster->SetActive(type == FrameType::Circle);
}

void JTWFreeGameProcessLayout::UpdateFrameState() {
  for (int32_t i = 0; i < 15; ++i) UpdateSingleFrame(i, _frameState[i]);
}

// Sorts the panel into two queues: icons 2 to 5 are monsters, icon 1 is a hero and the rest are
// ignored. Cells are visited in the order of kOrderByReel, which becomes the order in which
// HitProcess plays them. The first step runs at once; later ones come from Update.
void JTWFreeGameProcessLayout::StartHitGame(const std::vector<int32_t>& panelIcons) {
  if (ended_) return;
  if (auto* control = dynamic_cast<SlotReelControl*>(&themes::ReelsOf(reelControl.Get()))) control->ResetWhell();
  _monstersOnPanel.clear();
  _gokuOnPanel.clear();
  for (int32_t cell : kOrderByReel) {
    if (static_cast<size_t>(cell) >= panelIcons.size()) continue;
    const int32_t icon = panelIcons[static_cast<size_t>(cell)];
    if (icon >= 2 && icon <= 5) {
      _monstersOnPanel.push_back({cell, icon});
      _frameState[cell] = FrameType::Circle;
    } else if (icon == 1) {
      _gokuOnPanel.push_back({cell, 1});
      _frameState[cell] = FrameType::Cube;
    } else {
      _frameState[cell] = FrameType::None;
    }
  }
  if (_gokuOnPanel.empty()) {
    // Monsters without a hero do nothing: the next spin at once.
    _monstersOnPanel.clear();
    StartFreeGame();
    return;
  }
  UpdateFrameState();
  if (engine::GameObject* frame = _slotPanelFrame.Get()) frame->SetActive(true);
  TriggerManager::Broadcast(slot_events::kSlot006_003, TriggerType::Trigger);
  HitProcess();
}

// Sets a wall-clock time in milliseconds, so the pace of the fight does not follow the game's time
// scale. Update acts on it only while _allowHit is set.
void JTWFreeGameProcessLayout::NextStepAfter(double milliseconds) {
  _invokeTime = engine::Clock().WallMillis() + static_cast<int64_t>(milliseconds);
}

void JTWFreeGameProcessLayout::Update() {
  if (_allowHit && !ended_ && engine::Clock().WallMillis() > _invokeTime) HitProcess();
}

// Plays one step per call: all monsters first, then the heroes, then the end of the fight. Two
// monsters and one hero take four calls: monster, monster, strike, end. Because the monsters are
// in place before the first strike, a panel can lose the game even though it holds a hero.
void JTWFreeGameProcessLayout::HitProcess() {
  if (ended_) return;
  if (!_monstersOnPanel.empty()) {
    _allowHit = true;
    const IconInfoPair monster = _monstersOnPanel.front();
    _monstersOnPanel.pop_front();
    if (JTWFGLineGroup* pile = PileOf(monster.IconID)) pile->AddElement(CellPosition(monster.PanelPositionIndex));
    const int32_t cell = monster.PanelPositionIndex;
    themes::Later(*this, 0.5f, [this, cell] { UpdateSingleFrame(cell, FrameType::None); });
    // Both tests are needed: CheckFGGameFinish returns true only for a loss, but it also clears
    // _allowHit when no monster is counted. After either, no further step is timed and the rest of
    // the queue stays unplayed.
    if (!CheckFGGameFinish() && _allowHit) NextStepAfter(_monsterEnqueneMillisecond);
    return;
  }
  if (_gokuOnPanel.empty()) {
    // Cleared before the next spin is scheduled, as FreeSpin refuses to start while a fight is on.
    _allowHit = false;
    TriggerManager::Broadcast(TriggerIDCollection::SlotJTW::FGHitGameEnd, TriggerType::Trigger);
    TriggerManager::Broadcast(slot_events::kSlot006_002, TriggerType::Trigger);
    if (engine::GameObject* frame = _slotPanelFrame.Get()) frame->SetActive(false);
    themes::Later(*this, DelayAfterVSEnd, [this] { StartFreeGame(); });
    return;
  }
  _allowHit = true;
  const IconInfoPair hero = _gokuOnPanel.front();
  _gokuOnPanel.pop_front();
  UpdateSingleFrame(hero.PanelPositionIndex, FrameType::None);
  JTWFGGukoElement* guko = _guko.Get();
  if (!guko) {
    // No hero on show: the strike hits at once.
    TriggerManager::Broadcast(slot_events::kSlot006_012, TriggerType::Trigger);
    TriggerManager::Broadcast(slot_events::kSlot006_013, TriggerType::Trigger);
    engine::Decimal money;
    Strike(money);
    ReportStrike(money);
  } else {
    // The hero's animation may call back after this layout is destroyed or the game has ended; the
    // strike then must not touch the piles or the total.
    auto alive = std::weak_ptr<const void>(ProcessLayoutBase::Watch());
    guko->StartHit(CellPosition(hero.PanelPositionIndex), [this, alive] {
      if (alive.expired() || ended_) return;
      engine::Decimal money;
      Strike(money);
      // Reported once the strike has hit, so the amount is never shown before it is known.
      ReportStrike(money);
    });
  }
  // Timed from the start of the strike, not from its callback, so _gukoHitMillisecond alone sets
  // the gap before the next step.
  NextStepAfter(_gukoHitMillisecond);
}

void JTWFreeGameProcessLayout::Strike(engine::Decimal& money) {
  // The strike takes the highest pile that holds monsters.
  for (int32_t icon : {5, 4, 3, 2}) {
    JTWFGLineGroup* pile = PileOf(icon);
    if (!pile || pile->Count <= 0) continue;
    // The money has to be read before RemoveElements sets Count to 0. Only one pile is struck per
    // hero: with monsters in piles 4 and 2, pile 4 pays and pile 2 stays. If all piles are empty,
    // the amount stays as the caller passed it.
    money = engine::Decimal::FromFloat(pile->GetCurrentMoney());
    pile->RemoveElements();
    break;
  }
  _totalWinInFG += money;
}

// The amount is captured by value because the caller's variable is gone when the delay ends. Only
// the announced text is cut to whole units; _totalWinInFG keeps the fraction.
void JTWFreeGameProcessLayout::ReportStrike(const engine::Decimal& money) {
  themes::Later(*this, DelayAfterVSEnd, [money] {
    const std::string text = money.Truncate().ToString();
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWin, TriggerType::Trigger, text);
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger, text);
  });
}

// Counts the monsters across all four piles. With a _loseCount of 10, piles of 4, 3, 2 and 1 lose
// the game. Clearing _allowHit stops Update from playing further steps while the closing scene
// runs: the hero's defeat at 2.5 s, then GameEnd at 3.2 s.
bool JTWFreeGameProcessLayout::CheckFGGameFinish() {
  const int32_t n = Monsters();
  if (n >= _loseCount) {
    _allowHit = false;
    themes::Later(*this, 2.5f, [this] {
      if (JTWFGGukoElement* guko = _guko.Get()) guko->Lose();
    });
    TriggerManager::Broadcast(slot_events::kSlot006_017, TriggerType::Trigger);
    themes::Later(*this, 3.2f, [this] { GameEnd(); });
    return true;
  }
  if (n == 0) {
    _allowHit = false;
    TriggerManager::Broadcast(slot_events::kSlot006_016, TriggerType::Trigger);
    themes::Later(*this, 2.2f, [this] { GameEnd(); });
  }
  return false;
}

void JTWFreeGameProcessLayout::GameEnd() {
  if (ended_) return;
  ended_ = true;
  // Drops the spins still owed, so the next Execute counts as a new run and not as a retrigger.
  themes::FreeGameCount() = 0;
  if (engine::GameObject* panel = _slotEndPanel.Get()) panel->SetActive(true);
  engine::log::Info("JTW free game total: {}", _totalWinInFG.ToString());
  if (TextScrollNumber* number = _endNumber.Get())
    number->ScrollNumber(_totalWinInFG.Truncate(), engine::Decimal::FromDouble(2.5), true, true, true);
  TriggerManager::Broadcast(slot_events::kSlot006_018, TriggerType::Trigger);
}

// Closes the run from the end button, and only after GameEnd or SettleMent has set ended_. GameEnd
// relies on this press to continue the chain, whereas SettleMent also closes by itself after 5 s.
void JTWFreeGameProcessLayout::OnProcessEnd() {
  if (!ended_) return;
  themes::SetSpinButtonShown(true);
  // The closing broadcasts come from the shared host a second later: they outlive the layout.
  DelayDoFunc::DelayInvoke(1, [] {
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::CollectCoin, TriggerType::Trigger);
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameFreeGame::FinalHighPayFinish, TriggerType::Trigger);
    TriggerManager::Broadcast(slot_events::kSlot006_001, TriggerType::Trigger);
  });
  // The flow has no way out of its free-spin states but "FreeGameEnd": without it the machine
  // would never spin again after the end panel.
  if (themes::FlowInState("FreeSpin") || themes::FlowInState("FreeResult")) themes::FlowTrigger("FreeGameEnd");
  // Taken out of the member first, so the continuation does not depend on this layout while it
  // runs; the layout is destroyed last.
  std::function<void()> finish = std::move(_onFinish);
  if (finish) finish();
  engine::Destroy(&gameObject());
}

// The regular ending, called by AutoFreeSpin when no free games remain. Setting ended_ here keeps
// a pending StartFreeGame or strike from adding to the total while the panel rolls it up.
void JTWFreeGameProcessLayout::SettleMent() {
  if (ended_) return;
  ended_ = true;
  if (engine::GameObject* panel = _slotEndPanel.Get()) panel->SetActive(true);
  engine::log::Info("TotalWin{}", _totalWinInFG.ToString());
  if (TextScrollNumber* number = _endNumber.Get())
    number->ScrollNumber(_totalWinInFG, engine::Decimal(1), true, true, true);
  themes::Later(*this, 5, [this] {
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::FreeGameFinish, TriggerType::Trigger);
    themes::FlowTrigger("FreeGameEnd");
    themes::SetSpinButtonShown(true);
    std::function<void()> finish = std::move(_onFinish);
    if (finish) finish();
    engine::Destroy(&gameObject());
  });
}
