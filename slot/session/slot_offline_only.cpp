/*
 * Logs a line and switches its object off in Awake if a client socket exists and uses the server.
 */
#include "slot/session/slot_offline_only.h"

#include "engine/log.h"
#include "net/client_socket.h"

void SlotOfflineOnly::Awake() {
  net::ClientSocket* socket = net::ClientSocket::Instance.Get();
  if (socket == nullptr || !socket->UseServer()) return;
  engine::log::Info("{}: local feature buttons are hidden while playing online", gameObject().Name());
  gameObject().SetActive(false);
}
