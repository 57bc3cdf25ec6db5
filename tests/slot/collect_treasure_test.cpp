// The treasure counter, created by name from a template the way a slot scene names it: every
// countForLevelUP-th collection on the bus moves its animator a level up; the reset trigger.
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/application.h"
#include "engine/scene_data.h"
#include "framework/events/trigger_manager.h"
#include "framework/framework_types.h"
#include "slot/engine/components/collect_treasure_control.h"
#include "slot/slot_types.h"

// Builds the counter object from a registered scene document, adds an Animator by hand, then
// drives the counter through TriggerManager broadcasts and reads the result from the animator's
// trigger parameters. The type registrations come before Instantiate, since the document names its
// component by a string. One frame runs between the setup and the first broadcast.
TEST(CollectTreasureControl, EveryThirdCollectionLevelsUp) {
  engine::ManualClock clock;
  engine::Application app{&clock};
  RegisterFrameworkTypes();
  RegisterSlotBasics();
  TriggerManager::BindedTriggers().clear();
  auto doc =
      engine::SceneData::AddDocument("Tests/TreasureCounter", R"({"objects": [{"name": "Treasure", "components": [
      {"type": "CollectTreasureControl", "fields": {"countForLevelUP": 3, "upTriggerName": "Up", "resetTriggerName": "Reset"}}]}]})");
  engine::GameObject* object = engine::Instantiate(engine::TemplateRef("Tests/TreasureCounter"));
  ASSERT_NE(object, nullptr);
  auto* counter = object->GetComponent<CollectTreasureControl>();
  ASSERT_NE(counter, nullptr);
  auto* animator = object->AddComponent<engine::Animator>();
  animator->SetController(engine::AnimatorController::FromText(
      R"({"parameters": [{"name": "Up", "kind": "trigger"}, {"name": "Reset", "kind": "trigger"}], "states": [{"name": "Idle"}]})",
      "treasure"));
  app.RunFrames(1);
  std::vector<bool> ups;
  for (int i = 1; i <= 9; ++i) {
    TriggerManager::Broadcast("CollectTreasure", TriggerType::Trigger);
    ups.push_back(animator->GetBool("Up"));
    // The animator has no transition that could use up "Up", so it is cleared by hand; otherwise
    // the trigger set by the third broadcast would still read true at the fourth.
    animator->ResetTrigger("Up");
  }
  EXPECT_EQ(ups, (std::vector<bool>{false, false, true, false, false, true, false, false, true}));
  counter->ResetLevel();
  EXPECT_TRUE(animator->GetBool("Reset"));
  engine::Destroy(object);
  // Gives the destruction a frame to take effect before the bus is checked.
  app.RunFrames(1);
  TriggerManager::Broadcast("CollectTreasure", TriggerType::Trigger);  // unbound: nothing happens
  EXPECT_EQ(TriggerManager::BindedTriggers().count("CollectTreasure"), 0u);
}
