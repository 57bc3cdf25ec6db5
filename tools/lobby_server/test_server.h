#pragma once
// A scriptable local server that speaks the lobby and slot game protocol, for tests and for use
// by hand. It listens on 127.0.0.1 (ws, or wss with a given TLS context) and runs on the
// engine's io_context (engine/net_io.h), so a test stays single-threaded and deterministic: the
// client and the server move together with NetIO::PollUntil or Application::Tick, and every
// timer (heartbeats, pushes, silence, close) follows engine::Clock().
//
// Two endpoints:
// - "/lobby?token={0}&userId={1}&userId2={2}&machineCode={3}&region={4}&ip={5}&account={6}"
//   (LobbyUrlTemplate): the upgrade is refused with 400 unless every placeholder arrived filled,
//   once, with nothing added; on open the server sends the authentication result, an optional
//   connect configuration and then heartbeats; it answers pings and requests per (main, sub).
// - "/game?gameId=..&fun=false&token=..&wallet_mechanism=seamless" (the address its game-address
//   reply hands out): the upgrade is refused with 403 unless the token matches and the demo
//   switch is off; on open: connect configuration, sit-down, heartbeats; after the client's
//   init-success the state to resume; answers bet levels and bets.
//
// The server never writes a token, nor a connection's address, into the log.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <google/protobuf/message.h>

#include "tools/lobby_server/script.h"

namespace boost::asio::ssl {
class context;
}

namespace varemo::testserver {

/// Which endpoint a connection came to.
enum class Endpoint { Lobby, Game };

/// One frame the server received.
struct ReceivedFrame {
  Endpoint endpoint;
  uint32_t main = 0;
  uint32_t sub = 0;
  /// The payload's value bytes.
  std::string payload;
  /// The whole frame as it arrived.
  std::string raw;
  /// True when the envelope carried a `msg` field (even an empty one).
  bool hasMsg = false;
};

/// The local lobby and slot game server.
class TestServer {
 public:
  /// How the server listens.
  struct Options {
    /// Port on 127.0.0.1; 0 picks a free one.
    unsigned short port = 0;
    /// The TLS context for wss, or null for ws.
    std::shared_ptr<boost::asio::ssl::context> tls;
    /// The host name put into the addresses the server hands out.
    std::string host = "127.0.0.1";
    /// A folder of content package files ("<name>.pkg") served over plain HTTP GET at
    /// "/packages/<name>.pkg"; empty: no packages are served.
    std::string packageStore;
  };

  /// Starts listening with the built-in script.
  explicit TestServer(Options options);
  /// Starts listening with `script`.
  TestServer(Options options, Script script);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  /// The port it listens on.
  unsigned short Port() const;
  /// "ws://127.0.0.1:<port>" (or wss).
  std::string BaseUrl() const;
  /// The lobby URL template with the seven placeholders, for ClientSocket::SetUrl.
  std::string LobbyUrlTemplate() const;
  /// The game address the server hands out for `gameId` (before the client's rewriting).
  std::string GameUrlFor(const std::string& gameId) const;
  /// "http://127.0.0.1:<port>/packages" (or https): the content package store it serves.
  std::string PackageStoreUrl() const;
  /// Package files served so far, by file name, in order.
  std::vector<std::string> PackagesServed() const;

  /// The script in use; changes take effect for what happens next.
  Script& script();

  // ---- live control ----

  /// While set, the server answers nothing (no pings, no requests) and sends no heartbeat.
  void SetSilent(Endpoint endpoint, bool silent);
  /// While off, pings go unanswered (everything else goes on: heartbeats, replies, pushes).
  void SetPingReplies(bool answer);
  /// Sends a frame to every open connection of the endpoint.
  void Push(Endpoint endpoint, uint32_t main, uint32_t sub, const google::protobuf::Message* payload);
  /// Sends raw bytes as one binary message to every open connection of the endpoint.
  void PushRaw(Endpoint endpoint, const std::string& bytes);
  /// Writes bytes onto every open connection of the endpoint as they stand, below the WebSocket
  /// framing (after what is queued): hostile frames, bad headers, broken text.
  void PushWire(Endpoint endpoint, const std::string& bytes);
  /// Starts a closing handshake on every connection of the endpoint.
  void Close(Endpoint endpoint, int code = 1000);
  /// Drops the TCP connections of the endpoint without a closing handshake.
  void Drop(Endpoint endpoint);

  // ---- observation ----

  /// Every frame received, in order.
  const std::vector<ReceivedFrame>& Received() const;
  /// The frames received with (main, sub), in order.
  std::vector<ReceivedFrame> ReceivedWith(Endpoint endpoint, uint32_t main, uint32_t sub) const;
  /// Forgets the received frames.
  void ClearReceived();
  /// Connections that opened, per endpoint (refused upgrades not counted).
  int OpenCount(Endpoint endpoint) const;
  /// Connections currently open on the endpoint.
  int LiveCount(Endpoint endpoint) const;
  /// Upgrade requests refused (bad path, placeholder check, bad game token).
  int RefusedCount() const;
  /// Why the last upgrade was refused (names the failing parameter, never its value).
  const std::string& LastRefusal() const;
  /// Pings answered so far.
  int PongCount() const;
  /// Empty heartbeat echoes received.
  int EchoCount(Endpoint endpoint) const;
  /// Frames sent by the server so far.
  uint64_t SentCount() const;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace varemo::testserver
