/*
 * Moves the player between the casino lobby and the fish game. EnterFishGame changes the flow
 * state and loads the room lobby beside the casino lobby; ReturnToCasinoLobby goes back, at once
 * if that lobby is still loaded or through a FishLobbyReturn that waits for it. Both waiting
 * components sit on persistent objects of their own, poll in Update and destroy themselves when
 * done.
 */
#include "fish/fish_launch.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/scene_data.h"
#include "engine/world.h"
#include "fish/fish_events.h"
#include "fish/lobby/lobby_logic.h"
#include "fish/net/network.h"
#include "fish/net/zolv_socket.h"
#include "framework/assets/assets_manager.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/game_states.h"
#include "framework/flow/loading_control.h"
#include "framework/flow/scene_loading.h"

namespace fish {

void EnterFishGame() {
  engine::log::Info("[FishGame] entering the fish game: the room lobby loads");
  Zolv::Varemo::GameFlow::LobbyState::GoToFishGame();
  // Additive loading leaves the "Lobby" scene in place, which is what later lets
  // ReturnToCasinoLobby take its short way.
  AssetsManager::Packages().LoadSceneAsync("Fish_Lobby", engine::LoadSceneMode::Additive);
}

void EnterFishGameWhenLobbyOpens(int32_t hall) {
  engine::GameObject* object = engine::GameObject::Create("FishEntryShortcut");
  engine::DontDestroyOnLoad(object);
  object->AddComponent<FishEntryShortcut>()->hall = hall;
}

void ReturnToCasinoLobby(engine::Scene* roomLobby) {
  engine::World& world = engine::World::Current();
  if (world.FindScene("Lobby") != nullptr) {
    FishGameState::GoToLobby();
    if (roomLobby != nullptr) engine::SceneData::UnloadScene(roomLobby);
    return;
  }
  // The waiter is created and made persistent before the scene change is requested, so that it
  // outlives the current scene.
  engine::GameObject* object = engine::GameObject::Create("FishLobbyReturn");
  engine::DontDestroyOnLoad(object);
  object->AddComponent<FishLobbyReturn>();
  TriggerManager::Broadcast(framework_events::kChangeGameScene, TriggerType::Trigger, "Lobby", engine::Boxed(true));
}

void BringInterfaceServices() {
  static const std::string kServices = "UIServices";
  const std::vector<std::string>& recorded = LoadSceneHelper::RecordedSceneNames();
  // Either sign is enough to skip the load; a second copy would double the services.
  if (engine::World::Current().FindScene(kServices) != nullptr ||
      std::find(recorded.begin(), recorded.end(), kServices) != recorded.end())
    return;
  LoadSceneHelper::LoadAdditiveScene(kServices);
}

}  // namespace fish

void FishLobbyReturn::Update() {
  // Both must hold: the loading screen has finished and the lobby scene exists.
  if (!LoadingControl::IsDone || engine::World::Current().FindScene("Lobby") == nullptr) return;
  fish::BringInterfaceServices();
  FishGameState::GoToLobby();
  engine::Destroy(&gameObject());
}

void FishEntryShortcut::Update() {
  using Zolv::Varemo::GameFlow::LobbyState;
  switch (step_) {
    case 0:  // the casino lobby is open
      if (!LobbyState::IsInLobby || engine::World::Current().FindScene("Lobby") == nullptr) return;
      fish::EnterFishGame();
      step_ = 1;
      return;
    case 1: {  // the room lobby is up (and, online, its connection is open)
      if (engine::FindObjectOfType<LobbyLogic>() == nullptr) return;
      // Without a hall to pick, the work ends here and the object goes.
      if (hall <= 0) break;
      if (Network::Online()) {
        ZolvSocket* socket = ZolvSocket::Instance();
        // Stays in this step and asks again next frame until the connection is open.
        if (socket == nullptr || !socket->IsOpen()) return;
      } else if (++frames_ < 2) {
        return;  // the room lobby starts first
      }
      engine::log::Info("[FishGame] picking hall {}", hall);
      TriggerManager::Broadcast(fish_events::kSelectRoom, TriggerType::Trigger, std::to_string(hall));
      break;
    }
    default: return;
  }
  // Step 2 falls into the default case, so a further Update before the object is gone cannot pick
  // the hall twice.
  step_ = 2;
  engine::Destroy(&gameObject());
}
