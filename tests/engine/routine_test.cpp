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

// Adds nothing to Component; it exists to own routines.
class Host : public Component {};

class RoutineTest : public ::testing::Test {
 protected:
  // Members are built from top to bottom: the clock must come before app, which is given its
  // address, and host can only be added once obj exists.
  ManualClock clock;
  Application app{&clock};
  GameObject* obj = GameObject::Create("host");
  Host* host = obj->AddComponent<Host>();
  std::vector<std::string> steps;
};

// The list is held by reference across the waits, so it must outlive the routine. The fixture's
// member does.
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
  // Three pushes are split by two waits: one runs in the start call and one in each of two ticks.
  // The routine ends in the same step as its last push, so the handle reads as not running right
  // after the second tick.
  EXPECT_TRUE(h.Running());
  app.Tick();
  EXPECT_EQ(steps.size(), 2u);
  app.Tick();
  EXPECT_EQ(steps.size(), 3u);
  EXPECT_FALSE(h.Running());
}

TEST_F(RoutineTest, WaitsEndOnTheirOwnClock) {
  // One wait to time. The routine made by make sets the flag it is given once its wait is over.
  struct Case {
    const char* name;
    float scale;
    std::function<Routine(bool&)> make;
    int framesBefore;  // frames of 1/60 s that must pass without the wait ending
    int framesAfter;   // further frames by which it has ended
  };
  // Frame counts sit on either side of the due time to leave room for rounding. One second at full
  // scale: 59 frames are 0.983 s and 61 are 1.017 s. At half scale a frame adds 1/120 s of game
  // time, so 119 frames give 0.992 s and 121 give 1.008 s. The last row runs 300 frames, 5 s of
  // real time, without any game time passing.
  std::vector<Case> cases = {
      {"seconds", 1.f,
       [](bool& d) -> Routine {
         co_await WaitForSeconds{1.f};
         d = true;
       },
       59, 2},
      {"seconds at half scale", 0.5f,
       [](bool& d) -> Routine {
         co_await WaitForSeconds{1.f};
         d = true;
       },
       119, 2},
      {"realtime ignores scale", 0.f,
       [](bool& d) -> Routine {
         co_await WaitForSecondsRealtime{1.f};
         d = true;
       },
       59, 2},
      {"zero seconds still waits a frame", 1.f,
       [](bool& d) -> Routine {
         co_await WaitForSeconds{0.f};
         d = true;
       },
       0, 1},
      {"game time stands still at scale 0", 0.f,
       [](bool& d) -> Routine {
         co_await WaitForSeconds{0.1f};
         d = true;
       },
       300, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The scale is static, so it is put back at the end of the pass, or the next start would run
    // under it.
    Time::timeScale = c.scale;
    bool done = false;
    host->StartCoroutine(c.make(done));
    app.RunFrames(c.framesBefore);
    EXPECT_FALSE(done);
    app.RunFrames(c.framesAfter);
    // The row with no further frames is the wait that must never end, so there the flag has to
    // stay false.
    EXPECT_EQ(done, c.framesAfter > 0);
    // The unfinished routine of the last row still refers to done, which goes out of scope here,
    // so it must be ended first.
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
  // Takes the new component through a frame of its own before the one that is measured; its line
  // is then cleared.
  app.Tick();
  steps.clear();
  // State is passed as parameters, not captured. The lambda object is gone at the end of this
  // statement while the routine lives on, so a capture would dangle; parameters are kept in the
  // coroutine's own frame. The routines below follow the same pattern.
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
    // Awaiting a routine runs its first step at once, in the frame that reached it, and the outer
    // one goes on in the frame in which the child ends. That is why "while" and "child" share a
    // tick, and so do "child-done" and "after-child".
    co_await [](std::vector<std::string>& s2) -> Routine {
      s2.push_back("child");
      co_await NextFrame{};
      s2.push_back("child-done");
    }(s);
    s.push_back("after-child");
  }(flag, steps));
  app.RunFrames(3);
  EXPECT_TRUE(steps.empty());
  // The flag stays true after this tick, so the WaitWhile that follows "until" holds the routine
  // until the flag drops.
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
  // Half a second is 30 frames: the check after 20 falls short of it and the one after 40 is past
  // it.
  RoutineHandle inner = host->StartCoroutine([]() -> Routine { co_await WaitForSeconds{0.5f}; }());
  auto op = std::make_shared<AsyncOperation>();
  bool afterInner = false, afterOp = false;
  host->StartCoroutine([](RoutineHandle h, bool& d) -> Routine {
    co_await h;
    d = true;
  }(inner, afterInner));
  host->StartCoroutine([](std::shared_ptr<AsyncOperation> o, bool& d) -> Routine {
    co_await o;
    d = true;
  }(op, afterOp));
  app.RunFrames(20);
  EXPECT_FALSE(afterInner);
  app.RunFrames(20);
  EXPECT_TRUE(afterInner);
  EXPECT_FALSE(afterOp);
  // Nothing but this call finishes the operation; the 40 frames before it leave its waiter
  // suspended.
  op->Complete();
  app.Tick();
  EXPECT_TRUE(afterOp);
}

TEST_F(RoutineTest, RoutineDiesWithItsHost) {
  // A local of the routine: its destructor runs only when the coroutine's frame is destroyed, so
  // the flag shows that the routine was released and not merely skipped.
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
    // The parent is there for the case that deactivates the host from above; the other cases act
    // on the child itself.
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
    // One step in the start call and one in the tick.
    EXPECT_EQ(steps_run, 2);
    c.kill(o, h);
    app.RunFrames(3);
    EXPECT_LE(steps_run, 3);  // destroy waits for the end of the frame: at most this frame's step
    EXPECT_FALSE(r.Running());
    EXPECT_TRUE(destroyed);  // the routine's locals were released
    // Clears this case's objects away before the next one; the destroy takes effect in the tick
    // below.
    Destroy(parent);
    app.Tick();
  }
}

TEST_F(RoutineTest, AHostDeactivatingItselfMidStepIsSafe) {
  int n = 0;
  host->StartCoroutine([](GameObject* o, int& count) -> Routine {
    ++count;
    co_await NextFrame{};
    // The routine is ended while its own code is running. The current step still goes on to its
    // next wait, so the count reaches 2, and the third increment is never reached.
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
    for (;;) {
      ++n;
      co_await NextFrame{};
    }
  }(other));
  app.RunFrames(3);
  EXPECT_TRUE(cap.Contains("boom"));
  // One step at the start and one in each of three frames: the error beside it cost this routine
  // nothing.
  EXPECT_EQ(other, 4);
}

TEST_F(RoutineTest, InactiveHostStartsNothing) {
  log::Capture cap;
  obj->SetActive(false);
  bool ran = false;
  // Even a refused start returns a handle that can be asked, and the body does not run at all, not
  // even up to its first wait.
  RoutineHandle h = host->StartCoroutine([](bool& r) -> Routine {
    r = true;
    co_return;
  }(ran));
  EXPECT_FALSE(ran);
  EXPECT_FALSE(h.Running());
  EXPECT_TRUE(cap.Contains("inactive"));
}

TEST_F(RoutineTest, StopOneLeavesTheOthers) {
  int a = 0, b = 0;
  auto loop = [](int& n) -> Routine {
    for (;;) {
      ++n;
      co_await NextFrame{};
    }
  };
  RoutineHandle ha = host->StartCoroutine(loop(a));
  host->StartCoroutine(loop(b));
  // Stopped before any tick, a keeps its single step from the start call, while b gets that one
  // and two more.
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
    // The predicate holds its own copy of the token beside the one in the parameter, so there are
    // two extra owners to release.
    co_await WaitUntil{[t] { return *t == 7; }};
    co_await [](std::string text, std::string& o) -> Routine {
      co_await NextFrame{};
      o = text;
    }(std::string("a string long enough to live on the heap"), out);
  }(token, seen));
  app.RunFrames(4);
  EXPECT_EQ(seen, "a string long enough to live on the heap");
  // Only the test's own pointer is left: the parameter and the predicate's copy were each given up
  // once.
  EXPECT_EQ(token.use_count(), 1);
}

namespace {

// Records its name when released, and may start a routine on its host as it goes.
struct Release {
  std::vector<std::string>* out;
  std::string name;
  Host* restartOn = nullptr;
  // Defined below Forever because the two need each other: the destructor starts a Forever, and
  // Forever holds a Release.
  ~Release();
};

// Takes name by value because the routine outlives the caller's string, while out and steps stay
// references and must live as long as it does.
Routine Forever(std::vector<std::string>& out, std::string name, int& steps, Host* restartOn = nullptr) {
  // Built in place and never copied; a copy would add the name a second time when released.
  Release r{&out, name, restartOn};
  for (;;) {
    ++steps;
    co_await NextFrame{};
  }
}

Release::~Release() {
  out->push_back(name);
  // A deactivated host is left alone, which is why no restarted name is expected in that case.
  if (restartOn && restartOn->gameObject().ActiveInHierarchy()) {
    // Static because the new routine keeps a reference to it after this destructor has returned.
    static int ignored = 0;
    // restartOn is left at null here, so the replacement does not start another one when it is
    // released and the chain ends after one link.
    restartOn->StartCoroutine(Forever(*out, name + "'", ignored));
  }
}

}  // namespace

// Ending a host's routines ends exactly those, in the order they started, whatever the other
// hosts run, including a routine a released local starts on the dying host while it goes.
TEST_F(RoutineTest, EndingAHostEndsOnlyItsOwnRoutinesInStartOrder) {
  struct Case {
    const char* name;
    std::function<void(GameObject*, Host*)> kill;
  };
  const std::vector<Case> cases = {
      {"destroy object", [](GameObject* o, Host*) { Destroy(o); }},
      {"destroy component", [](GameObject*, Host* h) { Destroy(h); }},
      {"deactivate", [](GameObject* o, Host*) { o->SetActive(false); }},
      {"stop all", [](GameObject*, Host* h) { h->StopAllCoroutines(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    Host* ha = a->AddComponent<Host>();
    Host* hb = b->AddComponent<Host>();
    std::vector<std::string> released;
    int a1 = 0, a2 = 0, b1 = 0, b2 = 0, b3 = 0;
    ha->StartCoroutine(Forever(released, "a1", a1, ha));
    hb->StartCoroutine(Forever(released, "b1", b1));
    ha->StartCoroutine(Forever(released, "a2", a2));
    hb->StartCoroutine(Forever(released, "b2", b2));
    // A routine of b started from a's code belongs to b.
    ha->StartCoroutine([](Host* other, std::vector<std::string>& out, int& n) -> Routine {
      // This call runs during a step of a's routine, so ownership has to follow the component it
      // is called on and not the routine that is running.
      other->StartCoroutine(Forever(out, "b3", n));
      co_await NextFrame{};
    }(hb, released, b3));
    app.Tick();
    // Tells afterwards whether the kill removed the object itself. It is empty only after "destroy
    // object"; the other cases leave a to be destroyed below.
    Handle<GameObject> aLives(a);
    c.kill(a, ha);
    app.RunFrames(2);
    // a1's local, released by the stop, starts a1' on its host while the host is still active
    // (all but deactivation): the same stop ends it.
    const std::string kill = c.name;
    EXPECT_EQ(released, kill == "deactivate" ? (std::vector<std::string>{"a1", "a2"})
                                             : (std::vector<std::string>{"a1", "a2", "a1'"}));
    // Each routine of a has taken 2 steps by the kill: the start and one tick. Stopping or
    // deactivating freezes that at 2, while a destroy lets the next frame's step through, giving
    // 3. The routines of b go on to 1 + 1 + 2 = 4.
    const int aSteps = kill.starts_with("destroy") ? 3 : 2;  // a destroy waits for the frame end
    EXPECT_EQ(a1, aSteps);
    EXPECT_EQ(a2, aSteps);
    EXPECT_EQ(b1, 4);
    EXPECT_EQ(b2, 4);
    EXPECT_EQ(b3, 4);
    // Drops a's names so that the last check sees b's alone; its routines were all released above,
    // so destroying a adds none.
    released.clear();
    Destroy(b);
    if (aLives) Destroy(a);
    app.Tick();
    EXPECT_EQ(released, (std::vector<std::string>{"b1", "b2", "b3"}));
  }
  app.Tick();  // ended records leave the scheduler at its next step
  EXPECT_EQ(app.world().Routines().Count(), 0u);
}

// A component deactivated by another one's update, earlier in the same frame, takes neither its
// update nor its routine step in that frame; reactivated, it updates again and its routines stay
// ended.
TEST_F(RoutineTest, DeactivatedMidFrameSkipsTheRestOfTheFrame) {
  struct Stepper : Component {
    int updates = 0;
    void Update() override { ++updates; }
  };
  struct Switcher : Component {
    GameObject* target = nullptr;
    bool off = false;
    void Update() override {
      if (off) target->SetActive(false);
    }
  };
  // The switch is made before its target because the test needs its update to come first in the
  // frame; the other way round, o would already have updated when it is turned off.
  GameObject* sw = GameObject::Create("switch");
  GameObject* o = GameObject::Create("o");
  auto* s = sw->AddComponent<Switcher>();
  s->target = o;
  auto* st = o->AddComponent<Stepper>();
  int steps = 0;
  std::vector<std::string> released;
  RoutineHandle r = st->StartCoroutine(Forever(released, "r", steps));
  app.Tick();
  EXPECT_EQ(st->updates, 1);
  // One step in the start call and one in the tick, after which neither count may move while o is
  // off.
  EXPECT_EQ(steps, 2);
  s->off = true;
  app.Tick();
  EXPECT_EQ(st->updates, 1);
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(r.Running());
  EXPECT_EQ(released, (std::vector<std::string>{"r"}));
  // Must be cleared before o is activated, or the switch would turn it off again in the next
  // frame.
  s->off = false;
  o->SetActive(true);
  app.RunFrames(2);
  // One update from before plus two new frames. The routine's count is still 2, since reactivation
  // does not revive it.
  EXPECT_EQ(st->updates, 3);
  EXPECT_EQ(steps, 2);
}
