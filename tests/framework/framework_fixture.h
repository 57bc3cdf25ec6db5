#pragma once
// A fresh application on a manual clock with the framework's types registered, the trigger bus
// emptied and the assets folder as the resource root: the common ground of the framework tests.
#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "framework/events/trigger_manager.h"
#include "framework/framework_types.h"

class FrameworkTest : public ::testing::Test {
 protected:
  FrameworkTest() {
    RegisterFrameworkTypes();
    TriggerManager::BindedTriggers().clear();
    engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
    engine::log::SetEnabled(true);
  }
  ~FrameworkTest() override {
    engine::Time::timeScale = 1.f;
    engine::log::SetEnabled(true);
  }

  engine::ManualClock clock;
  engine::Application app{&clock};
};
