#include "net/client_socket.h"

#include <cmath>
#include <utility>

#include "engine/clock.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/system_info.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/game_flow.h"
#include "framework/flow/game_states.h"
#include "framework/ui/dialogs.h"
#include "framework/utility/extensions.h"
#include "framework/utility/seam.h"
#include "heartbeat.pb.h"
#include "login.pb.h"
#include "net/receive_log.h"
#include "net/seams.h"
#include "net/url_text.h"
#include "proto/envelope.h"

namespace net {

using Extension::String::SetColor;
using Zolv::Varemo::DataStructure::PlayerAccountData;

namespace {

std::string Colored(std::string_view text, std::string_view color) {
  return SetColor(std::string(text), std::string(color));
}

std::span<const std::uint8_t> AsBytes(std::string_view bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace

ClientSocket::ClientSocket() = default;

ClientSocket::~ClientSocket() = default;

void ClientSocket::SetInstance(ClientSocket* socket) {
  engine::log::Info(">>>>更新ClientSocket Instance");
  Instance = socket;
}

void ClientSocket::ReadFields(engine::Fields& fields) {
  fields.Read("_url", _url);
  fields.Read("_heartbeatDuration", _heartbeatDuration);
  fields.Read("_disconnectTimes", _disconnectTimes);
  fields.Read("_allowPingOffset", _allowPingOffset);
  fields.Read("_useGameHearbeatCheck", _useGameHearbeatCheck);
  fields.Read("_useServer", _useServer);
  fields.Read("_allowPauseSeconds", _allowPauseSeconds);
}

void ClientSocket::Init() {
  _heartBeatDefault.Clear();
  _heartBeatByteDefault = proto::ProtoSerialize(_heartBeatDefault);

  if (!_closeAllConnect)
    _closeAllConnect = TriggerManager::Connect(kCloseAllConnectEvent,
                                               TriggerCallBack::Bind(this, &ClientSocket::CloseAllConnectEvent), {});

  PingPongInit();
}

// ---- opening -------------------------------------------------------------------------------

void ClientSocket::UpdateTotalURL() {
  engine::log::Info(_url);
  // Each value is percent-encoded, so an account name (or any other value) cannot add, end or
  // break a query parameter of the template.
  const std::vector<std::string> values = {
      PercentEncode(PlayerAccountData::TokenInfo()),
      PercentEncode(std::to_string(PlayerAccountData::UserID())),
      PercentEncode(std::to_string(PlayerAccountData::UserID())),
      PercentEncode(PlayerAccountData::MachineCode()),
      PercentEncode(engine::SystemInfo::RegionName()),
      PercentEncode(PlayerAccountData::IP()),
      PercentEncode(PlayerAccountData::UserAccount()),
  };
  std::string problem;
  _totalUrl = FillTemplate(_url, values, &problem);
  if (!problem.empty()) engine::log::Error("[ClientSocket] lobby URL template: {}", problem);
  engine::log::Info("→ → → TotalURL:");
}

void ClientSocket::StoreCallbacks(const SocketEventCallback& onConnected, const SocketEventCallback& onClosed) {
  if (onConnected) _onConnect = onConnected;
  if (onClosed) _onClose = onClosed;
}

void ClientSocket::ConnectToLobbySocket(const SocketEventCallback& onSocketConnected,
                                        const SocketEventCallback& onSocketClosed) {
  if (!_useServer) {
    if (onSocketConnected) onSocketConnected();
    return;
  }
  UpdateTotalURL();
  StoreCallbacks(onSocketConnected, onSocketClosed);
  OpenConnection(_lobbySocket, _lobbyHooks, _totalUrl);
}

void ClientSocket::ConectToGameSocket(const std::string& gameUrl, const SocketEventCallback& onSocketConnected,
                                      const SocketEventCallback& onSocketClosed) {
  if (!_useServer) {
    if (onSocketConnected) onSocketConnected();
    return;
  }
  StoreCallbacks(onSocketConnected, onSocketClosed);
  OpenConnection(_gameSocket, _gameHooks, gameUrl);
}

void ClientSocket::OpenConnection(std::unique_ptr<Connection>& slot, Hooks& hooks, const std::string& url) {
  engine::log::Info("→ → → 開始連接SOCKET:");
  Retire(slot, hooks);
  slot = std::make_unique<Connection>();
  Connection* c = slot.get();
  hooks = Hooks{};
  hooks.open = c->AddOnOpen([this, c] { OnOpen(c); });
  hooks.binary = c->AddOnBinary([this, c](std::span<const std::uint8_t> bytes) { OnBinaryReceived(c, bytes); });
  hooks.error = c->AddOnError([this, c](const engine::WebSocketError& e) { OnError(c, e); });
  hooks.close = c->AddOnClose([this, c](int code, const std::string& reason) { OnClose(c, code, reason); });
  c->Connect(url);
}

void ClientSocket::Retire(std::unique_ptr<Connection>& slot, Hooks& hooks) {
  if (!slot) return;
  // A connection still held keeps running with its hooks until it ends; a finished one is
  // freed later. Either way it no longer speaks for the current login.
  const engine::WebSocketState state = slot->State();
  if (state == engine::WebSocketState::Idle || state == engine::WebSocketState::Closed) {
    _graveyard.push_back(std::move(slot));
  } else {
    _retired.push_back(Retired{std::move(slot), hooks});
  }
  hooks = Hooks{};
}

void ClientSocket::UnRegisitOnConnect(const SocketEventCallback& callback) {
  if (callback && _onConnect == callback) _onConnect = {};
}

void ClientSocket::UnRegisitOnClose(const SocketEventCallback& callback) {
  if (callback && _onClose == callback) _onClose = {};
}

void ClientSocket::RegisitFrameReceive(const FrameReceiveCallback& listener) { _onFrameReceive.Add(listener); }

void ClientSocket::UnRegisitFrameReceive(const FrameReceiveCallback& listener) { _onFrameReceive.Remove(listener); }

void ClientSocket::RegisitBinaryReceive(const BinaryReceiveCallback& listener) { _onBinaryReceive.Add(listener); }

void ClientSocket::UnRegisitBinaryReceive(const BinaryReceiveCallback& listener) { _onBinaryReceive.Remove(listener); }

// ---- notifications -------------------------------------------------------------------------

void ClientSocket::OnOpen(Connection* connection) {
  if (connection == _lobbySocket.get()) PingPongInit();
  if (connection == _gameSocket.get()) _gameLost = false;
  engine::log::Info("→ → → 連接Socket成功");
  if (_onConnect) {
    SocketEventCallback callback = _onConnect;
    callback();
  }
}

void ClientSocket::OnBinaryReceived(Connection* from, std::span<const std::uint8_t> bytes) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // One decode per frame: the envelope is scanned in place and the payload parsed once into a
  // reused message of its route's type. A frame that arrives while another is being delivered
  // (a listener that polls the network) gets a result of its own.
  proto::DecodedFrame nested;
  proto::DecodedFrame& decoded = _delivering ? nested : _decoded;
  const proto::DecodeStatus status = _decoder.DecodeInto(raw, decoded);
  if (status == proto::DecodeStatus::kBadHead) return;
  // A frame whose envelope parsed is logged by its numbers even when its payload does not parse;
  // such a payload then goes no further (the decoder has written why).
  if (status == proto::DecodeStatus::kBadPayload) {
    if (decoded.mainId() != lbyproto::MAIN_PING)
      ReceiveInfo("[S → → → C] Main:{0} ({1}) , Sub:{2}", decoded.mainId(), proto::MainName(decoded.mainId()),
                  decoded.subId());
    return;
  }

  ReceivedFrame frame;
  frame.mainId = decoded.mainId();
  frame.subId = decoded.subId();
  frame.route = decoded.route;
  frame.payload = decoded.payload.get();
  frame.payloadBytes = decoded.payloadBytes;

  // Pairs without a receiver (a kick, a full server, unassigned numbers) get this line and go
  // on to the listeners, which ignore them.
  if (frame.mainId != lbyproto::MAIN_PING) {
    ReceiveInfo("[S → → → C] Main:{0} ({1}) , Sub:{2}", frame.mainId, proto::MainName(frame.mainId), frame.subId);
  }
  HandleConnectionFrame(from, frame);

  // Marks the reused result as lent out until the outermost delivery ends, even by an exception.
  struct Lending {
    bool& flag;
    bool outer;
    ~Lending() {
      if (outer) flag = false;
    }
  } lending{_delivering, !_delivering};
  _delivering = true;
  _onFrameReceive.Invoke(from, frame);
  if (!_onBinaryReceive.Empty()) InvokeAnyListeners(from, frame);
}

void ClientSocket::HandleConnectionFrame(Connection* from, const ReceivedFrame& frame) {
  if (frame.mainId == lbyproto::MAIN_PING) {
    if (const auto* pong = frame.As<lbyproto::Pong>()) {
      if (InfoLogOn()) engine::log::Info("<PingPong>:" + pong->pong());
      MoveLobbyDeadline();
    }
  } else if (frame.mainId == lbyproto::COMMON && frame.subId == lbyproto::AUTH) {
    // The login answer's result code is field 1 in both of its readings (`LoginRes`, which the
    // lobby helper reads, and `LoginAuthRes`), so the one parsed message serves both.
    if (const auto* login = frame.As<lbyproto::LoginRes>()) {
      ReceiveInfo("[AUTHRES]:  ResCode>{0}", proto::AuthResName(login->rescode()));
    }
  } else if (frame.mainId == lbyproto::CONNECT && frame.subId == lbyproto::CONNECT_CONFIG) {
    const auto* config = frame.As<lbyproto::ConnectConfig>();
    if (config == nullptr) return;
    if (from != nullptr && from == _gameSocket.get()) {
      _gameHeartbeatConfig = std::make_unique<lbyproto::ConnectConfig>(*config);
      UpdateGameDisconnectTime();
    }
    ReceiveInfo("[Connect] ConnectConfig : [心跳間隔秒數]{0}/[未響應次數上限]{1}", config->secheartbeat(),
                config->timeoutmaxcnt());
  } else if (frame.mainId == lbyproto::CONNECT && frame.subId == lbyproto::HEART_BEAT) {
    Send(from, _heartBeatByteDefault);
    if (from != nullptr && from == _gameSocket.get() && _gameHeartbeatConfig) UpdateGameDisconnectTime();
  }
}

void ClientSocket::InvokeAnyListeners(Connection* from, const ReceivedFrame& frame) {
  // Only `Any` listeners need the payload in an `Any` (the socket helpers read the decoded
  // frame); it is built here, for them alone.
  google::protobuf::Any msg;
  msg.set_value(frame.payloadBytes.data(), frame.payloadBytes.size());
  _onBinaryReceive.Invoke(from, frame.mainId, frame.subId, msg);
}

void ClientSocket::OnError(Connection* /*connection*/, const engine::WebSocketError& error) {
  std::string status;
  if (error.HasResponse()) {
    status = fmt::format("》》》》ERROR - Status Code from Server: {0} and Message: {1}", error.httpStatus,
                         error.httpReason);
  }
  // One warning line with the reason: the stage and what failed ("connect: Connection refused",
  // "read: ... not valid utf8"). The WebSocket client never puts the address in them.
  engine::log::Warning("SOCKET ERROR:" + Colored(status, kColorSocketError) + " [ClientSocket] " + error.Describe());
}

void ClientSocket::OnClose(Connection* connection, int /*code*/, const std::string& /*reason*/) {
  const bool current = (connection == _lobbySocket.get() && !_lobbyHooks.abandoned) ||
                       (connection == _gameSocket.get() && !_gameHooks.abandoned);
  if (!current) {
    // A connection of an earlier login or launch (replaced, or closed when all connections were
    // given up; its server answered late): the stored callbacks belong to the current ones.
    engine::log::Info("[ClientSocket] an earlier connection closed; nothing follows from it");
    Unhook(connection);
    return;
  }
  engine::log::Error(Colored("→ → → ClientSocket CLOSE", kColorError));
  Unhook(connection);
  if (_onClose) {
    SocketEventCallback callback = _onClose;
    callback();
  }
}

void ClientSocket::Unhook(Connection* connection) {
  auto unhook = [connection](Hooks& hooks) {
    connection->RemoveOnOpen(hooks.open);
    connection->RemoveOnText(hooks.text);
    connection->RemoveOnError(hooks.error);
    connection->RemoveOnClose(hooks.close);
    hooks.open = hooks.text = hooks.error = hooks.close = 0;
  };
  if (connection == _lobbySocket.get()) {
    unhook(_lobbyHooks);
    return;
  }
  if (connection == _gameSocket.get()) {
    unhook(_gameHooks);
    return;
  }
  for (auto it = _retired.begin(); it != _retired.end(); ++it) {
    if (it->connection.get() == connection) {
      unhook(it->hooks);
      _graveyard.push_back(std::move(it->connection));
      _retired.erase(it);
      return;
    }
  }
}

// ---- sending -------------------------------------------------------------------------------

void ClientSocket::SendOn(Connection* connection, std::string_view bytes, std::string_view missingText) {
  if (!_useServer) return;
  if (connection == nullptr) {
    engine::log::Error(Colored(missingText, kColorError));
    return;
  }
  connection->SendBinary(AsBytes(bytes));
}

void ClientSocket::Send(Connection* connection, std::string_view bytes) { SendOn(connection, bytes, "此Socket未連線"); }

void ClientSocket::Send(std::string_view bytes) { SendOn(_lobbySocket.get(), bytes, "LobbySocket未連線"); }

void ClientSocket::SendToGame(std::string_view bytes) { SendOn(_gameSocket.get(), bytes, "GameSocket未連線"); }

// ---- leaving -------------------------------------------------------------------------------

void ClientSocket::CloseGameConnection() {
  if (!_gameSocket) return;
  _gameHeartbeatConfig.reset();
  _allowGameCheck = false;
  _gameSocket->Close(kCloseNormal);
}

void ClientSocket::CloseLobbyConnection() {
  if (!_lobbySocket) return;
  _isInitHeartBeat = false;
  _lobbySocket->Close(kCloseNormal);
}

void ClientSocket::LeaveGame() {
  _isLeavingLobby = false;
  if (SlotGameState::IsInGame) SlotGameState::BackToLobby();
  CloseGameConnection();
}

void ClientSocket::LeaveLobby() {
  _isLeavingLobby = true;
  CloseLobbyConnection();
}

void ClientSocket::CloseAllConnect() {
  CloseGameConnection();
  _isLeavingLobby = true;
  CloseLobbyConnection();
  // The flow logs in afresh: whatever these connections still report (a close the server
  // answers late) must not act on the next login.
  _gameHooks.abandoned = _lobbyHooks.abandoned = true;
  GoBackLogo("關閉所有連結");
}

void ClientSocket::CloseAllConnectEvent(const std::string& /*parameter*/, const engine::Boxed& /*parameterEx*/) {
  CloseAllConnect();
}

void ClientSocket::TurnOffHeartBeat() { _isInitHeartBeat = false; }

void ClientSocket::Disconnect() {
  if (_lobbySocket) _lobbySocket->Close(kCloseNormal);
}

void ClientSocket::GoBackLogo(const std::string& reason) { Framework().GoBackLogo(reason, EnterLobbyState::WithLogin); }

// ---- lobby heartbeat -----------------------------------------------------------------------

int64_t ClientSocket::Now() { return engine::Clock().WallMillis(); }

int64_t ClientSocket::LobbySpanMillis() const {
  // The span is summed in single precision, then taken in whole milliseconds.
  const float seconds = _allowPingOffset + _heartbeatDuration * static_cast<float>(_disconnectTimes);
  return static_cast<int64_t>(std::llround(static_cast<double>(seconds) * 1000.0));
}

void ClientSocket::MoveLobbyDeadline() { _disconnectTime = Now() + LobbySpanMillis(); }

void ClientSocket::PingPongInit() {
  MoveLobbyDeadline();
  _pingTime = Now();
  _pingPongHead.Clear();
  _pingPongHead.set_mainid(lbyproto::MAIN_PING);
  _pingPongByte = proto::ProtoSerialize(_pingPongHead);
  _isInitHeartBeat = true;
  PingPong();
}

void ClientSocket::PingPong() {
  _pingTime = Now() + static_cast<int64_t>(std::llround(static_cast<double>(_heartbeatDuration) * 1000.0));
  // Offline there is no server to answer: an unsent ping counts as answered, so the offline
  // client never judges its (absent) lobby lost.
  if (!_useServer) MoveLobbyDeadline();
  Send(_lobbySocket.get(), _pingPongByte);
}

bool ClientSocket::IsLobbyAlive() {
  if (!_isInitHeartBeat) {
    engine::log::Warning("尚未初始化大廳心跳");
    return false;
  }
  return Now() < _disconnectTime;
}

void ClientSocket::LobbyAliveCheck() {
  if (!_isInitHeartBeat) return;
  const int64_t now = Now();
  if (now >= _disconnectTime) {
    engine::log::Error("Lobby斷線");
    _isInitHeartBeat = false;
    OpenDisconnectPopUp(kLobbyDisconnectedKey);
  } else if (now >= _pingTime) {
    PingPong();
  }
}

// ---- game alive check ----------------------------------------------------------------------

void ClientSocket::UpdateGameDisconnectTime() {
  if (!_gameHeartbeatConfig || _gameLost) return;
  // The span is taken in unsigned 32-bit arithmetic, as the servers' configuration is defined:
  // a product past 2^32 wraps round.
  const uint32_t span = static_cast<uint32_t>(_gameHeartbeatConfig->secheartbeat()) *
                        static_cast<uint32_t>(_gameHeartbeatConfig->timeoutmaxcnt()) *
                        static_cast<uint32_t>(kMillisPerSecond);
  _disconnectGameTime = Now() + static_cast<int64_t>(span);
  _allowGameCheck = true;
}

void ClientSocket::GameAliveCheck() {
  if (!_allowGameCheck) return;
  if (Now() >= _disconnectGameTime) {
    engine::log::Error("Game斷線");
    _allowGameCheck = false;
    _gameLost = true;
    OpenDisconnectPopUp(kGameDisconnectedKey);
  }
}

void ClientSocket::OpenDisconnectPopUp(std::string_view textKey) {
  engine::Handle<ClientSocket> self(this);
  auto onPress = [self] {
    if (ClientSocket* socket = self.Get()) socket->CloseAllConnect();
  };
  Framework().OpenPopUp(std::string(textKey), std::string(kDisconnectButtonKey), true, onPress);
}

void ClientSocket::Update() {
  _graveyard.clear();
  if (_useGameHearbeatCheck) GameAliveCheck();
  LobbyAliveCheck();
}

// ---- pause and focus -----------------------------------------------------------------------

void ClientSocket::OnApplicationPause(bool paused) {
  if (!paused) return;
  const int64_t now = Now();
  const int64_t allow = static_cast<int64_t>(_allowPauseSeconds) * static_cast<int64_t>(kMillisPerSecond);
  _pauseLimit = allow >= kNeverMillis - now ? kNeverMillis : now + allow;
}

void ClientSocket::OnApplicationFocus(bool focused) {
  if (!focused) return;
  FishConnection* fish = seam::Get<FishConnection>();
  const auto notOpen = [](const std::unique_ptr<Connection>& c) { return !c || !c->IsOpen(); };
  std::string reason;
  if (Now() > _pauseLimit) {
    reason = "切到後台逾時斷連";
  } else if (SlotGameState::IsInGame && notOpen(_gameSocket)) {
    reason = "遊戲斷線";
  } else if (FishGameState::IsInGame && fish != nullptr && !fish->IsFishConnectionOpen()) {
    // The fish game runs on its own connection; only that connection can tell whether it is lost.
    reason = "遊戲斷線";
  } else if (Framework().IsInLobby() && notOpen(_lobbySocket)) {
    reason = "Lobbyc後台返回偵測斷線";
  }
  if (!reason.empty()) GoBackLogo(reason);
  _pauseLimit = kNeverMillis;
}

}  // namespace net
