#include "tools/fish_server/fish_server.h"

#include <utility>  // before Asio: its C++20 headers use std::exchange without including it

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <deque>

#include "engine/log.h"
#include "engine/net_io.h"

namespace varemo::fishserver {

namespace beast = boost::beast;
namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

std::string Envelope(const std::string& command, const nlohmann::json& data, int result) {
  nlohmann::ordered_json e;
  e["CMDType"] = command;
  e["Data"] = data;
  e["Result"] = result;
  return e.dump();
}

namespace {

/// What the core needs of a connection, whatever its transport.
class SessionBase {
 public:
  virtual ~SessionBase() = default;
  virtual void Start() = 0;
  virtual void Send(std::string text) = 0;
  virtual void Close(int code) = 0;
  virtual void Drop() = 0;
};

}  // namespace

struct FishServer::Core : std::enable_shared_from_this<Core> {
  FishServer* owner = nullptr;
  tcp::acceptor acceptor{engine::NetIO::Context()};
  std::shared_ptr<asio::ssl::context> tls;
  std::vector<std::weak_ptr<SessionBase>> sessions;
  std::vector<FishRequest> received;
  int live = 0;
  int bullets = 0;
  bool stopped = false;

  void Accept();
  std::vector<std::string> Answer(const std::string& frame);
};

namespace {

template <bool kTls>
class Session final : public SessionBase, public std::enable_shared_from_this<Session<kTls>> {
  using Next = std::conditional_t<kTls, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

 public:
  Session(tcp::socket socket, std::shared_ptr<FishServer::Core> core)
      : core_(std::move(core)), ws_(MakeStream(std::move(socket), core_->tls.get())) {}

  void Start() override {
    if constexpr (kTls) {
      ws_.next_layer().async_handshake(asio::ssl::stream_base::server,
                                       [self = this->shared_from_this()](beast::error_code ec) {
                                         if (!ec) self->Accept();
                                       });
    } else {
      Accept();
    }
  }
  void Send(std::string text) override {
    if (!open_) return;
    queue_.push_back(std::move(text));
    if (!writing_) DoWrite();
  }
  void Close(int code) override {
    if (!open_) return;
    closing_ = true;
    code_ = code;
    if (!writing_) DoClose();
  }
  void Drop() override {
    beast::error_code ec;
    auto& socket = beast::get_lowest_layer(ws_).socket();
    socket.shutdown(tcp::socket::shutdown_both, ec);
    socket.close(ec);
    Closed();
  }

 private:
  static websocket::stream<Next> MakeStream(tcp::socket socket, asio::ssl::context* tls) {
    if constexpr (kTls) {
      return websocket::stream<Next>(std::move(socket), *tls);
    } else {
      (void)tls;
      return websocket::stream<Next>(std::move(socket));
    }
  }
  void Accept() {
    ws_.async_accept([self = this->shared_from_this()](beast::error_code ec) { self->OnAccept(ec); });
  }
  void OnAccept(beast::error_code ec) {
    if (ec || core_->stopped) return;
    ws_.text(true);
    open_ = true;
    ++core_->live;
    DoRead();
  }
  void DoRead() {
    ws_.async_read(buffer_,
                   [self = this->shared_from_this()](beast::error_code ec, std::size_t n) { self->OnRead(ec, n); });
  }
  void OnRead(beast::error_code ec, std::size_t n) {
    if (ec) {
      Closed();
      return;
    }
    std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(n);
    if (!core_->stopped)
      for (auto& answer : core_->Answer(text)) Send(std::move(answer));
    DoRead();
  }
  void DoWrite() {
    writing_ = true;
    ws_.async_write(asio::buffer(queue_.front()), [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      self->writing_ = false;
      self->queue_.pop_front();
      if (ec) {
        self->queue_.clear();
        return;
      }
      if (!self->queue_.empty()) self->DoWrite();
      else if (self->closing_) self->DoClose();
    });
  }
  void DoClose() {
    ws_.async_close(websocket::close_reason(static_cast<websocket::close_code>(code_)),
                    [self = this->shared_from_this()](beast::error_code) { self->Closed(); });
  }
  void Closed() {
    if (!open_) return;
    open_ = false;
    --core_->live;
  }

  std::shared_ptr<FishServer::Core> core_;
  websocket::stream<Next> ws_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  bool open_ = false, writing_ = false, closing_ = false;
  int code_ = 1000;
};

}  // namespace

void FishServer::Core::Accept() {
  acceptor.async_accept([weak = weak_from_this()](beast::error_code ec, tcp::socket socket) {
    auto core = weak.lock();
    if (!core || core->stopped || ec) return;
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    std::shared_ptr<SessionBase> session;
    if (core->tls) session = std::make_shared<Session<true>>(std::move(socket), core);
    else session = std::make_shared<Session<false>>(std::move(socket), core);
    std::erase_if(core->sessions, [](const std::weak_ptr<SessionBase>& w) { return w.expired(); });
    core->sessions.push_back(session);
    session->Start();
    core->Accept();
  });
}

std::vector<std::string> FishServer::Core::Answer(const std::string& frame) {
  const std::size_t brace = frame.find('{');
  FishRequest req;
  req.command = frame.substr(0, brace);
  req.raw = frame;
  if (brace != std::string::npos) req.record = nlohmann::json::parse(frame.substr(brace), nullptr, false);
  engine::log::Info("[FishServer] received \"{}\"", req.command);
  received.push_back(req);
  if (owner->silent) return {};

  if (auto r = owner->refusals.find(req.command); r != owner->refusals.end())
    return {Envelope(req.command, {{"CMDType", req.command}, {"Data", ""}, {"Result", r->second}}, 1)};
  if (auto s = owner->replies.find(req.command); s != owner->replies.end()) {
    std::vector<std::string> out;
    for (const auto& e : s->second) out.push_back(e.dump());
    return out;
  }
  const auto field = [&](const char* key) {
    return req.record.is_object() ? req.record.value(key, nlohmann::json()) : nlohmann::json();
  };
  if (req.command == "5Login") {
    nlohmann::json pavilion = {
        {"Betidlist", {1, 2, 3, 4, 5}}, {"BetForm", {0.1, 0.2, 0.5, 1.0, 2.0}}, {"Minscore", 0.1}, {"Maxscore", 2.0}};
    return {Envelope(req.command, {{"Credit", owner->credit},
                                   {"Pavilion", pavilion},
                                   {"SeatID", owner->seat},
                                   {"Session", "fish-session"},
                                   {"Token", ""},
                                   {"CurrencySymbol", "$"}})};
  }
  if (req.command == "9GetCredit")
    return {Envelope(req.command, {{"Credit", owner->credit}, {"Currency", field("Currency")}})};
  if (req.command == "3Bet") {
    const nlohmann::json index = field("BetIndex");
    const int bet = index.is_number_integer() ? index.get<int>() : 1;
    static constexpr double kForms[] = {0.1, 0.2, 0.5, 1.0, 2.0};
    const double amount = (bet >= 1 && bet <= 5) ? kForms[bet - 1] : kForms[0];
    owner->credit -= amount;
    return {Envelope(req.command, {{"SeatID", field("SeatID")},
                                   {"BulletID", "B" + std::to_string(++bullets)},
                                   {"Betindex", bet},
                                   {"Credit", owner->credit}})};
  }
  return {};
}

FishServer::FishServer(unsigned short port, std::shared_ptr<boost::asio::ssl::context> tls)
    : core_(std::make_shared<Core>()) {
  core_->owner = this;
  core_->tls = std::move(tls);
  const tcp::endpoint at(asio::ip::make_address("127.0.0.1"), port);
  core_->acceptor.open(at.protocol());
  core_->acceptor.set_option(asio::socket_base::reuse_address(true));
  core_->acceptor.bind(at);
  core_->acceptor.listen();
  core_->Accept();
}

FishServer::~FishServer() {
  core_->stopped = true;
  beast::error_code ec;
  core_->acceptor.close(ec);
  for (auto& w : core_->sessions)
    if (auto s = w.lock()) s->Drop();
  core_->owner = nullptr;
}

std::string FishServer::Url() const {
  return std::string(core_->tls ? "wss" : "ws") +
         "://127.0.0.1:" + std::to_string(core_->acceptor.local_endpoint().port()) + "/fish";
}

void FishServer::Push(const std::string& text) {
  for (auto& w : core_->sessions)
    if (auto s = w.lock()) s->Send(text);
}

void FishServer::Close(int code) {
  for (auto& w : core_->sessions)
    if (auto s = w.lock()) s->Close(code);
}

const std::vector<FishRequest>& FishServer::Received() const { return core_->received; }
int FishServer::LiveCount() const { return core_->live; }

}  // namespace varemo::fishserver
