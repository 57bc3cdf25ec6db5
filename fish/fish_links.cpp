/*
 * Reports the fish connection as open only while its socket exists and is open.
 */
#include "fish/fish_links.h"

#include "fish/net/zolv_socket.h"

bool FishConnectionLink::IsFishConnectionOpen() {
  ZolvSocket* socket = ZolvSocket::Instance();
  return socket != nullptr && socket->IsOpen();
}
