#pragma once
// The spawn records: a decided fish group ("8FishData"), its fish, and the registry's queued copy.
#include <cstdint>
#include <string>
#include <vector>

/// One fish of a spawn record.
struct FishModelData {
  int32_t TypeID = 0;
  /// The fish type's odds as decimal texts; element 0 is the base odds.
  std::vector<std::string> Odds;
  bool IsAnnounce = false;
  /// A positive decimal integer unique among live fish; empty or blank leaves the slot empty.
  std::string FishID;
};

/// The parameter object of "8FishData": one decided group.
struct FishData {
  int32_t GroupID = 0;
  int32_t PathID = 0;
  int32_t ServerTime = 0;
  int64_t PathStartTime = 0;
  int64_t PathEndTime = 0;
  int32_t LifeTime = 0;
  std::string Platformid, GameID, Currency, RoomID;
  std::vector<FishModelData> Fishmodeldata;
  bool IsSpawnd = false;
  std::string SpawnPoolName;
};

/// A group waiting in the registry for its start time.
struct Group_info {
  int32_t GroupID = 0;
  std::vector<FishModelData> FishModelData;
  int32_t PathID = 0;
  int64_t PathStartTime = 0;
  int64_t PathEndTime = 0;
  bool IsSpawnd = false;
  std::string SpawnPoolName;
};
