// Delayed calls on the shared host and on the caller's own component, the wall-clock delay
// component, and the boot stopwatch.
#include <gtest/gtest.h>

#include "engine/object.h"
#include "engine/scene_data.h"
#include "engine/world.h"
#include "framework/events/delay_do.h"
#include "framework/events/delay_do_helper.h"
#include "framework/events/time_counter.h"
#include "framework_fixture.h"

namespace {

// An empty component whose one use is to own coroutines, so that deactivating its object shows
// what happens to waits started on it.
class Owner : public engine::Component {};

// Counts the delayed calls that ran.
class DelayTest : public FrameworkTest {
 protected:
  int calls = 0;
  // Each call builds a new callback, but they all raise the same counter, so a test that loops
  // over cases has to set `calls` back to 0 itself.
  std::function<void()> Count() {
    return [this] { ++calls; };
  }
};

}  // namespace

TEST_F(DelayTest, FrameDelaysOfZeroOrLessCallAtOnce) {
  // No frame runs between the request and the check, so the callback has to run inside
  // DelayFrameInvoke itself.
  for (int frames : {0, -3}) {
    SCOPED_TRACE(frames);
    calls = 0;
    DelayDoFunc::DelayFrameInvoke(frames, Count());
    EXPECT_EQ(calls, 1);
  }
}

TEST_F(DelayTest, FrameDelayCallsAtTheEndOfTheCountedFrame) {
  // Samples the counter in the middle of each frame. Checks made after Tick can't tell a call made
  // during the update from one made at the frame's end, but this record can.
  struct Probe : engine::Component {
    int* calls;
    std::vector<int>* seenInLateUpdate;
    void LateUpdate() override { seenInLateUpdate->push_back(*calls); }
  };
  std::vector<int> seen;
  auto* probe = engine::GameObject::Create("probe")->AddComponent<Probe>();
  // LateUpdate follows both pointers without a check, so they have to be set before the first
  // Tick.
  probe->calls = &calls;
  probe->seenInLateUpdate = &seen;

  DelayDoFunc::DelayFrameInvoke(2, Count());
  app.Tick();
  EXPECT_EQ(calls, 0);
  app.Tick();
  EXPECT_EQ(calls, 1);
  // In the second frame's late update the call had not run yet: it runs at the frame's end.
  EXPECT_EQ(seen, (std::vector<int>{0, 0}));
  // Three spare frames show that the call does not repeat.
  app.RunFrames(3);
  EXPECT_EQ(calls, 1);
}

TEST_F(DelayTest, EndOfFrameDelayWaitsForTheFrameEnd) {
  DelayDoFunc::DelayInvoke(Count());
  EXPECT_EQ(calls, 0);
  app.Tick();
  EXPECT_EQ(calls, 1);
}

TEST_F(DelayTest, SecondsDelayFollowsTheTimeScale) {
  // One row is checked twice: nothing may have run after `framesBefore`, and the call must have
  // run after `framesAfter` more. The gap allows a frame or two of rounding around the due time.
  struct Case {
    const char* name;
    float delay;
    float scale;
    int framesBefore;  // frames of 1/60 s without the call
    int framesAfter;   // further frames by which it has happened
  };
  const std::vector<Case> cases = {
      {"1.5 s at half speed takes about 3 s", 1.5f, 0.5f, 178, 4},
      {"1.5 s at full speed", 1.5f, 1.f, 88, 4},
      {"zero still waits for a later frame", 0.f, 1.f, 0, 1},
      {"standing game time never ends the wait", 0.1f, 0.f, 600, 0},
  };
  // The wait in real frames is delay / scale x 60. For the first row that is 1.5 / 0.5 = 3 s or
  // 180 frames, checked at 178 and 182; for the second it is 90 frames, checked at 88 and 92.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls = 0;
    engine::Time::timeScale = c.scale;
    DelayDoFunc::DelayInvoke(c.delay, Count());
    EXPECT_EQ(calls, 0);
    app.RunFrames(c.framesBefore);
    EXPECT_EQ(calls, 0);
    app.RunFrames(c.framesAfter);
    // A `framesAfter` of 0 marks the row whose call must not come at all, even after 600 frames.
    EXPECT_EQ(calls, c.framesAfter > 0 ? 1 : 0);
    // The scale is static and would carry over into the next row. The standing-time row also
    // leaves a wait on the shared host, which could go on once the scale is 1 again, so the host's
    // coroutines are stopped too.
    engine::Time::timeScale = 1.f;
    DelayDoFunc::MonoInstance()->StopAllCoroutines();
  }
}

TEST_F(DelayTest, UnloadingTheHostSceneDropsPendingCallsAndANewHostWorks) {
  engine::World& world = engine::World::Current();
  engine::Scene* base = world.ActiveScene();
  engine::Scene* level = world.CreateScene("Level");
  // The shared host is made in whichever scene is active, so the level has to be active before the
  // first delayed call asks for it.
  world.SetActiveScene(level);
  DelayDoFunc::DelayInvoke(0.5f, Count());
  DelayDoFunc* firstHost = DelayDoFunc::MonoInstance();
  EXPECT_EQ(firstHost->gameObject().scene(), level);

  // The base scene becomes active again before the unload, so that the next host is made there.
  world.SetActiveScene(base);
  world.UnloadScene(level);
  // 60 frames are a full second, twice the 0.5 s delay, so a call that outlived its host would
  // have shown by now.
  app.RunFrames(60);
  EXPECT_EQ(calls, 0);

  DelayDoFunc::DelayInvoke(0.5f, Count());
  EXPECT_EQ(DelayDoFunc::MonoInstance()->gameObject().scene(), base);
  // 0.5 s are 30 frames; ten more are left as a margin.
  app.RunFrames(40);
  EXPECT_EQ(calls, 1);
}

TEST_F(DelayTest, RoutineFormsEndWithTheirOwner) {
  engine::GameObject* object = engine::GameObject::Create("owner");
  Owner* owner = object->AddComponent<Owner>();
  // Both waits are still pending after the single tick below. Switching the object off ends them,
  // and switching it on again does not resume them, so a caller has to start them anew.
  owner->StartCoroutine(DelayDoFunc::DelayDo(Count(), 0.2f));
  owner->StartCoroutine(DelayDoFunc::DelayDoForFrames(Count(), 3));
  app.Tick();
  object->SetActive(false);
  object->SetActive(true);
  app.RunFrames(60);
  EXPECT_EQ(calls, 0);

  owner->StartCoroutine(DelayDoFunc::DelayDoForFrames(Count(), 0));  // at once, inside the start call
  EXPECT_EQ(calls, 1);
  owner->StartCoroutine(DelayDoFunc::DelayDo(Count()));
  app.Tick();
  EXPECT_EQ(calls, 2);
}

TEST_F(DelayTest, DelayHelperInEnableModeRearmsOnEveryActivation) {
  engine::GameObject* object = engine::GameObject::Create("delayed");
  // The object is inactive while the fields are filled in, because in this mode activation arms
  // the timer and would otherwise use the default delay and mode.
  object->SetActive(false);
  auto* helper = object->AddComponent<DelayDoHelper>();
  helper->_delayMilliSeconds = 500;
  helper->_triggerType = DelayDoHelper::DelayFromType::OnEnable;
  helper->_triggerEvent.AddListener(Count());

  object->SetActive(true);
  app.RunFrames(12, 0.025);  // 0.3 s
  object->SetActive(false);
  app.RunFrames(12, 0.025);  // the first due time passes while inactive
  EXPECT_EQ(calls, 0);
  object->SetActive(true);   // re-armed: due 0.5 s from now
  app.RunFrames(18, 0.025);  // 0.45 s
  EXPECT_EQ(calls, 0);
  app.RunFrames(4, 0.025);
  EXPECT_EQ(calls, 1);
  app.RunFrames(40, 0.025);
  EXPECT_EQ(calls, 1);  // once
  // The pending flag drops once the event has fired, which is why the 40 further frames bring no
  // second call.
  EXPECT_FALSE(helper->AllowTrigger());
}

TEST_F(DelayTest, DelayHelperInStartModeFiresAfterItsFirstFrame) {
  engine::GameObject* object = engine::GameObject::Create("delayed");
  auto* helper = object->AddComponent<DelayDoHelper>();
  // The fields can be set on an active object here, since start mode arms the timer only in the
  // first frame.
  helper->_delayMilliSeconds = 100;
  helper->_triggerEvent.AddListener(Count());
  app.RunFrames(3, 0.03);  // started in the first frame: due at 0.13 s of wall time
  EXPECT_EQ(calls, 0);
  // Three frames reach 0.09 s and five reach 0.15 s, on either side of the due time of 0.13 s.
  app.RunFrames(2, 0.03);
  EXPECT_EQ(calls, 1);
  object->SetActive(false);
  object->SetActive(true);  // start mode does not re-arm on activation
  app.RunFrames(20, 0.03);
  EXPECT_EQ(calls, 1);
}

TEST_F(DelayTest, DelayHelperWithAnEmptyEventClearsItsPendingFlag) {
  auto* helper = engine::GameObject::Create("empty")->AddComponent<DelayDoHelper>();
  helper->_delayMilliSeconds = 1000;
  // The first frame arms the timer. The two long frames after it add 1.2 s, which is past the 1 s
  // delay, and the flag must clear although there is no listener to call.
  app.Tick();
  EXPECT_TRUE(helper->AllowTrigger());
  app.RunFrames(2, 0.6);
  EXPECT_FALSE(helper->AllowTrigger());
}

TEST_F(DelayTest, StopwatchTimesOneTaskAtATime) {
  // The stopwatch is static, so a task left running by other code would make the first start below
  // fail.
  TimeCounter::Reset();
  engine::log::Capture capture;
  TimeCounter::CountStart("a");
  // Refused while "a" is running: it logs a message and leaves the start time of "a" alone, so the
  // result below is still the full 1.25 s.
  TimeCounter::CountStart("b");
  clock.Advance(1.25);
  EXPECT_NEAR(TimeCounter::CountFinish(), 1.25, 1e-9);
  // With no task running the result is 0 and a message is logged, not an error raised.
  EXPECT_DOUBLE_EQ(TimeCounter::CountFinish(), 0.0);
  std::vector<std::string> lines;
  for (const auto& line : capture.Lines()) lines.push_back(line.text);
  // The lines come from the refused start, the finished task and the finish without a task, in
  // that order. A start that succeeds logs nothing.
  EXPECT_EQ(lines, (std::vector<std::string>{"〔計時器〕a目前正在計時中，不可新開任務", "〔計時器〕【a】秒數:1.250",
                                             "〔計時器〕無計時中的任務"}));
  EXPECT_FALSE(TimeCounter::IsCounting());
}

TEST_F(DelayTest, DelayHelperReadsItsFieldsFromSceneData) {
  const char* text = R"({"objects": [
      {"name": "target", "id": "t", "active": false},
      {"name": "timer", "components": [{"type": "DelayDoHelper", "fields": {
          "_delayMilliSeconds": 250, "_triggerType": "OnEnable",
          "_triggerEvent": [{"target": {"ref": "t"}, "op": "SetActive", "arg": true}]}}]}]})";
  engine::ParseResult parsed = engine::SceneData::Parse(text, "delay_scene.json");
  ASSERT_TRUE(parsed);
  // Loading has to turn the enum name into its value and the "t" reference into the inactive
  // target object, and must do so before the timer's activation arms it.
  ASSERT_NE(engine::SceneData::LoadScene(parsed.document, "DelayScene", engine::LoadSceneMode::Additive), nullptr);
  auto* helper = engine::FindObjectOfType<DelayDoHelper>();
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->_triggerType, DelayDoHelper::DelayFromType::OnEnable);
  EXPECT_DOUBLE_EQ(helper->_delayMilliSeconds, 250);
  engine::GameObject* target = engine::Find("target");  // inactive objects are not found by name
  EXPECT_EQ(target, nullptr);
  // 10 frames of 0.02 s make 0.2 s, short of the 0.25 s delay; three more make 0.26 s. The target
  // can be found by name only after the event has activated it.
  app.RunFrames(10, 0.02);
  EXPECT_EQ(engine::Find("target"), nullptr);
  app.RunFrames(3, 0.02);
  EXPECT_NE(engine::Find("target"), nullptr);
}
