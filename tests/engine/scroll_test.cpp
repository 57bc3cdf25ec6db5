// Scroll views driven by injected drags and frames: dragging, inertia, elastic and clamped
// ends, normalised positions and their events; the recycling scroll view's row reuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/image.h"
#include "engine/ui/recycling_scroll_view.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_types.h"
#include "engine/ui/widget_types.h"
#include "ui_test_util.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::ui::PointerInput;
using engine::ui::RectTransformUtility;

class ScrollTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    RegisterEngineUiTypes();
    RegisterEngineWidgetTypes();
    canvas = Canvas("Canvas");
    view = Rect("View", canvas, {0, 0}, {200, 200});
    view->AddComponent<engine::ui::Image>();  // takes the pointer hits
  }

  // A content rectangle anchored at the view's top, `height` tall.
  GameObject* Content(float height) {
    GameObject* c = GameObject::Create("Content", &view->transform());
    engine::RectData& r = c->transform().Rect();
    r.anchorMin = {0, 1};
    r.anchorMax = {1, 1};
    r.pivot = {0.5f, 1};
    r.sizeDelta = {0, height};
    RectTransformUtility::SetAnchoredPosition(c->transform(), {0, 0});
    return c;
  }

  engine::ui::ScrollRect* VerticalScroll(GameObject* content, engine::ui::MovementType type) {
    auto* s = view->AddComponent<engine::ui::ScrollRect>();
    s->content = content;
    s->horizontal = false;
    s->movementType = type;
    return s;
  }

  GameObject* canvas = nullptr;
  GameObject* view = nullptr;
};

TEST_F(ScrollTest, DragMovesTheContentOneToOneAndInertiaCarriesOn) {
  GameObject* content = Content(1000);
  auto* scroll = VerticalScroll(content, engine::ui::MovementType::Elastic);
  std::vector<Vec2> changes;
  scroll->positionChanged.Add(engine::Callback<Vec2>::From([&](Vec2 v) { changes.push_back(v); }));
  app.Tick();
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.f);  // top shown

  // A drag over several frames, so the content has a velocity when released.
  PointerInput::Down(Screen({0, 0}));
  app.Tick();
  for (int step = 1; step <= 4; ++step) {
    PointerInput::Move(Screen({0, 25.f * step}));
    app.Tick();
  }
  EXPECT_NEAR(scroll->ContentPosition().y, 100.f, 0.01f);
  EXPECT_TRUE(scroll->IsDragging());
  EXPECT_FALSE(changes.empty());
  EXPECT_LT(changes.back().y, 1.f);

  // The release velocity moves the content further, then it comes to rest.
  PointerInput::Up(Screen({0, 100}));
  app.Tick();
  EXPECT_FALSE(scroll->IsDragging());
  const float released = scroll->ContentPosition().y;
  EXPECT_GT(released, 100.f);
  app.RunFrames(5);
  EXPECT_GT(scroll->ContentPosition().y, released);
  app.RunFrames(600);
  EXPECT_EQ(scroll->velocity().y, 0.f);
  const float rest = scroll->ContentPosition().y;
  app.RunFrames(3);
  EXPECT_EQ(scroll->ContentPosition().y, rest);
}

TEST_F(ScrollTest, EndsSpringBackWhenElasticAndStopWhenClamped) {
  struct Case {
    engine::ui::MovementType type;
    float pulledTo;
    int frames;
    float expected;
  };
  const Case cases[] = {
      {engine::ui::MovementType::Elastic, -80.f, 60, 0.f},    // pulled down past the top
      {engine::ui::MovementType::Elastic, 900.f, 60, 800.f},  // pulled up past the bottom
      {engine::ui::MovementType::Clamped, -80.f, 1, 0.f},         {engine::ui::MovementType::Clamped, 900.f, 1, 800.f},
      {engine::ui::MovementType::Unrestricted, -80.f, 60, -80.f},
  };
  for (const Case& c : cases) {
    GameObject* content = Content(1000);
    auto* scroll = VerticalScroll(content, c.type);
    app.Tick();
    scroll->SetContentPosition({0, c.pulledTo});
    app.RunFrames(c.frames);
    EXPECT_NEAR(scroll->ContentPosition().y, c.expected, 0.5f) << static_cast<int>(c.type) << " " << c.pulledTo;
    engine::Destroy(scroll);
    engine::Destroy(content);
    app.Tick();
  }
}

TEST_F(ScrollTest, NormalisedPositionsMapToTheContentEnds) {
  GameObject* content = Content(1000);
  auto* scroll = VerticalScroll(content, engine::ui::MovementType::Clamped);
  std::vector<nlohmann::json> events;
  scroll->onValueChanged.AddListener([&](const nlohmann::json& v) { events.push_back(v); });
  app.Tick();
  const std::pair<float, float> cases[] = {{0.f, 800.f}, {0.5f, 400.f}, {1.f, 0.f}, {0.25f, 600.f}};
  for (const auto& [normalized, anchoredY] : cases) {
    scroll->SetVerticalNormalizedPosition(normalized);
    EXPECT_NEAR(scroll->ContentPosition().y, anchoredY, 0.01f) << normalized;
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), normalized, 1e-4f);
    app.Tick();
    ASSERT_FALSE(events.empty());
    EXPECT_NEAR(events.back()[1].get<float>(), normalized, 1e-4f);
  }
  // A content smaller than the view reads 0 and does not move.
  RectTransformUtility::SetSizeDelta(content->transform(), {0, 100});
  scroll->SetContentPosition({0, 0});
  EXPECT_EQ(scroll->verticalNormalizedPosition(), 0.f);
}

// Mirrors the scroll view's live rows, as the framework's row list does.
class RowMirror : public engine::Component, public engine::ui::IRecyclingRows {
 public:
  void OnRowAdded(GameObject& row, bool atStart) override {
    if (atStart) rows.insert(rows.begin(), engine::Handle<GameObject>(&row));
    else rows.emplace_back(&row);
  }
  void OnRowRemoved(int position) override { rows.erase(rows.begin() + position); }
  std::vector<engine::Handle<GameObject>> rows;
};

TEST_F(ScrollTest, RecyclingViewKeepsOnlyRowsInSightAndReusesThem) {
  GameObject* content = Content(0);
  auto* mirror = content->AddComponent<RowMirror>();
  GameObject* row = Rect("RowTemplate", canvas, {0, 0}, {200, 50});
  row->SetActive(false);
  auto* list = view->AddComponent<engine::ui::RecyclingScrollView>();
  list->content = content;
  list->horizontal = false;
  list->movementType = engine::ui::MovementType::Clamped;
  list->rowObject = row;
  list->totalCount = 100;
  list->provideData = [](GameObject& r, int index) { r.SetName("Row " + std::to_string(index)); };
  app.Tick();  // first frame: the rows in sight are built

  struct Case {
    float offset;  // content scrolled up by this much
    int first, last;
    int created;  // row objects made so far
  };
  const Case cases[] = {
      {0, 0, 3, 4},      {75, 1, 5, 5},  // row 0 left at the top, rows 4 and 5 came in
      {2010, 40, 44, 5},                 // a jump reuses every object
      {4790, 95, 99, 5},                 // near the bottom end
      {10, 0, 4, 5},
  };
  for (const Case& c : cases) {
    list->SetContentPosition({0, c.offset});
    app.Tick();
    ASSERT_EQ(list->LiveCount(), c.last - c.first + 1) << c.offset;
    EXPECT_EQ(list->LiveIndex(0), c.first) << c.offset;
    EXPECT_EQ(list->LiveIndex(list->LiveCount() - 1), c.last) << c.offset;
    EXPECT_EQ(list->CreatedCount(), c.created) << c.offset;
    // The row list on the content follows in on-screen order, and rows show their index.
    ASSERT_EQ(static_cast<int>(mirror->rows.size()), list->LiveCount());
    for (int i = 0; i < list->LiveCount(); ++i) {
      EXPECT_EQ(mirror->rows[static_cast<size_t>(i)].Get(), list->LiveRow(i));
      EXPECT_EQ(list->LiveRow(i)->Name(), "Row " + std::to_string(c.first + i));
      EXPECT_NEAR(RectTransformUtility::AnchoredPosition(list->LiveRow(i)->transform()).y, -50.f * (c.first + i),
                  0.01f);
    }
  }
  EXPECT_NEAR(RectTransformUtility::RectSize(content->transform()).y, 5000.f, 0.01f);

  // Refilling at an index starts there; clearing drops every row (objects are kept for reuse).
  list->RefillCells(20);
  EXPECT_EQ(list->LiveIndex(0), 20);
  list->ClearCells();
  EXPECT_EQ(list->LiveCount(), 0);
  EXPECT_TRUE(mirror->rows.empty());
  EXPECT_EQ(list->CreatedCount(), 5);
}

}  // namespace
