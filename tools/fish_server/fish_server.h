#pragma once
// A scriptable local fish game server that speaks the fish text protocol, for tests and for use
// by hand. It listens on 127.0.0.1 (ws, or wss with a given TLS context) and runs on the engine's io_context
// (engine/net_io.h), so a test stays single-threaded: client and server move together with Application::Tick.
//
// Every text frame it receives is a command word followed by a JSON record; it answers with
// `PackageData` envelopes {"CMDType", "Data", "Result"}. Built-in answers: "5Login" (a seat, the
// credit and the hall's bet table), "9GetCredit" (the credit) and "3Bet" (a new bullet, the bet
// taken from the credit); a scripted reply for a command word replaces the built-in one. It can
// refuse a command with a result code, go silent, push any envelope and close its connections.
// It never writes a token into the log.
#include <cstdint>
#include <map>
#include <memory>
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

  /// The credit the built-in answers start from and keep.
  double credit = 1000.0;
  /// The seat the built-in login hands out (decimal text).
  std::string seat = "1";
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

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

/// The envelope text of an answer.
std::string Envelope(const std::string& command, const nlohmann::json& data, int result = 0);

}  // namespace varemo::fishserver
