/*
 * Marks the arrival at a table and provides the way back to the lobby. Start only counts and logs,
 * while Update turns the back key into LeaveTable. Leaving is handed to the running GameLogic if
 * there is one, and otherwise done here by broadcasting the loading screen and then the scene
 * change.
 */
#include "fish/table/table_arrival.h"

#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/ui/input.h"
#include "fish/lobby/player_data.h"
#include "fish/net/network.h"
#include "fish/table/game_logic.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_manager.h"

void FishTableArrival::ReadFields(engine::Fields& fields) { fields.Read("_lobbySceneName", _lobbySceneName); }

void FishTableArrival::Start() {
  // Counted before the data check, so an arrival without player data counts too.
  ++reached;
  const PlayerData* data = PlayerData::Instance();
  if (data == nullptr) {
    engine::log::Error("[FishTable] table reached without the player's table values");
    return;
  }
  engine::log::Info("[FishTable] table reached: hall {}, seat {}, credit {} ({})", data->pavilion_id, data->SeatId,
                    engine::Format(data->Credit, "N2"), Network::Online() ? "online" : "offline");
}

void FishTableArrival::Update() {
  // The device back key leaves the table as its leave button does.
  if (engine::ui::Input::GetKeyDown(engine::ui::KeyCode::Escape)) LeaveTable();
}

void FishTableArrival::LeaveTable() {
  // ExitGame takes over the whole departure, so the steps below run only when no table logic
  // exists.
  if (GameLogic* table = GameLogic::GetInstance()) {
    table->ExitGame();
    return;
  }
  engine::log::Info("[FishTable] leaving the table for the room lobby");
  Network* network = Network::Instance();
  if (Network::Online() && network != nullptr) network->SetStatus(Network::NetworkState::BackToLobby);
  const PlayerData* data = PlayerData::Instance();
  TriggerManager::Broadcast(framework_events::kShowLoadingPage, TriggerType::Trigger,
                            std::to_string(data ? data->pavilion_id : 1));
  TriggerManager::Broadcast(framework_events::kChangeGameScene, TriggerType::Trigger, _lobbySceneName,
                            engine::Boxed(true));
}
