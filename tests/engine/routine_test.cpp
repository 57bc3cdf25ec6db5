// Routines: first step inside the start call, each wait's timing, nesting, and death with the
// host object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/time.h"

using namespace engine;

namespace {

class Host : public Component {};

class RoutineTest : public ::testing::Test {
 protected:
  ManualClock clock;
  Application app{&clock};
  GameObject* obj = GameObject::Create("host");
  Host* host = obj->AddComponent<Host>();
  std::vector<std::string> steps;
};

Routine Steps(std::vector<std::string>& out) {
  out.push_back("first");
  co_await NextFrame{};
  out.push_back("second");
  co_await NextFrame{};
  out.push_back("third");
}

}  // namespace

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOneStepPerFrame) {
  RoutineHandle h = host->StartCoroutine(Steps(steps));
  EXPECT_EQ(steps, (std::vector<std::string>{"first"}));
  EXPECT_TRUE(h.Running());
  app.Tick();
  EXPECT_EQ(steps.size(), 2u);
  app.Tick();
  EXPECT_EQ(steps.size(), 3u);
  EXPECT_FALSE(h.Running());
}

TEST_F(RoutineTest, WaitsEndOnTheirOwnClock) {
  struct Case {
    const char* name;
    float scale;
    std::function<Routine(bool&)> make;
    int framesBefore;  // frames of 1/60 s that must pass without the wait ending
    int framesAfter;   // further frames by which it has ended
  };
  std::vector<Case> cases = {
      {"seconds", 1.f, [](bool& d) -> Routine { co_await WaitForSeconds{1.f}; d = true; }, 59, 2},
      {"seconds at half scale", 0.5f, [](bool& d) -> Routine { co_await WaitForSeconds{1.f}; d = true; }, 119, 2},
      {"realtime ignores scale", 0.f, [](bool& d) -> Routine { co_await WaitForSecondsRealtime{1.f}; d = true; }, 59, 2},
      {"zero seconds still waits a frame", 1.f, [](bool& d) -> Routine { co_await WaitForSeconds{0.f}; d = true; }, 0, 1},
      {"game time stands still at scale 0", 0.f, [](bool& d) -> Routine { co_await WaitForSeconds{0.1f}; d = true; }, 300, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Time::timeScale = c.scale;
    bool done = false;
    host->StartCoroutine(c.make(done));
    app.RunFrames(c.framesBefore);
    EXPECT_FALSE(done);
    app.RunFrames(c.framesAfter);
    EXPECT_EQ(done, c.framesAfter > 0);
    host->StopAllCoroutines();
    Time::timeScale = 1.f;
  }
}

TEST_F(RoutineTest, EndOfFrameRunsAfterLateUpdateInTheSameFrame) {
  struct Late : Component {
    std::vector<std::string>* out;
    void LateUpdate() override { out->push_back("late"); }
  };
  auto* late = obj->AddComponent<Late>();
  late->out = &steps;
  app.Tick();
  steps.clear();
  host->StartCoroutine([](std::vector<std::string>& s) -> Routine {
    co_await EndOfFrame{};
    s.push_back("end");
  }(steps));
  app.Tick();
  EXPECT_EQ(steps, (std::vector<std::string>{"late", "end"}));
}

TEST_F(RoutineTest, WaitUntilWhileAndNested) {
  bool flag = false;
  host->StartCoroutine([](bool& f, std::vector<std::string>& s) -> Routine {
    co_await WaitUntil{[&] { return f; }};
    s.push_back("until");
    co_await WaitWhile{[&] { return f; }};
    s.push_back("while");
    co_await [](std::vector<std::string>& s2) -> Routine {
      s2.push_back("child");
      co_await NextFrame{};
      s2.push_back("child-done");
    }(s);
    s.push_back("after-child");
  }(flag, steps));
  app.RunFrames(3);
  EXPECT_TRUE(steps.empty());
  flag = true;
  app.Tick();
  EXPECT_EQ(steps, (std::vector<std::string>{"until"}));
  flag = false;
  app.Tick();
  EXPECT_EQ(steps, (std::vector<std::string>{"until", "while", "child"}));
  app.Tick();
  EXPECT_EQ(steps, (std::vector<std::string>{"until", "while", "child", "child-done", "after-child"}));
}

TEST_F(RoutineTest, WaitingOnAnotherRoutineAndAnAsyncOperation) {
  RoutineHandle inner = host->StartCoroutine([]() -> Routine { co_await WaitForSeconds{0.5f}; }());
  auto op = std::make_shared<AsyncOperation>();
  bool afterInner = false, afterOp = false;
  host->StartCoroutine([](RoutineHandle h, bool& d) -> Routine { co_await h; d = true; }(inner, afterInner));
  host->StartCoroutine([](std::shared_ptr<AsyncOperation> o, bool& d) -> Routine { co_await o; d = true; }(op, afterOp));
  app.RunFrames(20);
  EXPECT_FALSE(afterInner);
  app.RunFrames(20);
  EXPECT_TRUE(afterInner);
  EXPECT_FALSE(afterOp);
  op->Complete();
  app.Tick();
  EXPECT_TRUE(afterOp);
}

TEST_F(RoutineTest, RoutineDiesWithItsHost) {
  struct Probe {
    bool* destroyed;
    ~Probe() { *destroyed = true; }
  };
  struct Case {
    const char* name;
    std::function<void(GameObject*, Host*)> kill;
  };
  std::vector<Case> cases = {
      {"deactivate", [](GameObject* o, Host*) { o->SetActive(false); }},
      {"deactivate parent", [](GameObject* o, Host*) { o->transform().Parent()->gameObject().SetActive(false); }},
      {"destroy object", [](GameObject* o, Host*) { Destroy(o); }},
      {"destroy component", [](GameObject*, Host* h) { Destroy(h); }},
      {"stop all", [](GameObject*, Host* h) { h->StopAllCoroutines(); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* parent = GameObject::Create("parent");
    GameObject* o = GameObject::Create("o", &parent->transform());
    Host* h = o->AddComponent<Host>();
    int steps_run = 0;
    bool destroyed = false;
    RoutineHandle r = h->StartCoroutine([](int& n, bool& d) -> Routine {
      Probe p{&d};
      for (;;) {
        ++n;
        co_await NextFrame{};
      }
    }(steps_run, destroyed));
    app.Tick();
    EXPECT_EQ(steps_run, 2);
    c.kill(o, h);
    app.RunFrames(3);
    EXPECT_LE(steps_run, 3);  // destroy waits for the end of the frame: at most this frame's step
    EXPECT_FALSE(r.Running());
    EXPECT_TRUE(destroyed);  // the routine's locals were released
    Destroy(parent);
    app.Tick();
  }
}

TEST_F(RoutineTest, AHostDeactivatingItselfMidStepIsSafe) {
  int n = 0;
  host->StartCoroutine([](GameObject* o, int& count) -> Routine {
    ++count;
    co_await NextFrame{};
    o->SetActive(false);  // kills this very routine
    ++count;
    co_await NextFrame{};
    ++count;
  }(obj, n));
  app.RunFrames(3);
  EXPECT_EQ(n, 2);
}

TEST_F(RoutineTest, ErrorEndsOnlyThatRoutineAndIsLogged) {
  log::Capture cap;
  int other = 0;
  host->StartCoroutine([]() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }());
  host->StartCoroutine([](int& n) -> Routine {
    for (;;) { ++n; co_await NextFrame{}; }
  }(other));
  app.RunFrames(3);
  EXPECT_TRUE(cap.Contains("boom"));
  EXPECT_EQ(other, 4);
}

TEST_F(RoutineTest, InactiveHostStartsNothing) {
  log::Capture cap;
  obj->SetActive(false);
  bool ran = false;
  RoutineHandle h = host->StartCoroutine([](bool& r) -> Routine { r = true; co_return; }(ran));
  EXPECT_FALSE(ran);
  EXPECT_FALSE(h.Running());
  EXPECT_TRUE(cap.Contains("inactive"));
}

TEST_F(RoutineTest, StopOneLeavesTheOthers) {
  int a = 0, b = 0;
  auto loop = [](int& n) -> Routine { for (;;) { ++n; co_await NextFrame{}; } };
  RoutineHandle ha = host->StartCoroutine(loop(a));
  host->StartCoroutine(loop(b));
  host->StopCoroutine(ha);
  app.RunFrames(2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
}

// Temporaries of a co_await expression must be destroyed exactly once (some compilers destroy
// them twice: a double free for a captured shared pointer or a string argument).
TEST_F(RoutineTest, AwaitTemporariesAreDestroyedOnce) {
  auto token = std::make_shared<int>(7);
  std::string seen;
  host->StartCoroutine([](std::shared_ptr<int> t, std::string& out) -> Routine {
    co_await WaitUntil{[t] { return *t == 7; }};
    co_await [](std::string text, std::string& o) -> Routine {
      co_await NextFrame{};
      o = text;
    }(std::string("a string long enough to live on the heap"), out);
  }(token, seen));
  app.RunFrames(4);
  EXPECT_EQ(seen, "a string long enough to live on the heap");
  EXPECT_EQ(token.use_count(), 1);
}
