// The object model and the frame loop: lifecycle order, activation, deferred destruction,
// handles of destroyed targets, hierarchy and lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/time.h"

using namespace engine;

namespace {

std::vector<std::string> g_events;

class Recorder : public Component {
 public:
  std::string tag = "r";
  bool update = true;
  void Awake() override { g_events.push_back(tag + ".Awake"); }
  void OnEnable() override { g_events.push_back(tag + ".OnEnable"); }
  void Start() override { g_events.push_back(tag + ".Start"); }
  void Update() override {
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
  void SetUp() override { g_events.clear(); }
  ManualClock clock;
  Application app{&clock};
};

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
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
}

TEST_F(ObjectTest, ParentDeactivationReachesChildrenAndKeepsActiveSelf) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c", &parent->transform());
  MakeRecorder(child, "c");
  g_events.clear();
  parent->SetActive(false);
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
  app.Tick();
  EXPECT_FALSE(h);
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
  EXPECT_NE(o->GetComponent<Plain>(), nullptr);
}

TEST_F(ObjectTest, DestroyDuringUpdateOfAnotherIsSafe) {
  struct Killer : Component {
    Handle<GameObject> victim;
    void Update() override {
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
      done = true;
      MakeRecorder(GameObject::Create("late"), "late");
    }
  };
  GameObject::Create("s")->AddComponent<Spawner>();
  app.Tick();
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
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "r.LateUpdate"), 2);
}

TEST_F(ObjectTest, DisabledComponentSkipsUpdateAndStart) {
  GameObject* o = GameObject::Create("o");
  auto* r = MakeRecorder(o, "r");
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
  EXPECT_FLOAT_EQ(c->transform().Position().x, 12);
  EXPECT_FLOAT_EQ(c->transform().Position().y, 2);
  c->transform().SetParent(nullptr, true);
  EXPECT_FLOAT_EQ(c->transform().Position().x, 12);
  EXPECT_FLOAT_EQ(c->transform().localScale.x, 2);
  c->transform().SetParent(&p->transform(), false);
  EXPECT_FLOAT_EQ(c->transform().localPosition.x, 12);

  GameObject* d = GameObject::Create("d", &p->transform());
  EXPECT_EQ(d->transform().GetSiblingIndex(), 1);
  d->transform().SetAsFirstSibling();
  EXPECT_EQ(p->transform().GetChild(0), &d->transform());
  // A parent cannot go under its own child.
  log::Capture cap;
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
  w.SetActiveScene(next);
  w.UnloadScene(first);
  EXPECT_TRUE(hk);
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
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.Pause", "a.Resume", "a.Quit", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(ObjectTest, TimedDestroyUsesGameTime) {
  GameObject* o = GameObject::Create("o");
  Handle<GameObject> h(o);
  Time::timeScale = 0.5f;
  Destroy(o, 1.0f);
  app.RunFrames(60, 1.0 / 60);  // one real second = half a game second
  EXPECT_TRUE(h);
  app.RunFrames(61, 1.0 / 60);
  EXPECT_FALSE(h);
}

TEST_F(ObjectTest, RunStopsAfterGameSeconds) {
  EXPECT_EQ(app.Run(2.0), 0);
  EXPECT_NEAR(Time::time, 2.0, 1.0 / 60 + 1e-9);
}
