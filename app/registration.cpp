#include "app/registration.h"

#include "engine/physics2d.h"
#include "engine/registry.h"
#include "fish/fish_types.h"
#include "framework/assets/content_types.h"
#include "framework/flow/boot_types.h"
#include "framework/ui/component_types.h"
#include "framework/ui/ui_service_types.h"
#include "lobby/lobby_types.h"
#include "net/net_types.h"
#include "slot/slot_types.h"

namespace varemo {

void RegisterAllTypes() {
  // The engine's widgets and the framework's whole component library (number widgets, gauges,
  // paging, spawners, input relays, effects, lists) come first: later modules' types name them.
  RegisterComponentLibraryTypes();
  engine::RegisterPhysics2DComponents(engine::ComponentRegistry::Instance());
  RegisterInterfaceServiceTypes();
  RegisterContentTypes();
  RegisterBootTypes();
  RegisterNetTypes();
  RegisterLobbyBasics();
  RegisterSlotBasics();
  RegisterFishTypes();
}

}  // namespace varemo
