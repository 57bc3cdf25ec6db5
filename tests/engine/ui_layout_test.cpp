// Interface layout: canvas scaling from a reference resolution, anchored rectangles kept in step
// with their transforms, screen-to-local conversion on overlay and camera canvases.
#include <gtest/gtest.h>

#include "engine/system_info.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "ui_test_util.h"

using namespace engine;
using namespace engine::ui;

namespace {

class UiLayoutTest : public uitest::UiFixture {};

struct ScaleCase {
  int w, h;
  Vec2 reference;
  ScreenMatchMode mode;
  float match;
  float expected;
};

}  // namespace

TEST_F(UiLayoutTest, ScalerPicksTheFactorAndTheCanvasCoversTheScreen) {
  const ScaleCase cases[] = {
      {1280, 720, {1280, 720}, ScreenMatchMode::MatchWidthOrHeight, 0, 1.f},
      {1560, 720, {1280, 720}, ScreenMatchMode::MatchWidthOrHeight, 0, 1.21875f},
      {1560, 720, {1280, 720}, ScreenMatchMode::MatchWidthOrHeight, 1, 1.f},
      {2560, 720, {1280, 720}, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.41421356f},  // sqrt(2 * 1)
      {1560, 720, {1280, 720}, ScreenMatchMode::Expand, 0, 1.f},
      {1560, 720, {1280, 720}, ScreenMatchMode::Shrink, 0, 1.21875f},
      {720, 1280, {720, 1280}, ScreenMatchMode::MatchWidthOrHeight, 1, 1.f},
  };
  GameObject* canvas = Canvas("Main");
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " match " << c.match);
    SystemInfo::SetScreenSize(c.w, c.h);
    scaler->referenceResolution = c.reference;
    scaler->screenMatchMode = c.mode;
    scaler->matchWidthOrHeight = c.match;
    auto* cv = canvas->GetComponent<engine::ui::Canvas>();
    EXPECT_NEAR(cv->ScaleFactor(), c.expected, 1e-4f);
    const Vec2 size = RectTransformUtility::RectSize(canvas->transform());
    EXPECT_NEAR(size.x, c.w / c.expected, 0.01f);
    EXPECT_NEAR(size.y, c.h / c.expected, 0.01f);
    // The canvas's corners sit on the screen's corners whatever the scale.
    Vec3 corners[4];
    RectTransformUtility::GetWorldCorners(canvas->transform(), corners);
    EXPECT_NEAR(corners[0].x, 0, 0.01f);
    EXPECT_NEAR(corners[2].x, c.w, 0.01f);
    EXPECT_NEAR(corners[2].y, c.h, 0.01f);
  }
}

TEST_F(UiLayoutTest, AnchoredPositionAndTransformStayInStepBothWays) {
  GameObject* canvas = Canvas("Main");
  GameObject* panel = Rect("Panel", canvas, {0, 0}, {400, 200});
  // A child anchored to the panel's top-right corner.
  GameObject* badge = GameObject::Create("Badge", &panel->transform());
  RectData& r = badge->transform().Rect();
  r.anchorMin = r.anchorMax = {1, 1};
  r.sizeDelta = {20, 20};
  r.anchoredPosition = {-10, -10};
  RectTransformUtility::SyncLayout(badge->transform());
  EXPECT_EQ(badge->transform().localPosition, Vec3(190, 90, 0));

  // Code moves it through its transform: the anchored position follows.
  badge->transform().SetPosition(badge->transform().Position() + Vec3{-30, 0, 0});
  EXPECT_EQ(RectTransformUtility::AnchoredPosition(badge->transform()), Vec2(-40, -10));

  // The parent grows: the badge keeps its anchored position, so it moves with the corner.
  RectTransformUtility::SetSizeDelta(panel->transform(), {600, 200});
  RectTransformUtility::SyncLayout(badge->transform());
  EXPECT_EQ(badge->transform().localPosition, Vec3(260, 90, 0));
  EXPECT_EQ(RectTransformUtility::AnchoredPosition(badge->transform()), Vec2(-40, -10));

  // A stretched child takes the parent's size plus its size delta.
  GameObject* fill = GameObject::Create("Fill", &panel->transform());
  RectData& f = fill->transform().Rect();
  f.anchorMin = {0, 0};
  f.anchorMax = {1, 1};
  f.sizeDelta = {-20, -20};
  EXPECT_EQ(RectTransformUtility::RectSize(fill->transform()), Vec2(580, 180));
}

TEST_F(UiLayoutTest, ObjectPlacedOnlyThroughItsTransformKeepsThatPlace) {
  GameObject* canvas = Canvas("Main");
  GameObject* o = GameObject::Create("Flying", &canvas->transform());
  o->transform().EnsureRect();
  o->transform().SetPosition({100, 50, 0});  // screen pixels on an overlay canvas
  RectTransformUtility::SyncTree(*canvas);
  EXPECT_NEAR(o->transform().Position().x, 100, 1e-3f);
  EXPECT_NEAR(o->transform().Position().y, 50, 1e-3f);
  EXPECT_EQ(RectTransformUtility::AnchoredPosition(o->transform()), Vec2(-540, -310));
}

// A root canvas under a plain rectangle (a machine's layers under its skin object) covers the
// screen after every sync, not on every other one.
TEST_F(UiLayoutTest, RootCanvasUnderARectObjectStaysOnTheScreen) {
  GameObject* skin = GameObject::Create("Skin");
  skin->transform().EnsureRect();
  GameObject* layer = GameObject::Create("Layer", &skin->transform());
  layer->transform().EnsureRect();
  GameObject* background = GameObject::Create("Background", &layer->transform());
  RectData& full = background->transform().Rect();
  full.anchorMin = {0, 0};
  full.anchorMax = {1, 1};
  full.sizeDelta = {0, 0};
  layer->AddComponent<engine::ui::Canvas>();
  for (int sync = 0; sync < 3; ++sync) {
    SCOPED_TRACE(sync);
    RectTransformUtility::SyncTree(*layer);
    Vec3 corners[4];
    RectTransformUtility::GetWorldCorners(background->transform(), corners);
    EXPECT_NEAR(corners[0].x, 0, 0.01f);
    EXPECT_NEAR(corners[0].y, 0, 0.01f);
    EXPECT_NEAR(corners[2].x, 1280, 0.01f);
    EXPECT_NEAR(corners[2].y, 720, 0.01f);
  }
}

TEST_F(UiLayoutTest, ScreenPointsConvertToLocalPointsOnOverlayAndCameraCanvases) {
  GameObject* overlay = Canvas("Overlay");
  GameObject* box = Rect("Box", overlay, {100, 0}, {200, 100});
  Vec2 local;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box->transform(), {760, 380}, nullptr, local));
  EXPECT_NEAR(local.x, 20, 1e-3f);
  EXPECT_NEAR(local.y, 20, 1e-3f);
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(box->transform(), {760, 380}));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box->transform(), {600, 380}));

  // A camera canvas in front of an orthographic camera maps the same screen points.
  GameObject* camObj = GameObject::Create("Camera");
  camObj->SetTag("MainCamera");
  auto* cam = camObj->AddComponent<engine::ui::Camera>();
  cam->orthographicSize = 3.6f;
  camObj->transform().localPosition = {5, 2, -10};
  GameObject* world = Canvas("CamCanvas", 0, RenderMode::ScreenSpaceCamera);
  auto* cv = world->GetComponent<engine::ui::Canvas>();
  cv->worldCamera = Handle<engine::ui::Camera>(cam);
  cv->planeDistance = 10;
  GameObject* box2 = Rect("Box", world, {100, 0}, {200, 100});
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box2->transform(), {760, 380}, local));
  EXPECT_NEAR(local.x, 20, 1e-2f);
  EXPECT_NEAR(local.y, 20, 1e-2f);
  EXPECT_NEAR(RectTransformUtility::ScreenCenter(box2->transform()).x, 740, 1e-2f);
}

// What the layout derives is cached; changes above an object (anchors, pivot and size of its
// parent, the canvas scale, a re-parent, a canvas switched off and on) show at the next read.
TEST_F(UiLayoutTest, CachedLayoutFollowsChangesAbove) {
  GameObject* canvas = Canvas("c");
  GameObject* panel = Rect("panel", canvas, {0, 0}, {400, 200});
  GameObject* item = Rect("item", panel, {10, 20}, {50, 50});
  auto* c = canvas->GetComponent<ui::Canvas>();
  RectData& pr = panel->transform().Rect();
  struct Step {
    const char* what;
    std::function<void()> change;
    Vec2 centre;  // the item's world centre afterwards
  };
  const std::vector<Step> steps = {
      {"as built", [] {}, {650, 380}},
      {"panel anchored bottom left",
       [&] {
         pr.anchorMin = pr.anchorMax = {0, 0};
       },
       {10, 20}},
      {"panel pivot bottom left",
       [&] {
         pr.pivot = {0, 0};
       },
       {210, 120}},
      {"panel grows",
       [&] {
         pr.sizeDelta = {800, 400};
       },
       {410, 220}},
      {"canvas scale two", [&] { c->scaleFactor = 2; }, {820, 440}},
      {"item straight under the canvas", [&] { item->transform().SetParent(&canvas->transform(), false); }, {660, 400}},
      {"canvas switched off keeps the layout",
       [&] {
         c->SetEnabled(false);
         c->scaleFactor = 4;
       },
       {660, 400}},
      {"canvas switched on refreshes", [&] { c->SetEnabled(true); }, {680, 440}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    (void)RectTransformUtility::WorldCenter(item->transform());  // fill the caches
    s.change();
    const Vec3 centre = RectTransformUtility::WorldCenter(item->transform());
    EXPECT_NEAR(centre.x, s.centre.x, 1e-3f);
    EXPECT_NEAR(centre.y, s.centre.y, 1e-3f);
    // The whole-tree pass of the frame agrees with the read.
    app.Tick();
    EXPECT_NEAR(item->transform().Position().x, s.centre.x, 1e-3f);
    EXPECT_NEAR(item->transform().Position().y, s.centre.y, 1e-3f);
  }
}

// A canvas under an interface object that has no canvas of its own is a root canvas: it covers the
// screen wherever its parent sits, frame after frame and read after read, and so do the stretched
// objects placed under it.
TEST_F(UiLayoutTest, RootCanvasUnderAPlainRectangleStaysOnTheScreen) {
  GameObject* skin = GameObject::Create("skin");
  RectData& sr = skin->transform().Rect();
  sr.anchorMin = {0, 0};
  sr.anchorMax = {1, 1};
  sr.sizeDelta = {0, 0};
  GameObject* layer = GameObject::Create("layer", &skin->transform());
  layer->transform().EnsureRect();
  layer->AddComponent<ui::Canvas>()->overrideSorting = true;
  GameObject* art = GameObject::Create("art", &skin->transform());
  RectData& ar = art->transform().Rect();
  ar.anchorMin = {0, 0};
  ar.anchorMax = {1, 1};
  ar.sizeDelta = {0, 0};
  art->transform().SetParent(&layer->transform(), false);
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    app.Tick();
    for (GameObject* o : {layer, art}) {
      Vec3 corners[4];
      RectTransformUtility::GetWorldCorners(o->transform(), corners);
      EXPECT_NEAR(corners[0].x, 0, 1e-3f) << o->Name();
      EXPECT_NEAR(corners[0].y, 0, 1e-3f) << o->Name();
      EXPECT_NEAR(corners[2].x, 1280, 1e-3f) << o->Name();
      EXPECT_NEAR(corners[2].y, 720, 1e-3f) << o->Name();
    }
  }
}
