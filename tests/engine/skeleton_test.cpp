// The skeletal-animation stand-in: animations with durations from data, tracks with set, add
// and empty animations, completion and timed events, and the interface graphic's tint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/effects/lightning_bolt.h"
#include "engine/effects/skeleton_animation.h"
#include "engine/log.h"
#include "engine/object.h"

namespace {

using engine::effects::AnimationState;
using engine::effects::SkeletonData;
using engine::effects::TrackEntry;

// Builds the small data set the tests' timings rest on: "idle" gives its duration as a bare number
// (1 s), while "win" uses the object form, 2 s long with a "hit" event at 0.5 s.
std::shared_ptr<const SkeletonData> Coin() {
  return SkeletonData::FromJson(nlohmann::json::parse(R"({"name": "Coin", "animations": {
      "idle": 1.0, "win": {"duration": 2.0, "events": [{"time": 0.5, "name": "hit"}]}}})"),
                                "test coin");
}

// Records every notification as "Kind:animation".
struct Recorder {
  // Subscribes to the state's notifications. The callbacks capture `this`, so a Recorder must stay
  // at the same address for as long as the state can notify it.
  explicit Recorder(AnimationState& s) {
    auto add = [&](engine::Multicast<TrackEntry&>& m, const char* kind) {
      m.Add(engine::Callback<TrackEntry&>::From(
          [this, kind](TrackEntry& e) { log.push_back(std::string(kind) + ":" + e.animation); }));
    };
    add(s.Start, "Start");
    add(s.Interrupt, "Interrupt");
    add(s.End, "End");
    add(s.Complete, "Complete");
    // Event passes a second argument, so it can't go through `add`; its entries read like
    // "Event:win:hit".
    s.Event.Add(engine::Callback<TrackEntry&, const engine::effects::SkeletonEventData&>::From(
        [this](TrackEntry& e, const engine::effects::SkeletonEventData& ev) {
          log.push_back("Event:" + e.animation + ":" + ev.name);
        }));
  }
  // Hands over the log and leaves it empty, so a check sees only what arrived since the previous
  // Take.
  std::vector<std::string> Take() { return std::exchange(log, {}); }
  std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST(Skeleton, TracksPlaySetAddAndEmptyAnimationsWithTheirEvents) {
  AnimationState state(Coin());
  Recorder rec(state);
  struct Step {
    const char* what;
    float seconds;
    Log expected;
  };
  state.SetAnimation(0, "win", false);
  EXPECT_EQ(rec.Take(), (Log{"Start:win"}));
  // The steps add up on one track: 0.6 s passes the event at 0.5, 2.1 s passes the end at 2.0, and
  // 5.1 s must not repeat either of them.
  const Step steps[] = {
      {"to the event", 0.6f, {"Event:win:hit"}},
      {"to the end", 1.5f, {"Complete:win"}},
      {"holds the last frame", 3.f, {}},
  };
  for (const Step& s : steps) {
    state.Update(s.seconds);
    EXPECT_EQ(rec.Take(), s.expected) << s.what;
  }
  EXPECT_TRUE(state.GetCurrent(0)->IsComplete());

  // A looping entry completes every cycle; a queued entry starts after the previous one's duration.
  state.SetAnimation(0, "idle", true);
  // With no mix time, the old entry is interrupted and ended before the new one starts.
  EXPECT_EQ(rec.Take(), (Log{"Interrupt:win", "End:win", "Start:idle"}));
  // 2.5 s crosses the ends of two 1 s cycles in a single update, and both must be reported.
  state.Update(2.5f);
  EXPECT_EQ(rec.Take(), (Log{"Complete:idle", "Complete:idle"}));
  state.SetAnimation(0, "win", false);
  // Drops the notifications of the change back to "win", so the next check starts from an empty
  // log.
  rec.Take();
  auto queued = state.AddAnimation(0, "idle", true, 0);
  ASSERT_NE(queued, nullptr);
  // A delay of 0 is turned into the 2 s duration of the "win" entry ahead of it.
  EXPECT_FLOAT_EQ(queued->delay, 2.f);
  state.Update(1.9f);
  EXPECT_EQ(rec.Take(), (Log{"Event:win:hit"}));
  // This brings "win" to 2.1 s, so its completion and the handover to the queued "idle" fall in
  // the same update, completion first.
  state.Update(0.2f);
  EXPECT_EQ(rec.Take(), (Log{"Complete:win", "Interrupt:win", "End:win", "Start:idle"}));
  EXPECT_EQ(state.GetCurrent(0)->animation, "idle");

  // The empty animation mixes the track out: the old entry ends after the mix time.
  state.SetEmptyAnimation(0, 0.2f);
  EXPECT_EQ(rec.Take(), (Log{"Interrupt:idle", "Start:<empty>"}));
  state.Update(0.1f);
  EXPECT_EQ(rec.Take(), (Log{}));
  // 0.1 + 0.15 = 0.25 s exceeds the 0.2 s mix, so only now does "idle" end.
  state.Update(0.15f);
  EXPECT_EQ(rec.Take(), (Log{"End:idle"}));
  EXPECT_TRUE(state.GetCurrent(0)->IsEmptyAnimation());

  // Tracks are independent; clearing ends what a track plays.
  state.SetAnimation(1, "idle", true);
  state.ClearTrack(1);
  // Clearing gives End without Interrupt, since no other entry takes over, and track 0 adds
  // nothing to the log.
  EXPECT_EQ(rec.Take(), (Log{"Start:idle", "End:idle"}));
  EXPECT_EQ(state.GetCurrent(1), nullptr);
}

TEST(Skeleton, UnknownAnimationsAndBadDataAreLoggedAndIgnored) {
  engine::log::Capture capture;
  AnimationState state(Coin());
  EXPECT_EQ(state.SetAnimation(0, "dance", true), nullptr);
  EXPECT_EQ(state.GetCurrent(0), nullptr);
  EXPECT_TRUE(capture.Contains("no animation named \"dance\""));
  // When "animations" is not an object the whole data is refused; a single bad duration, as for
  // "a" below, costs only that animation.
  EXPECT_EQ(SkeletonData::FromJson(nlohmann::json::parse(R"({"animations": 3})"), "bad"), nullptr);
  auto partly = SkeletonData::FromJson(nlohmann::json::parse(R"({"animations": {"a": "long", "b": 0.5}})"), "partly");
  ASSERT_NE(partly, nullptr);
  EXPECT_EQ(partly->FindAnimation("a"), nullptr);
  EXPECT_FLOAT_EQ(partly->FindAnimation("b")->duration, 0.5f);
}

TEST(Skeleton, GraphicPlaysItsStartingAnimationEachFrameAndCarriesATint) {
  engine::ManualClock clock;
  engine::Application app(&clock);
  engine::GameObject* o = engine::GameObject::Create("Spine");
  // The object stays inactive until the starting animation, its loop flag and the data are set, so
  // they are in place when it is activated.
  o->SetActive(false);
  auto* g = o->AddComponent<engine::effects::SkeletonGraphic>();
  g->startingAnimation = "idle";
  g->startingLoop = true;
  g->SetSkeletonData(Coin());
  o->SetActive(true);
  ASSERT_TRUE(g->IsValid());
  int completes = 0;
  g->AnimationState().Complete.Add(engine::Callback<TrackEntry&>::From([&](TrackEntry&) { ++completes; }));
  // 25 frames of 0.1 s make 2.5 s, which is two full cycles of the 1 s "idle".
  app.RunFrames(25, 0.1);
  EXPECT_EQ(completes, 2);
  g->color = {0.5f, 0.5f, 0.5f, 1};
  EXPECT_EQ(g->VisibleColor(), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  g->freeze = true;
  // Another 2 s would bring two more completions if the frozen graphic still advanced.
  app.RunFrames(20, 0.1);
  EXPECT_EQ(completes, 2);
}

TEST(Lightning, BoltRunsThroughThePathPointsAndSkipsDestroyedOnes) {
  engine::ManualClock clock;
  engine::Application app(&clock);
  auto* bolt = engine::GameObject::Create("Bolt")->AddComponent<engine::effects::LightningBoltPath>();
  bolt->manualMode = true;
  bolt->generations = 2;
  bolt->randomSeed = 3;
  EXPECT_TRUE(bolt->Trigger().empty());  // fewer than two points
  engine::GameObject* a = engine::GameObject::Create("A");
  engine::GameObject* b = engine::GameObject::Create("B");
  engine::GameObject* c = engine::GameObject::Create("C");
  b->transform().SetPosition({10, 0, 0});
  c->transform().SetPosition({10, 10, 0});
  bolt->LightningPath = {a, b, c};
  const auto& points = bolt->Trigger();
  // Two generations halve a segment twice, giving 4 pieces; 2 * 4 + 1 = 9 points, with the middle
  // path point shared at index 4.
  ASSERT_EQ(points.size(), 9u);  // 4 pieces per segment, two segments
  EXPECT_EQ(points.front(), (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(points[4], (engine::Vec3{10, 0, 0}));
  EXPECT_EQ(points.back(), (engine::Vec3{10, 10, 0}));
  // The test leaves `b` in LightningPath and only destroys the object, so the drop from three
  // positions to two comes from skipping it.
  engine::Destroy(b);
  app.Tick();
  EXPECT_EQ(bolt->PathPositions().size(), 2u);
  bolt->LightningPath.clear();
  EXPECT_TRUE(bolt->PathPositions().empty());
  // Trigger ran twice, but the call with no path made no bolt and isn't counted.
  EXPECT_EQ(bolt->BoltCount(), 1);
}

}  // namespace
