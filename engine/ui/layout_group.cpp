/*
 * Measures and places interface children in two passes over a subtree. The first pass runs
 * children before parents and stores each group's result in sizes_, which LayoutUtility::GetSizes
 * hands to the group above. The second runs parents before children, because SetLayout divides up
 * a rectangle that the parent may just have resized. In late update a group starts both passes
 * when it is dirty or its signature differs from the one stored after its last rebuild.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/ui/content_size_fitter.h"
#include "engine/ui/image.h"
#include "engine/ui/ratio_fitter.h"

namespace engine::ui {

namespace {

float& Ax(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Ax(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

// The first enabled element decides; further ones on the same object are ignored.
LayoutElement* ActiveElement(const GameObject& o) {
  for (LayoutElement* e : o.GetComponents<LayoutElement>())
    if (e->Enabled()) return e;
  return nullptr;
}

LayoutGroup* ActiveGroup(const GameObject& o) {
  for (LayoutGroup* g : o.GetComponents<LayoutGroup>())
    if (g->IsActiveAndEnabled()) return g;
  return nullptr;
}

// The result depends on the order of the values, so swapping two children of different sizes
// normally changes the signature too.
void HashMix(size_t& h, size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }
void HashMix(size_t& h, float v) { HashMix(h, std::hash<float>{}(v)); }

}  // namespace

void RectOffset::ReadFields(Fields& f) {
  f.Read("left", left);
  f.Read("right", right);
  f.Read("top", top);
  f.Read("bottom", bottom);
}

void LayoutElement::ReadFields(Fields& f) {
  f.Read("ignoreLayout", ignoreLayout);
  f.Read("minWidth", minWidth);
  f.Read("minHeight", minHeight);
  f.Read("preferredWidth", preferredWidth);
  f.Read("preferredHeight", preferredHeight);
  f.Read("flexibleWidth", flexibleWidth);
  f.Read("flexibleHeight", flexibleHeight);
}

// One source supplies the base sizes: an active group, else an active text, else an active image
// with a sprite. A LayoutElement then overrides them value by value. For a group this returns what
// its last CalculateLayoutInput stored, so that must have run first. An object with none of these
// reports zeros.
LayoutSizes LayoutUtility::GetSizes(Transform& t, int axis) {
  GameObject& o = t.gameObject();
  LayoutSizes s;
  if (LayoutGroup* g = ActiveGroup(o)) {
    s = g->Sizes(axis);
  } else if (Text* text = o.GetComponent<Text>(); text && text->IsActiveAndEnabled()) {
    s.preferred = axis == 0 ? text->preferredWidth() : text->preferredHeight();
  } else if (Image* image = o.GetComponent<Image>(); image && image->IsActiveAndEnabled() && image->sprite()) {
    s.preferred = Ax(image->sprite()->size, axis);
  }
  if (LayoutElement* e = ActiveElement(o)) {
    float mn = axis == 0 ? e->minWidth : e->minHeight;
    float pr = axis == 0 ? e->preferredWidth : e->preferredHeight;
    float fl = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
    // Zero is a real value that overrides the base size; only a negative one leaves it alone.
    if (mn >= 0) s.min = mn;
    if (pr >= 0) s.preferred = pr;
    if (fl >= 0) s.flexible = fl;
  }
  // Keeps preferred from falling below min, which the shrinking in SetLayout relies on. A text 80
  // wide with minWidth 100 ends up with a preferred width of 100.
  s.preferred = std::max(s.preferred, s.min);
  return s;
}

// ---- LayoutGroup ---------------------------------------------------------------------------

std::vector<Transform*> LayoutGroup::LayoutChildren() const {
  std::vector<Transform*> out;
  Transform& t = transform();
  for (int i = 0; i < t.ChildCount(); ++i) {
    Transform* c = t.GetChild(i);
    if (!c->gameObject().ActiveSelf() || !c->IsRect()) continue;
    if (LayoutElement* e = ActiveElement(c->gameObject()); e && e->ignoreLayout) continue;
    out.push_back(c);
  }
  return out;
}

// Relies on TextAnchor being numbered row by row, three to a row. Value 5 gives 5 % 3 = 2, so 1
// across, and 5 / 3 = 1, so 0.5 down.
float LayoutGroup::AlignmentOnAxis(int axis) const {
  const int a = static_cast<int>(childAlignment);
  return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// With both anchors on one point the size delta is the size itself. The position is that of the
// pivot, and y changes sign because `pos` runs down while anchored positions run up. A child of
// 100 x 40 at (10, 20) with a centred pivot gets (60, -40).
void LayoutGroup::PlaceChild(Transform& child, Vec2 pos, Vec2 size) const {
  RectTransformUtility::SyncLayout(child);
  RectData& r = child.Rect();
  r.anchorMin = {0, 1};
  r.anchorMax = {0, 1};
  RectTransformUtility::SetSizeDelta(child, size);
  const Vec2 pivot = r.pivot;
  RectTransformUtility::SetAnchoredPosition(child, {pos.x + size.x * pivot.x, -pos.y - size.y * (1 - pivot.y)});
}

// Positions are included, so a child moved from outside is put back in its place. Padding, spacing
// and the other settings are not, so changing one in code needs SetDirty or a direct rebuild to
// show.
size_t LayoutGroup::Signature() const {
  size_t h = 0;
  Transform& t = transform();
  const RectData* own = t.RectOrNull();
  if (own) {
    HashMix(h, own->sizeDelta.x);
    HashMix(h, own->sizeDelta.y);
  }
  HashMix(h, static_cast<size_t>(t.ChildCount()));
  for (int i = 0; i < t.ChildCount(); ++i) {
    Transform* c = t.GetChild(i);
    HashMix(h, static_cast<size_t>(c->gameObject().ActiveSelf()));
    if (const RectData* r = c->RectOrNull()) {
      HashMix(h, r->sizeDelta.x);
      HashMix(h, r->sizeDelta.y);
      HashMix(h, r->anchoredPosition.x);
      HashMix(h, r->anchoredPosition.y);
    }
  }
  return h;
}

void LayoutGroup::LateUpdate() {
  size_t sig = Signature();
  if (!dirty_ && sig == signature_) return;
  LayoutRebuilder::ForceRebuildLayoutImmediate(transform());
  dirty_ = false;
  // Taken again because the rebuild itself changes sizes and positions. Storing `sig` instead
  // would make the next frame see a difference and rebuild once more.
  signature_ = Signature();
}

void LayoutGroup::ReadFields(Fields& f) {
  f.Read("padding", padding);
  f.Read("childAlignment", childAlignment);
}

// ---- horizontal and vertical ---------------------------------------------------------------

namespace {

struct ChildSizes {
  LayoutSizes axis[2];
};

}  // namespace

// An uncontrolled child reports its current size as both min and preferred, so its slot cannot
// shrink. Forced expansion raises flexible to at least 1 and keeps a larger value; for an
// uncontrolled child this widens the slot, not the child.
static ChildSizes SizesOf(Transform& child, const bool control[2], const bool expand[2]) {
  ChildSizes out;
  for (int a = 0; a < 2; ++a) {
    if (control[a]) {
      out.axis[a] = LayoutUtility::GetSizes(child, a);
    } else {
      float current = Ax(RectTransformUtility::RectSize(child), a);
      out.axis[a] = {current, current, 0};
    }
    if (expand[a]) out.axis[a].flexible = std::max(out.axis[a].flexible, 1.f);
  }
  return out;
}

// Sizes add up along the main axis, while the largest child decides across it. A row with 10 of
// padding on each side, spacing 5 and children preferring 50 and 30 prefers 20 + 80 + 5 = 105.
void HorizontalOrVerticalLayoutGroup::CalculateLayoutInput() {
  const bool control[2] = {childControlWidth, childControlHeight};
  const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
  const int main = vertical_ ? 1 : 0;
  const int cross = 1 - main;
  auto children = LayoutChildren();
  const float padMain = main == 0 ? padding.horizontal() : padding.vertical();
  const float padCross = cross == 0 ? padding.horizontal() : padding.vertical();
  LayoutSizes m{padMain, padMain, 0}, c{padCross, padCross, 0};
  float crossMin = 0, crossPref = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    ChildSizes s = SizesOf(*children[i], control, expand);
    m.min += s.axis[main].min;
    m.preferred += s.axis[main].preferred;
    m.flexible += s.axis[main].flexible;
    crossMin = std::max(crossMin, s.axis[cross].min);
    crossPref = std::max(crossPref, s.axis[cross].preferred);
    c.flexible = std::max(c.flexible, s.axis[cross].flexible);
  }
  if (children.size() > 1) {
    m.min += spacing * static_cast<float>(children.size() - 1);
    m.preferred += spacing * static_cast<float>(children.size() - 1);
  }
  c.min += crossMin;
  c.preferred += crossPref;
  // Reduced to 0 or 1 so that a group does not weigh more in its parent just for holding more
  // flexible children. The cross axis keeps the largest value found.
  m.flexible = m.flexible > 0 ? 1.f : 0.f;
  sizes_[main] = m;
  sizes_[cross] = c;
}

// Measures the children afresh and fits them to the group's actual rectangle, which may differ
// from the sizes stored in sizes_. The sign of `extra` picks the case: negative shrinks the slots,
// positive widens them or shifts the whole run.
void HorizontalOrVerticalLayoutGroup::SetLayout() {
  const bool control[2] = {childControlWidth, childControlHeight};
  const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
  const int main = vertical_ ? 1 : 0;
  const int cross = 1 - main;
  auto children = LayoutChildren();
  if (reverseArrangement) std::reverse(children.begin(), children.end());
  const Vec2 size = RectTransformUtility::RectSize(transform());
  const float padStart[2] = {padding.left, padding.top};
  const float padTotal[2] = {padding.horizontal(), padding.vertical()};
  std::vector<ChildSizes> sizes;
  sizes.reserve(children.size());
  float sumMin = 0, sumPref = 0, sumFlex = 0;
  for (Transform* child : children) {
    sizes.push_back(SizesOf(*child, control, expand));
    sumMin += sizes.back().axis[main].min;
    sumPref += sizes.back().axis[main].preferred;
    sumFlex += sizes.back().axis[main].flexible;
  }
  const float gaps = children.size() > 1 ? spacing * static_cast<float>(children.size() - 1) : 0.f;
  const float available = Ax(size, main) - padTotal[main];
  const float extra = available - (sumPref + gaps);
  // Shrinking between minimum and preferred sizes when short of room.
  float shrink = 1.f;
  // With 100 available, no gaps, minimums of 60 and preferred sizes of 140, shrink is 40 / 80 =
  // 0.5. The check on the sums avoids dividing by zero. Below the total minimum the clamp gives 0,
  // so children keep their minimum and run past the edge.
  if (extra < 0 && sumPref > sumMin) shrink = std::clamp((available - gaps - sumMin) / (sumPref - sumMin), 0.f, 1.f);
  float pos = padStart[main];
  // Alignment moves the run only when no child is flexible; otherwise the slots use up the extra
  // space.
  if (extra > 0 && sumFlex <= 0) pos += extra * AlignmentOnAxis(main);
  const float crossAvailable = Ax(size, cross) - padTotal[cross];
  for (size_t i = 0; i < children.size(); ++i) {
    Transform& child = *children[i];
    const LayoutSizes& sm = sizes[i].axis[main];
    const LayoutSizes& sc = sizes[i].axis[cross];
    // An extra 60 shared by children with flexible 1 and 2 adds 20 and 40 to their slots.
    float slot = sm.preferred;
    if (extra < 0) slot = sm.min + (sm.preferred - sm.min) * shrink;
    else if (extra > 0 && sumFlex > 0) slot += extra * sm.flexible / sumFlex;
    Vec2 current = RectTransformUtility::RectSize(child);
    Vec2 childSize = current;
    float mainPos = pos;
    // A controlled child fills its slot. Any other keeps its size and is aligned inside the slot.
    if (control[main]) Ax(childSize, main) = slot;
    else mainPos += (slot - Ax(current, main)) * AlignmentOnAxis(main);
    if (control[cross]) {
      // A flexible child may fill the cross axis, others stop at their preferred size. With 200
      // available, min 20 and preferred 80 the child gets 80, or 200 if flexible. The inner max
      // keeps the upper bound from dropping below the lower one, which std::clamp requires.
      float upper = sc.flexible > 0 ? crossAvailable : sc.preferred;
      Ax(childSize, cross) = std::clamp(crossAvailable, sc.min, std::max(sc.min, upper));
    }
    float crossPos = padStart[cross] + (crossAvailable - Ax(childSize, cross)) * AlignmentOnAxis(cross);
    Vec2 at = main == 0 ? Vec2{mainPos, crossPos} : Vec2{crossPos, mainPos};
    PlaceChild(child, at, childSize);
    // Advances by the slot rather than the child's size, so space given to an uncontrolled child
    // stays around it.
    pos += slot + spacing;
  }
}

void HorizontalOrVerticalLayoutGroup::ReadFields(Fields& f) {
  LayoutGroup::ReadFields(f);
  f.Read("spacing", spacing);
  f.Read("childForceExpandWidth", childForceExpandWidth);
  f.Read("childForceExpandHeight", childForceExpandHeight);
  f.Read("childControlWidth", childControlWidth);
  f.Read("childControlHeight", childControlHeight);
  f.Read("reverseArrangement", reverseArrangement);
}

// ---- grid ----------------------------------------------------------------------------------

void GridLayoutGroup::Grid(int count, int& columns, int& rows) const {
  if (count <= 0) {
    columns = rows = 0;
    return;
  }
  if (constraint == Constraint::FixedColumnCount) {
    columns = std::max(1, constraintCount);
    // Rounds up, so 7 cells in 3 columns need 3 rows. A fixed count is not reduced when there are
    // fewer cells than columns.
    rows = (count + columns - 1) / columns;
  } else if (constraint == Constraint::FixedRowCount) {
    rows = std::max(1, constraintCount);
    columns = (count + rows - 1) / rows;
  } else {
    const Vec2 size = RectTransformUtility::RectSize(transform());
    if (startAxis == StartAxis::Horizontal) {
      // One spacing is added because n cells have only n - 1 gaps. An inner width of 320 with
      // cells of 100 and spacing 10 gives 330 / 110 = 3 columns.
      float width = size.x - padding.horizontal() + spacing.x;
      // The small addition keeps a quotient that rounds to just under a whole number from losing a
      // column. A group narrower than one cell still gets one column.
      columns = std::max(1, static_cast<int>(std::floor(width / (cellSize.x + spacing.x) + 0.001f)));
      columns = std::min(columns, count);
      rows = (count + columns - 1) / columns;
    } else {
      float height = size.y - padding.vertical() + spacing.y;
      rows = std::max(1, static_cast<int>(std::floor(height / (cellSize.y + spacing.y) + 0.001f)));
      rows = std::min(rows, count);
      columns = (count + rows - 1) / rows;
    }
  }
}

void GridLayoutGroup::CalculateLayoutInput() {
  const int count = static_cast<int>(LayoutChildren().size());
  int columns = 0, rows = 0;
  Grid(count, columns, rows);
  if (constraint == Constraint::Flexible) {
    // The preferred width lays every cell in one row (one column when filling vertically).
    int prefColumns = startAxis == StartAxis::Horizontal ? count : columns;
    int prefRows = startAxis == StartAxis::Horizontal ? rows : count;
    // Six cells in a rectangle three cells wide ask for the width of 6 columns but the height of 2
    // rows. An empty Flexible grid still asks for one cell, while an empty grid with a fixed count
    // asks for its padding only.
    columns = std::max(1, prefColumns);
    rows = std::max(1, prefRows);
  }
  auto extent = [](int n, float cell, float gap) { return n > 0 ? n * cell + (n - 1) * gap : 0.f; };
  sizes_[0].min = sizes_[0].preferred = padding.horizontal() + extent(columns, cellSize.x, spacing.x);
  sizes_[1].min = sizes_[1].preferred = padding.vertical() + extent(rows, cellSize.y, spacing.y);
  sizes_[0].flexible = sizes_[1].flexible = 0;
}

void GridLayoutGroup::SetLayout() {
  auto children = LayoutChildren();
  const int count = static_cast<int>(children.size());
  int columns = 0, rows = 0;
  Grid(count, columns, rows);
  if (count == 0) return;
  const Vec2 size = RectTransformUtility::RectSize(transform());
  // The full block of columns and rows is aligned as one piece, so a partly filled last row is not
  // centred by itself.
  const float usedW = columns * cellSize.x + (columns - 1) * spacing.x;
  const float usedH = rows * cellSize.y + (rows - 1) * spacing.y;
  const float startX = padding.left + (size.x - padding.horizontal() - usedW) * AlignmentOnAxis(0);
  const float startY = padding.top + (size.y - padding.vertical() - usedH) * AlignmentOnAxis(1);
  const bool fromRight = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
  const bool fromBottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
  for (int i = 0; i < count; ++i) {
    // With 3 columns filled horizontally, cell 4 lands in column 1, row 1. Starting from a right
    // or lower corner then mirrors the index, so column 0 of 3 becomes column 2.
    int col = startAxis == StartAxis::Horizontal ? i % columns : i / rows;
    int row = startAxis == StartAxis::Horizontal ? i / columns : i % rows;
    if (fromRight) col = columns - 1 - col;
    if (fromBottom) row = rows - 1 - row;
    // Every child gets cellSize, whatever sizes it states itself.
    PlaceChild(*children[static_cast<size_t>(i)],
               {startX + col * (cellSize.x + spacing.x), startY + row * (cellSize.y + spacing.y)}, cellSize);
  }
}

void GridLayoutGroup::ReadFields(Fields& f) {
  LayoutGroup::ReadFields(f);
  f.Read("cellSize", cellSize);
  f.Read("spacing", spacing);
  f.Read("startCorner", startCorner);
  f.Read("startAxis", startAxis);
  f.Read("constraint", constraint);
  f.Read("constraintCount", constraintCount);
}

// ---- rebuilds ------------------------------------------------------------------------------

namespace {

// An inactive object drops out with its whole subtree. Adding the object after its children lets a
// group read fresh sizes from the groups nested in it.
void PostOrder(Transform& t, std::vector<Transform*>& out) {
  if (!t.gameObject().ActiveInHierarchy()) return;
  for (int i = 0; i < t.ChildCount(); ++i) PostOrder(*t.GetChild(i), out);
  out.push_back(&t);
}

// Fitters come before SetLayout because they can change the rectangle it divides, and the
// recursion comes last because children lay out inside the sizes given here.
void PreOrderLayout(Transform& t) {
  GameObject& o = t.gameObject();
  if (!o.ActiveInHierarchy()) return;
  for (ContentSizeFitter* f : o.GetComponents<ContentSizeFitter>())
    if (f->IsActiveAndEnabled()) f->Apply();
  for (AspectRatioFitter* f : o.GetComponents<AspectRatioFitter>())
    if (f->IsActiveAndEnabled()) f->Apply();
  if (LayoutGroup* g = ActiveGroup(o)) g->SetLayout();
  for (int i = 0; i < t.ChildCount(); ++i) PreOrderLayout(*t.GetChild(i));
}

}  // namespace

// Groups above `root` are not recomputed, even if the size `root` asks for changes. An inactive
// `root` makes both passes do nothing.
void LayoutRebuilder::ForceRebuildLayoutImmediate(Transform& root) {
  std::vector<Transform*> order;
  PostOrder(root, order);
  for (Transform* t : order)
    if (LayoutGroup* g = ActiveGroup(t->gameObject())) g->CalculateLayoutInput();
  PreOrderLayout(root);
}

// Only sets flags on components of `root` itself. A group needs no more, since its late update
// rebuilds everything below it.
void LayoutRebuilder::MarkLayoutForRebuild(Transform& root) {
  for (LayoutGroup* g : root.gameObject().GetComponents<LayoutGroup>()) g->SetDirty();
  for (ContentSizeFitter* f : root.gameObject().GetComponents<ContentSizeFitter>()) f->SetDirty();
}

}  // namespace engine::ui
