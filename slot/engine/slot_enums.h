#pragma once
// The slot engine's shared enumerations: game modes, feature bits, symbol kinds, reel visibility,
// feature kinds and win evaluation. Machine data may name each value by text or by number.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/fields.h"

/// Which part of the machine has the reels (the game-mode stack's entries).
enum class CurrentSlotGameType : int32_t {
  None = 0,
  InMG = 1,
  InAG = 2,
  InFG = 3,
  InBG = 4,
  InScatter = 5,
  InJP = 6,
  InHG = 7
};

/// The feature bits of a result's `ProcessFlag`; a result may carry several.
enum class ResultProcessType : uint32_t {
  NoWin = 0,
  NormalWin = 1,
  FreeSpinWin = 2,
  BonusGameWin = 4,
  JacketPotWin = 8,
  ScatterWin = 16,
  All = 31,
};

/// How wins are evaluated and shown.
enum class SlotGameType : int32_t { LineGame = 0, WayGame = 1, Any = 2 };

/// The kind of a symbol.
enum class SlotIconType : int32_t {
  Normal = 0,
  NormalHigh = 1,
  Wild = 2,
  Scatter = 3,
  Bonus = 4,
  FreeGame = 5,
  ANY = 6,
  Custom = 7
};

/// Where a symbol may appear on one reel: never, main game, free games, or both.
enum class ReelShowType : int32_t { None = 0, NG = 1, FG = 2, FGNG = 3 };

/// The kind of a symbol's win or anticipation frame: the machine's default, none, a static
/// picture, or an animated object.
enum class IconFrameType : int32_t { Default = 0, None = 1, Static = 2, Animated = 3 };

/// The kind of one feature entry of a machine's result chain.
enum class SlotProcessType : int32_t {
  LowPay = 0,
  HighPay = 1,
  FreeGame = 2,
  ScatterGame = 3,
  JacketPot = 4,
  BonusGame = 5,
  Other = 6
};

/// How a feature entry's condition is met (data only: the server's feature bits decide).
enum class SlotProcessTriggerType : int32_t { OnSelectedReel = 0, OnReelCount = 1, Any = 2, OnConnectedCount = 3 };

/// The name of a game mode ("InFG"), for log lines.
std::string_view ToString(CurrentSlotGameType type);
/// The name of a feature bit ("FreeSpinWin"), for log lines; "Unknown" for a combination.
std::string_view ToString(ResultProcessType type);

namespace engine {
/// Machine data names game types by text.
template <>
struct EnumNames<SlotGameType> {
  static std::optional<SlotGameType> Parse(std::string_view name);
};
/// Machine data names symbol kinds by text.
template <>
struct EnumNames<SlotIconType> {
  static std::optional<SlotIconType> Parse(std::string_view name);
};
/// Machine data names reel visibility by text.
template <>
struct EnumNames<ReelShowType> {
  static std::optional<ReelShowType> Parse(std::string_view name);
};
/// Machine data names frame kinds by text.
template <>
struct EnumNames<IconFrameType> {
  static std::optional<IconFrameType> Parse(std::string_view name);
};
/// Machine data names feature kinds by text.
template <>
struct EnumNames<SlotProcessType> {
  static std::optional<SlotProcessType> Parse(std::string_view name);
};
/// Machine data names condition kinds by text.
template <>
struct EnumNames<SlotProcessTriggerType> {
  static std::optional<SlotProcessTriggerType> Parse(std::string_view name);
};
}  // namespace engine
