#pragma once
// A scriptable local fish game server that speaks the fish text protocol, for tests and for use
// by hand. It listens on 127.0.0.1 (ws, or wss with a given TLS context) and runs on the engine's io_context
// (engine/net_io.h), so a test stays single-threaded: client and server move together with Application::Tick.
//
// Every text frame it receives is a command word followed by a JSON record; it answers with
// `PackageData` envelopes {"CMDType", "Data", "Result"}. Built-in answers:
// - "5Login": a seat at the hall's table (players take the lowest free seat, robots sit from
//   seat 4 down), the credit, the hall's bet table and the table's occupants ("Table"); a hall
//   outside 1..halls is refused with `kNoSuchHall`, a full table with `kTableFull`; a seat is
//   freed when its connection closes;
// - "7Session", "8Msession", "9IntoLobby": the session, the credit and the five halls' bet forms;
//   "9FreeLogin": a seat and a free game to resume (`freeGames` games of bet `freeWager`);
// - "9GetCredit" (the credit), "9TimeCheck" (the client's and the server's clock),
//   "9GetWallet" (the outside wallet), "8Transfer" (wallet to credit; more than the wallet fails
//   with a non-zero inner result);
// - "3Bet" (a new bullet, the bet of the connection's hall taken from the credit) and "3Hit"
//   (a kill drawn with `seed`: the same seed gives the same kills; a kill pays the fish's odds
//   times the bet);
// - "8SlipList": the bet slips, ten a page (by page number, or by the client's trade-id cursor);
// - the weapons' reports (weapon_answers.h): "7FreeHit" and "8FreeSpin" kill nothing, "8BonusHit"
//   and "8MustKill" always kill for ten times the bet; a final report (End) is not answered.
// A scripted reply for a command word replaces the built-in one. It can refuse a command with a
// result code, go silent (all commands or chosen ones), close a connection on a chosen command,
// push any envelope and close its connections. It never writes a token into the log.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace boost::asio::ssl {
class context;
}

namespace varemo::fishserver {

/// One request the server received.
struct FishRequest {
  std::string command;    ///< the command word ("5Login")
  nlohmann::json record;  ///< the record's JSON (discarded when it did not parse)
  std::string raw;        ///< the whole frame
};

/// The local fish game server.
class FishServer {
 public:
  /// Starts listening on 127.0.0.1 at `port` (0 picks a free one); with `tls`, serves wss.
  explicit FishServer(unsigned short port = 0, std::shared_ptr<boost::asio::ssl::context> tls = nullptr);
  ~FishServer();
  FishServer(const FishServer&) = delete;
  FishServer& operator=(const FishServer&) = delete;

  /// "ws://127.0.0.1:<port>/fish" (or wss).
  std::string Url() const;

  /// Result code of a login into a hall that does not exist.
  static constexpr int kNoSuchHall = 404;
  /// Result code of a login into a full table.
  static constexpr int kTableFull = 507;

  /// The credit the built-in answers start from and keep.
  double credit = 1000.0;
  /// When set, the seat every login hands out as it stands (any text, for tests of bad seats);
  /// empty: the lowest free seat of the hall's table.
  std::string seat;
  /// Halls 1..halls exist.
  int halls = 5;
  /// Robots seated at every hall's table (0 to 4), from seat 4 down.
  int robots = 0;
  /// The bet values of each hall (row h-1 for hall h).
  std::vector<std::vector<double>> hallBets = {{0.1, 0.2, 0.5, 1, 2},
                                               {1, 2, 5, 10, 50},
                                               {2, 5, 10, 50, 200},
                                               {10, 20, 50, 100, 1000},
                                               {50, 100, 500, 1000, 5000}};
  /// The outside wallet's balance ("9GetWallet", "8Transfer").
  double wallet = 500.0;
  /// Seed of the drawn kills of "3Hit".
  uint32_t seed = 1;
  /// Chance of a kill per hit, 0..1.
  double killChance = 0.3;
  /// Free games and their bet handed out by "9FreeLogin".
  int freeGames = 3;
  double freeWager = 1.0;
  /// Bet slips listed by "8SlipList".
  int slips = 12;
  /// Slips of one trade-id cursor page of "8SlipList" (tools/fish_server/slip_answers.h).
  int slipPage = 10;
  /// Command words that get no answer (while `silent` is off).
  std::set<std::string> silentCommands;
  /// Command words on which the server closes that connection instead of answering.
  std::set<std::string> closeOn;
  /// Scripted envelopes by command word: each request of that word is answered by all of them in order.
  std::map<std::string, std::vector<nlohmann::json>> replies;
  /// Result codes by command word: a request of that word fails with {"Result": code} inside.
  std::map<std::string, int> refusals;
  /// While set, the server answers nothing.
  bool silent = false;

  /// Sends an envelope text to every open connection.
  void Push(const std::string& text);
  /// Starts a closing handshake on every open connection.
  void Close(int code = 1000);

  /// Every request received, in order.
  const std::vector<FishRequest>& Received() const;
  /// Connections currently open.
  int LiveCount() const;
  /// The occupants of a hall's table by seat (1 to 4): "" free, "robot" or the player's ID.
  std::vector<std::string> Table(int hall) const;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

/// The envelope text of an answer.
std::string Envelope(const std::string& command, const nlohmann::json& data, int result = 0);

}  // namespace varemo::fishserver
