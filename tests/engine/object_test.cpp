// The object model and the frame loop: lifecycle order, activation, deferred destruction,
// handles of destroyed targets, hierarchy and lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/time.h"
#include "engine/ui/camera.h"

using namespace engine;

namespace {

// Drives the object model through a manually clocked application and checks which callbacks run,
// in which order and in which frame. Recorder components append "tag.Callback" strings to this
// shared list, and tests compare it as a whole, clearing it between phases so that each comparison
// covers one step. Creation, activation and scene unloading show their effect at once, while
// Destroy waits for the end of a Tick. Later tests compare cached transform values with ones
// composed by hand, and count visited objects to check how much work lookups do.
std::vector<std::string> g_events;

class Recorder : public Component {
 public:
  std::string tag = "r";
  bool update = true;
  void Awake() override { g_events.push_back(tag + ".Awake"); }
  void OnEnable() override { g_events.push_back(tag + ".OnEnable"); }
  void Start() override { g_events.push_back(tag + ".Start"); }
  void Update() override {
    // Hands over to the base version and records nothing, so UpdateIsOptIn can run a component
    // that leaves updates to its base class while LateUpdate still records.
    if (!update) return Component::Update();
    g_events.push_back(tag + ".Update");
  }
  void LateUpdate() override { g_events.push_back(tag + ".LateUpdate"); }
  void OnDisable() override { g_events.push_back(tag + ".OnDisable"); }
  void OnDestroy() override { g_events.push_back(tag + ".OnDestroy"); }
  void OnApplicationQuit() override { g_events.push_back(tag + ".Quit"); }
  void OnApplicationPause(bool p) override { g_events.push_back(tag + (p ? ".Pause" : ".Resume")); }
};

class Plain : public Component {};

class ObjectTest : public ::testing::Test {
 protected:
  // The list is global and would otherwise still hold the events of the test before.
  void SetUp() override { g_events.clear(); }
  // Must stay declared before app, which is given its address: members are built in order and
  // destroyed in reverse, so the clock exists for the whole life of the application.
  ManualClock clock;
  Application app{&clock};
};

// Adds a Recorder whose Awake already sees its tag; on an active object Awake would run inside
// AddComponent and record the default "r". The earlier active state is put back afterwards, so an
// object that was inactive stays so and records nothing yet. Other components on an active object
// go through the same switch off and on.
Recorder* MakeRecorder(GameObject* o, std::string tag) {
  // Components built with a tag before awake: attach to an inactive object, then activate.
  bool was = o->ActiveSelf();
  o->SetActive(false);
  auto* r = o->AddComponent<Recorder>();
  r->tag = std::move(tag);
  o->SetActive(was);
  return r;
}

}  // namespace

TEST_F(ObjectTest, LifecycleRunsInFrameOrder) {
  GameObject* o = GameObject::Create("a");
  MakeRecorder(o, "a");
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  g_events.clear();
  app.Tick();
  // Start waits for the first frame after activation and comes before that frame's Update; the
  // second tick below shows that it is not repeated.
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
  g_events.clear();
  app.Tick();
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.Update", "a.LateUpdate"}));
}

TEST_F(ObjectTest, InactiveObjectDefersAwakeUntilActivated) {
  GameObject* o = GameObject::Create("a");
  o->SetActive(false);
  auto* r = o->AddComponent<Recorder>();
  r->tag = "a";
  app.Tick();
  EXPECT_TRUE(g_events.empty());
  o->SetActive(true);
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  g_events.clear();
  o->SetActive(false);
  o->SetActive(true);
  // Awake belongs to the first activation only, so switching off and on again brings just the
  // disable and enable pair.
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
}

TEST_F(ObjectTest, ParentDeactivationReachesChildrenAndKeepsActiveSelf) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c", &parent->transform());
  MakeRecorder(child, "c");
  g_events.clear();
  parent->SetActive(false);
  // The child's own switch is untouched; only the state that takes its ancestors into account
  // changes. That is how it can come back by itself when the parent is activated.
  EXPECT_TRUE(child->ActiveSelf());
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_EQ(g_events, (std::vector<std::string>{"c.OnDisable"}));
  app.Tick();
  EXPECT_EQ(g_events.size(), 1u);  // no update while inactive
}

TEST_F(ObjectTest, DestroyTakesEffectAtEndOfFrameAndHandlesGoEmpty) {
  GameObject* o = GameObject::Create("gone");
  GameObject* kid = GameObject::Create("kid", &o->transform());
  auto* r = MakeRecorder(kid, "k");
  // One handle each for the destroyed root, its child and a component on that child, to show that
  // destroying the root empties handles at every level below it.
  Handle<GameObject> ho(o);
  Handle<GameObject> hk(kid);
  Handle<Recorder> hr(r);
  app.Tick();
  g_events.clear();

  Destroy(o);
  EXPECT_TRUE(ho);  // still there until the frame ends
  EXPECT_EQ(Find("gone"), o);
  app.Tick();
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hk);
  EXPECT_FALSE(hr);
  EXPECT_EQ(hr.Get(), nullptr);
  EXPECT_EQ(Find("gone"), nullptr);
  // This frame's update ran before the end-of-frame destroy.
  EXPECT_EQ(g_events, (std::vector<std::string>{"k.Update", "k.LateUpdate", "k.OnDisable", "k.OnDestroy"}));
}

TEST_F(ObjectTest, DestroyingAComponentLeavesTheObject) {
  GameObject* o = GameObject::Create("o");
  auto* r = MakeRecorder(o, "r");
  o->AddComponent<Plain>();
  Handle<Recorder> h(r);
  Destroy(r);
  // The component goes at the end of this frame; the object and its Plain component must remain.
  app.Tick();
  EXPECT_FALSE(h);
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
  EXPECT_NE(o->GetComponent<Plain>(), nullptr);
}

TEST_F(ObjectTest, DestroyDuringUpdateOfAnotherIsSafe) {
  struct Killer : Component {
    Handle<GameObject> victim;
    void Update() override {
      // The object destroyed in the first tick leaves this handle empty in the second, so the
      // check keeps Destroy from getting a null pointer.
      if (victim) Destroy(victim.Get());
    }
  };
  GameObject* victim = GameObject::Create("v");
  MakeRecorder(victim, "v");
  GameObject* k = GameObject::Create("k");
  k->AddComponent<Killer>()->victim = Handle<GameObject>(victim);
  app.Tick();
  app.Tick();
  EXPECT_EQ(Find("v"), nullptr);
}

TEST_F(ObjectTest, ComponentAddedDuringUpdateStartsNextFrame) {
  struct Spawner : Component {
    bool done = false;
    void Update() override {
      if (done) return;
      // Set before spawning so that one object is made in total and the second tick records only
      // its first frame.
      done = true;
      MakeRecorder(GameObject::Create("late"), "late");
    }
  };
  GameObject::Create("s")->AddComponent<Spawner>();
  app.Tick();
  // Awake and OnEnable run inside the spawner's Update, but the new component gets no Start and
  // not even the late update of the frame it was created in.
  EXPECT_EQ(g_events, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
  g_events.clear();
  app.Tick();
  EXPECT_EQ(g_events, (std::vector<std::string>{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(ObjectTest, UpdateIsOptIn) {
  GameObject* o = GameObject::Create("o");
  auto* r = MakeRecorder(o, "r");
  r->update = false;
  app.Tick();
  app.Tick();
  int updates = 0;
  for (auto& e : g_events) updates += e == "r.Update";
  EXPECT_EQ(updates, 0);
  // Late updates go on in both frames even though the component leaves Update to its base.
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "r.LateUpdate"), 2);
}

TEST_F(ObjectTest, DisabledComponentSkipsUpdateAndStart) {
  GameObject* o = GameObject::Create("o");
  auto* r = MakeRecorder(o, "r");
  // Switches the component off after Awake but before its first frame, so Start is still owed and
  // has to run once it is enabled again.
  r->SetEnabled(false);
  g_events.clear();
  app.Tick();
  EXPECT_TRUE(g_events.empty());
  r->SetEnabled(true);
  app.Tick();
  EXPECT_EQ(g_events, (std::vector<std::string>{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(ObjectTest, LookupsByNameTagTypeAndHierarchy) {
  GameObject* root = GameObject::Create("Root");
  GameObject* a = GameObject::Create("A", &root->transform());
  GameObject* b = GameObject::Create("B", &a->transform());
  b->SetTag("Player");
  b->AddComponent<Plain>();
  EXPECT_EQ(Find("B"), b);
  EXPECT_EQ(Find("Root/A/B"), b);
  EXPECT_EQ(FindWithTag("Player"), b);
  EXPECT_EQ(FindObjectOfType<Plain>(), b->GetComponent<Plain>());
  EXPECT_EQ(root->GetComponentInChildren<Plain>(), b->GetComponent<Plain>());
  EXPECT_EQ(b->GetComponentInParent<Plain>(), b->GetComponent<Plain>());
  // Switches off the middle object only. B keeps its own switch on, so the failed lookups below
  // show that searches go by the state of the whole parent chain; passing true includes inactive
  // objects.
  a->SetActive(false);
  EXPECT_EQ(Find("B"), nullptr);  // inactive objects are not found by name
  EXPECT_EQ(FindObjectOfType<Plain>(), nullptr);
  EXPECT_NE(FindObjectOfType<Plain>(true), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Plain>(), nullptr);
  EXPECT_NE(root->GetComponentInChildren<Plain>(true), nullptr);
}

TEST_F(ObjectTest, TransformsComposeAndReparentKeepsWorldPose) {
  GameObject* p = GameObject::Create("p");
  p->transform().localPosition = {10, 0, 0};
  p->transform().localScale = {2, 2, 1};
  GameObject* c = GameObject::Create("c", &p->transform());
  c->transform().localPosition = {1, 1, 0};
  // The parent's scale applies to the local offset before its position is added: 10 + 2 * 1 = 12
  // and 0 + 2 * 1 = 2.
  EXPECT_FLOAT_EQ(c->transform().Position().x, 12);
  EXPECT_FLOAT_EQ(c->transform().Position().y, 2);
  // With true the world pose is kept, so the locals absorb the parent's: position 12 and scale 2.
  c->transform().SetParent(nullptr, true);
  EXPECT_FLOAT_EQ(c->transform().Position().x, 12);
  EXPECT_FLOAT_EQ(c->transform().localScale.x, 2);
  // With false the local numbers are kept instead. Local x stays 12, which now means 10 + 2 * 12 =
  // 34 in the world.
  c->transform().SetParent(&p->transform(), false);
  EXPECT_FLOAT_EQ(c->transform().localPosition.x, 12);

  GameObject* d = GameObject::Create("d", &p->transform());
  EXPECT_EQ(d->transform().GetSiblingIndex(), 1);
  d->transform().SetAsFirstSibling();
  EXPECT_EQ(p->transform().GetChild(0), &d->transform());
  // A parent cannot go under its own child.
  log::Capture cap;
  // Must be refused with a logged message and the parent left as it was. A cycle here would make
  // any walk up through Parent() run forever.
  p->transform().SetParent(&d->transform());
  EXPECT_TRUE(cap.Contains("descendant"));
  EXPECT_EQ(p->transform().Parent(), nullptr);
}

TEST_F(ObjectTest, PersistentObjectsSurviveSceneUnload) {
  World& w = app.world();
  Scene* first = w.ActiveScene();
  GameObject* keep = GameObject::Create("keep");
  GameObject* drop = GameObject::Create("drop");
  DontDestroyOnLoad(keep);
  Handle<GameObject> hk(keep), hd(drop);
  Scene* next = w.CreateScene("next");
  // Both objects were made in the first scene, and another scene takes over as the active one
  // before that scene is unloaded.
  w.SetActiveScene(next);
  w.UnloadScene(first);
  EXPECT_TRUE(hk);
  // No tick runs in between: unloading a scene frees its objects at once, unlike Destroy.
  EXPECT_FALSE(hd);
  EXPECT_EQ(keep->scene(), w.PersistentScene());
  EXPECT_EQ(Find("keep"), keep);
}

TEST_F(ObjectTest, QuitAndPauseReachLiveComponents) {
  MakeRecorder(GameObject::Create("a"), "a");
  g_events.clear();
  app.SetPaused(true);
  app.SetPaused(false);
  app.Shutdown();
  // Quit reaches the component while it is still enabled, ahead of the disable and destroy calls
  // of the teardown.
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.Pause", "a.Resume", "a.Quit", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(ObjectTest, TimedDestroyUsesGameTime) {
  GameObject* o = GameObject::Create("o");
  Handle<GameObject> h(o);
  Time::timeScale = 0.5f;
  Destroy(o, 1.0f);
  // At half speed 60 frames of 1/60 s add up to 0.5 game seconds, short of the delay of 1. With 61
  // more the total is 121 / 120, about 1.008, and the one extra frame keeps the check clear of
  // rounding at exactly 1.
  app.RunFrames(60, 1.0 / 60);  // one real second = half a game second
  EXPECT_TRUE(h);
  app.RunFrames(61, 1.0 / 60);
  EXPECT_FALSE(h);
}

TEST_F(ObjectTest, RunStopsAfterGameSeconds) {
  EXPECT_EQ(app.Run(2.0), 0);
  // Time moves in whole frames, so the end may be off by up to one frame of 1/60 s, plus a little
  // rounding.
  EXPECT_NEAR(Time::time, 2.0, 1.0 / 60 + 1e-9);
}

// A component may unload its own scene (freeing itself) inside its update or late update: the
// loop touches nothing of it afterwards, skips the freed ones and goes on with the others.
TEST_F(ObjectTest, AComponentThatFreesItselfInsideItsCallIsSafe) {
  struct Unloader : Component {
    bool late = false;
    int frames = 0;  // unloads in its second frame
    void Update() override {
      // The increment comes first so that frames are counted in both modes. The unload frees this
      // component, so nothing after the call may touch a member.
      if (++frames == 2 && !late) World::Current().UnloadScene(gameObject().scene());
    }
    void LateUpdate() override {
      if (frames == 2 && late) World::Current().UnloadScene(gameObject().scene());
    }
  };
  for (const bool late : {false, true}) {
    SCOPED_TRACE(late ? "late update" : "update");
    World& w = app.world();
    Scene* keep = w.ActiveScene();
    Scene* doomed = w.CreateScene("doomed");
    w.SetActiveScene(doomed);
    GameObject* o = GameObject::Create("o");
    o->SetActive(false);
    o->AddComponent<Unloader>()->late = late;
    o->SetActive(true);
    MakeRecorder(GameObject::Create("after"), "after");
    // "after" shares the doomed scene with the unloader and goes with it, while "other" is made in
    // the kept scene and has to carry on in the same frame.
    w.SetActiveScene(keep);
    MakeRecorder(GameObject::Create("other"), "other");
    app.Tick();  // starts
    g_events.clear();
    app.Tick();
    // Updates run in the order unloader, "after", "other". An unload in Update therefore comes
    // before "after" has updated, and it records only its teardown. An unload in LateUpdate comes
    // when both have updated, but before "after" gets its late update.
    const std::vector<std::string> expected =
        late ? std::vector<std::string>{"after.Update", "other.Update", "after.OnDisable", "after.OnDestroy",
                                        "other.LateUpdate"}
             : std::vector<std::string>{"after.OnDisable", "after.OnDestroy", "other.Update", "other.LateUpdate"};
    EXPECT_EQ(g_events, expected);
    EXPECT_EQ(w.FindScene("doomed"), nullptr);
    // Clears away the kept scene's recorder so that the second round does not record two of them.
    Destroy(Find("other"));
    app.Tick();
  }
}

namespace {

// The world pose composed from scratch through the parent chain, to compare cached reads with.
Vec3 ChainPoint(const Transform& t, Vec3 p) {
  // Each level applies scale, then rotation, then position, taking the point from that object's
  // space into its parent's, until the root has been applied. It reads only local values, so a
  // stale cache cannot affect the result.
  for (const Transform* c = &t; c; c = c->Parent())
    p = c->localRotation * Vec3::Scale(p, c->localScale) + c->localPosition;
  return p;
}

void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

// World values are cached; every kind of change above an object shows at the next read.
TEST_F(ObjectTest, CachedWorldPoseFollowsEveryChangeAbove) {
  GameObject* top = GameObject::Create("top");
  GameObject* mid = GameObject::Create("mid", &top->transform());
  GameObject* leaf = GameObject::Create("leaf", &mid->transform());
  GameObject* other = GameObject::Create("other");
  other->transform().localPosition = {-5, 1, 2};
  other->transform().SetLocalEulerAngles({0, 30, 0});
  Transform& t = leaf->transform();
  t.localPosition = {1, 2, 3};
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  // The steps run in this order and build on one another, so each starts from the pose the last
  // one left. Some assign a whole vector and others write a single component such as
  // localPosition.y, because the cached values must notice both kinds of write.
  const std::vector<Step> steps = {
      {"top moves",
       [&] {
         top->transform().localPosition = {10, 0, 0};
       }},
      {"top moves on one axis", [&] { top->transform().localPosition.y = 4; }},
      {"top rotates",
       [&] {
         top->transform().SetLocalEulerAngles({0, 0, 90});
       }},
      {"top scales",
       [&] {
         top->transform().localScale = {2, 3, 1};
       }},
      {"mid scales on one axis", [&] { mid->transform().localScale.x = 0.5f; }},
      {"mid rotates",
       [&] {
         mid->transform().localRotation = Quat::Euler({10, 20, 30});
       }},
      {"leaf moves",
       [&] {
         t.localPosition = {-1, 0, 4};
       }},
      {"re-parented keeping locals", [&] { t.SetParent(&other->transform(), false); }},
      {"new parent moves", [&] { other->transform().localPosition.x = 7; }},
      {"re-parented back", [&] { t.SetParent(&mid->transform(), false); }},
      {"mid re-parented to a root", [&] { mid->transform().SetParent(nullptr, false); }},
      {"mid under other", [&] { mid->transform().SetParent(&other->transform(), false); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    (void)t.Position();  // fill the caches with the old pose
    s.change();
    // The local position is already in the parent's space, so the chain starts at the parent.
    // Every step leaves the leaf under some parent, which makes the dereference valid.
    ExpectNear(t.Position(), ChainPoint(*t.Parent(), t.localPosition));
    ExpectNear(t.TransformPoint({1, 1, 1}), ChainPoint(t, {1, 1, 1}));
    Quat q = t.localRotation;
    // Each ancestor's rotation is multiplied on the left, so the one nearest the leaf is applied
    // first.
    for (const Transform* c = t.Parent(); c; c = c->Parent()) q = c->localRotation * q;
    ExpectNear(t.Up(), q * Vec3{0, 1, 0});
    Vec3 s3{1, 1, 1};
    // The expected scale is a plain product per axis that leaves out the rotations between levels.
    // Once mid is scaled, for example, {0.5, 1, 1} times {2, 3, 1} gives {1, 3, 1}.
    for (const Transform* c = &t; c; c = c->Parent()) s3 = Vec3::Scale(s3, c->localScale);
    ExpectNear(t.LossyScale(), s3);
  }
  // Re-parenting with the world pose kept: the cached pose is the same before and after.
  const Vec3 before = t.Position();
  t.SetParent(&top->transform(), true);
  ExpectNear(t.Position(), before);
  ExpectNear(t.Position(), ChainPoint(*t.Parent(), t.localPosition));
}

TEST_F(ObjectTest, WorldSearchesStopAtTheFirstMatchAndCountTheObjectsTheyVisit) {
  GameObject* first = GameObject::Create("first");
  first->AddComponent<Plain>();
  for (int i = 0; i < 50; ++i) GameObject::Create("filler")->AddComponent<Plain>();
  World& world = World::Current();

  // The counter is cumulative, so only differences from this reading are compared.
  const uint64_t before = world.ObjectsVisited();
  EXPECT_EQ(FindObjectOfType<Plain>(), first->GetComponent<Plain>());
  EXPECT_EQ(Find("first"), first);
  EXPECT_EQ(world.ObjectsVisited() - before, 2u) << "each search stops at the first object";

  GameObject* last = GameObject::Create("last");
  EXPECT_EQ(Find("last"), last);
  EXPECT_EQ(FindWithTag("none"), nullptr);
  // The world now holds first, 50 fillers and last, 52 objects. Two full walks add 104 to the 2
  // visits counted before.
  EXPECT_EQ(world.ObjectsVisited() - before, 2u + 2u * 52u) << "a miss and a late match walk everything once";
}

// The main camera is read every painted frame and every pointer press: with one camera tagged
// "MainCamera" no object of the world is visited; with two, the first in the world's order wins.
TEST_F(ObjectTest, TheMainCameraIsFoundWithoutWalkingTheWorld) {
  for (int i = 0; i < 50; ++i) GameObject::Create("filler")->AddComponent<Plain>();
  GameObject* untagged = GameObject::Create("untagged");
  untagged->AddComponent<ui::Camera>();
  GameObject* later = GameObject::Create("later");
  // Made a child of "later" so that switching the parent off can hide this camera while its own
  // object and component stay on.
  GameObject* main = GameObject::Create("main", &later->transform());
  main->SetTag("MainCamera");
  auto* camera = main->AddComponent<ui::Camera>();
  World& world = World::Current();

  const uint64_t before = world.ObjectsVisited();
  EXPECT_EQ(ui::Camera::Main(), camera);
  EXPECT_EQ(world.ObjectsVisited(), before) << "one main camera: no walk";
  // A disabled camera does not count, and the untagged one must not step in for it, so the result
  // is null.
  camera->SetEnabled(false);
  EXPECT_EQ(ui::Camera::Main(), nullptr);
  camera->SetEnabled(true);
  later->SetActive(false);
  EXPECT_EQ(ui::Camera::Main(), nullptr) << "a camera on an inactive object is no main camera";
  later->SetActive(true);

  // A second main camera made later but placed first in the world: the world's order decides.
  GameObject* first = GameObject::Create("first");
  first->SetTag("MainCamera");
  auto* firstCamera = first->AddComponent<ui::Camera>();
  // Moves the newest root object ahead of all the others, so creation order and world order now
  // disagree.
  first->transform().SetSiblingIndex(0);
  EXPECT_EQ(ui::Camera::Main(), firstCamera);
  Destroy(first);
  // The destroy takes effect at the end of this frame, after which the older camera must be found
  // again.
  app.Tick();
  EXPECT_EQ(ui::Camera::Main(), camera) << "a destroyed camera is no longer listed";
}
