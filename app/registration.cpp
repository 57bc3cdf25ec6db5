#include "app/registration.h"

#include "framework/framework_types.h"

namespace varemo {

void RegisterAllTypes() {
  RegisterFrameworkTypes();
}

}  // namespace varemo
