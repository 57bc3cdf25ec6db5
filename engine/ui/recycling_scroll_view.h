#pragma once
// A recycling scroll view: a scroll view over `totalCount` rows that keeps alive only the rows
// in sight (plus none beyond) and reuses the objects of rows that scrolled out for rows that
// scroll in. Rows are laid out along one axis (vertical when `vertical` is on and `horizontal`
// off, else horizontal) from the content's start edge: row i starts at padding + i x (size +
// spacing), where the size is `rowSize` or, when 0, the template's rectangle size on that axis.
//
// The content is resized to the rows' total length with its current anchors, so it grows from
// its pivot: put the pivot on the start edge (the top of a vertical list, the left of a
// horizontal one).
//
// Row objects come from `rowTemplate` (an object template) or `rowObject` (a scene object to
// clone), made under the content; a row that leaves the view is deactivated and kept for reuse.
// Each time a row object takes an index, `provideData(row, index)` fills it and the component
// event list `onRowFilled` fires with the index.
//
// Components on the content object that implement IRecyclingRows are told about every row
// that joins (at the start or the end) and every row that leaves (by its place in the live
// list), so their list of live rows stays in on-screen order.
#include <deque>
#include <functional>
#include <vector>

#include "engine/event_list.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/scene_data.h"
#include "engine/ui/scroll_rect.h"

namespace engine::ui {

/// Told by a recycling scroll view about the live rows, in on-screen order.
class IRecyclingRows {
 public:
  virtual ~IRecyclingRows() = default;
  /// A row object became live at the start (atStart) or the end of the list.
  virtual void OnRowAdded(GameObject& row, bool atStart) = 0;
  /// The live row at `position` (0 = the first) left the list.
  virtual void OnRowRemoved(int position) = 0;
};

/// A scroll view that keeps only the rows in sight alive and reuses their objects.
class RecyclingScrollView : public ScrollRect {
 public:
  /// Template of a row (or `rowObject` when empty).
  TemplateRef rowTemplate;
  /// A scene object cloned for rows when no template is set.
  Handle<GameObject> rowObject;
  /// Number of rows of the list.
  int totalCount = 0;
  /// Row extent along the scroll axis; 0: the template's size.
  float rowSize = 0;
  /// Gap between rows.
  float spacing = 0;
  /// Space before the first and after the last row.
  float paddingStart = 0, paddingEnd = 0;
  /// Fills a row object for an index (code).
  std::function<void(GameObject& row, int index)> provideData;
  /// Fired with the index each time a row object is filled.
  EventList onRowFilled;

  /// Drops every live row and builds the rows in sight with `startIndex` at the start edge.
  void RefillCells(int startIndex = 0);
  /// Fills every live row again for its index (data changed, count unchanged).
  void RefreshCells();
  /// Drops every live row and sets the count to 0.
  void ClearCells();
  /// Sets the count and rebuilds from the current position.
  void SetTotalCount(int count);

  /// Number of live rows.
  int LiveCount() const { return static_cast<int>(rows_.size()); }
  /// The object of the live row at `position` (0 = first shown), or nullptr.
  GameObject* LiveRow(int position) const;
  /// The list index of the live row at `position`, or -1.
  int LiveIndex(int position) const;
  /// The object showing list index `index`, or nullptr when it is not live.
  GameObject* RowForIndex(int index) const;
  /// How many row objects were ever made (reuse keeps this small).
  int CreatedCount() const { return created_; }
  /// The extent of one row (rowSize or the template's).
  float RowExtent() const;

  void ReadFields(Fields& fields) override;

 protected:
  void Start() override;
  void LateUpdate() override;
  void OnContentMoved() override;

 private:
  struct Row {
    int index;
    Handle<GameObject> object;
  };
  bool VerticalAxis() const { return vertical || !horizontal; }
  /// Sets the content's length from the count and sizes.
  void SizeContent();
  /// Scroll distance of the view's start edge from the content's start edge.
  float ScrollOffset() const;
  void SetScrollOffset(float offset);
  /// Builds and drops rows so exactly the rows in sight are live.
  void UpdateRows();
  GameObject* TakeObject();
  void ReleaseObject(GameObject* row);
  void PlaceRow(GameObject& row, int index);
  void Fill(GameObject& row, int index);
  void NotifyAdded(GameObject& row, bool atStart);
  void NotifyRemoved(int position);
  void RemoveAll();

  std::deque<Row> rows_;
  std::vector<Handle<GameObject>> free_;
  int created_ = 0;
  bool built_ = false;
  bool updating_ = false;
  float template_extent_ = -1;
};

}  // namespace engine::ui
