#pragma once
// A machine's reel set loaded the way the client loads it: the real registration, the shipped
// configuration and the reel-set template, on the manual clock.
#include <gtest/gtest.h>

#include <memory>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/time.h"
#include "engine/ui/ui_types.h"
#include "framework/framework_types.h"
#include "slot/engine/bet_ladder.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_line_manager.h"
#include "slot/reels/slot_panel_result_check.h"
#include "slot/reels/slot_reel.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/reels/slot_reel_manager.h"
#include "slot/slot_types.h"

namespace reelstest {

/// The registration, the clock and a machine's configuration; Load() instantiates its reel set.
class MachineFixture {
 public:
  explicit MachineFixture(int machine = 111) : app_(&clock_) {
    engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
    RegisterEngineUiTypes();
    RegisterFrameworkTypes();
    RegisterSlotBasics();
    engine::Random::InitState(7);
    GameModeStack::Clear();
    GameModeStack::AddGameState(CurrentSlotGameType::InMG);
    BetLadder::SetGameLevel(0);
    SlotReelControl::timeScale = 1;
    SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(machine)));
  }
  ~MachineFixture() {
    if (root_) engine::Destroy(root_.Get());
    app_.RunFrames(1);
    SlotPanelResultCheck::Reset();
    SlotUtility::ClearCurrentSlotConfig();
    GameModeStack::Clear();
    SlotReelControl::timeScale = 1;
  }
  MachineFixture(const MachineFixture&) = delete;
  MachineFixture& operator=(const MachineFixture&) = delete;

  /// Instantiates the machine's reel set (or `templatePath`) and runs two frames (starts).
  SlotReelControl* Load(const std::string& templatePath = "Prefabs/Slot/Reels_111") {
    engine::GameObject* root = engine::Instantiate(engine::TemplateRef(templatePath));
    if (!root) return nullptr;
    root_ = engine::Handle<engine::GameObject>(root);
    app_.RunFrames(2);
    return root->GetComponent<SlotReelControl>();
  }
  /// Steps frames of 1/60 s.
  void Frames(int n, double dt = 1.0 / 60.0) { app_.RunFrames(n, dt); }
  /// Steps whole seconds at 60 frames a second.
  void Seconds(double s) { app_.RunFrames(static_cast<int>(s * 60.0 + 0.5)); }
  engine::Application& App() { return app_; }
  engine::GameObject* Root() const { return root_.Get(); }

 private:
  engine::ManualClock clock_;
  engine::Application app_;
  engine::Handle<engine::GameObject> root_;
};

}  // namespace reelstest
