// The slot flow's state behaviours by name from a flow graph: each entry of the reset state
// broadcasts "AleardyCanSpin" once; offline, the result state runs the chain with the local result.
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/application.h"
#include "framework/events/trigger_manager.h"
#include "framework/framework_types.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/slot_types.h"

// Drives a small animator graph whose states carry the slot behaviours by type name, with a
// counting callback on the bus and a fake host behind the chain. Setting "Reset" or "Result" moves
// the graph from whatever state it is in, and entering the state does the work. The chain is not
// handed to the graph, so it must exist, with its demo panel set, before "Result" is raised.
TEST(SlotFlowState, ResetBroadcastsOncePerEntryAndOfflineResultsRunTheChain) {
  engine::ManualClock clock;
  engine::Application app{&clock};
  RegisterFrameworkTypes();
  RegisterSlotBasics();
  TriggerManager::BindedTriggers().clear();
  int canSpin = 0;
  TriggerCallBack counter = TriggerCallBack::From([&](const std::string&, const engine::Boxed&) { ++canSpin; });
  TriggerManager::Bind("AleardyCanSpin", counter, {});

  struct Host : ProcessChainHost {
    void Delay(float, std::function<void()> fn) override { fn(); }
    ProcessLayoutBase* CreateLayout(const std::string&, LayoutParent) override { return nullptr; }
    void SettlementFinish() override { ++settled; }
    int settled = 0;
  } host;
  SlotGameConfig config;
  // One default entry is enough; with an empty process list the chain would never report a
  // settlement.
  config.ProcessSetting.emplace_back();
  SlotProcessManager chain(&config, &host);
  WhellsData panel;
  panel.whell = {1, 2, 3};
  chain.SetDemoData(panel);

  engine::GameObject* object = engine::GameObject::Create("SlotScene");
  auto* flow = object->AddComponent<engine::Animator>();
  flow->SetController(engine::AnimatorController::FromText(R"({
      "parameters": [{"name": "Reset", "kind": "trigger"}, {"name": "Result", "kind": "trigger"}],
      "states": [{"name": "Idle"}, {"name": "ResetState", "behaviours": [{"type": "SlotResetStateHelper"}]},
                 {"name": "ShowResult", "behaviours": [{"type": "SlotProcessHelper"}]}],
      "transitions": [{"from": "Any", "to": "ResetState", "conditions": [{"parameter": "Reset", "mode": "If"}]},
                      {"from": "Any", "to": "ShowResult", "conditions": [{"parameter": "Result", "mode": "If"}]}]})",
                                                           "slot flow"));
  app.RunFrames(2);
  flow->SetTrigger("Reset");
  app.RunFrames(3);
  // Three frames have run since the trigger, so a count of 1 shows that staying in the state does
  // not broadcast again.
  EXPECT_EQ(canSpin, 1);
  flow->SetTrigger("Result");
  app.RunFrames(3);
  EXPECT_EQ(host.settled, 1);
  EXPECT_EQ(chain.GetCurentResult()->Panel, panel.whell);
  // The second entry comes from ShowResult instead of Idle; the "Any" transition covers both.
  flow->SetTrigger("Reset");
  app.RunFrames(3);
  EXPECT_EQ(canSpin, 2);
  // The callback refers to the local canSpin, so it must leave the bus before the test returns.
  TriggerManager::UnBind("AleardyCanSpin", counter, {});
}
