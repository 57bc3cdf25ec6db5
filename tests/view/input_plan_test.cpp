// Timed input plans: what a plan file may hold (and the step and reason when it holds something
// else), and a plan played over frames: waits for an object, clicks it through the event
// system, gives up after its timeout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui_test_util.h"
#include "engine/view/input_plan.h"

using engine::view::InputPlan;

namespace {

// The eight steps split into six commands and two waits, so the checks below index the step list
// by JSON position: s[0] and s[6] are the waits, s[2] the click at a point.
TEST(InputPlanFile, StepsBecomeScriptedInputLines) {
  std::string error;
  // The "//" line sits inside the raw string, so the parser itself has to skip it; it takes no
  // step number.
  auto plan = InputPlan::Parse(R"([
    // comments are allowed
    {"wait": "Dialog/Panel", "timeout": 5},
    {"click": "Dialog/Panel/Ok"},
    {"after": 1.5, "click": [640, 360.5]},
    {"back": true},
    {"key": "Return"},
    {"drag": [1, 2, 3, 4]},
    {"waitGone": "Dialog/Panel"},
    {"do": "drag-on Canvas/List 0 -200"}
  ])",
                               &error);
  ASSERT_TRUE(plan) << error;
  const auto& s = plan->Steps();
  // Fatal on purpose: the indexing up to s[6] below needs all eight steps.
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(s[0].kind, InputPlan::Kind::WaitActive);
  EXPECT_EQ(s[0].path, "Dialog/Panel");
  EXPECT_EQ(s[0].timeout, 5);
  std::vector<std::string> commands;
  for (const auto& step : s)
    if (step.kind == InputPlan::Kind::Command) commands.push_back(step.command);
  // A click by path turns into "click-on", a click at a point into "click" with its coordinates,
  // where 360.5 keeps its fraction and 640 gains none. The "do" line comes through unchanged.
  EXPECT_EQ(commands, (std::vector<std::string>{"click-on Dialog/Panel/Ok", "click 640 360.5", "back", "key Return",
                                                "drag 1 2 3 4", "drag-on Canvas/List 0 -200"}));
  // The delay is kept on the step itself and does not appear in its command text.
  EXPECT_EQ(s[2].after, 1.5);
  EXPECT_EQ(s[6].kind, InputPlan::Kind::WaitGone);
  EXPECT_EQ(s[6].timeout, 60) << "the default timeout";
}

TEST(InputPlanFile, AnUnreadablePlanIsRefusedWithTheStepAndTheReason) {
  struct Case {
    const char* json;
    // A fragment of the expected message, so the wording around it may change without breaking the
    // case.
    const char* reason;
  };
  for (const Case& c : {
           Case{"{\"click\": \"A\"}", "expected a JSON list of steps"},
           Case{"[{\"click\": \"A\"", "not valid JSON"},
           Case{"[{\"click\": \"A\"}, 3]", "step 2: expected an object"},
           Case{"[{\"clik\": \"A\"}]", "step 1: unknown key \"clik\""},
           Case{"[{\"after\": 1}]", "step 1: expected exactly one of"},
           Case{"[{\"click\": \"A\", \"back\": true}]", "step 1: expected exactly one of"},
           Case{"[{\"click\": \"A B\"}]", "step 1: \"click\" needs an object path without spaces or a point"},
           Case{"[{\"click\": [1]}]", "step 1: \"click\" needs"},
           Case{"[{\"back\": false}]", "step 1: \"back\" must be true"},
           Case{"[{\"key\": \"Hyper\"}]", "step 1: \"key\" needs a key name"},
           Case{"[{\"drag\": [1, 2, 3]}]", "step 1: \"drag\" needs [x1, y1, x2, y2]"},
           Case{"[{\"do\": \"  \"}]", "step 1: \"do\" needs a scripted-input line"},
           Case{"[{\"after\": -1, \"back\": true}]", "step 1: \"after\" must be a number of seconds, 0 or more"},
           Case{"[{\"wait\": \"\"}]", "step 1: \"wait\" needs an object path without spaces"},
           Case{"[{\"wait\": \"A\", \"timeout\": 0}]", "step 1: \"timeout\" must be a number of seconds above 0"},
           Case{"[{\"back\": true, \"timeout\": 3}]", "step 1: \"timeout\" belongs to wait steps"},
       }) {
    // Declared anew for each case, so a message left by an earlier case cannot satisfy the search.
    std::string error;
    EXPECT_FALSE(InputPlan::Parse(c.json, &error)) << c.json;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " -> " << error;
  }
  std::string error;
  EXPECT_FALSE(InputPlan::FromFile("/nonexistent/plan.json", &error));
  // Compared whole, unlike the fragments above.
  EXPECT_EQ(error, "cannot be read");
}

// A plan played frame by frame against a button that shows up after a while.
class InputPlanPlay : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    engine::GameObject* canvas = Canvas("Dialog");
    panel = Rect("Panel", canvas, {0, 0}, {400, 300});
    // Centred 100 below the middle of the 1280 x 720 screen: 360 - 100 gives the point (640, 260)
    // that a plan below clicks.
    engine::GameObject* ok = Rect("Ok", panel, {0, -100}, {200, 60});
    ok->AddComponent<engine::ui::Image>();
    ok->AddComponent<engine::ui::Button>()->onClick.AddListener([this] { ++clicks; });
    // Hiding the panel hides the button with it, so each test decides when the waited-for object
    // appears.
    panel->SetActive(false);
  }

  // Runs frames for `seconds`, the plan playing at the start of each, as the view does it.
  void Play(InputPlan& plan, double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) {
      // The plan advances before the tick, so it sees the clock as the previous frame left it.
      plan.Advance(engine::Time::unscaledTime);
      app.Tick(1.0 / 60);
    }
  }

  engine::log::Capture log;
  engine::GameObject* panel = nullptr;
  int clicks = 0;
};

TEST_F(InputPlanPlay, AWaitHoldsTheClickUntilItsObjectIsActive) {
  auto plan = InputPlan::Parse(R"([{"wait": "Dialog/Panel", "timeout": 10}, {"click": "Dialog/Panel/Ok"},
                                   {"after": 0.5, "click": [640, 260]}, {"waitGone": "Dialog/Panel"}])",
                               nullptr);
  ASSERT_TRUE(plan);
  Play(*plan, 1);
  EXPECT_EQ(clicks, 0);
  // A wait counts as run only once it is met.
  EXPECT_EQ(plan->StepsRun(), 0u) << "still waiting";
  panel->SetActive(true);
  // Long enough for the wait and the click by path, but short of the third step's 0.5 s delay, so
  // exactly two steps have run.
  Play(*plan, 0.25);
  EXPECT_EQ(clicks, 1) << "the click by path";
  EXPECT_EQ(plan->StepsRun(), 2u);
  // About 0.75 s have now passed since the panel appeared, which is beyond the 0.5 s delay.
  Play(*plan, 0.5);
  EXPECT_EQ(clicks, 2) << "the click at the button's screen point, half a second later";
  // The closing waitGone still holds, because the panel is active.
  EXPECT_FALSE(plan->Done());
  panel->SetActive(false);
  Play(*plan, 0.1);
  EXPECT_TRUE(plan->Done());
  EXPECT_FALSE(plan->Failed());
  EXPECT_TRUE(log.Contains("[input] step 1/4: \"Dialog/Panel\" is active"));
  EXPECT_TRUE(log.Contains("[input] step 2/4: click-on Dialog/Panel/Ok"));
  EXPECT_TRUE(log.Contains("[input] step 4/4: \"Dialog/Panel\" is gone"));
}

TEST_F(InputPlanPlay, AWaitThatTimesOutDropsTheRestOfThePlan) {
  auto plan = InputPlan::Parse(R"([{"wait": "Dialog/Panel", "timeout": 2}, {"click": "Dialog/Panel/Ok"}])", nullptr);
  ASSERT_TRUE(plan);
  Play(*plan, 1.9);
  EXPECT_FALSE(plan->Failed());
  // Brings the total to about 2.1 s, just past the 2 s timeout that 1.9 s had not reached.
  Play(*plan, 0.2);
  EXPECT_TRUE(plan->Failed());
  EXPECT_TRUE(
      log.Contains("[input] step 1/2: \"Dialog/Panel\" was not active within 2 s; the rest of the plan is dropped"));
  // The button can be clicked from here on, so a count of zero shows that the click was dropped
  // and not merely missed.
  panel->SetActive(true);
  Play(*plan, 1);
  EXPECT_EQ(clicks, 0) << "nothing after a failed wait";
  EXPECT_EQ(plan->StepsRun(), 0u);
}

}  // namespace
