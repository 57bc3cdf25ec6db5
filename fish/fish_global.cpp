/*
 * Lets one FishGlobalScript survive scene changes: the first to wake registers itself in the
 * static handle, and later copies remove their whole object.
 */
#include "fish/fish_global.h"

#include "engine/log.h"
#include "fish/fish_events.h"
#include "framework/events/trigger_manager.h"

void FishGlobalScript::Awake() {
  // The handle gives null once the kept object is gone, so a later entry into the game can install
  // a new keeper.
  if (FishGlobalScript* live = instance_.Get(); live != nullptr && live != this) {
    // Its other components must not wake: the state machine and the connection are the kept ones.
    gameObject().SetActive(false);
    engine::Destroy(&gameObject());
    return;
  }
  instance_ = this;
  engine::DontDestroyOnLoad(&gameObject());
  // Connected after the duplicate check, so a discarded copy never listens.
  destroy_ = TriggerManager::Connect(fish_events::kDestory_F4_GlobalScript,
                                     TriggerCallBack::From([this](const std::string&, const engine::Boxed&) {
                                       engine::log::Info("[FishGlobalScript] the fish game's persistent object goes");
                                       destroy_.Reset();
                                       engine::Destroy(&gameObject());
                                     }),
                                     {});
}
