#pragma once
// The `Head` envelope of the lobby and slot game connections: main-number log names, message
// serialisation and payload reading, and the frames the connection builds itself.
//
// Every binary WebSocket message carries exactly one `lbyproto::Head`; the inner message travels
// as the value bytes of `Head.msg` (a `google.protobuf::Any`) with an empty type URL, and the
// receiver picks its type from (mainID, subID), never from the type URL.
#include <google/protobuf/any.pb.h>
#include <google/protobuf/message.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lbyproto.pb.h"

/// The lobby schema's classes under the name the rest of the client uses for them.
namespace Lbyproto = lbyproto;

namespace proto {

/// Log name of a main number ("Connect", "MainShop", "MainPing"); an unnamed number prints as
/// the number itself ("14").
std::string MainName(uint32_t mainId);

/// Log name of an authentication result code ("Succ", "FailReason1", or the number).
std::string AuthResName(uint32_t resCode);

/// Serialises a message to its wire bytes.
std::string ProtoSerialize(const google::protobuf::MessageLite& message);

/// Parses `bytes` into `out` (cleared first); on failure returns false and, when `why` is given,
/// sets it to a short reason. Writes no log line: callers report with their own context.
bool ParseMessage(google::protobuf::Message& out, std::string_view bytes, std::string* why = nullptr);

/// Writes the one error line of a payload that failed to parse as `typeName`.
void LogParseFailure(std::string_view typeName, size_t size, std::string_view why);

/// Parses a new T from bytes; nullopt (with one error line) when they are not a valid
/// encoding of T.
template <class T>
std::optional<T> ProtoDeserialize(std::string_view bytes) {
  std::optional<T> out(std::in_place);
  std::string why;
  if (!ParseMessage(*out, bytes, &why)) {
    LogParseFailure(T::descriptor()->full_name(), bytes.size(), why);
    return std::nullopt;
  }
  return out;
}

/// Parses a new T from an `Any`'s value bytes; the type URL is not looked at.
template <class T>
std::optional<T> ProtoDeserialize(const google::protobuf::Any& any) {
  return ProtoDeserialize<T>(std::string_view(any.value()));
}

/// Puts a message's bytes into `head.msg.value`, leaving the type URL empty.
void SetMsg(lbyproto::Head& head, const google::protobuf::MessageLite& payload);

/// The bytes of one frame (main, sub) carrying `payload`.
std::string EncodeFrame(uint32_t mainId, uint32_t subId, const google::protobuf::MessageLite& payload);

/// The bytes of a request without payload as a fresh request envelope carries it: a present,
/// empty `msg`, so the frame ends in `1a 00`.
std::string EncodeEmptyRequest(uint32_t mainId, uint32_t subId);

/// The heartbeat echo, `Head` {0, 0} without `msg`: zero bytes.
const std::string& HeartbeatEchoFrame();

/// The ping, `Head` {mainID 24} without `msg`: the two bytes `08 18`.
const std::string& PingFrame();

}  // namespace proto
