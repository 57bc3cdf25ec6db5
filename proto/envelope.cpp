/*
 * Encodes and decodes the messages that travel in frames. Outgoing payloads are serialised into
 * the Any of a Head next to the main and sub numbers, and the Head is then serialised as the
 * frame. Incoming bytes go through ParseMessage, which diverts the protobuf runtime's own log text
 * into the failure reason for the length of the parse. That diversion rests on a process-wide log
 * handler and a per-thread pointer, so a parse on one thread does not collect messages from
 * another.
 */
#include "proto/envelope.h"

#include <google/protobuf/stubs/logging.h>

#include <climits>

#include "engine/log.h"

namespace proto {
namespace {

// The protobuf runtime reports some parse failures (text that is not UTF-8) through its own
// log handler, on stderr. While ParseMessage runs, that text is collected into the caller's
// reason instead, so a bad payload gives one log line with the reason in it; outside a parse
// the previous handler gets the message as before.
thread_local std::string* t_parse_reason = nullptr;
google::protobuf::LogHandler* g_previous_handler = nullptr;

void CollectingLogHandler(google::protobuf::LogLevel level, const char* filename, int line,
                          const std::string& message) {
  // Fatal messages are not collected; they go to the previous handler even during a parse.
  if (t_parse_reason != nullptr && level != google::protobuf::LOGLEVEL_FATAL) {
    if (!t_parse_reason->empty()) t_parse_reason->append("; ");
    t_parse_reason->append(message);
    return;
  }
  if (g_previous_handler != nullptr) g_previous_handler(level, filename, line, message);
}

// The handler must be installed only once. A second installation would get CollectingLogHandler
// back as the previous handler, and forwarding a message would then call itself without end.
void InstallCollectingLogHandler() {
  // A function-local static: after the first call this is one load, which matters on the
  // per-frame path.
  static const bool installed = [] {
    g_previous_handler = google::protobuf::SetLogHandler(&CollectingLogHandler);
    return true;
  }();
  (void)installed;
}

// Strips trailing spaces, line ends and full stops, so the reason fits into a single log line:
// "bad text. \n" becomes "bad text".
std::string TrimReason(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '.')) text.pop_back();
  return text;
}

}  // namespace

// Gives log text for a main number. A number without a case comes back as decimal digits, so it
// can still be identified in the log.
std::string MainName(uint32_t mainId) {
  switch (mainId) {
    case lbyproto::CONNECT: return "Connect";
    case lbyproto::COMMON: return "Common";
    case lbyproto::GAME_STATUS: return "GameStatus";
    case lbyproto::GAME_MSG: return "GameMsg";
    case lbyproto::MAIL_MSG: return "MailMsg";
    case lbyproto::MAIN_RANK: return "MainRank";
    case lbyproto::MAIN_PLAYER: return "MainPlayer";
    case lbyproto::MAIN_SHOP: return "MainShop";
    case lbyproto::MAIN_AD: return "MainAd";
    case lbyproto::MAIN_ACTIVITY: return "MainActivity";
    case lbyproto::MAIN_FREE_COIN: return "MainFreeCoin";
    case lbyproto::MAIN_PUSH: return "MainPush";
    case lbyproto::MAIN_BRAND: return "MainBrand";
    case lbyproto::MAIN_FRIEND: return "MainFriend";
    case lbyproto::MAIN_PING: return "MainPing";
    default: return std::to_string(mainId);
  }
}

std::string AuthResName(uint32_t resCode) {
  switch (resCode) {
    case lbyproto::Succ: return "Succ";
    case lbyproto::Fail_Reason1: return "FailReason1";
    default: return std::to_string(resCode);
  }
}

std::string ProtoSerialize(const google::protobuf::MessageLite& message) {
  std::string bytes;
  message.SerializeToString(&bytes);
  return bytes;
}

// Returns whether the bytes parsed and writes `*why` only on failure. After a failed parse the
// message may hold part of the data, so its fields should not be used.
bool ParseMessage(google::protobuf::Message& out, std::string_view bytes, std::string* why) {
  InstallCollectingLogHandler();
  // ParseFromArray takes its length as an int, so a larger size would not survive the cast below.
  // The message is cleared here because no parse runs to do it.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    out.Clear();
    if (why != nullptr) *why = "input too large";
    return false;
  }
  std::string reason;
  t_parse_reason = &reason;
  const bool ok = out.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
  // Reset before `reason` goes out of scope; otherwise a later log message on this thread would be
  // written to a dead string.
  t_parse_reason = nullptr;
  if (!ok && why != nullptr)
    *why = reason.empty() ? std::string("not a valid encoding") : TrimReason(std::move(reason));
  return ok;
}

void LogParseFailure(std::string_view typeName, size_t size, std::string_view why) {
  engine::log::Error("[Proto] {} bytes do not parse as {}: {}", size, typeName, why);
}

// SerializeToString replaces the old value, so a reused envelope keeps nothing of its earlier
// payload. The type URL stays empty, so the receiver has to know the payload's type from the main
// and sub numbers.
void SetMsg(lbyproto::Head& head, const google::protobuf::MessageLite& payload) {
  google::protobuf::Any* msg = head.mutable_msg();
  msg->clear_type_url();
  payload.SerializeToString(msg->mutable_value());
}

std::string EncodeFrame(uint32_t mainId, uint32_t subId, const google::protobuf::MessageLite& payload) {
  lbyproto::Head head;
  head.set_mainid(mainId);
  head.set_subid(subId);
  SetMsg(head, payload);
  return ProtoSerialize(head);
}

std::string EncodeEmptyRequest(uint32_t mainId, uint32_t subId) {
  lbyproto::Head head;
  head.set_mainid(mainId);
  head.set_subid(subId);
  // Marks the payload field as present though empty, which is encoded differently from a Head
  // without the field.
  head.mutable_msg();
  return ProtoSerialize(head);
}

// Serialised on the first call and shared from then on. No field of the Head is set, neither a
// number nor a payload.
const std::string& HeartbeatEchoFrame() {
  static const std::string bytes = ProtoSerialize(lbyproto::Head());
  return bytes;
}

const std::string& PingFrame() {
  static const std::string bytes = [] {
    lbyproto::Head head;
    // Only the main number is set; unlike EncodeEmptyRequest, no payload field is created.
    head.set_mainid(lbyproto::MAIN_PING);
    return ProtoSerialize(head);
  }();
  return bytes;
}

}  // namespace proto
