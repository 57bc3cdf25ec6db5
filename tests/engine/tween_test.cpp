// Tweens through the real frame loop on a manual clock: easing, timing, loops, sequences,
// callbacks, kill modes and death with the host.
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/object.h"
#include "engine/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"

using namespace engine;

namespace {

// Every test advances through Frames, whose 0.25 s step and the whole-number targets are exact in
// binary floating point. That is why some checks can compare with EXPECT_EQ after several steps.
class TweenTest : public ::testing::Test {
 protected:
  // Declaration order matters here: members are built from top to bottom, so the clock exists
  // before app takes its address, and obj exists before t binds to its transform. Destruction runs
  // in reverse, so app goes before the clock it points to.
  ManualClock clock;
  Application app{&clock};
  GameObject* obj = GameObject::Create("mover");
  // A reference into obj, so it must not be used once a test has destroyed obj.
  Transform& t = obj->transform();
  std::vector<std::string> log;

  /// Runs frames of 0.25 s.
  void Frames(int n) { app.RunFrames(n, 0.25); }
};

/// Starts a tween from its own update, to show the first-step rule.
struct StartsTweenInUpdate : Component {
  // Lies outside the 0 to 1 range of the tween, so a value still at -1 proves that the setter has
  // not run.
  float value = -1;
  bool made = false;
  void Update() override {
    // Update runs every frame; without this guard each frame would add another tween writing to
    // the same value.
    if (made) return;
    made = true;
    tween::Number(
        0, 1, 1, [this](float v) { value = v; }, this)
        .SetEase(Ease::Linear);
  }
};

}  // namespace

// The end points are compared exactly, not within a tolerance, because a tween must land on its
// target without a rounding error left over.
TEST(TweenEase, EveryCurveStartsAtZeroAndEndsAtOneAndIsNamed) {
  const char* names[] = {
      "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",     "OutQuad",   "InOutQuad",  "InCubic",
      "OutCubic",  "InOutCubic", "InQuart",    "OutQuart",     "InOutQuart", "InQuint",   "OutQuint",   "InOutQuint",
      "InExpo",    "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InBack",     "OutBack",
      "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce"};
  for (const char* n : names) {
    auto e = EaseFromName(n);
    // Stops the test on an unknown name, since the next lines dereference the result.
    ASSERT_TRUE(e) << n;
    EXPECT_EQ(EaseValue(*e, 0), 0.f) << n;
    EXPECT_EQ(EaseValue(*e, 1), 1.f) << n;
    EXPECT_EQ(EaseValue(*e, -2), 0.f) << n;  // clamped
    EXPECT_EQ(EaseValue(*e, 3), 1.f) << n;
  }
  // Lookup is case-sensitive: "OutQuad" is known, "outquad" gives an empty result.
  EXPECT_FALSE(EaseFromName("outquad"));
}

TEST(TweenEase, KnownMidpoints) {
  struct Case {
    Ease e;
    float t, want;
  };
  // Expected values come from the usual formulas. OutQuint at 0.5 is 1 - 0.5^5 = 0.96875,
  // InOutCubic at 0.25 is 4 * 0.25^3 = 0.0625, InExpo at 0.5 is 2^-5 = 0.03125, and OutCirc at 0.5
  // is sqrt(1 - 0.25). OutBounce first touches 1 at t = 1 / 2.75.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},     {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InCubic, 0.5f, 0.125f},     {Ease::OutCubic, 0.5f, 0.875f},  {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InOutQuad, 0.5f, 0.5f},     {Ease::InQuart, 0.5f, 0.0625f},  {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InOutSine, 0.5f, 0.5f},     {Ease::InExpo, 0.5f, 0.03125f},  {Ease::OutCirc, 0.5f, 0.8660254f},
      {Ease::OutBounce, 1 / 2.75f, 1.f}, {Ease::InOutBounce, 0.5f, 0.5f},
  };
  for (const auto& c : cases) EXPECT_NEAR(EaseValue(c.e, c.t), c.want, 1e-5f) << static_cast<int>(c.e);
  EXPECT_LT(EaseValue(Ease::InBack, 0.3f), 0.f);   // pulls back first
  EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.f);  // overshoots
  EXPECT_GT(EaseValue(Ease::OutElastic, 0.1f), 1.f);
}

// Four units in one second make one unit per frame, so x reads 1, 3 and 4 after one, three and
// four frames.
TEST_F(TweenTest, MovesOncePerFrameAndEndsWithCallbacksInOrder) {
  Tween tw = tween::MoveLocal(t, {4, 0, 0}, 1.f)
                 .SetEase(Ease::Linear)
                 .OnStart([&] { log.push_back("start"); })
                 .OnComplete([&] { log.push_back("complete"); })
                 .OnKill([&] { log.push_back("kill"); });
  EXPECT_EQ(t.localPosition.x, 0.f);  // nothing happens before the first step
  Frames(1);
  EXPECT_FLOAT_EQ(t.localPosition.x, 1.f);
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  Frames(2);
  EXPECT_FLOAT_EQ(t.localPosition.x, 3.f);
  EXPECT_TRUE(tw.IsActive());
  Frames(1);
  EXPECT_FLOAT_EQ(t.localPosition.x, 4.f);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "complete", "kill"}));
  EXPECT_FALSE(tw.IsActive());
  // The finished tween leaves the world's list within the frame that completes it, not one frame
  // later.
  EXPECT_EQ(app.world().Tweens().Count(), 0);
  Frames(2);  // a finished tween does nothing more
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(TweenTest, ATweenMadeInAnUpdateTakesItsFirstStepNextFrame) {
  auto* c = obj->AddComponent<StartsTweenInUpdate>();
  Frames(1);
  EXPECT_EQ(c->value, -1.f);  // made this frame: still at its start
  Frames(1);
  EXPECT_FLOAT_EQ(c->value, 0.25f);
}

TEST_F(TweenTest, DelayReadsTheStartValueWhenItEnds) {
  float seenAtStart = -1;
  tween::MoveLocal(t, {10, 0, 0}, 1.f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] {
    seenAtStart = t.localPosition.x;
  });
  Frames(1);
  t.localPosition.x = 2;  // moved during the delay
  Frames(1);              // delay over exactly: start read, no time played yet
  EXPECT_EQ(seenAtStart, 2.f);
  EXPECT_FLOAT_EQ(t.localPosition.x, 2.f);
  // Half of the one-second move from the start read at 2: 2 + (10 - 2) * 0.5 = 6. A start read
  // when the tween was made would give 5.
  Frames(2);
  EXPECT_FLOAT_EQ(t.localPosition.x, 6.f);
}

// The target is an offset for each component: (2, 2, 2) + (1, -1, 0) = (3, 1, 2).
TEST_F(TweenTest, RelativeTargetsAddToTheStart) {
  t.localScale = {2, 2, 2};
  tween::Scale(t, {1, -1, 0}, 0.5f).SetRelative().SetEase(Ease::Linear);
  Frames(2);
  EXPECT_EQ(t.localScale, (Vec3{3, 1, 2}));
}

TEST_F(TweenTest, LoopTypes) {
  struct Case {
    LoopType type;
    std::vector<float> want;
  };  // x after each 0.25 s frame, 2 loops of 0.5 s
  // The second value of each row falls exactly on the loop boundary at 0.5 s, which counts as the
  // start of the next loop: Restart shows 0, Yoyo shows 2 and turns back. The last loop has no
  // successor, so at 1 s Restart stays on its end value 2. Incremental starts its second loop
  // where the first ended and goes from 2 to 4.
  const Case cases[] = {
      {LoopType::Restart, {1, 0, 1, 2}},
      {LoopType::Yoyo, {1, 2, 1, 0}},
      {LoopType::Incremental, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    // The start is read from the transform, so the end position of the previous case would
    // otherwise shift this one.
    t.localPosition = {};
    tween::MoveLocal(t, {2, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(2, c.type);
    std::vector<float> got;
    for (int i = 0; i < 4; ++i) {
      Frames(1);
      got.push_back(t.localPosition.x);
    }
    EXPECT_EQ(got, c.want) << static_cast<int>(c.type);
    EXPECT_EQ(app.world().Tweens().Count(), 0);
  }
}

TEST_F(TweenTest, KillCompletesOrStops) {
  int completes = 0, kills = 0;
  // A loop count of -1 repeats without end, so such a tween finishes only through Kill.
  auto make = [&] {
    return tween::MoveLocal(t, {0, 8, 0}, 1.f)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Yoyo)
        .OnComplete([&] { ++completes; })
        .OnKill([&] { ++kills; });
  };
  Tween endless = make();
  Frames(5);  // second loop (backward), 0.25 s in: y = 6
  EXPECT_FLOAT_EQ(t.localPosition.y, 6.f);
  endless.Kill(true);  // ends the current loop: back at the start
  EXPECT_FLOAT_EQ(t.localPosition.y, 0.f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(kills, 1);
  EXPECT_FALSE(endless.IsActive());

  t.localPosition = {};
  Tween stopped = make();
  Frames(1);
  // Without the argument the tween stops where it is, at 8 * 0.25 = 2. OnKill still runs but
  // OnComplete does not.
  stopped.Kill();
  EXPECT_FLOAT_EQ(t.localPosition.y, 2.f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(kills, 2);
  Frames(1);
  EXPECT_FLOAT_EQ(t.localPosition.y, 2.f);

  // Completing a tween that has not started yet reads its start and lands on the end.
  t.localPosition = {1, 1, 1};
  tween::MoveLocal(t, {5, 1, 1}, 1.f).SetDelay(3).OnComplete([&] { ++completes; }).Kill(true);
  EXPECT_EQ(t.localPosition, (Vec3{5, 1, 1}));
  EXPECT_EQ(completes, 2);
}

TEST_F(TweenTest, KillAllByHost) {
  GameObject* other = GameObject::Create("other");
  tween::MoveLocal(t, {1, 0, 0}, 1.f);
  tween::Scale(t, {2, 2, 2}, 1.f);
  tween::MoveLocal(other->transform(), {1, 0, 0}, 1.f);
  // No frame has run yet, so completing has to start and finish both tweens inside this call. The
  // result counts the tweens on this host only; the one on the other object stays.
  EXPECT_EQ(tween::KillAll(*obj, true), 2);
  EXPECT_EQ(t.localScale, (Vec3{2, 2, 2}));
  EXPECT_EQ(app.world().Tweens().Count(), 1);
}

TEST_F(TweenTest, DiesWithItsHostWithoutCallbacks) {
  bool called = false;
  Tween tw = tween::MoveLocal(t, {1, 0, 0}, 1.f).OnComplete([&] { called = true; }).OnKill([&] { called = true; });
  Tween seq = tween::MakeSequence(obj).AppendCallback([&] { called = true; }).AppendInterval(1);
  // Lets the tween and the sequence both start before their host goes; the sequence's callback at
  // time 0 fires here.
  Frames(1);
  Destroy(obj);
  Frames(1);  // destroyed at the end of this frame
  EXPECT_FALSE(tw.IsActive());
  EXPECT_FALSE(seq.IsActive());
  Frames(4);
  EXPECT_EQ(app.world().Tweens().Count(), 0);
  tw.Kill(true);        // nothing to complete any more
  EXPECT_TRUE(called);  // only the sequence's callback at 0 ran, before the host died
}

TEST_F(TweenTest, KeepsRunningOnAnInactiveHost) {
  tween::MoveLocal(t, {1, 0, 0}, 0.5f).SetEase(Ease::Linear);
  obj->SetActive(false);
  Frames(2);
  EXPECT_FLOAT_EQ(t.localPosition.x, 1.f);
}

TEST_F(TweenTest, ScaledAndUnscaledTime) {
  float scaled = 0, real = 0;
  tween::Number(0, 1, 1, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
  tween::Number(0, 1, 1, [&](float v) { real = v; }).SetEase(Ease::Linear).SetUnscaled();
  // One 0.25 s frame now counts as 0.125 s for the scaled tween and still 0.25 s for the unscaled
  // one.
  Time::timeScale = 0.5f;
  Frames(1);
  EXPECT_FLOAT_EQ(scaled, 0.125f);
  EXPECT_FLOAT_EQ(real, 0.25f);
  Time::timeScale = 0;
  Frames(1);
  EXPECT_FLOAT_EQ(scaled, 0.125f);
  EXPECT_FLOAT_EQ(real, 0.5f);
  // The time scale is not a fixture member, so it is put back by hand; otherwise later tests in
  // the same process would run with time stopped.
  Time::timeScale = 1;
}

TEST_F(TweenTest, PauseAndSpeed) {
  float v = 0;
  Tween tw = tween::Number(0, 1, 1, [&](float x) { v = x; }).SetEase(Ease::Linear).SetSpeed(2);
  Frames(1);
  EXPECT_FLOAT_EQ(v, 0.5f);
  tw.Pause();
  // At double speed these three frames would carry the tween past its end, so an unchanged 0.5
  // shows that paused time is not caught up later.
  Frames(3);
  EXPECT_FLOAT_EQ(v, 0.5f);
  EXPECT_FALSE(tw.IsPlaying());
  tw.Play();
  Frames(1);
  EXPECT_FLOAT_EQ(v, 1.f);
  EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenTest, WidgetsAndRotationKinds) {
  auto* image = obj->AddComponent<ui::Image>();
  auto* group = obj->AddComponent<ui::CanvasGroup>();
  image->color = {1, 0, 0, 1};
  tween::Fade(*group, 0, 1).SetEase(Ease::Linear);
  tween::Recolor(*image, {0, 0, 1, 0.5f}, 1).SetEase(Ease::Linear);
  t.SetLocalEulerAngles({0, 0, 350});
  tween::RotateLocal(t, {0, 0, 10}, 1).SetEase(Ease::Linear);  // the short way, through 0
  tween::MoveAnchored(t, {100, 50}, 1).SetEase(Ease::Linear);
  // Halfway through: red goes 1 to 0.5, alpha 1 to 0.75, and the 20 degree turn from 350 to 10
  // stands at 0.
  Frames(2);
  EXPECT_FLOAT_EQ(group->alpha, 0.5f);
  EXPECT_FLOAT_EQ(image->color.r, 0.5f);
  EXPECT_FLOAT_EQ(image->color.a, 0.75f);
  EXPECT_NEAR(t.LocalEulerAngles().z, 0.f, 1e-3f);
  EXPECT_FLOAT_EQ(t.Rect().anchoredPosition.x, 50.f);
  Frames(2);
  EXPECT_NEAR(t.LocalEulerAngles().z, 10.f, 1e-3f);
  // Starts from the alpha of 0.5 that the recolouring left, so one of its two frames gives 0.25.
  tween::Fade(*image, 0, 0.5f).SetEase(Ease::Linear);
  Frames(1);
  EXPECT_FLOAT_EQ(image->color.a, 0.25f);
  EXPECT_FLOAT_EQ(image->color.b, 1.f);  // a fade leaves the colour
  Frames(1);

  // Beyond360 turns by the written angles.
  t.SetLocalEulerAngles({0, 0, 0});
  std::vector<float> seen;
  // 720 degrees in one second is 180 per frame, so frames one and three read 180 while two and
  // four land on whole turns. By the short way 0 to 720 would be no turn at all.
  tween::RotateLocal(t, {0, 0, 720}, 1).SetEase(Ease::Linear).SetBeyond360().OnUpdate([&] {
    seen.push_back(t.LocalEulerAngles().z);
  });
  Frames(4);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_NEAR(seen[0], 180.f, 1e-2f);
  EXPECT_NEAR(seen[2], 180.f, 1e-2f);
}

TEST_F(TweenTest, SequencePlacesTweensAndCallbacksOnItsTimeLine) {
  GameObject* b = GameObject::Create("b");
  Sequence s = tween::MakeSequence(obj);
  // Append places an item at the current end of the sequence, Join beside the item before it. The
  // joined scale ends at 1, later than the move, so the next appended callback falls at 1 and not
  // at 0.5. InsertCallback takes an absolute time and does not move the end.
  s.Append(tween::MoveLocal(t, {1, 0, 0}, 0.5f).SetEase(Ease::Linear))                                  // 0 .. 0.5
      .Join(tween::Scale(t, {3, 3, 3}, 1.f).SetEase(Ease::Linear))                                      // 0 .. 1
      .AppendCallback([&] { log.push_back("cb@1 x=" + std::to_string(int(t.localPosition.x))); })       // at 1
      .Append(tween::MoveLocal(b->transform(), {0, 4, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f))  // 1.25 .. 1.75
      .InsertCallback(0.25f, [&] { log.push_back("cb@0.25"); })
      .OnComplete([&] { log.push_back("done"); });
  EXPECT_FLOAT_EQ(s.Duration(), 1.75f);
  b->transform().localPosition = {0, 2, 0};  // read when the sequence reaches it, not now
  Frames(1);
  EXPECT_FLOAT_EQ(t.localPosition.x, 0.5f);
  EXPECT_FLOAT_EQ(t.localScale.x, 1.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"cb@0.25"}));
  Frames(1);
  EXPECT_FLOAT_EQ(t.localPosition.x, 1.f);
  Frames(2);
  EXPECT_FLOAT_EQ(t.localScale.x, 3.f);
  EXPECT_EQ(log.back(), "cb@1 x=1");
  // Set again at 1 s, just before b's move begins at 1.25, so the start is known: 2 + (4 - 2) *
  // 0.5 = 3 at 1.5 s.
  b->transform().localPosition = {0, 2, 0};
  Frames(2);  // 1.5: b is 0.25 s into its move (its delay was part of its place)
  EXPECT_FLOAT_EQ(b->transform().localPosition.y, 3.f);
  EXPECT_TRUE(s.IsActive());
  Frames(1);
  EXPECT_FLOAT_EQ(b->transform().localPosition.y, 4.f);
  EXPECT_EQ(log.back(), "done");
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(app.world().Tweens().Count(), 0);
}

TEST_F(TweenTest, SequenceLoopsRestartAndYoyo) {
  for (LoopType type : {LoopType::Restart, LoopType::Yoyo}) {
    t.localPosition = {};
    int calls = 0;
    Sequence s = tween::MakeSequence();
    s.Append(tween::MoveLocal(t, {2, 0, 0}, 0.5f).SetEase(Ease::Linear)).InsertCallback(0.25f, [&] { ++calls; });
    s.SetLoops(2, type);
    std::vector<float> got;
    for (int i = 0; i < 4; ++i) {
      Frames(1);
      got.push_back(t.localPosition.x);
    }
    if (type == LoopType::Restart) EXPECT_EQ(got, (std::vector<float>{1, 0, 1, 2}));
    else EXPECT_EQ(got, (std::vector<float>{1, 2, 1, 0}));
    // The callback at 0.25 s fires once per loop, and in the Yoyo case also while the sequence
    // plays backward.
    EXPECT_EQ(calls, 2) << static_cast<int>(type);
    EXPECT_FALSE(s.IsActive());
  }
}

TEST_F(TweenTest, CallbacksMayKillAndMakeTweens) {
  float a = 0, b = 0;
  // Made before the tween that kills it, so it may already have stepped in that frame. The test
  // therefore records b after the kill and checks only that it stays put.
  Tween second = tween::Number(0, 1, 1, [&](float v) { b = v; }).SetEase(Ease::Linear);
  tween::Number(0, 1, 0.25f, [&](float v) { a = v; }).SetEase(Ease::Linear).OnComplete([&] {
    second.Kill();
    tween::Number(1, 0, 0.5f, [&](float v) { a = v; }).SetEase(Ease::Linear);
  });
  Frames(1);
  // The replacement tween made in OnComplete takes no step in this frame, so a still holds the end
  // value of the first one.
  EXPECT_EQ(a, 1.f);
  EXPECT_FALSE(second.IsActive());
  float bNow = b;
  Frames(1);
  EXPECT_EQ(b, bNow);
  EXPECT_FLOAT_EQ(a, 0.5f);
  Frames(1);
  EXPECT_FLOAT_EQ(a, 0.f);
}

TEST_F(TweenTest, ATweenPlacedTwiceStaysInItsFirstSequence) {
  Tween move = tween::MoveLocal(t, {1, 0, 0}, 0.5f);
  Sequence s1 = tween::MakeSequence();
  Sequence s2 = tween::MakeSequence();
  s1.Append(move);
  s2.Append(move);  // refused with a warning
  EXPECT_EQ(s1.Duration(), 0.5f);
  // The refused tween adds no length, so the second sequence stays empty.
  EXPECT_EQ(s2.Duration(), 0.f);
}

TEST_F(TweenTest, ZeroDurationEndsAtItsFirstStepAndATweenMayKillItself) {
  int completes = 0;
  tween::MoveLocal(t, {3, 0, 0}, 0).OnComplete([&] { ++completes; });
  // Declared before the tween exists because the callback captures it by reference; the assignment
  // below has filled it by the time the first update runs.
  Tween self;
  int updates = 0;
  self = tween::Number(0, 1, 1, [](float) {}).OnUpdate([&] {
    ++updates;
    self.Kill();
  });
  Frames(1);
  EXPECT_EQ(t.localPosition.x, 3.f);
  EXPECT_EQ(completes, 1);
  Frames(2);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(app.world().Tweens().Count(), 0);
}

TEST_F(TweenTest, AHostDestroyedInsideACallbackStopsItsTweenAtOnce) {
  Scene* scene = app.world().CreateScene("Doomed");
  GameObject* doomed = GameObject::Create("doomed");
  app.world().MoveToPersistent(doomed);  // not in the scene being unloaded
  // Objects created from here on belong to this scene, so child and "other" are freed when it is
  // unloaded, while the object moved out above survives as the sequence's host.
  app.world().SetActiveScene(scene);
  GameObject* child = GameObject::Create("child");
  Transform& ct = child->transform();
  bool updated = false;
  // The scene is unloaded at once in OnStart: the tween must not touch the freed transform.
  tween::MoveLocal(ct, {1, 1, 1}, 1).OnStart([&] { app.world().UnloadScene(scene); }).OnUpdate([&] { updated = true; });
  // A sequence on a surviving host whose child acts on an object of that scene skips the child.
  Sequence s = tween::MakeSequence(doomed);
  s.Append(tween::MoveLocal(GameObject::Create("other")->transform(), {1, 0, 0}, 1));
  Frames(2);
  EXPECT_FALSE(updated);
  // Only 0.5 s of the one-second sequence has passed, so it is still counted; the tween on the
  // freed child is gone.
  EXPECT_EQ(app.world().Tweens().Count(), 1);  // the sequence on the persistent object runs on
}
