// Paging and scroll markers: page dots and their count, the page of a content position,
// "navigation" scrolling (both markers at once), arrows with wrap-around, item marks, the
// flipper's flip, the carousel's steps and the snapping list's rest positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component_fixture.h"
#include "engine/animator.h"
#include "engine/log.h"
#include "engine/scene_data.h"
#include "engine/ui/scroll_rect.h"
#include "framework/events/event_sources.h"
#include "framework/ui/paging.h"

namespace {

using engine::GameObject;
using engine::ui::RectTransformUtility;

// A parse failure is reported with the parser's message but does not stop the test: gtest's ASSERT
// macros cannot be used in a function that returns a value.
engine::TemplateRef Template(const char* text, const char* name) {
  auto parsed = engine::SceneData::Parse(text, name);
  EXPECT_TRUE(parsed) << parsed.error;
  return engine::TemplateRef::FromDocument(parsed.document);
}

class PagingTest : public comptest::ComponentTest {
 protected:
  PagingTest() {
    canvas = Canvas();
    // The template has an Image and a Button but no ButtonToTrigger; the marker adds that to its
    // dots itself, as the first test checks.
    dot = Template(R"({"objects": [{"name": "Dot", "rect": {"sizeDelta": [20, 20]},
                       "components": [{"type": "Image"}, {"type": "Button"}]}]})",
                   "dot template");
  }
  // A 300-wide view with a content `pages` x 300 wide and a dot marker under it.
  template <class T>
  T* Marker(float contentWidth, float spacing = 0) {
    GameObject* view = Rect("View", canvas, {0, 0}, {300, 200});
    // Overwrites the fixture's content, so SetContentX and ContentX act on the marker made last; a
    // test with two markers must save the first one's content itself.
    content = Rect("Content", view, {0, 0}, {contentWidth, 200});
    GameObject* layout = Rect("Dots", canvas, {0, -150}, {300, 30});
    // The object stays inactive while the marker's fields are filled, and SetActive(true) comes
    // last, so the marker starts with its view, content and dot template in place.
    GameObject* o = Inactive("Marker", canvas);
    T* m = o->AddComponent<T>();
    m->scrollView = view;
    m->content = content;
    m->pageMarkLayout = layout;
    m->pageMark = dot;
    m->Spacing = spacing;
    o->SetActive(true);
    return m;
  }
  void SetContentX(float x) { RectTransformUtility::SetAnchoredPosition(content->transform(), {x, 0}); }
  float ContentX() const { return content->transform().localPosition.x; }
  GameObject* canvas = nullptr;
  GameObject* content = nullptr;
  engine::TemplateRef dot;
};

TEST_F(PagingTest, OneDotPerPageWidthAndTheDotsFireNavigation) {
  // One dot per started page of 300: 903 / 300 is 3.01, which rounds up to 4, and a content
  // narrower than the view still gets one.
  const std::pair<float, int> cases[] = {{900, 3}, {903, 4}, {300, 1}, {100, 1}};
  for (const auto& [width, dots] : cases) {
    auto* m = Marker<ScrollItemMark>(width);
    app.Tick();
    EXPECT_EQ(m->pageCount, dots) << width;
    ASSERT_EQ(m->pageMarkList.size(), static_cast<size_t>(dots));
    auto* source = m->pageMarkList.back()->GetComponent<ButtonToTrigger>();
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->Triggers.size(), 1u);
    EXPECT_EQ(source->Triggers[0].EventId, "navigation");
    EXPECT_EQ(source->Triggers[0].TriggerType, TriggerType::Trigger);
    // Pages count from 0 here, so the last of three dots sends "2".
    EXPECT_EQ(source->Triggers[0].Parameter, std::to_string(dots - 1));
    engine::Destroy(&m->gameObject());
    app.Tick();
  }
}

TEST_F(PagingTest, PageOfTheContentRoundsHalvesToEven) {
  auto* m = Marker<ScrollItemMark>(1500, 20);  // page width 320
  app.Tick();
  // Content moves left as pages advance, hence the negative values: -1.5 pages is x = -1.5 * 320 =
  // -480. Halves go to the even neighbour, so 1.5 and 2.5 both give 2 and 0.5 gives 0, while 0.6
  // gives 1.
  const std::pair<float, int> cases[] = {{-1.5f, 2}, {-2.5f, 2}, {-0.5f, 0}, {-0.6f, 1}, {0.f, 0}, {-3.4f, 3}};
  for (const auto& [pages, expected] : cases) {
    SetContentX(pages * m->pageWeight);
    // Called directly, so the index comes from the position just set, with no frame in between.
    m->checkPageDot();
    EXPECT_EQ(m->pageIndex, expected) << pages;
    for (size_t i = 0; i < m->pageMarkList.size(); ++i)
      EXPECT_EQ(m->pageMarkList[i]->color.a, static_cast<int>(i) == expected ? 1.f : 0.7f) << pages << " dot " << i;
  }
}

TEST_F(PagingTest, NavigationScrollsEveryEnabledMarkerAndArrowsWrap) {
  auto* first = Marker<ScrollItemMark>(900);
  GameObject* firstContent = content;
  auto* second = Marker<ScrollPageMark>(900);
  for (int i = 0; i < 3; ++i) Rect("Page", content, {0, 0}, {300, 200});
  app.Tick();
  EXPECT_EQ(second->pageCount, 3);
  // A dot press reaches both markers.
  first->pageMarkList[2]->GetComponent<engine::ui::Button>()->Press();
  app.RunFrames(120);
  EXPECT_NEAR(firstContent->transform().localPosition.x, -600.f, 2.f);
  EXPECT_NEAR(ContentX(), -600.f, 2.f);
  EXPECT_FALSE(first->Scrolling());
  // A disabled marker has unbound: it stays where it is.
  second->SetEnabled(false);
  TriggerManager::Broadcast("navigation", TriggerType::Trigger, "0");
  app.RunFrames(120);
  EXPECT_NEAR(firstContent->transform().localPosition.x, 0.f, 2.f);
  EXPECT_NEAR(ContentX(), -600.f, 2.f);

  struct Arrow {
    int page, step, target;
  };
  // Steps wrap over the three pages: 2 + 1 goes to 0 and 0 - 1 to 2, while 1 + 1 is a plain step.
  // pageIndex is set by hand below because the target is worked out from it, not from where the
  // content stands.
  const Arrow arrows[] = {{2, 1, 0}, {0, -1, 2}, {1, 1, 2}};
  for (const Arrow& a : arrows) {
    first->pageIndex = a.page;
    first->ArrowButton(a.step);
    app.RunFrames(120);
    EXPECT_NEAR(firstContent->transform().localPosition.x, -300.f * a.target, 2.f) << a.page << a.step;
  }
  // A parameter that is no page index logs and starts nothing.
  engine::log::Capture capture;
  TriggerManager::Broadcast("navigation", TriggerType::Trigger, "two");
  EXPECT_FALSE(first->Scrolling());
  EXPECT_TRUE(capture.Contains("needs a page index"));
}

TEST_F(PagingTest, ItemModeCountsAnchorsFromOneAndRestylesMarks) {
  GameObject* view = Rect("View", canvas, {0, 0}, {300, 200});
  content = Rect("Content", view, {0, 0}, {1200, 200});
  GameObject* o = Inactive("Marker", canvas);
  auto* m = o->AddComponent<ScrollItemMark>();
  m->marktype = ScrollItemMark::Marktype::Item;
  m->scrollView = view;
  m->content = content;
  m->selectSprite = std::make_shared<engine::ui::Sprite>();
  // With its left edge as the reference, the content rests at x -100, -400 and -700 for these
  // anchors. No dot template is set; the marks are images already in the scene, one per anchor.
  for (float x : {100.f, 400.f, 700.f}) {
    m->separateObjects.emplace_back(Rect("Anchor", content, {x, 0}, {10, 10}));
    m->itemMark.emplace_back(Rect("Mark", canvas, {x, -150}, {10, 10})->AddComponent<engine::ui::Image>());
  }
  SetContentX(-250);  // past the first anchor's -100, not the second's -400
  o->SetActive(true);
  app.Tick();
  EXPECT_EQ(m->pageCount, 3);
  EXPECT_EQ(m->pageIndex, 0);
  EXPECT_EQ(m->itemMark[0]->transform().localScale, (engine::Vec3{1.2f, 1.2f, 1}));
  EXPECT_EQ(m->itemMark[0]->sprite(), m->selectSprite);
  EXPECT_EQ(m->itemMark[1]->transform().localScale, (engine::Vec3{1, 1, 1}));

  // In this mode the parameter counts from 1 although pageIndex counts from 0: "2" goes to the
  // second anchor at -400, and "0" is refused below.
  TriggerManager::Broadcast("navigation", TriggerType::Trigger, "2");
  app.RunFrames(120);
  EXPECT_NEAR(ContentX(), -400.f, 2.f);
  engine::log::Capture capture;
  TriggerManager::Broadcast("navigation", TriggerType::Trigger, "0");
  EXPECT_FALSE(m->Scrolling());
  EXPECT_TRUE(capture.Contains("outside 1..3"));
}

TEST_F(PagingTest, FlipperFlipsAndPutsThePictureThatSlidInAtTheCentre) {
  GameObject* flipper = Rect("Flipper", canvas, {0, 0}, {100, 300});
  // The flipper stays inactive until its three pictures are assigned, because its pivots follow
  // from where they stand, 100 apart.
  flipper->SetActive(false);
  auto make = [&](const char* n, float y) {
    GameObject* o = Rect(n, flipper, {0, y}, {100, 100});
    auto* image = o->AddComponent<engine::ui::Image>();
    auto sprite = std::make_shared<engine::ui::Sprite>();
    sprite->name = n;
    image->SetSprite(sprite);
    return image;
  };
  auto* page = flipper->AddComponent<UIFlipPage>();
  page->_imageLeft = make("Left", -100);
  page->_imageCenter = make("Center", 0);
  page->_imageRight = make("Right", 100);
  page->_moveSpeed = 0.5f;
  flipper->SetActive(true);
  const float centre = page->_pivotCenter;
  EXPECT_FLOAT_EQ(page->_pivotLeft, centre - 100);

  int calls = 0;
  std::string centreAtCall;
  page->FlipDown([&] {
    ++calls;
    // Read inside the callback, to prove that the pictures have changed places before the callback
    // runs.
    centreAtCall = page->_imageCenter->sprite()->name;
  });
  EXPECT_TRUE(page->Flipping());
  app.RunFrames(30);
  EXPECT_FALSE(page->Flipping());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(centreAtCall, "Right");  // flipping down brings the right picture to the centre
  EXPECT_FLOAT_EQ(flipper->transform().Position().y, centre);

  // While touching, a flip is dropped with its callback; through OnDragFinish it always runs.
  page->OnStartDrag();
  page->FlipUp([&] { ++calls; });
  app.RunFrames(30);
  // The 30 frames before this check show that the callback was dropped and not merely delayed.
  EXPECT_EQ(calls, 1);
  page->OnDragFinish(UIDragRecognizer::DragState::DragOverTriggerUp, [&] { ++calls; });
  EXPECT_FALSE(page->_isTouching);
  app.RunFrames(30);
  EXPECT_EQ(calls, 2);
}

TEST_F(PagingTest, CarouselDuplicatesItsCardsAndStepsOnePitch) {
  // Stored before the first Instantiate, because the card's Animator names its controller by the
  // key "test/card".
  engine::AnimatorController::Store(
      "test/card",
      engine::AnimatorController::FromText(
          R"({"parameters": [{"name": "Focus", "kind": "bool"}], "states": [{"name": "Idle"}]})", "card graph"));
  engine::TemplateRef card = Template(R"({"objects": [{"name": "Card", "rect": {"sizeDelta": [280, 200]},
      "components": [{"type": "Animator", "fields": {"controller": "test/card"}}]}]})",
                                      "card template");
  GameObject* strip = Rect("Strip", canvas, {0, 0}, {900, 200});
  for (int i = 0; i < 3; ++i) {
    GameObject* c = engine::Instantiate(card, &strip->transform());
    c->SetName("Card" + std::to_string(i));
    RectTransformUtility::SetAnchoredPosition(c->transform(), {300.f * i, 0});
  }
  GameObject* o = Hit("Carousel", canvas, {0, 0}, {900, 200});
  o->SetActive(false);
  auto* tools = o->AddComponent<ScrollTools>();
  tools->EventId = "Carousel";
  tools->moveTarget = strip;
  tools->scrollTime = 0.5f;
  o->SetActive(true);
  app.Tick();
  // The copies go in front: children 0 to 2 are copies at x -900, -600 and -300, and children 3 to
  // 5 are the scene's cards at 0, 300 and 600. Focus index 3 is therefore the card at the centre.
  ASSERT_EQ(strip->ChildCount(), 6);
  EXPECT_EQ(tools->lastIndex, 5);
  EXPECT_EQ(tools->focusIndex, 3);
  EXPECT_EQ(strip->Child(3)->Name(), "Card0");  // the scene's first card, at the focus
  EXPECT_EQ(strip->Child(0)->Name(), "Card0");  // its copy, leftmost
  EXPECT_TRUE(strip->Child(3)->GetComponent<engine::Animator>()->GetBool("Focus"));

  // This step moves the strip right by one pitch of 300, so child 2 at -300 comes to the centre.
  // It gets Focus when the step starts, not when it ends.
  TriggerManager::Broadcast("Carousel", TriggerType::Trigger);
  EXPECT_TRUE(tools->isStartLerp);
  EXPECT_TRUE(strip->Child(2)->GetComponent<engine::Animator>()->GetBool("Focus"));  // the card arriving
  TriggerManager::Broadcast("Carousel", TriggerType::UnTrigger);                     // refused during a step
  // 31 frames cover the 0.5 s scrollTime. Resting at exactly one pitch, 300, also shows that the
  // UnTrigger had no effect.
  app.RunFrames(31);
  EXPECT_FALSE(tools->isStartLerp);
  EXPECT_NEAR(RectTransformUtility::AnchoredPosition(strip->transform()).x, 300.f, 1e-3f);
  EXPECT_EQ(strip->Child(0)->Name(), "Card2");  // the last card wrapped to the front
  // The wrapped card goes one pitch beyond the leftmost one: -900 - 300 = -1200. Its move to the
  // front shifts the others by one, so the focused card is child 3 again.
  EXPECT_NEAR(RectTransformUtility::AnchoredPosition(strip->Child(0)->transform()).x, -1200.f, 1e-3f);

  // A tap without horizontal movement steps right; a swipe left steps left.
  engine::ui::PointerInput::Click(Screen({0, 0}));
  app.RunFrames(32);
  EXPECT_NEAR(RectTransformUtility::AnchoredPosition(strip->transform()).x, 600.f, 1e-3f);
  engine::ui::PointerInput::Down(Screen({50, 0}));
  app.Tick();
  engine::ui::PointerInput::Up(Screen({-50, 0}));
  app.RunFrames(32);
  EXPECT_NEAR(RectTransformUtility::AnchoredPosition(strip->transform()).x, 300.f, 1e-3f);
  EXPECT_EQ(strip->Child(5)->Name(), "Card1");  // the first card (Card1 after two right steps) went to the end
}

TEST_F(PagingTest, SnappingListAimsAtTheNearestRestPosition) {
  // AimNearest needs no scene: it picks from pageArray and leaves its result in targetPos.
  ScrollManager manager;
  // The nearest rest position wins: 0.78 is 0.22 from 1.0 but 0.25 from 0.53. 0.765 lies halfway
  // between those two and is expected to go up to 1.0. A release at 0 aims at 0.03, not at the
  // very end.
  const std::pair<float, float> cases[] = {{0.78f, 1.0f}, {0.2f, 0.03f}, {0.765f, 1.0f}, {0.5f, 0.53f}, {0.f, 0.03f}};
  for (const auto& [released, aim] : cases) {
    manager.AimNearest(released);
    EXPECT_FLOAT_EQ(manager.targetPos, aim) << released;
  }
  manager.pageArray = {0.4f};
  manager.AimNearest(0.9f);
  EXPECT_FLOAT_EQ(manager.targetPos, 0.4f);

  // In a scene it pulls the scroll view toward the aim each frame.
  GameObject* view = Hit("List", canvas, {0, 0}, {300, 300});
  GameObject* list = Rect("Content", view, {0, 0}, {300, 1200});
  auto* scroll = view->AddComponent<engine::ui::ScrollRect>();
  scroll->content = list;
  scroll->horizontal = false;
  auto* snap = view->AddComponent<ScrollManager>();
  snap->scrollRect = scroll;
  // Set by hand, so the pull is tested without a drag. The content can travel 1200 - 300 = 900
  // units, which makes the tolerance of 0.01 about 9 units.
  snap->targetPos = 0.53f;
  app.RunFrames(300);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.53f, 0.01f);
}

}  // namespace
