/*
 * Runs a WebSocket server on the loopback address that plays both the lobby and the game server
 * for a client. Accept makes a Session for a connection; the session reads the HTTP request, lets
 * Core judge its address and passes incoming messages to OnMessage, where scripted replies win
 * over built-in ones. Timed work (held replies, heartbeats, pushes, closes) is done by Check,
 * which the network poll calls. Handlers, Check and the public calls share Core's state without
 * locks, so they must not run at the same time. Sessions own the Core, which holds them weakly
 * except in `hung`.
 */
#include "tools/lobby_server/test_server.h"
#include "tools/lobby_server/advert_answers.h"

#include <utility>  // before Asio: its C++20 headers use std::exchange without including it

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <type_traits>

#include <fmt/format.h>

#include "brand.pb.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/net_io.h"
#include "heartbeat.pb.h"
#include "lbyproto.pb.h"
#include "login.pb.h"
#include "player.pb.h"
#include "shop.pb.h"
#include "slotgameproto.pb.h"
#include "tools/lobby_server/feature_answers.h"
#include "tools/lobby_server/launch_answers.h"
#include "tools/lobby_server/machine_tables.h"
#include "tools/lobby_server/profile_answers.h"
#include "tools/lobby_server/social_answers.h"

namespace varemo::testserver {

namespace beast = boost::beast;
namespace asio = boost::asio;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Protocol numbers the server answers, from the schemas' generated enumerations.
constexpr uint32_t kMainConnect = lbyproto::CONNECT;
constexpr uint32_t kMainCommon = lbyproto::COMMON;
constexpr uint32_t kMainGameStatus = lbyproto::GAME_STATUS;
constexpr uint32_t kMainGameMsg = lbyproto::GAME_MSG;
constexpr uint32_t kMainPlayer = lbyproto::MAIN_PLAYER;
constexpr uint32_t kMainPing = lbyproto::MAIN_PING;
constexpr uint32_t kSubConnectConfig = lbyproto::CONNECT_CONFIG;
constexpr uint32_t kSubSitDown = lbyproto::SITDOWN;
constexpr uint32_t kSubInitSuccess = lbyproto::INIT_SUCCESS;
constexpr uint32_t kSubAccountUpd = lbyproto::ACCOUNT_Upd;
constexpr uint32_t kSubBet = slotgameproto::SUB_BET;
constexpr uint32_t kSubBetSelect = slotgameproto::SUB_Bet_Select;

// The lobby URL's query names, in placeholder order {0} to {6}.
constexpr const char* kLobbyParams[] = {"token", "userId", "userId2", "machineCode", "region", "ip", "account"};

int64_t Now() { return engine::Clock().WallMillis(); }

// Decodes %XX escapes in either letter case. An escape that is cut short or not hexadecimal stays
// as it is ("%4" and "%zz" come out unchanged), and a plus sign is not turned into a space.
std::string Decode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// One query parameter: its raw (still encoded) value and the decoded one.
struct Param {
  // Kept beside the decoded value so that JudgeLobby can tell a brace left in the address from one
  // sent as %7B.
  std::string raw;
  std::string value;
};

// A multimap keeps repeated names, so that the judging methods can count them. Empty pairs are
// skipped and a name without "=" gets an empty value: "a=1&&b" gives a with "1" and b with "".
std::multimap<std::string, Param> ParseQuery(std::string_view query) {
  std::multimap<std::string, Param> out;
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view pair = query.substr(start, end - start);
    if (!pair.empty()) {
      const std::size_t eq = pair.find('=');
      const std::string_view name = pair.substr(0, eq);
      const std::string_view raw = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
      out.emplace(Decode(name), Param{std::string(raw), Decode(raw)});
    }
    start = end + 1;
  }
  return out;
}

// A null `payload` leaves the envelope's msg unset, while a message without any field set still
// makes msg present with empty bytes. A receiver can tell the two apart with has_msg.
std::string Frame(uint32_t main, uint32_t sub, const google::protobuf::Message* payload) {
  lbyproto::Head head;
  head.set_mainid(main);
  head.set_subid(sub);
  if (payload != nullptr) payload->SerializeToString(head.mutable_msg()->mutable_value());
  return head.SerializeAsString();
}

}  // namespace

// ---- sessions ------------------------------------------------------------------------------

class SessionBase : public std::enable_shared_from_this<SessionBase> {
 public:
  virtual ~SessionBase() = default;
  virtual void Start() = 0;
  virtual void Send(std::string bytes) = 0;
  virtual void SendWire(std::string bytes) = 0;
  /// Stops reading once what is queued is written, and stays open (see ScriptedFrame::hang).
  virtual void Hang() = 0;
  // Lets the queued messages go out first and then sends a close frame with `code`.
  virtual void Close(int code) = 0;
  // Cuts the socket at once, without a close frame; messages still queued are lost.
  virtual void Drop() = 0;

  Endpoint endpoint = Endpoint::Lobby;
  // `open` is true from the accepted upgrade until the connection ends. `closed` is also set for a
  // connection that ends before its upgrade, for instance on a failed handshake, so the two are
  // not opposites.
  bool open = false;
  bool closed = false;
  // Set by Check once silentAfterMs has passed, and for this connection only; Core::silent is the
  // switch for a whole endpoint.
  bool silent = false;
  int64_t openedAt = 0;
  int64_t nextHeartbeat = 0;
  // Index of the first scripted push not sent yet.
  std::size_t nextPush = 0;
  std::string gameId;  // a game connection's machine, from its address
};

struct TestServer::Core : std::enable_shared_from_this<TestServer::Core> {
  // The script's balance, machine, seed and bets are copied into `slots` here, so changing them
  // later through script() does not reach that table. Replies, pushes and timings are read from
  // the script when they are needed.
  Core(Options o, Script s)
      : options(std::move(o)),
        script(std::move(s)),
        acceptor(engine::NetIO::Context()),
        slots(SlotTable::Settings{script.startBalance, script.slotMachine, script.slotSeed, script.refuseBets,
                                  script.silentBets, script.bets}),
        machines(script.machineFolder,
                 SlotTable::Settings{script.startBalance, script.slotMachine, script.slotSeed, script.refuseBets,
                                     script.silentBets, script.bets},
                 slots) {
    slots.SetLateBets(script.lateBets);
  }

  Options options;
  std::vector<std::string> packagesServed;
  // Must stay declared before `slots` and `machines`: members are initialised in declaration
  // order, and both are built from `script`. For the same reason `machines`, which is given
  // `slots`, comes after it.
  Script script;
  tcp::acceptor acceptor;
  // Weak, so that a connection lives only as long as its pending handlers hold it; Accept removes
  // the expired entries.
  std::vector<std::weak_ptr<SessionBase>> sessions;
  std::vector<std::shared_ptr<SessionBase>> hung;  // kept open, unread, until the server stops
  std::vector<ReceivedFrame> received;
  bool stopped = false;
  // Indexed by Index(), 0 for the lobby and 1 for the game, as are `opened` and `echoes`.
  bool silent[2] = {false, false};
  bool answerPings = true;
  // Connections opened so far; closing one does not lower the count.
  int opened[2] = {0, 0};
  int echoes[2] = {0, 0};
  int refused = 0;
  int pongs = 0;
  uint64_t sent = 0;
  std::string lastRefusal;
  SlotTable slots;
  MachineTables machines;
  FeatureAnswers features;
  // Scripted replies held back by their rule's "afterMs", in the order they were made.
  struct HeldReply {
    int64_t due = 0;
    std::weak_ptr<SessionBase> session;
    std::vector<ScriptedFrame> frames;
  };
  std::vector<HeldReply> held;
  RewardAnswers rewards;

  static int Index(Endpoint e) { return e == Endpoint::Lobby ? 0 : 1; }
  const ConnectionScript& ScriptOf(Endpoint e) const { return e == Endpoint::Lobby ? script.lobby : script.game; }

  void Listen();
  void Accept();
  void Stop();
  bool Check();

  // The upgrade decision: 0 to accept, else the HTTP status to refuse with.
  int Judge(const http::request<http::string_body>& req, Endpoint& endpoint, std::string& gameId);
  bool JudgeLobby(const std::multimap<std::string, Param>& params);
  bool JudgeGame(const std::multimap<std::string, Param>& params, std::string& gameId);
  void Refuse(std::string why) {
    ++refused;
    lastRefusal = std::move(why);
    engine::log::Info("[TestServer] upgrade refused: {}", lastRefusal);
  }

  void OnOpen(SessionBase& s);
  void OnMessage(SessionBase& s, const std::string& bytes);
  void OnClosed(SessionBase& s) {
    s.closed = true;
    s.open = false;
  }
  // `sent` counts frames handed to a session, including those that Send then drops because the
  // connection is closing.
  void SendTo(SessionBase& s, uint32_t main, uint32_t sub, const google::protobuf::Message* payload) {
    s.Send(Frame(main, sub, payload));
    ++sent;
  }
  // Raw bytes win: when `wire` is filled, the frame's numbers and payload are not used.
  void SendScripted(SessionBase& s, const ScriptedFrame& f) {
    if (!f.wire.empty()) {
      s.SendWire(f.wire);
      ++sent;
    } else {
      SendTo(s, f.main, f.sub, f.payload.get());
    }
    if (f.hang) {
      // After the read is cancelled no handler holds an idle session any more, so this reference
      // is what keeps its socket open.
      hung.push_back(s.shared_from_this());
      s.Hang();
    }
  }
  bool Answer(SessionBase& s, const lbyproto::Head& head);
  void AnswerBuiltIn(SessionBase& s, const lbyproto::Head& head);
  void AnswerGame(SessionBase& s, const lbyproto::Head& head);
  std::string GameUrlFor(const std::string& gameId) const;
  std::string BaseUrl() const {
    return std::string(options.tls ? "wss://" : "ws://") + options.host + ":" +
           std::to_string(acceptor.local_endpoint().port());
  }

  // `f` must not add or remove entries of `sessions`, since the loop walks the vector itself.
  // Closing or dropping a session inside `f` is fine, because that changes only the session.
  template <class F>
  void ForEachLive(Endpoint e, F&& f) {
    for (auto& w : sessions)
      if (auto s = w.lock())
        if (s->open && !s->closed && s->endpoint == e) f(*s);
  }
};

namespace {

template <bool kTls>
class Session final : public SessionBase {
  using Lowest = beast::tcp_stream;
  using Next = std::conditional_t<kTls, beast::ssl_stream<Lowest>, Lowest>;

 public:
  // `ws_` is built from the options inside `core_`, so `core_` must stay declared before `ws_`.
  Session(tcp::socket socket, std::shared_ptr<TestServer::Core> core)
      : core_(std::move(core)), ws_(MakeStream(std::move(socket), core_->options.tls.get())) {}

  void Start() override {
    if constexpr (kTls) {
      ws_.next_layer().async_handshake(asio::ssl::stream_base::server,
                                       [self = Self()](beast::error_code ec) { self->OnTls(ec); });
    } else {
      ReadRequest();
    }
  }

  // Messages are written one at a time: this call starts a write only when none is running, and
  // OnWrite starts each following one. Whatever comes before the connection is open, or after
  // Close, is dropped without notice.
  void Send(std::string bytes) override {
    if (!open || closed || closing_) return;
    queue_.push_back(Outgoing{false, std::move(bytes)});
    if (!writing_) DoWrite();
  }

  void SendWire(std::string bytes) override {
    if (!open || closed || closing_) return;
    queue_.push_back(Outgoing{true, std::move(bytes)});
    if (!writing_) DoWrite();
  }

  // Cancelling the socket would also abort a write in progress. With one under way, the cancel
  // therefore waits until OnWrite finds the queue empty.
  void Hang() override {
    hang_ = true;
    if (!writing_) StopReading();
  }

  // `closing_` refuses further messages and makes repeated calls harmless. Check relies on that:
  // once closeAfterMs has passed it calls Close at each poll until the connection is down.
  void Close(int code) override {
    if (!open || closed || closing_) return;
    closing_ = true;
    closeCode_ = code;
    if (!writing_) DoClose();
  }

  // Errors are ignored because Stop also calls this for sessions whose socket is closed already.
  void Drop() override {
    beast::error_code ec;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
    beast::get_lowest_layer(ws_).socket().close(ec);
    if (open) core_->OnClosed(*this);
    closed = true;
  }

 private:
  // Static because it runs while the members are still being built. `tls` must not be null in the
  // TLS variant, which Accept picks only when the options carry a context.
  static websocket::stream<Next> MakeStream(tcp::socket socket, asio::ssl::context* tls) {
    if constexpr (kTls) {
      return websocket::stream<Next>(std::move(socket), *tls);
    } else {
      (void)tls;
      return websocket::stream<Next>(std::move(socket));
    }
  }

  std::shared_ptr<Session> Self() { return std::static_pointer_cast<Session>(shared_from_this()); }

  void OnTls(beast::error_code ec) {
    if (ec) {
      engine::log::Info("[TestServer] tls handshake: {}", ec.message());
      closed = true;
      return;
    }
    ReadRequest();
  }

  // The request is read here and not by the WebSocket stream, so that an upgrade can be refused
  // with a chosen status and a plain GET can be answered on the same port. The handler holds
  // Self(), which keeps the session and the buffers in it alive until the read ends; the other
  // operations do the same.
  void ReadRequest() {
    http::async_read(ws_.next_layer(), httpBuffer_, request_,
                     [self = Self()](beast::error_code ec, std::size_t) { self->OnRequest(ec); });
  }

  void OnRequest(beast::error_code ec) {
    if (ec || core_->stopped) {
      closed = true;
      return;
    }
    if (!websocket::is_upgrade(request_)) {
      ServePackage();
      return;
    }
    Endpoint endpoint = Endpoint::Lobby;
    // Fills the session's own `gameId`, by which AnswerGame later finds the table to play on.
    const int status = core_->Judge(request_, endpoint, gameId);
    if (status != 0) {
      response_.result(static_cast<http::status>(status));
      response_.version(request_.version());
      response_.set(http::field::content_type, "text/plain");
      response_.keep_alive(false);
      response_.body() = "refused\n";
      response_.prepare_payload();
      // The write uses `response_` after this function has returned, which is why the response is
      // a member and not a local.
      http::async_write(ws_.next_layer(), response_, [self = Self()](beast::error_code, std::size_t) {
        beast::error_code ignored;
        beast::get_lowest_layer(self->ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(self->ws_).socket().close(ignored);
        self->closed = true;
      });
      return;
    }
    this->endpoint = endpoint;
    // The request has already been taken off the stream, so the handshake gets it as an argument.
    ws_.async_accept(request_, [self = Self()](beast::error_code e) { self->OnAccept(e); });
  }

  // A plain GET of "/packages/<name>.pkg": the file from the package folder, else 404. Only a
  // plain file name is looked up, so no request reaches outside the folder.
  void ServePackage() {
    const std::string_view target(request_.target().data(), request_.target().size());
    constexpr std::string_view kPrefix = "/packages/";
    // The query is cut off and nothing is decoded: "/packages/a.pkg?v=2" looks up "a.pkg", while
    // "/packages/x/a.pkg" fails the test below on its slash and gets 404.
    std::string name(target.substr(0, target.find('?')));
    name = name.starts_with(kPrefix) ? name.substr(kPrefix.size()) : std::string();
    const bool plain = !name.empty() && name.front() != '.' && name.ends_with(".pkg") &&
                       std::all_of(name.begin(), name.end(), [](char c) {
                         // The cast is needed because isalnum is undefined for negative char
                         // values.
                         return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
                       });
    std::string bytes;
    bool found = false;
    if (plain && request_.method() == http::verb::get && !core_->options.packageStore.empty()) {
      std::ifstream in(std::filesystem::path(core_->options.packageStore) / name, std::ios::binary);
      if (in) {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        found = true;
        // Only files that could be opened are listed, so a request answered with 404 does not show
        // up.
        core_->packagesServed.push_back(name);
      }
    }
    response_.result(found ? http::status::ok : http::status::not_found);
    response_.version(request_.version());
    response_.set(http::field::content_type, found ? "application/octet-stream" : "text/plain");
    response_.keep_alive(false);
    response_.body() = found ? std::move(bytes) : std::string("no such package\n");
    response_.prepare_payload();
    http::async_write(ws_.next_layer(), response_, [self = Self()](beast::error_code, std::size_t) {
      beast::error_code ignored;
      beast::get_lowest_layer(self->ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
      beast::get_lowest_layer(self->ws_).socket().close(ignored);
      self->closed = true;
    });
  }

  void OnAccept(beast::error_code ec) {
    if (ec || core_->stopped) {
      closed = true;
      return;
    }
    ws_.binary(true);
    // Has to come before OnOpen, whose opening frames Send would otherwise drop. Reading starts
    // last, so those frames are queued before any request can be answered.
    open = true;
    core_->OnOpen(*this);
    DoRead();
  }

  void DoRead() {
    ws_.async_read(readBuffer_, [self = Self()](beast::error_code ec, std::size_t n) { self->OnRead(ec, n); });
  }

  void OnRead(beast::error_code ec, std::size_t n) {
    // Tested before the error, because the cancel in StopReading arrives here as an error and
    // would mark the connection as closed.
    if (hang_) return;  // no longer listening; the connection stays as it is
    if (ec) {
      if (open) core_->OnClosed(*this);
      closed = true;
      return;
    }
    std::string bytes = beast::buffers_to_string(readBuffer_.data());
    readBuffer_.consume(n);
    if (!core_->stopped) core_->OnMessage(*this, bytes);
    DoRead();
  }

  // The front entry stays in the queue until OnWrite removes it, since the running write uses its
  // bytes. Adding to the end of a deque does not move it, so Send may queue more in the meantime.
  void DoWrite() {
    writing_ = true;
    const Outgoing& out = queue_.front();
    // Raw bytes go to the layer below the WebSocket stream, still through TLS where that is used,
    // and get no frame header.
    if (out.wire) {
      asio::async_write(ws_.next_layer(), asio::buffer(out.bytes),
                        [self = Self()](beast::error_code ec, std::size_t) { self->OnWrite(ec); });
      return;
    }
    ws_.binary(true);
    ws_.async_write(asio::buffer(out.bytes), [self = Self()](beast::error_code ec, std::size_t) { self->OnWrite(ec); });
  }

  void OnWrite(beast::error_code ec) {
    writing_ = false;
    queue_.pop_front();
    // A failed write drops the rest of the queue, so no later message is tried on the broken
    // stream.
    if (ec) {
      queue_.clear();
      return;
    }
    if (!queue_.empty()) {
      DoWrite();
    } else if (hang_) {
      StopReading();
    } else if (closing_) {
      DoClose();
    }
  }

  // Cancels the pending read, leaving the socket open and unread.
  void StopReading() {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().cancel(ignored);
  }

  // The handler is empty because the pending read notices the end: it finishes with an error and
  // OnRead then calls OnClosed. Until then the session still counts as open.
  void DoClose() {
    ws_.async_close(websocket::close_reason(static_cast<websocket::close_code>(closeCode_)),
                    [self = Self()](beast::error_code) {});
  }

  std::shared_ptr<TestServer::Core> core_;
  websocket::stream<Next> ws_;
  beast::flat_buffer httpBuffer_;
  beast::flat_buffer readBuffer_;
  http::request<http::string_body> request_;
  http::response<http::string_body> response_;
  // One message to send: framed by the WebSocket stream, or raw bytes below the framing.
  struct Outgoing {
    bool wire = false;
    std::string bytes;
  };
  std::deque<Outgoing> queue_;
  bool writing_ = false;
  bool hang_ = false;
  bool closing_ = false;
  int closeCode_ = 1000;
};

}  // namespace

// ---- the core ------------------------------------------------------------------------------

void TestServer::Core::Listen() {
  // Listens on loopback whatever options.host says, so that host name has to lead to this machine.
  // With port 0 the system picks a free one, and Port() reports it.
  const tcp::endpoint at(asio::ip::make_address("127.0.0.1"), options.port);
  acceptor.open(at.protocol());
  acceptor.set_option(asio::socket_base::reuse_address(true));
  acceptor.bind(at);
  acceptor.listen();
  Accept();
  // A weak reference, so that the poll check does not keep the core alive.
  std::weak_ptr<Core> weak = weak_from_this();
  engine::NetIO::AddPollCheck([weak] {
    auto core = weak.lock();
    return core && core->Check();
  });
}

// Each accepted connection starts the next accept. The chain ends when Stop closes the acceptor,
// and the weak reference lets the core go while an accept is pending.
void TestServer::Core::Accept() {
  acceptor.async_accept([weak = weak_from_this()](beast::error_code ec, tcp::socket socket) {
    auto core = weak.lock();
    if (!core || core->stopped || ec) return;
    // Small frames go out at once (no waiting for the peer's delayed acknowledgement).
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    std::shared_ptr<SessionBase> session;
    if (core->options.tls) {
      session = std::make_shared<Session<true>>(std::move(socket), core);
    } else {
      session = std::make_shared<Session<false>>(std::move(socket), core);
    }
    std::erase_if(core->sessions, [](const std::weak_ptr<SessionBase>& w) { return w.expired(); });
    core->sessions.push_back(session);
    session->Start();
    core->Accept();
  });
}

// `stopped` is set first, so that handlers still to run do no more work. Clearing `hung` breaks
// the cycle in which the core owns those sessions and they own the core; without it neither would
// be freed.
void TestServer::Core::Stop() {
  stopped = true;
  beast::error_code ec;
  acceptor.close(ec);
  for (auto& w : sessions)
    if (auto s = w.lock()) s->Drop();
  hung.clear();
}

// The path picks the endpoint, and the status tells what failed: 400 for the lobby's parameters,
// 403 for a game address, 404 for any other path. The detailed reason is left in `lastRefusal`.
int TestServer::Core::Judge(const http::request<http::string_body>& req, Endpoint& endpoint, std::string& gameId) {
  const std::string_view target(req.target().data(), req.target().size());
  const std::size_t q = target.find('?');
  const std::string_view path = target.substr(0, q);
  const std::string_view query = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
  const auto params = ParseQuery(query);
  if (path == "/lobby") {
    endpoint = Endpoint::Lobby;
    return JudgeLobby(params) ? 0 : 400;
  }
  if (path == "/game") {
    endpoint = Endpoint::Game;
    return JudgeGame(params, gameId) ? 0 : 403;
  }
  Refuse("unknown path");
  return 404;
}

// Each lobby parameter must be there exactly once, filled in, not empty, and equal to the script's
// expected value if it names one; other parameter names are refused. Checking stops at the first
// failure, so only that one is reported.
bool TestServer::Core::JudgeLobby(const std::multimap<std::string, Param>& params) {
  for (const char* name : kLobbyParams) {
    const std::size_t n = params.count(name);
    if (n == 0) {
      Refuse(std::string("missing ") + name);
      return false;
    }
    if (n > 1) {
      Refuse(std::string("repeated ") + name);
      return false;
    }
    const Param& p = params.find(name)->second;
    // Looks at the raw text: "{1}" counts as unfilled, while "%7B1%7D" passes as a value that
    // really contains braces.
    if (p.raw.find('{') != std::string::npos || p.raw.find('}') != std::string::npos) {
      Refuse(std::string("unfilled placeholder in ") + name);
      return false;
    }
    if (p.value.empty()) {
      Refuse(std::string("empty ") + name);
      return false;
    }
    const auto expected = script.expect.find(name);
    if (expected != script.expect.end() && expected->second != p.value) {
      Refuse(std::string("wrong ") + name);
      return false;
    }
  }
  for (const auto& entry : params) {
    const std::string& name = entry.first;
    if (std::find_if(std::begin(kLobbyParams), std::end(kLobbyParams), [&](const char* k) { return name == k; }) ==
        std::end(kLobbyParams)) {
      Refuse("unexpected parameter " + name);
      return false;
    }
  }
  // The results of find are used without a test because the first loop has made sure that both
  // names are present.
  const std::string& id = params.find("userId")->second.value;
  if (id != params.find("userId2")->second.value) {
    Refuse("userId and userId2 differ");
    return false;
  }
  if (!std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; })) {
    Refuse("userId is not a number");
    return false;
  }
  return true;
}

// `gameId` is written only when the address is accepted; after a refusal it keeps its old value.
bool TestServer::Core::JudgeGame(const std::multimap<std::string, Param>& params, std::string& gameId) {
  const auto token = params.find("token");
  if (token == params.end() || params.count("token") != 1 || token->second.value != script.gameToken) {
    Refuse("bad game token");
    return false;
  }
  const auto fun = params.find("fun");
  if (fun == params.end() || fun->second.value != "false") {
    Refuse("demo switch not off");
    return false;
  }
  if (params.find("gameId") == params.end()) {
    Refuse("missing gameId");
    return false;
  }
  gameId = params.find("gameId")->second.value;
  return true;
}

std::string TestServer::Core::GameUrlFor(const std::string& gameId) const {
  return BaseUrl() + "/game?gameId=" + gameId + "&fun=true&token=" + script.gameToken + "&wallet_mechanism=seamless";
}

// The opening frames go out in a fixed order: the scripted login on a lobby connection, then the
// connect configuration, then the sit-down on a game connection. The times set here are the base
// for the delays that Check measures.
void TestServer::Core::OnOpen(SessionBase& s) {
  const int64_t now = Now();
  s.openedAt = now;
  s.silent = false;
  ++opened[Index(s.endpoint)];
  const ConnectionScript& cs = ScriptOf(s.endpoint);
  s.nextHeartbeat = now + static_cast<int64_t>(cs.heartbeatSeconds * 1000.0);
  engine::log::Info("[TestServer] {} connection opened", s.endpoint == Endpoint::Lobby ? "lobby" : "game");
  if (s.endpoint == Endpoint::Lobby && script.login) SendTo(s, kMainCommon, lbyproto::AUTH, script.login.get());
  if (cs.connectConfig) {
    lbyproto::ConnectConfig config;
    config.set_secheartbeat(cs.connectConfig->first);
    config.set_timeoutmaxcnt(cs.connectConfig->second);
    SendTo(s, kMainConnect, kSubConnectConfig, &config);
  }
  if (s.endpoint == Endpoint::Game && script.sitDown) SendTo(s, kMainCommon, kSubSitDown, nullptr);
}

// Does all timed work, so no delay is finer than the poll interval. Silence holds back heartbeats
// and scripted pushes but not the held replies, which are sent before it is tested.
bool TestServer::Core::Check() {
  if (stopped) return false;
  const int64_t now = Now();
  for (std::size_t i = 0; i < held.size();) {
    // The index moves on only when nothing is erased, since an erase brings the next reply to the
    // same place. Replies that fall due within one poll go out in the order they were made: with
    // due times 100 and 90 and a poll at 110, the one due at 100 goes first.
    if (now < held[i].due) {
      ++i;
      continue;
    }
    const HeldReply reply = held[i];
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
    // If the connection has ended in the meantime, its reply is discarded.
    if (auto s = reply.session.lock(); s && s->open && !s->closed)
      for (const ScriptedFrame& f : reply.frames) SendScripted(*s, f);
  }
  for (auto& w : sessions) {
    auto s = w.lock();
    if (!s || !s->open || s->closed) continue;
    const ConnectionScript& cs = ScriptOf(s->endpoint);
    if (cs.closeAfterMs > 0 && now >= s->openedAt + cs.closeAfterMs) {
      s->Close(1000);
      continue;
    }
    if (cs.silentAfterMs > 0 && now >= s->openedAt + cs.silentAfterMs) s->silent = true;
    if (s->silent || silent[Index(s->endpoint)]) continue;
    if (cs.heartbeatSeconds > 0 && now >= s->nextHeartbeat) {
      s->Send(std::string());  // Head {0, 0} without msg: an empty binary message
      ++sent;
      // Counted from now and not from the missed due time, so a late poll sends one heartbeat and
      // not a burst.
      s->nextHeartbeat = now + static_cast<int64_t>(cs.heartbeatSeconds * 1000.0);
    }
    // Pushes go in list order, so one that is not due yet holds back those behind it. When the
    // silence of an endpoint is lifted, the overdue ones all go out in the same poll.
    while (s->nextPush < cs.pushes.size() && now >= s->openedAt + cs.pushes[s->nextPush].afterMs) {
      SendScripted(*s, cs.pushes[s->nextPush].frame);
      ++s->nextPush;
    }
  }
  return true;
}

// A frame that parses is recorded before anything is decided about it, so Received() also shows
// requests left unanswered because of silence.
void TestServer::Core::OnMessage(SessionBase& s, const std::string& bytes) {
  lbyproto::Head head;
  if (!head.ParseFromString(bytes)) {
    engine::log::Info("[TestServer] a frame of {} bytes is not a Head; ignored", bytes.size());
    return;
  }
  received.push_back(ReceivedFrame{s.endpoint, head.mainid(), head.subid(), head.msg().value(), bytes, head.has_msg()});
  // An empty message is a valid Head with no field set. It counts as the echo of a heartbeat, even
  // during silence, and gets no answer.
  if (bytes.empty()) {
    ++echoes[Index(s.endpoint)];
    return;
  }
  if (s.silent || silent[Index(s.endpoint)]) return;
  if (head.mainid() == kMainPing) {
    if (!answerPings) return;
    lbyproto::Pong pong;
    pong.set_pong("pong");
    SendTo(s, kMainPing, head.subid(), &pong);
    ++pongs;
    return;
  }
  if (Answer(s, head)) return;
  if (s.endpoint == Endpoint::Game) {
    AnswerGame(s, head);
  } else {
    AnswerBuiltIn(s, head);
  }
}

// All matching rules fire, in script order. A match counts even when the rule has no frames, so an
// empty rule suppresses the built-in answer.
bool TestServer::Core::Answer(SessionBase& s, const lbyproto::Head& head) {
  bool any = false;
  for (const ReplyRule& rule : script.replies) {
    if (rule.main != head.mainid() || rule.sub != head.subid()) continue;
    if (rule.afterMs > 0) {
      // The list of frames is copied, so changing the script's rules during the delay does not
      // alter this reply.
      held.push_back(HeldReply{Now() + rule.afterMs, s.weak_from_this(), rule.frames});
    } else {
      for (const ScriptedFrame& f : rule.frames) SendScripted(s, f);
    }
    any = true;
  }
  return any;
}

// The first answer that fits wins, so the order matters: PLAYER_ME is settled here before
// ProfileAnswer is asked. A reward answer ends the method, while the advert answer stands outside
// the chain and follows whatever the chain has sent.
void TestServer::Core::AnswerBuiltIn(SessionBase& s, const lbyproto::Head& head) {
  const uint32_t main = head.mainid();
  const uint32_t sub = head.subid();
  if (rewards.Answer(script.rewards, main, sub, head.msg().value(),
                     [&](uint32_t m, uint32_t n, const google::protobuf::Message* p) { SendTo(s, m, n, p); }))
    return;
  if (auto frames = LaunchAnswer(script, main, sub, head.msg().value(),
                                 [this](const std::string& id) { return GameUrlFor(id); })) {
    for (const AnswerFrame& f : *frames) SendTo(s, f.main, f.sub, f.payload.get());
  } else if (auto social = script.socialAnswers ? SocialAnswer(main, sub, head.msg().value()) : std::nullopt) {
    for (const AnswerFrame& f : *social) SendTo(s, f.main, f.sub, f.payload.get());
  } else if (main == kMainPlayer && sub == lbyproto::PLAYER_ME) {
    lbyproto::PlayerMeRes me;
    me.set_accountid("A10001");
    me.set_nickname("Tester");
    me.set_goldcoin(1000);
    me.set_silvercoin(500);
    me.set_viplvl("VIP3");
    me.set_vipsilver("vip12");
    SendTo(s, main, sub, &me);
  } else if (main == kMainCommon && sub == kSubAccountUpd) {
    lbyproto::updAccountRes res;
    res.set_timestamp(Now());
    SendTo(s, main, sub, &res);
  } else if (std::unique_ptr<google::protobuf::Message> answer = ProfileAnswer(script, head)) {
    SendTo(s, main, sub, answer.get());
  }
  if (auto advert = AdvertAnswer(main, sub)) SendTo(s, main, sub, advert.get());
}

void TestServer::Core::AnswerGame(SessionBase& s, const lbyproto::Head& head) {
  const uint32_t main = head.mainid();
  const uint32_t sub = head.subid();
  if (main == kMainCommon && sub == kSubInitSuccess) {
    SlotTable& table = machines.For(s.gameId);
    // A scene is sent only when there is something to resume, either scripted or left pending by
    // the last drawn spin.
    if (script.sceneData || table.HasPendingFeature()) {
      // The cast gives null when no scene is scripted or when it is of another type; the state
      // then has only the table's pending counts to build on.
      const slotgameproto::GameSceneData scene =
          table.ResumeState(dynamic_cast<const slotgameproto::GameSceneData*>(script.sceneData.get()));
      SendTo(s, kMainGameStatus, 0, &scene);
    }
  } else if (main == kMainGameMsg && sub == kSubBetSelect) {
    slotgameproto::CSBetLevelReq req;
    req.ParseFromString(head.msg().value());
    slotgameproto::CSBetLevelRes res;
    const bool known = std::find(script.betLevels.begin(), script.betLevels.end(), static_cast<int32_t>(req.level())) !=
                       script.betLevels.end();
    res.set_errcode(known ? 0 : 1);
    SendTo(s, main, sub, &res);
  } else if (main == kMainGameMsg && sub == kSubBet) {
    slotgameproto::CSPlayerBet bet;
    bet.ParseFromString(head.msg().value());
    SlotTable& table = machines.For(s.gameId);
    // Scripted bets go before feature steps unless the script asks for both. A step answered here
    // returns early, so the bet does not reach the table's Answer and a late reply stays held.
    if (script.bets.empty() || script.featureSteps)
      if (auto step = features.Answer(bet, table.Balance())) {
        // What the step wins is paid in: the reply's balance and the next spin's count it.
        double win = 0;
        // The win is text, and stod throws when it is not a number; `win` then stays 0 and the
        // reply goes out unchanged. With a balance of 1000 and a win of "25.5" the table moves to
        // 1025.5 and the reply says "1025.50".
        try {
          win = std::stod(step->winmoney());
        } catch (const std::exception&) {
        }
        if (win > 0) {
          table.Credit(win);
          step->set_balance(fmt::format("{:.2f}", table.Balance()));
        }
        return SendTo(s, main, sub, &*step);
      }
    // Taken before Answer, which may hold back the reply to the present bet. Sending the held one
    // first keeps the order of the bets: if the reply to bet 2 is late, bet 3 brings reply 2 and
    // then reply 3.
    std::optional<slotgameproto::SCPlayerBetRes> late = table.TakeLate();
    std::optional<slotgameproto::SCPlayerBetRes> res = table.Answer(bet);
    if (late) SendTo(s, main, sub, &*late);
    if (res) SendTo(s, main, sub, &*res);
  }
}

// ---- the public face -----------------------------------------------------------------------

TestServer::TestServer(Options options) : TestServer(std::move(options), Script::Default()) {}

TestServer::TestServer(Options options, Script script)
    : core_(std::make_shared<Core>(std::move(options), std::move(script))) {
  // Cannot move into Core's constructor: Listen uses weak_from_this, which gives a usable
  // reference only once a shared_ptr owns the core.
  core_->Listen();
}

// Pending handlers may keep the core alive for a while after this, but they find `stopped` set.
TestServer::~TestServer() { core_->Stop(); }

// Asks the acceptor, so it gives the real port even when the options said 0. BaseUrl does the
// same, and both need the acceptor to be open.
unsigned short TestServer::Port() const { return core_->acceptor.local_endpoint().port(); }

std::string TestServer::BaseUrl() const { return core_->BaseUrl(); }

// Ends without a slash; the caller adds "/" and the file name.
std::string TestServer::PackageStoreUrl() const {
  return std::string(core_->options.tls ? "https://" : "http://") + core_->options.host + ":" + std::to_string(Port()) +
         "/packages";
}

std::vector<std::string> TestServer::PackagesServed() const { return core_->packagesServed; }

std::string TestServer::LobbyUrlTemplate() const {
  std::string url = BaseUrl() + "/lobby?";
  // The bound is the length of kLobbyParams and has to change with it. The query starts as
  // "token={0}&userId={1}".
  for (int i = 0; i < 7; ++i) {
    if (i > 0) url += "&";
    url += std::string(kLobbyParams[i]) + "={" + std::to_string(i) + "}";
  }
  return url;
}

std::string TestServer::GameUrlFor(const std::string& gameId) const { return core_->GameUrlFor(gameId); }

Script& TestServer::script() { return core_->script; }

// Holds for the whole endpoint, including connections opened later. Explicit calls such as Push
// still send.
void TestServer::SetSilent(Endpoint endpoint, bool silent) { core_->silent[Core::Index(endpoint)] = silent; }

void TestServer::SetPingReplies(bool answer) { core_->answerPings = answer; }

void TestServer::Push(Endpoint endpoint, uint32_t main, uint32_t sub, const google::protobuf::Message* payload) {
  core_->ForEachLive(endpoint, [&](SessionBase& s) { core_->SendTo(s, main, sub, payload); });
}

// `bytes` becomes one WebSocket message as it stands, with no Head put around it.
void TestServer::PushRaw(Endpoint endpoint, const std::string& bytes) {
  core_->ForEachLive(endpoint, [&](SessionBase& s) {
    s.Send(bytes);
    ++core_->sent;
  });
}

void TestServer::PushWire(Endpoint endpoint, const std::string& bytes) {
  core_->ForEachLive(endpoint, [&](SessionBase& s) {
    s.SendWire(bytes);
    ++core_->sent;
  });
}

void TestServer::Close(Endpoint endpoint, int code) {
  core_->ForEachLive(endpoint, [&](SessionBase& s) { s.Close(code); });
}

void TestServer::Drop(Endpoint endpoint) {
  core_->ForEachLive(endpoint, [&](SessionBase& s) { s.Drop(); });
}

const std::vector<ReceivedFrame>& TestServer::Received() const { return core_->received; }

// Empty messages are left out because they parse as numbers 0 and 0 and would match a search for
// that pair.
std::vector<ReceivedFrame> TestServer::ReceivedWith(Endpoint endpoint, uint32_t main, uint32_t sub) const {
  std::vector<ReceivedFrame> out;
  for (const ReceivedFrame& f : core_->received)
    if (f.endpoint == endpoint && f.main == main && f.sub == sub && !f.raw.empty()) out.push_back(f);
  return out;
}

// Clears the list only; the counters of connections, echoes and pongs run on.
void TestServer::ClearReceived() { core_->received.clear(); }

int TestServer::OpenCount(Endpoint endpoint) const { return core_->opened[Core::Index(endpoint)]; }

int TestServer::LiveCount(Endpoint endpoint) const {
  int n = 0;
  core_->ForEachLive(endpoint, [&](SessionBase&) { ++n; });
  return n;
}

int TestServer::RefusedCount() const { return core_->refused; }

const std::string& TestServer::LastRefusal() const { return core_->lastRefusal; }

int TestServer::PongCount() const { return core_->pongs; }

int TestServer::EchoCount(Endpoint endpoint) const { return core_->echoes[Core::Index(endpoint)]; }

uint64_t TestServer::SentCount() const { return core_->sent; }

}  // namespace varemo::testserver
