#pragma once
// The fish text protocol apart from the connection: the command words, the frame of a request
// (command word immediately followed by the record's JSON), the decoding of an incoming
// envelope, the message boxes of a failing result and the masking of secrets in log lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fish {

/// The command words: the first part of a request frame and the `CMDType` of its answer.
namespace cmd {
inline constexpr char kLogin[] = "5Login";
inline constexpr char kBet[] = "3Bet";
inline constexpr char kFreeBet[] = "7FreeBet";
inline constexpr char kHit[] = "3Hit";
inline constexpr char kFreeHit[] = "7FreeHit";
inline constexpr char kFreeSpin[] = "8FreeSpin";
inline constexpr char kBonusHit[] = "8BonusHit";
inline constexpr char kMustKill[] = "8MustKill";
inline constexpr char kGetCredit[] = "9GetCredit";
inline constexpr char kSlipList[] = "8SlipList";
inline constexpr char kGetWallet[] = "9GetWallet";
inline constexpr char kTransfer[] = "8Transfer";
inline constexpr char kTimeCheck[] = "9TimeCheck";
inline constexpr char kSession[] = "7Session";
inline constexpr char kMsession[] = "8Msession";
inline constexpr char kIntoLobby[] = "9IntoLobby";
inline constexpr char kFreeLogin[] = "9FreeLogin";
inline constexpr char kBackLobby[] = "9BackLobby";
inline constexpr char kLogout[] = "6Logout";
inline constexpr char kAngle[] = "5Angle";
inline constexpr char kOdds[] = "4Odds";
inline constexpr char kFishData[] = "8FishData";

/// All 22 words, in the order above.
inline constexpr std::string_view kAll[] = {kLogin,     kBet,      kFreeBet,   kHit,       kFreeHit,   kFreeSpin,
                                            kBonusHit,  kMustKill, kGetCredit, kSlipList,  kGetWallet, kTransfer,
                                            kTimeCheck, kSession,  kMsession,  kIntoLobby, kFreeLogin, kBackLobby,
                                            kLogout,    kAngle,    kOdds,      kFishData};
}  // namespace cmd

/// One request frame: the command word immediately followed by the record's JSON.
std::string Frame(std::string_view command, std::string_view recordJson);

/// What an incoming frame turned out to be.
struct DecodedPackage {
  enum class Kind {
    kDropped,  ///< not a readable envelope (`why` says what was wrong)
    kIgnored,  ///< empty or absent command word
    kFailed,   ///< non-zero result: `boxes` and, when the inner code is not 0, `resets`
    kAnswer,   ///< success: relay `command` with `data`
  };
  Kind kind = Kind::kDropped;
  std::string command;             ///< the envelope's command word
  std::string data;                ///< the answer record as compact JSON text (empty when `Data` was absent)
  int32_t result = 0;              ///< the envelope's result
  int32_t inner = 0;               ///< the failing `Data`'s own result
  bool resets = false;             ///< the fire modes are reset before the boxes (inner code not 0)
  std::vector<std::string> boxes;  ///< message boxes to open, in order
  std::string why;                 ///< why a frame was dropped
};

/// Decodes one incoming text frame. Never throws; any input gives one of the four kinds.
DecodedPackage DecodePackage(std::string_view frame);

/// The message boxes of a failing inner result code, in the order they open.
std::vector<std::string> ErrorBoxes(int32_t innerCode);

/// The text of a frame for a log line: the values of "Token", "token", "ppToken", "Session",
/// "OldSession" and "Secret" (any letter case) are left out, any text holding "token=" (a URL
/// with a token) is left out, and a text longer than `maxChars` is cut there.
std::string MaskForLog(std::string_view frame, std::size_t maxChars = 2048);

}  // namespace fish
