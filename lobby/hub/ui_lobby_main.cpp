#include "lobby/hub/ui_lobby_main.h"

#include "engine/log.h"
#include "framework/events/message_manager.h"

void UILobbyMain::UpdateLobbyMainUI() {
  try {
    KvetCore::MessageManager::Broadcast<>(UpdateMainUI);
  } catch (const KvetCore::MessageManager::BroadcastException& e) {
    // A key kept without listeners, or listeners of another signature: nobody can redraw.
    engine::log::Warning("[UILobbyMain] {}", e.what());
  }
}
