#include "app/registration.h"

#include "engine/ui/ui_types.h"
#include "framework/assets/content_types.h"
#include "framework/framework_types.h"
#include "framework/ui/ui_service_types.h"

namespace varemo {

void RegisterAllTypes() {
  RegisterEngineUiTypes();
  RegisterFrameworkTypes();
  RegisterInterfaceServiceTypes();
  RegisterContentTypes();
}

void InstallServices() { InstallContentServices(); }

}  // namespace varemo
