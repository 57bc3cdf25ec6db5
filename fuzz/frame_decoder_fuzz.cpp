// Fuzz target of the frame decoder: any bytes, in either direction, must decode or fail
// cleanly, and a frame that decodes must keep its promises (a used route, the routed payload
// type, a payload that survives another round trip). A good frame after any input still
// decodes, since nothing carries over from one frame to the next.
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/util/message_differencer.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "heartbeat.pb.h"
#include "lbyproto.pb.h"
#include "proto/envelope.h"
#include "proto/frame_decoder.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "frame decoder broke its promise: %s\n", what);
    std::abort();
  }
}

std::string DeterministicBytes(const google::protobuf::Message& m) {
  std::string out;
  google::protobuf::io::StringOutputStream stream(&out);
  google::protobuf::io::CodedOutputStream coded(&stream);
  coded.SetSerializationDeterministic(true);
  m.SerializeToCodedStream(&coded);
  coded.Trim();
  return out;
}

void CheckFrame(const proto::DecodedFrame& frame, proto::Direction direction) {
  if (!frame.ok()) {
    Check(frame.payload == nullptr, "a failed frame has no payload");
    return;
  }
  Check(frame.route != nullptr && frame.route->Used(), "a decoded frame has a used route");
  const proto::Carries carries = frame.route->CarriesFor(direction);
  Check(carries != proto::Carries::kNothing, "a decoded frame's route carries something this way");
  if (carries == proto::Carries::kEnvelope) {
    Check(frame.payload == nullptr, "an envelope-only route has no payload");
    return;
  }
  Check(frame.payload != nullptr, "a message route has a payload");
  Check(frame.payload->GetDescriptor()->full_name() == frame.route->TypeFor(direction),
        "the payload has the routed type");

  // What parsed serialises, parses again, and serialises to the same bytes.
  const std::string once = DeterministicBytes(*frame.payload);
  std::unique_ptr<google::protobuf::Message> again(frame.payload->New());
  Check(proto::ParseMessage(*again, once), "a decoded payload parses again");
  Check(DeterministicBytes(*again) == once, "a decoded payload round-trips");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every bad frame writes an error line; the console would only slow the fuzzer down.
  engine::log::SetConsoleLevel("off");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const proto::FrameDecoder fromServer(proto::Direction::kServerToClient);
  static const proto::FrameDecoder fromClient(proto::Direction::kClientToServer);
  static const proto::FrameDecoder receivePath(proto::Direction::kServerToClient, proto::DecodeMode::kViewPayload);
  static proto::DecodedFrame reused;
  static proto::DecodedFrame viewed;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const proto::DecodedFrame frame = fromServer.Decode(bytes);
  CheckFrame(frame, proto::Direction::kServerToClient);

  // The envelope the decoder read (by its own scan or the full parse) is the one protobuf parses.
  lbyproto::Head expected;
  const bool valid = proto::ParseMessage(expected, bytes);
  Check(valid == (frame.status != proto::DecodeStatus::kBadHead), "bad head exactly when protobuf rejects it");
  if (valid) {
    Check(google::protobuf::util::MessageDifferencer::Equals(frame.head, expected), "the decoded Head is protobuf's");
  }
  Check(fromServer.DecodeInto(bytes, reused) == frame.status, "the reusing form agrees");
  CheckFrame(reused, proto::Direction::kServerToClient);
  if (valid) {
    Check(google::protobuf::util::MessageDifferencer::Equals(reused.head, expected), "the reused Head is protobuf's");
  }

  // The client's receive path reads the same frame without copying its payload: same outcome,
  // same numbers, the same payload bytes (a view into the input) and an equal payload.
  Check(receivePath.DecodeInto(bytes, viewed) == frame.status, "the view mode agrees");
  CheckFrame(viewed, proto::Direction::kServerToClient);
  if (valid) {
    Check(viewed.mainId() == expected.mainid() && viewed.subId() == expected.subid(), "the view mode's numbers");
    Check(viewed.payloadBytes == expected.msg().value(), "the view mode's payload bytes");
    Check(frame.payloadBytes == expected.msg().value(), "the kept envelope's payload bytes");
  }
  if (frame.ok() && frame.payload != nullptr) {
    // Compared by bytes: a NaN field is the same message but never equals itself as a double.
    Check(DeterministicBytes(*frame.payload) == DeterministicBytes(*viewed.payload),
          "the view mode's payload is the same message");
  }

  const proto::DecodedFrame request = fromClient.Decode(bytes);
  CheckFrame(request, proto::Direction::kClientToServer);

  // Nothing carries over: a good frame after this input still decodes.
  static const std::string ping = proto::EncodeFrame(24, 0, lbyproto::Pong());
  Check(fromServer.DecodeInto(ping, reused) == proto::DecodeStatus::kOk, "a good frame decodes after any input");
  return 0;
}
