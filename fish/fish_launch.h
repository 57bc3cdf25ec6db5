#pragma once
// The way into the fish game without the casino lobby's fish tile: once the casino lobby is open,
// the flow enters the fish state and the room lobby is loaded beside the casino lobby, as the
// tile's launch does; optionally a hall is then picked (online once the fish connection is open).
#include <cstdint>

#include "engine/object.h"

namespace fish {

/// Moves the flow into the fish state and loads the room lobby ("Fish_Lobby") additively.
void EnterFishGame();
/// Enters the fish game as soon as the casino lobby has opened; with `hall` 1 to 5 that hall is
/// picked once the room lobby can log in (0: none). The executable's --fish option.
void EnterFishGameWhenLobbyOpens(int32_t hall);

/// Returns the flow to the casino lobby ("BACKTOLOBBY"). When the casino lobby's scene is still
/// loaded (the room lobby was loaded beside it) the room lobby's scene `roomLobby` is unloaded;
/// after a table the casino lobby's scene is loaded again behind the loading screen first, and
/// the flow returns once it is active.
void ReturnToCasinoLobby(engine::Scene* roomLobby);

/// Loads the interface services' scene ("UIServices": event system, dialogs, language) beside
/// the current scenes unless it is loaded: a scene loaded on its own after a table brings them
/// back so that the player's clicks reach it.
void BringInterfaceServices();

}  // namespace fish

/// Waits for the casino lobby's scene to be loaded again, then returns the flow to it.
class FishLobbyReturn : public engine::Component {
 protected:
  void Update() override;
};

/// The waiting side of EnterFishGameWhenLobbyOpens (a persistent object of its own).
class FishEntryShortcut : public engine::Component {
 public:
  /// The hall to pick (0: none).
  int32_t hall = 0;

 protected:
  void Update() override;

 private:
  int step_ = 0;
  int frames_ = 0;
};
