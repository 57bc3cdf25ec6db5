/*
 * Checks the animator by building small state graphs from JSON text, ticking a real application
 * frame by frame and reading back the state name, the parameters, the callbacks and the log. The
 * fixture registers the behaviour types before a graph is parsed, and each animator enters its
 * first state only in the first frame after its controller is set. Callbacks land in one global
 * list that the fixture empties before each test. Later parts cover animation events, loading
 * through the resource cache, and assets with one broken item, where the error text and the
 * surviving graph are both checked.
 */
#include "engine/animator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/world.h"

namespace {

using engine::Animator;
using engine::AnimatorController;
using engine::AnimatorStateInfo;
using engine::StateMachineBehaviour;
using engine::StringToHash;

// Global because the animator creates the behaviours from their type names, so a test has no
// object of its own to read from. Recorders of all animators in a test write here in call order.
std::vector<std::string> g_calls;

/// Records every callback as "<what>:<state>" and checks that the info matches the state.
struct Recorder : StateMachineBehaviour {
  void OnStateEnter(Animator& a, const AnimatorStateInfo& info, int layer) override { Note("enter", a, info, layer); }
  void OnStateUpdate(Animator& a, const AnimatorStateInfo& info, int layer) override { Note("update", a, info, layer); }
  void OnStateExit(Animator& a, const AnimatorStateInfo& info, int layer) override { Note("exit", a, info, layer); }
  // The name check also holds during an exit callback: the animator still names the state being
  // left, so a step from A to B records "exit:A" before "enter:B".
  void Note(const char* what, Animator& a, const AnimatorStateInfo& info, int layer) {
    EXPECT_EQ(layer, 0);
    EXPECT_TRUE(info.IsName(a.CurrentStateName())) << what << " " << a.CurrentStateName();
    g_calls.push_back(std::string(what) + ":" + a.CurrentStateName());
  }
};

/// Sets the trigger "Next" when its state is entered.
struct SetNextOnEnter : StateMachineBehaviour {
  // Runs after the step has picked its transition, so the trigger can be used in the next step at
  // the earliest.
  void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override { a.SetTrigger("Next"); }
};

/// Deactivates the animator's object when its state is entered.
struct DeactivateOnEnter : StateMachineBehaviour {
  // Stays 0 when the step ends right after the enter callback that deactivated the object.
  int updates = 0;
  void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override { a.gameObject().SetActive(false); }
  void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { ++updates; }
};

/// Unloads the animator's scene (destroying the animator at once) when its state is entered.
struct UnloadOnEnter : StateMachineBehaviour {
  // The reference a is dead once the unload returns, so nothing may follow this call that uses the
  // animator.
  void OnStateEnter(Animator& a, const AnimatorStateInfo&, int) override {
    engine::World::Current().UnloadScene(a.gameObject().scene());
  }
};

/// A behaviour with fields.
struct Labelled : StateMachineBehaviour {
  std::string label = "none";
  int count = 0;
  // A field that is absent or of the wrong kind leaves the member's initial value, so the
  // initialisers above serve as the defaults.
  void ReadFields(engine::Fields& f) override {
    f.Read("label", label);
    f.Read("count", count);
  }
};

/// A component whose operation animation events call.
struct EventReceiver : engine::Component {
  std::vector<std::string> calls;
  // Writes the call as text, such as "OpenBG(7)", so a test can check both that it arrived and
  // with which argument.
  void OpenBG(int v) { calls.push_back("OpenBG(" + std::to_string(v) + ")"); }
};

// The registries and the controller cache are shared by the whole process, while the clock and the
// application are made anew for each test.
class AnimatorTest : public ::testing::Test {
 protected:
  // The types must be registered before a graph is parsed: parsing reports an unknown behaviour
  // type as an error, and the tests on broken assets count those lines.
  void SetUp() override {
    g_calls.clear();
    auto& r = engine::BehaviourRegistry::Instance();
    r.Register<Recorder>("Recorder");
    r.Register<SetNextOnEnter>("SetNextOnEnter");
    r.Register<DeactivateOnEnter>("DeactivateOnEnter");
    r.Register<Labelled>("Labelled");
    r.Register<UnloadOnEnter>("UnloadOnEnter");
    // An animation event finds its method by the operation name given here. The type name is the
    // one that appears in the log when a call fails.
    engine::ComponentRegistry::Instance()
        .Register<EventReceiver>("AnimEventReceiver")
        .Op("OpenBG", &EventReceiver::OpenBG);
    // The cache remembers failed loads too, so an entry left by another test could swallow a log
    // line that this one expects.
    AnimatorController::ClearCache();
  }
  void TearDown() override { AnimatorController::ClearCache(); }

  // The source name given here is what error lines start with. A failed parse marks the test as
  // failed but does not stop it, and the null pointer goes on to the caller.
  static std::shared_ptr<const AnimatorController> Parse(std::string_view text) {
    auto c = AnimatorController::FromText(text, "anim_test.json");
    EXPECT_TRUE(c);
    return c;
  }
  // No state is entered yet when this returns, so a caller can still set parameters, call Play or
  // install an event handler before the first Frame. The returned pointer does not own the
  // animator.
  Animator* Make(std::string_view text, const char* name = "Anim") {
    auto* obj = engine::GameObject::Create(name);
    auto* a = obj->AddComponent<Animator>();
    a->SetController(Parse(text));
    return a;
  }
  // Steps every live animator, not just the one a test is looking at. Tests that compare times
  // pass fractions such as 0.125, which a float holds exactly.
  void Frame(double seconds = 1.0 / 60.0) { app.Tick(seconds); }

  // Declared before the application that takes its address: members are destroyed in reverse
  // order, so the clock outlives the application.
  engine::ManualClock clock;
  engine::Application app{&clock};
};

// Three states in a row; "Go" leads A->B and B->C, "Next" leads B->C as well.
constexpr const char* kChain = R"({
  "parameters": [{"name": "Go", "kind": "trigger"}, {"name": "Next", "kind": "trigger"}],
  "defaultState": "A",
  "states": [{"name": "A", "behaviours": [{"type": "Recorder"}]},
             {"name": "B", "behaviours": [{"type": "Recorder"}]},
             {"name": "C", "behaviours": [{"type": "Recorder"}]}],
  "transitions": [
    {"from": "A", "to": "B", "conditions": [{"parameter": "Go", "mode": "If"}]},
    {"from": "B", "to": "C", "conditions": [{"parameter": "Go", "mode": "If"}]},
    {"from": "B", "to": "C", "conditions": [{"parameter": "Next", "mode": "If"}]}]
})";

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionConsumesIt) {
  Animator* a = Make(kChain);
  // A trigger that no transition of the current state uses stays pending.
  a->SetTrigger("Next");
  // Several frames pass to show that a pending trigger does not run out with time; only a
  // transition that fires or a reset clears it.
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(a->CurrentStateName(), "A");
  EXPECT_TRUE(a->GetBool("Next"));

  // "Go" is used by A->B and B->C: it fires one of them and is consumed by it.
  a->SetTrigger("Go");
  // Both A->B and B->C accept "Go", but one set moves one state on: A->B uses it up, so B->C has
  // nothing left to fire on.
  Frame();
  EXPECT_EQ(a->CurrentStateName(), "B");
  EXPECT_FALSE(a->GetBool("Go"));
  // In B the pending "Next" is now usable: it fires on the next step and is consumed.
  Frame();
  // Of the two transitions from B to C, only the one on "Next" can have fired, as "Go" was already
  // consumed.
  EXPECT_EQ(a->CurrentStateName(), "C");
  EXPECT_FALSE(a->GetBool("Next"));

  // ResetTrigger withdraws a pending trigger.
  Animator* b = Make(kChain, "Other");
  Frame();
  // Set by hash and withdrawn by name: both ways lead to the same parameter.
  b->SetTrigger(StringToHash("Go"));
  b->ResetTrigger("Go");
  Frame();
  EXPECT_EQ(b->CurrentStateName(), "A");
}

TEST_F(AnimatorTest, EnterUpdateExitOrder) {
  Animator* a = Make(kChain);
  Frame();  // first step: the default state is entered and updated
  EXPECT_EQ(g_calls, (std::vector<std::string>{"enter:A", "update:A"}));
  g_calls.clear();
  Frame();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"update:A"}));
  g_calls.clear();
  a->SetTrigger("Go");
  Frame();
  // The state being left gets no update in the frame of the transition, while the new one is
  // entered and updated in that same frame.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"exit:A", "enter:B", "update:B"}));
}

TEST_F(AnimatorTest, ParameterSetInsideACallbackWaitsForTheNextStep) {
  // Every state's enter sets "Next", and every state leads on with "Next": one state per frame.
  Animator* a = Make(R"({
    "parameters": [{"name": "Next", "kind": "trigger"}],
    "states": [{"name": "S0", "behaviours": [{"type": "SetNextOnEnter"}]},
               {"name": "S1", "behaviours": [{"type": "SetNextOnEnter"}]},
               {"name": "S2"}],
    "transitions": [{"from": "S0", "to": "S1", "conditions": [{"parameter": "Next", "mode": "If"}]},
                    {"from": "S1", "to": "S2", "conditions": [{"parameter": "Next", "mode": "If"}]}]
  })");
  // The graph names no default state, so the first one listed is entered. Its enter callback sets
  // "Next" in this very frame, yet the state stays S0.
  Frame();
  EXPECT_EQ(a->CurrentStateName(), "S0");
  EXPECT_TRUE(a->GetBool("Next"));
  Frame();
  EXPECT_EQ(a->CurrentStateName(), "S1");
  EXPECT_TRUE(a->GetBool("Next"));  // set again by S1's enter, after the transition consumed it
  Frame();
  EXPECT_EQ(a->CurrentStateName(), "S2");
  // S2 has no behaviour to set the trigger again, so it stays consumed.
  EXPECT_FALSE(a->GetBool("Next"));
}

TEST_F(AnimatorTest, UnconditionalChainAdvancesOneStatePerFrame) {
  Animator* a = Make(R"({
    "states": [{"name": "A"}, {"name": "B"}, {"name": "C"}],
    "transitions": [{"from": "A", "to": "B"}, {"from": "B", "to": "C"}]
  })");
  std::vector<std::string> seen;
  // The first frame only enters A, although A->B has no condition. The fourth shows that C, which
  // has no way out, is kept.
  for (int i = 0; i < 4; ++i) {
    Frame();
    seen.push_back(a->CurrentStateName());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C", "C"}));
}

// One row of the condition table. The kind, mode and threshold go into the JSON text; set picks
// the setter the test calls, and "none" leaves the parameter at its default.
struct ConditionCase {
  const char* kind;
  const char* mode;
  float threshold;
  const char* set;  // how the test sets the parameter
  // Held as a double for all kinds and converted by the test: non-zero means true for a flag, and
  // whole numbers are cast to int.
  double value;
  bool fires;
};

class AnimatorConditions : public AnimatorTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(AnimatorConditions, FireExactlyWhenTheConditionHolds) {
  const ConditionCase& c = GetParam();
  // Doubled braces come out as single ones after formatting, so only the plain {} pairs are filled
  // in, in the order kind, mode, threshold.
  std::string text = fmt::format(R"({{
    "parameters": [{{"name": "P", "kind": "{}"}}],
    "states": [{{"name": "Idle"}}, {{"name": "Hit"}}],
    "transitions": [{{"from": "Idle", "to": "Hit",
                      "conditions": [{{"parameter": "P", "mode": "{}", "threshold": {}}}]}}]
  }})",
                                 c.kind, c.mode, c.threshold);
  Animator* a = Make(text);
  // This step only enters Idle; the row's value is set after it, so the next step is the one that
  // judges the condition.
  Frame();
  // Copied into a string so that == compares the text; on the bare pointers it would compare
  // addresses.
  std::string set = c.set;
  if (set == "bool") a->SetBool("P", c.value != 0);
  else if (set == "int") a->SetInteger("P", static_cast<int>(c.value));
  else if (set == "float") a->SetFloat("P", static_cast<float>(c.value));
  Frame();
  EXPECT_EQ(a->CurrentStateName(), c.fires ? "Hit" : "Idle")
      << c.kind << " " << c.mode << " " << c.threshold << " value " << c.value;
}

// Most comparisons are tried beyond the threshold and exactly on it, which pins them as strict:
// Greater 2 fires at 3 but not at 2, and Less 0.5 fires at 0.25 but not at 0.5.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimatorConditions,
    ::testing::Values(
        ConditionCase{"bool", "If", 0, "bool", 1, true}, ConditionCase{"bool", "If", 0, "bool", 0, false},
        ConditionCase{"bool", "IfNot", 0, "bool", 0, true}, ConditionCase{"bool", "IfNot", 0, "bool", 1, false},
        ConditionCase{"trigger", "IfNot", 0, "none", 0, true}, ConditionCase{"int", "Greater", 2, "int", 3, true},
        ConditionCase{"int", "Greater", 2, "int", 2, false}, ConditionCase{"int", "Less", 2, "int", 1, true},
        ConditionCase{"int", "Less", 2, "int", 2, false}, ConditionCase{"int", "Equals", 4, "int", 4, true},
        ConditionCase{"int", "Equals", 4, "int", 5, false},
        ConditionCase{"int", "Equals", 0, "none", 0, true},  // the default value counts
        ConditionCase{"int", "NotEqual", 4, "int", 5, true}, ConditionCase{"int", "NotEqual", 4, "int", 4, false},
        ConditionCase{"int", "Greater", -1, "int", 0, true},
        ConditionCase{"float", "Greater", 0.5f, "float", 0.75, true},
        ConditionCase{"float", "Greater", 0.5f, "float", 0.5, false},
        ConditionCase{"float", "Less", 0.5f, "float", 0.25, true},
        ConditionCase{"float", "Less", 0.5f, "float", 0.5, false}));

TEST_F(AnimatorTest, AllConditionsOfATransitionMustHold) {
  Animator* a = Make(R"({
    "parameters": [{"name": "Spin", "kind": "trigger"}, {"name": "Auto", "kind": "bool"}],
    "states": [{"name": "Idle"}, {"name": "Spin"}],
    "transitions": [{"from": "Idle", "to": "Spin", "conditions": [
        {"parameter": "Spin", "mode": "If"}, {"parameter": "Auto", "mode": "If"}]}]
  })");
  Frame();
  a->SetTrigger("Spin");
  Frame();
  EXPECT_EQ(a->CurrentStateName(), "Idle");
  EXPECT_TRUE(a->GetBool("Spin"));  // not consumed: its transition did not fire
  a->SetBool("Auto", true);
  // The trigger was set two frames earlier and is still pending, so raising the flag is all the
  // transition needs now.
  Frame();
  EXPECT_EQ(a->CurrentStateName(), "Spin");
  EXPECT_FALSE(a->GetBool("Spin"));
  EXPECT_TRUE(a->GetBool("Auto"));  // flags are not consumed
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirst) {
  Animator* a = Make(R"({
    "parameters": [{"name": "Go", "kind": "trigger"}, {"name": "Reset", "kind": "trigger"}],
    "states": [{"name": "A", "behaviours": [{"type": "Recorder"}]},
               {"name": "B", "behaviours": [{"type": "Recorder"}]},
               {"name": "Logo", "behaviours": [{"type": "Recorder"}]}],
    "transitions": [
      {"from": "A", "to": "B", "conditions": [{"parameter": "Go", "mode": "If"}]},
      {"from": "Any", "to": "Logo", "canTransitionToSelf": false,
       "conditions": [{"parameter": "Go", "mode": "If"}, {"parameter": "Reset", "mode": "If"}]},
      {"from": "Any", "to": "A", "conditions": [{"parameter": "Reset", "mode": "If"}]}]
  })");
  Frame();
  // With both triggers set, three transitions could fire from A: A->B, listed first, and the two
  // from "Any". Logo wins as an any-state transition, and as the earlier of those two.
  a->SetTrigger("Go");
  a->SetTrigger("Reset");
  Frame();
  // The any-state transition wins over A->B, and consumes both of its triggers.
  EXPECT_EQ(a->CurrentStateName(), "Logo");
  EXPECT_FALSE(a->GetBool("Go"));
  EXPECT_FALSE(a->GetBool("Reset"));

  // From any state, including B.
  a->SetTrigger("Reset");
  // "Go" was consumed, so the transition to Logo, which needs both triggers, cannot fire; only the
  // one to A can.
  Frame();
  EXPECT_EQ(a->CurrentStateName(), "A");
  a->SetTrigger("Go");
  Frame();
  EXPECT_EQ(a->CurrentStateName(), "B");

  // An any-state transition to the current state re-enters it, unless it may not.
  a->SetTrigger("Reset");
  Frame();
  ASSERT_EQ(a->CurrentStateName(), "A");
  g_calls.clear();
  a->SetTrigger("Reset");
  Frame();
  // The transition to A does not mention canTransitionToSelf, so going to itself is allowed by
  // default and runs a full exit and enter.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"exit:A", "enter:A", "update:A"}));

  a->SetTrigger("Go");
  a->SetTrigger("Reset");
  Frame();
  ASSERT_EQ(a->CurrentStateName(), "Logo");
  g_calls.clear();
  a->SetTrigger("Go");
  Frame();  // Logo -> Logo is not allowed; no other transition uses "Go" alone here
  EXPECT_EQ(g_calls, (std::vector<std::string>{"update:Logo"}));
  // No transition fired, so nothing consumed the trigger.
  EXPECT_TRUE(a->GetBool("Go"));
}

TEST_F(AnimatorTest, ExitTimeUsesTheStateLength) {
  // Length 0.5 s, steps of 0.125 s: normalised time grows 0.25 per step after the entry step.
  const char* text = R"({
    "parameters": [{"name": "Skip", "kind": "trigger"}],
    "states": [{"name": "Intro", "length": 0.5}, {"name": "Main"}],
    "transitions": [{"from": "Intro", "to": "Main", "hasExitTime": true, "exitTime": 1.0}]
  })";
  Animator* a = Make(text);
  std::vector<float> times;
  for (int i = 0; i < 4; ++i) {
    Frame(0.125);
    times.push_back(a->GetCurrentAnimatorStateInfo(0).normalizedTime);
  }
  // The entry step does not advance the time, hence the leading 0. Every value is an exact binary
  // fraction, so the floats can be compared with plain equality.
  EXPECT_EQ(times, (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
  EXPECT_EQ(a->CurrentStateName(), "Intro");
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 0.5f);
  // The fifth step brings the time to 1.0, which counts as reached, and the transition fires in
  // this same step.
  Frame(0.125);
  EXPECT_EQ(a->CurrentStateName(), "Main");
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);

  // Twice the animator speed reaches the exit time in half the steps; time scale 0 stops it.
  Animator* fast = Make(text, "Fast");
  // At double speed a frame of 0.125 s adds 0.5 of the state's length: the three frames below give
  // entry at 0, then 0.5, then 1.0 and the move to Main.
  fast->speed = 2;
  Frame(0.125);
  Frame(0.125);
  Frame(0.125);
  EXPECT_EQ(fast->CurrentStateName(), "Main");

  Animator* frozen = Make(text, "Frozen");
  // A process-wide setting, so it goes back to 1 before anything is checked; left at 0 it would
  // freeze the state times of later tests. Ten frames of 0.125 s would otherwise be more than
  // twice the length of Intro.
  engine::Time::timeScale = 0;
  for (int i = 0; i < 10; ++i) Frame(0.125);
  engine::Time::timeScale = 1;
  EXPECT_EQ(frozen->CurrentStateName(), "Intro");
}

TEST_F(AnimatorTest, ExitTimeAndConditionsTogether) {
  Animator* a = Make(R"({
    "parameters": [{"name": "Done", "kind": "bool"}],
    "states": [{"name": "Play", "length": 0.25}, {"name": "End"}],
    "transitions": [{"from": "Play", "to": "End", "hasExitTime": true, "exitTime": 0.5,
                     "conditions": [{"parameter": "Done", "mode": "If"}]}]
  })");
  // Set before the first step and kept through the entry, so the flag holds all along and only the
  // exit time delays the move. Each frame of 0.0625 s adds 0.25 of the 0.25 s length.
  a->SetBool("Done", true);
  Frame(0.0625);  // enter
  Frame(0.0625);  // 0.25
  EXPECT_EQ(a->CurrentStateName(), "Play");
  Frame(0.0625);  // 0.5: exit time reached and the flag holds
  EXPECT_EQ(a->CurrentStateName(), "End");
}

TEST_F(AnimatorTest, StateHashesMatchTheNameHash) {
  Animator* a = Make(R"({
    "states": [{"name": "Idle", "tag": "Waiting"}, {"name": "Hit"}], "defaultState": "Idle"
  })");
  // No state has been entered yet, so the info carries a zero hash instead of that of the coming
  // default state.
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).shortNameHash, 0);  // before the first step
  Frame();
  AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_EQ(info.shortNameHash, StringToHash("Idle"));
  // The full path is the layer name, a dot and the state name. Lookups accept either form, as the
  // IsName and HasState checks show.
  EXPECT_EQ(info.fullPathHash, StringToHash("Base Layer.Idle"));
  EXPECT_EQ(info.nameHash, info.fullPathHash);
  EXPECT_EQ(info.tagHash, StringToHash("Waiting"));
  EXPECT_TRUE(info.IsName("Idle"));
  EXPECT_TRUE(info.IsName("Base Layer.Idle"));
  EXPECT_FALSE(info.IsName("Hit"));
  EXPECT_TRUE(info.IsTag("Waiting"));
  EXPECT_FALSE(info.IsTag("Idle"));
  EXPECT_TRUE(a->HasState(0, StringToHash("Hit")));
  EXPECT_TRUE(a->HasState(0, StringToHash("Base Layer.Hit")));
  EXPECT_FALSE(a->HasState(0, StringToHash("dead")));
  // The state exists on layer 0 only, so the same hash is not found on another layer.
  EXPECT_FALSE(a->HasState(1, StringToHash("Hit")));
  EXPECT_FALSE(a->IsInTransition(0));
}

TEST_F(AnimatorTest, UnknownParameterWarnsOncePerName) {
  Animator* a = Make(kChain);
  // Starts after the graph was parsed, so it holds only what the calls below log.
  engine::log::Capture log;
  for (int i = 0; i < 3; ++i) {
    a->SetTrigger("Nope");
    a->SetBool("Nope", true);
    EXPECT_FALSE(a->GetBool("Nope"));
    a->SetInteger("Other", 3);
    // Only the hash is known in this call, so the warning can give nothing but the number.
    a->SetFloat(StringToHash("Third"), 1.f);
    a->SetInteger("Go", 1);  // wrong kind
    Frame();
  }
  EXPECT_EQ(log.Count("'Nope' does not exist"), 1);
  EXPECT_EQ(log.Count("'Other' does not exist"), 1);
  EXPECT_EQ(log.Count(std::to_string(StringToHash("Third"))), 1);
  EXPECT_EQ(log.Count("'Go' is of kind trigger, not int"), 1);
  // Six faulty calls a round for three rounds give four lines: one for each unknown name or hash,
  // and one for the wrong kind.
  EXPECT_EQ(log.Lines().size(), 4u);
  EXPECT_EQ(a->CurrentStateName(), "A");  // nothing else happened
  // A setter of the wrong kind changes nothing: setting "Go" to 1 as an integer does not raise the
  // trigger.
  EXPECT_FALSE(a->GetBool("Go"));
}

TEST_F(AnimatorTest, InactiveOrDisabledAnimatorDoesNotStep) {
  auto* obj = engine::GameObject::Create("Sleeper");
  obj->SetActive(false);
  auto* a = obj->AddComponent<Animator>();
  a->SetController(Parse(kChain));
  a->SetTrigger("Go");  // kept while inactive
  Frame();
  Frame();
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(a->CurrentStateName(), "");

  obj->SetActive(true);
  Frame();  // enters the default state
  // Entering the default state and leaving it take two frames, even though "Go" was pending all
  // the time.
  Frame();  // "Go" fires
  EXPECT_EQ(a->CurrentStateName(), "B");
  a->SetTrigger("Next");
  g_calls.clear();

  // Deactivating drops the state and parameters without exit callbacks; activating again starts
  // over from the default state.
  obj->SetActive(false);
  Frame();
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(a->CurrentStateName(), "");
  obj->SetActive(true);
  // Checked before the next frame: the parameter is already back at its default as soon as the
  // object is active again.
  EXPECT_FALSE(a->GetBool("Next"));
  Frame();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"enter:A", "update:A"}));

  // A disabled component behaves the same.
  a->SetEnabled(false);
  g_calls.clear();
  Frame();
  EXPECT_TRUE(g_calls.empty());
  a->SetEnabled(true);
  Frame();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"enter:A", "update:A"}));

  // Unless it keeps its state.
  a->keepStateOnDisable = true;
  a->SetTrigger("Go");
  Frame();
  ASSERT_EQ(a->CurrentStateName(), "B");
  obj->SetActive(false);
  obj->SetActive(true);
  g_calls.clear();
  Frame();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"update:B"}));
}

TEST_F(AnimatorTest, CallbackThatDeactivatesTheObjectEndsTheStep) {
  Animator* a = Make(R"({
    "states": [{"name": "Gone", "behaviours": [{"type": "DeactivateOnEnter"}, {"type": "Recorder"}]}]
  })");
  Frame();
  EXPECT_FALSE(a->gameObject().ActiveSelf());
  // Callbacks of one state run in the order the graph lists them, so the recorder, listed second,
  // would have written its enter had the step gone on.
  EXPECT_TRUE(g_calls.empty());  // the later behaviour's enter and the updates did not run
  EXPECT_EQ(a->GetBehaviour<DeactivateOnEnter>()->updates, 0);
  EXPECT_EQ(a->CurrentStateName(), "");
}

TEST_F(AnimatorTest, CallbackThatDestroysTheAnimatorEndsTheStep) {
  // The second animator's state unloads the scene: both animators are gone in the middle of the
  // animator phase, and the step stops without touching them.
  Make(R"({"states": [{"name": "A", "behaviours": [{"type": "Recorder"}]}]})", "First");
  // Both animators are in the same scene, so the unload takes the first one too. The first has
  // already finished its step by then, which is why its two entries are in the list.
  Animator* doomed =
      Make(R"({"states": [{"name": "Boom", "behaviours": [{"type": "UnloadOnEnter"}, {"type": "Recorder"}]}]})");
  // A handle turns false once its object is destroyed, whereas the raw pointer would dangle and
  // could not be tested.
  engine::Handle<Animator> watch(doomed);
  Frame();
  EXPECT_FALSE(watch);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"enter:A", "update:A"}));
  // A second frame shows that neither of the destroyed animators is still on the list of those to
  // step.
  Frame();
  EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(AnimatorTest, PlaySwitchesStateAtTheNextStep) {
  Animator* a = Make(kChain);
  // Before the first step: the played state is entered instead of the default one.
  a->Play("B");
  Frame();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"enter:B", "update:B"}));
  g_calls.clear();

  // The second argument is the normalised time to start at. The entry step adds nothing to it, so
  // exactly 0.5 is read back after the frame.
  a->Play("Base Layer.C", 0.5f);
  EXPECT_EQ(a->CurrentStateName(), "B");  // takes effect in the animator step
  Frame();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"exit:B", "enter:C", "update:C"}));
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  g_calls.clear();

  // Playing the current state restarts it.
  a->Play(StringToHash("C"));
  Frame();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"exit:C", "enter:C", "update:C"}));
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);

  engine::log::Capture log;
  a->Play("Missing");
  a->Play("Missing");
  Frame();
  // Two calls with the same unknown name give one line, and the animator stays in the state it
  // had.
  EXPECT_EQ(log.Count("state 'Missing' does not exist"), 1);
  EXPECT_EQ(a->CurrentStateName(), "C");

  // Rebind: default parameters, the default state at the next step, no exit callback.
  a->SetTrigger("Next");
  g_calls.clear();
  // Parameters are reset at once, but the state changes in the next step. The recorded calls
  // therefore start with "enter:A" and hold no "exit:C".
  a->Rebind();
  EXPECT_FALSE(a->GetBool("Next"));
  Frame();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"enter:A", "update:A"}));
}

TEST_F(AnimatorTest, EachAnimatorHasItsOwnBehaviours) {
  auto c = Parse(R"({"states": [{"name": "A", "behaviours": [{"type": "DeactivateOnEnter"}]},
                                {"name": "B", "behaviours": [{"type": "Recorder"}, {"type": "Recorder"}]}]})");
  auto* a = engine::GameObject::Create("One")->AddComponent<Animator>();
  auto* b = engine::GameObject::Create("Two")->AddComponent<Animator>();
  // Both animators share one controller, which is read only; each makes its own behaviour objects
  // from it when it is assigned, before any frame has run.
  a->SetController(c);
  b->SetController(c);
  ASSERT_NE(a->GetBehaviour<Recorder>(), nullptr);
  EXPECT_NE(a->GetBehaviour<Recorder>(), b->GetBehaviour<Recorder>());
  // The search goes through all states, entered or not, and returns two behaviours of one type on
  // one state separately.
  EXPECT_EQ(a->GetBehaviours<Recorder>().size(), 2u);
  EXPECT_NE(a->GetBehaviour<DeactivateOnEnter>(), nullptr);
  // A type that the graph does not use gives null, so callers have to check the result.
  EXPECT_EQ(a->GetBehaviour<SetNextOnEnter>(), nullptr);
}

TEST_F(AnimatorTest, AnimationEventsFireWhenTheirTimeIsPassed) {
  const char* text = R"({
    "states": [{"name": "Once", "length": 1, "events": [
                  {"time": 0.5, "function": "OpenBG", "argument": 7},
                  {"time": 0, "function": "Start"}]},
               {"name": "Loop", "length": 1, "loop": true, "events": [{"time": 0.5, "function": "Tick"}]}]
  })";
  Animator* a = Make(text);
  std::vector<std::string> got;
  // The list is captured by reference, and this animator goes on stepping in every later Frame of
  // the test, so the list has to live as long.
  a->SetEventHandler(
      [&](const std::string& fn, const nlohmann::json& arg) { got.push_back(fn + "(" + arg.dump() + ")"); });
  // The events are listed out of order, 0.5 before 0, but fire by their time. Not even the one at
  // 0 fires in the entry frame, because no time has passed yet.
  Frame(0.25);  // enter
  EXPECT_TRUE(got.empty());
  Frame(0.25);  // 0 .. 0.25: the event at the state's start fires once
  EXPECT_EQ(got, (std::vector<std::string>{"Start(null)"}));
  Frame(0.25);  // 0.5
  EXPECT_EQ(got, (std::vector<std::string>{"Start(null)", "OpenBG(7)"}));
  // Takes the state from 0.5 to 2.5 times its length, well past both events.
  for (int i = 0; i < 8; ++i) Frame(0.25);
  EXPECT_EQ(got.size(), 2u);  // a state that does not loop fires its events once

  got.clear();
  a->Play("Loop");
  Frame(0.25);                               // enter
  // Ten steps of 0.25 from 0 reach 2.5, passing 0.5, 1.5 and 2.5. The last is only just reached,
  // and that counts, which makes three ticks.
  for (int i = 0; i < 10; ++i) Frame(0.25);  // 2.5 cycles
  EXPECT_EQ(got, (std::vector<std::string>{"Tick(null)", "Tick(null)", "Tick(null)"}));

  // Without a handler the events call the registered operations of the object's components.
  Animator* b = Make(text, "Receivers");
  auto* first = b->gameObject().AddComponent<EventReceiver>();
  auto* second = b->gameObject().AddComponent<EventReceiver>();
  engine::log::Capture log;
  // Three frames give 0, 0.25 and 0.5: "Start" fires in the second and "OpenBG" in the third. The
  // first animator steps as well, but its own handler takes its events.
  for (int i = 0; i < 3; ++i) Frame(0.25);
  EXPECT_EQ(first->calls, (std::vector<std::string>{"OpenBG(7)"}));
  EXPECT_EQ(second->calls, first->calls);  // every component that has the operation
  EXPECT_EQ(log.Count("animation event 'Start' has no receiver"), 1);
  // Restarting the state makes its events due again, so "OpenBG" arrives a second time while the
  // warning about "Start" is not repeated.
  b->Play("Once");
  for (int i = 0; i < 4; ++i) Frame(0.25);
  EXPECT_EQ(log.Count("animation event 'Start' has no receiver"), 1);  // once per function
  EXPECT_EQ(first->calls.size(), 2u);
}

TEST_F(AnimatorTest, AnimationEventWithAnUnfitArgumentWarnsOnce) {
  Animator* a = Make(
      R"({"states": [{"name": "S", "loop": true, "events": [{"time": 0.5, "function": "OpenBG", "argument": "x"}]}]})");
  auto* r = a->gameObject().AddComponent<EventReceiver>();
  engine::log::Capture log;
  // The state loops, so the event comes round again with every cycle; the text "x" does not fit
  // the int parameter, the method is never entered, and the log still gets one line.
  for (int i = 0; i < 9; ++i) Frame(0.25);
  EXPECT_TRUE(r->calls.empty());
  EXPECT_EQ(log.Count("animation event 'OpenBG' on AnimEventReceiver failed"), 1);
}

TEST_F(AnimatorTest, BehaviourFieldsAreReadPerAnimator) {
  // Started before the parse, so the count of one line below covers parsing and both assignments.
  engine::log::Capture log;
  auto c = Parse(R"({"states": [{"name": "S", "behaviours": [
      {"type": "Labelled", "fields": {"label": "spin", "count": 3}},
      {"type": "Labelled", "fields": {"label": 5}}]}]})");
  auto* a = engine::GameObject::Create("One")->AddComponent<Animator>();
  auto* b = engine::GameObject::Create("Two")->AddComponent<Animator>();
  a->SetController(c);
  b->SetController(c);
  auto all = a->GetBehaviours<Labelled>();
  // An ASSERT, because the lines below index into the list.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->label, "spin");
  EXPECT_EQ(all[0]->count, 3);
  EXPECT_EQ(all[1]->label, "none");  // the wrong kind leaves the default
  // The broken field names the asset and the place, once for both animators.
  EXPECT_EQ(log.Count("anim_test.json: states[0] \"S\" behaviours[1] Labelled.label"), 1);
  EXPECT_EQ(log.Lines().size(), 1u);
  // Writing to one animator's behaviour must not show in the other's, although both were filled
  // from the same asset.
  all[0]->label = "changed";
  EXPECT_EQ(b->GetBehaviour<Labelled>()->label, "spin");
}

/// Points the resource root at this folder's data files while it lives (the build names the
/// folder by its absolute path; __FILE__ can be relative to the build folder under ccache).
struct DataRoot {
  // Remembers the old root before replacing it. The destructor puts it back even when a failed
  // ASSERT leaves the test early, so later tests do not look in the wrong folder.
  DataRoot() : previous(engine::Resources::Root()) {
    engine::Resources::SetRoot(std::filesystem::path(VAREMO_TEST_DATA_DIR));
  }
  ~DataRoot() { engine::Resources::SetRoot(previous); }
  std::filesystem::path previous;
};

TEST_F(AnimatorTest, LoadsFromResourcesAndCachesPerPath) {
  DataRoot root;
  auto flow = AnimatorController::Load("anim_flow");
  ASSERT_TRUE(flow);
  // Compares pointers: the second load has to return the very same controller, not an equal copy.
  EXPECT_EQ(AnimatorController::Load("anim_flow"), flow);
  EXPECT_EQ(flow->Source(), "anim_flow");

  // Stepping a boot order through the flow graph by triggers, as the game's states do.
  auto* a = engine::GameObject::Create("GameFlow")->AddComponent<Animator>();
  a->SetController("anim_flow");
  EXPECT_EQ(a->Controller(), flow);
  Frame();
  std::vector<std::string> seen{a->CurrentStateName()};
  // One turn of the flow: raise the trigger, step one frame and note the state it led to. The
  // trigger is consumed by the move, so each call advances by one state.
  auto finish = [&] {
    a->SetTrigger(StringToHash("IsFinished"));
    Frame();
    seen.push_back(a->CurrentStateName());
  };
  finish();
  finish();
  // The flag is not consumed as a trigger would be. It is set while the flow is in CheckBundle,
  // and the next turn leads to Login.
  a->SetBool(StringToHash("BundleUpdated"), true);  // no package to download: skip the update
  finish();
  finish();
  a->SetTrigger("SlotGame");
  Frame();
  // The game state is checked by its tag and is not added to the list, so the list goes straight
  // from Lobby to GoBackLogo.
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsTag("Game"));
  a->SetTrigger("BackToLogo");
  Frame();
  seen.push_back(a->CurrentStateName());
  finish();
  EXPECT_EQ(seen, (std::vector<std::string>{"StartUp", "Logo", "CheckBundle", "Login", "Lobby", "GoBackLogo", "Logo"}));

  // Stored controllers (graphs made in code) share the cache.
  auto chain = Parse(kChain);
  AnimatorController::Store("Anim/Chain", chain);
  EXPECT_EQ(AnimatorController::Load("Anim/Chain"), chain);
  AnimatorController::Store("Anim/Chain", nullptr);

  // Missing and broken files: one line each, and the failure is cached too.
  engine::log::Capture log;
  EXPECT_EQ(AnimatorController::Load("anim_missing"), nullptr);
  EXPECT_EQ(AnimatorController::Load("anim_missing"), nullptr);
  EXPECT_EQ(AnimatorController::Load("anim_broken"), nullptr);
  EXPECT_EQ(AnimatorController::Load("anim_broken"), nullptr);
  // Four loads but two lines: the second try for each path is answered from the cache and logs
  // nothing.
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Count("anim_missing"), 1);
  EXPECT_EQ(log.Count("anim_broken"), 1);

  // An animator without a controller does nothing and says so once.
  a->SetController("anim_missing");
  EXPECT_EQ(a->Controller(), nullptr);
  a->SetTrigger("Go");
  a->SetTrigger("Go");
  Frame();
  EXPECT_EQ(log.Count("no controller is assigned"), 1);
}

// One row of the table of broken assets: a whole JSON document with a single fault and a part of
// the message it must cause.
struct BadAsset {
  // Becomes part of the test's name, so it must be unique and made of letters and digits only.
  const char* name;
  const char* text;
  const char* error;  // the one error line contains this
};

class AnimatorBadAssets : public AnimatorTest, public ::testing::WithParamInterface<BadAsset> {};

// Each asset has one broken item next to a good state "Ok" with a good transition Ok->Next on the
// trigger "Go": the error names the file and the place, and the rest still works.
TEST_P(AnimatorBadAssets, OneErrorLineAndTheRestLoads) {
  const BadAsset& bad = GetParam();
  engine::log::Capture log;
  // The result is not null although an error is logged: the broken part is dealt with alone, and
  // the rest of the graph is kept.
  auto c = AnimatorController::FromText(bad.text, "anim_bad.json");
  ASSERT_TRUE(c);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u) << bad.name;
  EXPECT_EQ(lines[0].level, engine::log::Level::Error);
  EXPECT_NE(lines[0].text.find("anim_bad.json"), std::string::npos) << lines[0].text;
  EXPECT_NE(lines[0].text.find(bad.error), std::string::npos) << lines[0].text;

  // Walks the good part of the graph: the first frame must enter "Ok", also where the named
  // default state is unknown, and "Go" must then lead to "Next".
  auto* a = engine::GameObject::Create("Bad")->AddComponent<Animator>();
  a->SetController(c);
  Frame();
  EXPECT_EQ(a->CurrentStateName(), "Ok");
  a->SetTrigger("Go");
  Frame();
  EXPECT_EQ(a->CurrentStateName(), "Next");
}

// Macros and not constants, because only adjacent string literals are joined by the compiler into
// one JSON text.
#define GOOD_PARAMS R"({"name": "Go", "kind": "trigger"})"
// "Ok" stands first, so it is the state entered when a row names no default state.
#define GOOD_STATES R"({"name": "Ok"}, {"name": "Next"})"
#define GOOD_TRANSITION R"({"from": "Ok", "to": "Next", "conditions": [{"parameter": "Go", "mode": "If"}]})"

// Indexes in the messages count from 0 and follow the place in the text: a broken transition after
// the good one is transitions[1], and one before it is transitions[0]. Rows use both places, so a
// fault is shown to harm neither what precedes nor what follows it.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimatorBadAssets,
    ::testing::Values(
        BadAsset{"UnknownFromState",
                 R"({"parameters": [)" GOOD_PARAMS R"(], "states": [)" GOOD_STATES
                 R"(], "transitions": [)" GOOD_TRANSITION R"(, {"from": "Nowhere", "to": "Next"}]})",
                 "transitions[1] (Nowhere -> Next): unknown state \"Nowhere\""},
        BadAsset{"UnknownToState",
                 R"({"parameters": [)" GOOD_PARAMS R"(], "states": [)" GOOD_STATES
                 R"(], "transitions": [{"from": "Ok", "to": "Lobbby"}, )" GOOD_TRANSITION R"(]})",
                 "transitions[0] (Ok -> Lobbby): unknown state \"Lobbby\" in \"to\""},
        BadAsset{
            "UnknownParameter",
            R"({"parameters": [)" GOOD_PARAMS R"(], "states": [)" GOOD_STATES R"(], "transitions": [)" GOOD_TRANSITION
            R"(, {"from": "Ok", "to": "Next", "conditions": [{"parameter": "Go", "mode": "If"}, {"parameter": "Gone", "mode": "If"}]}]})",
            "conditions[1]: unknown parameter \"Gone\""},
        BadAsset{
            "BadMode",
            R"({"parameters": [)" GOOD_PARAMS R"(], "states": [)" GOOD_STATES
            R"(], "transitions": [{"from": "Ok", "to": "Next", "conditions": [{"parameter": "Go", "mode": "Maybe"}]}, )" GOOD_TRANSITION
            R"(]})",
            "bad mode \"Maybe\""},
        BadAsset{
            "ModeDoesNotFitKind",
            R"({"parameters": [)" GOOD_PARAMS R"(], "states": [)" GOOD_STATES
            R"(], "transitions": [{"from": "Ok", "to": "Next", "conditions": [{"parameter": "Go", "mode": "Greater"}]}, )" GOOD_TRANSITION
            R"(]})",
            "mode Greater does not apply to the trigger parameter \"Go\""},
        BadAsset{"BadKind",
                 R"({"parameters": [)" GOOD_PARAMS R"(, {"name": "Level", "kind": "string"}], "states": [)" GOOD_STATES
                 R"(], "transitions": [)" GOOD_TRANSITION R"(]})",
                 "parameters[1] \"Level\": \"kind\" must be"},
        BadAsset{"BadDefault",
                 R"({"parameters": [)" GOOD_PARAMS
                 R"(, {"name": "Level", "kind": "int", "default": "high"}], "states": [)" GOOD_STATES
                 R"(], "transitions": [)" GOOD_TRANSITION R"(]})",
                 "\"default\": expected a int value"},
        BadAsset{"DuplicateState",
                 R"({"parameters": [)" GOOD_PARAMS R"(], "states": [)" GOOD_STATES
                 R"(, {"name": "Ok"}], "transitions": [)" GOOD_TRANSITION R"(]})",
                 "states[2] \"Ok\": a state with this name is already declared"},
        BadAsset{
            "UnknownBehaviour",
            R"({"parameters": [)" GOOD_PARAMS
            R"(], "states": [{"name": "Ok", "behaviours": [{"type": "NoSuchBehaviour"}]}, {"name": "Next"}], "transitions": [)" GOOD_TRANSITION
            R"(]})",
            "states[0] \"Ok\" behaviours[0]: unknown behaviour type \"NoSuchBehaviour\""},
        BadAsset{"BadLength",
                 R"({"parameters": [)" GOOD_PARAMS
                 R"(], "states": [{"name": "Ok", "length": 0}, {"name": "Next"}], "transitions": [)" GOOD_TRANSITION
                 R"(]})",
                 "\"length\": expected a number of seconds above 0"},
        BadAsset{
            "BadEvent",
            R"({"parameters": [)" GOOD_PARAMS
            R"(], "states": [{"name": "Ok", "events": [{"function": "NoTime"}]}, {"name": "Next"}], "transitions": [)" GOOD_TRANSITION
            R"(]})",
            "states[0] \"Ok\" events[0]"},
        BadAsset{"UnknownDefaultState",
                 R"({"parameters": [)" GOOD_PARAMS R"(], "defaultState": "Lobby", "states": [)" GOOD_STATES
                 R"(], "transitions": [)" GOOD_TRANSITION R"(]})",
                 "defaultState: unknown state \"Lobby\""},
        BadAsset{"BadExitTime",
                 R"({"parameters": [)" GOOD_PARAMS R"(], "states": [)" GOOD_STATES
                 R"(], "transitions": [{"from": "Ok", "to": "Next", "hasExitTime": "yes"}, )" GOOD_TRANSITION R"(]})",
                 "\"hasExitTime\": expected true or false"}),
    [](const ::testing::TestParamInfo<BadAsset>& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, UnreadableAssetsGiveNoController) {
  engine::log::Capture log;
  // Two ways to get no controller at all: text that ends too early to be JSON, and valid JSON
  // whose outermost value is an array where an object is needed.
  EXPECT_EQ(AnimatorController::FromText("{\"states\": [", "anim_cut.json"), nullptr);
  EXPECT_EQ(AnimatorController::FromText("[1, 2]", "anim_array.json"), nullptr);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_TRUE(log.Contains("anim_cut.json: not valid JSON"));
  EXPECT_TRUE(log.Contains("anim_array.json: document: expected an object"));

  // A controller without states parses (with an error) and an animator playing it does nothing.
  log.Clear();
  auto empty =
      AnimatorController::FromText(R"({"parameters": [{"name": "Go", "kind": "trigger"}]})", "anim_empty.json");
  ASSERT_TRUE(empty);
  EXPECT_EQ(log.Count("anim_empty.json: states: expected a non-empty array"), 1);
  auto* a = engine::GameObject::Create("Empty")->AddComponent<Animator>();
  a->SetController(empty);
  a->SetTrigger("Go");
  Frame();
  EXPECT_EQ(a->CurrentStateName(), "");
  // The parameters work without any state. The trigger stays set because there is no transition to
  // consume it.
  EXPECT_TRUE(a->GetBool("Go"));
}

TEST_F(AnimatorTest, RegisteredAsAComponentType) {
  engine::RegisterAnimatorComponents(engine::ComponentRegistry::Instance());
  // The maker hands back an owning pointer to the base type, so the cast below is what proves that
  // the name leads to an Animator.
  auto made = engine::ComponentRegistry::Instance().Make("Animator");
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<Animator*>(made.get()), nullptr);
}

}  // namespace
