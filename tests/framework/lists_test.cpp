// Recycling lists, tabs and state switches: the live-row list and its order under a scrolling
// recycling view (row reuse), tab looks, page dots, the state cycle and the colour switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component_fixture.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/ui/recycling_scroll_view.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/flow/boot_settings.h"
#include "framework/ui/lists.h"

namespace {

using engine::GameObject;

// A recycled row of the tests (rows carry their list index in their name).
class TestRow : public LoopScrollRectBaseItem {};

class ListsTest : public comptest::ComponentTest {
 protected:
  ListsTest() {
    // TestRow exists only in these tests, so the registry has to be told its name and its base
    // before any row is created.
    engine::ComponentRegistry::Instance().Register<TestRow>("TestRow", "LoopScrollRectBaseItem");
    canvas = Canvas();
  }
  // The colour config is a process-wide instance, so it is cleared here to keep one test's sprites
  // from reaching the next.
  ~ListsTest() override { Zolv::Varemo::Utility::UITabColorConfig::SetInstance(nullptr); }
  LoopScrollRectBaseItem* Row(const std::string& name) { return GameObject::Create(name)->AddComponent<TestRow>(); }
  GameObject* canvas = nullptr;
};

// The inserts build A, then A B, then C A B, so the order checked below tells inserting at the
// front from appending.
TEST_F(ListsTest, LiveRowListKeepsOrderAndRefusesDuplicatesAndBadIndexes) {
  auto* list = GameObject::Create("Content")->AddComponent<LoopScrollRectContent>();
  auto* a = Row("A");
  auto* b = Row("B");
  auto* c = Row("C");
  list->InsertAtFirst(a);
  list->AddItem(b);
  list->InsertAtFirst(c);
  ASSERT_EQ(list->ChildCount(), 3);
  EXPECT_EQ(list->GetChild(0), c);
  EXPECT_EQ(list->GetChild(1), a);
  EXPECT_EQ(list->GetChild(2), b);
  engine::log::Capture capture;
  // A row already in the list is refused by either method: the count stays at 3, and each call
  // logs one line under its own method's name.
  list->AddItem(a);
  list->InsertAtFirst(b);
  EXPECT_EQ(list->ChildCount(), 3);
  EXPECT_EQ(capture.Count("[LoopScrollRectContent.AddItem] Already has item"), 1);
  EXPECT_EQ(capture.Count("[LoopScrollRectContent.InsertAtFirst] Already has item"), 1);
  // Index 3 equals the count and is the first invalid one. Bad indexes return null and log, and
  // the negative index is tested apart from the too large ones.
  EXPECT_EQ(list->GetChild(3), nullptr);
  EXPECT_TRUE(capture.Contains("[LoopScrollRectContent.GetChild] Child's lenght is less than 3"));
  EXPECT_EQ(list->RemoveChild(5), nullptr);
  EXPECT_TRUE(capture.Contains("[LoopScrollRectContent.RemoveChild] Child's lenght is less than 5"));
  EXPECT_EQ(list->GetChild(-1), nullptr);  // refused, not a crash
  // Removal hands back the row and only takes it off the list, leaving C and B.
  EXPECT_EQ(list->RemoveChild(1), a);
  EXPECT_EQ(list->ChildCount(), 2);
  EXPECT_TRUE(engine::Alive(&a->gameObject()));  // the row's object is left alone
}

// The row list sits on the scroll content and is compared with the view's own live rows after each
// jump, so rows must enter and leave it at the correct end.
TEST_F(ListsTest, RecyclingViewKeepsTheRowListInScreenOrderWhileReusingRows) {
  GameObject* view = Hit("View", canvas, {0, 0}, {200, 200});
  GameObject* content = Rect("Content", view, {0, 0}, {0, 0});
  engine::RectData& r = content->transform().Rect();
  // Anchors and pivot at the top edge make a positive content offset scroll towards later rows,
  // with offset 0 showing the first row at the top.
  r.anchorMin = {0, 1};
  r.anchorMax = {1, 1};
  r.pivot = {0.5f, 1};
  engine::ui::RectTransformUtility::SetAnchoredPosition(content->transform(), {0, 0});
  auto* rows = content->AddComponent<LoopScrollRectContent>();
  GameObject* templ = Rect("RowTemplate", canvas, {0, 0}, {200, 40});
  templ->AddComponent<TestRow>();
  templ->SetActive(false);
  auto* list = view->AddComponent<engine::ui::RecyclingScrollView>();
  list->content = content;
  list->horizontal = false;
  list->movementType = engine::ui::MovementType::Clamped;
  list->rowObject = templ;
  list->totalCount = 30;
  // Each row is renamed when it is given an index, so a reused row that kept old data would show
  // up as a wrong name below.
  list->provideData = [](GameObject& row, int index) { row.SetName(std::to_string(index)); };
  app.Tick();
  // With 40-high rows, 30 still shows part of row 0, 130 starts inside row 3 and 610 inside row
  // 15. The jumps to 610 and back to 5 replace the whole window at once. The furthest offset is 30
  // * 40 - 200 = 1000, so clamping alters none of them.
  for (float offset : {0.f, 30.f, 130.f, 610.f, 5.f}) {
    list->SetContentPosition({0, offset});
    app.Tick();
    // The counts must match before the loop, because it uses the same index on both lists.
    ASSERT_EQ(rows->ChildCount(), list->LiveCount()) << offset;
    for (int i = 0; i < rows->ChildCount(); ++i) {
      ASSERT_NE(rows->GetChild(i), nullptr);
      EXPECT_EQ(&rows->GetChild(i)->gameObject(), list->LiveRow(i)) << offset;
      EXPECT_EQ(rows->GetChild(i)->gameObject().Name(), std::to_string(list->LiveIndex(i)));
    }
  }
  EXPECT_LE(list->CreatedCount(), 7);  // a 200-high view of 40-high rows needs at most 6 (+1 in transit)
}

TEST_F(ListsTest, TabLooksFollowTheToggle) {
  // Sprites carry a name, so the checks can tell which source and which state supplied the picture
  // shown.
  auto sprite = [](const char* n) {
    auto s = std::make_shared<engine::ui::Sprite>();
    s->name = n;
    return std::shared_ptr<const engine::ui::Sprite>(s);
  };
  auto config = std::make_shared<Zolv::Varemo::Utility::UITabColorConfig>();
  config->OnSelectedSprite = sprite("cfg-on");
  config->OnFreeSprite = sprite("cfg-off");
  Zolv::Varemo::Utility::UITabColorConfig::SetInstance(config);

  struct Case {
    bool startsOn;
    bool withSelectedRoot;
    bool loadConfig;
  };
  // The rows cover a tab that starts on and one that starts off, with and without a selected root,
  // and with sprites from the shared config or from the tab's own data.
  const Case cases[] = {{true, false, true}, {false, true, false}, {true, true, false}};
  for (const Case& c : cases) {
    GameObject* freeRoot = GameObject::Create("Free");
    GameObject* selectedRoot = GameObject::Create("Selected");
    // Kept inactive until its fields are filled in, so the tab does not wake half configured. It
    // starts under the selected root, so ending up under the free root proves that it was moved.
    GameObject* o = Inactive("Tab", selectedRoot);
    auto* toggle = o->AddComponent<engine::ui::Toggle>();
    toggle->SetIsOnWithoutNotify(c.startsOn);
    auto* bg = o->AddComponent<engine::ui::Image>();
    auto* label = Rect("Caption", o, {0, 0}, {10, 10})->AddComponent<engine::ui::Text>();
    GameObject* badge = GameObject::Create("OnlyWhenFree");
    auto* tab = o->AddComponent<HighLightTab>();
    tab->_toggle = toggle;
    tab->_tabImage = bg;
    tab->_tabText = label;
    tab->_onFreeRoot = freeRoot;
    if (c.withSelectedRoot) tab->_onSelectedRoot = selectedRoot;
    tab->_loadConfig = c.loadConfig;
    tab->_customizeData.OnSelectedSprite = sprite("own-on");
    tab->_customizeData.OnFreeSprite = sprite("own-off");
    // The text colours come from the tab's own data in every row, even when the sprites come from
    // the config.
    tab->_customizeData.OnSelectedTextColor = {1, 0, 0, 1};
    tab->_customizeData.OnFreeTextColor = {0, 0, 1, 1};
    tab->_customizeData.TabName = "News";
    // The flag is the item's active state while the tab is selected, so false shows the badge only
    // when the tab is off.
    tab->_customizeData.Items = {{badge, false}};
    o->SetActive(true);
    app.Tick();  // first frame: under the free root, then the current look
    EXPECT_EQ(label->text(), "News");
    // The first pass changes nothing and checks the look left by the first frame; the next two
    // flip the toggle and flip it back.
    for (bool on : {c.startsOn, !c.startsOn, c.startsOn}) {
      if (toggle->isOn() != on) toggle->SetIsOn(on);
      const std::string expected = std::string(c.loadConfig ? "cfg" : "own") + (on ? "-on" : "-off");
      EXPECT_EQ(bg->sprite()->name, expected);
      EXPECT_EQ(label->color, on ? (engine::Color{1, 0, 0, 1}) : (engine::Color{0, 0, 1, 1}));
      EXPECT_EQ(badge->ActiveSelf(), !on);
      GameObject* parent = o->Parent();
      // Without a selected root, a selected tab stays under the free root.
      EXPECT_EQ(parent, (on && c.withSelectedRoot) ? selectedRoot : freeRoot) << on;
    }
  }
}

TEST_F(ListsTest, IndexDotsAreMadeOnceAndHiddenNotDestroyed) {
  GameObject* root = Rect("Dots", canvas, {0, 0}, {300, 20});
  GameObject* templ = Rect("Dot", canvas, {0, 100}, {10, 10});
  auto* dotImage = templ->AddComponent<engine::ui::Image>();
  templ->SetActive(false);
  auto* state = GameObject::Create("Index")->AddComponent<UIIndexState>();
  state->_root = root;
  state->_rootRect = root;
  state->_indexItem = dotImage;
  // The two sprites have no names, so the checks below compare the pointers themselves.
  state->_selectedSprite = std::make_shared<engine::ui::Sprite>();
  state->_notSelectedSprite = std::make_shared<engine::ui::Sprite>();
  auto shown = [&] {
    int n = 0;
    for (auto& h : state->_items) n += h->gameObject().ActiveSelf() ? 1 : 0;
    return n;
  };
  // Each entry is the requested count, the dots that exist afterwards and the dots visible. Going
  // from 3 to 5 makes only two more, and asking for 2 hides three of the five without destroying
  // them.
  const std::tuple<int, size_t, int> spawns[] = {{3, 3, 3}, {5, 5, 5}, {2, 5, 2}};
  for (const auto& [count, made, visible] : spawns) {
    state->SpawnIndexItems(count);
    EXPECT_EQ(state->_items.size(), made) << count;
    EXPECT_EQ(shown(), visible) << count;
  }
  state->ShowHighLight(4);  // a hidden dot counts
  EXPECT_EQ(state->_items[4]->sprite(), state->_selectedSprite);
  // With five dots the last index is 4, so 5 is ignored and the previous highlight stays. A
  // negative index, by contrast, clears the highlight from every dot.
  state->ShowHighLight(5);  // past the dots: nothing changes
  EXPECT_EQ(state->_items[4]->sprite(), state->_selectedSprite);
  state->ShowHighLight(-1);
  for (auto& h : state->_items) EXPECT_EQ(h->sprite(), state->_notSelectedSprite);
  // Index 1 is highlighted and four dots are shown, which brings back dots that the last spawn had
  // hidden.
  state->UpdateState(1, 4);
  EXPECT_EQ(shown(), 4);
  EXPECT_EQ(state->_items[1]->sprite(), state->_selectedSprite);
}

TEST_F(ListsTest, StateSwitchCyclesAndWrapsItsIndex) {
  auto* sw = GameObject::Create("Switch")->AddComponent<StateSwitchObject>();
  std::vector<int> invoked;
  sw->_states.resize(3);
  // The index is captured by value because the loop variable is gone by the time a listener runs.
  for (int i = 0; i < 3; ++i) sw->_states[i].Event.AddListener([&invoked, i] { invoked.push_back(i); });
  struct Step {
    int trigger;  // -1: plain OnTrigger
    int invokedState, currentAfter;
  };
  // Trigger(4) wraps to 4 % 3 = 1, raises state 1 and moves the index on to 2. OnTrigger then
  // raises state 2 and wraps to 0, the next one raises 0 and moves to 1, and Trigger(2) raises 2
  // and wraps to 0 again.
  const Step steps[] = {{4, 1, 2}, {-1, 2, 0}, {-1, 0, 1}, {2, 2, 0}};
  for (const Step& s : steps) {
    invoked.clear();
    if (s.trigger >= 0) sw->Trigger(s.trigger);
    else sw->OnTrigger();
    EXPECT_EQ(invoked, (std::vector<int>{s.invokedState}));
    EXPECT_EQ(sw->CurrentIndex(), s.currentAfter);
  }
  engine::log::Capture capture;
  invoked.clear();
  sw->SetCurrentIndex(-2);  // kept as it is, refused when used
  EXPECT_EQ(sw->CurrentIndex(), -2);
  sw->OnTrigger();
  EXPECT_TRUE(invoked.empty());
  // With no states there is no size to wrap by, so Trigger has to refuse the call. This is the
  // second of the two log lines counted below; the first came from the index -2.
  sw->_states.clear();
  sw->Trigger(3);
  EXPECT_EQ(capture.Count("out of range"), 2);
}

TEST_F(ListsTest, ColorSwitchRecoloursEveryGraphic) {
  auto* sw = GameObject::Create("Colours")->AddComponent<ColorSwitchComponent>();
  sw->_colorList = {{1, 0, 0, 1}, {0, 1, 0, 1}};
  // Index 7 is also past the two colours, but with no graphics listed there is nothing to
  // recolour.
  sw->UpdateColor(7);  // no graphics: nothing happens
  auto* a = GameObject::Create("A")->AddComponent<engine::ui::Image>();
  auto* b = GameObject::Create("B")->AddComponent<engine::ui::Text>();
  sw->_graphics = {a, b};
  sw->UpdateColor(1);
  EXPECT_EQ(a->color, (engine::Color{0, 1, 0, 1}));
  EXPECT_EQ(b->color, (engine::Color{0, 1, 0, 1}));
  engine::log::Capture capture;
  // Index 2 is one past the last colour: the call logs and leaves the graphics in their previous
  // green.
  sw->UpdateColor(2);
  EXPECT_TRUE(capture.Contains("out of range"));
  EXPECT_EQ(a->color, (engine::Color{0, 1, 0, 1}));
}

}  // namespace
