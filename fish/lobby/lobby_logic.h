#pragma once
// LobbyLogic: the fish-room lobby. It shows the balance (the lobby server's player record online,
// the table credit offline), plays a short tour over the five hall buttons, and on a hall pick
// ("SelectRoom") logs into the hall through the connection state machine and loads the table
// scene once the login has succeeded (online) or at once (offline). A free game announced by the
// server loads the table five seconds after the "ShowWait" box. BackToCasinoLobby drops the fish
// connection and the state machine and returns the flow to the casino lobby.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "fish/fish_events.h"

/// The fish-room lobby (a component of the room-lobby scene).
class LobbyLogic : public engine::Component {
 public:
  /// Seconds between a free-login answer and the table load.
  static constexpr float kFreeLoginDelay = 5.f;

  /// The table scene to load.
  std::string _sceneName = "Fish_Table";
  /// Per hall (1 to 5): the table scene of that hall; an empty or missing entry is `_sceneName`.
  std::vector<std::string> HallSceneNames;
  engine::Handle<engine::ui::Text> GoldNumber, GoldSymbol;
  engine::Handle<engine::ui::Image> CoinIcon;
  /// Hall bet-range texts used offline.
  std::vector<std::string> betList;
  /// The hall buttons' bet-range labels.
  std::vector<engine::Handle<engine::ui::Text>> BetFormvalue = std::vector<engine::Handle<engine::ui::Text>>(3);
  /// Event IDs of the hall-button highlights, by hall.
  std::vector<std::string> TourTriggerID = {fish_events::kRoom_HoverAnimA, fish_events::kRoom_HoverAnimB,
                                            fish_events::kRoom_HoverAnimC, fish_events::kRoom_HoverAnimD,
                                            fish_events::kRoom_HoverAnimE, fish_events::kRoom_HoverAnimF};
  /// Content-package keys to download before the table loads.
  std::vector<std::string> PreloadList;
  /// Shown only for an outside main lobby.
  engine::Handle<engine::GameObject> ExitButton;
  /// The table is to be loaded once the state machine is InGameServer.
  bool ChangeScene = false;
  /// The tour has been stopped by the player.
  bool isTourEnd = false;

  // ---- bus handlers ----
  void StopTour(const std::string& s, const engine::Boxed& o);
  void SelectRoom(const std::string& s, const engine::Boxed& o);
  void OpenBackMainLobby(const std::string& s, const engine::Boxed& o);
  void _7Session(const std::string& s, const engine::Boxed& o);
  void _8Msession(const std::string& s, const engine::Boxed& o);
  void _9IntoLobby(const std::string& s, const engine::Boxed& o);
  void _9BackLobby(const std::string& s, const engine::Boxed& o);
  void _9GetCredit(const std::string& s, const engine::Boxed& o);
  void _timeCheck(const std::string& s, const engine::Boxed& o);
  /// "BetFromValue": object = the five bet-range texts.
  void BetFromValue(const std::string& s, const engine::Boxed& o);

  // ---- operations for scene controls ----
  /// Plays the tour over the hall highlights (again).
  void StartTour();
  /// Leaves the fish game for the casino lobby.
  void BackToCasinoLobby();
  /// Sets the local spawner's formation mode.
  void SetModleType(int32_t mode);

  /// The tour is running.
  bool TourRunning() const { return tour_.Running(); }
  /// A free-login load is pending.
  bool FreeLoginPending() const { return freeLogin_.Running(); }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  engine::Routine Tour();
  engine::Routine FreeLoginWait();
  /// Loads the table: "ShowLoadingPage" with the hall, then "ChangeGameScene".
  void preLoad();
  void ShowBalance(double credit);
  void ShowSymbol(const std::string& symbol);
  void OnPlayerInfo();

  std::vector<engine::ScopedConnection> events_;  // the bus events, while the room lobby lives
  engine::RoutineHandle tour_;
  engine::RoutineHandle freeLogin_;
};
