#pragma once
// The services of the connection layer and the lobby that the boot states and the SDK bridge
// call. The framework sits below both, so each is a hook that the owning module installs at
// start (lobby/lobby_types.h does it for the connection and the lobby); tests install doubles.
// An unset hook is skipped with the fallback named on it, so the boot runs with whatever
// services exist.
#include <functional>

namespace engine {
class GameObject;
}

namespace Zolv::Varemo::GameFlow {

/// Hooks into the connection (ClientSocket, the socket helpers) and the lobby.
struct BootServices {
  // ---- the connection ----

  /// True when the connection object exists (ClientSocket.Instance). Unset: false.
  std::function<bool()> clientSocketExists;
  /// Makes the connection component of a freshly created "ClientSocket" object the instance and
  /// initialises it (ClientSocket.SetInstance, Init); false when the object carries none.
  /// Unset: false.
  std::function<bool(engine::GameObject& created)> adoptClientSocket;
  /// Opens the lobby connection with the bridge's two reactions (ClientSocket.ConnectToLobbySocket);
  /// offline, `onConnected` runs inside the call. Unset: an error line and nothing opens.
  std::function<void(std::function<void()> onConnected, std::function<void()> onClosed)> connectToLobbySocket;
  /// True while the lobby connection is being left on request (ClientSocket.GetIsLeaveLobby). Unset: false.
  std::function<bool()> isLeavingLobby;
  /// Closes the lobby connection for a leave (ClientSocket.LeaveLobby). Unset: nothing.
  std::function<void()> leaveLobby;
  /// False in the connection's offline mode (ClientSocket.UseServer). Unset: false.
  std::function<bool()> useServer;
  /// The first-login flag of the last lobby login answer (LobbySocketHelper). Unset: false.
  std::function<bool()> isFirstLogin;
  /// Asks the lobby server for the player's record; `onRecord` runs once it has arrived and the
  /// account store holds it (PlayerInfoHelper.Send_GetPlayerInfo). False when no helper can ask.
  /// Unset: false.
  std::function<bool(std::function<void()> onRecord)> requestPlayerInfo;
  /// The lobby became live: the slot table handshake starts afresh (MainGameHelper.InitState),
  /// when the socket helpers exist. Unset: nothing.
  std::function<void()> mainGameInitState;

  // ---- the lobby ----

  /// Points VIP level-ups at the overlay presentation (LevelUpSwitcher.Instance.SwitchToOverlay). Unset: nothing.
  std::function<void()> switchLevelUpToOverlay;
  /// Points VIP level-ups at the camera presentation (LevelUpSwitcher.Instance.SwitchToCamera). Unset: nothing.
  std::function<void()> switchLevelUpToCamera;

  /// The process-wide hooks.
  static BootServices& Instance() {
    static BootServices services;
    return services;
  }
};

}  // namespace Zolv::Varemo::GameFlow
