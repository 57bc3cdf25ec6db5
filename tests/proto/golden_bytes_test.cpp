// Reference byte strings of the lobby, slot and per-game protocols: each message serialises to
// exactly its bytes, parses back equal and serialises back to the same bytes; other accepted
// input forms (unpacked repeated fields, fields in another order) parse to the same message.
#include <google/protobuf/unknown_field_set.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "brand.pb.h"
#include "freecoin.pb.h"
#include "heartbeat.pb.h"
#include "hex.h"
#include "lbyproto.pb.h"
#include "login.pb.h"
#include "message.pb.h"
#include "message_builders.h"
#include "player.pb.h"
#include "proto/envelope.h"
#include "proto/pergame.h"
#include "proto/slotgame.h"
#include "push.pb.h"
#include "rank.pb.h"
#include "shop.pb.h"

namespace {

using google::protobuf::Message;
using proto_test::FromHex;
using proto_test::NormHex;
using proto_test::ToHex;

using proto_test::Builder;
using proto_test::Empty;
using proto_test::Make;

/// A frame: Head (main, sub) carrying `payload` in msg.value.
template <class T, class F>
Builder Frame(uint32_t mainId, uint32_t subId, F fill) {
  // The copy capture matters: the returned builder runs long after this call has ended, so the ids
  // and the fill function must live inside it. Both the head and the payload are made anew on
  // every run.
  return [=] {
    auto head = std::make_unique<lbyproto::Head>();
    head->set_mainid(mainId);
    head->set_subid(subId);
    // The payload is filled before it goes into the head, because SetMsg takes its content as it
    // stands. For level 2 the payload is 08 02, the wrapper adds 12 02 and the head adds 1a 04. A
    // payload left at its defaults serialises to nothing, which leaves 1a 00, the same bytes as a
    // request without payload.
    T payload;
    fill(payload);
    proto::SetMsg(*head, payload);
    return std::unique_ptr<Message>(std::move(head));
  };
}

// Rows use this to plant a field that the schema does not declare, or one that arrives with
// another wire type than declared. Such fields have no generated setter, so reflection is the way
// in. The set belongs to the message and must not be deleted or kept beyond it.
google::protobuf::UnknownFieldSet* Unknown(Message& m) { return m.GetReflection()->MutableUnknownFields(&m); }

// AddFixed64 takes raw bits, so the double's representation is copied with memcpy, which is
// defined behaviour where a pointer cast would not be. For 1.0 the result is 0x3ff0000000000000,
// which goes on the wire low byte first as 00 00 00 00 00 00 f0 3f.
uint64_t Bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

// One row of the table. A tag in the hex is the field number times 8 plus the wire type, itself a
// varint: a2 01 is 0x22 + 128 = 162, so field 20 with wire type 2, a length-delimited value.
struct Golden {
  // Shown through SCOPED_TRACE when a check fails, so it should tell the row apart from the
  // others.
  const char* name;
  // Makes the message that the bytes must match. It also decides which class the inputs are parsed
  // as.
  Builder build;
  const char* bytes;                     // the serialised form, hex
  std::vector<const char*> alsoReads{};  // further inputs that parse to the same message
};

// The table is laid out by hand: one case a line where it fits, builders kept on their line.
// clang-format off
const std::vector<Golden>& Goldens() {
  // Built once, on the first call, and kept until the program ends, so the returned reference and
  // the pointers to the literals stay valid. The rows hold builders and not messages, so a test
  // cannot alter a message that another one sees.
  static const std::vector<Golden> goldens = {
      // Whole frames.
      {"heartbeat echo: Head {0, 0} without msg", Empty<lbyproto::Head>(), ""},
      {"ping: Head {24} without msg", Make<lbyproto::Head>([](auto& h) { h.set_mainid(24); }), "08 18"},
      {"request without payload (5, 1)",
       Make<lbyproto::Head>([](auto& h) { h.set_mainid(5); h.set_subid(1); h.mutable_msg(); }), "08 05 10 01 1a 00"},
      {"request without payload (7, 0)",
       Make<lbyproto::Head>([](auto& h) { h.set_mainid(7); h.mutable_msg(); }), "08 07 1a 00"},
      {"CSBetLevelReq {level 2} as (3, 3)",
       Frame<slotgameproto::CSBetLevelReq>(3, 3, [](auto& m) { m.set_level(slotgameproto::LEVEL2); }),
       "08 03 10 03 1a 04 12 02 08 02"},
      {"CSBetLevelReq {level 0} as (3, 3) looks like a request without payload",
       Frame<slotgameproto::CSBetLevelReq>(3, 3, [](auto&) {}), "08 03 10 03 1a 00"},
      {"CSPlayerBet {1.5, [2]} as (3, 0)",
       Frame<slotgameproto::CSPlayerBet>(3, 0, [](auto& m) { m.set_bet(1.5); m.add_conditions(2); }),
       "08 03 1a 0e 12 0c 09 00 00 00 00 00 00 f8 3f 2a 01 02"},
      {"server ConnectConfig {5, 3} as (0, 1)",
       Frame<lbyproto::ConnectConfig>(0, 1, [](auto& m) { m.set_secheartbeat(5); m.set_timeoutmaxcnt(3); }),
       "10 01 1a 06 12 04 08 05 10 03"},
      {"server Pong {\"ok\"} as (24, 0)", Frame<lbyproto::Pong>(24, 0, [](auto& m) { m.set_pong("ok"); }),
       "08 18 1a 06 12 04 0a 02 6f 6b"},

      // Slot game-server payloads.
      {"slot CSPlayerBet {1.5, [2]}",
       Make<slotgameproto::CSPlayerBet>([](auto& m) { m.set_bet(1.5); m.add_conditions(2); }),
       "09 00 00 00 00 00 00 f8 3f 2a 01 02", {"09 00 00 00 00 00 00 f8 3f 28 02"}},
      {"slot CSPlayerBet {bet 0, no conditions}", Empty<slotgameproto::CSPlayerBet>(), ""},
      {"slot CSBetLevelReq {NULL}", Empty<slotgameproto::CSBetLevelReq>(), ""},

      // Lobby payloads.
      {"updAccountReq {\"1\", avatarId \"2\"}",
       Make<lbyproto::updAccountReq>([](auto& m) { m.set_accountid("1"); m.set_avatarid("2"); }),
       "0a 01 31 1a 01 32"},
      {"LoginRes whose field 3 arrives as a double keeps it unknown, balance absent",
       Make<lbyproto::LoginRes>([](auto& m) { Unknown(m)->AddFixed64(3, Bits(1.0)); }),
       "19 00 00 00 00 00 00 f0 3f"},
      {"GetMessageReq sent history {page_size 20, kind 2, state 5}",
       Make<lbyproto::GetMessageReq>([](auto& m) {
         // The setters may run in any order, since declared fields are written by field number: 10
         // 14 is field 2 with 20, 18 02 is field 3 with 2, and 30 05 is field 6 with 5.
         m.set_page_size(20);
         m.set_kind(lbyproto::FriendGift);
         // The cast stores the number 5 directly, without naming an enumerator. An enumeration
         // travels as a plain varint, so the wire shows only the number.
         m.set_state(static_cast<lbyproto::MessageState>(5));
       }),
       "10 14 18 02 30 05"},
      {"GetMessageReq list to collect {page_size 10, DefaultKind, type 1}",
       Make<lbyproto::GetMessageReq>([](auto& m) { m.set_page_size(10); m.set_type(1); }), "10 0a 38 01"},
      {"CollectMessageReq {[5, 300], code 1} packed",
       Make<lbyproto::CollectMessageReq>([](auto& m) { m.add_msgids(5); m.add_msgids(300); m.set_code(1); }),
       "0a 03 05 ac 02 10 01", {"08 05 08 ac 02 10 01"}},
      {"MarqueeMsg {\"abc\", 30}", Make<lbyproto::MarqueeMsg>([](auto& m) { m.set_msg("abc"); m.set_rate(30); }),
       "0a 03 61 62 63 10 1e"},
      {"MarqueeMsg {\"abc\", rate 0}", Make<lbyproto::MarqueeMsg>([](auto& m) { m.set_msg("abc"); }),
       "0a 03 61 62 63"},
      {"PlayerMeRes all defaults", Empty<lbyproto::PlayerMeRes>(), ""},
      {"PlayerMeRes {BindGoogle}", Make<lbyproto::PlayerMeRes>([](auto& m) { m.set_bindgoogle(true); }), "a8 01 01"},
      {"GoldRankListRes empty", Empty<lbyproto::GoldRankListRes>(), ""},
      {"BetRankDayListRes empty", Empty<lbyproto::BetRankDayListRes>(), ""},
      {"BetRankDayListRes {EndSecond 60}", Make<lbyproto::BetRankDayListRes>([](auto& m) { m.set_endsecond(60); }),
       "08 3c"},
      {"ShopCollectFreeCoinReq", Empty<lbyproto::ShopCollectFreeCoinReq>(), ""},
      {"GetFreeCoinRes {Coins [1.0, 2.0]} packed",
       Make<lbyproto::GetFreeCoinRes>([](auto& m) { m.add_coins(1.0); m.add_coins(2.0); }),
       "22 10 00 00 00 00 00 00 f0 3f 00 00 00 00 00 00 00 40",
       {"21 00 00 00 00 00 00 f0 3f 21 00 00 00 00 00 00 00 40"}},
      {"slot-game GameUrlReq carries fun as 28 01", Make<lbyproto::GameUrlReq>([](auto& m) { m.set_fun(true); }),
       "28 01"},

      // Game 111.
      {"111 CSPlayerBet {1.0, [1, 2]}",
       Make<gameproto111::CSPlayerBet>([](auto& m) { m.set_bet(1.0); m.add_conditions(1); m.add_conditions(2); }),
       "09 00 00 00 00 00 00 f0 3f 2a 02 01 02", {"09 00 00 00 00 00 00 f0 3f 28 01 28 02"}},
      {"111 SCPlayerBetRes {RoundID \"r1\"}",
       Make<gameproto111::SCPlayerBetRes>([](auto& m) { m.set_roundid("r1"); }), "a2 01 02 72 31"},
      {"111 SCRecRes {empty winMul}", Make<gameproto111::SCRecRes>([](auto& m) { m.mutable_winmul(); }), "72 00"},
      {"111 CSSelectRes {HgGame, hgGameTimes 8}",
       Make<gameproto111::CSSelectRes>([](auto& m) { m.set_gametype(gameproto111::HgGame); m.set_hggametimes(8); }),
       "08 04 60 08"},
      {"111 GameSceneData {GAME_STATUS_PLAYING}",
       Make<gameproto111::GameSceneData>([](auto& m) { m.set_gamestatus(gameproto111::GAME_STATUS_PLAYING); }),
       "a8 01 65"},
      {"111 CSReqSelect {gameType 10, unnamed}",
       Make<gameproto111::CSReqSelect>([](auto& m) { m.set_gametype(static_cast<gameproto111::enGameType>(10)); }),
       "08 0a"},
      {"111 SCPlayerBetRes {Panel [-1]} takes ten bytes",
       Make<gameproto111::SCPlayerBetRes>([](auto& m) { m.add_panel(-1); }),
       "da 01 0a ff ff ff ff ff ff ff ff ff 01"},
      {"111 SCPlayerBetRes with WinMoney as text keeps it unknown",
       Make<gameproto111::SCPlayerBetRes>([](auto& m) { Unknown(m)->AddLengthDelimited(25, "5"); }), "ca 01 01 35"},

      // Game 113.
      {"113 CSBetLevelReq {NULL}", Empty<gameproto113::CSBetLevelReq>(), ""},
      {"113 CSBetLevelReq {LEVEL3}",
       Make<gameproto113::CSBetLevelReq>([](auto& m) { m.set_level(gameproto113::LEVEL3); }), "08 03"},
      {"113 CSPlayerBet {1.0, [1, 2]}",
       Make<gameproto113::CSPlayerBet>([](auto& m) { m.set_bet(1.0); m.add_conditions(1); m.add_conditions(2); }),
       "09 00 00 00 00 00 00 f0 3f 2a 02 01 02", {"09 00 00 00 00 00 00 f0 3f 28 01 28 02"}},
      {"113 SCPlayerBetRes {RoundID \"R1\"}",
       Make<gameproto113::SCPlayerBetRes>([](auto& m) { m.set_roundid("R1"); }), "a2 01 02 52 31"},
      {"113 SCPlayerBetRes {Panel [5, 6]} from mixed forms",
       Make<gameproto113::SCPlayerBetRes>([](auto& m) { m.add_panel(5); m.add_panel(6); }), "da 01 02 05 06",
       {"d8 01 05 da 01 01 06"}},
      {"113 GameSceneData {ExtraFields [one empty]}",
       Make<gameproto113::GameSceneData>([](auto& m) { m.add_extrafields(); }), "9a 02 00"},
      {"113 SCPlayerBetRes {gameStatus 7, unnamed}",
       Make<gameproto113::SCPlayerBetRes>([](auto& m) { m.set_gamestatus(static_cast<gameproto113::GameStatus>(7)); }),
       "a8 01 07"},
      {"113 SCPlayerBetRes keeps an undeclared field 6 after its declared fields",
       Make<gameproto113::SCPlayerBetRes>([](auto& m) { m.set_roundid("R1"); Unknown(m)->AddVarint(6, 1); }),
       "a2 01 02 52 31 30 01", {"30 01 a2 01 02 52 31"}},
      {"113 SCPlayerBetRes with WinMoney as text keeps it unknown",
       Make<gameproto113::SCPlayerBetRes>([](auto& m) { Unknown(m)->AddLengthDelimited(25, "5"); }), "ca 01 01 35"},
      {"113 SCPlayerBetRes.winSymbolIndex {[3]}",
       Make<gameproto113::SCPlayerBetRes_winSymbolIndex>([](auto& m) { m.add_symbol(3); }), "0a 01 03"},
      {"113 GameSceneData.winSymbolIndex {[3]}",
       Make<gameproto113::GameSceneData_winSymbolIndex>([](auto& m) { m.add_symbol(3); }), "0a 01 03"},

      // Game 121.
      {"121 CSBetLevelReq {NULL}", Empty<gameproto121::CSBetLevelReq>(), ""},
      {"121 CSBetLevelReq {LEVEL3}",
       Make<gameproto121::CSBetLevelReq>([](auto& m) { m.set_level(gameproto121::LEVEL3); }), "08 03"},
      {"121 CSPlayerBet {1.0, [1, 2]}",
       Make<gameproto121::CSPlayerBet>([](auto& m) { m.set_bet(1.0); m.add_conditions(1); m.add_conditions(2); }),
       "09 00 00 00 00 00 00 f0 3f 2a 02 01 02", {"09 00 00 00 00 00 00 f0 3f 28 01 28 02"}},
      {"121 SCPlayerBetRes {stopIndex [0, 2, 4]}",
       Make<gameproto121::SCPlayerBetRes>([](auto& m) { m.add_stopindex(0); m.add_stopindex(2); m.add_stopindex(4); }),
       "9a 02 03 00 02 04", {"98 02 00 98 02 02 98 02 04"}},
      {"121 SCPlayerBetRes reads the slot protocol's ExtraFields bytes as stopIndex [10, 1, 3]",
       Make<gameproto121::SCPlayerBetRes>([](auto& m) { m.add_stopindex(10); m.add_stopindex(1); m.add_stopindex(3); }),
       "9a 02 03 0a 01 03"},
      {"121 GameSceneData {testMsg \"ok\", GAME_STATUS_PLAYING}",
       Make<gameproto121::GameSceneData>([](auto& m) {
         // Field 1 as text: tag 0a, length 2, then the two characters 6f 6b.
         m.set_testmsg("ok");
         // In this message the status is field 8, so its tag is the single byte 40, while the 111
         // scene data above carries it as field 21 with tag a8 01. The value 65 is hex for 101.
         m.set_gamestatus(gameproto121::GAME_STATUS_PLAYING);
       }),
       "0a 02 6f 6b 40 65"},
      {"121 GameSceneData {ngWheels [{3, 4}]}",
       Make<gameproto121::GameSceneData>([](auto& m) {
         // The new element belongs to m, and the pointer only serves to fill it. Its tag 8a 02 is
         // 0x0a + 2 * 128 = 266, which is field 33 with wire type 2, followed by the element's
         // length, 4.
         auto* w = m.add_ngwheels();
         // Symbols go out in the order they are added. They are packed into one record inside the
         // wheel: 0a 02 03 04 is field 1, two bytes long, holding 3 and 4.
         w->add_symbol(3);
         w->add_symbol(4);
       }),
       "8a 02 04 0a 02 03 04"},
      {"121 GameSceneData {fgWheels [one empty]}",
       Make<gameproto121::GameSceneData>([](auto& m) { m.add_fgwheels(); }), "92 02 00"},
      {"121 SCRecRes {win 2.5}", Make<gameproto121::SCRecRes>([](auto& m) { m.set_win(2.5); }),
       "39 00 00 00 00 00 00 04 40"},
      {"121 GameSceneData keeps an undeclared field 4",
       Make<gameproto121::GameSceneData>([](auto& m) { Unknown(m)->AddVarint(4, 1); }), "20 01"},
      {"121 GameSceneData reads the slot protocol's errcode 2 as unknown, testMsg empty",
       Make<gameproto121::GameSceneData>([](auto& m) { Unknown(m)->AddVarint(1, 2); }), "08 02"},
      {"121 SCPlayerBetRes {gameStatus 7, unnamed}",
       Make<gameproto121::SCPlayerBetRes>([](auto& m) { m.set_gamestatus(static_cast<gameproto121::GameStatus>(7)); }),
       "a8 01 07"},
      {"121 GameSceneData.ngWheel {[3]}", Make<gameproto121::GameSceneData_ngWheel>([](auto& m) { m.add_symbol(3); }),
       "0a 01 03"},
      {"121 GameSceneData.fgWheel {[3]}", Make<gameproto121::GameSceneData_fgWheel>([](auto& m) { m.add_symbol(3); }),
       "0a 01 03"},
  };
  return goldens;
}
// clang-format on

TEST(GoldenBytes, EveryReferenceStringRoundTripsExactly) {
  using google::protobuf::util::MessageDifferencer;
  // The checks know nothing about particular message types, so a new row in the table is enough to
  // cover a new case.
  for (const Golden& g : Goldens()) {
    SCOPED_TRACE(g.name);
    // This one message serves three times: as the source of the serialised bytes, as the prototype
    // for the parsed messages, and as the value they are compared with.
    const std::unique_ptr<Message> expected = g.build();
    const std::string bytes = FromHex(g.bytes);

    // Both sides pass through the same hex formatter, so spacing and letter case in the table do
    // not matter and a failure prints readable bytes. EXPECT lets the parsing checks below run
    // even if this one fails.
    EXPECT_EQ(ToHex(proto::ProtoSerialize(*expected)), NormHex(g.bytes)) << "serialise";

    // The reference form comes first, so a row without further inputs is still parsed once. An
    // empty string is a valid input too: it parses to a message with everything at its default.
    std::vector<const char*> inputs = {g.bytes};
    inputs.insert(inputs.end(), g.alsoReads.begin(), g.alsoReads.end());
    for (const char* input : inputs) {
      // The inner trace adds the input to the row's name, since one row may try several byte
      // strings.
      SCOPED_TRACE(std::string("input ") + input);
      // New() makes an empty message of the same concrete class, which lets the loop work through
      // the base type alone. The caller owns the result. A fresh message for each input also keeps
      // repeated fields from piling up across inputs.
      std::unique_ptr<Message> parsed(expected->New());
      // ASSERT leaves the whole test at the first input that does not parse, because comparing a
      // half-read message would tell nothing. The rows after it are then not run.
      ASSERT_TRUE(proto::ParseMessage(*parsed, FromHex(input)));
      // The comparison covers unknown fields as well, which the rows with planted fields depend
      // on. An example of another input form: d8 01 05 da 01 01 06 gives one Panel value unpacked
      // and one packed, and must equal the message with Panel [5, 6].
      EXPECT_TRUE(MessageDifferencer::Equals(*parsed, *expected))
          << "parsed: " << parsed->ShortDebugString() << "\nexpected: " << expected->ShortDebugString();
      // The target is the reference form for the other inputs too, so this shows that writing
      // normalises them: 28 01 28 02 comes back as 2a 02 01 02, and an undeclared field 6 that
      // came first moves behind the declared field 20.
      EXPECT_EQ(ToHex(proto::ProtoSerialize(*parsed)), NormHex(g.bytes)) << "serialise again";
    }
  }
}

}  // namespace
