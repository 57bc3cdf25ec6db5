#include "proto/frame_decoder.h"

#include <string>
#include <typeinfo>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "engine/log.h"
#include "proto/envelope.h"

namespace proto {
namespace {

// The most list entries one message may carry, over all its lists at every depth. No reply of
// the lobby or a game server comes near it; a message beyond it (100,000 banners, 100,000 win
// groups) would cost hundreds of megabytes and a log line per entry, so it is refused whole.
constexpr int kMaxListEntries = 10'000;

// Adds the list entries of `message` to `total`; false once the bound is passed, with `field`
// naming the list that passed it.
bool WithinListBound(const google::protobuf::Message& message, int& total, std::string& field) {
  const google::protobuf::Reflection* reflection = message.GetReflection();
  std::vector<const google::protobuf::FieldDescriptor*> fields;
  reflection->ListFields(message, &fields);
  for (const google::protobuf::FieldDescriptor* f : fields) {
    const bool nested = f->cpp_type() == google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE;
    if (!f->is_repeated()) {
      if (nested && !WithinListBound(reflection->GetMessage(message, f), total, field)) return false;
      continue;
    }
    const int size = reflection->FieldSize(message, f);
    total += size;
    if (total > kMaxListEntries) {
      field = f->full_name();
      return false;
    }
    if (!nested) continue;
    for (int i = 0; i < size; ++i)
      if (!WithinListBound(reflection->GetRepeatedMessage(message, f, i), total, field)) return false;
  }
  return true;
}

std::string_view DirectionText(Direction d) {
  return d == Direction::kClientToServer ? "client to server" : "server to client";
}

// The prototype of each route's message per direction, by route index, resolved once so that
// decoding a frame costs no name lookup.
struct RoutePrototypes {
  std::vector<const google::protobuf::Message*> byDirection[2];
};

const RoutePrototypes& Prototypes() {
  static const RoutePrototypes cache = [] {
    RoutePrototypes c;
    for (Direction d : {Direction::kClientToServer, Direction::kServerToClient}) {
      auto& list = c.byDirection[static_cast<int>(d)];
      for (const Route& r : Routes()) {
        list.push_back(r.CarriesFor(d) == Carries::kMessage ? PrototypeOf(r.TypeFor(d)) : nullptr);
      }
    }
    return c;
  }();
  return cache;
}

// The envelope of the common shape: fields 1, 2 and 3 each at most once, and an Any holding at
// most its value bytes. Reading it here costs no allocation and leaves the payload bytes where
// they are; anything else (type URL set, repeated or unknown fields, long varints, groups, bad
// bytes) goes to the full protobuf parse, which alone decides what is valid.
struct Envelope {
  uint32_t mainId = 0;
  uint32_t subId = 0;
  bool hasMsg = false;
  std::string_view value;
};

// A varint of at most five bytes that fits in 32 bits; false for anything else.
inline bool ReadSmallVarint(const unsigned char*& p, const unsigned char* end, uint32_t& out) {
  uint64_t v = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (p == end) return false;
    const unsigned char b = *p++;
    v |= static_cast<uint64_t>(b & 0x7f) << shift;
    if ((b & 0x80) == 0) {
      if (v > 0xffffffffu) return false;
      out = static_cast<uint32_t>(v);
      return true;
    }
  }
  return false;
}

bool ScanCommonEnvelope(std::string_view bytes, Envelope& e) {
  auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  bool seenMain = false, seenSub = false;
  while (p != end) {
    const unsigned char tag = *p++;
    if (tag == 0x08 && !seenMain) {
      seenMain = true;
      if (!ReadSmallVarint(p, end, e.mainId)) return false;
    } else if (tag == 0x10 && !seenSub) {
      seenSub = true;
      if (!ReadSmallVarint(p, end, e.subId)) return false;
    } else if (tag == 0x1a && !e.hasMsg) {
      e.hasMsg = true;
      uint32_t len;
      if (!ReadSmallVarint(p, end, len) || len > static_cast<size_t>(end - p)) return false;
      const auto* q = p;
      const auto* anyEnd = p + len;
      p = anyEnd;
      if (q == anyEnd) continue;
      if (*q++ != 0x12) return false;
      uint32_t valueLen;
      if (!ReadSmallVarint(q, anyEnd, valueLen) || valueLen != static_cast<size_t>(anyEnd - q)) return false;
      e.value = std::string_view(reinterpret_cast<const char*>(q), valueLen);
    } else {
      return false;
    }
  }
  return true;
}

// Fills a (possibly reused) Head from a scanned envelope, keeping its storage. A Head that the
// full parser filled last time may hold a type URL or unknown fields: it starts afresh. With
// `copyValue` false the payload bytes stay in the input and the Head gets the numbers only.
void FillHead(const Envelope& e, DecodedFrame& out, bool copyValue) {
  lbyproto::Head& head = out.head;
  if (out.fullParse) head.Clear();
  out.fullParse = false;
  head.set_mainid(e.mainId);
  head.set_subid(e.subId);
  if (!e.hasMsg || !copyValue) {
    head.clear_msg();
    out.payloadBytes = e.value;
    return;
  }
  google::protobuf::Any* any = head.mutable_msg();
  any->clear_type_url();
  any->mutable_value()->assign(e.value.data(), e.value.size());
  out.payloadBytes = any->value();
}

// Moves the frame's payload, if the caller left it there, among the spares.
void RetirePayload(DecodedFrame& out) {
  if (out.payload != nullptr) out.spares.push_back(std::move(out.payload));
}

// A spare of the prototype's type, taken out of the spares, or a new message.
std::unique_ptr<google::protobuf::Message> TakePayload(DecodedFrame& out, const google::protobuf::Message& prototype) {
  for (auto& spare : out.spares) {
    const google::protobuf::Message& candidate = *spare;
    if (typeid(candidate) == typeid(prototype)) {
      std::unique_ptr<google::protobuf::Message> taken = std::move(spare);
      spare = std::move(out.spares.back());
      out.spares.pop_back();
      return taken;
    }
  }
  return std::unique_ptr<google::protobuf::Message>(prototype.New());
}

}  // namespace

std::string_view DecodeStatusName(DecodeStatus s) {
  switch (s) {
    case DecodeStatus::kOk: return "ok";
    case DecodeStatus::kBadHead: return "bad head";
    case DecodeStatus::kUnrouted: return "unrouted";
    case DecodeStatus::kBadPayload: return "bad payload";
  }
  return "unknown";
}

FrameDecoder::FrameDecoder(Direction direction, DecodeMode mode) : direction_(direction), mode_(mode) { Prototypes(); }

DecodedFrame FrameDecoder::Decode(std::string_view bytes) const {
  DecodedFrame out;
  DecodeInto(bytes, out);
  return out;
}

DecodeStatus FrameDecoder::DecodeInto(std::string_view bytes, DecodedFrame& out) const {
  out.route = nullptr;
  out.payloadBytes = {};
  std::string why;
  Envelope envelope;
  if (ScanCommonEnvelope(bytes, envelope)) {
    FillHead(envelope, out, mode_ == DecodeMode::kKeepEnvelope);
  } else {
    out.fullParse = true;
    if (!ParseMessage(out.head, bytes, &why)) {
      out.head.Clear();
      out.payloadBytes = {};
      RetirePayload(out);
      engine::log::Error("[Proto] frame of {} bytes is not a valid Head ({}); dropped", bytes.size(), why);
      return out.status = DecodeStatus::kBadHead;
    }
    envelope.mainId = out.head.mainid();
    envelope.subId = out.head.subid();
    envelope.value = out.head.msg().value();  // empty when there is no msg
    out.payloadBytes = envelope.value;
  }

  const uint32_t mainId = envelope.mainId;
  const uint32_t subId = envelope.subId;
  const Route* route = FindRoute(mainId, subId);
  out.route = route;
  const Carries carries = route != nullptr && route->Used() ? route->CarriesFor(direction_) : Carries::kNothing;
  if (carries == Carries::kNothing) {
    RetirePayload(out);
    if (mode_ == DecodeMode::kViewPayload) return out.status = DecodeStatus::kUnrouted;
    engine::log::Error("[Proto] Main:{} ({}) , Sub:{} has no route {}; dropped", mainId, MainName(mainId), subId,
                       DirectionText(direction_));
    return out.status = DecodeStatus::kUnrouted;
  }
  if (carries == Carries::kEnvelope) {
    RetirePayload(out);
    return out.status = DecodeStatus::kOk;
  }

  const size_t index = static_cast<size_t>(route - Routes().data());
  const google::protobuf::Message* prototype = Prototypes().byDirection[static_cast<int>(direction_)][index];
  const google::protobuf::Message* current = out.payload.get();
  if (current == nullptr || typeid(*current) != typeid(*prototype)) {
    RetirePayload(out);
    out.payload = TakePayload(out, *prototype);
  }
  // An envelope without `msg` carries an empty payload: every field at its default.
  const std::string_view value = envelope.value;
  if (!ParseMessage(*out.payload, value, &why)) {
    RetirePayload(out);
    engine::log::Error("[Proto] Main:{} ({}) , Sub:{}: {} payload bytes do not parse as {} ({}); dropped", mainId,
                       MainName(mainId), subId, value.size(), route->TypeFor(direction_), why);
    return out.status = DecodeStatus::kBadPayload;
  }
  // Every list entry takes at least one byte on the wire: a payload no longer than the bound
  // cannot pass it, and only longer ones are walked.
  int entries = 0;
  std::string list;
  if (value.size() > static_cast<size_t>(kMaxListEntries) && !WithinListBound(*out.payload, entries, list)) {
    RetirePayload(out);
    engine::log::Error("[Proto] Main:{} ({}) , Sub:{}: {} carries more than {} list entries ({}); refused", mainId,
                       MainName(mainId), subId, route->TypeFor(direction_), kMaxListEntries, list);
    return out.status = DecodeStatus::kBadPayload;
  }
  return out.status = DecodeStatus::kOk;
}

}  // namespace proto
