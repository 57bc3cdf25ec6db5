#pragma once
// Network: the fish game's connection state machine. When the room lobby starts it asks the lobby
// server for the fish server's address and token (or, in developer mode, takes the developer
// address), opens the fish connection, logs into the chosen hall with "5Login", keeps the session
// values the requests carry and the five halls' bet forms, and takes the data to resume a free
// game from the session answers. One registered instance, on the fish game's persistent object.
//
// Normal road: None -> GetToken (the room lobby starts online) -> ConnectToLobby (the first frame
// after the address reply: connect, mask open until the connection opens) -> ConnectToGameServer
// (a hall pick: "5Login" sent) -> InGameServer ("5Login" answer) -> BackToLobby (the table left).
// A refused or unreadable "5Login" answer returns the state to ConnectToLobby, so that a further
// hall pick logs in again.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/object.h"
#include "fish/effects/extra_bonus_msg.h"
#include "fish/net/fish_records.h"
#include "fish/net/fish_requests.h"

/// The fish connection state machine (one registered instance).
class Network : public engine::Component {
 public:
  /// The states of the road to a table.
  enum class NetworkState : int32_t {
    None = 0,
    GetToken = 1,
    ConnectToLobby = 2,
    InToLobby = 3,
    ConnectToGameServer = 4,
    LoginGameServer = 5,
    InGameServer = 6,
    BackToLobby = 7,
    InToLobbyBySession = 8,
  };
  /// The state's member name ("InGameServer").
  static const char* StateName(NetworkState s);
  /// Whether a server's credit is one the client can show: finite, not negative and at most 2^53.
  /// Anything else gets one line naming the answer's `command`, and `held` stays shown.
  static bool ShowableCredit(double credit, const char* command, double held);

  /// The game ID of the fish game's address request and its casino ID.
  static constexpr const char* kFishGameId = "1001012010";

  /// The registered state machine, or nullptr.
  static Network* Instance() { return instance_; }
  /// The fish game talks to its server: the settings' online switch is on, or the client plays
  /// against a lobby server given on the command line.
  static bool Online();
  /// A fish server address that replaces the one of the lobby's address reply (empty: none). The
  /// executable's --fish-server option sets it; the token still comes from the reply.
  static void SetAddressOverride(std::string url);

  NetworkState CurrentState = NetworkState::None;
  std::string Token;  ///< token for "5Login" (never logged)
  std::string TC;     ///< token of a lobby-entry answer, preferred by GetNowToken (never logged)
  std::string ppToken;
  std::string Session;  ///< never logged
  std::string Lang;
  std::string Currency;
  std::string CurrencySymbol;
  std::string PlayerID;
  int64_t UserID = 0;
  int32_t VendorID = 0;
  int64_t GameID = 0;
  int32_t Timeout = 0;
  int32_t PPPlayerID = 0;
  fish::Text CashinoID;
  std::string CasinoID;
  fish::Text ClientIP;
  std::string UseDevice;
  std::vector<std::string> GameAddress;
  std::string GOLobbyURL;  ///< the fish server's address (holds the token: never logged)
  bool waitGetGameUrl = true;
  bool unableService = false;
  bool singleConnect = true;
  int32_t Lobbykind = 0;
  fish::Text redirect, mainlobbypath;
  /// Minimum bet of halls 1 to 5.
  std::array<float, 5> minbet = {0.1f, 1.f, 2.f, 10.f, 50.f};
  /// Bet-range text of halls 1 to 5 ("0.1~5").
  std::vector<std::string> betList = std::vector<std::string>(5);
  bool IsFreeLogin = false;
  double FreeBetValue = 0;
  int32_t freegameType = 0, bonustype = 0, goalOdds = 0, leftGoalOdds = 0;
  /// The bonus message the local seat replays when a free game is resumed.
  std::shared_ptr<ExtraBonusMsg> FreeExtraBonusGamemsg;

  /// Runs the entry action of `newstatus` and stores it, unless it is the stored state.
  void SetStatus(NetworkState newstatus);
  /// The lobby's game-address reply: the address and the token taken out of it.
  void GetGameUrl(const std::string& url, const std::string& token);
  /// The fish connection is open: closes the input mask.
  void ConnectedLobby();
  /// Fills the halls' minimum bets and bet-range texts from a bet form (one row per hall).
  void SetBetForm(const fish::Array<fish::Array<float>>& betform);
  /// TC when set, else Token.
  std::string GetNowToken() const;
  /// Unregisters the registered instance and unbinds its answers.
  static void LobbyDestroy();

  // ---- answers (trigger bus, answer JSON as text) ----
  void _5Login(const std::string& s, const engine::Boxed& o);
  void _7Session(const std::string& s, const engine::Boxed& o);
  void _8Msession(const std::string& s, const engine::Boxed& o);
  void _9IntoLobby(const std::string& s, const engine::Boxed& o);
  void _9FreeLogin(const std::string& s, const engine::Boxed& o);
  void _9TimeCheck(const std::string& s, const engine::Boxed& o);

  // ---- operations for scene controls ----
  void ChangeGS();
  void ChangeLobby();
  /// Takes the "token" piece of an address query.
  void OnAnalysisURL(const std::string& url);
  std::string GetAnyToken() const;
  std::string GetNowTokenType() const;

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void EnterStatus(NetworkState s);
  void RequestGameAddress();
  /// Copies the session values into the fish connection's requests.
  void SyncSession();
  void FillSession(fish::FishSession& s) const;
  /// A "5Login" that did not succeed: back to the connected state so that a hall pick retries.
  /// False (nothing written) when no hall login was waiting.
  bool LoginFailed(const std::string& why);
  template <class R>
  void KeepLobbyEntry(const R& r);
  template <class R>
  void ResumeCheck(const R& r);

  static inline Network* instance_ = nullptr;
  std::vector<engine::ScopedConnection> answers_;  // the six command words, while registered
};
