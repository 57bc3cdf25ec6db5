// Pointer events and keys: which object a screen point reaches (sorting orders, sibling order,
// masks, canvas groups), the order of pointer events, drags that cancel clicks, injection by
// object path, and keys that are down for exactly one frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/input_script.h"
#include "engine/ui/mask.h"
#include "engine/ui/selectable.h"
#include "ui_test_util.h"

using namespace engine;
using namespace engine::ui;

namespace {

std::vector<std::string> g_log;

// Records every pointer event it gets.
class Probe : public Component,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IPointerEnterHandler,
              public IPointerExitHandler {
 public:
  void OnPointerDown(PointerEventData&) override { g_log.push_back(name() + ".down"); }
  void OnPointerUp(PointerEventData&) override { g_log.push_back(name() + ".up"); }
  void OnPointerClick(PointerEventData&) override { g_log.push_back(name() + ".click"); }
  void OnPointerEnter(PointerEventData&) override { g_log.push_back(name() + ".enter"); }
  void OnPointerExit(PointerEventData&) override { g_log.push_back(name() + ".exit"); }
};

// A drag handler (a scrolling list) that logs its drag events.
class Dragger : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  void OnBeginDrag(PointerEventData&) override { g_log.push_back(name() + ".begin"); }
  void OnDrag(PointerEventData& e) override {
    lastDelta = e.delta;
    ++drags;
  }
  void OnEndDrag(PointerEventData&) override { g_log.push_back(name() + ".end"); }
  Vec2 lastDelta{};
  int drags = 0;
};

class UiInputTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    g_log.clear();
  }

  // A button with an image, counting its clicks.
  Button* MakeButton(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size, int* clicks) {
    GameObject* o = Rect(name, parent, pos, size);
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
};

}  // namespace

TEST_F(UiInputTest, ClickReachesTheButtonAndItsListeners) {
  GameObject* canvas = Canvas("Main");
  int clicks = 0;
  Button* b = MakeButton("Ok", canvas, {0, 0}, {200, 80}, &clicks);
  int second = 0;
  auto extra = Callback<>::From([&] { ++second; });
  b->onClick.AddListener(extra);

  PointerInput::Click(Screen({50, 10}));
  app.Tick();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(second, 1);

  b->onClick.RemoveListener(extra);
  PointerInput::ClickOn("Main/Ok");
  app.Tick();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(second, 1);

  b->onClick.RemoveAllListeners();
  PointerInput::ClickOn("Main/Ok");
  app.Tick();
  EXPECT_EQ(clicks, 2);

  // Outside the button nothing happens.
  b->onClick.AddListener([&] { ++clicks; });
  PointerInput::Click(Screen({150, 0}));
  app.Tick();
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiInputTest, ButtonOutsideItsMaskIsNotReachedEvenByPath) {
  GameObject* canvas = Canvas("Main");
  // A 200 x 200 viewport masking a list whose second row lies below the viewport.
  GameObject* viewport = Rect("Viewport", canvas, {0, 0}, {200, 200});
  viewport->AddComponent<Image>();
  viewport->AddComponent<Mask>();
  int inside = 0, outside = 0;
  MakeButton("Row1", viewport, {0, 50}, {180, 80}, &inside);
  MakeButton("Row2", viewport, {0, -150}, {180, 80}, &outside);

  PointerInput::ClickOn("Main/Viewport/Row2");
  PointerInput::ClickOn("Main/Viewport/Row1");
  app.Tick();
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(inside, 1);

  // The same holds for a RectMask2D, and a disabled mask clips nothing.
  viewport->GetComponent<Mask>()->SetEnabled(false);
  PointerInput::ClickOn("Main/Viewport/Row2");
  app.Tick();
  EXPECT_EQ(outside, 1);
  viewport->AddComponent<RectMask2D>();
  PointerInput::ClickOn("Main/Viewport/Row2");
  app.Tick();
  EXPECT_EQ(outside, 1);
}

TEST_F(UiInputTest, TopmostGraphicWinsBySortingOrderThenSiblingOrder) {
  int low = 0, high = 0;
  GameObject* back = Canvas("Back", 10);
  GameObject* front = Canvas("Front", 15);
  MakeButton("B", back, {0, 0}, {300, 300}, &low);
  MakeButton("F", front, {0, 0}, {300, 300}, &high);
  PointerInput::Click(Screen({0, 0}));
  app.Tick();
  EXPECT_EQ(high, 1);
  EXPECT_EQ(low, 0);

  // Raising the back canvas above puts it on top.
  back->GetComponent<engine::ui::Canvas>()->sortingOrder = 490;
  PointerInput::Click(Screen({0, 0}));
  app.Tick();
  EXPECT_EQ(low, 1);

  // Within one canvas the later sibling is drawn over the earlier one.
  int first = 0, second = 0;
  GameObject* same = Canvas("Same", 1000);
  Button* a = MakeButton("A", same, {0, 0}, {100, 100}, &first);
  MakeButton("C", same, {0, 0}, {100, 100}, &second);
  PointerInput::Click(Screen({0, 0}));
  app.Tick();
  EXPECT_EQ(second, 1);
  a->transform().SetAsLastSibling();
  PointerInput::Click(Screen({0, 0}));
  app.Tick();
  EXPECT_EQ(first, 1);

  // A nested canvas that overrides sorting takes its own order.
  int nested = 0;
  GameObject* sub = Rect("Sub", back, {0, 0}, {50, 50});
  auto* subCanvas = sub->AddComponent<engine::ui::Canvas>();
  subCanvas->overrideSorting = true;
  subCanvas->sortingOrder = 2000;
  MakeButton("N", sub, {0, 0}, {50, 50}, &nested);
  PointerInput::Click(Screen({0, 0}));
  app.Tick();
  EXPECT_EQ(nested, 1);
}

TEST_F(UiInputTest, CanvasGroupsLetHitsThroughOrStopInteraction) {
  GameObject* canvas = Canvas("Main");
  int below = 0, above = 0;
  MakeButton("Below", canvas, {0, 0}, {200, 200}, &below);
  GameObject* cover = Rect("Cover", canvas, {0, 0}, {400, 400});
  cover->AddComponent<Image>();  // a full cover (an input mask) catches the click
  auto* group = cover->AddComponent<CanvasGroup>();
  PointerInput::Click(Screen({0, 0}));
  app.Tick();
  EXPECT_EQ(below, 0);

  group->blocksRaycasts = false;
  PointerInput::Click(Screen({0, 0}));
  app.Tick();
  EXPECT_EQ(below, 1);

  // A group that is not interactable keeps its buttons from clicking.
  GameObject* panel = Rect("Panel", canvas, {300, 0}, {200, 200});
  auto* panelGroup = panel->AddComponent<CanvasGroup>();
  Button* b = MakeButton("Inside", panel, {0, 0}, {100, 100}, &above);
  panelGroup->interactable = false;
  EXPECT_FALSE(b->IsInteractable());
  PointerInput::Click(Screen({300, 0}));
  app.Tick();
  EXPECT_EQ(above, 0);
  panelGroup->interactable = true;
  b->SetInteractable(false);
  PointerInput::Click(Screen({300, 0}));
  app.Tick();
  EXPECT_EQ(above, 0);
  b->SetInteractable(true);
  PointerInput::Click(Screen({300, 0}));
  app.Tick();
  EXPECT_EQ(above, 1);
}

TEST_F(UiInputTest, PointerEventsArriveInOrderAndADragCancelsTheClick) {
  GameObject* canvas = Canvas("Main");
  GameObject* list = Rect("List", canvas, {0, 0}, {400, 400});
  list->AddComponent<Image>();
  auto* dragger = list->AddComponent<Dragger>();
  list->AddComponent<Probe>();
  GameObject* row = Rect("Row", list, {0, 0}, {300, 100});
  row->AddComponent<Image>();
  row->AddComponent<Probe>();

  PointerInput::Click(Screen({0, 0}));
  app.Tick();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Row.enter", "List.enter", "Row.down", "Row.up", "Row.click"}));

  g_log.clear();
  PointerInput::Drag(Screen({0, 0}), Screen({0, 40}), 3);
  app.Tick();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Row.down", "List.begin", "Row.up", "List.end"}));
  EXPECT_EQ(dragger->drags, 3);

  // A move below the drag threshold still clicks.
  g_log.clear();
  PointerInput::Drag(Screen({0, 0}), Screen({5, 0}), 1);
  app.Tick();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Row.down", "Row.up", "Row.click"}));

  // Leaving the row for the list sends exit to the row only; leaving everything exits the list.
  g_log.clear();
  PointerInput::Move(Screen({0, 150}));
  PointerInput::Move(Screen({500, 0}));
  app.Tick();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Row.exit", "List.exit"}));
}

TEST_F(UiInputTest, PathsThatFindNothingAreReportedAndDropped) {
  log::Capture cap;
  PointerInput::ClickOn("Nowhere/Button");
  app.Tick();
  EXPECT_TRUE(cap.Contains("no active object at \"Nowhere/Button\""));

  events->gameObject().SetActive(false);
  PointerInput::Click({1, 1});
  EXPECT_TRUE(cap.Contains("no enabled event system"));
  EXPECT_EQ(PointerInput::Pending(), 0);
}

TEST_F(UiInputTest, KeysAreDownForExactlyOneFrame) {
  Input::PressBack();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));  // not before the next frame
  app.Tick();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::anyKeyDown());
  app.Tick();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  app.Tick();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));

  // A held key: down once, held until released.
  Input::KeyDown(KeyCode::Keypad0);
  app.Tick();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Keypad0));
  app.Tick();
  app.Tick();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Keypad0));
  EXPECT_TRUE(Input::GetKey(KeyCode::Keypad0));
  Input::KeyUp(KeyCode::Keypad0);
  app.Tick();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Keypad0));
  EXPECT_FALSE(Input::GetKey(KeyCode::Keypad0));

  // Pointer presses feed the mouse buttons.
  GameObject* canvas = Canvas("Main");
  (void)canvas;
  PointerInput::Down({10, 10}, InputButton::Right);
  app.Tick();
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_EQ(Input::mousePosition(), Vec2(10, 10));
  EXPECT_EQ(ParseKeyCode("keypad0"), KeyCode::Keypad0);
  EXPECT_EQ(ParseKeyCode("Back"), KeyCode::Escape);
}

TEST_F(UiInputTest, ScriptedInputQueuesTheSameActions) {
  GameObject* canvas = Canvas("Main");
  int clicks = 0;
  MakeButton("Ok", canvas, {0, 0}, {200, 80}, &clicks);
  const char* lines[] = {"# a comment", "", "click 640 360", "click-on Main/Ok", "back", "key keypad0"};
  for (const char* l : lines) EXPECT_TRUE(InputScript::Run(l)) << l;
  app.Tick();
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Keypad0));

  const char* bad[] = {"click 1", "click a b", "key nope", "jump 1 2", "click-on", "drag 1 2 3"};
  for (const char* l : bad) {
    std::string error;
    EXPECT_FALSE(InputScript::Run(l, &error)) << l;
    EXPECT_NE(error.find(l), std::string::npos);
  }
}
