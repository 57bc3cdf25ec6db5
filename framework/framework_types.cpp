/*
 * Enters the framework's classes in two engine registries under the text names that data uses:
 * components in one, state behaviours in the other. A class added to the framework needs a line
 * here before data can name it, and renaming an entry breaks data that uses the old name.
 */
#include "framework/framework_types.h"

#include "engine/animator.h"
#include "engine/path.h"
#include "engine/registry.h"
#include "framework/events/delay_do.h"
#include "framework/events/delay_do_helper.h"
#include "framework/events/trigger_listener.h"
#include "framework/flow/game_flow.h"
#include "framework/flow/game_state_base.h"
#include "framework/flow/game_states.h"
#include "framework/utility/dont_destroy.h"
#include "framework/utility/singleton.h"

void RegisterFrameworkTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  // An "Animator" entry that is already present is left as it is, so the engine's animator types
  // are not registered over it.
  if (components.Find("Animator") == nullptr) engine::RegisterAnimatorComponents(components);
  engine::RegisterPathComponents(components);

  // Registering a name again replaces its entry with an equal one, so repeated calls are harmless.
  components.Register<GameTrigger>("GameTrigger");
  components.Register<DebugGameTrigger>("DebugGameTrigger", "GameTrigger");
  // Op also exposes the method under a name, so it can be reached by the text "SetFinished".
  components.Register<TriggerListener>("TriggerListener").Op("SetFinished", &TriggerListener::SetFinished);
  components.Register<DelayDoFunc>("DelayDoFunc");
  components.Register<DelayDoHelper>("DelayDoHelper");
  components.Register<DontDestroy>("DontDestroy");
  components.Register<DontDestroyHelper>("DontDestroyHelper");
  components.Register<Zolv::Varemo::Utility::SingletonHost::EventHelper>("Singleton.EventHelper");
  components.Register<Zolv::Varemo::GameFlow::GameFlow>("GameFlow");

  engine::BehaviourRegistry& behaviours = engine::BehaviourRegistry::Instance();
  behaviours.Register<Zolv::Varemo::GameFlow::GoBackLogoState>("GoBackLogoState");
  behaviours.Register<Zolv::Varemo::GameFlow::PendingState>("PendingState");
  behaviours.Register<SlotGameState>("SlotGameState");
  behaviours.Register<FishGameState>("FishGameState");
}
