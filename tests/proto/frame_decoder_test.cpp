// The frame decoder and the envelope helpers: payloads chosen by (main, sub), the Any
// convention, and every way a frame can fail, each with one error line and no effect on the
// frames after it.
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include "engine/log.h"
#include "heartbeat.pb.h"
#include "hex.h"
#include "lbyproto.pb.h"
#include "login.pb.h"
#include "player.pb.h"
#include "proto/envelope.h"
#include "proto/frame_decoder.h"
#include "proto/slotgame.h"
#include "shop.pb.h"

namespace {

using proto::DecodeStatus;
using proto::FrameDecoder;
using proto_test::FromHex;
using proto_test::ToHex;

// Each comparison adds 0 or 1, so lines of other levels may be logged without upsetting the counts
// in the tests.
int ErrorLines(const engine::log::Capture& capture) {
  int n = 0;
  for (const auto& line : capture.Lines()) n += line.level == engine::log::Level::Error;
  return n;
}

TEST(FrameHelpers, BuildTheReferenceFrames) {
  slotgameproto::CSBetLevelReq level;
  level.set_level(slotgameproto::LEVEL2);
  lbyproto::Pong pong;
  pong.set_pong("ok");
  // In "08 03 10 03 1a 04 12 02 08 02", main and sub are fields 1 and 2, and field 3 is a
  // four-byte Any. The Any holds just its value field, here the two bytes 08 02 for the level; no
  // type URL is sent. A zero sub number is left out, and a ping has no msg at all, while an empty
  // request sends the empty one, 1a 00.
  const std::pair<std::string, const char*> frames[] = {
      {proto::HeartbeatEchoFrame(), ""},
      {proto::PingFrame(), "08 18"},
      {proto::EncodeEmptyRequest(5, 1), "08 05 10 01 1a 00"},
      {proto::EncodeEmptyRequest(7, 0), "08 07 1a 00"},
      {proto::EncodeFrame(3, 3, level), "08 03 10 03 1a 04 12 02 08 02"},
      {proto::EncodeFrame(3, 3, slotgameproto::CSBetLevelReq()), "08 03 10 03 1a 00"},
      {proto::EncodeFrame(24, 0, pong), "08 18 1a 06 12 04 0a 02 6f 6b"},
  };
  for (const auto& [bytes, hex] : frames) EXPECT_EQ(ToHex(bytes), proto_test::NormHex(hex));
}

TEST(ProtoDeserialize, ReadsValueBytesAndIgnoresTheTypeUrl) {
  lbyproto::Pong pong;
  pong.set_pong("ok");
  google::protobuf::Any any;
  any.set_type_url("type.googleapis.com/lbyproto.SomethingElse");
  any.set_value(proto::ProtoSerialize(pong));
  // The type comes from the template argument alone, so the misleading URL set above does not
  // matter.
  auto read = proto::ProtoDeserialize<lbyproto::Pong>(any);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->pong(), "ok");

  // An empty Any is an empty payload: every field at its default.
  auto empty = proto::ProtoDeserialize<lbyproto::PlayerMeRes>(google::protobuf::Any());
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->ByteSizeLong(), 0u);
}

TEST(ProtoDeserialize, BadBytesGiveNoMessageAndOneErrorLine) {
  engine::log::Capture capture;
  // The tag 22 announces five bytes, but one follows.
  EXPECT_FALSE(proto::ProtoDeserialize<lbyproto::ShopList>(FromHex("22 05 0a")).has_value());
  EXPECT_FALSE(proto::ProtoDeserialize<lbyproto::Pong>(FromHex("0a 01 ff")).has_value()) << "text is not UTF-8";
  // Two failed reads give two lines in total, so the parser's own complaint must not be logged as
  // a separate error.
  EXPECT_EQ(ErrorLines(capture), 2);
  EXPECT_EQ(capture.Count("lbyproto.ShopList"), 1);
  EXPECT_EQ(capture.Count("lbyproto.Pong.pong"), 1) << "the reason names the field and shares the one line";
  EXPECT_EQ(capture.Count("UTF-8"), 1);
}

// The server may answer with either message, so each shape is serialized and read back as the
// other. The result code must survive in both directions, whichever class the reader picked.
TEST(ProtoDeserialize, AuthAnswerReadsTheSameResCodeInBothShapes) {
  lbyproto::LoginRes res;
  res.set_rescode(1);
  res.mutable_balance()->set_goldcoin("12.5");
  res.set_isfirst(true);
  res.set_accountid("77");
  auto auth = proto::ProtoDeserialize<lbyproto::LoginAuthRes>(proto::ProtoSerialize(res));
  ASSERT_TRUE(auth.has_value());
  EXPECT_EQ(auth->rescode(), 1u);
  EXPECT_EQ(auth->accountid(), "77");
  EXPECT_EQ(auth->balance(), 0.0) << "field 3 is a message here, so it is skipped";

  lbyproto::LoginAuthRes authShaped;
  authShaped.set_rescode(1);
  authShaped.set_balance(3.5);
  authShaped.set_platformcurrency("USD");
  auto login = proto::ProtoDeserialize<lbyproto::LoginRes>(proto::ProtoSerialize(authShaped));
  ASSERT_TRUE(login.has_value());
  EXPECT_EQ(login->rescode(), 1u);
  // The number sent in the balance field has a different wire type from a nested message, so the
  // parser treats it as unknown instead of failing.
  EXPECT_FALSE(login->has_balance());
  EXPECT_FALSE(login->isfirst());
}

TEST(FrameDecoder, PicksThePayloadTypeFromThePair) {
  // Without an argument the decoder reads frames sent from the server to the client.
  const FrameDecoder decoder;
  engine::log::Capture capture;

  struct Case {
    const char* name;
    std::string bytes;
    const char* type;  // nullptr: the route carries no payload message
  };
  lbyproto::Pong pong;
  pong.set_pong("ok");
  lbyproto::LoginRes login;
  login.set_rescode(0);
  login.set_isfirst(true);
  slotgameproto::GameSceneData scene;
  scene.set_bet(2.5);
  // A null payload on a good frame means that its route has nothing to read. A payload route
  // yields a default message whether msg is missing, as in "08 06", or empty, as in "08 07 1a 00".
  // The second pong shows that main number 24 is matched under sub number 9 as well.
  const Case cases[] = {
      {"empty frame is a server heartbeat", "", nullptr},
      {"sitdown answer carries nothing read", proto::EncodeEmptyRequest(1, 1), nullptr},
      {"pong", proto::EncodeFrame(24, 0, pong), "lbyproto.Pong"},
      {"pong under another sub number", proto::EncodeFrame(24, 9, pong), "lbyproto.Pong"},
      {"authentication answer", proto::EncodeFrame(1, 0, login), "lbyproto.LoginRes"},
      {"resume data under sub 7", proto::EncodeFrame(2, 7, scene), "slotgameproto.GameSceneData"},
      {"player record without msg", FromHex("08 06"), "lbyproto.PlayerMeRes"},
      {"shop list with an empty msg", FromHex("08 07 1a 00"), "lbyproto.ShopList"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    proto::DecodedFrame frame = decoder.Decode(c.bytes);
    ASSERT_TRUE(frame.ok()) << proto::DecodeStatusName(frame.status);
    // The route is set even when there is no payload, which tells such a frame from an unrouted
    // one.
    ASSERT_NE(frame.route, nullptr);
    if (c.type == nullptr) {
      EXPECT_EQ(frame.payload, nullptr);
    } else {
      ASSERT_NE(frame.payload, nullptr);
      EXPECT_EQ(frame.payload->GetDescriptor()->full_name(), c.type);
    }
  }
  EXPECT_EQ(ErrorLines(capture), 0);

  // The payload is the real message, readable as its generated class.
  proto::DecodedFrame frame = decoder.Decode(proto::EncodeFrame(2, 7, scene));
  auto* decoded = dynamic_cast<slotgameproto::GameSceneData*>(frame.payload.get());
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(decoded->bet(), 2.5);
  EXPECT_EQ(frame.subId(), 7u);
}

TEST(FrameDecoder, ReadsThePongFromValueWhateverTheTypeUrl) {
  lbyproto::Head head;
  head.set_mainid(24);
  head.mutable_msg()->set_type_url("type.googleapis.com/lbyproto.ShopList");
  lbyproto::Pong pong;
  pong.set_pong("pong!");
  head.mutable_msg()->set_value(proto::ProtoSerialize(pong));
  // The decoder is a temporary that is gone by the next line, so the result must not depend on it.
  proto::DecodedFrame frame = FrameDecoder().Decode(proto::ProtoSerialize(head));
  ASSERT_TRUE(frame.ok());
  // Main number 24 selects Pong even though the type URL names ShopList.
  EXPECT_EQ(static_cast<lbyproto::Pong&>(*frame.payload).pong(), "pong!");
}

// Direction is part of the lookup: the pair (3, 0) is a CSPlayerBet here and an SCPlayerBetRes
// when it comes from the server.
TEST(FrameDecoder, ClientToServerFramesDecodeWithTheRequestTypes) {
  const FrameDecoder decoder(proto::Direction::kClientToServer);
  slotgameproto::CSPlayerBet bet;
  bet.set_bet(1.5);
  bet.add_conditions(2);
  proto::DecodedFrame frame = decoder.Decode(proto::EncodeFrame(3, 0, bet));
  ASSERT_TRUE(frame.ok());
  EXPECT_EQ(frame.payload->GetDescriptor()->full_name(), "slotgameproto.CSPlayerBet");

  EXPECT_TRUE(decoder.Decode(proto::PingFrame()).ok());
  EXPECT_EQ(decoder.Decode(proto::PingFrame()).payload, nullptr);
  EXPECT_EQ(decoder.Decode(proto::EncodeEmptyRequest(11, 0)).status, DecodeStatus::kUnrouted)
      << "pushes only travel from the server";
}

// The rows follow the stages of decoding: reading the envelope, finding a route, then parsing the
// payload. The status tells at which stage the frame was dropped.
TEST(FrameDecoder, EveryFailureIsOneErrorLineAndLeavesNoPayload) {
  struct Case {
    const char* name;
    const char* hex;
    DecodeStatus status;
    const char* logged;
  };
  // Damage inside the Any still counts as a bad head: in "08 07 1a 02 12 05" the value claims five
  // bytes that are not there. In "08 07 1a 03 12 01 22" the envelope is sound, but the value is a
  // lone tag with no length, so the fault is in the payload.
  const Case cases[] = {
      {"cut-off varint", "08", DecodeStatus::kBadHead, "not a valid Head"},
      {"varint that never ends", "08 ff ff ff ff ff ff ff ff ff ff", DecodeStatus::kBadHead, "not a valid Head"},
      {"length past the end", "1a 05 12 01", DecodeStatus::kBadHead, "not a valid Head"},
      {"field number zero", "00 01", DecodeStatus::kBadHead, "not a valid Head"},
      {"end-group tag out of place", "0c", DecodeStatus::kBadHead, "not a valid Head"},
      {"broken Any inside", "08 07 1a 02 12 05", DecodeStatus::kBadHead, "not a valid Head"},
      {"unassigned main number", "08 0e", DecodeStatus::kUnrouted, "Main:14 (14) , Sub:0 has no route"},
      {"kick by a new login", "10 04", DecodeStatus::kUnrouted, "Main:0 (Connect) , Sub:4 has no route"},
      {"lock in game", "08 01 10 03", DecodeStatus::kUnrouted, "Main:1 (Common) , Sub:3"},
      {"sub number no player route has", "08 06 10 02", DecodeStatus::kUnrouted, "Main:6 (MainPlayer) , Sub:2"},
      {"init success from the server", "08 01 10 02", DecodeStatus::kUnrouted, "Sub:2 has no route server to client"},
      {"jackpot data nobody reads", "08 03 10 04 1a 00", DecodeStatus::kUnrouted, "Main:3 (GameMsg) , Sub:4"},
      {"friend group", "08 0d", DecodeStatus::kUnrouted, "Main:13 (MainFriend)"},
      {"shop list payload cut off", "08 07 1a 03 12 01 22", DecodeStatus::kBadPayload, "lbyproto.ShopList"},
      {"pong text not UTF-8", "08 18 1a 05 12 03 0a 01 ff", DecodeStatus::kBadPayload, "UTF-8"},
      {"resume data with a broken record map", "08 02 1a 04 12 02 ea 02", DecodeStatus::kBadPayload,
       "slotgameproto.GameSceneData"},
  };
  const FrameDecoder decoder;
  proto::DecodedFrame reused;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each row starts the line count at zero.
    engine::log::Capture capture;
    proto::DecodedFrame frame = decoder.Decode(FromHex(c.hex));
    // Comparing names rather than enum values makes a mismatch readable in the test output.
    EXPECT_EQ(proto::DecodeStatusName(frame.status), proto::DecodeStatusName(c.status));
    EXPECT_EQ(frame.payload, nullptr);
    // Must be checked before the reused decode below, which reads the same bad frame again and
    // logs a second line.
    EXPECT_EQ(ErrorLines(capture), 1);
    EXPECT_TRUE(capture.Contains(c.logged)) << (capture.Lines().empty() ? "" : capture.Lines()[0].text);
    EXPECT_TRUE(capture.Contains("dropped"));

    // The same through a reused result: a good frame, the bad one, then a good one again.
    EXPECT_EQ(decoder.DecodeInto(proto::EncodeEmptyRequest(7, 0), reused), DecodeStatus::kOk);
    EXPECT_EQ(decoder.DecodeInto(FromHex(c.hex), reused), c.status);
    // The shop list from the good frame just before must not remain visible after a failure.
    EXPECT_EQ(reused.payload, nullptr);
    // A different type from the first good frame, so a leftover shop list could not pass for the
    // new payload.
    EXPECT_EQ(decoder.DecodeInto(proto::EncodeEmptyRequest(6, 0), reused), DecodeStatus::kOk);
    ASSERT_NE(reused.payload, nullptr);
    EXPECT_EQ(reused.payload->GetDescriptor()->full_name(), "lbyproto.PlayerMeRes");
  }
}

// The limit is inclusive and counts entries at all depths together, so many small nested lists are
// refused just like one long list.
TEST(FrameDecoder, APayloadWithMoreThanTenThousandListEntriesIsRefusedWhole) {
  struct Case {
    const char* name;
    int panel;   // entries of the spin's panel list
    int groups;  // win groups of one symbol each in its record map
    DecodeStatus status;
  };
  const Case cases[] = {
      {"10,000 cells", 10'000, 0, DecodeStatus::kOk},
      {"10,001 cells", 10'001, 0, DecodeStatus::kBadPayload},
      {"100,000 cells", 100'000, 0, DecodeStatus::kBadPayload},
      // The map entry, each group and its one symbol are list entries: 4,999 groups and a cell
      // are 10,000 entries, 5,000 groups and a cell 10,002.
      {"4,999 groups and a cell", 1, 4'999, DecodeStatus::kOk},
      {"5,000 groups and a cell", 1, 5'000, DecodeStatus::kBadPayload},
  };
  const FrameDecoder decoder(proto::Direction::kServerToClient);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    slotgameproto::SCPlayerBetRes bet;
    bet.set_balance("900");
    // Values from 0 to 14 take one byte each, which keeps even the largest row's frame small.
    for (int i = 0; i < c.panel; ++i) bet.add_panel(i % 15);
    // Indexing creates the map entry on first use, so a row with no groups has an empty map that
    // adds nothing to the count.
    for (int i = 0; i < c.groups; ++i) (*bet.mutable_recordmap())[0].add_dualarr()->add_symbol(1);
    engine::log::Capture capture;
    const proto::DecodedFrame frame = decoder.Decode(proto::EncodeFrame(3, 0, bet));
    EXPECT_EQ(proto::DecodeStatusName(frame.status), proto::DecodeStatusName(c.status));
    const bool refused = c.status == DecodeStatus::kBadPayload;
    // Nothing is handed over in part: the balance set above is lost with the list that was too
    // long.
    EXPECT_EQ(frame.payload == nullptr, refused);
    EXPECT_EQ(ErrorLines(capture), refused ? 1 : 0);
    EXPECT_EQ(capture.Count("more than 10000 list entries"), refused ? 1 : 0);
  }
}

TEST(FrameDecoder, ReusedResultHoldsOnlyTheLatestFrame) {
  const FrameDecoder decoder;
  proto::DecodedFrame out;
  lbyproto::ShopList list;
  // Both a plain field and a list entry are set, so a reset that misses either one shows up in the
  // size check below.
  list.set_shopfreecoin(9);
  list.add_list()->set_buyid("b1");
  ASSERT_EQ(decoder.DecodeInto(proto::EncodeFrame(7, 0, list), out), DecodeStatus::kOk);
  // The same type again, so the decoder may reuse the object and has to clear it first.
  ASSERT_EQ(decoder.DecodeInto(proto::EncodeFrame(7, 0, lbyproto::ShopList()), out), DecodeStatus::kOk);
  EXPECT_EQ(out.payload->ByteSizeLong(), 0u) << "nothing of the previous list survives";
  ASSERT_EQ(decoder.DecodeInto(proto::HeartbeatEchoFrame(), out), DecodeStatus::kOk);
  EXPECT_EQ(out.payload, nullptr);
  // An empty frame carries no fields, so the main number 7 of the frame before it has to be reset
  // as well.
  EXPECT_EQ(out.mainId(), 0u);
  EXPECT_FALSE(out.head.has_msg());
}

// The fullParse flag shows which of the two ways a frame went, so a row also fails if a common
// shape starts taking the slow one.
TEST(FrameDecoder, EnvelopeReadsAgreeWithTheProtobufParse) {
  // Common shapes take the allocation-free scan; every other shape goes to the full parse. Either
  // way the Head that comes out is the one protobuf itself parses, and a frame that protobuf
  // rejects is a bad head. Rows run in order through one reused result too, so a row also checks
  // that nothing of the row before it stays behind.
  struct Case {
    const char* name;
    const char* hex;
    bool fullParse;
  };
  // In "08 87 80 80 80 10" the number is 2^32 + 7 and is cut to 7; in "08 80 80 80 80 10" it is
  // exactly 2^32 and becomes 0. The largest value that fits, 4294967295, still takes the quick
  // scan. Where msg comes twice, the empty second one is merged and leaves the first value in
  // place.
  const Case cases[] = {
      {"ping", "08 18", false},
      {"explicit zero sub number", "08 03 10 00 1a 00", false},
      {"fields in reverse order", "1a 00 10 01 08 07", false},
      {"largest 32-bit main number", "08 ff ff ff ff 0f", false},
      {"empty value present", "08 07 1a 02 12 00", false},
      {"type URL set", "08 18 1a 0a 0a 02 78 79 12 04 0a 02 6f 6b", true},
      {"back to a plain pong", "08 18 1a 06 12 04 0a 02 6f 6b", false},
      {"main number twice, last wins", "08 03 08 07", true},
      {"six-byte varint is cut to 32 bits", "08 87 80 80 80 10", true},
      {"five-byte varint above 32 bits", "08 80 80 80 80 10", true},
      {"unknown field", "20 01 08 07 1a 00", true},
      {"unknown group", "0b 0c 08 18", true},
      {"main number as a fixed64", "09 01 00 00 00 00 00 00 00 08 07", true},
      {"value twice in one Any, last wins", "08 18 1a 08 12 02 0a 00 12 02 0a 00", true},
      {"msg twice, merged", "08 18 1a 04 12 02 0a 00 1a 00", true},
      {"unknown field inside the Any", "08 07 1a 02 18 01", true},
      {"value length past the Any", "08 07 1a 03 12 05 41", true},
      {"Any length past the frame", "08 07 1a 09 12 00", true},
      {"type URL not UTF-8", "08 18 1a 03 0a 01 ff", true},
      {"plain shop request after all that", "08 07 1a 00", false},
  };
  const FrameDecoder decoder;
  proto::DecodedFrame reused;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = FromHex(c.hex);
    lbyproto::Head expected;
    // Protobuf itself decides at run time whether a row is valid, so the table does not have to
    // say.
    const bool valid = expected.ParseFromString(bytes);

    proto::DecodedFrame fresh = decoder.Decode(bytes);
    decoder.DecodeInto(bytes, reused);
    for (const proto::DecodedFrame* frame : {&fresh, &reused}) {
      EXPECT_EQ(frame->fullParse, c.fullParse);
      // Other statuses are left open, because a readable head can still name a pair that has no
      // route.
      EXPECT_EQ(frame->status == DecodeStatus::kBadHead, !valid);
      if (valid) {
        EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(frame->head, expected))
            << "decoded: " << frame->head.ShortDebugString() << "\nprotobuf: " << expected.ShortDebugString();
      }
    }
  }
}

// Two message types take turns in one result. The payload that is not in use is kept in spares and
// fetched when its type comes round again, which saves an allocation per frame.
TEST(FrameDecoder, MixedFramesReuseTheStorageOfEachPayloadType) {
  const FrameDecoder decoder;
  proto::DecodedFrame out;
  lbyproto::PlayerMeRes me;
  me.set_nickname("a");
  const std::string shop = proto::EncodeEmptyRequest(7, 0);
  const std::string player = proto::EncodeFrame(6, 0, me);
  ASSERT_EQ(decoder.DecodeInto(shop, out), DecodeStatus::kOk);
  // The raw pointer is kept only to compare addresses; the result still owns the object.
  const google::protobuf::Message* shopPayload = out.payload.get();
  ASSERT_EQ(decoder.DecodeInto(player, out), DecodeStatus::kOk);
  const google::protobuf::Message* playerPayload = out.payload.get();
  ASSERT_EQ(decoder.DecodeInto(shop, out), DecodeStatus::kOk);
  EXPECT_EQ(out.payload.get(), shopPayload) << "the shop list's object came back from the spares";
  ASSERT_EQ(decoder.DecodeInto(player, out), DecodeStatus::kOk);
  EXPECT_EQ(out.payload.get(), playerPayload);
  EXPECT_EQ(static_cast<lbyproto::PlayerMeRes&>(*out.payload).nickname(), "a");
  // With two types in play, one is the current payload and the other the single spare, so the
  // spares do not grow with the number of frames.
  EXPECT_EQ(out.spares.size(), 1u);

  // A payload the caller takes is the caller's; the next frame of its type gets a new object.
  std::unique_ptr<google::protobuf::Message> taken = std::move(out.payload);
  ASSERT_EQ(decoder.DecodeInto(player, out), DecodeStatus::kOk);
  // The taken object is still alive, so its address cannot be given out again and differing
  // pointers prove a new object.
  EXPECT_NE(out.payload.get(), taken.get());
  // The caller's message keeps its contents, since later decodes no longer reach it.
  EXPECT_EQ(static_cast<lbyproto::PlayerMeRes&>(*taken).nickname(), "a");
}

}  // namespace
