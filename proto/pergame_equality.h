#pragma once
// Equality and a hash for the per-game slot messages (games 111, 113 and 121), as those schemas
// define them: two messages are equal when they are of the same class, every single field is
// equal (doubles by their bit pattern, so a NaN equals the same NaN and 0.0 differs from -0.0),
// every list has the same length and equal elements in order (nested messages by these same
// rules) and their unrecognised fields are equal. The hash combines the fields not at their
// defaults, the lists and the unrecognised fields, so equal messages hash equal.
//
// Beside the generated classes, as free functions: `a == b`, `hash_value(m)` and `std::hash`.
//
// On writing: the protobuf runtime (3.21) writes a double field whenever its bit pattern is not
// zero, so a -0.0 is written and reads back as -0.0; a message therefore round-trips to an equal
// message under these rules, its sign included.
#include <google/protobuf/message.h>

#include <cstddef>
#include <functional>

#include "proto/pergame.h"

namespace proto {

/// Per-game equality of two messages of any class (false for different classes).
bool PergameEquals(const google::protobuf::Message& a, const google::protobuf::Message& b);

/// The per-game hash of a message, consistent with PergameEquals.
std::size_t PergameHash(const google::protobuf::Message& m);

}  // namespace proto

// One equality operator and one hash function per generated class, found by argument lookup.
#define VAREMO_PERGAME_EQUALITY(ns, Class)                                                        \
  namespace ns {                                                                                  \
  /** Per-game equality: doubles by bit pattern, unrecognised fields included. */                 \
  inline bool operator==(const Class& a, const Class& b) { return ::proto::PergameEquals(a, b); } \
  /** The per-game hash, consistent with ==. */                                                   \
  inline std::size_t hash_value(const Class& m) { return ::proto::PergameHash(m); }               \
  }                                                                                               \
  template <>                                                                                     \
  struct std::hash<ns::Class> {                                                                   \
    std::size_t operator()(const ns::Class& m) const { return ::proto::PergameHash(m); }          \
  };

VAREMO_PERGAME_EQUALITY(gameproto111, CSBetLevelReq)
VAREMO_PERGAME_EQUALITY(gameproto111, CSBetLevelRes)
VAREMO_PERGAME_EQUALITY(gameproto111, CSPlayerBet)
VAREMO_PERGAME_EQUALITY(gameproto111, SCPlayerBetRes_winSymbolIndex)
VAREMO_PERGAME_EQUALITY(gameproto111, SCPlayerBetRes)
VAREMO_PERGAME_EQUALITY(gameproto111, WinMul)
VAREMO_PERGAME_EQUALITY(gameproto111, WinScore)
VAREMO_PERGAME_EQUALITY(gameproto111, Balance)
VAREMO_PERGAME_EQUALITY(gameproto111, CSReqSelect)
VAREMO_PERGAME_EQUALITY(gameproto111, CSSelectRes)
VAREMO_PERGAME_EQUALITY(gameproto111, CSReqRec)
VAREMO_PERGAME_EQUALITY(gameproto111, SCRecRes)
VAREMO_PERGAME_EQUALITY(gameproto111, GameSceneData_winSymbolIndex)
VAREMO_PERGAME_EQUALITY(gameproto111, GameSceneData)

VAREMO_PERGAME_EQUALITY(gameproto113, CSBetLevelReq)
VAREMO_PERGAME_EQUALITY(gameproto113, CSBetLevelRes)
VAREMO_PERGAME_EQUALITY(gameproto113, CSPlayerBet)
VAREMO_PERGAME_EQUALITY(gameproto113, SCPlayerBetRes_winSymbolIndex)
VAREMO_PERGAME_EQUALITY(gameproto113, SCPlayerBetRes)
VAREMO_PERGAME_EQUALITY(gameproto113, CSReqRec)
VAREMO_PERGAME_EQUALITY(gameproto113, SCRecRes)
VAREMO_PERGAME_EQUALITY(gameproto113, GameSceneData_winSymbolIndex)
VAREMO_PERGAME_EQUALITY(gameproto113, GameSceneData)

VAREMO_PERGAME_EQUALITY(gameproto121, CSBetLevelReq)
VAREMO_PERGAME_EQUALITY(gameproto121, CSBetLevelRes)
VAREMO_PERGAME_EQUALITY(gameproto121, CSPlayerBet)
VAREMO_PERGAME_EQUALITY(gameproto121, SCPlayerBetRes_winSymbolIndex)
VAREMO_PERGAME_EQUALITY(gameproto121, SCPlayerBetRes)
VAREMO_PERGAME_EQUALITY(gameproto121, CSReqRec)
VAREMO_PERGAME_EQUALITY(gameproto121, SCRecRes)
VAREMO_PERGAME_EQUALITY(gameproto121, GameSceneData_ngWheel)
VAREMO_PERGAME_EQUALITY(gameproto121, GameSceneData_fgWheel)
VAREMO_PERGAME_EQUALITY(gameproto121, GameSceneData)

#undef VAREMO_PERGAME_EQUALITY
