// Scene-wired event lists: calls in order through registered operations, built-in object and
// component operations, base-class lookup, dynamic arguments, run-time listeners, and one
// error line per call that cannot be made while the others still run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/event_list.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/scene_data.h"

using namespace engine;
using nlohmann::json;

namespace {

// Journal shared by the components and listeners below. It outlives each test, so SetUp has to
// clear it.
std::vector<std::string> g_calls;

class ElBase : public Component {
 public:
  virtual ~ElBase() = default;
  void Reset() { g_calls.push_back(name() + ".Reset"); }
};

// Offers one operation for each kind of argument, plus one whose return value the list has to
// ignore. Scale records through std::to_string, which prints six decimals, so 0.5 appears as
// "0.500000".
class ElTarget : public ElBase {
 public:
  void Ping() { g_calls.push_back(name() + ".Ping"); }
  void Say(const std::string& s) { g_calls.push_back(name() + ".Say(" + s + ")"); }
  void Add(int n) { g_calls.push_back(name() + ".Add(" + std::to_string(n) + ")"); }
  void Scale(float f) { g_calls.push_back(name() + ".Scale(" + std::to_string(f) + ")"); }
  void Flag(bool b) { g_calls.push_back(name() + ".Flag(" + (b ? "true" : "false") + ")"); }
  void Data(const json& j) { g_calls.push_back(name() + ".Data(" + j.dump() + ")"); }
  bool Returns() {
    g_calls.push_back(name() + ".Returns");
    return true;
  }
};

// Registered with no declared base: its base's operations are found through the type check.
class ElLoose : public ElBase {};

// An abstract base registered for its operations only.
class ElAbstract : public Component {
 public:
  virtual void Hit() = 0;
  // Goes through the pure virtual Hit, so a recorded ".Hit" proves that an operation registered on
  // the abstract base reached the derived object.
  void Tap() { Hit(); }
};
class ElConcrete : public ElAbstract {
 public:
  void Hit() override { g_calls.push_back(name() + ".Hit"); }
};

// Holds a list and can unload its own scene from inside a call.
class ElHolder : public Component {
 public:
  EventList onFire;
  void ReadFields(Fields& f) override { f.Read("onFire", onFire); }
  // Unloading the scene destroys this component, and onFire with it, so the journal entry is
  // written first and no member is touched afterwards.
  void UnloadMyScene() {
    g_calls.push_back("unload");
    SceneData::UnloadScene(gameObject().scene());
  }
};

// Runs before each test of the fixture, so the same names are registered again and again in one
// process and registration has to tolerate that. ElLoose and ElConcrete deliberately name no base.
void RegisterTypes() {
  auto& r = ComponentRegistry::Instance();
  r.RegisterBase<ElBase>("ElBase").Op("Reset", &ElBase::Reset);
  r.Register<ElTarget>("ElTarget", "ElBase")
      .Op("Ping", &ElTarget::Ping)
      .Op("Say", &ElTarget::Say)
      .Op("Add", &ElTarget::Add)
      .Op("Scale", &ElTarget::Scale)
      .Op("Flag", &ElTarget::Flag)
      .Op("Data", &ElTarget::Data)
      .Op("Returns", &ElTarget::Returns);
  r.Register<ElLoose>("ElLoose");
  r.RegisterBase<ElAbstract>("ElAbstract").Op("Tap", &ElAbstract::Tap);
  r.Register<ElConcrete>("ElConcrete");
  r.Register<ElHolder>("ElHolder").Op("UnloadMyScene", &ElHolder::UnloadMyScene);
}

class EventListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    RegisterTypes();
    a = GameObject::Create("A");
    b = GameObject::Create("B");
    ta = a->AddComponent<ElTarget>();
    tb = b->AddComponent<ElTarget>();
    // This text opens each error line the list logs, which is how a broken call is traced back to
    // its place in a scene.
    list.SetOwner("Scenes/t.json: Root Button.onClick");
  }
  // Builds a call as scene data would. The target is kept as a Handle, so a destroyed object can
  // be detected when the list fires, and the label is taken now, while the object can still give
  // its name. Leaving out arg stores a JSON null, which operations that need a value reject.
  EventCall Call(GameObject* target, std::string component, std::string op, json arg = nullptr) {
    EventCall c;
    c.target = Handle<GameObject>(target);
    c.component = std::move(component);
    c.op = std::move(op);
    c.arg = std::move(arg);
    c.targetLabel = target ? target->Name() : "none";
    return c;
  }
  ManualClock clock;
  Application app{&clock};
  GameObject* a = nullptr;
  GameObject* b = nullptr;
  ElTarget* ta = nullptr;
  ElTarget* tb = nullptr;
  EventList list;
};

}  // namespace

TEST_F(EventListTest, EmptyListDoesNothing) {
  log::Capture cap;
  EXPECT_TRUE(list.Empty());
  list.Invoke();
  list.Invoke(3);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(EventListTest, CallsRunInOrderWithTheirArgumentsThenListeners) {
  // Added before the scene calls but expected last: listeners run after the calls, whatever the
  // order of adding.
  list.AddListener([] { g_calls.push_back("listener"); });
  list.AddCall(Call(b, "ElTarget", "Ping"));
  list.AddCall(Call(a, "ElTarget", "Say", "hi"));
  list.AddCall(Call(a, "ElTarget", "Add", 7));
  list.AddCall(Call(b, "ElTarget", "Scale", 0.5));
  list.AddCall(Call(a, "ElTarget", "Flag", true));
  list.AddCall(Call(a, "ElTarget", "Data", json{{"k", 1}}));
  list.AddCall(Call(b, "ElTarget", "Returns"));
  list.AddCall(Call(b, "ElTarget", "Reset"));  // declared base ElBase
  log::Capture cap;
  list.Invoke();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"B.Ping", "A.Say(hi)", "A.Add(7)", "B.Scale(0.500000)", "A.Flag(true)",
                                               "A.Data({\"k\":1})", "B.Returns", "B.Reset", "listener"}));
  EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(EventListTest, BuiltInObjectAndComponentOperations) {
  // With an empty component name the operation applies to the object itself; "GameObject" below
  // means the same.
  list.AddCall(Call(b, "", "SetActive", false));
  list.AddCall(Call(a, "ElTarget", "SetEnabled", false));
  list.AddCall(Call(a, "GameObject", "SetActive", true));
  list.Invoke();
  EXPECT_FALSE(b->ActiveSelf());
  EXPECT_FALSE(ta->Enabled());
  EXPECT_TRUE(a->ActiveSelf());
  // A separate list, because firing the first one again would also repeat its SetEnabled(false)
  // call.
  EventList again;
  // "enabled" is accepted as another name for SetEnabled.
  again.AddCall(Call(a, "ElTarget", "enabled", true));
  again.Invoke();
  EXPECT_TRUE(ta->Enabled());
}

TEST_F(EventListTest, BaseOperationsResolveForDerivedTypes) {
  GameObject* c = GameObject::Create("C");
  c->AddComponent<ElLoose>();
  c->AddComponent<ElConcrete>();
  list.AddCall(Call(c, "ElLoose", "Reset"));   // undeclared base, found by the type check
  list.AddCall(Call(c, "ElConcrete", "Tap"));  // abstract base registered for its operations
  list.AddCall(Call(c, "ElAbstract", "Tap"));  // naming the base finds the derived component
  log::Capture cap;
  list.Invoke();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"C.Reset", "C.Hit", "C.Hit"}));
  EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(EventListTest, BrokenCallsLogOneLineEachAndTheRestRun) {
  GameObject* gone = GameObject::Create("Gone");
  struct Case {
    EventCall call;
    const char* problem;
  };
  // The rows fail at successive steps: finding the target, the type, the component on the object,
  // the operation, and last the argument conversion. ElConcrete is a registered type, but A does
  // not carry one. For an int, 1.5 is refused rather than cut to 1.
  std::vector<Case> cases = {
      {Call(gone, "ElTarget", "Ping"), "the target object is missing"},
      {Call(a, "NoSuchType", "Ping"), "unknown component type \"NoSuchType\""},
      {Call(a, "ElConcrete", "Tap"), "object \"A\" has no ElConcrete"},
      {Call(a, "ElTarget", "Nope"), "ElTarget has no operation \"Nope\""},
      {Call(a, "", "Explode"), "objects have no operation \"Explode\""},
      {Call(a, "ElTarget", "Add", "seven"), "needs an int argument, got \"seven\""},
      {Call(a, "ElTarget", "Add", 1.5), "needs an int argument, got 1.5"},
      {Call(a, "ElTarget", "Flag"), "needs a bool argument, got null"},
  };
  for (auto& c : cases) {
    list.AddCall(c.call);
    // A working call follows each broken one, which puts case i at index 2 * i; case 3, for
    // example, is reported as call 6.
    list.AddCall(Call(b, "ElTarget", "Ping"));
  }
  Destroy(gone);
  // Lets the destruction complete before the list fires. The capture starts only afterwards, so it
  // holds nothing but lines from Invoke.
  app.Tick();
  log::Capture cap;
  list.Invoke();
  EXPECT_EQ(g_calls, std::vector<std::string>(cases.size(), "B.Ping"));
  const auto lines = cap.Lines();
  // Must stop the test on a mismatch, because the loop below indexes lines by case number.
  ASSERT_EQ(lines.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].problem);
    const std::string& line = lines[i].text;
    EXPECT_EQ(lines[i].level, log::Level::Error);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // line begins with the owner and the call index.
    EXPECT_EQ(line.rfind("[EventList] Scenes/t.json: Root Button.onClick: call " + std::to_string(2 * i), 0), 0u)
        << line;
    EXPECT_NE(line.find(cases[i].problem), std::string::npos) << line;
  }
}

TEST_F(EventListTest, DynamicCallsTakeTheEventArgument) {
  EventCall dyn = Call(a, "ElTarget", "Scale");
  // A dynamic call takes the value given to Invoke in place of its stored argument. The second
  // call is not dynamic and keeps its own 2, an integer that is accepted for a float parameter.
  dyn.dynamic = true;
  list.AddCall(dyn);
  list.AddCall(Call(b, "ElTarget", "Scale", 2));
  json seen;
  list.AddListener([&](const json& v) { seen = v; });
  list.Invoke(0.25f);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A.Scale(0.250000)", "B.Scale(2.000000)"}));
  // 0.25 is exact in binary, so passing it as a float loses nothing and plain equality holds.
  EXPECT_EQ(seen, 0.25);
  g_calls.clear();
  log::Capture cap;
  // The dynamic call now receives null and is refused with an error, while the fixed call still
  // runs and the JSON listener is handed the null.
  list.Invoke();  // no argument for the dynamic call
  EXPECT_EQ(g_calls, (std::vector<std::string>{"B.Scale(2.000000)"}));
  EXPECT_TRUE(cap.Contains("needs a float argument, got null"));
  EXPECT_TRUE(seen.is_null());
}

TEST_F(EventListTest, RunTimeListeners) {
  list.AddCall(Call(a, "ElTarget", "Ping"));
  // Bound to a target and method, so it has an identity by which RemoveListener can find it; the
  // lambda below is added without keeping a handle.
  auto cb = Callback<>::Bind(tb, &ElTarget::Ping);
  list.AddListener(cb);
  list.AddListener(cb);
  list.AddListener([] { g_calls.push_back("lambda"); });
  EXPECT_EQ(list.ListenerCount(), 3);
  list.Invoke();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A.Ping", "B.Ping", "B.Ping", "lambda"}));

  g_calls.clear();
  // Takes out one of the two equal entries, so B.Ping still runs once.
  list.RemoveListener(cb);
  list.Invoke();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A.Ping", "B.Ping", "lambda"}));

  // A listener bound to a destroyed component never runs.
  g_calls.clear();
  Destroy(tb);
  app.Tick();
  list.Invoke();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A.Ping", "lambda"}));

  g_calls.clear();
  list.RemoveAllListeners();
  EXPECT_EQ(list.ListenerCount(), 0);
  list.Invoke();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A.Ping"}));  // scene calls stay
}

TEST_F(EventListTest, ChangesDuringAFiringAffectLaterFirings) {
  list.AddListener([this] {
    g_calls.push_back("first");
    // Removes the very listener that is running. Its captures are used again on the next lines, so
    // the list has to keep it alive until it returns.
    list.RemoveAllListeners();
    list.AddListener([] { g_calls.push_back("added"); });
    list.AddCall(Call(b, "ElTarget", "Ping"));
  });
  list.AddListener([] { g_calls.push_back("second"); });
  list.Invoke();
  // The firing used the listeners and calls it started with: "second" ran although already
  // removed, and neither the new listener nor the new call did.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "second"}));
  g_calls.clear();
  list.Invoke();
  // The call added during the first firing now runs, ahead of the new listener, as scene calls do.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"B.Ping", "added"}));
}

TEST_F(EventListTest, ReadFromDataWithOwnerTargetAndForwardReference) {
  // Starts with an empty cache, so documents added by other tests cannot affect the result.
  SceneData::ClearCache();
  // Entry 0 has no target and so uses the holder's own object. Entries 1 and 2 refer to an object
  // that appears later in the document, which means references can be resolved only once the
  // objects exist. Entry 2 names no component and acts on the object. Entry 3 has a number where
  // the operation name belongs, and entry 4 refers to an unknown id.
  auto doc = SceneData::AddDocument("Scenes/ElWired", R"({"objects": [
      {"name": "Button", "components": [
        {"type": "ElTarget"},
        {"type": "ElHolder", "fields": {"onFire": [
          {"component": "ElTarget", "op": "Say", "arg": "self"},
          {"target": {"ref": "later"}, "component": "ElTarget", "op": "Add", "arg": 3},
          {"target": {"ref": "later"}, "op": "SetActive", "arg": false},
          {"op": 5},
          {"target": {"ref": "nobody"}, "component": "ElTarget", "op": "Ping"}
        ]}}]},
      {"name": "Later", "id": "later", "components": [{"type": "ElTarget"}]}]})");
  ASSERT_TRUE(doc);
  log::Capture cap;
  Scene* scene = SceneData::LoadScene(doc, "ElWired", LoadSceneMode::Additive);
  ASSERT_NE(scene, nullptr);
  // Reading: the bad entry and the unknown reference are one line each.
  ASSERT_EQ(cap.Lines().size(), 2u);
  EXPECT_TRUE(cap.Contains("ElWired: Button ElHolder.onFire[3]: expected a call with an \"op\" name"));
  EXPECT_TRUE(cap.Contains("ElHolder.onFire[4].target: no object with id \"nobody\""));
  // Drops the two reading errors so that the count below covers only the firing.
  cap.Clear();
  GameObject* button = scene->Root(0);
  GameObject* later = scene->Root(1);
  auto* holder = button->GetComponent<ElHolder>();
  // Four of five: the malformed entry is dropped, while the one with the unknown reference is kept
  // and fails when fired.
  ASSERT_EQ(holder->onFire.Calls().size(), 4u);
  holder->onFire.Invoke();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Button.Say(self)", "Later.Add(3)"}));
  EXPECT_FALSE(later->ActiveSelf());
  ASSERT_EQ(cap.Lines().size(), 1u);
  // The index counts the calls that were kept, so the entry read as onFire[4] is reported here as
  // call 3.
  EXPECT_EQ(cap.Lines()[0].text,
            "[EventList] Scenes/ElWired: Button ElHolder.onFire: call 3 (ref nobody ElTarget.Ping): the target object "
            "is missing");
}

TEST_F(EventListTest, ACallThatDestroysTheHolderEndsTheFiring) {
  SceneData::ClearCache();
  // The same call appears twice, so a firing that carried on after the unload would record
  // "unload" again.
  auto doc = SceneData::AddDocument("Scenes/ElSelfUnload", R"({"objects": [
      {"name": "Holder", "components": [{"type": "ElHolder", "fields": {"onFire": [
          {"component": "ElHolder", "op": "UnloadMyScene"},
          {"component": "ElHolder", "op": "UnloadMyScene"}]}}]}]})");
  Scene* scene = SceneData::LoadScene(doc, "ElSelfUnload", LoadSceneMode::Additive);
  ASSERT_NE(scene, nullptr);
  auto* holder = scene->Root(0)->GetComponent<ElHolder>();
  holder->onFire.AddListener([] { g_calls.push_back("listener"); });
  holder->onFire.Invoke();  // the holder is freed inside the first call
  // Neither the second call nor the listener ran. Invoke therefore has to notice that its own list
  // has been destroyed, and must not read its members after a call until it knows the list still
  // exists.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"unload"}));
}
