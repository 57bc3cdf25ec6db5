#pragma once
// Loopback servers for the network tests and benchmarks: a WebSocket server (plain or TLS)
// and an HTTP server (plain or TLS), listening on 127.0.0.1 at an ephemeral port and running
// on the engine's own io_context, so a test stays single-threaded: it steps the client and the
// server together with NetIO::PollUntil or Application::Tick. Header-only so that the
// benchmarks can use the same server.
#include <utility>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net_io.h"

namespace nettest {

namespace beast = boost::beast;
namespace asio = boost::asio;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

/// A port on 127.0.0.1 that nothing listens on (bound, then released).
inline unsigned short UnusedPort() {
  tcp::acceptor a(engine::NetIO::Context(), tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  const unsigned short port = a.local_endpoint().port();
  a.close();
  return port;
}

/// One message as the WebSocket server saw it.
struct WsMessage {
  bool text;
  std::string data;
};

/// WebSocket server. By default it echoes every message back with the same kind.
class WsServer {
 public:
  /// One accepted connection; the test can talk through it.
  class Peer {
   public:
    virtual ~Peer() = default;
    /// Sends one message (queued, written in order).
    virtual void Send(bool text, std::string data) = 0;
    /// Starts a closing handshake with this code and reason.
    virtual void Close(int code, std::string reason) = 0;
    /// Drops the TCP connection without a closing handshake.
    virtual void Drop() = 0;
    /// The close code the client sent (0 until a close frame arrived).
    int closeCode = 0;
    std::string closeReason;
    bool closed = false;
  };

  struct Options {
    /// TLS context of the server (wss) or null (ws).
    std::shared_ptr<asio::ssl::context> tls;
    /// Answers the upgrade request with this status instead of accepting it (0: accept).
    int refuseStatus = 0;
    std::string refuseReason;
    /// Accepts TCP connections and then says nothing (time-out tests).
    bool silent = false;
    /// Called for every message; the default echoes it.
    std::function<void(Peer&, const WsMessage&)> onMessage;
  };

  WsServer() : WsServer(Options()) {}
  explicit WsServer(Options options)
      : options_(std::move(options)),
        acceptor_(engine::NetIO::Context(), tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    Accept();
  }
  ~WsServer() {
    *alive_ = false;
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    for (auto& p : peers_) p->Drop();
  }

  unsigned short Port() const { return acceptor_.local_endpoint().port(); }
  /// "ws://127.0.0.1:<port><path>" (wss with TLS).
  std::string Url(const std::string& path = "/") const {
    return std::string(options_.tls ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(Port()) + path;
  }
  /// Every message received, from every connection, in arrival order.
  const std::vector<WsMessage>& Received() const { return received_; }
  /// Connections accepted at TCP level.
  int Accepted() const { return accepted_; }
  /// Connections that finished the upgrade.
  int Upgraded() const { return upgraded_; }
  /// The accepted connections, oldest first.
  Peer& PeerAt(size_t i) { return *peers_.at(i); }
  size_t PeerCount() const { return peers_.size(); }

 private:
  template <bool kTls>
  class Session final : public Peer, public std::enable_shared_from_this<Session<kTls>> {
    using Next = std::conditional_t<kTls, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

   public:
    Session(WsServer& server, tcp::socket socket)
        : server_(&server), alive_(server.alive_), ws_(MakeStream(server, std::move(socket))) {}

    void Run() {
      if constexpr (kTls) {
        ws_.next_layer().async_handshake(asio::ssl::stream_base::server,
                                         [self = this->shared_from_this()](boost::system::error_code ec) {
                                           if (!ec) self->ReadRequest();
                                         });
      } else {
        ReadRequest();
      }
    }

    void Send(bool text, std::string data) override {
      if (closed) return;
      queue_.push_back({text, std::move(data)});
      if (!writing_) Write();
    }
    void Close(int code, std::string reason) override {
      ws_.async_close(websocket::close_reason(static_cast<websocket::close_code>(code), reason),
                      [self = this->shared_from_this()](boost::system::error_code) { self->closed = true; });
    }
    void Drop() override {
      closed = true;
      boost::system::error_code ignored;
      beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
      beast::get_lowest_layer(ws_).socket().close(ignored);
    }

   private:
    static Next MakeStream(WsServer& server, tcp::socket socket) {
      if constexpr (kTls) return Next(beast::tcp_stream(std::move(socket)), *server.options_.tls);
      else return Next(std::move(socket));
    }

    void ReadRequest() {
      if (server_->options_.silent) return;
      http::async_read(ws_.next_layer(), buffer_, request_,
                       [self = this->shared_from_this()](boost::system::error_code ec, size_t) {
                         if (ec || !*self->alive_) return;
                         self->OnRequest();
                       });
    }

    void OnRequest() {
      if (server_->options_.refuseStatus) {
        auto res = std::make_shared<http::response<http::string_body>>();
        res->result(static_cast<unsigned>(server_->options_.refuseStatus));
        res->reason(server_->options_.refuseReason);
        res->version(11);
        res->body() = "refused";
        res->prepare_payload();
        http::async_write(ws_.next_layer(), *res,
                          [self = this->shared_from_this(), res](boost::system::error_code, size_t) { self->Drop(); });
        return;
      }
      ws_.async_accept(request_, [self = this->shared_from_this()](boost::system::error_code ec) {
        if (ec || !*self->alive_) return;
        ++self->server_->upgraded_;
        self->Read();
      });
    }

    void Read() {
      ws_.async_read(in_, [self = this->shared_from_this()](boost::system::error_code ec, size_t) {
        if (!*self->alive_) return;
        if (ec) {
          self->closed = true;
          if (ec == websocket::error::closed) {
            self->closeCode = self->ws_.reason().code;
            self->closeReason.assign(self->ws_.reason().reason.data(), self->ws_.reason().reason.size());
          }
          return;
        }
        WsMessage m{self->ws_.got_text(), beast::buffers_to_string(self->in_.data())};
        self->in_.consume(self->in_.size());
        self->server_->received_.push_back(m);
        if (self->server_->options_.onMessage) self->server_->options_.onMessage(*self, m);
        else self->Send(m.text, m.data);
        self->Read();
      });
    }

    void Write() {
      writing_ = true;
      ws_.text(queue_.front().text);
      ws_.async_write(asio::buffer(queue_.front().data),
                      [self = this->shared_from_this()](boost::system::error_code ec, size_t) {
                        self->writing_ = false;
                        self->queue_.pop_front();
                        if (ec) {
                          self->queue_.clear();
                          return;
                        }
                        if (!self->queue_.empty()) self->Write();
                      });
    }

    WsServer* server_;
    std::shared_ptr<bool> alive_;
    websocket::stream<Next> ws_;
    beast::flat_buffer buffer_;
    beast::flat_buffer in_;
    http::request<http::string_body> request_;
    std::deque<WsMessage> queue_;
    bool writing_ = false;
  };

  void Accept() {
    acceptor_.async_accept([this, alive = alive_](boost::system::error_code ec, tcp::socket socket) {
      if (ec || !*alive) return;
      ++accepted_;
      socket.set_option(tcp::no_delay(true), ec);
      std::shared_ptr<Peer> peer;
      if (options_.tls) {
        auto s = std::make_shared<Session<true>>(*this, std::move(socket));
        peer = s;
        s->Run();
      } else {
        auto s = std::make_shared<Session<false>>(*this, std::move(socket));
        peer = s;
        s->Run();
      }
      peers_.push_back(peer);
      Accept();
    });
  }

  Options options_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  tcp::acceptor acceptor_;
  std::vector<std::shared_ptr<Peer>> peers_;
  std::vector<WsMessage> received_;
  int accepted_ = 0;
  int upgraded_ = 0;
};

/// What the HTTP server answers for one path.
struct HttpReply {
  HttpReply(int s = 200, std::string b = {}) : status(s), body(std::move(b)) {}
  /// These bytes instead of a response, then the connection closes.
  static HttpReply Raw(std::string bytes) {
    HttpReply r;
    r.raw = std::move(bytes);
    return r;
  }
  /// The body in chunked transfer coding.
  static HttpReply Chunked(int s, std::string b) {
    HttpReply r(s, std::move(b));
    r.chunked = true;
    return r;
  }
  /// Reads the request and never answers.
  static HttpReply Silent() {
    HttpReply r;
    r.silent = true;
    return r;
  }

  int status = 200;
  std::string body;
  /// Sent as it is instead of a formatted response (then the connection closes).
  std::string raw;
  /// Chunked transfer instead of Content-Length.
  bool chunked = false;
  /// Accept the request and never answer.
  bool silent = false;
};

/// HTTP server answering GET and HEAD from a table of paths; other paths get 404.
class HttpServer {
 public:
  explicit HttpServer(std::shared_ptr<asio::ssl::context> tls = nullptr)
      : tls_(std::move(tls)),
        acceptor_(engine::NetIO::Context(), tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    Accept();
  }
  ~HttpServer() {
    *alive_ = false;
    boost::system::error_code ignored;
    acceptor_.close(ignored);
  }

  /// The answer for `path`.
  void Route(const std::string& path, HttpReply reply) { routes_[path] = std::move(reply); }
  std::string Url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) +
           path;
  }
  /// The requests received: method and target.
  const std::vector<std::string>& Requests() const { return requests_; }
  /// The last request's header field of this name.
  std::string LastHeader(const std::string& name) const {
    auto it = last_headers_.find(name);
    return it == last_headers_.end() ? std::string() : it->second;
  }

 private:
  template <bool kTls>
  class Session final : public std::enable_shared_from_this<Session<kTls>> {
    using Stream = std::conditional_t<kTls, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

   public:
    Session(HttpServer& server, tcp::socket socket)
        : server_(&server), alive_(server.alive_), stream_(Make(server, std::move(socket))) {}
    void Run() {
      if constexpr (kTls) {
        stream_.async_handshake(asio::ssl::stream_base::server,
                                [self = this->shared_from_this()](boost::system::error_code ec) {
                                  if (!ec) self->Read();
                                });
      } else {
        Read();
      }
    }

   private:
    static Stream Make(HttpServer& server, tcp::socket socket) {
      if constexpr (kTls) return Stream(beast::tcp_stream(std::move(socket)), *server.tls_);
      else return Stream(std::move(socket));
    }
    void Read() {
      http::async_read(stream_, buffer_, request_,
                       [self = this->shared_from_this()](boost::system::error_code ec, size_t) {
                         if (ec || !*self->alive_) return;
                         self->Answer();
                       });
    }
    void Answer() {
      HttpServer& s = *server_;
      s.requests_.push_back(std::string(request_.method_string()) + " " + std::string(request_.target()));
      s.last_headers_.clear();
      for (const auto& f : request_) s.last_headers_[std::string(f.name_string())] = std::string(f.value());
      auto it = s.routes_.find(std::string(request_.target()));
      HttpReply reply = it != s.routes_.end() ? it->second : HttpReply(404, "no such path");
      if (reply.silent) {
        s.held_.push_back(this->shared_from_this());  // keep the connection open, say nothing
        return;
      }
      if (!reply.raw.empty()) {
        auto raw = std::make_shared<std::string>(reply.raw);
        asio::async_write(stream_, asio::buffer(*raw),
                          [self = this->shared_from_this(), raw](boost::system::error_code, size_t) { self->Shut(); });
        return;
      }
      auto res = std::make_shared<http::response<http::string_body>>();
      res->result(static_cast<unsigned>(reply.status));
      res->version(11);
      res->set(http::field::connection, "close");
      res->body() = reply.body;
      if (reply.chunked) res->chunked(true);
      else res->prepare_payload();
      if (request_.method() == http::verb::head) {
        auto sr = std::make_shared<http::response_serializer<http::string_body>>(*res);
        http::async_write_header(
            stream_, *sr,
            [self = this->shared_from_this(), res, sr](boost::system::error_code, size_t) { self->Shut(); });
        return;
      }
      http::async_write(stream_, *res,
                        [self = this->shared_from_this(), res](boost::system::error_code, size_t) { self->Shut(); });
    }
    void Shut() {
      boost::system::error_code ignored;
      beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_send, ignored);
      beast::get_lowest_layer(stream_).socket().close(ignored);
    }

    HttpServer* server_;
    std::shared_ptr<bool> alive_;
    Stream stream_;
    beast::flat_buffer buffer_;
    http::request<http::string_body> request_;
  };

  void Accept() {
    acceptor_.async_accept([this, alive = alive_](boost::system::error_code ec, tcp::socket socket) {
      if (ec || !*alive) return;
      if (tls_) std::make_shared<Session<true>>(*this, std::move(socket))->Run();
      else std::make_shared<Session<false>>(*this, std::move(socket))->Run();
      Accept();
    });
  }

  std::shared_ptr<asio::ssl::context> tls_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  tcp::acceptor acceptor_;
  std::map<std::string, HttpReply> routes_;
  std::vector<std::string> requests_;
  std::map<std::string, std::string> last_headers_;
  std::vector<std::shared_ptr<void>> held_;
};

}  // namespace nettest
