/*
 * Moves one reel by sliding its transform down past a stack of column objects, and brings it to
 * rest on the landing group. Init checks the layout and sets ready_, without which Rolling and
 * RollStop refuse. Rolling starts the loop, Update feeds each frame's time to Step, and RollStop
 * switches to the landing, which runs through Land, Overshoot and Back to FinishLanding. phase_
 * and _targetY carry the motion between frames. The landing symbols have to be in the image groups
 * before RollStop, which derives the stop kind from them.
 */
#include "slot/reels/slot_reel.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/bet_ladder.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/reels/slot_reel_manager.h"
#include "slot/session/slot_logos.h"
#include "slot/slot_events.h"

namespace {
constexpr float kSnap = 0.05f;
// A frame's worth of motion never walks more group steps than this (a guard against a broken
// group height; Init refuses heights at or below the snap distance).
constexpr int kMaxStepsPerFrame = 64;
}  // namespace

void SlotReel::ReadFields(engine::Fields& fields) {
  fields.Read("_gridHight", _gridHight);
  fields.Read("_speed", _speed);
  fields.Read("_damping", _damping);
  fields.Read("_dampingSpeed", _dampingSpeed);
  fields.Read("_resiliency", _resiliency);
  fields.Read("_rewardIndex", _rewardIndex);
  fields.Read("_endTargetIndex", _endTargetIndex);
  fields.Read("_useCustomReelData", _useCustomReelData);
  fields.Read("_lockScale", _lockScale);
  fields.Read("_isFinalReel", _isFinalReel);
  fields.Read("_columnObject", _columnObject);
}

void SlotReel::Awake() {
  _tempSpeed = _speed;
  ResetReelStopEvent();
}

void SlotReel::ResetReelStopEvent() {
  // PlayStopCue indexes this list with the value of _reelKind, so its order has to follow the
  // ReelKind enumerators.
  _stopReelEventID = {"slot_stop_N",        "slot_stop_Wild", "slot_stop_Scatter_1", "slot_stop_Bonus",
                      "slot_stop_FreeGame", "slot_stop_ANY",  "slot_stop_Special"};
}

bool SlotReel::Init(const ReelLayoutData& data, int32_t reelID, bool isFinalReel) {
  // Cleared first, so a reel whose new layout is refused cannot spin on its old one.
  ready_ = false;
  if (_useCustomReelData) {
    _tempSpeed = _speed;
  } else {
    _gridHight = data.GridHight;
    _speed = _tempSpeed = data.Speed;
    _damping = data.Damping;
    _dampingSpeed = data.DampingSpeed;
    _resiliency = data.Resiliency;
    _isFinalReel = isFinalReel;
  }
  ReelID = reelID;
  const int32_t groups = static_cast<int32_t>(_imageGroup.size());
  if (groups == 0 || _imageGroup.front().Count() == 0) {
    engine::log::Error("SlotReel {} on {}: no column groups; the reel cannot spin", reelID, gameObject().Name());
    return false;
  }
  if (_endTargetIndex < 1 || _endTargetIndex >= groups || _rewardIndex < 0 || _rewardIndex >= groups ||
      static_cast<int32_t>(_columnObject.size()) != groups) {
    engine::log::Error("SlotReel {} on {}: target group {} or reward group {} outside its {} groups", reelID,
                       gameObject().Name(), _endTargetIndex, _rewardIndex, groups);
    return false;
  }
  // The first group's cell count stands for all groups, so they must be equally long: 3 cells of
  // 170 give 510 per column.
  _columnHight = _gridHight * static_cast<float>(_imageGroup.front().Count());
  if (_columnHight <= kSnap || _speed <= 0 || _dampingSpeed <= 0 || _resiliency <= 0) {
    engine::log::Error("SlotReel {} on {}: group height {} and speeds must be positive", reelID, gameObject().Name(),
                       _columnHight);
    return false;
  }
  // These match columns stacked in index order: the last column is the highest and the first to be
  // recycled, and the first target is one column height below 0.
  _columnIndex = groups - 1;
  _targetIndex = 1;
  ready_ = true;
  return true;
}

float SlotReel::LocalY() const { return transform().localPosition.y; }

void SlotReel::SetLocalY(float y) { transform().localPosition.y = y; }

std::vector<int32_t> SlotReel::StackOrder() const {
  std::vector<std::pair<int, int32_t>> bySibling;
  for (size_t k = 0; k < _columnObject.size(); ++k)
    if (_columnObject[k])
      bySibling.emplace_back(_columnObject[k]->transform().GetSiblingIndex(), static_cast<int32_t>(k));
  std::sort(bySibling.begin(), bySibling.end());
  std::vector<int32_t> out;
  for (auto& [s, k] : bySibling) out.push_back(k);
  return out;
}

void SlotReel::LayoutColumns() {
  const std::vector<int32_t> order = StackOrder();
  const size_t n = order.size();
  // The first sibling is the highest: three columns of 510 lie at 1020, 510 and 0.
  for (size_t s = 0; s < n; ++s)
    _columnObject[static_cast<size_t>(order[s])]->transform().localPosition.y =
        static_cast<float>(n - 1 - s) * _columnHight;
}

void SlotReel::Rolling() {
  if (!ready_) {
    engine::log::Error("SlotReel {} on {}: spin refused, the reel is not initialised", ReelID, gameObject().Name());
    return;
  }
  _reelType = ReelType::Rolling;
  _tempSpeed = _speed;  // an anticipation speed of the last spin does not carry over
  _targetY = -_columnHight * static_cast<float>(_targetIndex);
  phase_ = Phase::Roll;
  Step(engine::Time::deltaTime * 60.f);
}

// Counts a reached target and, at the top of the stack, wraps the reel. With 3 columns of 510 the
// reel runs 0, -510, -1020; there the highest column drops to the bottom of the stack and the reel
// jumps back to 0, so the same column stays in view and the jump does not show.
void SlotReel::UpdateIndex() {
  ++_targetIndex;
  const int32_t groups = static_cast<int32_t>(_columnObject.size());
  if (_targetIndex != groups) return;
  if (auto& c = _columnObject[static_cast<size_t>(_columnIndex)]) c->transform().SetAsLastSibling();
  _columnIndex = _columnIndex - 1 < 0 ? groups - 1 : _columnIndex - 1;
  _targetIndex = 0;
  SetLocalY(0);
  ++_turns;
  LayoutColumns();
}

// Returns true on arrival and takes the time used out of frames: 30 units at speed 40 use 0.75 of
// a frame and leave 0.25. Within the snap distance it arrives without moving or using time. The
// speed has to be above zero, which Init checks for the configured ones.
bool SlotReel::MoveToward(float target, float speed, float& frames) {
  const float y = LocalY();
  const float dist = std::abs(target - y);
  if (dist <= kSnap) return true;
  const float reach = speed * frames;
  if (reach >= dist) {
    // Arrives within this frame; the rest of the frame's time carries on to the next move.
    SetLocalY(target);
    frames -= dist / speed;
    return true;
  }
  SetLocalY(y + (target > y ? reach : -reach));
  frames = 0;
  return false;
}

void SlotReel::Step(float frames) {
  // `frames` is this frame's time in frames at 60 a second: at 60 frames a second every move
  // takes exactly its steps of one frame each; at other rates the same distance passes in the same time.
  constexpr float kNoTime = 1e-3f;
  // At 30 frames a second, frames is 2; with speed 300 and columns of 510, the first 510 units use
  // 1.7 and the remaining 0.3 carries the reel 90 into the next column.
  for (int guard = 0; guard < kMaxStepsPerFrame; ++guard) {
    if (frames <= kNoTime || phase_ == Phase::None) return;
    switch (phase_) {
      case Phase::None: return;
      case Phase::Roll:
        if (std::abs(LocalY() - _targetY) <= kSnap) {
          UpdateIndex();
          _targetY = -_columnHight * static_cast<float>(_targetIndex);
          // True right after a wrap, when target 0 is where the reel already stands; another pass
          // picks target 1 without using time.
          if (std::abs(LocalY() - _targetY) <= kSnap) continue;
        }
        MoveToward(_targetY, _tempSpeed, frames);
        continue;
      case Phase::Land:
        // An arrival that uses up the frame exactly waits: the next frame finds the target reached
        // at no cost, then plays the cue and changes phase.
        if (MoveToward(_targetY, landSpeed_, frames) && std::abs(LocalY() - _targetY) <= kSnap && frames > kNoTime) {
          PlayStopCue();
          phase_ = Phase::Overshoot;
        }
        continue;
      case Phase::Overshoot:
        // Runs past the target by part of a cell, 34 units for height 170 and damping 0.2, before
        // Back returns to it.
        if (MoveToward(_targetY - _gridHight * _damping, _dampingSpeed, frames) && frames > kNoTime)
          phase_ = Phase::Back;
        continue;
      case Phase::Back:
        if (MoveToward(_targetY, _resiliency, frames) && frames > kNoTime) FinishLanding();
        continue;
    }
  }
}

void SlotReel::Update() {
  if (phase_ == Phase::None) return;
  Step(engine::Time::deltaTime * 60.f);
}

SlotReelControl* SlotReel::Controller() const { return gameObject().GetComponentInParent<SlotReelControl>(true); }

// Derives the stop kind from the landing group, first cell to last. _reelKind has to be Normal on
// entry, as FinishLanding leaves it, or the previous stop's kind would weigh in.
void SlotReel::ChooseKind() {
  ImageGroup* group = GetTargetImageGroupForTurns();
  if (!group) return;
  const int32_t level = BetLadder::LevelID();
  const CurrentSlotGameType mode = GameModeStack::GetGameState();
  const SlotGameConfig* config = SlotUtility::CurrentSlotConfig();
  const int32_t reels = config ? config->Reels() : 5;
  const bool pinTest =
      mode == CurrentSlotGameType::InAG || (mode == CurrentSlotGameType::InFG && SlotUtility::CurrentMachine() == 113);
  SlotReelControl* main = SlotReelControl::Main();
  std::shared_ptr<const BetResultData> result =
      SlotProcessManager::Instance() ? SlotProcessManager::Instance()->GetCurentResult() : nullptr;
  const SlotGameIconData* above = nullptr;
  for (int i = 0; i < group->Count(); ++i) {
    const int32_t s = i < static_cast<int>(group->_imageIndex.size()) ? group->_imageIndex[static_cast<size_t>(i)] : 0;
    const SlotGameIconData* d = SlotUtility::GetIconData(level, s);
    bool pinned = false;
    if (pinTest) {
      const int32_t cell = ReelID + reels * i;
      pinned = main && std::find(main->piningIndexList.begin(), main->piningIndexList.end(), cell) !=
                           main->piningIndexList.end();
      if (!pinned && result && static_cast<size_t>(cell) < result->agLogos.size() &&
          result->agLogos[static_cast<size_t>(cell)] > 0)
        TriggerManager::Broadcast(TriggerIDCollection::SlotReelController::SetPiningList, TriggerType::Trigger,
                                  std::to_string(cell));
    }
    const int32_t logo = i < static_cast<int>(group->_logos.size()) ? group->_logos[static_cast<size_t>(i)] : 0;
    if (d && logo != 1) {
      // Once a kind is set, a later cell replaces it only if its type is not Normal and ranks
      // above the type of the cell just before it; the kind already held is not compared.
      if (_reelKind == ReelKind::Normal || (i > 0 && d->Type != SlotIconType::Normal && above &&
                                            static_cast<int>(above->Type) < static_cast<int>(d->Type)))
        _reelKind = ReelKindOf(d->Type);
      // A pinned cell drops whatever the cells before it set; cells after it may set a kind again.
      if (pinned) _reelKind = ReelKind::Normal;
    } else if (pinned) {
      _reelKind = ReelKind::Normal;
    }
    above = d;
  }
}

void SlotReel::RollStop() {
  if (!ready_) {
    engine::log::Error("SlotReel {} on {}: stop refused, the reel is not initialised", ReelID, gameObject().Name());
    return;
  }
  _reelType = ReelType::RollingStop;
  // The landing starts from height 0 wherever the roll had got to, so its length is fixed: landing
  // index 2 with columns of 510 is 1020 units, 17 frames at speed 60.
  SetLocalY(0);
  _targetIndex = _endTargetIndex;
  _targetY = -_columnHight * static_cast<float>(_endTargetIndex);
  ChooseKind();
  ImageGroup* reward = _rewardIndex < static_cast<int32_t>(_imageGroup.size())
                           ? &_imageGroup[static_cast<size_t>(_rewardIndex)]
                           : nullptr;
  TriggerManager::Broadcast(slot_events::kListenSingleReel, TriggerType::Trigger, std::to_string(ReelID),
                            reward ? engine::Boxed(reward->_imageIndex) : engine::Boxed());
  // A copy, so a change of _tempSpeed during the landing has no effect on it.
  landSpeed_ = _tempSpeed;
  phase_ = Phase::Land;
  Step(engine::Time::deltaTime * 60.f);
}

void SlotReel::PlayStopCue() {
  const size_t kind = static_cast<size_t>(_reelKind);
  std::string cue = kind < _stopReelEventID.size() ? _stopReelEventID[kind] : std::string();
  if (SlotUtility::CurrentMachine() == 118 && _reelKind == ReelKind::Scatter) {
    SlotReelControl* main = SlotReelControl::Main();
    const int count = main ? main->scatterCount : 0;
    // The count sits on the main controller and is shared between reels, so the cue changes with
    // the first, second and later Scatter stops; a final reel stopping on Scatter sets it back to
    // 0.
    cue = count == 0   ? framework_events::kSlot008_006
          : count == 1 ? framework_events::kSlot008_007
                       : framework_events::kSlot008_008;
    if (main) main->scatterCount = _isFinalReel ? 0 : count + 1;
  }
  if (!cue.empty()) TriggerManager::Broadcast(cue, TriggerType::Trigger);
}

void SlotReel::FinishLanding() {
  // The state is put back before the final broadcasts, so a handler that starts the next spin at
  // once does not have its phase overwritten.
  phase_ = Phase::None;
  PanelLogoManager::OpenLogoByColumeIfAny(ReelID);
  _reelKind = ReelKind::Normal;
  _reelType = ReelType::Stop;
  _turns = 0;
  // The result is announced by the final reel alone, so that reel has to be the last to land.
  if (_isFinalReel) {
    TriggerManager::Broadcast(TriggerIDCollection::SlotReelController::ShowResult, TriggerType::Trigger);
    TriggerManager::Broadcast(TriggerIDCollection::SlotReelController::OnPinning, TriggerType::Trigger);
  }
}

ImageGroup* SlotReel::GetTargetImageGroup() {
  if (_imageGroup.empty()) return nullptr;
  // Putting each column first in turn reverses the siblings, which places column k at k column
  // heights; a reel lowered by _endTargetIndex columns then shows the landing group. _columnIndex
  // is not changed here.
  for (auto& c : _columnObject)
    if (c) c->transform().SetAsFirstSibling();
  LayoutColumns();
  return GetTargetImageGroupForTurns();
}

// A lookup that leaves the stack alone, so ChooseKind can use it without moving columns.
ImageGroup* SlotReel::GetTargetImageGroupForTurns() {
  if (_endTargetIndex < 0 || static_cast<size_t>(_endTargetIndex) >= _imageGroup.size()) return nullptr;
  return &_imageGroup[static_cast<size_t>(_endTargetIndex)];
}

void SlotReel::ResetImage() {
  for (auto& group : _imageGroup)
    for (auto& image : group._group)
      if (image) image->color = engine::Color{1, 1, 1, 1};
  for (size_t k = 0; k < _imageGroup.size(); ++k) RandomImage(static_cast<int32_t>(k));
}

void SlotReel::RandomImage(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= _imageGroup.size()) return;
  ImageGroup& group = _imageGroup[static_cast<size_t>(index)];
  SlotReelControl* control = Controller();
  const int32_t machine = SlotUtility::CurrentMachine();
  const int32_t level = BetLadder::LevelID();
  const SlotReelManager* manager = SlotReelManager::instance;
  const float w = manager ? manager->_layout.IconWidth : 170, h = manager ? manager->_layout.IconHeight : 170;
  for (int j = 0; j < group.Count(); ++j) {
    engine::ui::Image* image = group._group[static_cast<size_t>(j)].Get();
    if (!image) continue;
    int32_t symbol = 0;
    if (control && control->_gameType == CurrentSlotGameType::InAG && machine != 111) {
      const bool cash = engine::Random::Range(0, 10) >= 9;
      symbol = cash ? 16 : 15;
      if (j < static_cast<int>(group._text.size()))
        if (engine::ui::Text* label = group._text[static_cast<size_t>(j)].Get())
          label->SetText(cash ? SlotReelControl::RandomCashText(control->betMoney) : std::string());
    } else {
      // The flag is true for one cell: with landing index 2, the first cell of group 1, the group
      // next to the landing group when columns stand in index order.
      symbol = SlotUtility::GetRandomIconIDOnReel(level, ReelID, index == _endTargetIndex - 1 && j == 0);
    }
    const SlotGameIconData* icon = SlotUtility::GetIconData(level, symbol);
    image->SetSprite(SlotReelManager::SymbolSprite(icon));
    image->transform().Rect().sizeDelta = {w, h};
    // Both branches set the scale, so a cell that held a Wild loses its stretch when it gets
    // another symbol; on other machines the scale is left alone.
    if (machine == 111 && icon) {
      if (icon->Type == SlotIconType::Wild)
        image->transform().localScale = _lockScale ? engine::Vec3{1.5f, 2.5f, 0} : engine::Vec3{1, 1.6f, 0};
      else image->transform().localScale = _lockScale ? engine::Vec3{3, 3, 0} : engine::Vec3{1, 1, 0};
    }
  }
}
