// Layout groups, content size fitters and aspect-ratio fitters rebuilt on demand and when
// their children change.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/content_size_fitter.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/ratio_fitter.h"
#include "ui_test_util.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::ui::LayoutRebuilder;
using engine::ui::RectTransformUtility;

// Lays out small trees of rectangles under one canvas and compares the resulting sizes and corners
// with values worked out by hand. The group tests either force a rebuild and measure at once, or
// change the children and let app.Tick() carry the change through late update. TopLeft and Size
// turn the transforms into the top-down coordinates in which the expected values are written.
class LayoutTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    canvas = Canvas("Canvas");
  }
  // The upper-left corner of a child in its parent's space, y down from the parent's top.
  static Vec2 TopLeft(GameObject* child) {
    engine::ui::Rect r = RectTransformUtility::GetRect(child->transform());
    engine::Vec3 local = child->transform().localPosition;
    engine::ui::Rect parent = RectTransformUtility::GetRect(*child->transform().Parent());
    // Local y grows upward, so the child's top edge is subtracted from the parent's top edge to
    // get a distance that grows downward. The child must have a parent, and its rotation and scale
    // are not taken into account.
    return {local.x + r.x - parent.x, (parent.y + parent.height) - (local.y + r.y + r.height)};
  }
  static Vec2 Size(GameObject* o) { return RectTransformUtility::RectSize(o->transform()); }
  GameObject* canvas = nullptr;
};

TEST_F(LayoutTest, VerticalGroupStacksChildrenWithPaddingAndSpacing) {
  GameObject* group = Rect("Group", canvas, {0, 0}, {200, 300});
  auto* v = group->AddComponent<engine::ui::VerticalLayoutGroup>();
  // The first value moves the children 5 to the right and the third moves them 10 down, which
  // gives the first expected corner {5, 10}.
  v->padding = {5, 0, 10, 0};
  v->spacing = 4;
  v->childForceExpandWidth = v->childForceExpandHeight = false;
  const float heights[] = {30, 50, 20};
  std::vector<GameObject*> kids;
  for (float h : heights) kids.push_back(Rect("Child", group, {0, 0}, {100, h}));
  LayoutRebuilder::ForceRebuildLayoutImmediate(group->transform());
  // Each top is the previous top plus that child's height plus the spacing: 10 + 30 + 4 = 44, then
  // 44 + 50 + 4 = 98.
  const Vec2 expected[] = {{5, 10}, {5, 44}, {5, 98}};
  for (size_t i = 0; i < kids.size(); ++i) {
    EXPECT_NEAR(TopLeft(kids[i]).x, expected[i].x, 1e-3f) << i;
    EXPECT_NEAR(TopLeft(kids[i]).y, expected[i].y, 1e-3f) << i;
    EXPECT_EQ(Size(kids[i]), Vec2(100, heights[i]));
  }
  // Centre alignment moves the column to the middle of the leftover space.
  v->childAlignment = engine::ui::TextAnchor::MiddleCenter;
  LayoutRebuilder::ForceRebuildLayoutImmediate(group->transform());
  // Room: 300 - 10 - (100 + 8) = 182 left over, half of it above; 195 - 100 wide, half left.
  EXPECT_NEAR(TopLeft(kids[0]).y, 10 + 91, 1e-3f);
  EXPECT_NEAR(TopLeft(kids[0]).x, 5 + 47.5f, 1e-3f);
}

TEST_F(LayoutTest, ControlledChildrenShareTheExtraSpaceByFlexibility) {
  struct Case {
    bool forceExpand;
    float flexibleB;  // LayoutElement flexibleWidth of the second child (-1: not set)
    float widthA, widthB;
  };
  // The preferred widths 50 and 100 leave 150 of the row's 300. Split evenly that adds 75 to each,
  // giving 125 and 175; given to B alone it makes 100 + 150 = 250.
  const Case cases[] = {
      {true, -1, 125, 175},  // both flexible: 150 extra split evenly
      {false, -1, 50, 100},  // nobody flexible: preferred sizes
      {false, 1, 50, 250},   // only B flexible: B takes all
  };
  for (const Case& c : cases) {
    GameObject* group = Rect("Row", canvas, {0, 0}, {300, 40});
    auto* h = group->AddComponent<engine::ui::HorizontalLayoutGroup>();
    h->childControlWidth = h->childControlHeight = true;
    h->childForceExpandWidth = c.forceExpand;
    h->childForceExpandHeight = true;
    GameObject* a = Rect("A", group, {0, 0}, {10, 10});
    a->AddComponent<engine::ui::LayoutElement>()->preferredWidth = 50;
    GameObject* b = Rect("B", group, {0, 0}, {10, 10});
    auto* eb = b->AddComponent<engine::ui::LayoutElement>();
    eb->preferredWidth = 100;
    eb->flexibleWidth = c.flexibleB;
    LayoutRebuilder::ForceRebuildLayoutImmediate(group->transform());
    EXPECT_NEAR(Size(a).x, c.widthA, 1e-3f) << c.forceExpand << c.flexibleB;
    EXPECT_NEAR(Size(b).x, c.widthB, 1e-3f) << c.forceExpand << c.flexibleB;
    EXPECT_NEAR(Size(a).y, 40, 1e-3f);
    // No spacing or padding is set, so B must start exactly where A ends, even when the row is not
    // filled.
    EXPECT_NEAR(TopLeft(b).x, c.widthA, 1e-3f);
    engine::Destroy(group);
    // Destruction waits for the end of a frame, so this tick removes the row before the next case
    // builds its own.
    app.Tick();
  }
}

TEST_F(LayoutTest, GridPlacesCellsInRows) {
  GameObject* group = Rect("Grid", canvas, {0, 0}, {400, 400});
  auto* g = group->AddComponent<engine::ui::GridLayoutGroup>();
  g->cellSize = {50, 50};
  g->spacing = {10, 10};
  g->constraint = engine::ui::GridLayoutGroup::Constraint::FixedColumnCount;
  g->constraintCount = 2;
  std::vector<GameObject*> kids;
  for (int i = 0; i < 5; ++i) kids.push_back(Rect("Cell", group, {0, 0}, {1, 1}));
  LayoutRebuilder::ForceRebuildLayoutImmediate(group->transform());
  // A column or row step is the cell plus the spacing, 50 + 10 = 60. Five cells in two columns
  // need three rows, and the last one holds a single cell.
  const Vec2 expected[] = {{0, 0}, {60, 0}, {0, 60}, {60, 60}, {0, 120}};
  for (size_t i = 0; i < kids.size(); ++i) {
    EXPECT_EQ(Size(kids[i]), Vec2(50, 50));
    EXPECT_NEAR(TopLeft(kids[i]).x, expected[i].x, 1e-3f) << i;
    EXPECT_NEAR(TopLeft(kids[i]).y, expected[i].y, 1e-3f) << i;
  }
  // Axis 1 is the vertical one: three rows and two gaps make 3 * 50 + 2 * 10 = 170, while two
  // columns would need only 110.
  EXPECT_NEAR(g->Sizes(1).preferred, 170, 1e-3f);
}

TEST_F(LayoutTest, FitterFollowsTheGroupWhenChildrenChange) {
  GameObject* group = Rect("List", canvas, {0, 0}, {200, 10});
  auto* v = group->AddComponent<engine::ui::VerticalLayoutGroup>();
  v->padding = {0, 0, 5, 5};
  v->spacing = 2;
  v->childForceExpandHeight = false;
  group->AddComponent<engine::ui::ContentSizeFitter>()->verticalFit =
      engine::ui::ContentSizeFitter::FitMode::PreferredSize;
  Rect("A", group, {0, 0}, {200, 30});
  app.Tick();
  // Padding and one child give 5 + 30 + 5 = 40. The group starts at height 10, so the match cannot
  // come from its initial size.
  EXPECT_NEAR(Size(group).y, 40, 1e-3f);
  GameObject* b = Rect("B", group, {0, 0}, {200, 30});
  app.Tick();  // the new child is seen in late update
  // The second child adds its height and one gap: 5 + 30 + 2 + 30 + 5 = 72.
  EXPECT_NEAR(Size(group).y, 72, 1e-3f);
  // An inactive child must give up its gap as well as its height, which brings the group back to
  // 40 and not 42.
  b->SetActive(false);
  app.Tick();
  EXPECT_NEAR(Size(group).y, 40, 1e-3f);
}

TEST_F(LayoutTest, AspectRatioFitterModes) {
  using Mode = engine::ui::AspectRatioFitter::AspectMode;
  struct Case {
    Mode mode;
    float ratio;
    Vec2 start;
    Vec2 expected;
  };
  // The ratio is width over height, so width 200 at ratio 2 gives height 100. In the 400 by 200
  // parent, fitting at ratio 1 is bound by the height (200 by 200), enveloping by the width (400
  // by 400), and fitting at ratio 4 by the width again (400 by 100).
  const Case cases[] = {
      {Mode::WidthControlsHeight, 2, {200, 10}, {200, 100}}, {Mode::HeightControlsWidth, 0.5f, {10, 300}, {150, 300}},
      {Mode::FitInParent, 1, {10, 10}, {200, 200}},          {Mode::EnvelopeParent, 1, {10, 10}, {400, 400}},
      {Mode::FitInParent, 4, {10, 10}, {400, 100}},
  };
  GameObject* parent = Rect("Parent", canvas, {0, 0}, {400, 200});
  for (const Case& c : cases) {
    GameObject* o = Rect("Picture", parent, {0, 0}, c.start);
    auto* f = o->AddComponent<engine::ui::AspectRatioFitter>();
    f->SetAspectRatio(c.ratio);
    // Sizes are read straight after this call with no tick between, so the setters themselves must
    // resize the object.
    f->SetAspectMode(c.mode);
    EXPECT_NEAR(Size(o).x, c.expected.x, 1e-3f) << static_cast<int>(c.mode);
    EXPECT_NEAR(Size(o).y, c.expected.y, 1e-3f) << static_cast<int>(c.mode);
    engine::Destroy(o);
  }
  // A parent that changes size is followed in late update.
  GameObject* o = Rect("Picture", parent, {0, 0}, {10, 10});
  auto* f = o->AddComponent<engine::ui::AspectRatioFitter>();
  f->SetAspectMode(Mode::FitInParent);
  // No ratio was set on this fitter, so the expected 100 by 100 inside a 100 by 300 parent also
  // relies on a starting ratio of 1.
  RectTransformUtility::SetSizeDelta(parent->transform(), {100, 300});
  app.Tick();
  EXPECT_NEAR(Size(o).x, 100, 1e-3f);
  EXPECT_NEAR(Size(o).y, 100, 1e-3f);
}

}  // namespace
