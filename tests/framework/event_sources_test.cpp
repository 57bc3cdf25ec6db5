// Event sources driven by injected pointer input and frames: lifecycle sources, long press and
// double click timings, toggles, sliders, delays, animation events, state behaviours and the
// destroy coupling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component_fixture.h"
#include "engine/animator.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "framework/events/event_sources.h"

namespace {

using comptest::BusRecorder;
using comptest::Record;
using engine::GameObject;
using engine::ui::PointerInput;

class EventSourcesTest : public comptest::ComponentTest {};

// Adds the source and fills its records afterwards, so on an active object the component already
// exists before it has any record. Tests of sources that fire on enabling therefore pass an
// inactive object and activate it once everything is set. Without a second argument the source
// gets a single record for event E.
template <class T>
T* Source(GameObject* o, std::vector<GameTriggerData> records = {Record("E")}) {
  T* s = o->AddComponent<T>();
  s->Triggers = std::move(records);
  return s;
}

TEST_F(EventSourcesTest, LifecycleSourcesFireAtTheirSteps) {
  struct Case {
    const char* type;
    int afterStart, afterDisable, afterEnable, afterDestroy;
  };
  // The counts are running totals over one object's life, not counts for each step.
  // EnableToTrigger, for example, gives 1 after activation, still 1 after the disable, 2 after the
  // second activation, and stays at 2 through the destruction.
  const Case cases[] = {
      {"StartToTrigger", 1, 1, 1, 1},
      {"EnableToTrigger", 1, 1, 2, 2},
      {"DisableToTrigger", 0, 1, 1, 2},  // destroying an active object disables it first
      {"DestroyToTrigger", 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    BusRecorder log({"E"});
    GameObject* o = Inactive(c.type);
    // The component is made from its registered name, which lets the table hold plain strings. The
    // static_cast is unchecked, so a type added to the table must derive from GameTrigger.
    auto* s = static_cast<GameTrigger*>(o->AddComponentRaw(engine::ComponentRegistry::Instance().Make(c.type)));
    s->Triggers = {Record("E")};
    o->SetActive(true);
    app.Tick();
    EXPECT_EQ(log.Count("E"), c.afterStart) << c.type;
    o->SetActive(false);
    // No frame runs between SetActive(false) and this check, so a disable broadcast has to happen
    // inside the call itself. The other counts are read after a frame, which gives start and
    // destruction steps time to run.
    EXPECT_EQ(log.Count("E"), c.afterDisable) << c.type;
    o->SetActive(true);
    app.Tick();
    EXPECT_EQ(log.Count("E"), c.afterEnable) << c.type;
    engine::Destroy(o);
    app.Tick();
    EXPECT_EQ(log.Count("E"), c.afterDestroy) << c.type;
  }
}

TEST_F(EventSourcesTest, EnableWithSendPassesTheLocalPositionTakenToWorldSpace) {
  BusRecorder log({"E"});
  GameObject* parent = GameObject::Create("Parent");
  parent->transform().localPosition = {10, 0, 0};
  GameObject* o = Inactive("Child", parent);
  o->transform().localPosition = {1, 2, 0};
  // Send has to be set while the object is still inactive: the broadcast happens inside
  // SetActive(true), and no frame follows it before the log is read.
  Source<EnableToTrigger>(o)->Send = true;
  o->SetActive(true);
  ASSERT_EQ(log.events.size(), 1u);
  const engine::Vec3* v = log.events[0].object.As<engine::Vec3>();
  ASSERT_NE(v, nullptr);
  // The child's origin lies at (10+1, 0+2, 0) = (11, 2, 0). Its local position (1, 2, 0) is then
  // treated as a point in the child's own space and added once more, which gives (12, 4, 0).
  // Receivers get this doubled offset, so changing the conversion changes what they see.
  EXPECT_EQ(*v, (engine::Vec3{12, 4, 0}));  // not the world position (11, 2)
}

// Puts a button and its long-press source on one object, since the source follows the interactable
// state of the button beside it. Presses at Screen({0, 0}) land on this object. Holding and
// releasing use separate record lists, so the two kinds of broadcast can be counted apart.
class PressTest : public EventSourcesTest {
 protected:
  void SetUp() override {
    GameObject* canvas = Canvas();
    GameObject* o = Hit("Spin", canvas, {0, 0}, {100, 100});
    button = o->AddComponent<engine::ui::Button>();
    press = Source<ButtonPressToTrigger>(o);
    press->ReleaseTriggers = {Record("Released")};
  }
  engine::ui::Button* button = nullptr;
  ButtonPressToTrigger* press = nullptr;
};

TEST_F(PressTest, LongPressRepeatsWhileHeldAndInteractable) {
  struct Case {
    const char* what;
    bool startShot;
    bool interactable;
    int heldTicks;  // ticks of 0.25 s from the press to the release
    int offAtTick;  // tick after which the button turns non-interactable (0: never)
    int fired, released;
  };
  // At 0.25 s a tick, ten ticks are 2.5 s: the first shot plus repeats at 1 s and 2 s make 3. Two
  // ticks are 0.5 s, too short for a repeat, yet the release is still sent. A button that is
  // non-interactable from the start sends its first shot but neither repeats nor a release.
  // Switched off after tick 6, at 1.5 s, it has sent the first shot and one repeat, and its
  // release is dropped.
  const Case cases[] = {
      {"held 2.5 s: press, 1 s, 2 s", true, true, 10, 0, 3, 1},
      {"short press without the first shot", false, true, 2, 0, 0, 1},
      {"non-interactable: first shot only", true, false, 10, 0, 1, 0},
      {"turned off while held stops at once", true, true, 10, 6, 2, 0},
  };
  for (const Case& c : cases) {
    BusRecorder log({"E", "Released"});
    press->bStartPressSendTrigger = c.startShot;
    // Set anew for each round because all cases share one button, and the last case leaves it
    // non-interactable.
    button->SetInteractable(c.interactable);
    PointerInput::Down(Screen({0, 0}));
    for (int tick = 1; tick <= c.heldTicks; ++tick) {
      app.Tick(0.25);
      if (tick == c.offAtTick) button->SetInteractable(false);
    }
    PointerInput::Up(Screen({0, 0}));
    app.Tick(0.25);
    EXPECT_EQ(log.Count("E"), c.fired) << c.what;
    EXPECT_EQ(log.Count("Released"), c.released) << c.what;
    // The pressed flag must drop even in the cases where no release was broadcast, otherwise the
    // next round would begin with a press still under way.
    EXPECT_FALSE(press->isPointerDown);
    app.Tick(0.25);
  }
}

TEST_F(EventSourcesTest, DoubleClickFiresForClicksWithinTheIntervalOfTheRememberedOne) {
  GameObject* canvas = Canvas();
  GameObject* o = Hit("Icon", canvas, {0, 0}, {100, 100});
  auto* source = Source<ButtonDoubleClickToTrigger>(o);
  BusRecorder log({"E"});
  // Also moves the clock far enough for the closing check, which expects the remembered click time
  // to be above 2.
  app.RunFrames(4, 0.5);        // two seconds after start-up
  engine::Time::timeScale = 0;  // real time counts, not game time
  // Each gap is the length of the frame that handles its click, so the 1.5 s pause comes before
  // the fourth click takes effect, not after it. Clicks two and three each fire, so three quick
  // clicks give two broadcasts. The fourth comes too late and fires nothing, and the fifth, 0.3 s
  // later, pairs with it and brings the total to 3.
  const double gaps[] = {0.3, 0.3, 0.3, 1.5, 0.3};
  const int expected[] = {0, 1, 2, 2, 3};  // the 4th click (1.8 s after the remembered one) is remembered anew
  for (size_t i = 0; i < std::size(gaps); ++i) {
    PointerInput::Click(Screen({0, 0}));
    app.Tick(gaps[i]);
    EXPECT_EQ(log.Count("E"), expected[i]) << "click " << i;
  }
  EXPECT_GT(source->firstClicked, 2.f);
}

TEST_F(EventSourcesTest, ToggleSourceFiresOnTurningOnOrOnEveryChange) {
  struct Case {
    bool useOff;
    int afterOff, afterOn, afterOffAgain;
  };
  // With UseOff false, the sequence off, on, off counts 0, 1, 1, because only turning on fires.
  // With UseOff true each of the three changes fires, giving 1, 2, 3.
  const Case cases[] = {{false, 0, 1, 1}, {true, 1, 2, 3}};
  for (const Case& c : cases) {
    GameObject* o = GameObject::Create("Toggle");
    auto* toggle = o->AddComponent<engine::ui::Toggle>();
    // Starting in the on state makes the first SetIsOn(false) a real change. The silent setter
    // keeps this preparation from notifying listeners.
    toggle->SetIsOnWithoutNotify(true);  // starts on
    Source<ToggleToTrigger>(o)->UseOff = c.useOff;
    // The source gets a frame to start before the toggle changes, and the recorder is created
    // after it, so only the three changes below are counted.
    app.Tick();
    BusRecorder log({"E"});
    toggle->SetIsOn(false);
    EXPECT_EQ(log.Count("E"), c.afterOff);
    toggle->SetIsOn(true);
    EXPECT_EQ(log.Count("E"), c.afterOn);
    toggle->SetIsOn(false);
    EXPECT_EQ(log.Count("E"), c.afterOffAgain);
  }
}

TEST_F(EventSourcesTest, SliderSourceWritesItsValueIntoTheFirstRecord) {
  GameObject* o = GameObject::Create("Slider");
  auto* slider = o->AddComponent<engine::ui::Slider>();
  // The second record carries its own text to show that the slider value replaces the content of
  // the first record alone, while both records are still broadcast.
  auto* source = Source<SliderToTrigger>(o, {Record("E"), Record("F", "keep")});
  BusRecorder log({"E", "F"});
  slider->SetValue(0.25f);
  source->OnChange();
  // The list must hold exactly one entry, so SetValue by itself has not broadcast here; the entry
  // comes from the direct OnChange call. The value 0.25 is exact in binary, so its text has no
  // rounding digits.
  EXPECT_EQ(log.Texts("E"), (std::vector<std::string>{"0.25"}));
  EXPECT_EQ(log.Texts("F"), (std::vector<std::string>{"keep"}));
  source->Triggers.clear();
  source->OnChange();  // no record: nothing written, nothing fired
  EXPECT_EQ(log.events.size(), 2u);
}

TEST_F(EventSourcesTest, DelayFiresOnceThenDisablesAndAgainWhenReEnabled) {
  struct Case {
    float delay;
    int ticksBefore;  // ticks of 0.1 s without a broadcast
  };
  // For a delay of 1 s, nine ticks reach 0.9 s without a broadcast. Zero and negative delays need
  // no waiting ticks and fire within the next two frames, like the others.
  const Case cases[] = {{1.f, 9}, {0.f, 0}, {-1.f, 0}};
  for (const Case& c : cases) {
    BusRecorder log({"E"});
    GameObject* o = GameObject::Create("Delay");
    auto* d = Source<DelayTrigger>(o);
    d->DelayTime = c.delay;
    app.RunFrames(c.ticksBefore, 0.1);
    EXPECT_EQ(log.Count("E"), 0) << c.delay;
    // Two frames instead of one leave room for rounding, since ten steps of 0.1 need not add up to
    // exactly 1.
    app.RunFrames(2, 0.1);
    EXPECT_EQ(log.Count("E"), 1) << c.delay;
    EXPECT_FALSE(d->Enabled());
    d->SetEnabled(true);
    // One frame of 0.1 s is enough for the second broadcast even when the delay is 1 s, so
    // re-enabling does not start the wait over. Code that re-enables this source gets an almost
    // immediate event.
    app.Tick(0.1);
    EXPECT_EQ(log.Count("E"), 2) << c.delay;
    EXPECT_FALSE(d->Enabled());
    engine::Destroy(o);
    app.Tick();
  }
}

TEST_F(EventSourcesTest, AnimationEventIndexOutOfRangeWarnsAndFiresNothing) {
  GameObject* o = GameObject::Create("Anim");
  auto* s = Source<AnimationEventToTrigger>(o, {Record("A"), Record("B")});
  BusRecorder log({"A", "B"});
  engine::log::Capture capture;
  // With two records the valid indices are 0 and 1, so -1 and 2 are the nearest misses on either
  // side.
  s->PlayEventWithIndex(-1);
  s->PlayEventWithIndex(2);
  EXPECT_TRUE(log.events.empty());
  // The warning text contains the object's name, Anim, so the string here has to change together
  // with the name given above.
  EXPECT_EQ(capture.Count("物件Anim內AnimationEvent，指定了超出範圍的Index"), 2);
  s->PlayEventWithIndex(1);
  EXPECT_EQ(log.Count("A"), 0);
  EXPECT_EQ(log.Count("B"), 1);
  s->PlayEvent();
  EXPECT_EQ(log.Count("A"), 1);
}

TEST_F(EventSourcesTest, ButtonSourceRemovesOnlyItsOwnClickHandler) {
  GameObject* canvas = Canvas();
  GameObject* o = Hit("Button", canvas, {0, 0}, {100, 100});
  auto* button = o->AddComponent<engine::ui::Button>();
  int others = 0;
  button->onClick.AddListener([&] { ++others; });
  auto* source = Source<ButtonToTrigger>(o);
  app.Tick();  // the source hooks the click on its first frame
  BusRecorder log({"E"});
  PointerInput::Click(Screen({0, 0}));
  app.Tick();
  EXPECT_EQ(log.Count("E"), 1);
  EXPECT_EQ(others, 1);
  // Only the source component is destroyed, not its object, so the button can still be clicked.
  // The second click then raises the other counter from 1 to 2 while the count for E stays at 1.
  engine::Destroy(source);
  app.Tick();
  PointerInput::Click(Screen({0, 0}));
  app.Tick();
  EXPECT_EQ(log.Count("E"), 1);
  EXPECT_EQ(others, 2);  // the other code's handler survives
}

TEST_F(EventSourcesTest, HoverSourcesFireOnEnterAndExit) {
  GameObject* canvas = Canvas();
  GameObject* o = Hit("Tile", canvas, {0, 0}, {100, 100});
  Source<HoverToTrigger>(o, {Record("In")});
  Source<UnHoverToTrigger>(o, {Record("Out")});
  BusRecorder log({"In", "Out"});
  PointerInput::Move(Screen({0, 0}));
  app.Tick();
  // A point 300 units aside is well outside the 100-unit tile, so this move ends the hover.
  PointerInput::Move(Screen({300, 0}));
  app.Tick();
  EXPECT_EQ(log.Count("In"), 1);
  EXPECT_EQ(log.Count("Out"), 1);
}

TEST_F(EventSourcesTest, StateBehavioursFireAndRemoveObjects) {
  auto controller = engine::AnimatorController::FromText(R"({
    "parameters": [{"name": "go", "kind": "trigger"}, {"name": "back", "kind": "trigger"}],
    "states": [
      {"name": "Idle"},
      {"name": "Show", "behaviours": [
        {"type": "EnterStateToTrigger", "fields": {"EnterStateTriggers": [{"EventId": "In", "TriggerType": 2}]}},
        {"type": "ExitStateToTrigger", "fields": {"ExitStateTriggers": [{"EventId": "Out", "TriggerType": 2}]}}]},
      {"name": "Hide", "behaviours": [{"type": "EnterStateToDisable", "fields": {"DisableParent": true}}]}],
    "transitions": [{"from": "Idle", "to": "Show", "conditions": [{"parameter": "go", "mode": "If"}]},
                    {"from": "Show", "to": "Hide", "conditions": [{"parameter": "back", "mode": "If"}]}]})",
                                                         "test graph");
  ASSERT_NE(controller, nullptr);
  BusRecorder log({"In", "Out"});
  GameObject* parent = GameObject::Create("Panel");
  GameObject* o = GameObject::Create("Animated", &parent->transform());
  auto* animator = o->AddComponent<engine::Animator>();
  animator->SetController(controller);
  // This frame lets the animator settle in Idle first, the one state with a transition that the go
  // trigger opens.
  app.Tick();
  animator->SetTrigger("go");
  app.Tick();
  EXPECT_EQ(log.Count("In"), 1);
  animator->SetTrigger("back");
  // A single frame covers both sides of the move: leaving Show sends Out, and entering Hide
  // deactivates the parent.
  app.Tick();
  EXPECT_EQ(log.Count("Out"), 1);
  EXPECT_FALSE(parent->ActiveSelf());  // the parent went, the animated object itself stays active
  EXPECT_TRUE(o->ActiveSelf());

  // With the parent flag on an object without a parent nothing happens.
  EnterStateToDestory destroyParent;
  destroyParent.DestroyParent = true;
  engine::Handle<GameObject> root = GameObject::Create("Root");
  auto* rootAnimator = root->AddComponent<engine::Animator>();
  // The behaviour is called directly, without a controller. The frame after it matters because a
  // destruction put off to the end of a frame would otherwise go unnoticed; the handle would turn
  // false if the root were destroyed.
  destroyParent.OnStateEnter(*rootAnimator, {}, 0);
  app.Tick();
  EXPECT_TRUE(root);
}

TEST_F(EventSourcesTest, DestroyCouplingDestroysTheBoundObjectsOfItsKey) {
  // The key is assigned while the object is inactive, so it is already in place when activation
  // lets the component bind itself.
  auto bind = [](const std::string& name, const std::string& key) {
    GameObject* o = Inactive(name);
    o->AddComponent<OnDestroyBinding>()->TargetBindingEventID = key;
    o->SetActive(true);
    return o;
  };
  engine::Handle<GameObject> a = bind("A", "X");
  engine::Handle<GameObject> b = bind("B", "X");
  engine::Handle<GameObject> other = bind("C", "Y");
  GameObject* announcer = GameObject::Create("Announcer");
  // Here the key can be set on an active object, because the helper needs it only when it is
  // destroyed.
  announcer->AddComponent<OnDestroyBorcastHelper>()->BindingEventID = "X";
  GameObject* lonely = GameObject::Create("Lonely");
  lonely->AddComponent<OnDestroyBorcastHelper>()->BindingEventID = "Nobody";
  engine::Destroy(lonely);  // no listener: nothing happens
  engine::Destroy(announcer);
  // The announcer's destruction sets off that of the bound objects, so a second frame gives the
  // follow-up destruction time to finish.
  app.RunFrames(2);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_TRUE(other);
  // The destroyed bindings were unbound: a later broadcast of their key reaches nobody.
  EXPECT_EQ(TriggerManager::BindedTriggers().count("DB_X"), 0u);
  // The bus event is named DB_ plus the key. This call has no expectation after it: the test
  // passes if the broadcast returns without touching a destroyed binding.
  TriggerManager::Broadcast("DB_X", TriggerType::Trigger);
}

}  // namespace
