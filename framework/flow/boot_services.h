#pragma once
// What the boot states, the SDK bridge, the restart path and the localisation ask of the
// connection layer and the lobby, which sit above the framework. Each is an interface of a few
// operations; the client's composition root hands the lobby module's implementations in
// (framework/utility/seam.h), and tests hand in fakes.
#include <functional>
#include <string_view>

namespace engine {
class GameObject;
}

namespace Zolv::Varemo::GameFlow {

/// The lobby connection (ClientSocket and its socket helpers) as the boot and restart paths use it.
class LobbyConnection {
 public:
  static constexpr std::string_view kSeamName = "LobbyConnection";
  virtual ~LobbyConnection() = default;

  /// True when the connection object exists (ClientSocket.Instance).
  virtual bool ClientSocketExists() = 0;
  /// Makes the connection component of a freshly created "ClientSocket" object the instance and
  /// initialises it (ClientSocket.SetInstance, Init); false when the object carries none.
  virtual bool AdoptClientSocket(engine::GameObject& created) = 0;
  /// Opens the lobby connection with the bridge's two reactions (ClientSocket.ConnectToLobbySocket);
  /// offline, `onConnected` runs inside the call.
  virtual void ConnectToLobbySocket(std::function<void()> onConnected, std::function<void()> onClosed) = 0;
  /// True while the lobby connection is being left on request (ClientSocket.GetIsLeaveLobby).
  virtual bool IsLeavingLobby() = 0;
  /// Closes the lobby connection for a leave (ClientSocket.LeaveLobby).
  virtual void LeaveLobby() = 0;
  /// False in the connection's offline mode (ClientSocket.UseServer).
  virtual bool UseServer() = 0;
  /// The first-login flag of the last lobby login answer (LobbySocketHelper).
  virtual bool IsFirstLogin() = 0;
  /// Asks the lobby server for the player's record; `onRecord` runs once it has arrived and the
  /// account store holds it (PlayerInfoHelper.Send_GetPlayerInfo). False when no helper can ask.
  virtual bool RequestPlayerInfo(std::function<void()> onRecord) = 0;
  /// The lobby became live: the slot table handshake starts afresh (MainGameHelper.InitState).
  virtual void MainGameInitState() = 0;
  /// Stops the lobby heartbeat and its alive check (ClientSocket.Instance.TurnOffHeartBeat).
  virtual void TurnOffHeartBeat() = 0;
};

/// The lobby's presentation as the game flow reaches it.
class LobbyScreens {
 public:
  static constexpr std::string_view kSeamName = "LobbyScreens";
  virtual ~LobbyScreens() = default;

  /// Points VIP level-ups at the overlay presentation (LevelUpSwitcher.Instance.SwitchToOverlay).
  virtual void SwitchLevelUpToOverlay() = 0;
  /// Points VIP level-ups at the camera presentation (LevelUpSwitcher.Instance.SwitchToCamera).
  virtual void SwitchLevelUpToCamera() = 0;
  /// Empties the lobby marquee (UIScrollMsg.ClearMarqueeList).
  virtual void ClearMarqueeList() = 0;
};

}  // namespace Zolv::Varemo::GameFlow
