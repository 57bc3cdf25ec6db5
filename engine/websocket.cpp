#include "engine/websocket.h"

#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/log_cut.h"

namespace engine {

namespace beast = boost::beast;
namespace asio = boost::asio;
namespace ws = boost::beast::websocket;
using tcp = asio::ip::tcp;

namespace {
// Limits of the connection's stages, in one place.
constexpr double kOpenTimeoutSeconds = 30;   // resolve, connect, TLS and upgrade together
constexpr double kCloseTimeoutSeconds = 10;  // the peer's answer to our close frame
constexpr const char* kUserAgent = "varemo-client";
constexpr int kCloseNoStatus = 1005;   // the peer's close frame carried no code
constexpr int kCloseAbnormal = 1006;   // the connection ended without a closing handshake
constexpr int kCloseGoingAway = 1001;  // sent when the owner drops an open connection
}  // namespace

std::string WebSocketError::Describe() const {
  std::string out = std::string(NetStageName(stage)) + ": " + message;
  if (HasResponse()) out += " (HTTP " + std::to_string(httpStatus) + " " + httpReason + ")";
  return out;
}

// The listeners, shared by the owner and its session so that a session outliving its owner
// finds them detached and tells nobody.
struct WebSocket::Sink {
  ListenerList<> open;
  ListenerList<std::span<const std::uint8_t>> binary;
  ListenerList<std::string_view> text;
  ListenerList<const WebSocketError&> error;
  ListenerList<int, const std::string&> close;
  bool detached = false;                 // the owner is gone
  const SessionBase* current = nullptr;  // the owner's latest connection; older ones are muted
};

// One attempt to open a connection and the life of that connection.
class WebSocket::SessionBase : public std::enable_shared_from_this<SessionBase> {
 public:
  explicit SessionBase(std::shared_ptr<Sink> sink) : sink_(std::move(sink)) {}
  virtual ~SessionBase() = default;
  virtual void Start(NetUrl url, std::size_t maxMessage) = 0;
  virtual void Send(bool text, std::string data) = 0;
  virtual void Close(int code, std::string reason) = 0;
  /// The owner is gone: finish quietly (close an open connection politely, drop the rest).
  virtual void Abandon() = 0;
  /// Compares the deadline of the current stage with the engine clock (after every poll);
  /// false once the session has nothing left to watch.
  virtual bool CheckDeadline() = 0;

  /// Reports a failure that happened before any I/O (from the next poll, like every other).
  void FailSoon(NetStage stage, std::string message) {
    state_ = WebSocketState::Closed;
    asio::post(NetIO::Context(), [self = shared_from_this(), stage, message = std::move(message)] {
      self->EmitError(WebSocketError{stage, message, 0, {}});
    });
  }

  WebSocketState state_ = WebSocketState::Connecting;

 protected:
  bool Live() const { return !sink_->detached && sink_->current == this; }
  void EmitOpen() {
    sink_->open.Invoke([this] { return Live(); });
  }
  void EmitBinary(std::span<const std::uint8_t> bytes) {
    sink_->binary.Invoke([this] { return Live(); }, bytes);
  }
  void EmitText(std::string_view text) {
    sink_->text.Invoke([this] { return Live(); }, text);
  }
  void EmitError(const WebSocketError& e) {
    if (!Live()) return;
    if (sink_->error.Size() == 0) log::Warning("[WebSocket] {}", e.Describe());
    sink_->error.Invoke([this] { return Live(); }, e);
  }
  void EmitClose(int code, const std::string& reason) {
    if (close_reported_) return;
    close_reported_ = true;
    sink_->close.Invoke([this] { return Live(); }, code, reason);
  }

  std::shared_ptr<Sink> sink_;
  bool close_reported_ = false;
};

namespace {

// The client's TCP stream: Beast's, with its own end of connection. After a closing handshake
// that we started, the end is Beast's (wait for the server to close, our own deadline bounds
// it). After Beast has failed the connection on a protocol violation (bad UTF-8 in a text frame,
// a reserved opcode, an impossible length) or answered the server's close, Beast's way would
// wait for the server to close the TCP connection first, and the read would report nothing
// until it does: a hostile or hung server would hold the connection half-dead until the
// application's heartbeat gives up. Then this one sends its FIN, reads what has already arrived
// and closes at once, so the read completes with its reason right away.
class ClientTcp : public beast::tcp_stream {
 public:
  using beast::tcp_stream::tcp_stream;
  /// Set when we start the closing handshake: the end then waits for the server.
  bool graceful = false;
};

void CloseNow(tcp::socket& socket) {
  boost::system::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_send, ignored);
  // Drain what is already readable (without waiting) so the close is not turned into a reset.
  if (socket.is_open()) {
    socket.non_blocking(true, ignored);
    char buffer[2048];
    for (int i = 0; i < 64; ++i) {
      boost::system::error_code ec;
      if (socket.read_some(asio::buffer(buffer), ec) == 0 || ec) break;
    }
  }
  socket.close(ignored);
}

template <class Handler>
void FinishNow(ClientTcp& tcpStream, Handler&& handler) {
  CloseNow(tcpStream.socket());
  asio::post(tcpStream.get_executor(),
             beast::bind_front_handler(std::forward<Handler>(handler), boost::system::error_code{}));
}

// Beast's customisation points for the end of a connection, found by argument-dependent lookup.
template <class Handler>
void async_teardown(beast::role_type role, ClientTcp& stream, Handler&& handler) {
  if (stream.graceful) {
    beast::async_teardown(role, static_cast<beast::tcp_stream&>(stream), std::forward<Handler>(handler));
    return;
  }
  FinishNow(stream, std::forward<Handler>(handler));
}

template <class Handler>
void async_teardown(beast::role_type, beast::ssl_stream<ClientTcp>& stream, Handler&& handler) {
  ClientTcp& lowest = beast::get_lowest_layer(stream);
  if (lowest.graceful) {
    stream.async_shutdown(std::forward<Handler>(handler));  // close_notify both ways
    return;
  }
  FinishNow(lowest, std::forward<Handler>(handler));
}

// The stages of one connection over a plain or a TLS stream, after the Beast examples: each
// On<Stage> handler finishes its stage, reports a failure once with that stage, and starts the
// next one.
template <bool kTls>
class Session final : public WebSocket::SessionBase {
  using Lowest = ClientTcp;
  using Next = std::conditional_t<kTls, beast::ssl_stream<Lowest>, Lowest>;

 public:
  Session(std::shared_ptr<WebSocket::Sink> sink, std::shared_ptr<asio::ssl::context> tls)
      : SessionBase(std::move(sink)), tls_(std::move(tls)), resolver_(NetIO::Context()), ws_(MakeStream()) {}

  void Start(NetUrl url, std::size_t maxMessage) override {
    url_ = std::move(url);
    ws_.read_message_max(maxMessage);
    deadline_ = Now() + kOpenTimeoutSeconds;
    NetIO::AddPollCheck([weak = weak_from_this()] {
      auto self = weak.lock();
      return self && self->CheckDeadline();
    });
    waiting_ = NetStage::Resolve;
    if (netdetail::IsIpLiteral(url_.host)) {
      // A literal address needs no look-up (and no resolver thread).
      boost::system::error_code ec;
      const auto address = asio::ip::make_address(url_.host, ec);
      const auto port = static_cast<unsigned short>(std::stoi(url_.port));
      endpoints_ = tcp::resolver::results_type::create(tcp::endpoint(address, port), url_.host, url_.port);
      asio::post(NetIO::Context(), [self = Self()] { self->StartConnect(); });
      return;
    }
    resolver_.async_resolve(url_.host, url_.port,
                            [self = Self()](boost::system::error_code ec, tcp::resolver::results_type results) {
                              self->OnResolve(ec, std::move(results));
                            });
  }

  void Send(bool text, std::string data) override {
    if (state_ != WebSocketState::Open) return;
    queue_.push_back({text, std::move(data)});
    if (!writing_) StartWrite();
  }

  void Close(int code, std::string reason) override {
    if (state_ == WebSocketState::Connecting) {
      state_ = WebSocketState::Closed;
      Shut();
      asio::post(NetIO::Context(),
                 [self = Self(), code, reason = std::move(reason)] { self->EmitClose(code, reason); });
      return;
    }
    if (state_ != WebSocketState::Open) return;
    state_ = WebSocketState::Closing;
    close_code_ = code;
    close_text_ = std::move(reason);
    deadline_ = Now() + kCloseTimeoutSeconds;
    if (!writing_) StartClose();
  }

  void Abandon() override {
    if (state_ == WebSocketState::Open) {
      // Keep the message being written, drop the rest, and say goodbye.
      if (writing_) queue_.resize(1);
      else queue_.clear();
      state_ = WebSocketState::Closing;
      close_code_ = kCloseGoingAway;
      close_text_.clear();
      deadline_ = Now() + kCloseTimeoutSeconds;
      if (!writing_) StartClose();
    } else if (state_ == WebSocketState::Connecting) {
      state_ = WebSocketState::Closed;
      Shut();
    }
  }

 private:
  struct Outgoing {
    bool text;
    std::string data;
  };

  Next MakeStream() {
    if constexpr (kTls) return Next(Lowest(NetIO::Context()), *tls_);
    else return Next(NetIO::Context());
  }
  std::shared_ptr<Session> Self() { return std::static_pointer_cast<Session>(shared_from_this()); }
  Lowest& Tcp() { return beast::get_lowest_layer(ws_); }

  bool CheckDeadline() override {
    if (state_ == WebSocketState::Closed) return false;
    if (state_ == WebSocketState::Open || Now() < deadline_) return true;
    if (state_ == WebSocketState::Connecting) {
      Fail(NetStage::Timeout, std::string("no answer within ") + std::to_string(static_cast<int>(kOpenTimeoutSeconds)) +
                                  " s during " + NetStageName(waiting_));
    } else {
      // The peer never answered our close: the connection is closed from our side.
      state_ = WebSocketState::Closed;
      Shut();
      EmitClose(close_code_, close_text_);
    }
    return false;
  }

  static double Now() { return Clock().RealSeconds(); }

  // Ends the connection attempt or the connection with an error, once.
  void Fail(NetStage stage, std::string message, int status = 0, std::string reason = {}) {
    if (state_ == WebSocketState::Closed) return;
    const bool wasOpen = state_ == WebSocketState::Open || state_ == WebSocketState::Closing;
    state_ = WebSocketState::Closed;
    Shut();
    EmitError(WebSocketError{stage, std::move(message), status, std::move(reason)});
    if (wasOpen) EmitClose(kCloseAbnormal, {});
  }

  // Drops the socket; pending operations complete as aborted and are ignored.
  void Shut() {
    resolver_.cancel();
    boost::system::error_code ignored;
    Tcp().socket().close(ignored);
  }

  void OnResolve(boost::system::error_code ec, tcp::resolver::results_type results) {
    if (state_ != WebSocketState::Connecting) return;
    if (ec) return Fail(NetStage::Resolve, ec.message());
    endpoints_ = std::move(results);
    StartConnect();
  }

  void StartConnect() {
    if (state_ != WebSocketState::Connecting) return;
    waiting_ = NetStage::Connect;
    Tcp().async_connect(endpoints_,
                        [self = Self()](boost::system::error_code ec, const tcp::endpoint&) { self->OnConnect(ec); });
  }

  void OnConnect(boost::system::error_code ec) {
    if (state_ != WebSocketState::Connecting) return;
    if (ec) return Fail(NetStage::Connect, ec.message());
    // Small messages (pings, bets) go out at once instead of waiting for the previous ACK.
    boost::system::error_code ignored;
    Tcp().socket().set_option(tcp::no_delay(true), ignored);
    if constexpr (kTls) {
      std::string error;
      if (!netdetail::PrepareTls(ws_.next_layer().native_handle(), url_.host, &error))
        return Fail(NetStage::TlsHandshake, error);
      waiting_ = NetStage::TlsHandshake;
      ws_.next_layer().async_handshake(asio::ssl::stream_base::client,
                                       [self = Self()](boost::system::error_code e) { self->OnTlsHandshake(e); });
    } else {
      StartUpgrade();
    }
  }

  void OnTlsHandshake(boost::system::error_code ec) {
    if (state_ != WebSocketState::Connecting) return;
    if constexpr (kTls) {
      if (ec)
        return Fail(NetStage::TlsHandshake, netdetail::TlsFailureText(ws_.next_layer().native_handle(), ec.message()));
    }
    StartUpgrade();
  }

  void StartUpgrade() {
    // Time-outs are our own deadlines (CheckDeadline); the stream keeps none of its own, and
    // an open connection has none: the application's heartbeats judge it.
    waiting_ = NetStage::Handshake;
    ws_.set_option(
        ws::stream_base::decorator([](ws::request_type& req) { req.set(beast::http::field::user_agent, kUserAgent); }));
    response_.result(0);  // stays 0 unless the server answers
    ws_.async_handshake(response_, url_.HostPort(), url_.target,
                        [self = Self()](boost::system::error_code ec) { self->OnHandshake(ec); });
  }

  void OnHandshake(boost::system::error_code ec) {
    if (state_ != WebSocketState::Connecting) return;
    if (ec) {
      const int status = static_cast<int>(response_.result_int());
      return Fail(NetStage::Handshake, ec.message(), status, status ? std::string(response_.reason()) : std::string());
    }
    state_ = WebSocketState::Open;
    StartRead();
    EmitOpen();
  }

  void StartRead() {
    ws_.async_read(buffer_, [self = Self()](boost::system::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(boost::system::error_code ec) {
    if (ec == ws::error::closed) {
      // The peer closed, or answered the close frame we sent (then the close handler reports).
      if (state_ == WebSocketState::Closed || (state_ == WebSocketState::Closing && close_started_)) return;
      state_ = WebSocketState::Closed;
      const auto& r = ws_.reason();
      EmitClose(r.code == ws::close_code::none ? kCloseNoStatus : static_cast<int>(r.code),
                std::string(r.reason.data(), r.reason.size()));
      return;
    }
    if (ec) {
      if (state_ != WebSocketState::Open) return;  // closing or closed: the close path reports
      return Fail(NetStage::Read, ec.message());
    }
    if (state_ == WebSocketState::Open) {
      const auto data = buffer_.cdata();
      // A handler that cannot use one message costs that message only: the error must not
      // leave this handler before the next read starts, or the connection stops reading.
      try {
        if (ws_.got_text()) {
          EmitText(std::string_view(static_cast<const char*>(data.data()), data.size()));
        } else {
          EmitBinary(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data.data()), data.size()));
        }
      } catch (const std::exception& e) {
        log::Error("[WebSocket] a message of {} bytes from {} was refused: {}", data.size(), url_.HostPort(),
                   log::Cut(e.what()));
      }
    }
    buffer_.consume(buffer_.size());
    // A close started meanwhile reads the rest of the conversation itself.
    if (state_ == WebSocketState::Open) StartRead();
  }

  void StartWrite() {
    writing_ = true;
    const Outgoing& m = queue_.front();
    ws_.text(m.text);
    ws_.async_write(asio::buffer(m.data),
                    [self = Self()](boost::system::error_code ec, std::size_t) { self->OnWrite(ec); });
  }

  void OnWrite(boost::system::error_code ec) {
    writing_ = false;
    if (!queue_.empty()) queue_.pop_front();
    if (ec) {
      queue_.clear();
      if (state_ == WebSocketState::Open || state_ == WebSocketState::Closing) Fail(NetStage::Write, ec.message());
      return;
    }
    if (!queue_.empty() && (state_ == WebSocketState::Open || state_ == WebSocketState::Closing)) return StartWrite();
    if (state_ == WebSocketState::Closing) StartClose();
  }

  void StartClose() {
    if (close_started_) return;
    close_started_ = true;
    Tcp().graceful = true;
    ws::close_reason reason(static_cast<ws::close_code>(close_code_), close_text_);
    ws_.async_close(reason, [self = Self()](boost::system::error_code ec) { self->OnClose(ec); });
  }

  void OnClose(boost::system::error_code ec) {
    if (state_ == WebSocketState::Closed) return;
    if (ec && ec != ws::error::closed) return Fail(NetStage::Close, ec.message());
    state_ = WebSocketState::Closed;
    const auto& r = ws_.reason();
    if (r.code != ws::close_code::none)
      EmitClose(static_cast<int>(r.code), std::string(r.reason.data(), r.reason.size()));
    else EmitClose(close_code_, close_text_);
    Shut();
  }

  std::shared_ptr<asio::ssl::context> tls_;
  tcp::resolver resolver_;
  ws::stream<Next> ws_;
  NetUrl url_;
  double deadline_ = 0;
  NetStage waiting_ = NetStage::Resolve;
  tcp::resolver::results_type endpoints_;
  ws::response_type response_;
  beast::flat_buffer buffer_;
  std::deque<Outgoing> queue_;
  bool writing_ = false;
  bool close_started_ = false;
  int close_code_ = 1000;
  std::string close_text_;
};

}  // namespace

// ---- WebSocket -------------------------------------------------------------------------------

WebSocket::WebSocket() : sink_(std::make_shared<Sink>()) {}

WebSocket::~WebSocket() {
  sink_->detached = true;
  if (session_) session_->Abandon();
}

void WebSocket::SetCaFile(std::string path) { NetIO::SetCaFile(std::move(path)); }

void WebSocket::UseCaFile(std::string path) {
  ca_file_ = std::move(path);
  own_ca_ = true;
}

WebSocketState WebSocket::State() const { return session_ ? session_->state_ : WebSocketState::Idle; }

void WebSocket::Connect(std::string_view url) {
  const WebSocketState s = State();
  if (s != WebSocketState::Idle && s != WebSocketState::Closed) {
    log::Warning("[WebSocket] Connect ignored: the connection is already opening or open");
    return;
  }
  std::string error;
  std::optional<NetUrl> parsed = NetUrl::Parse(url, &error);
  if (parsed && parsed->scheme != "ws" && parsed->scheme != "wss") {
    parsed.reset();
    error = "not a ws or wss address";
  }
  auto adopt = [this](std::shared_ptr<SessionBase> s) {
    session_ = std::move(s);
    sink_->current = session_.get();
  };
  if (!parsed) {
    adopt(std::make_shared<Session<false>>(sink_, nullptr));
    session_->FailSoon(NetStage::Url, "invalid address: " + error);
    return;
  }
  if (parsed->secure) {
    const std::string& ca = own_ca_ ? ca_file_ : NetIO::CaFile();
    auto tls = netdetail::TlsContext(ca, &error);
    if (!tls) {
      adopt(std::make_shared<Session<false>>(sink_, nullptr));
      session_->FailSoon(NetStage::TlsHandshake, error);
      return;
    }
    adopt(std::make_shared<Session<true>>(sink_, std::move(tls)));
  } else {
    adopt(std::make_shared<Session<false>>(sink_, nullptr));
  }
  session_->Start(std::move(*parsed), max_message_);
}

void WebSocket::SendBinary(std::span<const std::uint8_t> bytes) {
  if (!IsOpen()) return;
  session_->Send(false, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void WebSocket::SendText(std::string_view text) {
  if (!IsOpen()) return;
  session_->Send(true, std::string(text));
}

void WebSocket::Close(int code, std::string_view reason) {
  // Codes a peer may receive: 1000-1003, 1007-1014 and the application range 3000-4999.
  const bool valid = (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
  if (!valid) {
    log::Warning("[WebSocket] close code {} may not be sent; closing with 1000", code);
    code = 1000;
  }
  // The reason travels in a control frame of at most 125 bytes, 2 of them for the code.
  if (reason.size() > 123) {
    size_t n = 123;
    while (n > 0 && (static_cast<unsigned char>(reason[n]) & 0xC0) == 0x80) --n;  // whole UTF-8 characters only
    reason = reason.substr(0, n);
  }
  if (session_) session_->Close(code, std::string(reason));
}

int WebSocket::AddOnOpen(std::function<void()> fn) { return sink_->open.Add(std::move(fn)); }
int WebSocket::AddOnBinary(std::function<void(std::span<const std::uint8_t>)> fn) {
  return sink_->binary.Add(std::move(fn));
}
int WebSocket::AddOnText(std::function<void(std::string_view)> fn) { return sink_->text.Add(std::move(fn)); }
int WebSocket::AddOnError(std::function<void(const WebSocketError&)> fn) { return sink_->error.Add(std::move(fn)); }
int WebSocket::AddOnClose(std::function<void(int, const std::string&)> fn) { return sink_->close.Add(std::move(fn)); }
void WebSocket::RemoveOnOpen(int id) { sink_->open.Remove(id); }
void WebSocket::RemoveOnBinary(int id) { sink_->binary.Remove(id); }
void WebSocket::RemoveOnText(int id) { sink_->text.Remove(id); }
void WebSocket::RemoveOnError(int id) { sink_->error.Remove(id); }
void WebSocket::RemoveOnClose(int id) { sink_->close.Remove(id); }

void WebSocket::RemoveAllListeners() {
  sink_->open.Clear();
  sink_->binary.Clear();
  sink_->text.Clear();
  sink_->error.Clear();
  sink_->close.Clear();
}

}  // namespace engine
