#pragma once
// What the local test server says: its script. A script is JSON (see tools/lobby_server/README.md);
// every message in it is written as proto3 JSON of the named type and checked when the script is
// read, so a bad script fails at load time with one clear reason, never in the middle of a run.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <google/protobuf/message.h>

#include "tools/lobby_server/reward_answers.h"
#include "tools/lobby_server/slot_table.h"

namespace varemo::testserver {

/// One message the server sends: its numbers and its payload.
struct ScriptedFrame {
  uint32_t main = 0;
  uint32_t sub = 0;
  /// The payload, or null for an envelope without payload.
  std::shared_ptr<const google::protobuf::Message> payload;
  /// When set, these bytes go onto the connection as they stand, WebSocket framing included,
  /// instead of the framed envelope: a hostile or malformed frame ("wireHex" in a script).
  std::string wire = {};
  /// After this frame the server stops reading the connection and keeps it open: it answers
  /// nothing more, not even the client's closing handshake ("hang" in a script).
  bool hang = false;
};

/// Replies to one request pair, sent in order.
struct ReplyRule {
  uint32_t main = 0;  ///< the request's main number
  uint32_t sub = 0;   ///< the request's sub number
  std::vector<ScriptedFrame> frames;
  /// Milliseconds of the engine clock between the request and the reply ("afterMs"; 0: at once).
  int64_t afterMs = 0;
};

/// A push sent a while after a connection opened.
struct ScheduledPush {
  int64_t afterMs = 0;
  ScriptedFrame frame;
};

/// Heartbeat and loss behaviour of one kind of connection.
struct ConnectionScript {
  /// Seconds between server heartbeats (0, 0); 0 sends none.
  double heartbeatSeconds = 0;
  /// The connect configuration sent on open, or none.
  std::optional<std::pair<uint32_t, uint32_t>> connectConfig;
  /// Milliseconds after open from which the server answers nothing and sends no heartbeat (0: never).
  int64_t silentAfterMs = 0;
  /// Milliseconds after open at which the server closes the connection (0: never).
  int64_t closeAfterMs = 0;
  /// Pushes sent after open.
  std::vector<ScheduledPush> pushes;
};

/// The server's script.
struct Script {
  // ---- lobby ----
  ConnectionScript lobby;
  /// The authentication result sent on open as (1, 0) (a LoginRes).
  std::shared_ptr<const google::protobuf::Message> login;
  /// Exact values the lobby URL's placeholders must carry, by query name (token, userId,
  /// userId2, machineCode, region, ip, account); names not listed are only checked for presence.
  std::map<std::string, std::string> expect;
  /// Replies by request pair; pairs not listed get the built-in answers (player record, shop
  /// list, game address) or nothing.
  std::vector<ReplyRule> replies;
  /// Game IDs whose address request (12, 0) is answered with an empty address (a refusal).
  std::set<std::string> refuseGameUrls;
  /// Game IDs whose address request (12, 0) gets no answer.
  std::set<std::string> silentGameUrls;
  /// The resCode of the built-in answer to a player update (6, 3): 0 accepts, others refuse.
  uint32_t playerUpdResCode = 0;
  /// The built-in shop and free-coin answers ("rewards").
  RewardScript rewards;
  /// Whether the built-in answers of the mailbox, leaderboards and other players' records
  /// (social_answers.h) are given ("socialAnswers"); off, those requests get only scripted replies.
  bool socialAnswers = false;

  // ---- slot table ----
  ConnectionScript game;
  /// The game server's token put into the game address (and required back in the game URL).
  std::string gameToken = "gT0k+en/9==";
  /// Sends the sit-down (1, 1) on open.
  bool sitDown = true;
  /// The state to resume sent after the client's init-success (a GameSceneData).
  std::shared_ptr<const google::protobuf::Message> sceneData;
  /// Bet levels the table accepts.
  std::vector<int32_t> betLevels = {1, 2, 3, 4, 5};
  /// Bet replies (SCPlayerBetRes), used in turn; none: the server makes a plain losing spin.
  std::vector<std::shared_ptr<const google::protobuf::Message>> bets;
  /// The feature steps the server knows (the ball picks, the card pick) get its own answers even
  /// when `bets` are scripted; the scripted replies then answer the other bets ("featureSteps").
  bool featureSteps = false;
  /// The balance the built-in spin starts from.
  double startBalance = 1000;
  /// The machine whose configuration drawn spins follow ("slotMachine": the path of a
  /// SlotGameConfig JSON file, or the configuration itself); none: a plain losing spin.
  std::optional<SlotMachineDraw> slotMachine;
  /// The seed of the drawn spins: the same seed gives the same replies.
  int32_t slotSeed = 1;
  /// A folder of machine configurations (SlotGameConfig_<id>.json, "machines"): without
  /// "slotMachine" and "bets", each game connection draws from the machine its address names.
  std::string machineFolder;
  /// Bet numbers (counted from 0) refused with BALANCE_INSUFFICIENT.
  std::set<int> refuseBets;
  /// Bet numbers (counted from 0) that get no reply.
  std::set<int> silentBets;
  /// Bet numbers (counted from 0) whose reply is held and sent when the next bet comes, right
  /// before that bet's own reply.
  std::set<int> lateBets;

  /// The built-in script: login success, a lobby heartbeat every 5 s, a slot table with a
  /// {5, 3} configuration, a heartbeat every 5 s and a resume state.
  static Script Default();
  /// Reads a script; on failure returns nothing and sets `*error` to the reason.
  static std::optional<Script> FromJson(std::string_view text, std::string* error);
  /// Reads a script file; on failure returns nothing and sets `*error` to the reason.
  static std::optional<Script> FromFile(const std::string& path, std::string* error);
};

/// A new message of a full type name ("lbyproto.ShopList") filled from proto3 JSON; null and
/// `*error` when the type is unknown or the JSON does not fit it.
std::shared_ptr<google::protobuf::Message> MakeMessage(std::string_view typeName, std::string_view json,
                                                       std::string* error);

}  // namespace varemo::testserver
