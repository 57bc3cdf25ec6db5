/*
 * Puts the connection layer's component types into the engine's registry under text names,
 * together with the operations that can be called on them by name. The socket and the collector
 * stand alone, while each concrete helper names the shared helper base as its parent. The names
 * are plain strings, so renaming a C++ type or method leaves them unchanged and the compiler does
 * not check them against the data that uses them.
 */
#include "net/net_types.h"

#include "engine/registry.h"
#include "net/client_socket.h"
#include "net/socket_helper_collector.h"

void RegisterNetTypes() {
  using namespace net;
  engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
  // Registering a name again replaces its entry with an equal one, so repeated calls are harmless.
  r.Register<ClientSocket>("ClientSocket")
      .Op("Init", &ClientSocket::Init)
      .Op("LeaveGame", &ClientSocket::LeaveGame)
      .Op("LeaveLobby", &ClientSocket::LeaveLobby)
      .Op("CloseAllConnect", &ClientSocket::CloseAllConnect)
      .Op("TurnOffHeartBeat", &ClientSocket::TurnOffHeartBeat)
      .Op("Disconnect", &ClientSocket::Disconnect);
  r.Register<SocketHelperCollector>("SocketHelperCollector");
  // Registered as a base because the class is abstract: ReceivedPairs and GetHelperName are left
  // to the concrete helpers. The entries below refer to it by this exact string.
  r.RegisterBase<SocketHelperBase>("SocketHelperBase")
      .Op("Regisiter", &SocketHelperBase::Regisiter)
      .Op("UnRegisiter", &SocketHelperBase::UnRegisiter);
  r.Register<LobbySocketHelper>("LobbySocketHelper", "SocketHelperBase");
  // The only helper with operations of its own here; the others list just their base.
  r.Register<MainGameSocketHelper>("MainGameSocketHelper", "SocketHelperBase")
      .Op("SendGameInitOver", &MainGameSocketHelper::SendGameInitOver)
      .Op("InitData", &MainGameSocketHelper::InitData)
      .Op("InitState", &MainGameSocketHelper::InitState);
  r.Register<SlotSocketHelper>("SlotSocketHelper", "SocketHelperBase");
  r.Register<MailboxSocketHelper>("MailboxSocketHelper", "SocketHelperBase");
  r.Register<RankSocketHelper>("RankSocketHelper", "SocketHelperBase");
  r.Register<PlayerSocketHelper>("PlayerSocketHelper", "SocketHelperBase");
  r.Register<ShopSocketHelper>("ShopSocketHelper", "SocketHelperBase");
  r.Register<ADSocketHelper>("ADSocketHelper", "SocketHelperBase");
  r.Register<ActivitySocketHelper>("ActivitySocketHelper", "SocketHelperBase");
  r.Register<FreeCoinSocketHelper>("FreeCoinSocketHelper", "SocketHelperBase");
  r.Register<PushSocketHelper>("PushSocketHelper", "SocketHelperBase");
  r.Register<BrandSocketHelper>("BrandSocketHelper", "SocketHelperBase");
}
