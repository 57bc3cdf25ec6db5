#pragma once
// The client's two binary WebSocket connections: the lobby connection (opened after the SDK
// login, kept alive by the client's own ping) and the game connection to one slot game server
// (watched through the server's heartbeat). Every frame carries one `Head` envelope, decoded
// once by the frame decoder of proto/ through the routing table; the connection handles the
// four connection-level frames itself (ping reply, connect configuration, server heartbeat,
// authentication result) and hands every decoded frame to the registered socket helpers. A
// connection judged lost, or a return from the background too late or without its connection,
// sends the player back to the logo; there is no other reconnect.
//
// Everything runs on the main thread: the per-frame checks, pause and focus, and the WebSocket
// notifications (delivered inside the engine's per-frame network poll).
//
// The lobby URL carries the account token, and the game URL carries the game server's token:
// neither address is ever written to the log.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <google/protobuf/any.pb.h>
#include <google/protobuf/message.h>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/delegate.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/websocket.h"
#include "lbyproto.pb.h"
#include "net/net_config.h"
#include "proto/frame_decoder.h"
#include "proto/routes.h"

namespace net {

/// One of the client's connections, as listeners and senders name it.
using Connection = engine::WebSocket;

/// One received frame as the connection decoded it, lent to the listeners for the length of
/// the call: its numbers, its route, the routed payload message (parsed once) and the payload
/// bytes as they arrived.
struct ReceivedFrame {
  uint32_t mainId = 0;  ///< main number
  uint32_t subId = 0;   ///< sub number
  /// The routing table's row of the pair, or nullptr when the table has none.
  const proto::Route* route = nullptr;
  /// The payload parsed as the route's message; nullptr for envelope-only and unrouted pairs.
  const google::protobuf::Message* payload = nullptr;
  /// The payload bytes (`msg.value`), a view into the received bytes.
  std::string_view payloadBytes;

  /// The payload as a T, or nullptr when the frame carries no T.
  template <class T>
  const T* As() const {
    return payload != nullptr && payload->GetDescriptor() == T::descriptor() ? static_cast<const T*>(payload) : nullptr;
  }
};

/// A decoded-frame listener: (connection it came on, the frame). The socket helpers use this.
using FrameReceiveCallback = engine::Callback<Connection*, const ReceivedFrame&>;

/// A frame listener in the envelope's own terms: (connection it came on, main number, sub
/// number, payload as an `Any`). The `Any` is built only while such a listener is registered.
using BinaryReceiveCallback = engine::Callback<Connection*, uint32_t, uint32_t, const google::protobuf::Any&>;

/// The open and close callbacks shared by both connections.
using SocketEventCallback = engine::Callback<>;

/// The component that owns the lobby and game connections (one for the whole process).
class ClientSocket : public engine::Component {
 public:
  ClientSocket();
  ~ClientSocket() override;

  /// The one instance, set by SetInstance (reads as none once destroyed).
  static inline engine::Handle<ClientSocket> Instance;

  /// Logs the change and makes `socket` the instance.
  static void SetInstance(ClientSocket* socket);

  /// Prepares the heartbeat echo, binds "CloseAllConnect" and starts the lobby heartbeat.
  void Init();

  /// Fills the lobby URL and opens the lobby connection (offline: calls onSocketConnected at
  /// once). A callback not given leaves the stored one in place.
  void ConnectToLobbySocket(const SocketEventCallback& onSocketConnected = {},
                            const SocketEventCallback& onSocketClosed = {});
  /// Opens the game connection to `gameUrl` (offline: calls onSocketConnected at once).
  void ConectToGameSocket(const std::string& gameUrl, const SocketEventCallback& onSocketConnected = {},
                          const SocketEventCallback& onSocketClosed = {});
  /// Forgets the stored open callback when it is `callback`.
  void UnRegisitOnConnect(const SocketEventCallback& callback);
  /// Forgets the stored close callback when it is `callback`.
  void UnRegisitOnClose(const SocketEventCallback& callback);
  /// Adds a decoded-frame listener (called for every frame of both connections, in
  /// registration order, before the `Any` listeners).
  void RegisitFrameReceive(const FrameReceiveCallback& listener);
  /// Removes a decoded-frame listener.
  void UnRegisitFrameReceive(const FrameReceiveCallback& listener);
  /// Adds an `Any` frame listener (called for every frame of both connections, in registration
  /// order, after the decoded-frame listeners).
  void RegisitBinaryReceive(const BinaryReceiveCallback& listener);
  /// Removes an `Any` frame listener.
  void UnRegisitBinaryReceive(const BinaryReceiveCallback& listener);

  /// Sends one binary message on the lobby connection.
  void Send(std::string_view bytes);
  /// Sends one binary message on `connection`.
  void Send(Connection* connection, std::string_view bytes);
  /// Sends one binary message on the game connection.
  void SendToGame(std::string_view bytes);

  /// Leaves the slot table: back to the lobby state, game check off, game connection closed.
  void LeaveGame();
  /// Closes the lobby connection for a leave (the bridge's close callback then restarts).
  void LeaveLobby();
  /// Closes both connections and goes back to the logo (also the bus event "CloseAllConnect").
  void CloseAllConnect();
  /// The bus form of CloseAllConnect.
  void CloseAllConnectEvent(const std::string& parameter, const engine::Boxed& parameterEx);
  /// Lobby heartbeat off (the restart path).
  void TurnOffHeartBeat();
  /// True while a leave of the lobby is under way.
  bool GetIsLeaveLobby() const { return _isLeavingLobby; }
  /// Closes the lobby connection if there is one.
  void Disconnect();
  /// False in the offline mode.
  bool UseServer() const { return _useServer; }
  /// The lobby URL template.
  const std::string& Url() const { return _url; }
  /// Replaces the lobby URL template.
  void SetUrl(std::string url) { _url = std::move(url); }
  /// With the heartbeat on: whether now is before the lobby deadline; off: a warning and false.
  bool IsLobbyAlive();

  /// The receive path of both connections: decodes the frame once (envelope and routed
  /// payload), handles the connection-level frames and hands the frame to every listener. A
  /// frame that is not a `Head`, or whose payload does not parse as its route's message, is
  /// logged once by the decoder and goes no further.
  void OnBinaryReceived(Connection* from, std::span<const std::uint8_t> bytes);

  // ---- configuration (set on the object template) ----

  /// Seconds between two lobby pings.
  float _heartbeatDuration = kDefaultHeartbeatDuration;
  /// Ping intervals without a reply after which the lobby counts as lost.
  int _disconnectTimes = kDefaultDisconnectTimes;
  /// Further seconds of grace on the lobby span.
  float _allowPingOffset = kDefaultAllowPingOffset;
  /// Runs the game alive check every frame.
  bool _useGameHearbeatCheck = true;
  /// The server switch; false is the offline mode.
  bool _useServer = true;
  /// Seconds the application may stay in the background.
  int _allowPauseSeconds = kDefaultAllowPauseSeconds;

  // ---- state, readable for the checks of other modules and for tests ----

  /// The lobby connection, or none.
  Connection* LobbySocket() const { return _lobbySocket.get(); }
  /// The game connection, or none.
  Connection* GameSocket() const { return _gameSocket.get(); }
  /// The filled lobby URL (carries the token: never log it).
  const std::string& TotalUrl() const { return _totalUrl; }
  /// True while the lobby heartbeat runs.
  bool IsHeartBeatOn() const { return _isInitHeartBeat; }
  /// The lobby deadline (wall-clock milliseconds).
  int64_t LobbyDeadline() const { return _disconnectTime; }
  /// The time of the next ping (wall-clock milliseconds).
  int64_t NextPingTime() const { return _pingTime; }
  /// True while the game alive check is armed.
  bool IsGameCheckArmed() const { return _allowGameCheck; }
  /// The game deadline (wall-clock milliseconds).
  int64_t GameDeadline() const { return _disconnectGameTime; }
  /// The configuration the game server sent on the current game connection, or none.
  const lbyproto::ConnectConfig* GameHeartbeatConfig() const { return _gameHeartbeatConfig.get(); }
  /// The latest accepted return from the background (wall-clock milliseconds).
  int64_t PauseLimit() const { return _pauseLimit; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;

 private:
  // The listener ids of one connection's notifications.
  struct Hooks {
    int open = 0;
    int binary = 0;
    int text = 0;
    int error = 0;
    int close = 0;
    /// Given up by CloseAllConnect: its close no longer speaks for the current login.
    bool abandoned = false;
  };

  void UpdateTotalURL();
  void OpenConnection(std::unique_ptr<Connection>& slot, Hooks& hooks, const std::string& url);
  void OnOpen(Connection* connection);
  void OnError(Connection* connection, const engine::WebSocketError& error);
  void HandleConnectionFrame(Connection* from, const ReceivedFrame& frame);
  void InvokeAnyListeners(Connection* from, const ReceivedFrame& frame);
  void OnClose(Connection* connection, int code, const std::string& reason);
  void Unhook(Connection* connection);
  /// Moves the connection in `slot` out of service (kept until it ends, its hooks kept with it).
  void Retire(std::unique_ptr<Connection>& slot, Hooks& hooks);
  void StoreCallbacks(const SocketEventCallback& onConnected, const SocketEventCallback& onClosed);
  void SendOn(Connection* connection, std::string_view bytes, std::string_view missingText);
  void CloseGameConnection();
  void CloseLobbyConnection();

  void PingPongInit();
  void PingPong();
  void MoveLobbyDeadline();
  void LobbyAliveCheck();
  void UpdateGameDisconnectTime();
  void GameAliveCheck();
  void OpenDisconnectPopUp(std::string_view textKey);
  void GoBackLogo(const std::string& reason);

  static int64_t Now();
  int64_t LobbySpanMillis() const;

  std::string _url;
  std::unique_ptr<Connection> _lobbySocket;
  std::unique_ptr<Connection> _gameSocket;
  Hooks _lobbyHooks;
  Hooks _gameHooks;
  // Connections replaced while still held: they keep running (and delivering) until they close.
  struct Retired {
    std::unique_ptr<Connection> connection;
    Hooks hooks;
  };
  std::vector<Retired> _retired;
  // Closed connections waiting to be freed outside their own notification.
  std::vector<std::unique_ptr<Connection>> _graveyard;
  std::string _totalUrl;

  lbyproto::Head _heartBeatDefault;
  std::string _heartBeatByteDefault;
  lbyproto::Head _pingPongHead;
  std::string _pingPongByte;

  bool _isInitHeartBeat = false;
  int64_t _disconnectTime = 0;
  int64_t _pingTime = 0;
  bool _allowGameCheck = false;
  int64_t _disconnectGameTime = 0;
  // The game connection was judged lost: nothing re-arms its check until the next game connection.
  bool _gameLost = false;
  std::unique_ptr<lbyproto::ConnectConfig> _gameHeartbeatConfig;

  SocketEventCallback _onConnect;
  SocketEventCallback _onClose;
  engine::Multicast<Connection*, const ReceivedFrame&> _onFrameReceive;
  engine::Multicast<Connection*, uint32_t, uint32_t, const google::protobuf::Any&> _onBinaryReceive;

  // The receive path's decoder and its reused result (payload objects kept per type); a frame
  // delivered while another is being delivered decodes into a result of its own.
  proto::FrameDecoder _decoder{proto::Direction::kServerToClient, proto::DecodeMode::kViewPayload};
  proto::DecodedFrame _decoded;
  bool _delivering = false;

  bool _isLeavingLobby = false;
  int64_t _pauseLimit = kNeverMillis;
  engine::ScopedConnection _closeAllConnect;  // kCloseAllConnectEvent, bound by the first Init
};

}  // namespace net
