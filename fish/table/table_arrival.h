#pragma once
// FishTableArrival: the table scene's marker of a reached table. When the table scene starts it
// logs the hall, the seat and the credit the login handed out; LeaveTable goes back to the room
// lobby (online the state machine moves to BackToLobby first), from the table's leave button or
// the device back key.
#include "engine/object.h"

/// Logs the reached table and leads back to the room lobby.
class FishTableArrival : public engine::Component {
 public:
  /// The room-lobby scene to go back to.
  std::string _lobbySceneName = "Fish_Lobby";
  /// Tables reached in this process.
  static inline int reached = 0;

  /// Back to the room lobby behind the loading screen.
  void LeaveTable();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void Update() override;
};
