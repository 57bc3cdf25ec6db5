/*
 * Runs GET and HEAD requests over Boost.Beast, with one connection per request. A Session passes
 * through resolve, connect, TLS handshake if needed, write, header and body; each completion
 * handler starts the next stage. The handlers share ownership of the session, while the
 * HttpRequest given to the caller refers to it weakly. Success and failure both end in Finish,
 * which calls the callback once; Cancel ends the request without calling it. Whichever comes first
 * sets finished_, and later handlers return at once. No lock guards this state, so calls and
 * handlers must not run at the same time.
 */
#include "engine/http.h"

#include <utility>

#include <strings.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include "engine/clock.h"

namespace engine {

namespace beast = boost::beast;
namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {
constexpr const char* kUserAgent = "varemo-client";
constexpr std::uint32_t kMaxHeaderBytes = 64u * 1024u;  // response status line and header fields

double Now() { return Clock().RealSeconds(); }

// std::to_string prints six decimals; zeros go first and the bare point after them, so 30 turns
// from "30.000000" into "30" and 2.5 into "2.5".
std::string SecondsText(double seconds) {
  std::string s = std::to_string(seconds);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}
}  // namespace

// Ignores case and returns the first match in received order. A missing header and an empty one
// both give "".
std::string HttpResponse::Header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (k.size() == name.size() && strncasecmp(k.data(), name.data(), k.size()) == 0) return v;
  return {};
}

// One request: its stages, its completion and its cancellation.
class HttpRequest::Impl : public std::enable_shared_from_this<Impl> {
 public:
  Impl(HttpClient::Callback done, HttpOptions options) : done_(std::move(done)), options_(std::move(options)) {}
  virtual ~Impl() = default;
  virtual void Start(NetUrl url, http::verb method) = 0;

  void Cancel() {
    if (finished_) return;
    // Set before Shut, so handlers of the operations it aborts find the request over and report
    // nothing.
    finished_ = true;
    done_ = nullptr;
    options_.progress = nullptr;
    Shut();
  }
  bool Pending() const { return !finished_; }

  /// Fails before any I/O (reported from the next poll).
  void FailSoon(NetStage stage, std::string message) {
    // Posted rather than called, so the caller holds its HttpRequest before the callback runs. The
    // captured self keeps the object alive until then, and a Cancel in between turns Fail into a
    // no-op.
    asio::post(NetIO::Context(), [self = shared_from_this(), stage, message = std::move(message)]() mutable {
      self->Fail(stage, std::move(message));
    });
  }

 protected:
  virtual void Shut() = 0;

  // Keeps what has already arrived: a body over the limit still reports status and headers beside
  // the error.
  void Fail(NetStage stage, std::string message) {
    if (finished_) return;
    response_.error = std::string(NetStageName(stage)) + ": " + message;
    response_.errorStage = stage;
    Finish();
  }

  void Finish() {
    if (finished_) return;
    finished_ = true;
    Shut();
    // Moved to a local first, so the callback may call Cancel or drop its handle without touching
    // the function being run. response_ is moved out as well, so nothing may use it afterwards.
    auto done = std::move(done_);
    done_ = nullptr;
    options_.progress = nullptr;
    if (done) done(std::move(response_));
  }

  HttpClient::Callback done_;
  HttpOptions options_;
  HttpResponse response_;
  // Goes from false to true once, in Cancel or Finish, and is never cleared.
  bool finished_ = false;
};

namespace {

// Plain and TLS requests share the stage code; `if constexpr` leaves out TLS calls that would not
// compile for a plain tcp_stream.
template <bool kTls>
class Session final : public HttpRequest::Impl {
  using Lowest = beast::tcp_stream;
  using Stream = std::conditional_t<kTls, beast::ssl_stream<Lowest>, Lowest>;

 public:
  Session(HttpClient::Callback done, HttpOptions options, std::shared_ptr<asio::ssl::context> tls)
      : Impl(std::move(done), std::move(options)),
        tls_(std::move(tls)),
        resolver_(NetIO::Context()),
        stream_(MakeStream()) {}

  void Start(NetUrl url, http::verb method) override {
    url_ = std::move(url);
    method_ = method;
    started_ = Now();
    Wait(NetStage::Resolve);
    // Holds the session weakly, so the check alone does not keep a finished request alive.
    NetIO::AddPollCheck([weak = weak_from_this()] {
      auto self = weak.lock();
      return self && std::static_pointer_cast<Session>(self)->CheckDeadline();
    });
    // A literal address needs no lookup: a one-entry result list is built here, and both paths
    // meet in StartConnect.
    if (netdetail::IsIpLiteral(url_.host)) {
      boost::system::error_code ec;
      const auto address = asio::ip::make_address(url_.host, ec);
      const auto port = static_cast<unsigned short>(std::stoi(url_.port));
      endpoints_ = tcp::resolver::results_type::create(tcp::endpoint(address, port), url_.host, url_.port);
      asio::post(NetIO::Context(), [self = Self()] { self->StartConnect(); });
      return;
    }
    resolver_.async_resolve(url_.host, url_.port,
                            [self = Self()](boost::system::error_code ec, tcp::resolver::results_type r) {
                              self->OnResolve(ec, std::move(r));
                            });
  }

 private:
  Stream MakeStream() {
    if constexpr (kTls) return Stream(Lowest(NetIO::Context()), *tls_);
    else return Stream(NetIO::Context());
  }
  // Needs a shared_ptr that already owns the session, so it cannot be used in the constructor.
  std::shared_ptr<Session> Self() { return std::static_pointer_cast<Session>(shared_from_this()); }
  Lowest& Tcp() { return beast::get_lowest_layer(stream_); }

  void Shut() override {
    // The lookup does not run on the socket, so closing the socket alone would leave it pending.
    resolver_.cancel();
    boost::system::error_code ignored;
    // Pending socket operations complete with an error. The result is ignored because the socket
    // may never have been opened.
    Tcp().socket().close(ignored);
  }

  void FailStage(NetStage stage, boost::system::error_code ec) { Fail(stage, ec.message()); }

  // Progress was made; the next stage starts waiting now.
  void Wait(NetStage stage) {
    waiting_ = stage;
    last_progress_ = Now();
  }

  // Time-outs against the engine clock, after every poll; false once the request is over.
  bool CheckDeadline() {
    if (finished_) return false;
    const double now = Now();
    // A limit of 0 or less is off. The total runs from Start, the idle time from the last Wait:
    // with an idle limit of 10 s, data every 9 s passes, and only the total can end the request.
    if (options_.totalTimeoutSeconds > 0 && now - started_ >= options_.totalTimeoutSeconds)
      Fail(NetStage::Timeout, "the request took longer than " + SecondsText(options_.totalTimeoutSeconds) + " s");
    else if (options_.idleTimeoutSeconds > 0 && now - last_progress_ >= options_.idleTimeoutSeconds)
      Fail(NetStage::Timeout,
           "no progress for " + SecondsText(options_.idleTimeoutSeconds) + " s during " + NetStageName(waiting_));
    // Read again here because Fail may just have ended the request.
    return !finished_;
  }

  void OnResolve(boost::system::error_code ec, tcp::resolver::results_type results) {
    if (finished_) return;
    if (ec) return FailStage(NetStage::Resolve, ec);
    endpoints_ = std::move(results);
    StartConnect();
  }

  void StartConnect() {
    if (finished_) return;
    Wait(NetStage::Connect);
    // Tries the addresses in turn until one accepts. Wait ran once for all of them, so the idle
    // limit covers the whole series.
    Tcp().async_connect(endpoints_,
                        [self = Self()](boost::system::error_code ec, const tcp::endpoint&) { self->OnConnect(ec); });
  }

  void OnConnect(boost::system::error_code ec) {
    if (finished_) return;
    if (ec) return FailStage(NetStage::Connect, ec);
    if constexpr (kTls) {
      std::string error;
      // Must come before the handshake, which uses the settings the native handle has by then.
      if (!netdetail::PrepareTls(stream_.native_handle(), url_.host, &error))
        return Fail(NetStage::TlsHandshake, error);
      Wait(NetStage::TlsHandshake);
      stream_.async_handshake(asio::ssl::stream_base::client,
                              [self = Self()](boost::system::error_code e) { self->OnTlsHandshake(e); });
    } else {
      StartWrite();
    }
  }

  void OnTlsHandshake(boost::system::error_code ec) {
    if (finished_) return;
    if constexpr (kTls) {
      if (ec) return Fail(NetStage::TlsHandshake, netdetail::TlsFailureText(stream_.native_handle(), ec.message()));
    }
    StartWrite();
  }

  void StartWrite() {
    request_ = {};
    request_.method(method_);
    request_.target(url_.target);
    request_.version(11);
    request_.set(http::field::host, url_.HostPort());
    request_.set(http::field::user_agent, kUserAgent);
    // Asks the server to close after its response, as the connection is not reused.
    request_.set(http::field::connection, "close");
    // Applied last and with set, so a caller's header replaces a default of the same name.
    for (const auto& [k, v] : options_.headers) request_.set(k, v);
    Wait(NetStage::Write);
    // request_ is a member because the write refers to it until OnWrite runs.
    http::async_write(stream_, request_,
                      [self = Self()](boost::system::error_code ec, std::size_t) { self->OnWrite(ec); });
  }

  void OnWrite(boost::system::error_code ec) {
    if (finished_) return;
    if (ec) return FailStage(NetStage::Write, ec);
    parser_.emplace();
    parser_->header_limit(kMaxHeaderBytes);
    // Covers an announced length as well as bodies that only reveal their size while arriving.
    parser_->body_limit(static_cast<std::uint64_t>(options_.maxBodyBytes));
    // A HEAD response may announce a length but carries no body; without this the parser would
    // wait for bytes that never come.
    if (method_ == http::verb::head) parser_->skip(true);
    Wait(NetStage::Read);
    // May read past the header into buffer_, so the body reads must continue with the same buffer.
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = Self()](boost::system::error_code e, std::size_t) { self->OnHeader(e); });
  }

  void OnHeader(boost::system::error_code ec) {
    if (finished_) return;
    if (ec == http::error::body_limit) return Fail(NetStage::Limit, TooLarge());  // by Content-Length
    if (ec) return FailStage(NetStage::Read, ec);
    const auto& msg = parser_->get();
    response_.status = static_cast<int>(msg.result_int());
    response_.reason = std::string(msg.reason());
    // Repeated fields each keep their own entry.
    for (const auto& f : msg) response_.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    const std::string length = response_.Header("Content-Length");
    if (!length.empty()) {
      try {
        size_t used = 0;
        const unsigned long long n = std::stoull(length, &used);
        // The whole text must be a number: "120" is taken, while "120, 120" stops after 3
        // characters and leaves contentLength unset.
        if (used == length.size()) response_.contentLength = n;
      } catch (const std::exception&) {
        // A malformed length: the parser has refused the header already.
      }
    }
    // HEAD is exempt, since its length describes a body that is not sent.
    if (method_ != http::verb::head && response_.contentLength && *response_.contentLength > options_.maxBodyBytes)
      return Fail(NetStage::Limit, TooLarge());
    ReadMore();
  }

  std::string TooLarge() const {
    return "the response is larger than the limit of " + std::to_string(options_.maxBodyBytes) + " bytes";
  }

  void ReadMore() {
    // Already true after the header when no body follows, as with HEAD.
    if (parser_->is_done()) return Complete();
    Wait(NetStage::Read);
    // Returns after a part of the body, so each round restarts the idle time and can report
    // progress.
    http::async_read_some(stream_, buffer_, *parser_,
                          [self = Self()](boost::system::error_code ec, std::size_t) { self->OnBody(ec); });
  }

  void OnBody(boost::system::error_code ec) {
    if (finished_) return;
    bool eofEnds = false;
    if constexpr (kTls) {
      // A server that closes without a TLS goodbye ends a body that runs to the end of the stream.
      if (ec == asio::ssl::error::stream_truncated && parser_->need_eof()) eofEnds = true;
    }
    if (eofEnds) {
      boost::system::error_code e;
      // Marks the message as complete; with ec cleared, ReadMore then finds the parser done.
      parser_->put_eof(e);
      ec = e;
    }
    if (ec == http::error::body_limit) return Fail(NetStage::Limit, TooLarge());
    if (ec) return FailStage(NetStage::Read, ec);
    const std::uint64_t received = parser_->get().body().size();
    if (received > options_.maxBodyBytes) return Fail(NetStage::Limit, TooLarge());
    // Reads that add no body bytes, such as chunk framing, are not reported.
    if (options_.progress && received != reported_) {
      reported_ = received;
      // Cancel clears options_.progress, which would destroy the function while it runs; the copy
      // survives.
      auto progress = options_.progress;  // may cancel the request
      progress(received, response_.contentLength);
      if (finished_) return;
    }
    ReadMore();
  }

  void Complete() {
    // The body enters the response only here, so a failed request delivers an empty one.
    response_.body = std::move(parser_->get().body());
    Finish();
  }

  // Declared before stream_ because MakeStream dereferences it during construction; null for plain
  // sessions.
  std::shared_ptr<asio::ssl::context> tls_;
  tcp::resolver resolver_;
  Stream stream_;
  NetUrl url_;
  http::verb method_ = http::verb::get;
  tcp::resolver::results_type endpoints_;
  http::request<http::empty_body> request_;
  beast::flat_buffer buffer_;
  std::optional<http::response_parser<http::string_body>> parser_;
  std::uint64_t reported_ = 0;
  double started_ = 0;
  double last_progress_ = 0;
  NetStage waiting_ = NetStage::Resolve;
};

HttpRequest StartRequest(std::string_view url, http::verb method, HttpClient::Callback done, HttpOptions options) {
  std::string error;
  std::optional<NetUrl> parsed = NetUrl::Parse(url, &error);
  if (parsed && parsed->scheme != "http" && parsed->scheme != "https") {
    parsed.reset();
    error = "not an http or https address";
  }
  std::shared_ptr<HttpRequest::Impl> impl;
  if (!parsed) {
    // Serves only to carry the callback to FailSoon; Start is not called, so no TLS context is
    // needed.
    impl = std::make_shared<Session<false>>(std::move(done), std::move(options), nullptr);
    impl->FailSoon(NetStage::Url, "invalid address: " + error);
    return HttpRequest(impl);
  }
  if (parsed->secure) {
    // The request's own CA file takes precedence over the one from NetIO.
    const std::string ca = options.caFile ? *options.caFile : NetIO::CaFile();
    auto tls = netdetail::TlsContext(ca, &error);
    if (!tls) {
      impl = std::make_shared<Session<false>>(std::move(done), std::move(options), nullptr);
      impl->FailSoon(NetStage::TlsHandshake, error);
      return HttpRequest(impl);
    }
    impl = std::make_shared<Session<true>>(std::move(done), std::move(options), std::move(tls));
  } else {
    impl = std::make_shared<Session<false>>(std::move(done), std::move(options), nullptr);
  }
  impl->Start(std::move(*parsed), method);
  return HttpRequest(impl);
}

}  // namespace

void HttpRequest::Cancel() {
  // Once the session is released the lock yields null, so cancelling a finished request does
  // nothing.
  if (auto impl = impl_.lock()) impl->Cancel();
}

bool HttpRequest::Pending() const {
  auto impl = impl_.lock();
  return impl && impl->Pending();
}

HttpRequest HttpClient::Get(std::string_view url, Callback done, HttpOptions options) {
  return StartRequest(url, http::verb::get, std::move(done), std::move(options));
}

HttpRequest HttpClient::Head(std::string_view url, Callback done, HttpOptions options) {
  return StartRequest(url, http::verb::head, std::move(done), std::move(options));
}

}  // namespace engine
