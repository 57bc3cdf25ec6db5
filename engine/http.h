#pragma once
// HTTP client for http:// and https:// addresses on the engine's shared io_context
// (engine/net_io.h): GET and HEAD with a body size limit, time-outs and progress reports, for
// content-package downloads. The completion callback runs exactly once (unless the request is
// cancelled), on the main thread inside the per-frame poll, never inside the Get/Head call.
// https verifies the server like wss does (system trust store or the configured CA file, host
// name checked). Time-outs are deadlines on the engine clock (engine::Clock()), checked after
// every poll, so tests move them with a ManualClock. Redirects are not followed: a 3xx answer
// is returned as it is. Like the
// WebSocket client, it never writes an address's path or query into a log line or error text.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net_io.h"

namespace engine {

/// The outcome of one request. A response with any status code (404 included) is a success
/// of the transfer; `error` is set only when no complete response arrived.
struct HttpResponse {
  int status = 0;                                            ///< the status code, 0 when no response arrived
  std::string reason;                                        ///< the reason phrase
  std::string body;                                          ///< the body (empty for HEAD)
  std::optional<std::uint64_t> contentLength;                ///< the Content-Length header, when sent
  std::vector<std::pair<std::string, std::string>> headers;  ///< response header fields in order
  std::string error;                                         ///< empty on success, else "<stage>: <message>"
  std::optional<NetStage> errorStage;                        ///< the stage that failed, with `error`

  /// True when the transfer succeeded with a 2xx status.
  bool Ok() const { return error.empty() && status >= 200 && status < 300; }
  /// The first header field of this name (case-insensitive), or empty.
  std::string Header(std::string_view name) const;
};

/// Bytes of the body received so far, and the total from Content-Length when known.
using HttpProgress = std::function<void(std::uint64_t received, std::optional<std::uint64_t> total)>;

/// Settings of one request.
struct HttpOptions {
  static constexpr std::size_t kDefaultMaxBodyBytes = 512u * 1024u * 1024u;

  /// Largest body accepted; a larger one fails with stage Limit (checked against
  /// Content-Length before any of the body is read, and while reading).
  std::size_t maxBodyBytes = kDefaultMaxBodyBytes;
  /// Longest wait without progress (look-up, connect, TLS, sending, each read), in seconds of
  /// the engine clock; 0 means no limit. Fails with stage Timeout.
  double idleTimeoutSeconds = 30;
  /// Longest time for the whole request, in seconds of the engine clock; 0 means no limit.
  double totalTimeoutSeconds = 0;
  /// Called after each piece of the body arrives (from the poll, before the completion).
  HttpProgress progress;
  /// Extra request header fields (for example "Range").
  std::vector<std::pair<std::string, std::string>> headers;
  /// CA file for this request instead of NetIO::CaFile().
  std::optional<std::string> caFile;
};

/// A request in flight; copies refer to the same request. Dropping every handle does not stop
/// the request: only Cancel does.
class HttpRequest {
 public:
  /// Internal: the request's I/O.
  class Impl;
  /// No request.
  HttpRequest() = default;
  /// A handle on a started request (made by HttpClient).
  explicit HttpRequest(std::weak_ptr<Impl> impl) : impl_(std::move(impl)) {}
  /// Stops the request; its callbacks are not called any more.
  void Cancel();
  /// True until the completion has run or the request was cancelled.
  bool Pending() const;

 private:
  std::weak_ptr<Impl> impl_;
};

/// Starts HTTP requests on the shared io_context.
class HttpClient {
 public:
  /// The completion callback; it receives the response by value (move the body out freely).
  using Callback = std::function<void(HttpResponse)>;

  /// GET `url`; `done` receives the response.
  static HttpRequest Get(std::string_view url, Callback done, HttpOptions options = {});
  /// HEAD `url`: status, headers and Content-Length, no body.
  static HttpRequest Head(std::string_view url, Callback done, HttpOptions options = {});
};

}  // namespace engine
