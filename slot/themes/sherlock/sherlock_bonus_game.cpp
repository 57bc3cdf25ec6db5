/*
 * Runs a timed search for hidden items, with the layout as the hub between the clickable items and
 * the pictures in the bar. SetImage leads after a delay to OpenBG, which creates the items; they
 * register themselves through AddItem, and InitQuestion then shuffles and deals them. A click goes
 * from the item through ClickCheck to the bar pictures, and a matching picture later has itself
 * pooled, shifts its followers and asks for a refill. The bar list, the pool and the Next links
 * describe the same pictures, so they must change together. Running out of time and emptying the
 * bar both end in EndGame.
 */
#include "slot/themes/sherlock/sherlock_bonus_game.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/ui/sprite.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/themes/common/theme_support.h"

namespace {

// The refill slot at the end of the bar.
constexpr int32_t kLastSlot = 4;

double Now() { return engine::Time::realtimeSinceStartup; }

// An object without a rect gives its local x and y instead, so a slot marker of either kind can
// serve as a target.
engine::Vec2 Anchored(engine::GameObject& o) {
  if (const engine::RectData* rect = o.transform().RectOrNull()) return rect->anchoredPosition;
  return {o.transform().localPosition.x, o.transform().localPosition.y};
}

}  // namespace

void SherlockBGScene::ReadFields(engine::Fields& f) {
  f.Read("Background", Background);
  f.Read("Items", Items);
}

// ---- items ----

void SherlockBGItem::ReadFields(engine::Fields& fields) {
  fields.Read("_id", _id);
  fields.Read("_anim", _anim);
  fields.Read("_sprites", _sprites);
  fields.Read("_images", _images);
  fields.Read("_triggerSeconds", _triggerSeconds);
}

// Climbs the parents to the nearest layout and registers there. With no layout above, the item is
// not queued and OnClick ignores it.
void SherlockBGItem::Start() {
  for (engine::Transform* t = gameObject().transform().Parent(); t && !_handler; t = t->Parent())
    _handler = t->gameObject().GetComponent<SherlockBonusGameProcessLayout>();
  if (_handler) _handler->AddItem(this);
  // Two or more looks give a random pick, a single one is used as it is, and an empty list leaves
  // _currentSprite unchanged. The name is kept because the bar picture's Init reads it, so the bar
  // shows the same look as the scene.
  if (!_sprites.empty())
    _currentSprite =
        _sprites.size() >= 2
            ? _sprites[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(_sprites.size())))]
            : _sprites.front();
  auto sprite = engine::ui::SpriteAtlasLibrary::FindSprite(_currentSprite);
  for (auto& image : _images)
    if (image) image->SetSprite(sprite);
}

void SherlockBGItem::OnClick() {
  if (found_ || !_handler) return;
  if (!_handler->ClickCheck(_id)) {
    if (_anim) _anim->SetTrigger("Wrong");
    return;
  }
  // Set before the delay, so further clicks during the animation do nothing. A wrong click leaves
  // it false: the same item may be asked for later.
  found_ = true;
  if (_anim) _anim->SetTrigger("Trigger");
  themes::Later(*this, _triggerSeconds, [this] { ANIM_Destroy(); });
}

void SherlockBGItem::ANIM_Destroy() { engine::Destroy(&gameObject()); }

// ---- bar pictures ----

void SherlockBGBottomIcon::ReadFields(engine::Fields& fields) {
  fields.Read("_anim", _anim);
  fields.Read("_img", _img);
  fields.Read("_positions", _positions);
  fields.Read("_hidePosition", _hidePosition);
  fields.Read("_lerpValue", _lerpValue);
  fields.Read("_triggerSeconds", _triggerSeconds);
}

// Sets identity and look only; GetIcon has already placed the picture and cleared its link.
void SherlockBGBottomIcon::Init(SherlockBonusGameProcessLayout* handler, int32_t orderIndex,
                                const SherlockBGItem& item) {
  _handler = handler;
  _itemIndex = item.ID();
  _orderIndex = orderIndex;
  // Pictures are reused from the pool. With the flag left over from an earlier find, OnItemClick
  // would ignore this one.
  leaving_ = false;
  if (_img) _img->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(item.CurrentSprite()));
}

// ClickCheck calls this on the whole bar, so each picture compares the ID itself. The flag keeps a
// second click on the same ID from scheduling a second departure.
void SherlockBGBottomIcon::OnItemClick(int32_t itemIndex) {
  if (itemIndex != _itemIndex || leaving_) return;
  leaving_ = true;
  if (_anim) _anim->SetTrigger("Trigger");
  themes::Later(*this, _triggerSeconds, [this] { ANIM_OnTriggerOver(); });
}

void SherlockBGBottomIcon::TriggerCreateAnim() {
  if (_anim) _anim->SetTrigger("Create");
}

// Takes the picture out of the bar, then closes the gap, then refills. From slot 1 of a full bar,
// the pictures in slots 2, 3 and 4 move to 1, 2 and 3, and the new one appears in slot 4.
void SherlockBGBottomIcon::ANIM_OnTriggerOver() {
  if (!_handler) return;
  SherlockBonusGameProcessLayout* handler = _handler;
  if (_hidePosition) transform().SetPosition(_hidePosition->transform().Position());
  // The followers are gathered before the refill. Afterwards the new picture would be at the end
  // of the chain and would be shifted out of the last slot too, and this very object may already
  // have been reused with its link cleared.
  std::vector<SherlockBGBottomIcon*> after;
  for (SherlockBGBottomIcon* n = Next(); n; n = n->Next()) after.push_back(n);
  handler->ReturnIconToPool(this);
  for (SherlockBGBottomIcon* n : after) n->MoveLeft();
  handler->GetSingleQuestion(kLastSlot);
}

// The slot number drops even when no slide follows, so it keeps step with the picture's place in
// the bar.
void SherlockBGBottomIcon::MoveLeft() {
  --_orderIndex;
  if (_orderIndex < 0 || static_cast<size_t>(_orderIndex) >= _positions.size()) return;
  // When two pictures to the left leave in quick succession, the second slide replaces the first;
  // otherwise both would pull towards different slots.
  if (move_) StopCoroutine(move_);
  move_ = StartCoroutine(IMoveTo(_positions[static_cast<size_t>(_orderIndex)]));
}

// Covers a fixed share of the remaining distance each frame and snaps to the goal once 5% or less
// of the starting distance is left. With 100 units and a share of 0.5 the rest shrinks to 50, 25,
// 12.5, 6.25 and 3.125, and the next frame snaps. A start already on the goal ends at the first
// check.
engine::Routine SherlockBGBottomIcon::IMoveTo(engine::Handle<engine::GameObject> rect) {
  if (!rect || !transform().IsRect()) co_return;
  engine::RectData* self = &transform().Rect();
  const engine::Vec2 goal = Anchored(*rect);
  const float start = (goal - self->anchoredPosition).Length();
  const float t = std::clamp(_lerpValue, 0.f, 1.f);
  while (true) {
    co_await engine::EndOfFrame{};
    const engine::Vec2 left = goal - self->anchoredPosition;
    if (left.Length() <= start * 0.05f) break;
    self->anchoredPosition = self->anchoredPosition + left * t;
  }
  self->anchoredPosition = goal;
}

// ---- the layout ----

void SherlockBonusGameProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("_menu", _menu);
  fields.Read("_findingBGObjectRoot", _findingBGObjectRoot);
  fields.Read("_mask", _mask);
  fields.Read("_bgImg", _bgImg);
  fields.Read("_sceneObjs", _sceneObjs);
  fields.Read("_anim", _anim);
  fields.Read("_openDelay", _openDelay);
  fields.Read("_introSeconds", _introSeconds);
  fields.Read("_questionCount", _questionCount);
  fields.Read("_bottomPos", _bottomPos);
  fields.Read("_iconPrefab", _iconPrefab);
  fields.Read("_bottomGroup", _bottomGroup);
  fields.Read("_iconRoot", _iconRoot);
  fields.Read("_timeCountDown", _timeCountDown);
  fields.Read("_resultMoney", _resultMoney);
  fields.Read("_scrollNum", _scrollNum);
  fields.Read("_endGamePanel", _endGamePanel);
}

void SherlockBonusGameProcessLayout::Init() {
  if (_menu) _menu->SetActive(true);
  if (_findingBGObjectRoot) _findingBGObjectRoot->SetActive(false);
  if (_bgImg) _bgImg->gameObject().SetActive(false);
  if (_bottomGroup) _bottomGroup->SetActive(false);
}

void SherlockBonusGameProcessLayout::Start() { Init(); }

// Play begins with SetImage, not here. The finish callback is not kept, because EndGame reports
// the end to the session.
void SherlockBonusGameProcessLayout::Execute(std::shared_ptr<const BetResultData>, std::function<void()>) {
  themes::FeatureLog("BG Object Execute");
}

void SherlockBonusGameProcessLayout::SetImage(int32_t index) {
  if (opened_) return;  // one scene per bonus
  opened_ = true;
  if (_anim) _anim->SetTrigger("Trigger");
  // Kept in a member because OpenBG reads it only after the delay.
  _targetIndex = index;
  themes::Later(*this, _openDelay, [this] { OpenBG(); });
}

// With an unknown scene or no item template the bar still opens, but InitQuestion then finds
// nothing to deal and ends the game.
void SherlockBonusGameProcessLayout::OpenBG() {
  if (_menu) _menu->SetActive(false);
  if (_targetIndex >= 0 && static_cast<size_t>(_targetIndex) < _sceneObjs.size()) {
    const SherlockBGScene& scene = _sceneObjs[static_cast<size_t>(_targetIndex)];
    if (_bgImg) _bgImg->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(scene.Background));
    if (scene.Items && _findingBGObjectRoot)
      if (engine::GameObject* items = engine::Instantiate(scene.Items, &_findingBGObjectRoot->transform(), false))
        items->transform().localPosition = {0, 0, 0};
  } else {
    engine::log::Warning("[SherlockBonus] scene {} has no entry: nothing to find", _targetIndex);
  }
  if (_findingBGObjectRoot) _findingBGObjectRoot->SetActive(true);
  if (_bgImg) _bgImg->gameObject().SetActive(true);
  if (_bottomGroup) _bottomGroup->SetActive(true);
  // The items register on their first frame; the questions are dealt once they have.
  StartCoroutine([](SherlockBonusGameProcessLayout* self) -> engine::Routine {
    // The layout comes in as a parameter, not as a capture: parameters are copied into the
    // coroutine's frame, while the temporary lambda and its captures are gone once
    // StartCoroutine's statement ends. Dealing before the items' Start would find an empty queue
    // and end the game at once.
    co_await engine::NextFrame{};
    co_await engine::EndOfFrame{};
    self->InitQuestion();
  }(this));
  themes::Later(*this, _introSeconds, [this] { CloseMask(); });
}

// Starts the clock once. If the game ended during the intro, for want of items, no countdown
// begins.
void SherlockBonusGameProcessLayout::CloseMask() {
  if (_isEndGame || _targetTime >= 0) return;
  _targetTime = Now() + kSearchSeconds;
  if (_mask) _mask->SetActive(false);
}

void SherlockBonusGameProcessLayout::AddItem(SherlockBGItem* item) { _items.emplace_back(item); }

bool SherlockBonusGameProcessLayout::ClickCheck(int32_t ID) {
  if (std::find(_correctItemIDs.begin(), _correctItemIDs.end(), ID) == _correctItemIDs.end()) return false;
  // The loop walks a copy, so a picture leaving or joining the bar during the calls cannot
  // invalidate the iteration.
  const auto bar = _bottomIcon;
  for (const auto& icon : bar)
    if (icon) icon->OnItemClick(ID);
  return true;
}

void SherlockBonusGameProcessLayout::InitQuestion() {
  _usedItems.clear();
  // Random swaps mix the queue, and dealing from its front then gives a random order without
  // repeats. Picking the same index twice is harmless, and a single item needs no mixing.
  if (_items.size() > 1)
    for (int i = 0; i < 50; ++i) {
      const auto a = static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(_items.size())));
      const auto b = static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(_items.size())));
      std::swap(_items[a], _items[b]);
    }
  for (int32_t k = 0; k < _questionCount; ++k) GetSingleQuestion(k);
  // Covers a _questionCount of zero, where the loop never reaches the check inside
  // GetSingleQuestion.
  if (_bottomIcon.empty()) EndGame();
}

// First drops dead handles from the front: items may share an ID, so one can be found and
// destroyed while still queued. When the queue is empty nothing is dealt, the bar shrinks with
// each find, and the last departure ends the game.
void SherlockBonusGameProcessLayout::GetSingleQuestion(int32_t slot) {
  while (!_items.empty() && !_items.front()) _items.erase(_items.begin());
  if (!_items.empty() && slot >= 0 && static_cast<size_t>(slot) < _bottomPos.size()) {
    SherlockBGItem* item = _items.front().Get();
    _items.erase(_items.begin());
    _usedItems.emplace_back(item);
    if (SherlockBGBottomIcon* icon = GetIcon(_bottomPos[static_cast<size_t>(slot)].Get())) {
      icon->Init(this, slot, *item);
      _correctItemIDs.push_back(item->ID());
      // The picture to its left in the bar points to it.
      // (the bar list keeps the bar's left-to-right order: closing up keeps it, refills append).
      if (slot > 0 && _bottomIcon.size() >= 2)
        if (SherlockBGBottomIcon* left = _bottomIcon[_bottomIcon.size() - 2].Get()) left->SetNext(icon);
    }
  }
  if (_bottomIcon.empty()) EndGame();
}

// Hands out a pooled picture, making one only when the pool is empty, and appends it to the bar
// list. GetSingleQuestion relies on that append when it takes the second-to-last entry as the left
// neighbour.
SherlockBGBottomIcon* SherlockBonusGameProcessLayout::GetIcon(engine::GameObject* target) {
  if (_iconPool.empty()) {
    engine::GameObject* made =
        _iconPrefab ? engine::Instantiate(_iconPrefab, _iconRoot ? &_iconRoot->transform() : &transform(), false)
                    : nullptr;
    SherlockBGBottomIcon* icon = made ? made->GetComponent<SherlockBGBottomIcon>() : nullptr;
    if (!icon) {
      engine::log::Warning("[SherlockBonus] the bar picture template has no SherlockBGBottomIcon");
      if (made) engine::Destroy(made);
      return nullptr;
    }
    made->transform().localPosition = {0, 0, 0};
    made->SetActive(false);
    _iconPool.emplace_back(icon);
  }
  SherlockBGBottomIcon* icon = _iconPool.front().Get();
  _iconPool.erase(_iconPool.begin());
  // ReturnIconToPool leaves the picture's own link in place, so it is cleared here before reuse.
  icon->SetNext(nullptr);
  if (target) {
    if (icon->transform().IsRect()) icon->transform().Rect().anchoredPosition = Anchored(*target);
    else icon->transform().SetPosition(target->transform().Position());
  }
  icon->gameObject().SetActive(true);
  icon->TriggerCreateAnim();
  _bottomIcon.emplace_back(icon);
  return icon;
}

// Bridges the links before removal: in a chain A, B, C, taking out B makes A point to C. The link
// must still be intact at this point, since it supplies the new neighbour.
void SherlockBonusGameProcessLayout::ReturnIconToPool(SherlockBGBottomIcon* icon) {
  for (const auto& other : _bottomIcon)
    if (other && other->Next() == icon) other->SetNext(icon->Next());
  std::erase_if(_bottomIcon, [icon](const engine::Handle<SherlockBGBottomIcon>& h) { return h.Get() == icon; });
  _iconPool.emplace_back(icon);
  icon->gameObject().SetActive(false);
}

void SherlockBonusGameProcessLayout::Update() {
  if (_targetTime < 0 || _isEndGame) return;
  if (_targetTime < Now()) {
    // Pins the end to the present so that the last text drawn is 00:00.
    _targetTime = Now();
    UpdateTimeUI();
    EndGame();
    return;
  }
  UpdateTimeUI();
}

// Whole seconds are rounded down, so 29.4 s left shows 00:29 and 75 s would show 01:15. The floor
// at zero matters at time-out, when the clock may have passed _targetTime by a fraction.
void SherlockBonusGameProcessLayout::UpdateTimeUI() {
  const int left = static_cast<int>(std::max(0.0, std::floor(_targetTime - Now())));
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", left / 60, left % 60);
  if (_timeCountDown) _timeCountDown->SetText(text);
}

// Reached from the clock and from each deal that leaves the bar empty; the flag makes the later
// calls return, so the prize is reported once.
void SherlockBonusGameProcessLayout::EndGame() {
  if (_isEndGame) return;
  engine::log::Info(">>>>BG END");
  _isEndGame = true;
  if (_endGamePanel) _endGamePanel->SetActive(true);
  // Within this class only ReadFields sets _resultMoney, so the number of finds does not alter the
  // prize.
  const engine::Decimal prize(_resultMoney);
  if (_scrollNum) _scrollNum->ScrollNumber(prize, engine::Decimal::FromDouble(2.5), false, true, true);
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger,
                            std::to_string(_resultMoney));
  // The session is told before the layout is destroyed. Without a session the layout still goes.
  themes::Later(*this, 5, [this, prize] {
    if (SlotGameManager* session = SlotGameManager::Instance()) session->OnBonusGameFinish(prize);
    engine::Destroy(&gameObject());
  });
}
