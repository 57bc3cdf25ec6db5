/*
 * Turns button events, drags and swipes into short movements of UI strips, then matches pictures,
 * dots, marks or card order to where the strip ended up. The flipper and the page markers move
 * through coroutines, while the carousel and the vertical list advance in Update. A dot press
 * travels over the trigger bus to _navigation, which asks the subclass for a target and starts
 * moveToPage. That scroll leaves pageIndex alone; the check methods read it back from the
 * content's position. The carousel reorders its children after a step, so child order is part of
 * its state.
 */
#include "framework/ui/paging.h"

#include <cmath>
#include <limits>

#include "engine/animator.h"
#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/smooth_damp.h"
#include "engine/time.h"
#include "engine/ui/rect_transform.h"
#include "framework/events/event_sources.h"
#include "framework/ui/ui_fields.h"

namespace {

// Reads an array of sprite references ("Atlas/Sprite" or null per entry).
void ReadSprites(engine::Fields& f, std::string_view key, std::vector<std::shared_ptr<const engine::ui::Sprite>>& out) {
  // An absent key or a value that is not an array leaves `out` as it was. The new list replaces
  // the old one only after the whole array has been read.
  const nlohmann::json* raw = f.Raw(key);
  if (!raw) return;
  if (!raw->is_array()) {
    f.Error(key, "expected an array of sprites");
    return;
  }
  std::vector<std::shared_ptr<const engine::ui::Sprite>> sprites;
  for (size_t i = 0; i < raw->size(); ++i) {
    // ReadSpriteField looks a value up by key, so each bare array entry is first wrapped in a
    // one-key object. A null entry still takes a slot, so in ["A/x", null, "A/y"] the third sprite
    // stays at index 2.
    nlohmann::json one = nlohmann::json::object({{"s", (*raw)[i]}});
    engine::Fields item(one, f.Context());
    std::shared_ptr<const engine::ui::Sprite> s;
    ReadSpriteField(item, "s", s);
    sprites.push_back(s);
  }
  out = std::move(sprites);
}

float AnchoredX(const engine::GameObject* o) {
  // A missing object counts as standing at x = 0, so callers can pass an unresolved handle's
  // result straight in.
  if (!o) return 0;
  return engine::ui::RectTransformUtility::AnchoredPosition(const_cast<engine::GameObject*>(o)->transform()).x;
}

}  // namespace

// ---- UIFlipPage ------------------------------------------------------------------------------

void UIFlipPage::Awake() {
  // The heights are taken once and then serve as fixed goals for the movements, whatever the strip
  // does later. A missing picture leaves its height at the default 0.
  if (auto* i = _imageLeft.Get()) _pivotLeft = i->transform().Position().y;
  if (auto* i = _imageRight.Get()) _pivotRight = i->transform().Position().y;
  if (auto* i = _imageCenter.Get()) _pivotCenter = i->transform().Position().y;
}

void UIFlipPage::SetPositionY(engine::Transform& obj, float posY) {
  engine::Vec3 p = obj.Position();
  obj.SetPosition({p.x, posY, p.z});
}

void UIFlipPage::UpdateSprites(std::vector<std::shared_ptr<const engine::ui::Sprite>> spritesLCR) {
  // Pads a short list with null sprites and drops entries past the third, so indices 0, 1 and 2
  // are left, centre and right.
  spritesLCR.resize(3);
  _layoutSprite = std::move(spritesLCR);
  ResetSprites();
}

void UIFlipPage::ResetSprites() {
  // ReadFields can put in a list of another length, so the size is checked again before the
  // indexed reads.
  if (_layoutSprite.size() < 3) _layoutSprite.resize(3);
  if (auto* i = _imageLeft.Get()) i->SetSprite(_layoutSprite[0]);
  if (auto* i = _imageCenter.Get()) i->SetSprite(_layoutSprite[1]);
  if (auto* i = _imageRight.Get()) i->SetSprite(_layoutSprite[2]);
}

void UIFlipPage::Flip(bool isUp, std::function<void()> afterFliped) {
  if (_isTouching) return;  // dropped, callback included
  // A flip still under way is cut off: neither its sprite swap nor its callback will run. The
  // strip then returns to the centre height, so the new flip covers the full distance.
  if (flip_) StopCoroutine(flip_);
  SetPositionY(transform(), _pivotCenter);
  flip_ = StartCoroutine(IMove(isUp, std::move(afterFliped)));
}

void UIFlipPage::FlipUp(std::function<void()> afterFliped) { Flip(true, std::move(afterFliped)); }

void UIFlipPage::FlipDown(std::function<void()> afterFliped) { Flip(false, std::move(afterFliped)); }

engine::Routine UIFlipPage::IMove(bool isUp, std::function<void()> afterFliped) {
  const float goal = isUp ? _pivotRight : _pivotLeft;
  // Each step closes a fixed share of the remaining gap, so the pace depends on the frame rate.
  // With _moveSpeed 0.2 a gap of 100 shrinks to 80, 64, 51.2 and falls below 0.5 after 24 steps.
  // _threahold must be above 0, since a distance of 0 would still satisfy >= 0 and the loop would
  // not end.
  while (std::fabs(transform().Position().y - goal) >= _threahold) {
    float y = transform().Position().y;
    SetPositionY(transform(), y + (goal - y) * std::clamp(_moveSpeed, 0.f, 1.f));
    co_await engine::EndOfFrame{};
  }
  // The swap and the return to the centre come before the callback, so a callback may pass new
  // neighbours to UpdateSprites without having them overwritten here.
  ResetWhenMoveOver(isUp);
  if (afterFliped) afterFliped();
  flip_ = {};
}

void UIFlipPage::ResetWhenMoveOver(bool isRight) {
  SetPositionY(transform(), isRight ? _pivotRight : _pivotLeft);
  engine::ui::Image* center = _imageCenter.Get();
  // The picture that arrives at the centre comes from the side opposite the goal. With left at
  // -100, centre at 0 and right at 100, moving the strip up to 100 carries the left picture to 0,
  // so its sprite is the one to keep.
  engine::ui::Image* from = isRight ? _imageLeft.Get() : _imageRight.Get();
  // Changes the image alone. _layoutSprite keeps the earlier three, so ResetSprites would bring
  // the previous centre picture back until UpdateSprites stores a new set.
  if (center && from) center->SetSprite(from->sprite());
  SetPositionY(transform(), _pivotCenter);
}

engine::Routine UIFlipPage::IMoveToTargetY(float y, std::function<void()> afterMoved) {
  // Same approach as IMove, but without a final snap: the strip may rest up to _threahold away
  // from y unless afterMoved corrects it.
  while (std::fabs(transform().Position().y - y) >= _threahold) {
    float cur = transform().Position().y;
    SetPositionY(transform(), cur + (y - cur) * std::clamp(_moveSpeed, 0.f, 1.f));
    co_await engine::EndOfFrame{};
  }
  if (afterMoved) afterMoved();
  follow_ = {};
}

engine::Routine UIFlipPage::IMoveToCenter() { co_await IMoveToTargetY(_pivotCenter, nullptr); }

void UIFlipPage::OnStartDrag() {
  _isTouching = true;
  Refresh();
}

void UIFlipPage::OnDragReach(bool isRight) {
  // The previous follow movement is stopped first, otherwise two routines would pull the same
  // transform towards different heights.
  if (follow_) StopCoroutine(follow_);
  follow_ = StartCoroutine(IMoveToTargetY(isRight ? _pivotRight : _pivotLeft, nullptr));
}

void UIFlipPage::OnDragLeaveThreahold() {
  if (follow_) StopCoroutine(follow_);
  // The ResetPosition callback removes the small distance that IMoveToTargetY leaves on arrival.
  follow_ = StartCoroutine(IMoveToTargetY(_pivotCenter, [this] { ResetPosition(); }));
}

void UIFlipPage::OnDragFinish(UIDragRecognizer::DragState state, std::function<void()> afterFliped) {
  // A flip asked for here always runs: the touch flag is cleared first (and again at the end).
  _isTouching = false;
  // A down trigger flips to the left height and an up trigger to the right one. In the other
  // states afterFliped is dropped without being called.
  switch (state) {
    case UIDragRecognizer::DragState::DragOverTriggerDown: FlipDown(std::move(afterFliped)); break;
    case UIDragRecognizer::DragState::DragOverTriggerUp: FlipUp(std::move(afterFliped)); break;
    case UIDragRecognizer::DragState::StartDrag: OnStartDrag(); break;
    default: break;
  }
  _isTouching = false;
}

void UIFlipPage::Refresh() {
  // Stopping the routine also discards its pending sprite swap and callback, so the centre picture
  // stays as it was before the flip.
  if (flip_) StopCoroutine(flip_);
  flip_ = {};
  SetPositionY(transform(), _pivotCenter);
}

void UIFlipPage::ResetPosition() { SetPositionY(transform(), _pivotCenter); }

void UIFlipPage::ReadFields(engine::Fields& f) {
  f.Read("_imageCenter", _imageCenter);
  f.Read("_imageLeft", _imageLeft);
  f.Read("_imageRight", _imageRight);
  f.Read("_moveSpeed", _moveSpeed);
  f.Read("_threahold", _threahold);
  ReadSprites(f, "_layoutSprite", _layoutSprite);
}

// ---- page markers ----------------------------------------------------------------------------

void PageMarkerBase::OnEnable() {
  // Keeps a single connection per marker; a second one would run _navigation twice for each event.
  if (navigation_) return;
  navigation_ = TriggerManager::Connect(kNavigationEventId, TriggerCallBack::Bind(this, &PageMarkerBase::_navigation),
                                        TriggerCallBack{});
}

// Emptying the connection also lets the guard in OnEnable pass the next time the marker is
// enabled.
void PageMarkerBase::OnDisable() { navigation_.Reset(); }

bool PageMarkerBase::Scrolling() const { return scroll_.Running(); }

void PageMarkerBase::BuildDots(int count, bool resetTransform) {
  engine::GameObject* layout = pageMarkLayout.Get();
  // Dot i sends i as text, so the third dot fires "navigation" with "2". The press is not handled
  // here but comes back through the bus to _navigation.
  for (int i = 0; i < count; ++i) {
    engine::GameObject* dot = engine::Instantiate(pageMark, layout ? &layout->transform() : nullptr, false);
    if (!dot) return;  // the template is missing (logged by the loader)
    dot->transform().localPosition = {};
    if (resetTransform) {
      dot->transform().localScale = {1, 1, 1};
      dot->transform().localRotation = engine::Quat::Identity();
    }
    auto* source = dot->AddComponent<ButtonToTrigger>();
    GameTriggerData record;
    record.EventId = std::string(kNavigationEventId);
    record.TriggerType = TriggerType::Trigger;
    record.Parameter = std::to_string(i);
    source->Triggers = {record};
    // Added even when the dot has no image: the position in the list is the page number, and the
    // check methods skip empty handles.
    pageMarkList.emplace_back(dot->GetComponent<engine::ui::Image>());
  }
}

int PageMarkerBase::PageOfContent() const {
  // Avoids a division by zero when no page width is known.
  if (pageWeight == 0) return 0;
  const float x = AnchoredX(content.Get());
  // The content moves left as pages advance, so x is normally negative and fabs turns the quotient
  // into an index. With pageWeight 800, x = -1250 gives -1.56, rounds to -2 and yields page 2; x =
  // -2000 gives -2.5, which rounds to the even -2.
  return static_cast<int>(std::fabs(engine::RoundToEven(static_cast<double>(x / pageWeight))));
}

engine::Routine PageMarkerBase::moveToPage(engine::Vec3 target) {
  // The velocity lives as long as this routine, so a new scroll starts from rest even when it
  // replaces one in motion.
  engine::Vec3 velocity{};
  // The handle is resolved again for each step, so the scroll simply ends if the content
  // disappears between frames.
  while (engine::GameObject* c = content.Get()) {
    engine::Transform& t = c->transform();
    // The distance covers y and z as well as x, and the content stops within 2 units of the target
    // without snapping onto it.
    if (engine::Vec3::Distance(t.localPosition, target) <= 2.f) break;
    t.localPosition = engine::SmoothDamp(t.localPosition, target, velocity, 0.2f,
                                         std::numeric_limits<float>::infinity(), engine::Time::deltaTime);
    co_await engine::EndOfFrame{};
  }
}

void PageMarkerBase::_navigation(const std::string& s, const engine::Boxed&) {
  // Comes before parsing, so a running scroll stops even when the new index turns out to be
  // unusable.
  StopAllCoroutines();
  std::optional<int64_t> index = engine::ParseInt64(s);
  engine::Vec3 target;
  // The range check protects the narrowing to int below: "4294967296" parses as a 64-bit number
  // but would wrap to page 0.
  if (!index || *index < INT32_MIN || *index > INT32_MAX) {
    engine::log::Error("[{}] \"navigation\" needs a page index, got \"{}\"", TypeName(), s);
    return;
  }
  if (!NavigationTarget(static_cast<int>(*index), target)) return;
  if (gameObject().ActiveInHierarchy()) scroll_ = StartCoroutine(moveToPage(target));
}

void PageMarkerBase::ArrowButton(int i) {
  StopAllCoroutines();
  // Stepping past either end goes to the opposite end, whatever the step size. With 4 pages, page
  // 0 and i = -1 give -1 and so page 3; page 3 and i = 2 give 5 and so page 0. pageIndex itself
  // changes when a check method next runs.
  int j = pageIndex + i;
  if (j < 0) j = pageCount - 1;
  else if (j > pageCount - 1) j = 0;
  engine::Vec3 target{-static_cast<float>(j) * pageWeight, TargetY(), 0};
  if (gameObject().ActiveInHierarchy()) scroll_ = StartCoroutine(moveToPage(target));
}

void PageMarkerBase::ReadFields(engine::Fields& f) {
  // The page width read here stays in use for ScrollItemMark's Item mode; the PageDot mode and
  // ScrollPageMark replace it in Start.
  f.Read("scrollView", scrollView);
  f.Read("content", content);
  f.Read("pageMarkLayout", pageMarkLayout);
  f.Read("pageMark", pageMark);
  f.Read("Spacing", Spacing);
  f.Read("pageWeight", pageWeight);
}

std::optional<ScrollItemMark::Marktype> engine::EnumNames<ScrollItemMark::Marktype>::Parse(std::string_view name) {
  if (name == "PageDot") return ScrollItemMark::Marktype::PageDot;
  if (name == "Item") return ScrollItemMark::Marktype::Item;
  return std::nullopt;
}

void ScrollItemMark::Start() {
  if (marktype == Marktype::PageDot) {
    const engine::GameObject* view = scrollView.Get();
    const engine::RectData* vr = view ? view->transform().RectOrNull() : nullptr;
    // One page step is the viewport width plus the gap: a width of 800 with Spacing 20 gives 820.
    pageWeight = (vr ? vr->sizeDelta.x : 0.f) + Spacing;
    float contentWidth = content ? engine::ui::RectTransformUtility::RectSize(content->transform()).x : 0.f;
    // A partly filled last page counts as a page: content 2500 wide at 820 per page gives 3.05, so
    // 4 dots. A width of zero or less gives no pages instead of a division by zero.
    pageCount = pageWeight > 0 ? static_cast<int>(std::ceil(contentWidth / pageWeight)) : 0;
    BuildDots(pageCount, false);
    checkPageDot();
  } else {
    pageCount = static_cast<int>(separateObjects.size());
    checkItemMark();
  }
}

void ScrollItemMark::checkPageDot() {
  pageIndex = PageOfContent();
  for (size_t i = 0; i < pageMarkList.size(); ++i)
    if (engine::ui::Image* dot = pageMarkList[i].Get())
      dot->color = static_cast<int>(i) == pageIndex ? engine::Color{1, 1, 1, 1} : engine::Color{0.7f, 0.7f, 0.7f, 0.7f};
}

void ScrollItemMark::checkItemMark() {
  const float x = AnchoredX(content.Get());
  // Takes the first entry in list order whose negated x lies above the content's x, so the order
  // of separateObjects matters. With anchors at 900, 500 and 100 and the content at -600, -600 <
  // -900 fails and -600 < -500 holds, giving index 1. If no entry qualifies, pageIndex keeps its
  // value.
  for (size_t i = 0; i < separateObjects.size(); ++i) {
    if (x < -AnchoredX(separateObjects[i].Get())) {
      pageIndex = static_cast<int>(i);
      break;
    }
  }
  // Bounded by both lists, because the scene may supply fewer marks than anchors.
  for (int i = 0; i < pageCount && i < static_cast<int>(itemMark.size()); ++i) {
    engine::ui::Image* mark = itemMark[static_cast<size_t>(i)].Get();
    if (!mark) continue;
    const bool current = i == pageIndex;
    mark->transform().localScale = current ? engine::Vec3{1.2f, 1.2f, 1} : engine::Vec3{1, 1, 1};
    mark->SetSprite(current ? selectSprite : oriSprite);
  }
}

bool ScrollItemMark::NavigationTarget(int index, engine::Vec3& target) const {
  // The two modes number differently: PageDot takes a page counted from 0, while Item takes 1 for
  // separateObjects[0]. A refused item leaves `target` unset, and _navigation then starts no
  // scroll.
  switch (marktype) {
    case Marktype::PageDot: target = {-static_cast<float>(index) * pageWeight, 0, 0}; return true;
    case Marktype::Item:
      // The parameter counts items from 1.
      if (index < 1 || index > static_cast<int>(separateObjects.size())) {
        engine::log::Error("[ScrollItemMark] \"navigation\" item {} is outside 1..{}", index, separateObjects.size());
        return false;
      }
      target = {-AnchoredX(separateObjects[static_cast<size_t>(index - 1)].Get()), 0, 0};
      return true;
  }
  // Reached if marktype holds a value outside the two named modes; the scroll then goes to the
  // content's origin.
  target = {};
  return true;
}

void ScrollItemMark::ReadFields(engine::Fields& f) {
  PageMarkerBase::ReadFields(f);
  f.Read("marktype", marktype);
  f.Read("itemMark", itemMark);
  f.Read("separateObjects", separateObjects);
  ReadSpriteField(f, "oriSprite", oriSprite);
  ReadSpriteField(f, "selectSprite", selectSprite);
}

void ScrollPageMark::Start() {
  const engine::GameObject* view = scrollView.Get();
  const engine::RectData* vr = view ? view->transform().RectOrNull() : nullptr;
  pageWeight = (vr ? vr->sizeDelta.x : 0.f) + Spacing;
  // Here each child of the content is one page, so the count does not depend on the content's
  // width as it does in ScrollItemMark.
  pageCount = content ? content->ChildCount() : 0;
  BuildDots(pageCount, true);
  checkPage();
}

void ScrollPageMark::checkPage() {
  pageIndex = PageOfContent();
  // Scene data may have supplied fewer than two sprites; the gap is filled with null so that index
  // 1 is valid below.
  if (pageMarkType.size() < 2) pageMarkType.resize(2);
  for (size_t i = 0; i < pageMarkList.size(); ++i)
    if (engine::ui::Image* dot = pageMarkList[i].Get())
      dot->SetSprite(static_cast<int>(i) == pageIndex ? pageMarkType[1] : pageMarkType[0]);
}

// The bus connection stays, so the next "navigation" event can start a new scroll.
void ScrollPageMark::_navigationStop() { StopAllCoroutines(); }

// Using the content's present height as the goal keeps a scroll purely horizontal.
float ScrollPageMark::TargetY() const { return content ? content->transform().localPosition.y : 0.f; }

bool ScrollPageMark::NavigationTarget(int index, engine::Vec3& target) const {
  target = {-static_cast<float>(index) * pageWeight, TargetY(), 0};
  return true;
}

void ScrollPageMark::ReadFields(engine::Fields& f) {
  PageMarkerBase::ReadFields(f);
  ReadSprites(f, "pageMarkType", pageMarkType);
}

// ---- ScrollTools -----------------------------------------------------------------------------

namespace {

engine::GameObject* ChildOf(const engine::Handle<engine::GameObject>& strip, int index) {
  engine::GameObject* s = strip.Get();
  return s ? s->Child(index) : nullptr;
}

engine::Vec2 Anchored(engine::GameObject* o) {
  return engine::ui::RectTransformUtility::AnchoredPosition(o->transform());
}

}  // namespace

void ScrollTools::OnEnable() {
  // No step is pending after enabling, so the flag goes to the card at focusIndex itself.
  childindex = 0;
  FocusEffect();
}

void ScrollTools::Start() {
  engine::GameObject* strip = moveTarget.Get();
  if (!strip) return;
  const int n = strip->ChildCount();
  // The n copies go in front of the originals, so index n will be the first original card.
  focusIndex = n;
  start = engine::Vec3(Anchored(strip));
  if (n == 0) return;
  const engine::Vec2 first = Anchored(strip->Child(0));
  for (int k = 0; k < n; ++k) {
    // The count before the insertion is the index of the last child after it; the last pass leaves
    // 2n - 1 here.
    lastIndex = strip->ChildCount();
    // Each insertion at the front shifts the rest by one, so the fixed index n - 1 walks backwards
    // through the originals. Cards A B C become C A B C, then B C A B C, then A B C A B C, with
    // the copies placed one spacing further left each time.
    engine::GameObject* original = strip->Child(n - 1);
    engine::GameObject* copy = engine::Instantiate(*original, &strip->transform(), false);
    if (!copy) continue;
    copy->transform().SetAsFirstSibling();
    engine::ui::RectTransformUtility::SetAnchoredPosition(copy->transform(),
                                                          {first.x - static_cast<float>(k + 1) * spacing, first.y});
  }
}

void ScrollTools::FocusEffect() {
  engine::GameObject* strip = moveTarget.Get();
  if (!strip) return;
  for (int p = 0; p < strip->ChildCount(); ++p)
    if (auto* animator = strip->Child(p)->GetComponent<engine::Animator>())
      animator->SetBool("Focus", p == focusIndex - childindex);
}

void ScrollTools::OnTrigger(const std::string&, const engine::Boxed&) {
  // Requests during a step are dropped, not queued: restarting would take a half-way position as
  // the new start and lose the pending card move.
  if (isStartLerp) return;
  SetChildIndex(1, spacing);
}

void ScrollTools::UnTrigger(const std::string&, const engine::Boxed&) {
  if (isStartLerp) return;
  SetChildIndex(-1, -spacing);
}

void ScrollTools::OnPointerDown(engine::ui::PointerEventData& e) { DownPos = engine::Vec3(e.position); }

void ScrollTools::OnPointerUp(engine::ui::PointerEventData& e) {
  if (isStartLerp) return;
  // A press released at the same x counts as a step to the right.
  if (e.position.x < DownPos.x) SetChildIndex(-1, -spacing);
  else SetChildIndex(1, spacing);
}

void ScrollTools::SetChildIndex(int index, float x) {
  if (!moveTarget) return;
  childindex = index;
  SetTagetMove(x);
  // Picks the card that will wrap and the neighbour it will stand beside. Moving left sends the
  // first card behind the last one; moving right sends the last card in front of the first.
  if (index < 0) {
    childCurrent = ChildOf(moveTarget, 0);
    childTarget = ChildOf(moveTarget, lastIndex);
  } else {
    childCurrent = ChildOf(moveTarget, lastIndex);
    childTarget = ChildOf(moveTarget, 0);
  }
  if (engine::GameObject* neighbour = childTarget.Get()) {
    engine::Vec2 a = Anchored(neighbour);
    // Positions are relative to the strip, so they stay valid while it moves. For a step of 300
    // with the first card at -900, the wrapped card goes to -1200; for a step of -300 with the
    // last card at 600, it goes to 900.
    childTargetPos = {a.x - x, a.y, 0};
  }
  FocusEffect();
}

void ScrollTools::SetTagetMove(float x) {
  engine::GameObject* strip = moveTarget.Get();
  if (!strip) return;
  // Starts from the strip's current position, so the strip travels on with each step and the
  // wrapped cards keep it filled.
  start = engine::Vec3(Anchored(strip));
  target = start + engine::Vec3{x, 0, 0};
  currentTime = 0;
  isStartLerp = true;
}

void ScrollTools::Update() {
  if (!isStartLerp) return;
  engine::GameObject* strip = moveTarget.Get();
  if (!strip) {
    isStartLerp = false;
    return;
  }
  currentTime += engine::Time::deltaTime;
  // A scrollTime of zero or less finishes the step in a single frame.
  const float progress = scrollTime > 0 ? currentTime / scrollTime : 1.f;
  // Clamping makes the last frame land exactly on the target: at 0.4 of 0.3 seconds progress is
  // 1.33 but t is 1.
  const float t = std::clamp(progress, 0.f, 1.f);
  engine::ui::RectTransformUtility::SetAnchoredPosition(
      strip->transform(), {start.x + (target.x - start.x) * t, start.y + (target.y - start.y) * t});
  if (progress >= 1) {
    isStartLerp = false;
    MoveChildObj();
  }
}

void ScrollTools::MoveChildObj() {
  engine::GameObject* card = childCurrent.Get();
  if (!card) return;
  engine::ui::RectTransformUtility::SetAnchoredPosition(card->transform(), {childTargetPos.x, childTargetPos.y});
  // After the move, the card that took the focus is back at focusIndex. With six cards, a step
  // right gives 5 + 1 = 6, past lastIndex 5, so the card becomes child 0 and the new focus shifts
  // from 2 to 3. A step left gives 0 - 1 = -1, so it becomes the last child and the focus shifts
  // from 4 to 3.
  const int wanted = card->transform().GetSiblingIndex() + childindex;
  if (wanted < 0) card->transform().SetAsLastSibling();  // -1: last among its siblings
  else if (wanted < lastIndex) card->transform().SetSiblingIndex(wanted);
  else card->transform().SetSiblingIndex(0);
}

void ScrollTools::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("moveTarget", moveTarget);
  f.Read("scrollTime", scrollTime);
  f.Read("spacing", spacing);
}

// ---- ScrollManager ---------------------------------------------------------------------------

void ScrollManager::Update() {
  engine::ui::ScrollRect* s = scrollRect.Get();
  if (!s) return;
  const float position = s->verticalNormalizedPosition();
  // The clamp prevents overshooting on long frames: with smoothing 2, a frame of 0.6 seconds would
  // otherwise give 1.2.
  const float f = std::clamp(engine::Time::deltaTime * smoothing, 0.f, 1.f);
  s->SetVerticalNormalizedPosition(position + (targetPos - position) * f);
}

void ScrollManager::OnBeginDrag(engine::ui::PointerEventData&) {}

void ScrollManager::OnEndDrag(engine::ui::PointerEventData&) {
  if (engine::ui::ScrollRect* s = scrollRect.Get()) AimNearest(s->verticalNormalizedPosition());
}

void ScrollManager::AimNearest(float position) {
  // Without rest positions the previous aim stays. With the default ones, 0.7 is 0.3 from 1, 0.17
  // from 0.53 and 0.67 from 0.03, so the aim becomes 0.53.
  if (pageArray.empty()) return;
  float best = pageArray[0];
  for (float p : pageArray)
    if (std::fabs(p - position) < std::fabs(best - position)) best = p;
  targetPos = best;
}

void ScrollManager::ReadFields(engine::Fields& f) {
  f.Read("scrollRect", scrollRect);
  f.Read("smoothing", smoothing);
  f.Read("pageArray", pageArray);
}

void RegisterPagingTypes() {
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<UIFlipPage>("UIFlipPage")
      .Op("Refresh", &UIFlipPage::Refresh)
      .Op("ResetPosition", &UIFlipPage::ResetPosition)
      .Op("ResetSprites", &UIFlipPage::ResetSprites)
      .Op("OnStartDrag", &UIFlipPage::OnStartDrag)
      .Op("OnDragReach", &UIFlipPage::OnDragReach)
      .Op("OnDragLeaveThreahold", &UIFlipPage::OnDragLeaveThreahold);
  // The base has pure virtual methods and cannot be created itself; it carries the operation that
  // both markers share.
  r.RegisterBase<PageMarkerBase>("PageMarkerBase").Op("ArrowButton", &PageMarkerBase::ArrowButton);
  r.Register<ScrollItemMark>("ScrollItemMark", "PageMarkerBase")
      .Op("checkPageDot", &ScrollItemMark::checkPageDot)
      .Op("checkItemMark", &ScrollItemMark::checkItemMark);
  r.Register<ScrollPageMark>("ScrollPageMark", "PageMarkerBase")
      .Op("checkPage", &ScrollPageMark::checkPage)
      .Op("_navigationStop", &ScrollPageMark::_navigationStop);
  r.Register<ScrollTools>("ScrollTools", "TriggerListener");
  r.Register<ScrollManager>("ScrollManager");
}
