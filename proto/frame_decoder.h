#pragma once
// Frame decoder: the bytes of one binary WebSocket message -> the parsed `Head` and the payload
// message that the routing table names for its (main, sub) pair.
//
// A frame that does not parse, has no route, or whose payload does not parse as the routed type
// gives one error line and a result that says so; nothing is thrown and no state is kept
// between frames, so the next frame decodes as if the bad one had never come.
#include <google/protobuf/message.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "lbyproto.pb.h"
#include "proto/routes.h"

namespace proto {

/// How decoding one frame ended.
enum class DecodeStatus : uint8_t {
  kOk,          ///< head parsed, pair routed, payload (if any) parsed
  kBadHead,     ///< the bytes are not a valid `Head`
  kUnrouted,    ///< nobody in the client receives (main, sub) in this direction
  kBadPayload,  ///< `msg.value` is not a valid encoding of the routed type
};

/// Printable name of a decode status ("ok", "bad head", "unrouted", "bad payload").
std::string_view DecodeStatusName(DecodeStatus s);

/// One decoded frame.
struct DecodedFrame {
  DecodeStatus status = DecodeStatus::kBadHead;
  /// The parsed envelope (empty when the status is kBadHead). A decoder in the view mode fills
  /// its numbers only (and, for unusual shapes, whatever the full parse read).
  lbyproto::Head head;
  /// The payload bytes (`msg.value`) as they arrived: a view into the decoded bytes in the view
  /// mode (valid while those bytes are), else into `head`. Empty without `msg`.
  std::string_view payloadBytes;
  /// The route of the pair when the table has one (also for kUnrouted rows that exist but carry
  /// nothing this way); nullptr otherwise.
  const Route* route = nullptr;
  /// The payload when the route carries a message; nullptr for envelope-only routes and errors.
  std::unique_ptr<google::protobuf::Message> payload;
  /// True when the envelope had an unusual shape (a type URL, repeated or unknown fields, long
  /// varints) and was read by the full protobuf parser rather than the allocation-free scan.
  bool fullParse = false;
  /// Payload objects of other types kept by `DecodeInto` for reuse (one per type seen), so a
  /// receive loop over mixed frames keeps its allocations. Not meant to be read.
  std::vector<std::unique_ptr<google::protobuf::Message>> spares;

  /// True when the frame decoded completely.
  bool ok() const { return status == DecodeStatus::kOk; }
  /// The frame's main number.
  uint32_t mainId() const { return head.mainid(); }
  /// The frame's sub number.
  uint32_t subId() const { return head.subid(); }
};

/// What a decoder keeps of the envelope.
enum class DecodeMode : uint8_t {
  /// The whole `Head`, its payload bytes copied into `head.msg`; an unrouted pair is an error
  /// line (for tools and servers that read frames as records).
  kKeepEnvelope,
  /// The receive path's form: the payload bytes stay where they arrived (`payloadBytes`), the
  /// `Head` holds the numbers only, and an unrouted pair is left to the caller, which logs every
  /// frame's numbers itself.
  kViewPayload,
};

/// Decodes frames arriving in one direction (by default, server to client as the client reads
/// them). Stateless apart from the direction and mode; one decoder may serve every connection.
class FrameDecoder {
 public:
  /// A decoder for frames travelling in `direction`.
  explicit FrameDecoder(Direction direction = Direction::kServerToClient, DecodeMode mode = DecodeMode::kKeepEnvelope);

  /// Decodes one frame; see `DecodedFrame` for what comes back. Logs one error line on failure.
  DecodedFrame Decode(std::string_view bytes) const;

  /// Decodes one frame into `out`, reusing its storage (for hot receive loops). A payload the
  /// caller has not moved out is kept in `out.spares` for a later frame of its type.
  DecodeStatus DecodeInto(std::string_view bytes, DecodedFrame& out) const;

  /// The direction this decoder reads.
  Direction direction() const { return direction_; }
  /// What this decoder keeps of the envelope.
  DecodeMode mode() const { return mode_; }

 private:
  Direction direction_;
  DecodeMode mode_;
};

}  // namespace proto
