/*
 * Ties text names to the fish table's component classes in the engine's component registry. Each
 * Register call pairs a class with its name, and each chained Op pairs an operation name with a
 * member function. The names are string literals, so renaming a C++ class or method does not
 * change what it is registered as.
 */
#include "fish/table/table_types.h"

#include "engine/registry.h"
#include "fish/table/afk_setting.h"
#include "fish/table/fire_mode_buttons.h"
#include "fish/table/game_logic.h"
#include "fish/table/player_seat.h"
#include "fish/table/table_arrival.h"

void RegisterFishTableTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<FishTableArrival>("FishTableArrival").Op("LeaveTable", &FishTableArrival::LeaveTable);
  components.Register<GameLogic>("GameLogic")
      .Op("ExitGame", &GameLogic::ExitGame)
      .Op("PressFireBullet", &GameLogic::PressFireBullet)
      .Op("ReleaseFireBullet", &GameLogic::ReleaseFireBullet)
      .Op("OpenAFKSetting", &GameLogic::OpenAFKSetting);
  components.Register<FireModeButtons>("FireModeButtons");
  components.Register<AFKSetting>("AFKSetting").Op("Close", &AFKSetting::Close);
  components.Register<PlayerSeat>("PlayerSeat")
      .Op("BetPlus", &PlayerSeat::BetPlus)
      .Op("BetMinus", &PlayerSeat::BetMinus)
      .Op("StartAFK", &PlayerSeat::StartAFK)
      .Op("PressSkillButton", &PlayerSeat::PressSkillButton);
}
