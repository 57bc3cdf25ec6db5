// Input relays and gestures driven by injected pointer input: the spin-style button's click,
// double click and long press timings, the drag recogniser's threshold states, and the relays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "component_fixture.h"
#include "engine/animator.h"
#include "engine/effects/skeleton_animation.h"
#include "engine/log.h"
#include "engine/ui/toggle.h"
#include "framework/ui/input_relays.h"

namespace {

using engine::GameObject;
using engine::ui::PointerInput;
using DragState = UIDragRecognizer::DragState;

// The canvas is made in the constructor, which C++ runs before a derived fixture's constructor, so
// the derived fixtures below can already parent their objects under it.
class InputRelaysTest : public comptest::ComponentTest {
 protected:
  InputRelaysTest() { canvas = Canvas(); }
  GameObject* canvas = nullptr;
};

// Drives one button with scripted input and counts its three events. The counters belong to the
// fixture, so a test that plays several scripts must clear them itself between runs.
class ButtonControlTest : public InputRelaysTest {
 protected:
  ButtonControlTest() {
    GameObject* o = Hit("Spin", canvas, {0, 0}, {100, 100});
    control = o->AddComponent<UIButtonControl>();
    GameObject* art = Rect("Art", o, {0, 0}, {100, 100});
    skeleton = art->AddComponent<engine::effects::SkeletonGraphic>();
    // The art covers the same 100 by 100 area as the button, so it is taken out of raycasts to
    // leave the pointer to the button's own object.
    skeleton->raycastTarget = false;
    control->onClick.AddListener([this] { ++clicks; });
    control->onDoubleClick.AddListener([this] { ++doubles; });
    control->onPress.AddListener([this] { ++presses; });
  }
  // 'D' presses, 'U' releases (both in the next frame), '.' runs a frame of 0.25 s.
  void Play(const std::string& script) {
    // Only a '.' advances time, so "DU." hands a press and its release to the same frame, while
    // "D.U." holds the press for one frame. A script ending in 'D' or 'U' leaves that input
    // pending until a later tick.
    for (char c : script) {
      if (c == 'D') PointerInput::Down(Screen({0, 0}));
      else if (c == 'U') PointerInput::Up(Screen({0, 0}));
      else app.Tick(0.25);
    }
  }
  UIButtonControl* control = nullptr;
  engine::effects::SkeletonGraphic* skeleton = nullptr;
  int clicks = 0, doubles = 0, presses = 0;
};

// Every row runs on the same control, so the rows depend on the settling step at the end of the
// loop to start from an idle button.
TEST_F(ButtonControlTest, TellsClicksDoubleClicksAndLongPressesApart) {
  struct Case {
    const char* what;
    const char* script;
    int clicks, doubles, presses;
  };
  // Time is counted in quarter seconds. In "DU.DU." the second tap arrives one frame after the
  // first, inside the 0.5 s window, so the pair gives one double click and no single ones. In
  // "D.U.D.U.D.U.." the releases are two frames, or 0.5 s, apart, so they count as three clicks,
  // and the three short holds are not summed.
  const Case cases[] = {
      {"a tap: nothing yet 0.25 s after the release", "DU.", 0, 0, 0},
      {"a tap: onClick 0.5 s after the release", "DU..", 1, 0, 0},
      {"a second tap within 0.5 s: one double click", "DU.DU.", 0, 1, 0},
      {"taps in a row pair into double clicks", "DU.DU.DU.DU.", 0, 2, 0},
      {"a 1.25 s hold: onPress while held", "D.....", 0, 0, 1},
      {"the long press's release counts no click", "D.....U...", 0, 0, 1},
      {"a tap right after a long press clicks", "D.....U.DU..", 1, 0, 1},
      {"a tap then a hold: the click comes while held", "DU.D.", 1, 0, 0},
      {"short presses never add up to a long press", "D.U.D.U.D.U..", 3, 0, 0},
  };
  for (const Case& c : cases) {
    clicks = doubles = presses = 0;
    Play(c.script);
    EXPECT_EQ(clicks, c.clicks) << c.what;
    EXPECT_EQ(doubles, c.doubles) << c.what;
    EXPECT_EQ(presses, c.presses) << c.what;
    // Needed by rows that end with the pointer still down, such as "D....." and "DU.D.". Events
    // raised during this extra second are discarded when the next row zeroes the counters.
    Play("U....");  // settle: release and let any click series end
  }
}

TEST_F(ButtonControlTest, PressTintsAndInteractableGatesInput) {
  PointerInput::Down(Screen({0, 0}));
  app.Tick(0.25);
  EXPECT_EQ(skeleton->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  PointerInput::Up(Screen({0, 0}));
  app.Tick(0.25);
  EXPECT_EQ(skeleton->color, (engine::Color{1, 1, 1, 1}));
  // Lets the tap above finish its click series before the counter is cleared; otherwise its late
  // click could land in the disabled phase and spoil the sum checked there.
  Play("....");
  clicks = 0;

  control->interactable(false);
  // No frame runs between the call and this check, so the tint has to change inside interactable()
  // itself.
  EXPECT_EQ(skeleton->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  // On an active button this script would give a click (a tap followed by 1 s) and a long press (a
  // 1.25 s hold), so a sum of zero shows that both paths are blocked.
  Play("DU....D.....U..");
  EXPECT_EQ(clicks + doubles + presses, 0);
  control->interactable(true);
  EXPECT_EQ(skeleton->color, (engine::Color{1, 1, 1, 1}));
  Play("DU..");
  EXPECT_EQ(clicks, 1);
}

// Records each state the recogniser reports, in order. The relay component is added to the object
// before the recogniser that hooks it.
class DragTest : public InputRelaysTest {
 protected:
  DragTest() {
    GameObject* o = Hit("Pager", canvas, {0, 0}, {600, 600});
    o->AddComponent<UITrigger>();
    recognizer = o->AddComponent<UIDragRecognizer>();
    // With a threshold of 100, the offsets 130, 150 and 160 used below lie past it, while 10, 20
    // and 60 lie inside.
    recognizer->_threahold = 100;
    recognizer->OnDragStateChange.Add(engine::Callback<DragState>::From([this](DragState s) { states.push_back(s); }));
    app.Tick();  // the recogniser hooks the relay on its first frame
  }
  // Presses at the centre, moves through `path` (offsets from the centre) a frame each, releases at the last.
  void Drag(std::vector<engine::Vec2> path) {
    // The press gets a frame of its own before the first move. The path must hold at least one
    // point, because the release reads path.back().
    PointerInput::Down(Screen({0, 0}));
    app.Tick();
    for (engine::Vec2 p : path) {
      PointerInput::Move(Screen(p));
      app.Tick();
    }
    PointerInput::Up(Screen(path.back()));
    app.Tick();
  }
  UIDragRecognizer* recognizer = nullptr;
  std::vector<DragState> states;
};

TEST_F(DragTest, ReportsThresholdCrossingsAndTheDragEnd) {
  struct Case {
    bool vertical;
    std::vector<engine::Vec2> path;  // the drag starts at the first point (past the 10 px drag threshold)
    std::vector<DragState> expected;
  };
  // In the first row 10 starts the drag, 160 crosses 100 to the right, 60 comes back inside, and
  // the release there ends without a trigger. The second row releases while still at 160, so the
  // end state names the side. In the vertical rows positive y is up.
  const Case cases[] = {
      {false,
       {{10, 0}, {160, 0}, {60, 0}},
       {DragState::StartDrag, DragState::ReachDragRightThreahold, DragState::LeaveDragRightThreahold,
        DragState::DragOverNoTrigger}},
      {false,
       {{10, 0}, {160, 0}},
       {DragState::StartDrag, DragState::ReachDragRightThreahold, DragState::DragOverTriggerRight}},
      {false,
       {{-10, 0}, {-130, 0}},
       {DragState::StartDrag, DragState::ReachDragLeftThreahold, DragState::DragOverTriggerLeft}},
      {true,
       {{0, -10}, {0, -130}},
       {DragState::StartDrag, DragState::ReachDragDownThreahold, DragState::DragOverTriggerDown}},
      {true,
       {{0, 10}, {0, 150}, {0, 20}},
       {DragState::StartDrag, DragState::ReachDragUpThreahold, DragState::LeaveDragUpThreahold,
        DragState::DragOverNoTrigger}},
  };
  for (const Case& c : cases) {
    states.clear();
    // One recogniser serves all rows, so the axis is set before each drag and the recorded states
    // are cleared.
    recognizer->_isVerticle = c.vertical;
    Drag(c.path);
    // Whole lists are compared, so a repeated or surplus report fails as well as a missing one.
    EXPECT_EQ(states, c.expected);
    EXPECT_FALSE(recognizer->_reachThreahold);  // the next drag starts inside again
  }
}

TEST_F(InputRelaysTest, RelaysRaiseTheirEventLists) {
  GameObject* o = Hit("Relay", canvas, {0, 0}, {200, 200});
  auto* relay = o->AddComponent<UITrigger>();
  std::vector<std::string> seen;
  // Each listener keeps a reference to the shared list and its own copy of the label pointer,
  // which stays valid because the labels are string literals.
  auto note = [&](const char* what) { return [&seen, what] { seen.emplace_back(what); }; };
  relay->EventOnDown.AddListener(note("down"));
  relay->EventOnUp.AddListener(note("up"));
  relay->EventOnClick.AddListener(note("click"));
  relay->EventOnEnter.AddListener(note("enter"));
  relay->EventOnExit.AddListener(note("exit"));
  std::vector<float> dragX;
  relay->EventOnDraging.AddListener([&](const nlohmann::json& e) { dragX.push_back(e["position"][0].get<float>()); });
  PointerInput::Click(Screen({0, 0}));
  app.Tick();
  // The relay is 200 wide around the centre, so its edge is at 100 and a move to 500 leaves it,
  // which raises the exit.
  PointerInput::Move(Screen({500, 0}));
  app.Tick();
  EXPECT_EQ(seen, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
  PointerInput::Drag(Screen({0, 0}), Screen({40, 0}), 4);
  app.Tick();
  ASSERT_FALSE(dragX.empty());
  // The relayed position is in screen coordinates with x first, so it is compared with the
  // converted end point and not with the canvas offset 40.
  EXPECT_FLOAT_EQ(dragX.back(), Screen({40, 0}).x);

  // Lifecycle relay and press relay.
  GameObject* h = Inactive("Helper");
  auto* helper = h->AddComponent<EventComponentHelper>();
  std::vector<std::string> steps;
  for (auto [list, name] : {std::pair{&helper->_awake, "awake"},
                            {&helper->_start, "start"},
                            {&helper->_enabled, "enable"},
                            {&helper->_disable, "disable"},
                            {&helper->_destroy, "destroy"}})
    list->AddListener([&steps, name = std::string(name)] { steps.push_back(name); });
  // Activation and one frame cover awake, enable and start; the destroy and the frame after it
  // cover disable and destroy. Enable is expected before start, and disable before destroy.
  h->SetActive(true);
  app.Tick();
  engine::Destroy(h);
  app.Tick();
  EXPECT_EQ(steps, (std::vector<std::string>{"awake", "enable", "start", "disable", "destroy"}));

  auto* plus = o->AddComponent<ButtonPlus>();
  int downs = 0;
  plus->OnDown.AddListener([&] { ++downs; });
  PointerInput::Click(Screen({0, 0}));
  app.Tick();
  EXPECT_EQ(downs, 1);
}

TEST_F(InputRelaysTest, ToggleRegisterLogsAndFollowsTheToggleState) {
  GameObject* o = GameObject::Create("Lang");
  auto* toggle = o->AddComponent<engine::ui::Toggle>();
  // Starting from off makes the later SetIsOn(true) a real change, and the silent setter avoids
  // raising an event during setup.
  toggle->SetIsOnWithoutNotify(false);
  auto* reg = o->AddComponent<ToggleRegister>();
  int on = 0, off = 0;
  reg->_onEnable.AddListener([&] { ++on; });
  reg->_onDisable.AddListener([&] { ++off; });
  app.Tick();
  engine::log::Capture capture;
  toggle->SetIsOn(true);
  EXPECT_TRUE(capture.Contains("OnToggleValueChangeTrue"));
  toggle->SetIsOn(false);
  EXPECT_TRUE(capture.Contains("OnToggleValueChangeFalse"));
  EXPECT_EQ(on, 1);
  EXPECT_EQ(off, 1);
  // Destroys only the component. The toggle stays alive and is off at this point, so switching it
  // on is again a real change that a leftover handler would count.
  engine::Destroy(reg);
  app.Tick();
  toggle->SetIsOn(true);  // the handler went with the component
  EXPECT_EQ(on, 1);
}

TEST_F(InputRelaysTest, UnlockableButtonSetsItsAnimatorTrigger) {
  // The graph has one state and no transition, and no frame runs after Unlock(), so nothing
  // consumes the trigger before GetBool reads it.
  auto controller = engine::AnimatorController::FromText(
      R"({"parameters": [{"name": "Unlock", "kind": "trigger"}], "states": [{"name": "Locked"}]})", "unlock graph");
  GameObject* o = GameObject::Create("Tile");
  auto* animator = o->AddComponent<engine::Animator>();
  animator->SetController(controller);
  auto* button = o->AddComponent<UnlockableButton>();
  button->_anim = animator;
  button->Unlock();
  EXPECT_TRUE(animator->GetBool("Unlock"));
}

}  // namespace
