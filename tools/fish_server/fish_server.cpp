/*
 * Runs a WebSocket fish-game server on the loopback address, with or without TLS, that answers
 * each client frame from the settings and balances held by its FishServer. The accept loop makes
 * one session per connection; a session reads a frame, has the core turn it into zero or more
 * answer texts, queues them and reads again. All connections share one core: the tables, the
 * bullet counter, the draws and the received requests. Pending handlers keep a session and its
 * core alive past the server, so the core's stopped flag must be set before its owner goes away.
 */
#include "tools/fish_server/fish_server.h"

#include "tools/fish_server/slip_answers.h"
#include "tools/fish_server/weapon_answers.h"

#include <utility>  // before Asio: its C++20 headers use std::exchange without including it

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>

#include "engine/log.h"
#include "engine/net_io.h"

namespace varemo::fishserver {

namespace beast = boost::beast;
namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

// Answers are one JSON object with the command inside it, unlike requests, which put the command
// in front of the JSON. The result here is the outer one; some answers carry a second Result
// within Data.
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
  /// The connection's number, unique in this server.
  int id = 0;
  // Runs the handshakes; no request is read before they succeed.
  virtual void Start() = 0;
  // Text for a connection that is not open is dropped, not kept for later.
  virtual void Send(std::string text) = 0;
  // Closes with a WebSocket close frame, after the texts already queued.
  virtual void Close(int code) = 0;
  // Cuts the socket at once, without a close frame and without sending what is queued.
  virtual void Drop() = 0;
};

}  // namespace

// Held by shared_ptr because sessions refer to it after the server object is gone; weak_from_this
// in Accept also needs that ownership.
struct FishServer::Core : std::enable_shared_from_this<Core> {
  FishServer* owner = nullptr;
  tcp::acceptor acceptor{engine::NetIO::Context()};
  std::shared_ptr<asio::ssl::context> tls;
  // Weak, so that the list does not keep ended connections alive: a session lives by the
  // shared_ptr in its pending handlers. Expired entries are pruned at the next accept.
  std::vector<std::weak_ptr<SessionBase>> sessions;
  std::vector<FishRequest> received;
  // Connections whose WebSocket handshake succeeded and that have not ended since; a bare TCP
  // connection does not count.
  int live = 0;
  int bullets = 0;
  int nextId = 0;
  bool stopped = false;
  /// A seat's occupant ("robot" or the player's ID) and the connection that holds it.
  struct SeatHolder {
    std::string who;
    // Connection numbers start at 1, so 0 marks a seat no connection holds, such as a robot's.
    int connection = 0;
  };
  /// The four seats of each hall's table.
  std::map<int, std::vector<SeatHolder>> tables;
  /// The hall each connection last logged into (its shots and hits are valued with its bets).
  std::map<int, int> hallOf;
  std::mt19937 draws{1};
  // The seed the generator was last started from; the flag below tells "never started" from a
  // start with seed 0.
  uint32_t drawnSeed = 0;
  bool seeded = false;

  void Accept();
  /// The answers to one frame of connection `connection`; `close` asks for its closing.
  std::vector<std::string> Answer(const std::string& frame, int connection, bool& close);
  std::vector<SeatHolder>& TableOf(int hall);
  void Release(int connection);
  nlohmann::json BetForms() const;
};

namespace {

// One connection over TLS or plain TCP. Each asynchronous call captures a shared_ptr to the
// session, so it is destroyed once no handler is pending.
template <bool kTls>
class Session final : public SessionBase, public std::enable_shared_from_this<Session<kTls>> {
  using Next = std::conditional_t<kTls, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

 public:
  // The stream is built from the core's TLS context, so core_ has to stay declared before ws_:
  // members are initialised in declaration order.
  Session(tcp::socket socket, std::shared_ptr<FishServer::Core> core)
      : core_(std::move(core)), ws_(MakeStream(std::move(socket), core_->tls.get())) {}

  void Start() override {
    if constexpr (kTls) {
      // The TLS handshake has to finish before the WebSocket one can be read through it. On
      // failure nothing further is started and the session ends with this handler.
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
    // While a write is running its handler picks up the new text, so only an idle connection
    // starts one here. Beast allows a single write at a time on a stream.
    if (!writing_) DoWrite();
  }
  void Close(int code) override {
    if (!open_) return;
    // With a write under way the close is only noted; the write handler sends it when the queue is
    // empty, so earlier answers go out before the close frame.
    closing_ = true;
    code_ = code;
    if (!writing_) DoClose();
  }
  void Drop() override {
    // Errors are ignored since the peer may already have gone. Calling Closed here corrects the
    // live count immediately; the pending read then fails and its own call changes nothing.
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
    // Returning before open_ is set leaves the connection out of the live count, and Send and
    // Close ignore it.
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
    // The text is copied out before consume, because the buffer is reused by the next read.
    std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(n);
    bool close = false;
    // The next read starts only after this frame is answered, so the requests of one connection
    // are handled in order. Once the server is stopped the core has no owner to answer from, and
    // frames are discarded.
    if (!core_->stopped)
      for (auto& answer : core_->Answer(text, id, close)) Send(std::move(answer));
    // No further read is started: async_close itself reads on until the peer's close frame.
    if (close) {
      Close(1000);
      return;
    }
    DoRead();
  }
  void DoWrite() {
    writing_ = true;
    // The write uses the string's memory in place, so it stays at the front of the queue until the
    // handler runs. Appending to a deque does not move its elements, so Send may add texts
    // meanwhile.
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
  // Reached from a failed read, a finished close and Drop, often more than one for the same
  // connection. The open_ check lets the first through alone, so the live count falls once and the
  // seat is freed once.
  void Closed() {
    if (!open_) return;
    open_ = false;
    --core_->live;
    if (!core_->stopped) core_->Release(id);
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
  // The handler holds the core weakly, so a waiting accept does not keep it alive. Each accepted
  // connection arms the next accept at the end.
  acceptor.async_accept([weak = weak_from_this()](beast::error_code ec, tcp::socket socket) {
    auto core = weak.lock();
    if (!core || core->stopped || ec) return;
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    std::shared_ptr<SessionBase> session;
    if (core->tls) session = std::make_shared<Session<true>>(std::move(socket), core);
    else session = std::make_shared<Session<false>>(std::move(socket), core);
    std::erase_if(core->sessions, [](const std::weak_ptr<SessionBase>& w) { return w.expired(); });
    // The number must be set before Start, since seats and halls are recorded under it.
    session->id = ++core->nextId;
    core->sessions.push_back(session);
    session->Start();
    core->Accept();
  });
}

// Creates the hall's table on first use, with robots seated from the last seat down: two robots
// take seats 4 and 3, leaving 1 and 2. A later change of the robot count does not touch a table
// that exists.
std::vector<FishServer::Core::SeatHolder>& FishServer::Core::TableOf(int hall) {
  auto [it, fresh] = tables.try_emplace(hall, std::vector<SeatHolder>(4));
  if (fresh && owner != nullptr)
    for (int r = 0; r < owner->robots && r < 4; ++r) it->second[3 - r].who = "robot";
  return it->second;
}

// Frees what the connection held in every hall. Robots stay, so a table keeps them for the
// server's lifetime.
void FishServer::Core::Release(int connection) {
  hallOf.erase(connection);
  for (auto& [hall, seats] : tables)
    for (auto& s : seats)
      if (s.connection == connection && s.who != "robot") s = SeatHolder{};
}

nlohmann::json FishServer::Core::BetForms() const {
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& row : owner->hallBets) rows.push_back(row);
  return rows;
}

// A frame is the command followed directly by its JSON: 3Bet{"BetIndex":2} gives the command
// "3Bet" and a record with BetIndex 2. The scripted behaviours are tried first, in the order
// close, silence, refusal, canned reply, and only then the built-in answers.
std::vector<std::string> FishServer::Core::Answer(const std::string& frame, int connection, bool& close) {
  const std::size_t brace = frame.find('{');
  FishRequest req;
  req.command = frame.substr(0, brace);
  req.raw = frame;
  // Parsing without exceptions turns bad JSON into a discarded value, which is not an object; the
  // field readers below then fall back to their defaults.
  if (brace != std::string::npos) req.record = nlohmann::json::parse(frame.substr(brace), nullptr, false);
  engine::log::Info("[FishServer] received \"{}\"", req.command);
  // Recorded before any early return, so requests that are refused, ignored or answered by closing
  // are in Received too.
  received.push_back(req);
  if (owner->closeOn.count(req.command) != 0) {
    engine::log::Info("[FishServer] closing the connection on \"{}\"", req.command);
    close = true;
    return {};
  }
  if (owner->silent || owner->silentCommands.count(req.command) != 0) return {};

  const auto refuse = [&](int code) {
    // The code goes into Data's own Result, while the outer Result is 1 for every refusal.
    return std::vector<std::string>{
        Envelope(req.command, {{"CMDType", req.command}, {"Data", ""}, {"Result", code}}, 1)};
  };
  if (auto r = owner->refusals.find(req.command); r != owner->refusals.end()) return refuse(r->second);
  if (auto s = owner->replies.find(req.command); s != owner->replies.end()) {
    std::vector<std::string> out;
    // Canned replies are sent as they stand, one frame each, so they must bring their own
    // envelope.
    for (const auto& e : s->second) out.push_back(e.dump());
    return out;
  }
  const auto field = [&](const char* key) {
    return req.record.is_object() ? req.record.value(key, nlohmann::json()) : nlohmann::json();
  };
  // Accepts JSON numbers only and cuts off fractions; a number sent as text counts as missing.
  const auto integer = [&](const char* key, int otherwise) {
    const nlohmann::json v = field(key);
    return v.is_number() ? static_cast<int>(v.get<double>()) : otherwise;
  };
  const auto number = [&](const char* key, double otherwise) {
    const nlohmann::json v = field(key);
    return v.is_number() ? v.get<double>() : otherwise;
  };
  const auto now = [] {
    return static_cast<int64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  };
  // Halls count from 1. An unknown hall gets the static empty list, so the returned reference
  // stays valid.
  const auto hallBetsOf = [&](int hall) -> const std::vector<double>& {
    static const std::vector<double> kNone;
    return hall >= 1 && hall <= static_cast<int>(owner->hallBets.size()) ? owner->hallBets[hall - 1] : kNone;
  };
  // Seats the connection at the hall's table; "" when it is full.
  const auto takeSeat = [&](int hall) -> std::string {
    // A fixed seat bypasses the table: nobody is recorded there, and the login cannot find it
    // full.
    if (!owner->seat.empty()) return owner->seat;
    std::vector<SeatHolder>& seats = TableOf(hall);
    // A repeated login to the same hall gets its old seat back instead of taking a second one.
    for (std::size_t i = 0; i < seats.size(); ++i)
      if (seats[i].connection == connection && seats[i].who != "robot") return std::to_string(i + 1);
    for (std::size_t i = 0; i < seats.size(); ++i) {
      if (!seats[i].who.empty()) continue;
      const nlohmann::json id = field("UserID");
      seats[i] = SeatHolder{id.is_number() ? std::to_string(id.get<int64_t>()) : std::string("player"), connection};
      return std::to_string(i + 1);
    }
    return {};
  };
  const auto tableJson = [&](int hall) {
    nlohmann::json players = nlohmann::json::array();
    const std::vector<SeatHolder>& seats = TableOf(hall);
    for (std::size_t i = 0; i < seats.size(); ++i) {
      if (seats[i].who.empty()) continue;
      players.push_back({{"SeatID", std::to_string(i + 1)},
                         {"UserID", seats[i].who},
                         {"Credit", std::to_string(static_cast<int64_t>(owner->credit))},
                         {"BetIndex", "1"}});
    }
    return nlohmann::json{{"RoomID", std::to_string(hall)}, {"Players", players}, {"CurrentPlayer", players.size()}};
  };
  // The lowest and highest scores are simply the first and last bet, so a hall's bets are expected
  // in ascending order.
  const auto pavilion = [&](int hall) {
    const std::vector<double>& bets = hallBetsOf(hall);
    nlohmann::json ids = nlohmann::json::array();
    for (std::size_t i = 0; i < bets.size(); ++i) ids.push_back(static_cast<int>(i + 1));
    return nlohmann::json{{"Betidlist", ids},
                          {"BetForm", bets},
                          {"Minscore", bets.empty() ? 0.0 : bets.front()},
                          {"Maxscore", bets.empty() ? 0.0 : bets.back()}};
  };

  if (req.command == "5Login" || req.command == "9FreeLogin") {
    // The two logins spell the room key differently. A missing room becomes 0, which the next
    // check refuses before a seat is taken.
    const int hall = integer(req.command == "5Login" ? "Roomtype" : "RoomType", 0);
    if (hall < 1 || hall > owner->halls || hallBetsOf(hall).empty()) return refuse(kNoSuchHall);
    const std::string seat = takeSeat(hall);
    if (seat.empty()) return refuse(kTableFull);
    hallOf[connection] = hall;
    nlohmann::json data = {{"Credit", owner->credit},
                           {"Pavilion", pavilion(hall)},
                           {"SeatID", seat},
                           {"Session", "fish-session"},
                           {"Token", ""},
                           {"CurrencySymbol", "$"},
                           {"Table", tableJson(hall)}};
    if (req.command == "9FreeLogin") {
      data["freegameType"] = 2;
      data["Wager"] = owner->freeWager;
      data["FreeWagerCount"] = owner->freeGames;
      data["FreeWagerRoomType"] = hall;
    }
    return {Envelope(req.command, data)};
  }
  if (req.command == "7Session" || req.command == "8Msession" || req.command == "9IntoLobby") {
    return {Envelope(req.command, {{"Credit", owner->credit},
                                   {"Session", "fish-session"},
                                   {"CurrencySymbol", "$"},
                                   {"BetForm", BetForms()},
                                   {"freegameType", 0},
                                   {"FreeWagerCount", 0}})};
  }
  if (req.command == "9GetCredit")
    return {Envelope(req.command, {{"Credit", owner->credit}, {"Currency", field("Currency")}})};
  if (req.command == "9TimeCheck")
    return {Envelope(req.command, {{"ClientTime", integer("ClientTime", 0)}, {"ServerTime", now()}})};
  if (req.command == "9GetWallet")
    return {Envelope(req.command, {{"Credit", owner->wallet}, {"Currency", field("Currency")}})};
  if (req.command == "8Transfer") {
    const double amount = number("Amount", 0);
    // A refused transfer changes nothing and reports Result 1 inside Data. Both answers send whole
    // amounts while the server keeps the fractions: 40 out of a wallet of 100.5 leaves 60.5 and
    // sends 60.
    if (amount <= 0 || amount > owner->wallet)
      return {Envelope(req.command, {{"Wallet", static_cast<int64_t>(owner->wallet)},
                                     {"Credit", static_cast<int64_t>(owner->credit)},
                                     {"Result", 1}})};
    owner->wallet -= amount;
    owner->credit += amount;
    return {Envelope(req.command, {{"Wallet", static_cast<int64_t>(owner->wallet)},
                                   {"Credit", static_cast<int64_t>(owner->credit)},
                                   {"Result", 0}})};
  }
  if (req.command == "3Bet") {
    const int bet = integer("BetIndex", 1);
    // A connection that has not logged in plays with hall 1's bets.
    const std::vector<double>& bets = hallBetsOf(hallOf.count(connection) ? hallOf[connection] : 1);
    // The index counts from 1, so 2 picks bets[1]; an index out of range falls back to the hall's
    // first bet.
    const double amount = bet >= 1 && bet <= static_cast<int>(bets.size()) ? bets[bet - 1] : bets.front();
    owner->credit -= amount;
    return {Envelope(req.command, {{"SeatID", field("SeatID")},
                                   {"BulletID", "B" + std::to_string(++bullets)},
                                   {"Betindex", bet},
                                   {"Credit", owner->credit}})};
  }
  if (req.command == "3Hit") {
    // Restarts the draws at the first hit and whenever the owner's seed has changed, so a seed
    // gives the same series of hits. Setting the same seed again does not restart it.
    if (!seeded || drawnSeed != owner->seed) {
      draws.seed(owner->seed);
      drawnSeed = owner->seed;
      seeded = true;
    }
    // The draw lies in [0, 1), so a chance of 0 never kills and 1 does each time. The odds are
    // drawn only for a kill, so a miss uses up less of the series.
    const bool kill = std::uniform_real_distribution<double>(0, 1)(draws) < owner->killChance;
    const int odds = kill ? std::uniform_int_distribution<int>(2, 20)(draws) : 0;
    const int bet = integer("BetIndex", 1);
    const std::vector<double>& bets = hallBetsOf(hallOf.count(connection) ? hallOf[connection] : 1);
    const double amount = bet >= 1 && bet <= static_cast<int>(bets.size()) ? bets[bet - 1] : bets.front();
    // Rounds to cents to remove binary noise: odds 3 at a bet of 0.1 give 0.30000000000000004,
    // which becomes 0.3.
    const double win = std::round(odds * amount * 100.0) / 100.0;
    owner->credit += win;
    return {Envelope(req.command, {{"BulletID", field("BulletID")},
                                   {"FishID", field("FishID")},
                                   {"FishType", integer("TypeID", 0)},
                                   {"SeatID", integer("SeatID", 0)},
                                   {"Odds", odds},
                                   {"Win", win},
                                   {"TotalWin", win},
                                   {"Credit", owner->credit},
                                   {"ServerTime", now()}})};
  }
  // Must come before the page-numbered slip list below, which answers any request with this
  // command.
  if (req.command == "8SlipList" && IsSlipCursorRequest(req.record))
    return {Envelope(req.command, SlipCursorPage(req.record, owner->slips, owner->slipPage, owner->credit))};
  // One request may yield several answers, each sent in its own envelope.
  if (auto w = WeaponAnswers(req.command, req.record, hallBetsOf(hallOf.count(connection) ? hallOf[connection] : 1),
                             now(), owner->credit)) {
    std::vector<std::string> out;
    for (const nlohmann::json& d : *w) out.push_back(Envelope(req.command, d));
    return out;
  }
  if (req.command == "8SlipList") {
    const nlohmann::json pageText = field("Page");
    int page = 1;
    // Page is expected as text; atoi gives 0 for non-numeric text, which becomes page 1, as does a
    // page sent as a number.
    if (pageText.is_string()) page = std::atoi(pageText.get<std::string>().c_str());
    if (page < 1) page = 1;
    nlohmann::json list = nlohmann::json::array();
    // Ten slips a page: with 13 slips, page 2 runs i from 10 to 12 and lists slip-11 to slip-13. A
    // page past the end is an empty list.
    for (int i = (page - 1) * 10; i < owner->slips && i < page * 10; ++i)
      list.push_back(
          {{"ID", "slip-" + std::to_string(i + 1)}, {"Bet", 1.0}, {"Win", (i % 3) * 2.0}, {"Credit", owner->credit}});
    return {Envelope(req.command, {{"CMDType", "8SlipList"}, {"BetSlipList", list}})};
  }
  // An unknown command gets no answer, and the connection stays open.
  return {};
}

FishServer::FishServer(unsigned short port, std::shared_ptr<boost::asio::ssl::context> tls)
    : core_(std::make_shared<Core>()) {
  // Owner and TLS context are set before the first Accept, whose handler chooses the session type
  // by the context.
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
  // Set first, so that the drops below leave the tables alone and handlers that run later do not
  // reach for the owner, which is cleared last.
  core_->stopped = true;
  beast::error_code ec;
  core_->acceptor.close(ec);
  for (auto& w : core_->sessions)
    if (auto s = w.lock()) s->Drop();
  core_->owner = nullptr;
}

std::string FishServer::Url() const {
  // The port is read from the bound socket, so a server created with port 0 reports the one the
  // system assigned.
  return std::string(core_->tls ? "wss" : "ws") +
         "://127.0.0.1:" + std::to_string(core_->acceptor.local_endpoint().port()) + "/fish";
}

// Reaches every open connection, whichever hall it is in.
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

std::vector<std::string> FishServer::Table(int hall) const {
  std::vector<std::string> out;
  // Gives four entries, with an empty string for a free seat. Asking about a hall nobody has
  // entered creates its table, robots included.
  for (const auto& h : core_->TableOf(hall)) out.push_back(h.who);
  return out;
}

}  // namespace varemo::fishserver
