#include "framework/ui/component_types.h"

#include "engine/ui/ui_types.h"
#include "engine/ui/widget_types.h"
#include "framework/events/event_sources.h"
#include "framework/framework_types.h"
#include "framework/ui/effect_components.h"
#include "framework/ui/fly_object.h"
#include "framework/ui/gauges.h"
#include "framework/ui/input_relays.h"
#include "framework/ui/lists.h"
#include "framework/ui/number_widgets.h"
#include "framework/ui/paging.h"
#include "framework/ui/spawners.h"

void RegisterComponentLibraryTypes() {
  // The bases (GameTrigger, TriggerListener, the widgets) come first so the library's types
  // can name them as their bases.
  RegisterFrameworkTypes();
  RegisterEngineUiTypes();
  RegisterEngineWidgetTypes();
  RegisterEventSourceTypes();
  RegisterInputRelayTypes();
  RegisterEffectComponentTypes();
  RegisterPagingTypes();
  RegisterListTypes();
  RegisterNumberWidgetTypes();
  RegisterGaugeTypes();
  RegisterSpawnerTypes();
  RegisterFlyObjectTypes();
}
