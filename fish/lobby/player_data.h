#pragma once
// PlayerData: the fish game's store of the local player's table values (credit, seat, name, hall,
// hall settings, occupants), shared by the room lobby, the connection state machine and the table.
// It lives on the fish game's persistent object, so the room lobby and the table see one store.
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "fish/net/fish_records.h"

/// The local player's table values (one registered instance).
class PlayerData : public engine::Component {
 public:
  /// The registered store, or nullptr.
  static PlayerData* Instance() { return instance_; }

  /// The local player's credit at the table.
  double Credit = 50000;
  /// The local player's seat (1 to 4).
  int32_t SeatId = 1;
  /// The local player's name at the table.
  std::string Name = "Guest";
  /// The currency symbol last shown by the room lobby.
  std::string GoldSymbol;
  /// The chosen hall, 1 to 5 (-1: none chosen).
  int32_t pavilion_id = -1;
  /// The local spawner's formation mode.
  int32_t pavilion_mode = 2;
  /// The hall's bet table from the login answer.
  fish::Nested<fish::RoomInfo> pavilion_setting;
  /// The table's occupants.
  fish::TableData tableData;
  /// A free game or bonus game was resumed; the room lobby clears it when it reacts.
  bool IsFreeLogin = false;

  /// Reads a seat text of an answer: a decimal number from 1 to 4 becomes `SeatId`; anything else
  /// keeps the seat and logs one error line. Returns whether it was taken.
  bool TakeSeat(const fish::Text& seat);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline PlayerData* instance_ = nullptr;
};
