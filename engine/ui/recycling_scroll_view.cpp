/*
 * Turns a scroll offset into a range of row indices, then adds, drops and reuses row objects until
 * the live list matches it. RefillCells and SetTotalCount drop the live rows, size the content,
 * set the offset and call UpdateRows, which runs again after each scroll movement and late update
 * but does nothing until one of those two has set built_. Live rows sit in a deque with
 * consecutive indices and change only at its ends; released ones wait in free_. Row callbacks run
 * in the middle of an update, and updating_ keeps them from starting a second one.
 */
#include "engine/ui/recycling_scroll_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {

// The content's rectangle in the view's space, without the view-size padding of Bounds.
bool ContentInView(Transform& content, Transform& view, Vec2& min, Vec2& max) {
  Vec3 corners[4];
  RectTransformUtility::GetWorldCorners(content, corners);
  min = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  max = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  for (const Vec3& w : corners) {
    // Converting all four corners keeps the result right for content that is rotated or scaled
    // against the view.
    Vec3 p = view.InverseTransformPoint(w);
    min = {std::min(min.x, p.x), std::min(min.y, p.y)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y)};
  }
  return true;
}

}  // namespace

// A positive rowSize wins. Otherwise the template's size delta on the scroll axis is read once and
// kept in template_extent_, where a negative value means not read yet. An extent of 0.001 or less,
// as from a template without rect data, becomes 1.
float RecyclingScrollView::RowExtent() const {
  float extent = rowSize;
  if (extent <= 0) {
    if (template_extent_ < 0) {
      float found = 0;
      const int axis = VerticalAxis() ? 1 : 0;
      if (rowTemplate) {
        if (auto doc = rowTemplate.Document(); doc && !doc->roots.empty() && doc->roots[0].rect)
          found = axis ? doc->roots[0].rect->sizeDelta.y : doc->roots[0].rect->sizeDelta.x;
      } else if (GameObject* o = rowObject.Get()) {
        if (const RectData* r = o->transform().RectOrNull()) found = axis ? r->sizeDelta.y : r->sizeDelta.x;
      }
      const_cast<RecyclingScrollView*>(this)->template_extent_ = found;
    }
    extent = template_extent_;
  }
  return extent > 1e-3f ? extent : 1.f;
}

// With the view's top at 150 and the content's top at 250, a vertical list is scrolled by 100. A
// horizontal list subtracts the other way round, because its content moves left as it scrolls on.
// Content pulled past its start gives a negative offset.
float RecyclingScrollView::ScrollOffset() const {
  GameObject* c = content.Get();
  if (!c) return 0;
  Vec2 cmin, cmax;
  ContentInView(c->transform(), ViewTransform(), cmin, cmax);
  Rect view = RectTransformUtility::GetRect(ViewTransform());
  return VerticalAxis() ? cmax.y - (view.y + view.height) : view.x - cmin.x;
}

// Shifts the content by the difference between the wanted and the measured offset. That difference
// is in view units but goes into an anchored position, so the content's parent and the view must
// share scale and direction. OnContentMoved is not called; callers run UpdateRows themselves.
void RecyclingScrollView::SetScrollOffset(float offset) {
  GameObject* c = content.Get();
  if (!c) return;
  float shift = offset - ScrollOffset();
  Vec2 pos = RectTransformUtility::AnchoredPosition(c->transform());
  if (VerticalAxis()) pos.y += shift;
  else pos.x -= shift;
  RectTransformUtility::SetAnchoredPosition(c->transform(), pos);
}

void RecyclingScrollView::SizeContent() {
  GameObject* c = content.Get();
  if (!c) return;
  const int n = std::max(0, totalCount);
  // Gaps lie between rows only: 10 rows of 50 with spacing 5 and padding 10 at both ends give 20 +
  // 500 + 45 = 565.
  float length = paddingStart + paddingEnd + static_cast<float>(n) * RowExtent() +
                 static_cast<float>(std::max(0, n - 1)) * spacing;
  RectTransformUtility::SetSizeWithCurrentAnchors(c->transform(), VerticalAxis() ? Axis::Vertical : Axis::Horizontal,
                                                  length);
}

GameObject* RecyclingScrollView::LiveRow(int position) const {
  if (position < 0 || position >= LiveCount()) return nullptr;
  return rows_[static_cast<size_t>(position)].object.Get();
}

int RecyclingScrollView::LiveIndex(int position) const {
  if (position < 0 || position >= LiveCount()) return -1;
  return rows_[static_cast<size_t>(position)].index;
}

GameObject* RecyclingScrollView::RowForIndex(int index) const {
  for (const Row& r : rows_)
    if (r.index == index) return r.object.Get();
  return nullptr;
}

GameObject* RecyclingScrollView::TakeObject() {
  while (!free_.empty()) {
    GameObject* o = free_.back().Get();
    free_.pop_back();
    // A row destroyed while it waited leaves an empty handle, which is dropped before the next one
    // is tried.
    if (o) {
      o->SetActive(true);
      return o;
    }
  }
  GameObject* c = content.Get();
  if (!c) return nullptr;
  GameObject* made = nullptr;
  if (rowTemplate) made = engine::Instantiate(rowTemplate, &c->transform(), false);
  else if (GameObject* o = rowObject.Get()) made = engine::Instantiate(*o, &c->transform(), false);
  if (!made) {
    log::Error("[RecyclingScrollView] {}: no row template to make rows from", name());
    return nullptr;
  }
  ++created_;
  made->SetActive(true);
  return made;
}

void RecyclingScrollView::ReleaseObject(GameObject* row) {
  if (!row) return;
  row->SetActive(false);
  free_.emplace_back(row);
}

void RecyclingScrollView::PlaceRow(GameObject& row, int index) {
  RectData& r = row.transform().Rect();
  const float extent = RowExtent();
  const float start = paddingStart + static_cast<float>(index) * (extent + spacing);
  if (VerticalAxis()) {
    // The row hangs from the content's top edge: with both y anchors at 1, sizeDelta.y is the
    // height itself, and an x delta of 0 means the full width. Row 3 with extent 50, spacing 5 and
    // padding 10 starts at 10 + 3 x 55 = 175, so its y is -175. Anchors and pivot come before the
    // position, which is measured from them.
    r.anchorMin = {0, 1};
    r.anchorMax = {1, 1};
    r.pivot = {0.5f, 1};
    r.sizeDelta = {0, extent};
    RectTransformUtility::SetAnchoredPosition(row.transform(), {0, -start});
  } else {
    r.anchorMin = {0, 0};
    r.anchorMax = {0, 1};
    r.pivot = {0, 0.5f};
    r.sizeDelta = {extent, 0};
    RectTransformUtility::SetAnchoredPosition(row.transform(), {start, 0});
  }
}

void RecyclingScrollView::Fill(GameObject& row, int index) {
  // provideData may destroy the row, so a handle watches it and the event fires only if it still
  // exists.
  Handle<GameObject> keep(&row);
  if (provideData) provideData(row, index);
  if (keep) onRowFilled.Invoke(nlohmann::json(index));
}

void RecyclingScrollView::NotifyAdded(GameObject& row, bool atStart) {
  GameObject* c = content.Get();
  if (!c) return;
  for (IRecyclingRows* listener : c->GetComponents<IRecyclingRows>()) listener->OnRowAdded(row, atStart);
}

void RecyclingScrollView::NotifyRemoved(int position) {
  GameObject* c = content.Get();
  if (!c) return;
  for (IRecyclingRows* listener : c->GetComponents<IRecyclingRows>()) listener->OnRowRemoved(position);
}

void RecyclingScrollView::RemoveAll() {
  while (!rows_.empty()) {
    GameObject* o = rows_.front().object.Get();
    rows_.pop_front();
    // The row is already off the list when listeners hear of it, and it was the first one, hence
    // 0.
    NotifyRemoved(0);
    ReleaseObject(o);
  }
}

void RecyclingScrollView::UpdateRows() {
  if (!built_ || updating_ || !content) return;
  updating_ = true;
  const int n = std::max(0, totalCount);
  const float pitch = RowExtent() + spacing;
  const float extent = RowExtent();
  Rect view = RectTransformUtility::GetRect(ViewTransform());
  const float viewLength = VerticalAxis() ? view.height : view.width;
  const float offset = ScrollOffset();
  // A row is in sight when it ends after the view's start edge and starts before its far edge;
  // touching an edge is not enough. With extent 50, spacing 5, padding 10, offset 120 and a view
  // of 300, first is floor(60 / 55) + 1 = 2 and last is ceil(410 / 55) - 1 = 7.
  int first = static_cast<int>(std::floor((offset - paddingStart - extent) / pitch)) + 1;
  int last = static_cast<int>(std::ceil((offset + viewLength - paddingStart) / pitch)) - 1;
  first = std::max(first, 0);
  // An empty list gets last = -1, so the live rows all go and none is added.
  last = std::min(last, n - 1);
  // Rows that left the view.
  while (!rows_.empty() && (rows_.front().index < first || rows_.front().index > last)) {
    GameObject* o = rows_.front().object.Get();
    rows_.pop_front();
    NotifyRemoved(0);
    ReleaseObject(o);
  }
  while (!rows_.empty() && rows_.back().index > last) {
    GameObject* o = rows_.back().object.Get();
    rows_.pop_back();
    // After the pop the size equals the place the row had: dropping the last of 5 reports 4.
    NotifyRemoved(static_cast<int>(rows_.size()));
    ReleaseObject(o);
  }
  auto add = [&](int index, bool atStart) {
    GameObject* o = TakeObject();
    if (!o) return false;
    PlaceRow(*o, index);
    // The row joins the list before listeners and Fill run, so LiveRow and RowForIndex already
    // find it.
    if (atStart) rows_.push_front({index, Handle<GameObject>(o)});
    else rows_.push_back({index, Handle<GameObject>(o)});
    NotifyAdded(*o, atStart);
    Fill(*o, index);
    return true;
  };
  // The list grows outward one index at a time, which leaves no gaps. A failed add has to end its
  // loop, since the end index would not change.
  if (first <= last) {
    if (rows_.empty()) {
      for (int i = first; i <= last; ++i)
        if (!add(i, false)) break;
    } else {
      while (rows_.front().index > first)
        if (!add(rows_.front().index - 1, true)) break;
      while (rows_.back().index < last)
        if (!add(rows_.back().index + 1, false)) break;
    }
  }
  updating_ = false;
}

void RecyclingScrollView::RefillCells(int startIndex) {
  // Dropping the rows first means that even an index that stays in sight is filled again.
  RemoveAll();
  SizeContent();
  built_ = true;
  StopMovement();
  const int n = std::max(0, totalCount);
  startIndex = std::clamp(startIndex, 0, std::max(0, n - 1));
  Rect view = RectTransformUtility::GetRect(ViewTransform());
  const float viewLength = VerticalAxis() ? view.height : view.width;
  const float length = paddingStart + paddingEnd + static_cast<float>(n) * RowExtent() +
                       static_cast<float>(std::max(0, n - 1)) * spacing;
  float offset = startIndex > 0 ? paddingStart + static_cast<float>(startIndex) * (RowExtent() + spacing) : 0.f;
  // With the 565 long list above and a view of 300, startIndex 8 asks for 450 but gets 265, the
  // furthest the list can scroll.
  offset = std::clamp(offset, 0.f, std::max(0.f, length - viewLength));
  SetScrollOffset(offset);
  UpdateRows();
}

void RecyclingScrollView::RefreshCells() {
  // Fill calls out to code that may change rows_, so the loop walks a copy.
  std::vector<Row> copy(rows_.begin(), rows_.end());
  for (const Row& r : copy)
    if (GameObject* o = r.object.Get()) Fill(*o, r.index);
}

void RecyclingScrollView::ClearCells() {
  RemoveAll();
  // The count has to be 0 before SizeContent, which then leaves only the padding.
  totalCount = 0;
  SizeContent();
}

void RecyclingScrollView::SetTotalCount(int count) {
  totalCount = std::max(0, count);
  RemoveAll();
  SizeContent();
  built_ = true;
  // Keep the scroll position where it is (clamped to the new length).
  Rect view = RectTransformUtility::GetRect(ViewTransform());
  const float viewLength = VerticalAxis() ? view.height : view.width;
  const float length = paddingStart + paddingEnd + static_cast<float>(totalCount) * RowExtent() +
                       static_cast<float>(std::max(0, totalCount - 1)) * spacing;
  // Cut from 10 rows to 4, the same list is 235 long, less than a view of 300, so the offset
  // returns to 0.
  float offset = std::clamp(ScrollOffset(), 0.f, std::max(0.f, length - viewLength));
  SetScrollOffset(offset);
  UpdateRows();
}

void RecyclingScrollView::Start() {
  // Rows that code built before Start are kept.
  if (!built_ && totalCount > 0) RefillCells(0);
}

void RecyclingScrollView::LateUpdate() {
  // The base class moves the content first, so the rows fit this frame's position. The update
  // after it also catches changes no movement reported, such as a resized view.
  ScrollRect::LateUpdate();
  UpdateRows();
}

void RecyclingScrollView::OnContentMoved() { UpdateRows(); }

void RecyclingScrollView::ReadFields(Fields& f) {
  ScrollRect::ReadFields(f);
  f.Read("rowTemplate", rowTemplate);
  f.Read("rowObject", rowObject);
  f.Read("totalCount", totalCount);
  f.Read("rowSize", rowSize);
  f.Read("spacing", spacing);
  f.Read("paddingStart", paddingStart);
  f.Read("paddingEnd", paddingEnd);
  f.Read("onRowFilled", onRowFilled);
}

}  // namespace engine::ui
