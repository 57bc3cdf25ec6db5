// Screen and canvas adaptation: the orientation switch with its turn-the-phone notice, the
// aspect constraint, and the small canvas helpers. The screen size is an engine setting that
// the tests change.
#include <gtest/gtest.h>

#include "content_fixture.h"

#include "engine/system_info.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/flow/screen_adapt.h"

namespace contenttest {
namespace {

// A local z angle in (-180, 180].
float ZAngle(engine::GameObject* o) {
  // Brings equal rotations to one signed form: a reading of 270 becomes -90, and -180 becomes 180.
  // The tests can then compare with a signed angle.
  float z = o->transform().LocalEulerAngles().z;
  while (z > 180.f) z -= 360.f;
  while (z <= -180.f) z += 360.f;
  return z;
}

// Builds canvases for a screen whose size the tests set themselves. The components react to that
// size during later frames, so a test changes it, ticks and then checks.
class ScreenAdaptTest : public ContentTest {
 protected:
  // The screen size is a static engine setting that outlives the test, so it is reset here;
  // otherwise the next test would start with this one's screen.
  ~ScreenAdaptTest() override { engine::SystemInfo::Reset(); }
  engine::ui::Canvas* MakeCanvas(const std::string& name) {
    auto* obj = engine::GameObject::Create(name);
    // Gives the transform a rectangle, from which the canvas width is read later.
    obj->transform().EnsureRect();
    auto* canvas = obj->AddComponent<engine::ui::Canvas>();
    auto* scaler = obj->AddComponent<engine::ui::CanvasScaler>();
    scaler->uiScaleMode = engine::ui::ScaleMode::ScaleWithScreenSize;
    // A landscape reference. The orientation switch rewrites this field, so the tests can see it
    // turn to 720 by 1280 and back.
    scaler->referenceResolution = {1280, 720};
    return canvas;
  }
};

// Goes from landscape to portrait, to square and back to landscape. Only a change of orientation
// may send an event: Trigger on entering portrait, UnTrigger on leaving it.
TEST_F(ScreenAdaptTest, TurningThePhoneRaisesAndWithdrawsTheNoticeOnce) {
  BusRecorder bus({"Spawn_TurnPhoneRotation"});
  // Set before the view's first frame, so that it starts in landscape and has nothing to announce.
  engine::SystemInfo::SetScreenSize(1280, 720);
  engine::ui::Canvas* canvas = MakeCanvas("Canvas");
  auto* panel = engine::GameObject::Create("Panel", &canvas->transform());
  auto* viewObj = engine::GameObject::Create("View");
  auto* view = viewObj->AddComponent<ScaleView>();
  view->CanvasObject = engine::Handle<engine::ui::Canvas>(canvas);
  view->Gameobject = {engine::Handle<engine::GameObject>(panel)};
  app.Tick();
  app.Tick();
  EXPECT_TRUE(bus.events.empty()) << "a first frame in landscape sends nothing";
  auto* scaler = canvas->GetComponent<engine::ui::CanvasScaler>();

  engine::SystemInfo::SetScreenSize(720, 1280);
  // Several frames pass so that a notice repeated on each portrait frame would show up as more
  // than one event.
  for (int i = 0; i < 5; ++i) app.Tick();
  ASSERT_EQ(bus.events.size(), 1u);
  EXPECT_EQ(bus.events[0].type, TriggerType::Trigger);
  EXPECT_EQ(scaler->referenceResolution, (engine::Vec2{720, 1280}));
  EXPECT_EQ(scaler->matchWidthOrHeight, 1.f);
  // The turn is spread over time. The angles are read only after it has had 0.6 seconds to finish.
  TickSeconds(0.6);
  EXPECT_NEAR(ZAngle(panel), -90.f, 1e-3f);
  EXPECT_NEAR(ZAngle(viewObj), -90.f, 1e-3f);
  // The width is read from the canvas because it depends on the scaler; the expected panel scale
  // is that width over the 720 of the portrait reference.
  const float width = engine::ui::RectTransformUtility::RectSize(canvas->transform()).x;
  EXPECT_NEAR(panel->transform().localScale.y, width / 720.f, 1e-4f);

  engine::SystemInfo::SetScreenSize(720, 720);  // square counts as portrait: nothing new
  for (int i = 0; i < 5; ++i) app.Tick();
  EXPECT_EQ(bus.events.size(), 1u);

  engine::SystemInfo::SetScreenSize(1280, 720);
  TickSeconds(0.6);
  ASSERT_EQ(bus.events.size(), 2u);
  EXPECT_EQ(bus.events[1].type, TriggerType::UnTrigger);
  EXPECT_EQ(scaler->referenceResolution, (engine::Vec2{1280, 720}));
  EXPECT_EQ(scaler->matchWidthOrHeight, 0.f);
  EXPECT_NEAR(ZAngle(panel), 0.f, 1e-3f);
}

// The view gets neither a canvas nor objects to turn. The event must still be sent, while the
// view's own angle stays at 0 instead of going to -90.
TEST_F(ScreenAdaptTest, WithoutACanvasOnlyTheNoticeMoves) {
  BusRecorder bus({"Spawn_TurnPhoneRotation"});
  engine::SystemInfo::SetScreenSize(600, 900);
  auto* view = engine::GameObject::Create("View")->AddComponent<ScaleView>();
  TickSeconds(1);
  ASSERT_EQ(bus.events.size(), 1u) << "a portrait first frame raises the notice";
  EXPECT_EQ(ZAngle(&view->gameObject()), 0.f);
}

// The canvas is 1560 wide against a reference of 1280, a ratio of 1.21875. With a mode set, the
// ratio or its inverse replaces the scale; with none, x is 2 * 1.21875 = 2.4375 and y is 3 /
// 1.21875, about 2.46.
TEST_F(ScreenAdaptTest, AspectConstraintScalesByTheFirstModeSet) {
  struct Case {
    const char* name;
    engine::Vec2 canvas;
    bool onlyX, onlyY, syncX, syncY;
    engine::Vec3 expect;
  };
  // Three different numbers, so that a result shows whether the original scale went into it and on
  // which axis.
  const engine::Vec3 origin{2, 3, 4};
  const std::vector<Case> cases = {
      {"syncX wide", {1560, 720}, false, false, true, false, {1.21875f, 1.21875f, 1}},
      {"syncY wide", {1560, 720}, false, false, false, true, {1 / 1.21875f, 1 / 1.21875f, 1}},
      {"onlyX beats syncY", {1560, 720}, true, false, false, true, {1.21875f, 1, 1}},
      {"onlyY", {1560, 720}, false, true, false, false, {1, 1 / 1.21875f, 1}},
      {"no mode", {1560, 720}, false, false, false, false, {1.21875f * 2, 3 / 1.21875f, 1}},
      {"reference size gives the origin back", {1280, 720}, false, false, true, false, origin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* canvasObj = engine::GameObject::Create("MainCanvas");
    canvasObj->transform().Rect().sizeDelta = c.canvas;
    // The component looks its canvas up by this tag on its first frame, so the tag has to be set
    // before the tick.
    canvasObj->SetTag("MainCanvas");
    auto* obj = engine::GameObject::Create("Stretched");
    obj->transform().localScale = origin;
    auto* constraint = obj->AddComponent<ScaleConstraintForUGUI>();
    constraint->onlyX = c.onlyX;
    constraint->onlyY = c.onlyY;
    constraint->syncX = c.syncX;
    constraint->syncY = c.syncY;
    app.Tick();  // first frame: finds the tagged canvas, keeps the origin scale, applies
    const engine::Vec3 s = obj->transform().localScale;
    EXPECT_NEAR(s.x, c.expect.x, 1e-4f);
    EXPECT_NEAR(s.y, c.expect.y, 1e-4f);
    EXPECT_NEAR(s.z, c.expect.z, 1e-4f);
    // "SetAspectRatio" recomputes after the canvas changed.
    canvasObj->transform().Rect().sizeDelta = {1280, 720};
    // Takes effect within the call, with no tick. The result is the original scale although 1.5 is
    // sent, so the canvas size decides and not the number in the event.
    TriggerManager::Broadcast("SetAspectRatio", TriggerType::Trigger, "", engine::Boxed(1.5f));
    EXPECT_EQ(obj->transform().localScale, origin);
    engine::Destroy(canvasObj);
    engine::Destroy(obj);
    // Lets the destruction finish, so that the next row's lookup by tag finds its own canvas.
    app.Tick();
  }
}

TEST_F(ScreenAdaptTest, SmallCanvasHelpers) {
  // Sorting order offset, once.
  auto* canvasObj = engine::GameObject::Create("Canvas");
  auto* canvas = canvasObj->AddComponent<engine::ui::Canvas>();
  canvas->sortingOrder = 20;
  auto* adjust = canvasObj->AddComponent<CanvasSortingOrderAdjuster>();
  adjust->OffsetSortingOrder = 5;
  adjust->IsAdd = false;
  app.Tick();
  // A second frame would give 10 if the offset were applied on every frame; 20 - 5 = 15 must stay.
  app.Tick();
  EXPECT_EQ(canvas->sortingOrder, 15);

  // Layer up after whole frames.
  auto* parent = engine::GameObject::Create("Parent");
  engine::GameObject::Create("A", &parent->transform());
  auto* mover = engine::GameObject::Create("Mover", &parent->transform());
  engine::GameObject::Create("B", &parent->transform());
  // Switched off while the component is added and set up, so that its frame count starts with the
  // right type and delay once the object is switched on.
  mover->SetActive(false);
  auto* up = mover->AddComponent<UIChildLayerUp>();
  up->_type = UIChildLayerUp::TriggerType::Frame;
  up->_delay = 2.7f;
  mover->SetActive(true);
  EXPECT_EQ(mover->transform().GetSiblingIndex(), 1);
  app.Tick();
  EXPECT_EQ(mover->transform().GetSiblingIndex(), 1);
  app.Tick();
  EXPECT_EQ(mover->transform().GetSiblingIndex(), 2) << "after 2 frames, the fraction dropped";
  mover->transform().SetSiblingIndex(0);
  // The direct call moves the object to the end at once, from index 0 to 2, without waiting for
  // frames.
  up->ANIM_TriggerLayerUpper();
  EXPECT_EQ(mover->transform().GetSiblingIndex(), 2);

  // Depth copy and camera.
  auto* deep = engine::GameObject::Create("Deep")->AddComponent<UICanvasDeepFollower>();
  deep->transform().localPosition = {1, 2, 3};
  // Only this z of -40 may be copied; x and y of the follower stay at 1 and 2.
  canvasObj->transform().localPosition = {0, 0, -40};
  deep->SetCanvasRect(canvasObj);
  EXPECT_EQ(deep->transform().localPosition, (engine::Vec3{1, 2, -40}));

  auto* camObj = engine::GameObject::Create("Main Camera");
  camObj->SetTag("MainCamera");
  auto* cam = camObj->AddComponent<engine::ui::Camera>();
  // Holds back Awake until _canvas is set. ResumeAwake then runs it, and the camera is assigned
  // without a tick.
  engine::World::Current().SuspendAwake();
  auto* finderObj = engine::GameObject::Create("Finder");
  auto* finder = finderObj->AddComponent<CanvasCamFinder>();
  finder->_canvas = engine::Handle<engine::ui::Canvas>(canvas);
  engine::World::Current().ResumeAwake(finderObj);
  EXPECT_EQ(canvas->worldCamera.Get(), cam);
}

}  // namespace
}  // namespace contenttest
