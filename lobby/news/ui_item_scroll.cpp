/*
 * Runs a banner carousel: it requests the advert list, builds one page and one mark per advert,
 * and slides the content to the chosen page. Mark taps arrive over the event bus, while the timer
 * and swipes call Navigation directly; all of them pass a page index as text and end in GoTo,
 * which starts the MoveTo coroutine. pageIndex changes as soon as a move starts, but the marks
 * follow only on arrival. The automatic timer is a second coroutine, stopped when a drag begins
 * and started anew shortly after it ends.
 */
#include "lobby/news/ui_item_scroll.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "engine/log.h"
#include "engine/smooth_damp.h"
#include "engine/time.h"
#include "engine/ui/selectable.h"
#include "framework/events/delay_do.h"
#include "framework/events/event_sources.h"
#include "framework/events/trigger_manager.h"
#include "framework/ui/ui_fields.h"
#include "lobby/news/lobby_event_data.h"
#include "net/helpers/ad_socket_helper.h"
#include "net/socket_helper_collector.h"

namespace {

// A move ends once the content is this close to its target (layout units).
constexpr float kArrival = 4.f;
// Smooth time of a page change, in seconds.
constexpr float kSmoothTime = 0.2f;
// Wait after a swipe before the automatic page change starts again, in seconds.
constexpr float kRestartDelay = 0.1f;

// A page index written as decimal text, or -1 when the text is not one.
int32_t ParseIndex(const std::string& s) {
  int32_t value = -1;
  const char* end = s.data() + s.size();
  auto [at, ec] = std::from_chars(s.data(), end, value);
  // The whole text must be a number: "2" gives 2, while "2x", " 2", an empty string and a value
  // too large for 32 bits give -1. "-3" parses as -3, so callers still need their own range check.
  if (ec != std::errc() || at != end || s.empty()) return -1;
  return value;
}

float Distance(engine::Vec3 a, engine::Vec3 b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void ItemData::ReadFields(engine::Fields& fields) {
  fields.Read("IconID", IconID);
  fields.Read("Icon_SA_ID", Icon_SA_ID);
  ReadSpriteField(fields, "IconSprite", IconSprite);
}

// Takes the list by value, so the caller's list keeps its order. SortIDs 2, 1, 2 for A, B, C come
// back as B, A, C.
std::vector<lbyproto::AdItem> UIItemScroll::SortAdverts(std::vector<lbyproto::AdItem> list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const lbyproto::AdItem& a, const lbyproto::AdItem& b) { return a.sortid() < b.sortid(); });
  return list;
}

// ---- lifecycle ----------------------------------------------------------------------------

void UIItemScroll::OnEnable() {
  // The event name is read at this moment; a later change to eventName reaches this connection
  // only when the component is enabled again.
  navigation_ = TriggerManager::Connect(eventName, TriggerCallBack::Bind(this, &UIItemScroll::Navigation), {});
}

void UIItemScroll::OnDisable() { navigation_.Reset(); }

void UIItemScroll::Start() {
  GetServer();
  // If scrollView is not set, scrollRect is not filled in here. GoTo then skips StopMovement and
  // ScrollPosition reports 0.
  if (engine::GameObject* view = scrollView.Get()) scrollRect = view->GetComponent<engine::ui::ScrollRect>();
}

void UIItemScroll::GetServer() {
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  net::ADSocketHelper* ads = helpers ? helpers->ADHelper.Get() : nullptr;
  if (ads == nullptr) {
    engine::log::Warning("[UIItemScroll] no advert helper: the carousel stays empty");
    return;
  }
  ads->Send_DataRequest(lbyproto::AD_LIST, net::ADSocketHelper::AdCallback::Bind(this, &UIItemScroll::OnAdList));
}

// ---- building the pages ---------------------------------------------------------------------

engine::GameObject* UIItemScroll::AddPage(const std::shared_ptr<const engine::ui::Sprite>& picture) {
  engine::GameObject* pageTemplate = separateObj.Get();
  engine::ui::Image* markTemplate = itemMarkObj.Get();
  engine::GameObject* parent = content.Get();
  // All three are checked before anything is created, so a missing one leaves no half-built page
  // behind.
  if (pageTemplate == nullptr || markTemplate == nullptr || parent == nullptr) {
    engine::log::Error("[UIItemScroll] {}: the page template, the mark template or the content is not set", name());
    return nullptr;
  }
  engine::GameObject* page = engine::Instantiate(*pageTemplate, &parent->transform(), false);
  if (page == nullptr) return nullptr;
  // Numbered names give every page and mark its own object path.
  const std::string number = std::to_string(separateObjects.size());
  page->SetName(pageTemplate->Name() + number);
  page->SetActive(true);
  separateObjects.emplace_back(page);
  // Without a picture the page keeps the image of the template.
  if (picture)
    if (auto* image = page->GetComponent<engine::ui::Image>()) image->SetSprite(picture);
  engine::GameObject* markParent = marks.Get();
  engine::GameObject* mark =
      engine::Instantiate(markTemplate->gameObject(), markParent ? &markParent->transform() : nullptr, false);
  if (mark != nullptr) {
    mark->SetName(markTemplate->gameObject().Name() + number);
    mark->SetActive(true);
    itemMark.emplace_back(mark->GetComponent<engine::ui::Image>());
  }
  return page;
}

void UIItemScroll::OnAdList(int showSeconds, const std::vector<lbyproto::AdItem>& list) {
  // Both Start and OnCompleted send the request, so two replies can arrive; building again would
  // append a second set of pages. The flag is set even for an empty list.
  if (built_) {
    engine::log::Info("[UIItemScroll] the advert list came again; the pages stay as they are");
    return;
  }
  built_ = true;
  duration = static_cast<float>(showSeconds);
  std::string shown;
  for (const lbyproto::AdItem& ad : SortAdverts(list)) {
    auto item = std::find_if(separateIcon.begin(), separateIcon.end(),
                             [&](const ItemData& d) { return d.IconID == ad.icon(); });
    // An advert whose icon matches no designer entry still gets a page and its click action, only
    // without a picture of its own. If several entries share an IconID, the first one wins.
    engine::GameObject* page = AddPage(item != separateIcon.end() ? item->IconSprite : nullptr);
    if (page == nullptr) break;
    if (auto* button = page->GetComponent<engine::ui::Button>()) {
      // Copied out because the click comes long after the sorted temporary list, and ad with it,
      // is gone.
      const int32_t action = ad.action();
      const std::string param = ad.actionparam();
      button->onClick.AddListener(
          engine::Callback<>::Bound(this, [action, param] { LobbyAdvertAction::Run(action, param); }));
    }
    if (!shown.empty()) shown += ", ";
    shown += ad.icon() + " (SortID " + std::to_string(ad.sortid()) + ", action " + std::to_string(ad.action()) + ")";
  }
  // Runs after the loop, once all marks exist, since it counts them and gives each its index.
  WireMarks();
  RefreshMarks();
  engine::log::Info("[UIItemScroll] advert list shown: {} pages, {} s each: {}", separateObjects.size(), showSeconds,
                    shown);
  if (autoScroll) StartAutoScroll();
}

void UIItemScroll::TestItemMark() {
  for (const ItemData& d : separateIcon)
    if (AddPage(d.IconSprite) == nullptr) break;
  WireMarks();
  RefreshMarks();
  // duration is still 0 unless an advert reply has set it, and in that case this call only logs a
  // warning.
  if (autoScroll) StartAutoScroll();
}

void UIItemScroll::OnCompleted(const std::shared_ptr<engine::ui::SpriteAtlas>& atlas) {
  if (atlas)
    for (ItemData& d : separateIcon)
      if (auto sprite = atlas->GetSprite(d.Icon_SA_ID)) d.IconSprite = std::move(sprite);
  GetServer();
}

void UIItemScroll::WireMarks() {
  // The swipe code uses this count as its upper limit.
  pageCount = static_cast<int32_t>(itemMark.size());
  for (int32_t i = 0; i < pageCount; ++i) {
    engine::ui::Image* mark = itemMark[static_cast<size_t>(i)].Get();
    if (mark == nullptr) continue;
    auto* trigger = mark->gameObject().AddComponent<ButtonToTrigger>();
    GameTriggerData data;
    data.EventId = eventName;
    data.TriggerType = TriggerType::Trigger;
    // Tapping the third mark sends "2" on eventName, which Navigation parses back into page index
    // 2.
    data.Parameter = std::to_string(i);
    trigger->Triggers = {std::move(data)};
  }
}

void UIItemScroll::RefreshMarks() {
  for (size_t i = 0; i < itemMark.size(); ++i)
    if (engine::ui::Image* mark = itemMark[i].Get())
      mark->SetSprite(static_cast<int32_t>(i) == pageIndex ? selectSprite : oriSprite);
}

// ---- page changes ---------------------------------------------------------------------------

void UIItemScroll::Navigation(const std::string& s, const engine::Boxed&) {
  if (separateObjects.empty()) return;
  const int32_t index = ParseIndex(s);
  // Guards the unchecked indexing in GoTo, and catches both the -1 of unreadable text and parsed
  // negative numbers.
  if (index < 0 || index >= static_cast<int32_t>(separateObjects.size())) {
    engine::log::Warning("[UIItemScroll] no page \"{}\" to go to", s);
    return;
  }
  GoTo(index);
}

void UIItemScroll::GoTo(int32_t index) {
  // Only one coroutine may move the content; two would pull it towards different targets.
  if (move_.Running()) StopCoroutine(move_);
  move_ = {};
  engine::GameObject* page = separateObjects[static_cast<size_t>(index)].Get();
  engine::GameObject* first = separateObjects.front().Get();
  engine::GameObject* moved = content.Get();
  if (page == nullptr || first == nullptr || moved == nullptr) return;
  pageIndex = index;
  // The release speed of a swipe would carry the content away from the page it settles on.
  if (engine::ui::ScrollRect* view = scrollRect.Get()) view->StopMovement();
  // The content moves opposite to the page's offset from the first page. With pages at x = 0, 600
  // and 1200, page 2 gives -1200, which brings it to where page 0 was.
  const float x = -(page->transform().Rect().anchoredPosition.x - first->transform().Rect().anchoredPosition.x);
  move_ = StartCoroutine(MoveTo({x, moved->transform().localPosition.y, 0.f}));
}

engine::Routine UIItemScroll::MoveTo(engine::Vec3 target) {
  // Lives across the frames of this move, as SmoothDamp needs its velocity from one step to the
  // next; a new move starts from zero.
  engine::Vec3 velocity{};
  for (;;) {
    engine::GameObject* moved = content.Get();
    if (moved == nullptr) co_return;
    engine::Transform& t = moved->transform();
    // The content stays where this test ends the move, up to 4 units off, with no final snap. The
    // negated form also ends the loop if the distance is not a number.
    if (!(Distance(t.localPosition, target) > kArrival)) break;
    t.localPosition = engine::SmoothDamp(t.localPosition, target, velocity, kSmoothTime);
    co_await engine::EndOfFrame{};
  }
  RefreshMarks();
  move_ = {};
}

void UIItemScroll::DoAutoScroll() {
  const auto count = static_cast<int32_t>(separateObjects.size());
  if (count == 0) return;
  // With 4 pages, page 2 is followed by 3, and page 3 by 0.
  const int32_t next = pageIndex + 1 >= count ? 0 : pageIndex + 1;
  Navigation(std::to_string(next), {});
}

void UIItemScroll::StartAutoScroll() {
  // Makes a repeated start harmless: the old loop ends first, so two timers never turn pages
  // together, and the wait begins afresh.
  CancelAutoScroll();
  if (!(duration > 0.f)) {
    engine::log::Warning("[UIItemScroll] {}: no automatic page change with a period of {} s", name(), duration);
    return;
  }
  auto_ = StartCoroutine(AutoScrollLoop(duration));
}

void UIItemScroll::CancelAutoScroll() {
  if (auto_.Running()) StopCoroutine(auto_);
  auto_ = {};
}

engine::Routine UIItemScroll::AutoScrollLoop(float period) {
  for (;;) {
    // The wait comes first, so the current page stays for a full period before the first change.
    // The loop has no exit of its own and runs until it is stopped; period is a copy, so a new
    // duration takes effect only after a restart.
    co_await engine::WaitForSeconds{period};
    DoAutoScroll();
  }
}

// ---- swipes ---------------------------------------------------------------------------------

float UIItemScroll::ScrollPosition() {
  engine::ui::ScrollRect* view = scrollRect.Get();
  return view ? view->horizontalNormalizedPosition() : 0.f;
}

void UIItemScroll::OnBeginDrag(engine::ui::PointerEventData&) {
  CancelAutoScroll();
  isDrag = true;
  beginDragPos = ScrollPosition();
}

void UIItemScroll::OnEndDrag(engine::ui::PointerEventData&) {
  isDrag = false;
  endDragPos = ScrollPosition();
  const float delta = endDragPos - beginDragPos;
  if (delta > 0) {
    // Moves one page however long the swipe was: from 0.25 to 0.40 on page 1 of 4 goes to page 2.
    // On the last page no navigation follows.
    if (pageIndex + 1 < pageCount) Navigation(std::to_string(pageIndex + 1), {});
  } else if (pageIndex - 1 >= 0) {
    Navigation(std::to_string(pageIndex - 1), {});
  }
  // The handle, not a raw pointer, is captured because the carousel may be destroyed during the
  // delay. With a duration of 5 s the next automatic change comes about 5.1 s after the release.
  DelayDoFunc::DelayInvoke(kRestartDelay, [self = engine::Handle<UIItemScroll>(this)] {
    UIItemScroll* carousel = self.Get();
    // A drag that began meanwhile keeps the automatic change off until it ends.
    if (carousel == nullptr || !carousel->autoScroll || carousel->isDrag) return;
    carousel->StartAutoScroll();
  });
}

// scrollRect and duration are not read here: Start looks up the first, and the advert reply
// supplies the second.
void UIItemScroll::ReadFields(engine::Fields& fields) {
  fields.Read("scrollView", scrollView);
  fields.Read("content", content);
  fields.Read("marks", marks);
  fields.Read("separateIcon", separateIcon);
  fields.Read("separateObj", separateObj);
  fields.Read("itemMarkObj", itemMarkObj);
  ReadSpriteField(fields, "oriSprite", oriSprite);
  ReadSpriteField(fields, "selectSprite", selectSprite);
  fields.Read("eventName", eventName);
  fields.Read("autoScroll", autoScroll);
}
