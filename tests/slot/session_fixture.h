#pragma once
// A slot scene's pieces as the shipped client loads them: the client's real registration, the
// shipped assets, machine 111's configuration current, a manual clock; templates are instantiated
// through the engine's template loading.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/registration.h"
#include "engine/application.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_game_config.h"
#include "slot/engine/slot_utility.h"

namespace sessiontest {

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
    varemo::RegisterAllTypes();
    TriggerManager::BindedTriggers().clear();
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
    SlotUtility::isDisconnect = false;
    app = std::make_unique<engine::Application>(&clock);
  }
  ~SessionTest() override {
    app.reset();
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
    TriggerManager::BindedTriggers().clear();
  }

  /// Makes machine `machine`'s shipped configuration current.
  void UseMachine(int machine) {
    auto config = SlotGameConfig::Load(SlotGameConfig::AssetPath(machine));
    ASSERT_NE(config, nullptr);
    SlotUtility::SetCurrentSlotConfig(config);
  }

  /// Instantiates a shipped template as a root of the active scene.
  engine::GameObject* Make(const std::string& path) { return engine::Instantiate(engine::TemplateRef(path)); }

  /// Runs frames for `seconds` of game time.
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60.0) app->Tick(1.0 / 60.0);
  }

  engine::ManualClock clock;
  std::unique_ptr<engine::Application> app;
  engine::log::Capture log;
};

/// The first object named `name` in `root`'s tree (inactive ones included), or null.
inline engine::GameObject* FindIn(engine::GameObject* root, std::string_view name) {
  engine::GameObject* found = nullptr;
  root->ForEachInTree([&](engine::GameObject& o) {
    if (!found && o.Name() == name) found = &o;
  });
  return found;
}

}  // namespace sessiontest
