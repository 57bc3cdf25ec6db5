// The game flow: the state protocol and its log text, one routine at a time, the restart path
// and its order, the flow object's start-up, and the two game states.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/object.h"
#include "engine/system_info.h"
#include "fake_links.h"
#include "framework/account/player_account_data.h"
#include "framework/flow/flow_services.h"
#include "framework/flow/game_flow.h"
#include "framework/flow/game_state_base.h"
#include "framework/flow/game_states.h"
#include "framework/native/native_bridge.h"
#include "framework/ui/hint_node.h"
#include "framework_fixture.h"

using Zolv::Varemo::DataStructure::PlayerAccountData;
using Zolv::Varemo::GameFlow::FlowServices;
using Zolv::Varemo::GameFlow::GameFlow;
using Zolv::Varemo::GameFlow::GameStateBase;
using Zolv::Varemo::GameFlow::GoBackLogoState;
using Zolv::Varemo::GameFlow::PendingState;

namespace {

// A state whose preparation only finishes when the test says so; counts its steps.
class TestWaitState : public GameStateBase {
 public:
  // The counters run over all entries of the state, so a second entry raises preloads to 2.
  int preloads = 0, processes = 0, clears = 0;
  // PreloadFinish is left untouched here. The routine then keeps waiting until a test sets it,
  // which holds the state between preparation and work.
  void Preload() override { ++preloads; }
  void Process() override { ++processes; }
  void Clear() override { ++clears; }
};

// A state whose work fails.
class TestThrowState : public GameStateBase {
 public:
  // Preparation is inherited and completes normally, so the routine gets as far as the work before
  // it fails.
  void Process() override { throw std::runtime_error("boom"); }
};

class GameFlowTest : public FrameworkTest {
 protected:
  // The graphs name their behaviours as text, so both test types must be registered before a graph
  // is built. The services and the two in-game flags are static and would otherwise carry over
  // from an earlier test.
  GameFlowTest() {
    engine::BehaviourRegistry::Instance().Register<TestWaitState>("TestWaitState");
    engine::BehaviourRegistry::Instance().Register<TestThrowState>("TestThrowState");
    FlowServices::Instance() = FlowServices{};
    engine::SystemInfo::Reset();
    SlotGameState::IsInGame = false;
    FishGameState::IsInGame = false;
  }
  // Tests install callbacks in the shared services, so they are put back to defaults here.
  ~GameFlowTest() override { FlowServices::Instance() = FlowServices{}; }

  // A flow object playing `graph` (JSON of a state machine) with the given state names.
  engine::Animator* MakeFlow(const std::string& graph, std::vector<std::string> names) {
    // The animator and its controller are in place before GameFlow is added, so the flow can find
    // its state machine as it starts. A second call creates another object and points both members
    // at it; a test that still needs the first flow must keep its own pointer.
    engine::GameObject* object = engine::GameObject::Create("GameFlow");
    animator = object->AddComponent<engine::Animator>();
    animator->SetController(engine::AnimatorController::FromText(graph, "test_graph.json"));
    flow = object->AddComponent<GameFlow>();
    flow->SetStateNames(std::move(names));
    return animator;
  }

  engine::Animator* animator = nullptr;
  GameFlow* flow = nullptr;
};

// GoBackLogoState first, then a pending state; "Again" goes back.
const char* kLogoGraph = R"({
  "parameters": [{"name": "IsFinished", "kind": "trigger"}, {"name": "Again", "kind": "trigger"},
                 {"name": "BackToLogo", "kind": "trigger"}],
  "states": [{"name": "GoBackLogoState", "behaviours": [{"type": "GoBackLogoState"}]},
             {"name": "Next", "behaviours": [{"type": "PendingState"}]}],
  "transitions": [{"from": "GoBackLogoState", "to": "Next", "conditions": [{"parameter": "IsFinished", "mode": "If"}]},
                  {"from": "Next", "to": "GoBackLogoState", "conditions": [{"parameter": "Again", "mode": "If"}]}]
})";

// The full log text of one entry. The trailing space belongs to it: texts of several entries are
// joined directly, so repeating this constant gives the expected result.
const char* kEntry = "[GameFlow] → GoBackLogoState EnterState(✓) Preload(✓) Execute(✓) ";

}  // namespace

// An entry spans two frames. The first enters the state and prepares it, and the second runs the
// work and takes the transition.
TEST_F(GameFlowTest, GoBackLogoStateFinishesInTheFirstCheckAfterEntry) {
  MakeFlow(kLogoGraph, {"GoBackLogoState", "Next"});
  engine::log::Capture capture;
  app.Tick();  // entered: preparation done, the routine waits for its first check
  EXPECT_EQ(animator->CurrentStateName(), "GoBackLogoState");
  EXPECT_FALSE(animator->GetBool(GameFlow::IsFinished));
  EXPECT_FALSE(capture.Contains("Execute"));
  app.Tick();  // the check: work sets "IsFinished", the machine moves on in the same frame
  EXPECT_EQ(animator->CurrentStateName(), "Next");
  EXPECT_EQ(capture.Count(kEntry), 1);
  // The behaviour can still be fetched after the machine has left its state, and it keeps the log
  // text of its last entry.
  auto* state = animator->GetBehaviour<GoBackLogoState>();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->LogText(), kEntry);
  app.Tick();
  EXPECT_TRUE(capture.Contains("[GameFlow] state Next has no behaviour yet; the flow stops here"));
  // Five further frames show that the message about the missing behaviour is written once, not on
  // each frame spent in the state.
  app.RunFrames(5);
  EXPECT_EQ(capture.Count("has no behaviour yet"), 1);
}

TEST_F(GameFlowTest, EnteringAgainLogsTheEarlierEntriesFirst) {
  MakeFlow(kLogoGraph, {"GoBackLogoState", "Next"});
  engine::log::Capture capture;
  // Three frames cover entering the logo state, its work with the move to Next, and the first
  // check in Next.
  app.RunFrames(3);
  animator->SetTrigger("Again");
  app.RunFrames(2);
  EXPECT_EQ(animator->CurrentStateName(), "Next");
  // The second entry logs the kept text of the first followed by its own, which gives the constant
  // twice in a row.
  EXPECT_EQ(capture.Count(std::string(kEntry) + kEntry), 1);

  // Only the entry before the current one is kept: the text stops growing from the third entry.
  for (int round = 0; round < 3; ++round) {
    // Each round takes one frame to go back and one to finish again. After three rounds the state
    // has been entered five times, yet its text still holds two entries.
    animator->SetTrigger("Again");
    app.RunFrames(2);
  }
  EXPECT_EQ(capture.Count(std::string(kEntry) + kEntry + kEntry), 0);
  EXPECT_EQ(animator->GetBehaviour<GoBackLogoState>()->LogText(), std::string(kEntry) + kEntry);
}

TEST_F(GameFlowTest, StateNamesAreLookedUpByHash) {
  // The match sits second in the list and appears twice. Neither its position nor the duplicate
  // changes the name that is found.
  MakeFlow(kLogoGraph, {"Other", "GoBackLogoState", "GoBackLogoState"});  // "Next" is missing
  engine::log::Capture capture;
  app.RunFrames(3);
  EXPECT_EQ(animator->GetBehaviour<GoBackLogoState>()->CurrentStateName, "GoBackLogoState");
  // A state missing from the list runs normally under an empty name.
  EXPECT_EQ(animator->GetBehaviour<PendingState>()->CurrentStateName, "");
  // The two spaces after the arrow are where the empty name stands.
  EXPECT_TRUE(capture.Contains("[GameFlow] →  EnterState(✓) Preload(✓) Execute(✓) "));
}

TEST_F(GameFlowTest, AStateLeftBeforeItsPreparationEndsNeverRunsItsWork) {
  MakeFlow(R"({
    "parameters": [{"name": "IsFinished", "kind": "trigger"}, {"name": "BackToLogo", "kind": "trigger"}],
    "states": [{"name": "Wait", "behaviours": [{"type": "TestWaitState"}]},
               {"name": "GoBackLogoState", "behaviours": [{"type": "GoBackLogoState"}]}],
    "transitions": [
      {"from": "Any", "to": "GoBackLogoState", "conditions": [{"parameter": "BackToLogo", "mode": "If"}],
       "canTransitionToSelf": false},
      {"from": "GoBackLogoState", "to": "Wait", "conditions": [{"parameter": "IsFinished", "mode": "If"}]}]
  })",
           {"Wait", "GoBackLogoState"});
  // The state machine starts in Wait. Ten frames go by with PreloadFinish unset, so there is one
  // preparation and no work.
  app.RunFrames(10);
  auto* wait = animator->GetBehaviour<TestWaitState>();
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->preloads, 1);
  EXPECT_EQ(wait->processes, 0);  // no time-out: it waits

  // The transition from "Any" reacts to the restart trigger, so the machine can leave Wait even
  // though its routine has not finished.
  GameFlow::GoBackLogo("test", EnterLobbyState::WithLogin);
  app.Tick();
  EXPECT_EQ(animator->CurrentStateName(), "GoBackLogoState");
  EXPECT_EQ(wait->clears, 1);  // leaving always clears
  // The logo state finishes on its own in this frame and its transition leads back to Wait, where
  // preparation starts afresh.
  app.Tick();
  EXPECT_EQ(animator->CurrentStateName(), "Wait");
  EXPECT_EQ(wait->preloads, 2);

  // Wait has now been entered twice, but the work runs once: the routine of the abandoned first
  // entry adds nothing when the flag is set.
  wait->PreloadFinish = true;
  app.Tick();
  EXPECT_EQ(wait->processes, 1);
  EXPECT_FALSE(flow->CurrentStateRoutine().Running());
}

TEST_F(GameFlowTest, AnErrorInTheWorkEndsTheRoutineAndTheMachineStays) {
  MakeFlow(R"({"parameters": [{"name": "IsFinished", "kind": "trigger"}],
               "states": [{"name": "Boom", "behaviours": [{"type": "TestThrowState"}]}]})",
           {"Boom"});
  engine::log::Capture capture;
  // Four frames are more than the two an entry needs, so the work has been reached and has thrown
  // by the time of the checks.
  app.RunFrames(4);
  EXPECT_TRUE(capture.Contains("ended by an error: boom"));
  // The mark for a step is written after it succeeds, so a failed step leaves none in the log.
  EXPECT_FALSE(capture.Contains("Execute(✓)"));
  EXPECT_EQ(animator->CurrentStateName(), "Boom");
}

TEST_F(GameFlowTest, GoBackLogoRunsItsEightStepsInOrder) {
  MakeFlow(kLogoGraph, {"GoBackLogoState", "Next"});
  app.Tick();
  // The framework's own steps act on the bridge, the account store and the badge tree; the
  // heartbeat and the marquee are the connection's and the lobby's, faked here.
  NativeBridge* bridge = engine::GameObject::Create("NativeBridge")->AddComponent<NativeBridge>();
  // Starting from WithLogin makes the change to Switch visible, which appears as "login 2" in the
  // recorded steps.
  bridge->CurrentLoginState = EnterLobbyState::WithLogin;
  // The account data and the badge tree are filled beforehand. Each recorded step can then show
  // whether they have been cleared yet.
  PlayerAccountData::OnGetAccountDataFromSDK("t", 1, "u", "TW", "ip");
  HintNodeSystem::Instance = std::make_shared<HintNodeSystem>();
  HintNodeSystem::Instance->BuildInboxTree();
  std::vector<std::string> steps;
  engine::log::Capture capture;
  const std::string banner = "=================回到LOGO畫面=================";
  // Records the caller's step with a snapshot of the state around it. Each suffix is added while
  // its condition holds, so a change of order inside GoBackLogo changes the text even if the same
  // steps all run.
  auto note = [&](const std::string& step) {
    steps.push_back(step + " login " + std::to_string(static_cast<int>(bridge->CurrentLoginState)) +
                    (PlayerAccountData::IsGetDataFromSDK() ? " +account" : "") +
                    (HintNodeSystem::Instance->NodeMapping.empty() ? "" : " +hints") +
                    (capture.Contains(banner) ? " +log" : "") +
                    (animator->GetBool(GameFlow::BackToLogo) ? " +trigger" : ""));
  };
  // The fakes are declared before the scoped registrations. Locals are destroyed in reverse order,
  // so the registrations end while the fakes still exist.
  FakeLobbyConnection connection;
  FakeLobbyScreens lobby;
  seam::Scoped<Zolv::Varemo::GameFlow::LobbyConnection> connectionSet(&connection);
  seam::Scoped<Zolv::Varemo::GameFlow::LobbyScreens> lobbySet(&lobby);
  connection.turnOffHeartBeat = [&] { note("heartbeat"); };
  lobby.clearMarqueeList = [&] { note("marquee"); };

  // No frame runs after this call, so all that is recorded happens inside it. At the heartbeat the
  // log line and the trigger are still missing; by the marquee both are there and the account and
  // badge suffixes are gone.
  GameFlow::GoBackLogo("切換帳號成功", EnterLobbyState::Switch);
  // The login state is set before the heartbeat stops; the account flags and the badge tree
  // are cleared after the trigger and before the marquee.
  EXPECT_EQ(steps, (std::vector<std::string>{"heartbeat login 2 +account +hints", "marquee login 2 +log +trigger"}));
  EXPECT_EQ(capture.Count(banner), 1);
  // The badge tree and the account data are static, so they are cleared by hand and do not reach
  // later tests.
  HintNodeSystem::Instance.reset();
  PlayerAccountData::ResetForTests();
}

TEST_F(GameFlowTest, GoBackLogoTwiceRunsEverythingTwiceAndKeepsTheLastLoginState) {
  MakeFlow(kLogoGraph, {"GoBackLogoState", "Next"});
  NativeBridge* bridge = engine::GameObject::Create("NativeBridge")->AddComponent<NativeBridge>();
  // The starting value differs from both states passed below, so each of the two calls makes a
  // visible change.
  bridge->CurrentLoginState = EnterLobbyState::ReEnterLobbyWithoutLoginSDK;
  int accountResets = 0, marqueeClears = 0;
  FakeLobbyScreens lobby;
  seam::Scoped<Zolv::Varemo::GameFlow::LobbyScreens> lobbySet(&lobby);
  lobby.clearMarqueeList = [&] { ++marqueeClears; };
  engine::log::Capture capture;

  PlayerAccountData::OnGetAccountDataFromSDK("t", 1, "u", "TW", "ip");
  GameFlow::GoBackLogo("切換帳號成功", EnterLobbyState::Switch);
  // Adds 1 if the call has cleared the account data. The data is filled again before the second
  // call, so a total of 2 means that each call did its own reset.
  accountResets += PlayerAccountData::IsGetDataFromSDK() ? 0 : 1;
  EXPECT_EQ(bridge->CurrentLoginState, EnterLobbyState::Switch);
  PlayerAccountData::OnGetAccountDataFromSDK("t", 1, "u", "TW", "ip");
  GameFlow::GoBackLogo("關閉所有連結", EnterLobbyState::WithLogin);
  accountResets += PlayerAccountData::IsGetDataFromSDK() ? 0 : 1;
  EXPECT_EQ(bridge->CurrentLoginState, EnterLobbyState::WithLogin);
  EXPECT_EQ(accountResets, 2);
  EXPECT_EQ(marqueeClears, 2);
  // Only part of the banner is searched for here, without the equals signs; two matches stand for
  // two calls.
  EXPECT_EQ(capture.Count("回到LOGO畫面"), 2);

  // The value is set by hand so that the return to WithLogin can be credited to ReLoginFinish.
  bridge->CurrentLoginState = EnterLobbyState::Switch;
  GameFlow::ReLoginFinish();
  EXPECT_EQ(bridge->CurrentLoginState, EnterLobbyState::WithLogin);
  PlayerAccountData::ResetForTests();
}

TEST_F(GameFlowTest, GoBackLogoWithoutServicesOrFlowStillLogs) {
  // Neither a flow object nor a bridge is created here. The restart must get through without them
  // and leave a message about the absent state machine.
  engine::log::Capture capture;
  GameFlow::GoBackLogo("遊戲斷線", EnterLobbyState::WithLogin);
  EXPECT_TRUE(capture.Contains("=================回到LOGO畫面================="));
  EXPECT_TRUE(capture.Contains("[GameFlow] no flow state machine"));
}

TEST_F(GameFlowTest, TheFlowObjectKeepsTheAppAwakeAndTheFirstOneIsTheInstance) {
  // Running in the background is switched off first, so the true value below has to come from the
  // flow object. No frame has run by then, so it is set on creation.
  engine::SystemInfo::SetRunInBackground(false);
  MakeFlow(kLogoGraph, {});
  EXPECT_TRUE(engine::SystemInfo::RunInBackground());
  EXPECT_EQ(engine::SystemInfo::SleepTimeout(), engine::SystemInfo::kNeverSleep);
  EXPECT_EQ(GameFlow::Instance(), flow);
  EXPECT_EQ(GameFlow::Controller(), animator);
  EXPECT_EQ(flow->AnimatorController(), animator);

  // MakeFlow replaces the member, so the first flow is remembered here for the comparison with
  // Instance.
  GameFlow* first = flow;
  MakeFlow(kLogoGraph, {});  // a second one takes over the controller only
  EXPECT_EQ(GameFlow::Instance(), first);
  // The member now refers to the second object's animator, so this shows that the newest
  // controller is in use while the instance stays the first.
  EXPECT_EQ(GameFlow::Controller(), animator);
}

TEST_F(GameFlowTest, TheFirstFrameSwitchesLoggingByTheLayoutMode) {
  struct Case {
    bool released;
    bool enabledAfter;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.released);
    // Logging starts in the opposite of the expected state. A released version must turn it off
    // and any other must turn it on, so both cases show a real change.
    engine::log::SetEnabled(!c.enabledAfter);
    // The value is copied into the lambda, because the service stays installed after this pass of
    // the loop and must not refer to the loop variable.
    FlowServices::Instance().isReleasedVersion = [released = c.released] { return released; };
    MakeFlow(kLogoGraph, {});
    EXPECT_EQ(engine::log::Enabled(), !c.enabledAfter);  // not at creation: on the first frame
    app.Tick();
    EXPECT_EQ(engine::log::Enabled(), c.enabledAfter);
    // The flow object is removed, and a frame is run to complete that, before the next case
    // creates its own.
    engine::Destroy(&flow->gameObject());
    app.Tick();
  }
}

TEST_F(GameFlowTest, GameStatesMarkTheGameAndReturnToTheLobby) {
  MakeFlow(R"({
    "parameters": [{"name": "IsFinished", "kind": "trigger"}, {"name": "SlotGame", "kind": "trigger"},
                   {"name": "FishGame", "kind": "trigger"}, {"name": "BackToLobby", "kind": "trigger"}],
    "states": [{"name": "LobbyState", "behaviours": [{"type": "PendingState"}]},
               {"name": "SlotGameState", "behaviours": [{"type": "SlotGameState"}]},
               {"name": "FishGameState", "behaviours": [{"type": "FishGameState"}]}],
    "transitions": [
      {"from": "LobbyState", "to": "SlotGameState", "conditions": [{"parameter": "SlotGame", "mode": "If"}]},
      {"from": "LobbyState", "to": "FishGameState", "conditions": [{"parameter": "FishGame", "mode": "If"}]},
      {"from": "SlotGameState", "to": "LobbyState", "conditions": [{"parameter": "BackToLobby", "mode": "If"}]},
      {"from": "FishGameState", "to": "LobbyState", "conditions": [{"parameter": "IsFinished", "mode": "If"}]}]
  })",
           {"LobbyState", "SlotGameState", "FishGameState"});
  app.Tick();
  // The trigger is set between frames and acted on in the next Tick, so each change of state in
  // this test needs its own frame.
  GameFlow::SetTrigger(GameFlow::SlotGame);
  app.Tick();
  EXPECT_EQ(animator->CurrentStateName(), "SlotGameState");
  EXPECT_TRUE(SlotGameState::IsInGame);
  // The slot state leaves through the "BackToLobby" trigger, while the fish state below leaves
  // through "IsFinished", as the graph's transitions show.
  SlotGameState::BackToLobby();
  app.Tick();
  EXPECT_EQ(animator->CurrentStateName(), "LobbyState");
  EXPECT_FALSE(SlotGameState::IsInGame);

  GameFlow::SetTrigger(GameFlow::FishGame);
  app.Tick();
  EXPECT_EQ(animator->CurrentStateName(), "FishGameState");
  EXPECT_TRUE(FishGameState::IsInGame);
  // The fish state listens on the trigger bus while it is active. The binding is stored under an
  // upper-case key, which is the form to look it up by.
  EXPECT_EQ(TriggerManager::BindedTriggers().count("BACKTOLOBBY"), 1u);
  app.RunFrames(3);
  EXPECT_EQ(animator->CurrentStateName(), "FishGameState");  // stays until the fish game fires
  FishGameState::GoToLobby();
  app.Tick();
  EXPECT_EQ(animator->CurrentStateName(), "LobbyState");
  EXPECT_FALSE(FishGameState::IsInGame);
  // Leaving must remove the binding; otherwise entering the fish game again would add another
  // listener.
  EXPECT_EQ(TriggerManager::BindedTriggers().count("BACKTOLOBBY"), 0u);
}
