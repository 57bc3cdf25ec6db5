/*
 * Makes the fish game known by name: event IDs and protocol command words go to the event
 * catalogue, then the component types go to the registry under the texts given here. Methods added
 * with Op can be reached by text too. The fish, config, table, bonus and weapon types are left to
 * the functions called at the end.
 */
#include "fish/fish_types.h"

#include "engine/registry.h"
#include "fish/bonus/bonus_types.h"
#include "fish/bullets/weapon_types.h"
#include "fish/config/config_types.h"
#include "fish/fish_events.h"
#include "fish/fish_global.h"
#include "fish/fish_launch.h"
#include "fish/fishes/fish.h"
#include "fish/lobby/lobby_logic.h"
#include "fish/lobby/player_data.h"
#include "fish/lobby/transfer_gold.h"
#include "fish/net/fish_protocol.h"
#include "fish/net/network.h"
#include "fish/net/zolv_socket.h"
#include "fish/table/table_types.h"
#include "framework/events/event_catalogue.h"

void RegisterFishTypes() {
  event_catalogue::Register(fish_events::kAll);
  event_catalogue::Register(fish::cmd::kAll);
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<ZolvSocket>("ZolvSocket");
  // The text in Op is independent of the C++ name. Renaming a method must leave its text alone, or
  // data that names the operation no longer finds it.
  components.Register<Network>("Network")
      .Op("ChangeGS", &Network::ChangeGS)
      .Op("ChangeLobby", &Network::ChangeLobby)
      .Op("OnAnalysisURL", &Network::OnAnalysisURL);
  components.Register<PlayerData>("PlayerData");
  components.Register<FishGlobalScript>("FishGlobalScript");
  components.Register<LobbyLogic>("LobbyLogic")
      .Op("StartTour", &LobbyLogic::StartTour)
      .Op("BackToCasinoLobby", &LobbyLogic::BackToCasinoLobby)
      .Op("SetModleType", &LobbyLogic::SetModleType);
  components.Register<TransferGold>("TransferGold")
      .Op("OpenTransfer", &TransferGold::OpenTransfer)
      .Op("OnTransferGoldconfirm", &TransferGold::OnTransferGoldconfirm)
      .Op("OnTransferGoldExit", &TransferGold::OnTransferGoldExit)
      .Op("OnReset", &TransferGold::OnReset)
      .Op("OnSendGetWalletData", &TransferGold::OnSendGetWalletData)
      .Op("OnSlider", &TransferGold::OnSlider)
      .Op("OnTransferGoldSuccess", &TransferGold::OnTransferGoldSuccess);
  components.Register<FishEntryShortcut>("FishEntryShortcut");
  components.Register<FishLobbyReturn>("FishLobbyReturn");
  // These helpers register the types of their own areas, so a new component there belongs in its
  // helper.
  RegisterFishesTypes();
  RegisterFishConfigTypes();
  RegisterFishTableTypes();
  RegisterFishBonusTypes();
  RegisterWeaponTypes();
}
