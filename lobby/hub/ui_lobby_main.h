#pragma once
// The lobby's main panel as the other parts reach it: a redraw request on the typed message
// bus, which the profile panel listens to while it exists.
#include <string_view>

#include "framework/ui/stackable_ui.h"

/// The lobby main panel's static entry points.
class UILobbyMain {
 public:
  UILobbyMain() = delete;

  /// The typed-bus key of the redraw request (no arguments).
  static constexpr std::string_view UpdateMainUI = "UILM_UpdateUI";

  /// Asks the profile panel, if one listens, to redraw the player's data from the account store.
  static void UpdateLobbyMainUI();
};

/// Open data of the profile panel.
class UILobbyMainData : public StackableInfoBase {
 public:
  /// Whether the player may edit the nickname.
  bool CanEditName = false;
};
