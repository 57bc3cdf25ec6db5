/*
 * Carries calls from the lower modules to the connection object, its socket helpers and the
 * lobby's screens. The connection calls look up the current instance again through Socket() or
 * Helpers() and keep no pointer, so a target that does not exist turns a call into a no-op, a
 * false or a log line. AdoptClientSocket puts the connection object in place. SetOnlineLobbyUrl
 * has to run before it, because the template is applied only there. Requests that need an answer
 * are sent only while UseServer() holds.
 */
#include "lobby/service_links.h"

#include <utility>

#include "engine/log.h"
#include "engine/object.h"
#include "lobby/news/ui_scroll_msg.h"
#include "lobby/vip/vip_level_up.h"
#include "net/client_socket.h"
#include "net/helpers/mailbox_socket_helper.h"
#include "net/socket_helper_base.h"
#include "net/socket_helper_collector.h"

namespace {

// The lobby URL template that `--online` asked for; empty: the object template's settings.
std::string& OnlineLobbyUrl() {
  // Built on first use, so the setter works however early it is called.
  static std::string url;
  return url;
}

// May be null, for example before AdoptClientSocket has run; callers test the result before using
// it.
net::ClientSocket* Socket() { return net::ClientSocket::Instance.Get(); }

net::SocketHelperCollector* Helpers() { return net::SocketHelperCollector::Instance.Get(); }

}  // namespace

void SetOnlineLobbyUrl(std::string urlTemplate) { OnlineLobbyUrl() = std::move(urlTemplate); }

const std::string& GetOnlineLobbyUrl() { return OnlineLobbyUrl(); }

// ---- LobbyConnectionLink ---------------------------------------------------------------------

bool LobbyConnectionLink::ClientSocketExists() { return Socket() != nullptr; }

// False means the object carries no ClientSocket, and in that case nothing about it has been
// changed.
bool LobbyConnectionLink::AdoptClientSocket(engine::GameObject& created) {
  net::ClientSocket* socket = created.GetComponent<net::ClientSocket>();
  if (socket == nullptr) return false;
  // The connection has to outlive the scene it was created in.
  engine::DontDestroyOnLoad(&created);
  if (!OnlineLobbyUrl().empty()) {
    // Written before SetInstance and Init, so whatever reads the socket from here on already sees
    // the online settings.
    socket->_useServer = true;
    socket->SetUrl(OnlineLobbyUrl());
    engine::log::Info("[ClientSocket] online: the lobby URL template comes from --online");
  }
  // The instance is set before Init and before the helpers register, so code reached from either
  // can find the connection through it.
  net::ClientSocket::SetInstance(socket);
  socket->Init();
  // The helpers below the object had their first frame before the object was adopted, when no
  // connection was there to register with.
  for (net::SocketHelperBase* helper : created.GetComponentsInChildren<net::SocketHelperBase>(true))
    if (!helper->IsRegisited()) helper->Regisiter();
  return true;
}

void LobbyConnectionLink::ConnectToLobbySocket(std::function<void()> onConnected, std::function<void()> onClosed) {
  net::ClientSocket* socket = Socket();
  if (socket == nullptr) {
    // Neither callback runs in this case, so a caller must not count on onClosed to learn of it.
    engine::log::Error("[ClientSocket] no connection object: the lobby connection cannot open");
    return;
  }
  socket->ConnectToLobbySocket(net::SocketEventCallback::From(std::move(onConnected)),
                               net::SocketEventCallback::From(std::move(onClosed)));
}

// Without a connection object this reads as not leaving.
bool LobbyConnectionLink::IsLeavingLobby() { return Socket() != nullptr && Socket()->GetIsLeaveLobby(); }

void LobbyConnectionLink::LeaveLobby() {
  if (net::ClientSocket* socket = Socket()) socket->LeaveLobby();
}

bool LobbyConnectionLink::UseServer() { return Socket() != nullptr && Socket()->UseServer(); }

bool LobbyConnectionLink::IsFirstLogin() {
  net::SocketHelperCollector* helpers = Helpers();
  // False also covers a missing collector or lobby helper, so it does not prove an earlier login.
  return helpers != nullptr && helpers->LobbyHelper && helpers->LobbyHelper->IsFirstLogin();
}

// True means the request was handed to the helper and onRecord waits for the reply; false means
// onRecord will not be called.
bool LobbyConnectionLink::RequestPlayerInfo(std::function<void()> onRecord) {
  net::ClientSocket* socket = Socket();
  net::SocketHelperCollector* helpers = Helpers();
  // Offline nothing would ever answer.
  if (socket == nullptr || !socket->UseServer() || helpers == nullptr || !helpers->PlayerInfoHelper) return false;
  // The reply's content is not passed on: onRecord only signals that it came.
  helpers->PlayerInfoHelper->Send_GetPlayerInfo(
      net::PlayerSocketHelper::PlayerMeCallback::From([onRecord = std::move(onRecord)](const lbyproto::PlayerMeRes&) {
        if (onRecord) onRecord();
      }));
  return true;
}

void LobbyConnectionLink::MainGameInitState() {
  net::SocketHelperCollector* helpers = Helpers();
  if (helpers != nullptr && helpers->MainGameHelper) helpers->MainGameHelper->InitState();
}

void LobbyConnectionLink::TurnOffHeartBeat() {
  if (net::ClientSocket* socket = Socket()) socket->TurnOffHeartBeat();
}

// ---- LobbyScreensLink ------------------------------------------------------------------------

void LobbyScreensLink::SwitchLevelUpToOverlay() {
  if (LevelUpSwitcher* switcher = LevelUpSwitcher::Instance()) switcher->SwitchToOverlay();
}

void LobbyScreensLink::SwitchLevelUpToCamera() {
  if (LevelUpSwitcher* switcher = LevelUpSwitcher::Instance()) switcher->SwitchToCamera();
}

void LobbyScreensLink::ClearMarqueeList() { UIScrollMsg::ClearMarqueeList(); }

// ---- MailboxInboxLink ------------------------------------------------------------------------

void MailboxInboxLink::RequestCollectList(std::function<void(const std::vector<InboxMessageInfo>&)> answer) {
  net::ClientSocket* socket = Socket();
  net::SocketHelperCollector* helpers = Helpers();
  // The answer is not called when the request cannot be sent, so the caller keeps what it had.
  if (socket == nullptr || !socket->UseServer() || helpers == nullptr || !helpers->MailboxHelper) return;
  helpers->MailboxHelper->Send_GetCollectList(net::MailboxSocketHelper::GetMessageCallback::From(
      [answer = std::move(answer)](const lbyproto::GetMessageRsp& rsp) {
        // Only kind and state are copied out, which keeps the protocol's message type away from
        // InboxSource's users. An empty reply still answers, with an empty list.
        std::vector<InboxMessageInfo> list;
        list.reserve(static_cast<size_t>(rsp.list_size()));
        for (const lbyproto::Message& message : rsp.list())
          list.push_back(InboxMessageInfo{static_cast<int32_t>(message.kind()), static_cast<int32_t>(message.state())});
        if (answer) answer(list);
      }));
}

// ---- MainGameSlotSceneGate -------------------------------------------------------------------

bool MainGameSlotSceneGate::SlotSceneLoadAllowed() {
  net::SocketHelperCollector* helpers = Helpers();
  // A missing collector or helper keeps the gate closed.
  return helpers != nullptr && helpers->MainGameHelper && helpers->MainGameHelper->canLoadScnene;
}

// ---- LobbyNoticesLink ------------------------------------------------------------------------

void LobbyNoticesLink::AddMarqueeMessage(const lbyproto::MarqueeMsg& line) { UIScrollMsg::AddMarqueeMessage(line); }

// A level-up that comes before the popup exists is logged and dropped, not queued for later.
void LobbyNoticesLink::AddLvlUpNotify(const lbyproto::VipLvlUp& lvlUp) {
  if (VIPLevelUp* popup = VIPLevelUp::Instance()) {
    popup->AddLvlUpNotify(lvlUp);
    return;
  }
  engine::log::Warning("[VIPLevelUp] no level-up popup exists yet; the level-up is not shown");
}
