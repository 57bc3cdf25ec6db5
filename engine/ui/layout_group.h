#pragma once
// Automatic layout of interface children: horizontal and vertical rows, grids, layout elements
// that state a child's own sizes, and the rebuild that applies them. A rebuild runs on demand:
// LayoutRebuilder::ForceRebuildLayoutImmediate at once, MarkLayoutForRebuild (or a group's
// SetDirty) in the next late update; a group also rebuilds in late update when its active
// children or their sizes changed since its last rebuild.
//
// A rebuild of a subtree first computes the minimum, preferred and flexible sizes bottom up
// (children before parents), then sets sizes and positions top down (content size fitters size
// their own object before its group places the children). Placed children get upper-left
// anchors. A child's sizes: a LayoutElement's values where set (>= 0), else a layout group's
// computed sizes, else a text's preferred size or an image's sprite size, else its current size.
//
// Horizontal and vertical groups place children one after another with `spacing`, inside
// `padding`; with childControlWidth/Height a group sets its children's sizes (preferred size,
// plus a share of the extra space for flexible children; childForceExpand makes every child
// flexible), otherwise children keep their own sizes. Leftover space is distributed by
// `childAlignment`. Grids place fixed-size cells in rows or columns.
#include <cstdint>
#include <vector>

#include "engine/fields.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_enums.h"

namespace engine::ui {

/// Space inside a group's rectangle.
struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
  void ReadFields(Fields& fields);
};

/// A child's own layout sizes (negative: not set).
class LayoutElement : public Component {
 public:
  /// Leaves the object out of its parent's layout.
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;

  void ReadFields(Fields& fields) override;
};

/// Minimum, preferred and flexible size of one object along one axis.
struct LayoutSizes {
  float min = 0, preferred = 0, flexible = 0;
};

/// Base of the layout groups.
class LayoutGroup : public Component {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  /// Asks for a rebuild in the next late update.
  void SetDirty() { dirty_ = true; }
  /// The sizes computed by the last rebuild (axis 0 horizontal, 1 vertical).
  LayoutSizes Sizes(int axis) const { return sizes_[axis]; }
  /// The children that take part in the layout: active, with a rectangle, not ignored.
  std::vector<Transform*> LayoutChildren() const;

  /// Computes this group's sizes from its children's (children computed first).
  virtual void CalculateLayoutInput() = 0;
  /// Sizes and places the children inside this group's current rectangle.
  virtual void SetLayout() = 0;

  void ReadFields(Fields& fields) override;

 protected:
  void OnEnable() override { dirty_ = true; }
  void LateUpdate() override;
  /// Places a child's rectangle with its upper-left corner at `pos` (from this group's
  /// upper-left corner, y down) and the given size.
  void PlaceChild(Transform& child, Vec2 pos, Vec2 size) const;
  /// Where leftover space goes on an axis: 0 start, 0.5 middle, 1 end.
  float AlignmentOnAxis(int axis) const;

  LayoutSizes sizes_[2];

 private:
  /// A cheap fingerprint of the active children and their sizes.
  size_t Signature() const;
  bool dirty_ = true;
  size_t signature_ = 0;
};

/// Children in a row (horizontal) or a column (vertical).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool reverseArrangement = false;

  void CalculateLayoutInput() override;
  void SetLayout() override;
  void ReadFields(Fields& fields) override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool isVertical) : vertical_(isVertical) {}

 private:
  bool vertical_;
};

/// Children in a row, left to right.
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

/// Children in a column, top to bottom.
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

/// Children in a grid of equal cells.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner : int32_t { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class StartAxis : int32_t { Horizontal = 0, Vertical = 1 };
  enum class Constraint : int32_t { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

  Vec2 cellSize{100, 100};
  Vec2 spacing{};
  Corner startCorner = Corner::UpperLeft;
  StartAxis startAxis = StartAxis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void CalculateLayoutInput() override;
  void SetLayout() override;
  void ReadFields(Fields& fields) override;

 private:
  /// Columns and rows for `count` cells in the current rectangle.
  void Grid(int count, int& columns, int& rows) const;
};

/// Reads an object's layout sizes.
class LayoutUtility {
 public:
  LayoutUtility() = delete;
  /// The object's min, preferred and flexible size on an axis (0 horizontal, 1 vertical).
  static LayoutSizes GetSizes(Transform& t, int axis);
  static float GetPreferredSize(Transform& t, int axis) { return GetSizes(t, axis).preferred; }
  static float GetMinSize(Transform& t, int axis) { return GetSizes(t, axis).min; }
  static float GetFlexibleSize(Transform& t, int axis) { return GetSizes(t, axis).flexible; }
};

/// Runs layout rebuilds.
class LayoutRebuilder {
 public:
  LayoutRebuilder() = delete;
  /// Rebuilds the layout of `root` and everything below it now.
  static void ForceRebuildLayoutImmediate(Transform& root);
  /// Asks the groups and fitters at `root` to rebuild in the next late update.
  static void MarkLayoutForRebuild(Transform& root);
};

}  // namespace engine::ui

ENGINE_UI_ENUM_NAMES(engine::ui::GridLayoutGroup::Corner, {"UpperLeft", UpperLeft}, {"UpperRight", UpperRight},
                     {"LowerLeft", LowerLeft}, {"LowerRight", LowerRight})
ENGINE_UI_ENUM_NAMES(engine::ui::GridLayoutGroup::StartAxis, {"Horizontal", Horizontal}, {"Vertical", Vertical})
ENGINE_UI_ENUM_NAMES(engine::ui::GridLayoutGroup::Constraint, {"Flexible", Flexible},
                     {"FixedColumnCount", FixedColumnCount}, {"FixedRowCount", FixedRowCount})
