#pragma once
// Network I/O of the engine: one Boost.Asio io_context shared by every connection, polled once
// per frame on the main thread (the input phase), so that every network callback runs on the
// main thread inside that poll and no worker thread exists. Also the pieces that the WebSocket
// and HTTP clients share: address parsing, the failure stages, and the TLS client settings
// (system trust store or a configured CA file, SNI, certificate and host-name verification).
#include <utility>  // before Asio: its C++20 headers use std::exchange without including it

#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct ssl_st;  // OpenSSL's SSL

namespace boost::asio::ssl {
class context;
}

namespace engine {

class World;

/// The engine's shared io_context and its per-frame poll.
class NetIO {
 public:
  /// The io_context every engine connection runs on. Using it attaches the per-frame poll to
  /// the current world when one exists and is not attached yet.
  static boost::asio::io_context& Context();

  /// Runs every handler that is ready, without blocking; returns how many ran. A handler that
  /// throws is logged and polling goes on.
  static std::size_t Poll();

  /// Hooks Poll into the input phase of `world` (once per world; a later world gets its own
  /// hook, the hook goes away with its world).
  static void Attach(World& world);

  /// Tests: polls until `done` returns true or `maxIterations` polls have run; returns `done()`.
  /// Blocks for at most a short while per iteration when nothing is ready (loopback traffic).
  static bool PollUntil(const std::function<bool()>& done, int maxIterations = 100000);

  /// Adds a check run after every poll (Poll and each PollUntil iteration); the check returns
  /// false to be dropped. Connections compare their deadlines with engine::Clock() here, so
  /// time-outs follow the engine's clock (a ManualClock in tests).
  static void AddPollCheck(std::function<bool()> check);

  /// The CA file (PEM) that TLS connections verify servers against; empty (the default) means
  /// the system trust store.
  static void SetCaFile(std::string path);
  static const std::string& CaFile();
};

/// Where a network operation failed; every failure is reported once with its stage.
enum class NetStage {
  Url,           ///< the address could not be read
  Resolve,       ///< host name look-up
  Connect,       ///< TCP connect
  TlsHandshake,  ///< TLS set-up and handshake, certificate checks included
  Handshake,     ///< WebSocket upgrade
  Write,         ///< sending (a request, a message)
  Read,          ///< receiving (a response, a message)
  Close,         ///< closing handshake
  Timeout,       ///< the operation took longer than allowed
  Limit,         ///< the response is larger than allowed
};

/// The stage's name for log lines and error texts ("connect", "tls handshake", ...).
const char* NetStageName(NetStage stage);

/// A parsed ws://, wss://, http:// or https:// address.
struct NetUrl {
  std::string scheme;   ///< lower case: "ws", "wss", "http" or "https"
  std::string host;     ///< host name or address, without the brackets of an IPv6 literal
  std::string port;     ///< explicit port, or the scheme's default
  std::string target;   ///< path and query, "/" when absent (may carry credentials: never log it)
  bool secure = false;  ///< wss or https

  /// "host:port" (brackets around IPv6), as sent in the Host header and safe to log.
  std::string HostPort() const;
  /// Reads `url`; on failure returns nothing and sets `*error` to the reason.
  static std::optional<NetUrl> Parse(std::string_view url, std::string* error);
};

namespace netdetail {

/// A TLS client context verifying peers against `caFile` (empty: the system trust store).
/// Contexts are made once per file and shared. Returns null and sets `*error` on failure.
std::shared_ptr<boost::asio::ssl::context> TlsContext(const std::string& caFile, std::string* error);

/// Prepares one TLS connection to `host`: SNI (host names only, never for IP literals) and the
/// host-name or IP check that OpenSSL performs during the handshake. False and `*error` on failure.
bool PrepareTls(ssl_st* ssl, const std::string& host, std::string* error);

/// A readable text for a failed TLS handshake: "bad certificate: <reason>" when the peer's
/// certificate was refused, else the error's own message.
std::string TlsFailureText(ssl_st* ssl, const std::string& message);

/// True when `host` is an IPv4 or IPv6 literal.
bool IsIpLiteral(const std::string& host);

}  // namespace netdetail

}  // namespace engine
