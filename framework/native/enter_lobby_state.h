#pragma once
// How the next login state logs in; the native bridge keeps the current value
// (NativeBridge::EnterLobbyState names this same type).
#include <cstdint>

/// How the next login runs (values are stable: they select the login road).
enum class EnterLobbyState : int32_t {
  /// Log in through the SDK.
  WithLogin = 0,
  /// Reconnect the lobby with the account data already held.
  ReEnterLobbyWithoutLoginSDK = 1,
  /// Log in with the account that the SDK's switch answer delivered.
  Switch = 2,
};
