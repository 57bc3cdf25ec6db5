#pragma once
// ZolvSocket: the fish game's own text WebSocket connection. Each request is one text frame, the
// command word immediately followed by the record's JSON; each incoming frame is a `PackageData`
// envelope. A successful answer goes to the trigger bus under its command word with the answer
// record as JSON text, through the scene-loading relay of LoadingControl (held while a scene
// change loads, then delivered in arrival order, however long the load takes: a kill or credit
// answer is never lost to a slow package download); a failing one opens message boxes. A connection that fails or is
// closed by the server is reported to the player (message box, input mask closed). A frame is logged as sent only when
// it was handed to an open connection; secrets are masked in every log line.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/websocket.h"
#include "fish/net/fish_requests.h"

/// The fish game's connection to the fish game server (one live instance).
class ZolvSocket : public engine::Component {
 public:
  /// The registered connection object, or nullptr.
  static ZolvSocket* Instance() { return instance_; }

  /// Server clock minus client clock in seconds (set from a "9TimeCheck" answer).
  int64_t time_offset = 0;
  /// The session values the requests carry (filled by the connection state machine).
  fish::FishSession session;
  /// Refreshes `session` before each request is built (set by the connection state machine).
  static inline std::function<void(fish::FishSession&)> sessionSource;
  /// Told of each refused answer (non-zero result) with its command word, after its boxes.
  /// Also told of an unreadable answer whose command word can still be made out, with why it is
  /// unreadable; returns true when it wrote the line about it (else the connection writes one).
  std::function<bool(const std::string& command, const std::string& why)> onRefused;

  /// Opens a ws or wss address; `socketOpen` is called when it is open. A held connection is
  /// replaced (its callbacks detached first).
  void Connect(std::string_view url, std::function<void()> socketOpen);
  /// Detaches the callbacks of the held connection and drops it.
  void Disconnect();
  /// Drops the held connection of the registered instance and clears the registration.
  static void LobbyDestroy();
  /// True while a connection is held and open.
  bool IsOpen() const { return socket_ && socket_->IsOpen(); }
  /// True while a connection is held.
  bool HasConnection() const { return socket_ != nullptr; }

  // ---- senders ----
  void Login(int32_t roomtype);
  void BackMainLobby(int32_t roomtype);
  void FreeLogin(int32_t roomtype);
  void Session(const std::string& verifytype, const std::string& geturl);
  void LobbyMsession(const std::string& token, const std::string& session, const std::string& ppToken);
  void IntoLobby(const std::string& language, const std::string& token, const std::string& verifytype,
                 const std::string& geturl, const std::string& pptoken, const std::string& ppExtraData);
  void GetCredit();
  void TimeCheck();
  void Logout(int32_t roomtype, const std::string& token);
  void AngleAndBet(int32_t seatid, int32_t betid, int32_t angle, int32_t bettype);
  void GetWalletData();
  void TransferData(int32_t gold);
  void SlipList(int64_t starttime, const std::string& page);
  /// Record senders: `msg` is the record's JSON written by the caller; an empty one sends nothing.
  void Bet(const std::string& msg);
  void FreeSpinBet(const std::string& msg);
  void Hit(const std::string& msg);
  void FreeHit(const std::string& msg);
  void FreeSpin(const std::string& msg);
  void BonusHit(const std::string& msg);
  void JackPotHit(const std::string& msg);

  /// Sends one frame when a connection is open; returns whether it was handed to the connection.
  bool SendFrame(std::string_view command, std::string_view recordJson);

  /// The message reader: decodes one incoming text frame and relays, reports or drops it.
  void Receive(std::string_view frame);
  /// Answers waiting for a scene change.
  std::size_t HeldAnswers() const { return held_.size(); }

  /// The account values of the requests, read from the account store.
  static fish::FishAccount Account();

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Relay(const std::string& command, const std::string& data);
  /// The session as the requests carry it now.
  const fish::FishSession& Session();
  /// Tells the player once per connection: a message box, and the input mask closes.
  void ReportConnectionLost();
  static void ResetFireModes();
  void Drop();

  static inline ZolvSocket* instance_ = nullptr;
  std::unique_ptr<engine::WebSocket> socket_;
  std::vector<std::unique_ptr<engine::WebSocket>> retired_;  // dropped inside their own callbacks
  bool opened_ = false;                                      // this connection opened
  bool reported_ = false;                                    // this connection's loss was told to the player
  struct Held {
    engine::RoutineHandle routine;
    std::string command;
  };
  std::vector<Held> held_;
};
