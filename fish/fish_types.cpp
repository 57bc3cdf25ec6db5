#include "fish/fish_types.h"

#include "engine/registry.h"
#include "fish/net/zolv_socket.h"

void RegisterFishTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<ZolvSocket>("ZolvSocket");
}
