#pragma once
// The services the game flow calls but does not own: the SDK bridge's login state, the lobby
// heartbeat, the panel scene cache, the account store, the badge tree, the marquee and the
// build's layout mode. Each is a hook that the owning service installs when it is created; an
// unset hook is skipped, so the flow runs with whatever services exist.
#include <functional>

#include "framework/native/enter_lobby_state.h"

namespace Zolv::Varemo::GameFlow {

/// Hooks into the services that the restart path and the flow object use.
struct FlowServices {
  /// Sets the bridge's login state for the next login (NativeBridge.Instance.CurrentLoginState).
  std::function<void(EnterLobbyState)> setLoginState;
  /// Stops the lobby heartbeat and its alive check (ClientSocket.Instance.TurnOffHeartBeat).
  std::function<void()> turnOffHeartBeat;
  /// Unloads the preloaded lobby panel scenes (StackableUISystem.UnloadCachedScenes).
  std::function<void()> unloadCachedScenes;
  /// Clears the account store's login-progress flags (PlayerAccountData.InitPlayerDataGetState).
  std::function<void()> initPlayerDataGetState;
  /// Clears the mailbox badge tree (HintNodeSystem.Instance.ClearTree).
  std::function<void()> clearHintTree;
  /// Empties the lobby marquee (UIScrollMsg.ClearMarqueeList).
  std::function<void()> clearMarqueeList;
  /// True when the build's layout mode is ReleasedVersion (SystemSetting.DebugMode); the flow
  /// object switches logging off then, on otherwise. Unset: logging is left as it is.
  std::function<bool()> isReleasedVersion;

  /// The process-wide hooks.
  static FlowServices& Instance() {
    static FlowServices services;
    return services;
  }
};

}  // namespace Zolv::Varemo::GameFlow
