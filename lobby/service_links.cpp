#include "lobby/service_links.h"

#include <utility>

#include "engine/log.h"
#include "engine/object.h"
#include "framework/flow/boot_services.h"
#include "framework/flow/boot_states.h"
#include "lobby/news/ui_scroll_msg.h"
#include "lobby/vip/vip_level_up.h"
#include "net/client_socket.h"
#include "net/seams.h"
#include "net/socket_helper_base.h"
#include "net/socket_helper_collector.h"

namespace {

// The lobby URL template that `--online` asked for; empty: the object template's settings.
std::string& OnlineLobbyUrl() {
  static std::string url;
  return url;
}

net::ClientSocket* Socket() { return net::ClientSocket::Instance.Get(); }

net::SocketHelperCollector* Helpers() { return net::SocketHelperCollector::Instance.Get(); }

}  // namespace

void SetOnlineLobbyUrl(std::string urlTemplate) { OnlineLobbyUrl() = std::move(urlTemplate); }

const std::string& GetOnlineLobbyUrl() { return OnlineLobbyUrl(); }

void InstallLobbyServiceLinks() {
  namespace flow = Zolv::Varemo::GameFlow;
  flow::BootServices& boot = flow::BootServices::Instance();

  boot.clientSocketExists = [] { return Socket() != nullptr; };
  boot.adoptClientSocket = [](engine::GameObject& created) {
    net::ClientSocket* socket = created.GetComponent<net::ClientSocket>();
    if (socket == nullptr) return false;
    engine::DontDestroyOnLoad(&created);
    if (!OnlineLobbyUrl().empty()) {
      socket->_useServer = true;
      socket->SetUrl(OnlineLobbyUrl());
      engine::log::Info("[ClientSocket] online: the lobby URL template comes from --online");
    }
    net::ClientSocket::SetInstance(socket);
    socket->Init();
    // The helpers below the object had their first frame before the object was adopted, when no
    // connection was there to register with.
    for (net::SocketHelperBase* helper : created.GetComponentsInChildren<net::SocketHelperBase>(true))
      if (!helper->IsRegisited()) helper->Regisiter();
    return true;
  };
  boot.connectToLobbySocket = [](std::function<void()> onConnected, std::function<void()> onClosed) {
    net::ClientSocket* socket = Socket();
    if (socket == nullptr) {
      engine::log::Error("[ClientSocket] no connection object: the lobby connection cannot open");
      return;
    }
    socket->ConnectToLobbySocket(net::SocketEventCallback::From(std::move(onConnected)),
                                 net::SocketEventCallback::From(std::move(onClosed)));
  };
  boot.isLeavingLobby = [] { return Socket() != nullptr && Socket()->GetIsLeaveLobby(); };
  boot.leaveLobby = [] {
    if (net::ClientSocket* socket = Socket()) socket->LeaveLobby();
  };
  boot.useServer = [] { return Socket() != nullptr && Socket()->UseServer(); };
  boot.isFirstLogin = [] {
    net::SocketHelperCollector* helpers = Helpers();
    return helpers != nullptr && helpers->LobbyHelper && helpers->LobbyHelper->IsFirstLogin();
  };
  boot.requestPlayerInfo = [](std::function<void()> onRecord) {
    net::ClientSocket* socket = Socket();
    net::SocketHelperCollector* helpers = Helpers();
    // Offline nothing would ever answer.
    if (socket == nullptr || !socket->UseServer() || helpers == nullptr || !helpers->PlayerInfoHelper) return false;
    helpers->PlayerInfoHelper->Send_GetPlayerInfo(
        net::PlayerSocketHelper::PlayerMeCallback::From([onRecord = std::move(onRecord)](const lbyproto::PlayerMeRes&) {
          if (onRecord) onRecord();
        }));
    return true;
  };
  boot.mainGameInitState = [] {
    net::SocketHelperCollector* helpers = Helpers();
    if (helpers != nullptr && helpers->MainGameHelper) helpers->MainGameHelper->InitState();
  };

  net::NetServices& services = net::NetServices::Instance();
  services.isInLobby = [] { return flow::LobbyState::IsInLobby; };
  services.addMarqueeMessage = [](const lbyproto::MarqueeMsg& msg) { UIScrollMsg::AddMarqueeMessage(msg); };
  services.addLvlUpNotify = [](const lbyproto::VipLvlUp& lvlUp) {
    if (VIPLevelUp* popup = VIPLevelUp::Instance()) {
      popup->AddLvlUpNotify(lvlUp);
      return;
    }
    engine::log::Warning("[VIPLevelUp] no level-up popup exists yet; the level-up is not shown");
  };
}
