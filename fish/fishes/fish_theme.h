#pragma once
// The parts of the fish theme that the fish on paths, the registry, the spawner and the local
// result simulation read: fish types, group formations, the halls' spawn pools and fish-wave
// lists, the offline bet values. They are the records the table's configuration (GameSetting)
// parses from the theme JSON; the fish layer reads them through its table port under these names.
#include "fish/config/game_setting.h"

namespace fishes {

using FishTypeRecord = ::FishModel;
using FormationRecord = ::GroupFormationModel;
using SpawnPoolRecord = ::FishPool;
using HallRecord = ::PavilionModel;
using ThemeRecords = ::FishMachineModel;

}  // namespace fishes
