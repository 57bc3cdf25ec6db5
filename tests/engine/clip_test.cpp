// Animation clips played by animator states through the frame loop: every track kind, linear
// keys and stepped sprites, loop and once, events calling component operations, broken data.
#include "engine/clip.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/animator.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

using namespace engine;

namespace {

/// A component whose operations clip events call.
struct ClipEventReceiver : Component {
  // One entry per call, in call order, so the size tells how often the event fired.
  std::vector<std::string> calls;
  void Ping(int v) { calls.push_back("Ping(" + std::to_string(v) + ") at " + std::to_string(Time::time)); }
};

// Paths are relative to the animator's object, and "" is that object itself. The Icon position
// starts at 0.5 to show what happens before a first key. The first color key has three numbers, so
// its alpha counts as 1 and fades to the 0 of the second key.
constexpr const char* kPopClip = R"({
  "length": 1.0,
  "tracks": [
    {"path": "", "property": "scale", "keys": [{"time": 0, "value": [1, 1]}, {"time": 1, "value": [3, 5]}]},
    {"path": "Icon", "property": "position", "keys": [{"time": 0.5, "value": [0, 0, 0]}, {"time": 1, "value": [10, 20, 2]}]},
    {"path": "Icon", "property": "rotation", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]},
    {"path": "Icon", "property": "color", "keys": [{"time": 0, "value": [1, 0, 0]}, {"time": 1, "value": [0, 0, 1, 0]}]},
    {"path": "Icon", "property": "sprite", "keys": [{"time": 0, "value": "ClipTest/a"}, {"time": 0.5, "value": "ClipTest/b"}]},
    {"path": "Panel", "property": "alpha", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]},
    {"path": "Panel/Label", "property": "anchoredPosition", "keys": [{"time": 0, "value": [0, -100]}, {"time": 1, "value": [0, 100]}]}
  ],
  "events": [{"time": 0.5, "function": "Ping", "argument": 7}]
})";

// Pop gives no length and takes the clip's. Spin plays the same clip looped with a length of 2, so
// the clip runs at half speed there.
constexpr const char* kGraph = R"({
  "parameters": [{"name": "Pop", "kind": "trigger"}],
  "states": [{"name": "Idle"},
             {"name": "Pop", "clip": "clips/Pop"},
             {"name": "Spin", "clip": "clips/Pop", "loop": true, "length": 2}],
  "transitions": [{"from": "Idle", "to": "Pop", "conditions": [{"parameter": "Pop", "mode": "If"}]}]
})";

class ClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clip events find their function by name, so "Ping" must be registered as an operation of the
    // component.
    ComponentRegistry::Instance().Register<ClipEventReceiver>("ClipEventReceiver").Op("Ping", &ClipEventReceiver::Ping);
    // The atlas and sprite names together form the "ClipTest/a" and "ClipTest/b" values in the
    // clip.
    auto atlas = std::make_shared<ui::SpriteAtlas>("ClipTest");
    atlas->Add({.name = "a"});
    atlas->Add({.name = "b"});
    ui::SpriteAtlasLibrary::Register(atlas);
    // Stored under the key that the graph uses, so no file is needed. This must come before
    // FromText below, which resolves the states' clips while it reads the graph.
    AnimationClip::Store("clips/Pop", AnimationClip::Parse(nlohmann::json::parse(kPopClip), "clips/Pop.json"));
    root = GameObject::Create("Root");
    // The object names and nesting must match the track paths in the clip.
    icon = GameObject::Create("Icon", &root->transform());
    image = icon->AddComponent<ui::Image>();
    panel = GameObject::Create("Panel", &root->transform());
    group = panel->AddComponent<ui::CanvasGroup>();
    label = GameObject::Create("Label", &panel->transform());
    receiver = root->AddComponent<ClipEventReceiver>();
    animator = root->AddComponent<Animator>();
    animator->SetController(AnimatorController::FromText(kGraph, "clip_graph.json"));
  }
  void TearDown() override {
    // The clip cache and the atlas library outlive the fixture, so both are emptied for the next
    // test.
    AnimationClip::ClearCache();
    ui::SpriteAtlasLibrary::Release("ClipTest");
  }

  // Must stay ahead of app, which holds its address.
  ManualClock clock;
  Application app{&clock};
  GameObject *root = nullptr, *icon = nullptr, *panel = nullptr, *label = nullptr;
  ui::Image* image = nullptr;
  ui::CanvasGroup* group = nullptr;
  ClipEventReceiver* receiver = nullptr;
  Animator* animator = nullptr;
};

}  // namespace

TEST_F(ClipTest, AStatePlaysItsClipOnceWithEveryTrackKind) {
  app.Tick(0.25);  // enters Idle
  EXPECT_EQ(root->transform().localScale, (Vec3{1, 1, 1}));
  animator->SetTrigger("Pop");
  // The tick that enters a state shows the clip at time 0; its 0.25 s are not added to the state's
  // time. Clip time is therefore one tick behind the count of ticks since the trigger.
  app.Tick(0.25);  // enters Pop: the clip at 0
  EXPECT_EQ(animator->CurrentStateName(), "Pop");
  EXPECT_EQ(root->transform().localScale, (Vec3{1, 1, 1}));
  EXPECT_EQ(group->alpha, 0.f);
  ASSERT_TRUE(image->sprite());
  EXPECT_EQ(image->sprite()->name, "a");
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 1.f);  // taken from the clip

  app.Tick(0.25);  // 0.25 s into the clip
  // A quarter of the way between the keys: scale x is 1 + 2 × 0.25 = 1.5, y is 1 + 4 × 0.25 = 2,
  // and the label's y is -100 + 200 × 0.25 = -50.
  EXPECT_FLOAT_EQ(root->transform().localScale.x, 1.5f);
  EXPECT_FLOAT_EQ(root->transform().localScale.y, 2.f);
  EXPECT_FLOAT_EQ(root->transform().localScale.z, 1.f);         // [x, y] scales keep z at 1
  EXPECT_EQ(icon->transform().localPosition, (Vec3{0, 0, 0}));  // before the first key: held
  EXPECT_NEAR(icon->transform().LocalEulerAngles().z, 22.5f, 1e-3f);
  EXPECT_FLOAT_EQ(image->color.r, 0.75f);
  EXPECT_FLOAT_EQ(image->color.a, 0.75f);
  EXPECT_FLOAT_EQ(group->alpha, 0.25f);
  EXPECT_FLOAT_EQ(label->transform().Rect().anchoredPosition.y, -50.f);
  // Sprites are not blended: the first one stays until the key at 0.5 is reached.
  EXPECT_EQ(image->sprite()->name, "a");
  EXPECT_TRUE(receiver->calls.empty());

  app.Tick(0.25);  // 0.5: the event fires, the sprite steps
  EXPECT_EQ(image->sprite()->name, "b");
  ASSERT_EQ(receiver->calls.size(), 1u);
  // Tests only that the text begins with "Ping(7)"; the time that follows is left unchecked.
  EXPECT_EQ(receiver->calls[0].rfind("Ping(7)", 0), 0u);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);

  // Clip time 0.75 is halfway between the position keys at 0.5 and 1, hence half of (10, 20, 2).
  app.Tick(0.25);
  EXPECT_EQ(icon->transform().localPosition, (Vec3{5, 10, 1}));
  // Four more ticks bring the state to 1.75 s. The pose stops at the last key, but normalizedTime
  // goes on past 1.
  app.RunFrames(4, 0.25);  // past the end: held at the last keys
  EXPECT_EQ(root->transform().localScale, (Vec3{3, 5, 1}));
  EXPECT_EQ(icon->transform().localPosition, (Vec3{10, 20, 2}));
  EXPECT_FLOAT_EQ(group->alpha, 1.f);
  EXPECT_EQ(receiver->calls.size(), 1u);  // once per entry
  EXPECT_GT(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.f);
}

TEST_F(ClipTest, ALoopingStateWithItsOwnLengthStretchesAndRepeatsTheClip) {
  animator->Play("Spin");
  app.Tick(0.25);          // enters Spin
  // Two ticks after entry are 0.5 s, a quarter of the state's length of 2. That fraction is
  // applied to the clip's length of 1, giving scale x 1.5.
  app.RunFrames(2, 0.25);  // length 2: normalised 0.25, clip time 0.25
  EXPECT_FLOAT_EQ(root->transform().localScale.x, 1.5f);
  EXPECT_TRUE(receiver->calls.empty());
  // Two more seconds are one full cycle, so the pose is the same as before and the event at 0.5
  // was passed once.
  app.RunFrames(8, 0.25);  // normalised 1.25: the second cycle
  EXPECT_FLOAT_EQ(root->transform().localScale.x, 1.5f);
  EXPECT_EQ(receiver->calls.size(), 1u);
  app.RunFrames(2, 0.25);  // 1.5: the event of the second cycle
  EXPECT_EQ(receiver->calls.size(), 2u);
}

TEST_F(ClipTest, MissingTargetsWarnOncePerTrack) {
  // Label is a child of Panel and goes with it, so two tracks lose their target.
  Destroy(panel);
  app.Tick(0.25);
  // Opened after the frame above, so it collects only lines logged from Play on.
  log::Capture cap;
  animator->Play("Pop");
  // One tick to enter and four to reach clip time 1. The broken tracks are met on several frames,
  // yet each may log only once.
  app.RunFrames(5, 0.25);
  EXPECT_EQ(cap.Count("(Panel alpha): no such object"), 1);
  EXPECT_EQ(cap.Count("(Panel/Label anchoredPosition): no such object"), 1);
  EXPECT_EQ(root->transform().localScale, (Vec3{3, 5, 1}));  // the other tracks play
}

TEST(ClipParse, BrokenItemsAreSkippedWithOneLineEach) {
  // The line field is a fragment that the single logged line must contain.
  struct Case {
    const char* json;
    const char* line;
  };
  // Each case must leave no tracks and exactly one line. In the alpha case the only key is bad, so
  // the track goes too, but without a second line about having no keys.
  const Case cases[] = {
      {R"({"tracks": [{"property": "wobble", "keys": [{"time": 0, "value": 1}]}]})", "tracks[0]: \"property\" must be"},
      {R"({"tracks": [{"property": "scale", "keys": []}]})", "tracks[0] (. scale): expected a non-empty \"keys\""},
      {R"({"tracks": [{"property": "alpha", "keys": [{"time": 0, "value": [1]}]}]})",
       "keys[0]: \"value\": expected a number"},
      {R"({"tracks": [{"property": "position", "keys": [{"value": [1, 2]}]}]})", "keys[0]: expected {\"time\""},
      {R"({"tracks": [{"path": 3, "property": "position", "keys": [{"time": 0, "value": [1, 2]}]}]})",
       "\"path\": expected a text"},
      {R"({"events": [{"time": 1}]})", "events[0]: expected an object"},
      {R"({"length": -1})", "length: expected a number of seconds above 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // A new capture for each case, so the line count below belongs to that case alone.
    log::Capture cap;
    auto clip = AnimationClip::Parse(nlohmann::json::parse(c.json), "clips/Bad.json");
    // Parse returns a clip even when every item in it was refused.
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->Tracks().empty());
    ASSERT_EQ(cap.Lines().size(), 1u);
    EXPECT_NE(cap.Lines()[0].text.find("clips/Bad.json"), std::string::npos);
    EXPECT_NE(cap.Lines()[0].text.find(c.line), std::string::npos) << cap.Lines()[0].text;
  }
  // A good key beside a bad one keeps the track; keys are put in time order; length defaults
  // to the latest time.
  log::Capture cap;
  // The text value at time 1 is dropped, leaving two keys given as 2 and 0.5. They are sorted to
  // 0.5 and 2, and the length becomes 2.
  auto clip = AnimationClip::Parse(nlohmann::json::parse(R"({"tracks": [{"property": "alpha",
      "keys": [{"time": 2, "value": 1}, {"time": 0.5, "value": 0}, {"time": 1, "value": "x"}]}]})"),
                                   "c");
  ASSERT_EQ(clip->Tracks().size(), 1u);
  ASSERT_EQ(clip->Tracks()[0].keys.size(), 2u);
  EXPECT_EQ(clip->Tracks()[0].keys[0].time, 0.5f);
  EXPECT_EQ(clip->Length(), 2.f);
  EXPECT_EQ(cap.Lines().size(), 1u);
}

TEST(ClipParse, AStateWhoseClipCannotBeLoadedPlaysWithoutIt) {
  log::Capture cap;
  // Nothing was stored under this name, so the load fails. The controller is still built; the
  // state has no clip and, with no length given, gets 1.
  auto c = AnimatorController::FromText(R"({"states": [{"name": "A", "clip": "clips/Nowhere"}]})", "g.json");
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->States()[0].clip);
  EXPECT_EQ(c->States()[0].length, 1.f);
  // Two lines are expected: one about the missing clip, and one naming the graph and state that
  // asked for it.
  EXPECT_TRUE(cap.Contains("clip \"clips/Nowhere\" not found"));
  EXPECT_TRUE(cap.Contains("g.json: states[0] \"A\": \"clip\": \"clips/Nowhere\" could not be loaded"));
  // There is no fixture here to empty the shared cache, so the test does it itself.
  AnimationClip::ClearCache();
}
