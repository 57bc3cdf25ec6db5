/*
 * Runs a wheel of cards that step along a row of points, with a centre point marking the chosen
 * card. Init picks a random centre card, lays cards on all points but the last and prepares the
 * speeds; ScrollToIndex then sets the wheel moving and Update drives Move. Each time a card
 * reaches its next point, all cards advance one point, the one on the last point returns to the
 * pool and a new one enters at point 0. _centerIndex is the shared state that ties data to points,
 * so it has to change before the entering card is filled. In continuous mode the wheel stops once
 * the time limit has passed and the wanted card is in the centre.
 */
#include "slot/themes/jtw/stack_option.h"

#include <cmath>
#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/ui/sprite.h"
#include "framework/events/trigger_manager.h"
#include "slot/slot_events.h"
#include "slot/themes/common/theme_support.h"

void OptionLayoutData::ReadFields(engine::Fields& f) {
  f.Read("Image", Image);
  f.Read("Text", Text);
  f.Read("Title", Title);
  f.Read("TitleSprite", TitleSprite);
  f.Read("Money", Money);
  f.Read("CurrentPositionIndex", CurrentPositionIndex);
}

void OptionPositionData::ReadFields(engine::Fields& f) {
  f.Read("PointTransform", PointTransform);
  f.Read("Scale", Scale);
  f.Read("PointType", PointType);
  f.Read("UILayerIndex", UILayerIndex);
}

// ---- StackOption ----

void StackOption::ReadFields(engine::Fields& fields) {
  fields.Read("_img", _img);
  fields.Read("_text", _text);
}

// Clears the movement state before a card is reused. SetOption does not reset CurrentMoveDistance,
// so a pooled card relies on this to start its next trip from zero.
void StackOption::Init() {
  DataIndex = 0;
  PointIndex = 0;
  Speed = {};
  TotalDistanceToNextPoint = 0;
  CurrentMoveDistance = 0;
  ScaleSpeed = {};
}

void StackOption::UpdateLayout(const OptionLayoutData& layoutData) {
  if (_img) _img->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(layoutData.Image));
  if (_text) {
    // An empty text hides the label's whole object instead of showing a blank label.
    _text->gameObject().SetActive(!layoutData.Text.empty());
    _text->SetText(layoutData.Text);
  }
}

// ---- StackOptionManager ----

void StackOptionManager::ReadFields(engine::Fields& fields) {
  fields.Read("_root", _root);
  fields.Read("_poolRoot", _poolRoot);
  fields.Read("_optionPrefab", _optionPrefab);
  fields.Read("_points", _points);
  fields.Read("_switchDuration", _switchDuration);
  fields.Read("_continous", _continous);
  fields.Read("_spinLimit", _spinLimit);
  fields.Read("_delayAfterScroll", _delayAfterScroll);
  fields.Read("_mask", _mask);
  fields.Read("_maskRoot", _maskRoot);
  fields.Read("_maskOpenDelay", _maskOpenDelay);
}

// An index out of range or a point without a transform yields the origin.
engine::Vec3 StackOptionManager::PointPosition(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= _points.size()) return {};
  const engine::GameObject* point = _points[static_cast<size_t>(index)].PointTransform.Get();
  return point ? point->transform().Position() : engine::Vec3{};
}

// Needs at least one card and two points, since a movement runs from one point to the next. The
// order matters: the layout derives each card from the centre chosen by InitPosition.
void StackOptionManager::Init(std::vector<OptionLayoutData> datas) {
  _datas = std::move(datas);
  if (_datas.empty() || _points.size() < 2) {
    engine::log::Warning("[StackOptionManager] {} cards on {} points: the wheel cannot turn", _datas.size(),
                         _points.size());
    return;
  }
  InitPosition();
  InitLayout();
  InitSpeedFromPoint();
}

void StackOptionManager::InitPosition() {
  _centerIndex = engine::Random::Range(0, static_cast<int32_t>(_datas.size()));
  engine::log::Info("中心:{}", _centerIndex);
  // If several points are marked as centre, the last one wins; with none marked,
  // _centerPositionIndex keeps its earlier value.
  for (size_t k = 0; k < _points.size(); ++k)
    if (_points[k].PointType == OptionPositionType::Center) _centerPositionIndex = static_cast<int32_t>(k);
}

void StackOptionManager::InitLayout() {
  const int32_t n = static_cast<int32_t>(_points.size());
  if (StackOption* centre = GetOptionObject()) SetOption(*centre, _centerIndex, _centerPositionIndex);
  // The last point stays empty: it is only the exit, where a card is taken off the wheel as it
  // arrives.
  for (int32_t k = 0; k <= n - 2; ++k) {
    if (k == _centerPositionIndex) continue;
    if (StackOption* card = GetOptionObject()) SetOption(*card, GetDataIndexOnPosition(k), k);
  }
  ReorderLayer();
}

// Prepares the speed and scale change for leaving each point, so that each hop takes
// _switchDuration whatever its length. That duration must not be zero. The last point has no
// successor and gets zero speeds.
void StackOptionManager::InitSpeedFromPoint() {
  const int32_t n = static_cast<int32_t>(_points.size());
  for (int32_t k = 0; k <= n - 2; ++k) {
    const engine::Vec3 a = _points[static_cast<size_t>(k)].Scale, b = _points[static_cast<size_t>(k + 1)].Scale;
    _speedFromPoint[k] = (PointPosition(k + 1) - PointPosition(k)) / _switchDuration;
    _scaleSpeedFromPoint[k] = engine::Vec3{b.x - a.x, b.y - a.y, 0} / _switchDuration;
  }
  _speedFromPoint[n - 1] = {};
  _scaleSpeedFromPoint[n - 1] = {};
}

// Data indices rise along with the points around the centre and wrap at the ends. With 8 cards,
// centre card 2 and centre point 3, point 0 gives 2 + 0 - 3 = -1, which wraps to 7. A single wrap
// is enough as long as no point is further from the centre point than there are cards.
int32_t StackOptionManager::GetDataIndexOnPosition(int32_t positionIndex) const {
  const int32_t count = static_cast<int32_t>(_datas.size());
  const int32_t p = _centerIndex + positionIndex - _centerPositionIndex;
  if (p < 0) return p + count;
  if (p >= count) return p - count;
  return p;
}

// Takes a card from the pool, skipping handles whose object is gone, and instantiates the template
// only when none is left. The card is entered in _optionInUse here, so callers only have to place
// it. Returns null if the template has no StackOption.
StackOption* StackOptionManager::GetOptionObject() {
  StackOption* card = nullptr;
  while (!_pool.empty() && !card) {
    card = _pool.front().Get();
    _pool.erase(_pool.begin());
  }
  engine::Transform* root = _root ? &_root->transform() : &transform();
  if (!card) {
    engine::GameObject* made = _optionPrefab ? engine::Instantiate(_optionPrefab, root, false) : nullptr;
    card = made ? made->GetComponent<StackOption>() : nullptr;
    if (!card) {
      engine::log::Warning("[StackOptionManager] the card template has no StackOption");
      if (made) engine::Destroy(made);
      return nullptr;
    }
  }
  _optionInUse.emplace_back(card);
  card->gameObject().SetActive(true);
  card->transform().SetParent(root, false);
  return card;
}

// Expects a valid pointIndex, whose scale is read directly. A dataIndex outside the list leaves
// the card's previous picture and text in place.
void StackOptionManager::SetOption(StackOption& opt, int32_t dataIndex, int32_t pointIndex) {
  opt.transform().SetPosition(PointPosition(pointIndex));
  opt.PointIndex = pointIndex;
  opt.gameObject().SetName("Data" + std::to_string(dataIndex));
  opt.transform().localScale = _points[static_cast<size_t>(pointIndex)].Scale;
  opt.DataIndex = dataIndex;
  if (dataIndex >= 0 && static_cast<size_t>(dataIndex) < _datas.size())
    opt.UpdateLayout(_datas[static_cast<size_t>(dataIndex)]);
}

void StackOptionManager::ReorderLayer() {
  StackOption* front = nullptr;
  for (const auto& card : _optionInUse) {
    if (!card || card->PointIndex < 0 || static_cast<size_t>(card->PointIndex) >= _points.size()) continue;
    card->transform().SetSiblingIndex(_points[static_cast<size_t>(card->PointIndex)].UILayerIndex);
    if (card->PointIndex == _centerPositionIndex) front = card.Get();
  }
  // The centre card is raised last, because setting the other cards' sibling indices can shift it.
  // OpenMask also builds on it being the last child.
  if (front) front->transform().SetAsLastSibling();
}

// Removes the card from _optionInUse, so it must not be called while iterating over that list
// itself.
void StackOptionManager::BackToPool(StackOption* option) {
  option->gameObject().SetActive(false);
  std::erase_if(_optionInUse, [option](const engine::Handle<StackOption>& h) { return h.Get() == option; });
  option->Init();
  if (_poolRoot) option->transform().SetParent(&_poolRoot->transform(), false);
  _pool.emplace_back(option);
}

// Counts down although cards move to higher points: the card arriving in the centre comes from the
// point before it, which holds the preceding data index. From 0 it wraps to the last card.
void StackOptionManager::AddCenterIndex() {
  if (--_centerIndex < 0) _centerIndex = static_cast<int32_t>(_datas.size()) - 1;
}

// Refuses a new scroll while one is moving or its finish is still pending; onFinish is then not
// kept. In continuous mode targetIndex must be an existing card index, because the wheel stops
// only when _centerIndex equals it.
bool StackOptionManager::ScrollToIndex(int32_t targetIndex, std::function<void()> onFinish) {
  if (busy_ || _allowMoving || _datas.empty() || _points.size() < 2) return false;
  busy_ = _continous;  // a step-mode wheel never finishes a scroll
  _onScrollFinish = std::move(onFinish);
  _spinTime = 0;
  _resultDataIndex = targetIndex;
  CloseMask();
  InitMoveCycle();
  TriggerManager::Broadcast(slot_events::kSlot006_007, TriggerType::Trigger);
  return true;
}

// With a _maskRoot set, the mask also leaves the cards' parent, so that it takes no place among
// the siblings that ReorderLayer arranges.
void StackOptionManager::CloseMask() {
  if (!_mask) return;
  _mask->SetActive(false);
  if (_maskRoot) _mask->transform().SetParent(&_maskRoot->transform(), false);
}

// Waits at least a moment even when no delay is set, which lets Move finish entering and
// reordering the cards first.
void StackOptionManager::OpenMask() {
  const float delay = _maskOpenDelay > 0 ? _maskOpenDelay : 0.03f;
  themes::Later(*this, delay, [this] {
    if (!_mask) return;
    engine::Transform* root = _root ? &_root->transform() : &transform();
    _mask->transform().SetParent(root, false);
    // Counted after the mask has joined the parent. With 5 cards and the mask there are 6
    // children, so the mask goes to index 4, directly behind the centre card at 5 and in front of
    // the others.
    _mask->transform().SetSiblingIndex(std::max(root->ChildCount() - 2, 0));
    _mask->SetActive(true);
  });
}

// Aims each card at its next point from the current point positions. CurrentMoveDistance is left
// alone, so calling this in the middle of a hop keeps the progress made.
void StackOptionManager::InitMoveCycle() {
  const int32_t n = static_cast<int32_t>(_points.size());
  for (const auto& card : _optionInUse) {
    if (!card) continue;
    const int32_t p = card->PointIndex;
    if (p < 0 || p + 1 >= n) continue;
    const engine::Vec3 from = PointPosition(p), to = PointPosition(p + 1);
    card->Speed = (to - from) / _switchDuration;
    card->TotalDistanceToNextPoint = (to - from).Length();
    card->ScaleSpeed =
        (_points[static_cast<size_t>(p + 1)].Scale - _points[static_cast<size_t>(p)].Scale) / _switchDuration;
  }
  _allowMoving = true;
}

void StackOptionManager::EndScroll() {
  _allowMoving = false;
  themes::Later(*this, _delayAfterScroll, [this] {
    // The wheel is released and the callback moved out before it is called, so the callback may
    // start the next scroll and store a new finish of its own.
    busy_ = false;
    std::function<void()> finish = std::move(_onScrollFinish);
    _onScrollFinish = nullptr;
    if (finish) finish();
  });
}

void StackOptionManager::Update() {
  if (_allowMoving) Move();
}

// Moves the cards by one frame and, once any card reaches its next point, turns the whole wheel by
// one point together.
void StackOptionManager::Move() {
  const float dt = engine::Time::deltaTime;
  const int32_t n = static_cast<int32_t>(_points.size());
  bool cycleEnd = false;
  float remainder = 0;
  for (const auto& card : _optionInUse) {
    if (!card) continue;
    const engine::Vec3 step = card->Speed * dt;
    const float stepLength = step.Length();
    // An arriving card is not moved here, since the loop further down places it. The overshoot is
    // kept as time: with 95 of 100 units done and a step of 8 at 400 units per second, 3 units are
    // left over, or 0.0075 seconds.
    if (card->TotalDistanceToNextPoint <= card->CurrentMoveDistance + stepLength) {
      cycleEnd = true;
      const float speed = card->Speed.Length();
      remainder = speed > 0 ? (card->CurrentMoveDistance + stepLength - card->TotalDistanceToNextPoint) / speed : 0;
      continue;
    }
    card->transform().SetPosition(card->transform().Position() + step);
    card->CurrentMoveDistance += stepLength;
    card->transform().localScale = card->transform().localScale + card->ScaleSpeed * dt;
  }
  _spinTime += dt;
  if (!cycleEnd) {
    if (_continous) InitMoveCycle();
    return;
  }
  AddCenterIndex();
  // The time limit is only a minimum, checked when a hop ends. With 8 cards, centre 2 and target
  // 5, the centre still runs through 1, 0, 7 and 6 before it stops.
  const bool stop = _continous && _spinTime >= _spinLimit && _centerIndex == _resultDataIndex;
  // Every card in use advances exactly one point, those leaving through the last point included.
  const std::vector<engine::Handle<StackOption>> cards = _optionInUse;
  // Iterates over the copy, because BackToPool erases from _optionInUse.
  for (const auto& handle : cards) {
    StackOption* card = handle.Get();
    if (!card) continue;
    const int32_t next = card->PointIndex + 1;
    if (next >= n) continue;
    // A wheel that comes to rest puts its cards exactly on their points and drops the overshoot.
    if (stop || !_continous) {
      card->transform().SetPosition(PointPosition(next));
      card->transform().localScale = _points[static_cast<size_t>(next)].Scale;
      card->CurrentMoveDistance = 0;
    } else if (next != n - 1) {
      // A running wheel carries the leftover time into the next hop to avoid a jerk at each point:
      // 0.0075 seconds at 400 units per second start the card 3 units past the point, with those 3
      // already counted as covered.
      card->Speed = _speedFromPoint[next];
      const engine::Vec3 ahead = card->Speed * remainder;
      card->transform().SetPosition(PointPosition(next) + ahead);
      card->CurrentMoveDistance = ahead.Length();
      card->TotalDistanceToNextPoint = (PointPosition(next + 1) - PointPosition(next)).Length();
      card->ScaleSpeed = _scaleSpeedFromPoint[next];
      card->transform().localScale = _points[static_cast<size_t>(next)].Scale + card->ScaleSpeed * remainder;
    }
    card->PointIndex = next;
    card->gameObject().SetName("Data" + std::to_string(card->DataIndex));
    if (next == n - 1) BackToPool(card);
  }
  if (stop) {
    engine::log::Info("結束");
    OpenMask();
    EndScroll();
    TriggerManager::Broadcast(slot_events::kSlot006_008, TriggerType::Trigger);
  }
  // Runs after AddCenterIndex, so point 0 gets the data that belongs before its new neighbour:
  // with 8 cards, centre point 3 and the centre gone from 2 to 1, that is card 6, following card
  // 7. The card just pooled can be reused at once.
  if (StackOption* entering = GetOptionObject()) SetOption(*entering, GetDataIndexOnPosition(0), 0);
  _allowMoving = _continous && !stop;
  ReorderLayer();
  // Returning here matters, because InitMoveCycle sets _allowMoving and would set a stopped wheel
  // moving again.
  if (stop) return;
  if (_continous) InitMoveCycle();
}
