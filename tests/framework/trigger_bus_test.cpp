// The trigger bus: binding and unbinding by identity, delivery order and snapshot, errors,
// targeted broadcasts, the listener lifecycle and finish reports.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/scene_data.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_listener.h"
#include "framework_fixture.h"

namespace {

// Callbacks with a (target, method) identity that record what ran.
struct Recorder {
  // Not owned; it points at the fixture's log, so entries from several recorders interleave in the
  // order they ran.
  std::vector<std::string>* log;
  std::string name;
  bool fail = false;
  // Logs before throwing, so a failing callback still shows that it was reached.
  void On(const std::string& parameter, const engine::Boxed&) {
    log->push_back(name + ":" + parameter);
    if (fail) throw std::runtime_error("callback failed");
  }
  void Un(const std::string& parameter, const engine::Boxed&) { log->push_back(name + "-un:" + parameter); }
  // Builds a new callback on each call, yet two of them match because they name the same object
  // and method. That is what lets a test unbind with a second OnCb(). The identity includes the
  // address, so a recorder must not be moved or copied while bound.
  TriggerCallBack OnCb() { return TriggerCallBack::Bind(this, &Recorder::On); }
  TriggerCallBack UnCb() { return TriggerCallBack::Bind(this, &Recorder::Un); }
};

// A listener that records the calls it gets, tagged with its object's name.
class RecordingListener : public TriggerListener {
 public:
  // Static because AddComponent creates the listeners and a test cannot hand them a log through a
  // constructor. The fixture points it at its own log.
  static inline std::vector<std::string>* log = nullptr;
  void OnTrigger(const std::string& parameter, const engine::Boxed&) override {
    log->push_back(gameObject().Name() + ":" + parameter);
  }
  void UnTrigger(const std::string& parameter, const engine::Boxed&) override {
    log->push_back(gameObject().Name() + "-un:" + parameter);
  }
};

class TriggerBusTest : public FrameworkTest {
 protected:
  TriggerBusTest() { RecordingListener::log = &log; }
  // The log dies with the fixture, so the shared pointer must not outlive it.
  ~TriggerBusTest() override { RecordingListener::log = nullptr; }

  // Adds a listener for `id` on `object` (EventId set before the creation handler runs).
  static RecordingListener* Listen(engine::GameObject* object, const std::string& id) {
    // Remembered so that an object that was inactive stays so; its listener then binds when the
    // test activates it.
    bool wasActive = object->ActiveSelf();
    // Adding to an active object would bind at once, with the ID still unset. Listeners already on
    // the object keep their bindings, since deactivating does not unbind.
    object->SetActive(false);
    auto* listener = object->AddComponent<RecordingListener>();
    listener->EventId = id;
    object->SetActive(wasActive);
    return listener;
  }

  std::vector<std::string> log;
  Recorder a{&log, "A"};
  Recorder b{&log, "B"};
};

using Log = std::vector<std::string>;

}  // namespace

// Bindings are a list, not a set: binding the same callback twice gives two calls, and one unbind
// takes away one of them.
TEST_F(TriggerBusTest, BindTwiceThenUnbindOnceLeavesOneCall) {
  TriggerManager::Bind("id", a.OnCb(), {});
  TriggerManager::Bind("id", a.OnCb(), {});
  TriggerManager::Broadcast("id", TriggerType::Trigger, "p");
  EXPECT_EQ(log, (Log{"A:p", "A:p"}));
  log.clear();
  // The empty second callback means there is nothing to remove on the UnTrigger side.
  TriggerManager::UnBind("id", a.OnCb(), {});
  TriggerManager::Broadcast("id", TriggerType::Trigger, "p");
  EXPECT_EQ(log, (Log{"A:p"}));
}

TEST_F(TriggerBusTest, UnbindRemovesTheLastOccurrence) {
  TriggerManager::Bind("id", a.OnCb(), {});
  TriggerManager::Bind("id", b.OnCb(), {});
  TriggerManager::Bind("id", a.OnCb(), {});
  // The list is A, B, A. Removing the last A leaves A, B; removing the first would leave B, A and
  // reverse the expected log.
  TriggerManager::UnBind("id", a.OnCb(), {});
  TriggerManager::Broadcast("id", TriggerType::Trigger, "x");
  EXPECT_EQ(log, (Log{"A:x", "B:x"}));
}

TEST_F(TriggerBusTest, WhichListRunsForEachType) {
  struct Case {
    const char* name;
    bool bindOn, bindUn;
    TriggerType type;
    Log expected;
  };
  // Each row binds one or both sides and sends one type. Trigger and UnTrigger run their own list
  // alone, and the other values, even one outside the named types, run neither.
  const std::vector<Case> cases = {
      {"trigger runs OnTrigger", true, false, TriggerType::Trigger, {"A:p"}},
      {"untrigger ignores OnTrigger", true, false, TriggerType::UnTrigger, {}},
      {"trigger ignores UnTrigger", false, true, TriggerType::Trigger, {}},
      {"untrigger runs UnTrigger", false, true, TriggerType::UnTrigger, {"A-un:p"}},
      {"disable does nothing", true, true, TriggerType::Disable, {}},
      {"enable does nothing", true, true, TriggerType::Enable, {}},
      {"unknown type value does nothing", true, true, static_cast<TriggerType>(7), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one ID, so without this the callbacks of earlier rows would still be bound
    // and add calls to the log.
    TriggerManager::BindedTriggers().clear();
    log.clear();
    // An empty callback leaves its side unbound, which is how a row gets a binding with one half
    // only.
    TriggerManager::Bind("id", c.bindOn ? a.OnCb() : TriggerCallBack{}, c.bindUn ? a.UnCb() : TriggerCallBack{});
    TriggerManager::Broadcast("id", c.type, "p");
    EXPECT_EQ(log, c.expected);
  }
}

TEST_F(TriggerBusTest, CallbacksRunInBindingOrderAndAnErrorStopsTheDelivery) {
  TriggerManager::Bind("id", a.OnCb(), {});
  TriggerManager::Bind("id", b.OnCb(), {});
  TriggerManager::Broadcast("id", TriggerType::Trigger, "1");
  EXPECT_EQ(log, (Log{"A:1", "B:1"}));

  log.clear();
  a.fail = true;
  // The exception passes through the broadcast to its caller; it is neither swallowed nor held
  // back until the other callbacks have run.
  EXPECT_THROW(TriggerManager::Broadcast("id", TriggerType::Trigger, "2"), std::runtime_error);
  EXPECT_EQ(log, (Log{"A:2"}));  // B never ran
}

TEST_F(TriggerBusTest, UnbindingTheLastCallbacksDropsTheEntry) {
  TriggerManager::Bind("id", a.OnCb(), a.UnCb());
  // An entry holds both lists and goes away when the second of them becomes empty, so removing the
  // trigger side alone must keep it.
  TriggerManager::UnBind("id", a.OnCb(), {});
  EXPECT_EQ(TriggerManager::BindedTriggers().count("id"), 1u);  // UnTrigger still bound
  TriggerManager::UnBind("id", {}, a.UnCb());
  EXPECT_EQ(TriggerManager::BindedTriggers().count("id"), 0u);
  TriggerManager::Broadcast("id", TriggerType::UnTrigger, "p");
  EXPECT_TRUE(log.empty());

  // Unbinding what was never bound, and broadcasting an unknown ID, change nothing.
  TriggerManager::UnBind("never", a.OnCb(), a.UnCb());
  TriggerManager::Broadcast("never", TriggerType::Trigger);
  // Neither call created an entry as a side effect of looking the ID up.
  EXPECT_EQ(TriggerManager::BindedTriggers().count("never"), 0u);
  EXPECT_TRUE(log.empty());
}

TEST_F(TriggerBusTest, BindingWithoutCallbacksKeepsAnEmptyEntry) {
  // Binding creates the entry even with nothing to put in it. An entry is dropped by an unbind
  // that empties it, not for being empty.
  TriggerManager::Bind("empty", {}, {});
  ASSERT_EQ(TriggerManager::BindedTriggers().count("empty"), 1u);
  TriggerManager::Broadcast("empty", TriggerType::Trigger);
  EXPECT_TRUE(log.empty());
  // This lookup creates the entry when it is missing, unlike a broadcast or an unbind.
  TriggerManager::GetBindModel("made");
  EXPECT_EQ(TriggerManager::BindedTriggers().count("made"), 1u);
}

TEST_F(TriggerBusTest, ABroadcastRunsTheListAsItStoodWhenItBegan) {
  // A unbinds itself and binds B: the rest of this delivery is unchanged, the next one sees both changes.
  struct SelfRemover {
    std::vector<std::string>* log;
    Recorder* late;
    void On(const std::string&, const engine::Boxed&) {
      log->push_back("self");
      // Rebuilding the callback from the same object and method is enough to find the binding made
      // below.
      TriggerManager::UnBind("id", TriggerCallBack::Bind(this, &SelfRemover::On), {});
      TriggerManager::Bind("id", late->OnCb(), {});
    }
  } remover{&log, &b};
  TriggerManager::Bind("id", TriggerCallBack::Bind(&remover, &SelfRemover::On), {});
  TriggerManager::Bind("id", a.OnCb(), {});
  TriggerManager::Broadcast("id", TriggerType::Trigger, "1");
  // The delivery began with self, A. The callback changes the table to A, B, but this run still
  // goes to A and does not reach B.
  EXPECT_EQ(log, (Log{"self", "A:1"}));
  log.clear();
  TriggerManager::Broadcast("id", TriggerType::Trigger, "2");
  // The second broadcast starts from the changed table: the remover is gone and B, bound last,
  // runs after A.
  EXPECT_EQ(log, (Log{"A:2", "B:2"}));
}

TEST_F(TriggerBusTest, ACallbackThatUnbindsEverythingEndsItsEntrySafely) {
  struct Clearer {
    std::vector<std::string>* log;
    Recorder* other;
    void On(const std::string&, const engine::Boxed&) {
      log->push_back("clear");
      TriggerManager::UnBind("id", TriggerCallBack::Bind(this, &Clearer::On), {});
      // Removes the last callback, so the entry disappears while its broadcast is still running.
      // The delivery must not depend on the entry in the table from here on.
      TriggerManager::UnBind("id", other->OnCb(), {});  // the entry is dropped mid-delivery
    }
  } clearer{&log, &a};
  TriggerManager::Bind("id", TriggerCallBack::Bind(&clearer, &Clearer::On), {});
  TriggerManager::Bind("id", a.OnCb(), {});
  TriggerManager::Broadcast("id", TriggerType::Trigger, "1");
  // A was unbound before its turn and still runs, because the delivery works from the list as it
  // stood at the start.
  EXPECT_EQ(log, (Log{"clear", "A:1"}));
  EXPECT_EQ(TriggerManager::BindedTriggers().count("id"), 0u);
}

TEST_F(TriggerBusTest, NestedBroadcastsRunToCompletionInsideTheCallback) {
  TriggerManager::Bind("outer", TriggerCallBack::From([&](const std::string& p, const engine::Boxed&) {
                         log.push_back("outer:" + p);
                         // Delivered at once and not queued: B's line falls between the outer
                         // callback's two lines.
                         TriggerManager::Broadcast("inner", TriggerType::Trigger, "nested");
                         log.push_back("outer-end");
                       }),
                       {});
  TriggerManager::Bind("inner", b.OnCb(), {});
  TriggerManager::Broadcast("outer", TriggerType::Trigger, "x");
  EXPECT_EQ(log, (Log{"outer:x", "B:nested", "outer-end"}));
}

TEST_F(TriggerBusTest, ObjectParameterReachesTheCallback) {
  struct Record {
    int value;
  };
  int seen = 0;
  TriggerManager::Bind("id", TriggerCallBack::From([&](const std::string&, const engine::Boxed& o) {
                         // `As` gives a pointer to the value, or null when the type differs; in
                         // that case `seen` would stay 0.
                         if (const Record* r = o.As<Record>()) seen = r->value;
                       }),
                       {});
  // The argument goes in as a shared pointer and is read back as the record itself, so the box
  // looks through the pointer.
  TriggerManager::Broadcast("id", TriggerType::Trigger, "", std::make_shared<Record>(Record{42}));
  EXPECT_EQ(seen, 42);
}

TEST_F(TriggerBusTest, IdsAreExactText) {
  const std::string rank(TriggerIDCollection::UIRankObject::OpenLobbyRankPanel);
  TriggerManager::Bind("OpenLobbyRankPanel", a.OnCb(), {});   // without the blank
  TriggerManager::Bind("openlobbyrankpanel ", b.OnCb(), {});  // other case
  TriggerManager::Broadcast(rank, TriggerType::Trigger, "r");
  // IDs are neither trimmed nor folded to one case, so a near match hears nothing. Code that binds
  // should use the constant instead of typing its text again.
  EXPECT_TRUE(log.empty());
  TriggerManager::Bind(rank, a.OnCb(), {});
  TriggerManager::Broadcast(rank, TriggerType::Trigger, "r");
  EXPECT_EQ(log, (Log{"A:r"}));

  // The empty text is an ordinary ID.
  log.clear();
  TriggerManager::Bind("", b.OnCb(), {});
  TriggerManager::Broadcast(TriggerIDCollection::SlotTreasuresSound(12), TriggerType::Trigger, "e");
  EXPECT_EQ(log, (Log{"B:e"}));
}

TEST_F(TriggerBusTest, TargetedBroadcastReachesActiveMatchingListenersUnderTheTargets) {
  using engine::GameObject;
  GameObject* root = GameObject::Create("root");
  GameObject* child = GameObject::Create("child", &root->transform());
  GameObject* grandchild = GameObject::Create("grandchild", &child->transform());
  GameObject* sleeping = GameObject::Create("sleeping", &root->transform());
  GameObject* other = GameObject::Create("other");
  Listen(root, "hit");
  Listen(grandchild, "hit");
  // Lies under the target but listens to another ID, so a targeted broadcast has to check the ID
  // as well as the position in the tree.
  Listen(child, "miss");
  Listen(sleeping, "hit");
  // It bound while active and stays in the table, so the targeted broadcast skips it and the table
  // broadcast at the end still reaches it.
  sleeping->SetActive(false);
  Listen(other, "hit");  // bound in the table, but not under the target
  // A listener whose ID was set after creation never bound, yet a targeted broadcast reaches it.
  auto* late = child->AddComponent<RecordingListener>();
  // Too late for the table: the object is active, so the listener was created before this ID was
  // set. A targeted broadcast looks at the current EventId instead of the bindings.
  late->EventId = "hit";
  // A plain callback belongs to no object, so it can be reached through the table but not through
  // targets.
  TriggerManager::Bind("hit", a.OnCb(), {});

  std::vector<engine::Handle<GameObject>> targets{root};
  TriggerManager::Broadcast("hit", TriggerType::Trigger, "t", {}, targets);
  // The search starts at the target itself and goes from parent to child. Neither `other` nor A
  // appears, which shows that a targeted broadcast does not run the table as well.
  EXPECT_EQ(log, (Log{"root:t", "child:t", "grandchild:t"}));

  log.clear();
  TriggerManager::Broadcast("hit", TriggerType::UnTrigger, "u", {}, targets);
  EXPECT_EQ(log, (Log{"root-un:u", "child-un:u", "grandchild-un:u"}));

  log.clear();
  // Targets are handled one by one and not merged, so a listener under two entries is called
  // twice.
  std::vector<engine::Handle<GameObject>> twice{grandchild, grandchild};
  TriggerManager::Broadcast("hit", TriggerType::Trigger, "2", {}, twice);
  EXPECT_EQ(log, (Log{"grandchild:2", "grandchild:2"}));

  log.clear();
  // Enable and Disable call nothing on the targeted path either, just as on the table path.
  TriggerManager::Broadcast("hit", TriggerType::Disable, "d", {}, targets);
  TriggerManager::Broadcast("hit", TriggerType::Enable, "e", {}, targets);
  EXPECT_TRUE(log.empty());

  // Without targets the table runs: the bound listeners (the inactive one too) and A, in binding order.
  TriggerManager::Broadcast("hit", TriggerType::Trigger, "all");
  // Five calls: `late` is absent because it never bound, and `sleeping` is present because the
  // table does not look at the active state.
  EXPECT_EQ(log, (Log{"root:all", "grandchild:all", "sleeping:all", "other:all", "A:all"}));
}

TEST_F(TriggerBusTest, TargetedBroadcastSkipsADestroyedTarget) {
  engine::GameObject* gone = engine::GameObject::Create("gone");
  engine::GameObject* kept = engine::GameObject::Create("kept");
  Listen(kept, "hit");
  std::vector<engine::Handle<engine::GameObject>> targets{gone, kept};
  // The handle was taken while the object lived; after the tick it is dead, while its place in the
  // target list remains.
  engine::Destroy(gone);
  app.Tick();
  engine::log::Capture capture;
  TriggerManager::Broadcast("hit", TriggerType::Trigger, "x", {}, targets);
  // A dead target is logged once and skipped, and the targets after it are still served.
  EXPECT_EQ(log, (Log{"kept:x"}));
  EXPECT_EQ(capture.Count("target object is missing or destroyed"), 1);
}

TEST_F(TriggerBusTest, ListenerBindsWhenCreatedAndUnbindsWhenDestroyed) {
  engine::GameObject* object = engine::GameObject::Create("obj");
  RecordingListener* listener = Listen(object, "life");
  TriggerManager::Broadcast("life", TriggerType::Trigger, "1");
  // The binding lasts from creation to destruction of the component, so a hidden listener still
  // hears table broadcasts.
  object->SetActive(false);  // deactivating does not unbind
  TriggerManager::Broadcast("life", TriggerType::Trigger, "2");
  EXPECT_EQ(log, (Log{"obj:1", "obj:2"}));

  // Destroys the component alone; the object lives on, so it is the listener's own removal that
  // unbinds.
  engine::Destroy(listener);
  app.Tick();
  // It was the one listener for this ID, so its unbinding also drops the entry.
  EXPECT_EQ(TriggerManager::BindedTriggers().count("life"), 0u);
  log.clear();
  TriggerManager::Broadcast("life", TriggerType::Trigger, "3");
  EXPECT_TRUE(log.empty());
}

TEST_F(TriggerBusTest, ListenerOnAnInactiveObjectBindsWhenFirstActivated) {
  engine::GameObject* object = engine::GameObject::Create("late");
  object->SetActive(false);
  auto* listener = object->AddComponent<RecordingListener>();
  listener->EventId = "wake";
  // The ID is already set, but the object has not been active yet, so nothing is bound and the
  // broadcast is lost, not kept for later.
  TriggerManager::Broadcast("wake", TriggerType::Trigger, "before");
  EXPECT_TRUE(log.empty());
  object->SetActive(true);
  TriggerManager::Broadcast("wake", TriggerType::Trigger, "after");
  EXPECT_EQ(log, (Log{"late:after"}));
}

TEST_F(TriggerBusTest, SetFinishedFiresFinishTriggersOncePerReport) {
  engine::GameObject* object = engine::GameObject::Create("fx");
  RecordingListener* listener = Listen(object, "fx");
  GameTriggerData done;
  done.EventId = "done";
  done.TriggerType = TriggerType::Trigger;
  done.Parameter = "p";
  // The records are sent by SetFinished and not by a trigger, so the test needs no broadcast to
  // "fx".
  listener->FinishTriggers = {done};
  TriggerManager::Bind("done", a.OnCb(), {});

  listener->SetFinished(true);
  // Already finished, so this repeat sends nothing; the log holds one entry after two calls.
  listener->SetFinished(true);
  EXPECT_EQ(log, (Log{"A:p"}));
  // Going back to unfinished sends nothing itself but arms the next report, which is why the log
  // grows from one entry to two below.
  listener->SetFinished(false);
  EXPECT_FALSE(listener->IsFinished);
  listener->SetFinished(true);
  EXPECT_EQ(log, (Log{"A:p", "A:p"}));
  EXPECT_TRUE(listener->IsFinished);
}

TEST_F(TriggerBusTest, RecordArraysFireInOrderWithTheirOwnTypes) {
  std::vector<GameTriggerData> records(3);
  records[0] = {"first", TriggerType::Trigger, "1", {}};
  records[1] = {"second", TriggerType::UnTrigger, "2", {}};
  // Shares its ID with the first record, but Enable calls nothing, so no "A:3" appears in the log.
  records[2] = {"first", TriggerType::Enable, "3", {}};
  TriggerManager::Bind("first", a.OnCb(), {});
  TriggerManager::Bind("second", {}, b.UnCb());
  // Each record brings its own ID, type and parameter; the empty box is the argument for the whole
  // array.
  TriggerManager::Broadcast(records, engine::Boxed{});
  EXPECT_EQ(log, (Log{"A:1", "B-un:2"}));
  log.clear();
  TriggerManager::Broadcast(std::vector<GameTriggerData>{}, engine::Boxed{});
  EXPECT_TRUE(log.empty());
}

TEST_F(TriggerBusTest, BoxedConversions) {
  // An empty box converts to 0, so a broadcast without an argument can still be read as a number.
  EXPECT_EQ(TriggerManager::Int(engine::Boxed{}), 0);
  EXPECT_EQ(TriggerManager::Int(engine::Boxed{std::string("12")}), 12);
  EXPECT_EQ(TriggerManager::Int(engine::Boxed{true}), 1);
  EXPECT_FLOAT_EQ(TriggerManager::Float(engine::Boxed{std::string("1.5")}), 1.5f);
  EXPECT_FLOAT_EQ(TriggerManager::Float(engine::Boxed{3}), 3.f);
  struct Opaque {};
  // A type with no conversion to a number throws instead of giving 0, so it cannot be mistaken for
  // an empty box.
  EXPECT_THROW(TriggerManager::Int(engine::Boxed{Opaque{}}), engine::ConversionError);
}

TEST_F(TriggerBusTest, SceneWiredSourceFiresAtASceneListener) {
  // A debug source in scene data fires one targeted record and one table record on the frame
  // after Send is set; record types may be written by name or by number.
  const char* text = R"({
    "objects": [
      {"name": "source", "components": [{"type": "DebugGameTrigger", "fields": {"Triggers": [
          {"EventId": "ping", "TriggerType": "Trigger", "Parameter": "aimed", "TriggerGameObjects": [{"ref": "target"}]},
          {"EventId": "ping", "TriggerType": 2, "Parameter": "table"}]}}]},
      {"name": "target", "id": "target", "components": [{"type": "TriggerListener", "fields": {"EventId": "other"}}]}
    ]})";
  engine::ParseResult parsed = engine::SceneData::Parse(text, "trigger_scene.json");
  ASSERT_TRUE(parsed);
  ASSERT_NE(engine::SceneData::LoadScene(parsed.document, "TriggerScene", engine::LoadSceneMode::Additive), nullptr);
  engine::GameObject* target = engine::Find("target");
  ASSERT_NE(target, nullptr);
  // The target now has two listeners: the one from the scene, bound to "other", and this recording
  // one for "ping".
  Listen(target, "ping");
  TriggerManager::Bind("ping", a.OnCb(), {});

  auto* source = engine::FindObjectOfType<DebugGameTrigger>();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->ContainEventID("ping"));
  // The search through the records compares case too, as the bus does.
  EXPECT_FALSE(source->ContainEventID("Ping"));
  ASSERT_EQ(source->Triggers.size(), 2u);
  // The reference in the scene data was resolved to the target object when the scene loaded.
  EXPECT_EQ(source->Triggers[0].TriggerGameObjects.size(), 1u);

  // A frame with Send unset must fire nothing, so the calls below are due to the flag and not to
  // loading.
  app.Tick();
  EXPECT_TRUE(log.empty());
  source->Send = true;
  app.Tick();
  // The aimed record reaches only the listener under the target; the table record reaches the
  // table (the listener added in code bound "ping", the scene one listens to "other").
  EXPECT_EQ(log, (Log{"target:aimed", "target:table", "A:table"}));
  // The source clears the flag after firing, so one request gives one delivery and the next frame
  // stays silent.
  EXPECT_FALSE(source->Send);
  log.clear();
  app.Tick();
  EXPECT_TRUE(log.empty());
}
