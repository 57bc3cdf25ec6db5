/*
 * Fills the engine's registries one module group at a time, from the engine's UI and physics
 * through the framework and net to the lobby, slot and fish games. The client calls it before
 * ComposeClient and before loading the StartUp scene, which can only name registered types.
 */
#include "app/registration.h"

#include "engine/physics2d.h"
#include "engine/registry.h"
#include "engine/ui/ui_types.h"
#include "engine/ui/widget_types.h"
#include "fish/fish_types.h"
#include "framework/assets/content_types.h"
#include "framework/events/event_sources.h"
#include "framework/flow/boot_types.h"
#include "framework/framework_types.h"
#include "framework/ui/effect_components.h"
#include "framework/ui/lists.h"
#include "framework/ui/number_widgets.h"
#include "framework/ui/ui_service_types.h"
#include "lobby/lobby_types.h"
#include "net/net_types.h"
#include "slot/slot_types.h"

namespace varemo {

// A process may run this more than once, as bench_view does when it replaces its lobby client, so
// each call below must tolerate repetition.
void RegisterAllTypes() {
  RegisterEngineUiTypes();
  RegisterEngineWidgetTypes();
  engine::RegisterPhysics2DComponents(engine::ComponentRegistry::Instance());
  RegisterFrameworkTypes();
  RegisterInterfaceServiceTypes();
  RegisterEventSourceTypes();
  RegisterEffectComponentTypes();
  RegisterListTypes();
  RegisterNumberWidgetTypes();  // the lobby tiles' jackpot tickers
  RegisterContentTypes();
  RegisterBootTypes();
  RegisterNetTypes();
  RegisterLobbyBasics();
  RegisterSlotBasics();
  RegisterFishTypes();
}

}  // namespace varemo
