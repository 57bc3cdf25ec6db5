// The start-up scene and the flow graph asset: the persistent flow object, and every move of
// the boot, the games and the restart when the flow's parameters are set.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animator.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/ui/ui_types.h"
#include "engine/world.h"
#include "framework/assets/content_types.h"
#include "framework/flow/boot_types.h"
#include "framework/flow/flow_services.h"
#include "framework/flow/game_flow.h"
#include "framework/flow/game_states.h"
#include "framework/ui/ui_service_types.h"
#include "framework_fixture.h"

using Zolv::Varemo::GameFlow::FlowServices;
using Zolv::Varemo::GameFlow::GameFlow;

namespace {

// The shipped graph with every boot state's behaviour replaced by PendingState: these tests
// move the graph by its parameters alone (the boot states' own work has tests of its own).
std::shared_ptr<const engine::AnimatorController> GraphOnly() {
  // A graph that can't be loaded gives a null controller. Otherwise the edits below change only
  // this parsed copy, not the resource.
  std::optional<nlohmann::json> graph = engine::Resources::LoadJson("flow/GameFlow");
  if (!graph) return nullptr;
  for (nlohmann::json& state : (*graph)["states"]) {
    const std::string name = state["name"];
    // These three keep their shipped behaviours because the tests rely on them: the two games are
    // left through their own functions, and the restart state moves on without a trigger.
    if (name == "SlotGameState" || name == "FishGameState" || name == "GoBackLogoState") continue;
    // The braces build an array with one object, [{"type": "PendingState"}], which replaces the
    // whole behaviour list of the state.
    state["behaviours"] = nlohmann::json::array({{{"type", "PendingState"}}});
  }
  return engine::AnimatorController::FromText(graph->dump(), "flow/GameFlow (graph only)");
}

class FlowGraphTest : public FrameworkTest {
 protected:
  FlowGraphTest() {
    // Every type the start-up scene names, so the scene loads whole whatever ran before.
    RegisterEngineUiTypes();
    RegisterContentTypes();
    RegisterInterfaceServiceTypes();
    RegisterBootTypes();
    // The services are shared by the whole process. They are reset here and again in the
    // destructor, so nothing set by one test reaches the next.
    FlowServices::Instance() = FlowServices{};
    scene = engine::SceneData::LoadScene("StartUp");
    // Swaps the graph before the first frame runs. The null check lets the constructor finish when
    // the scene did not load, so that a test's own assertion can report it.
    if (GameFlow::Controller() != nullptr) GameFlow::Controller()->SetController(GraphOnly());
  }
  ~FlowGraphTest() override { FlowServices::Instance() = FlowServices{}; }

  struct Step {
    const char* what;
    std::function<void()> act;
    const char* expected;  // the state after one frame
  };
  // Each step starts in the state the previous one reached, so the first mismatch ends the run.
  // The ASSERT returns only from this helper, not from the calling test. SCOPED_TRACE adds the
  // step's description to the failure message.
  void Run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.act();
      app.Tick();
      ASSERT_EQ(GameFlow::Controller()->CurrentStateName(), step.expected);
    }
  }
  // Returns a function instead of setting the trigger at once. The whole step list is built before
  // the first step runs, so immediate calls would set all the triggers together.
  static std::function<void()> Trigger(int32_t hash) {
    return [hash] { GameFlow::SetTrigger(hash); };
  }
  static std::function<void()> Nothing() {
    return [] {};
  }

  engine::Scene* scene = nullptr;
};

}  // namespace

TEST_F(FlowGraphTest, TheStartUpSceneHoldsThePersistentFlow) {
  ASSERT_NE(scene, nullptr);
  GameFlow* flow = GameFlow::Instance();
  ASSERT_NE(flow, nullptr);
  ASSERT_NE(GameFlow::Controller(), nullptr);
  EXPECT_EQ(flow->gameObject().Name(), "GameFlow");
  // Belonging to the persistent scene is what lets the flow object outlive the unloading of
  // StartUp further down.
  EXPECT_EQ(flow->gameObject().scene(), engine::World::Current().PersistentScene());
  EXPECT_EQ(flow->StateNames().size(), 10u);

  engine::log::Capture capture;
  // Three frames without a trigger also show that the flow waits in its first state and doesn't
  // move on by itself.
  app.RunFrames(3);
  EXPECT_EQ(GameFlow::Controller()->CurrentStateName(), "StartUpState");
  EXPECT_TRUE(capture.Contains("[GameFlow] → StartUpState EnterState(✓) Preload(✓) Execute(✓) "));
  EXPECT_TRUE(capture.Contains("[GameFlow] state StartUpState has no behaviour yet; the flow stops here"));

  // The logo state unloads the start-up scene; the flow goes on.
  engine::SceneData::UnloadScene("StartUp");
  GameFlow::SetTrigger(GameFlow::IsFinished);
  app.Tick();
  EXPECT_EQ(GameFlow::Controller()->CurrentStateName(), "LogoState");
}

TEST_F(FlowGraphTest, TheBootWithADownloadThenTheGamesThenTheRestart) {
  // This frame brings the graph into StartUpState, so the first trigger is set in a state that can
  // use it.
  app.Tick();
  // The same IsFinished trigger drives most steps, and its target depends on the current state.
  // BundleUpdated is not set in this test, so CheckBundleState leads to BundleUpdate.
  Run({
      {"SDK initialised", Trigger(GameFlow::IsFinished), "LogoState"},
      {"logo shown", Trigger(GameFlow::IsFinished), "CheckBundleState"},
      {"download done", Trigger(GameFlow::IsFinished), "BundleUpdate"},
      {"bundle update passes on", Trigger(GameFlow::IsFinished), "LoginState"},
      {"lobby connection open", Trigger(GameFlow::IsFinished), "LobbyState"},
      {"a slot game", Trigger(GameFlow::SlotGame), "SlotGameState"},
      {"the slot game leaves", [] { SlotGameState::BackToLobby(); }, "LobbyState"},
      {"the fish game", Trigger(GameFlow::FishGame), "FishGameState"},
      {"the fish game fires its bus event", [] { FishGameState::GoToLobby(); }, "LobbyState"},
      {"a lost connection", [] { GameFlow::GoBackLogo("關閉所有連結", EnterLobbyState::WithLogin); },
       "GoBackLogoState"},
      {"the restart state passes on by itself", Nothing(), "LogoState"},
      {"logo shown again", Trigger(GameFlow::IsFinished), "CheckBundleState"},
  });
}

TEST_F(FlowGraphTest, TheBootWithoutPackagesSkipsTheDownloadStep) {
  app.Tick();
  Run({
      {"SDK initialised", Trigger(GameFlow::IsFinished), "LogoState"},
      {"logo shown", Trigger(GameFlow::IsFinished), "CheckBundleState"},
      {"no package keys",
       [] {
         // The flag is set before the trigger so that both are in place when the next frame
         // evaluates the graph. The same trigger without the flag goes to BundleUpdate instead of
         // LoginState.
         GameFlow::SetBool(GameFlow::BundleUpdated, true);
         GameFlow::SetTrigger(GameFlow::IsFinished);
       },
       "LoginState"},
      {"lobby connection open", Trigger(GameFlow::IsFinished), "LobbyState"},
  });
}

TEST_F(FlowGraphTest, BackToLogoLeavesEveryState) {
  app.Tick();
  for (const char* state : {"StartUpState", "LogoState", "CheckBundleState", "BundleUpdate", "LoginState", "LobbyState",
                            "SlotGameState", "FishGameState"}) {
    SCOPED_TRACE(state);
    // Play jumps straight to the state, so each round tests its way out without walking the path
    // that normally leads there.
    GameFlow::Controller()->Play(state);
    app.Tick();
    ASSERT_EQ(GameFlow::Controller()->CurrentStateName(), state);
    GameFlow::GoBackLogo("切到後台逾時斷連", EnterLobbyState::WithLogin);
    app.Tick();
    EXPECT_EQ(GameFlow::Controller()->CurrentStateName(), "GoBackLogoState");
    // No trigger is set for this second frame: GoBackLogoState has to pass on to LogoState by
    // itself.
    app.Tick();
    EXPECT_EQ(GameFlow::Controller()->CurrentStateName(), "LogoState");
    // Both flags are static, so one left set by a forced exit from a game would still claim a
    // running game after the restart. They are checked in every round, including those that never
    // entered a game.
    EXPECT_FALSE(SlotGameState::IsInGame);
    EXPECT_FALSE(FishGameState::IsInGame);
  }
}
