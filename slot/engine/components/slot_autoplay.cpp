#include "slot/engine/components/slot_autoplay.h"

#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/connection.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/ui/input_script.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/scene_loading.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/slot_events.h"
#include "slot/ui/slot_game_ui.h"

namespace {

std::string MachineScene(int32_t machine) { return "Slot_" + std::to_string(machine); }

// The bindings of the armed play; they live as long as the process.
struct AutoPlay {
  int32_t machine = 0;
  bool pressing = false;  // a press is on its way: one at a time
  engine::ScopedConnection lobbyLive;
  engine::ScopedConnection ready;
};

AutoPlay& Play() {
  static AutoPlay play;
  return play;
}

// A second after the machine is ready, the next spin. While a feature runs (or waits for the
// player's choice) the press waits until the machine takes a spin again, instead of pressing into
// it and being refused once a second.
void PressSpinSoon() {
  SlotGameManager* session = SlotGameManager::Instance();
  if (!session || Play().pressing) return;
  Play().pressing = true;
  session->StartCoroutine([](SlotGameManager* s) -> engine::Routine {
    // Cleared however the routine ends, also when the machine's scene goes away first.
    struct Pressing {
      ~Pressing() { Play().pressing = false; }
    } pressing;
    co_await engine::WaitForSeconds{1};
    // The bet-level panel the skin opens over the machine is closed as a player closes it: a
    // click on its close button, through the pointer's hit test.
    if (engine::GameObject* panel = engine::Find("UISlotBetLevel"); panel && panel->ActiveInHierarchy()) {
      std::string error;
      if (!engine::ui::InputScript::Run("click-on UISlotBetLevel/Panel/ButtonClose", &error))
        engine::log::Error("[varemo] the bet-level panel could not be closed: {}", error);
      co_await engine::NextFrame{};
      co_await engine::NextFrame{};
    }
    while (!s->TakesSpin()) co_await engine::NextFrame{};
    // The scene's interface presses spin (and stop after its spin time); without one the flow
    // is asked directly and the session stops by itself.
    if (SlotGameUI* ui = SlotGameUI::instance()) ui->OnPressSpin();
    else if (engine::Animator* flow = s->slotGameFlow.Get()) flow->SetTrigger("Spin");
  }(session));
}

void EnterMachine() {
  AutoPlay& play = Play();
  play.lobbyLive.Reset();
  SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(play.machine)));
  Zolv::Varemo::GameFlow::LobbyState::GoToSlotGame();
  engine::log::Info("[varemo] playing machine {} offline", play.machine);
  LoadSceneHelper::LoadAdditiveScene(
      MachineScene(play.machine), {},
      [] {
        Play().ready = TriggerManager::Connect(
            TriggerIDCollection::SlotGameUI::AleardyCanSpin,
            TriggerCallBack::From([](const std::string&, const engine::Boxed&) { PressSpinSoon(); }), {});
        PressSpinSoon();
      },
      [](const std::string& reason) {
        engine::log::Error("[varemo] the machine's scene did not load: {}", reason);
        // There is nothing to play: the run ends with a failure.
        if (engine::Application* app = engine::Application::Current()) app->Quit(2);
      });
}

}  // namespace

bool PlaySlotAfterLobby(int32_t machine) {
  if (!engine::Resources::Exists(SlotGameConfig::AssetPath(machine)) ||
      !engine::Resources::Exists("Scenes/" + MachineScene(machine))) {
    engine::log::Error("[varemo] machine {} has no configuration or no scene to play", machine);
    return false;
  }
  // A configuration that cannot be read is refused here, with the line that names its file.
  if (SlotGameConfig::Load(SlotGameConfig::AssetPath(machine)) == nullptr) return false;
  AutoPlay& play = Play();
  play.machine = machine;
  play.lobbyLive = TriggerManager::Connect(
      framework_events::kLoadingLobby,
      TriggerCallBack::From([](const std::string&, const engine::Boxed&) { EnterMachine(); }), {});
  return true;
}
