// The result chain in a scene, by name from scene data, with machine 112's shipped configuration
// and layout templates: a winning free-game result runs the win displays and the free game, the
// free game pushes and pops its mode, and the round ends with "SettlementFinish" on the flow.
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "framework/events/trigger_manager.h"
#include "framework/framework_types.h"
#include "slot/engine/components/process_components.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_utility.h"
#include "slot/slot_types.h"

TEST(ProcessScene, AFreeGameResultRunsTheMachinesLayoutsToTheRoundsEnd) {
  engine::ManualClock clock;
  engine::Application app{&clock};
  engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
  RegisterFrameworkTypes();
  RegisterSlotBasics();
  GameModeStack::Clear();
  GameModeStack::AddGameState(CurrentSlotGameType::InMG);
  SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(112)));
  engine::SceneData::AddDocument("Tests/SlotChainScene", R"({"objects": [{"name": "SlotScene", "id": "flow",
      "components": [{"type": "Animator"}], "children": [
      {"name": "LayoutRoot", "id": "root"},
      {"name": "InnerRoot", "id": "inner"},
      {"name": "Process", "components": [{"type": "SlotProcessManager",
        "fields": {"_root": {"ref": "root"}, "_innerCanvasItemRoot": {"ref": "inner"}, "flow": {"ref": "flow", "component": "Animator"}}}]}]}]})");
  engine::GameObject* root = engine::Instantiate(engine::TemplateRef("Tests/SlotChainScene"));
  ASSERT_NE(root, nullptr);
  app.RunFrames(1);
  SlotProcessManager* chain = SlotProcessManager::Instance();
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->ProcessCount(), 5);
  auto* flowObject = engine::Find("SlotScene");
  ASSERT_NE(flowObject, nullptr);
  auto* flow = flowObject->GetComponent<engine::Animator>();
  flow->SetController(engine::AnimatorController::FromText(
      R"({"parameters": [{"name": "SettlementFinish", "kind": "trigger"}, {"name": "AutoSpin", "kind": "bool"}], "states": [{"name": "Idle"}]})",
      "slot flow"));

  engine::log::Capture log;
  auto result = std::make_shared<BetResultData>();
  result->ProcessFlag = 3;
  chain->OnGetResult(result);
  app.RunFrames(80, 0.05);  // 4 s: both win displays done (0.5 s, then 0.5 s + 1 s), the free game from 3 s
  EXPECT_TRUE(log.Contains("LowPay Object Execute"));
  EXPECT_TRUE(log.Contains("HighPay Object Execute"));
  EXPECT_TRUE(log.Contains("FG Object Execute"));
  EXPECT_EQ(GameModeStack::GetGameState(), CurrentSlotGameType::InFG);
  EXPECT_NE(engine::Find("HighPayLayout"), nullptr);
  EXPECT_FALSE(flow->GetBool("SettlementFinish"));
  app.RunFrames(60, 0.05);
  EXPECT_TRUE(flow->GetBool("SettlementFinish"));
  EXPECT_TRUE(log.Contains(">>>SettlementFinish"));
  EXPECT_EQ(GameModeStack::States(), (std::vector<CurrentSlotGameType>{CurrentSlotGameType::InMG}));
  EXPECT_EQ(engine::Find("FreeGameLayout"), nullptr) << "the free game destroyed itself";

  engine::Destroy(root);
  app.RunFrames(1);
  EXPECT_EQ(SlotProcessManager::Instance(), nullptr);
  SlotUtility::ClearCurrentSlotConfig();
  GameModeStack::Clear();
}
