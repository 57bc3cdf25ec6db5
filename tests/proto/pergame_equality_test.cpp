// Equality and hash of the per-game slot messages: doubles by bit pattern, lists in order, nested
// messages and unrecognised fields included, equal messages hashing equal; and what the runtime
// writes for the doubles that bit-pattern equality tells apart (NaN, negative zero).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

#include <google/protobuf/unknown_field_set.h>

#include "hex.h"
#include "message_builders.h"
#include "proto/envelope.h"
#include "proto/pergame_equality.h"

namespace {

using google::protobuf::Message;
using proto_test::Builder;
using proto_test::Empty;
using proto_test::Make;

// Gives access to the message's own set of unrecognised fields, so a row can add one by number and
// wire type. The message keeps ownership.
google::protobuf::UnknownFieldSet* Unknown(Message& m) { return m.GetReflection()->MutableUnknownFields(&m); }

// Builds a quiet NaN whose low bits carry the payload, so 1 gives 0x7ff8000000000001. The payload
// should stay below 2^51: higher bits would fall on the quiet bit, the exponent or the sign. Two
// such values are both NaN to ordinary arithmetic and differ only in their bits.
double NaNWithPayload(uint64_t payload) {
  const uint64_t bits = 0x7ff8000000000000ull | payload;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Two builders and the expected verdict. The sides may be of different classes, as in the rows
// that compare schemas.
struct Pair {
  const char* name;
  Builder a;
  Builder b;
  // Expected for both argument orders, and it also decides whether the two hashes must agree or
  // differ.
  bool equal;
};

TEST(PergameEquality, ComparesFieldByFieldWithDoublesByBitPattern) {
  // Captured by value in the rows below, so both sides hold the same bit pattern. As nan == nan is
  // false, those rows can be equal only if the doubles are compared by their bits.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Pair pairs[] = {
      {"113 empty messages", Empty<gameproto113::SCPlayerBetRes>(), Empty<gameproto113::SCPlayerBetRes>(), true},
      {"121 empty messages", Empty<gameproto121::GameSceneData>(), Empty<gameproto121::GameSceneData>(), true},
      {"the same NaN equals itself", Make<gameproto113::SCPlayerBetRes>([=](auto& m) { m.set_winmoney(nan); }),
       Make<gameproto113::SCPlayerBetRes>([=](auto& m) { m.set_winmoney(nan); }), true},
      {"NaNs of other bit patterns differ", Make<gameproto113::SCRecRes>([](auto& m) { m.set_bet(NaNWithPayload(1)); }),
       Make<gameproto113::SCRecRes>([](auto& m) { m.set_bet(NaNWithPayload(2)); }), false},
      {"0.0 differs from negative zero", Empty<gameproto121::SCRecRes>(),
       Make<gameproto121::SCRecRes>([](auto& m) { m.set_win(-0.0); }), false},
      {"a NaN in a list", Make<gameproto121::SCPlayerBetRes>([=](auto& m) { m.add_logos(nan); }),
       Make<gameproto121::SCPlayerBetRes>([=](auto& m) { m.add_logos(nan); }), true},
      {"negative zero in a list", Make<gameproto113::GameSceneData>([](auto& m) { m.add_preparefields(0.0); }),
       Make<gameproto113::GameSceneData>([](auto& m) { m.add_preparefields(-0.0); }), false},
      {"lists in another order", Make<gameproto121::SCPlayerBetRes>([](auto& m) {
         // The two sides hold [1, 2] and [2, 1]: the same values, so only their positions can tell
         // them apart.
         m.add_stopindex(1);
         m.add_stopindex(2);
       }),
       Make<gameproto121::SCPlayerBetRes>([](auto& m) {
         m.add_stopindex(2);
         m.add_stopindex(1);
       }),
       false},
      {"a list one longer", Make<gameproto113::CSPlayerBet>([](auto& m) { m.add_conditions(1); }),
       Make<gameproto113::CSPlayerBet>([](auto& m) {
         // The lists are [1] and [1, 0]. The extra element is a default value but still counts,
         // because a list has its length as well as its values.
         m.add_conditions(1);
         m.add_conditions(0);
       }),
       false},
      {"nested messages alike", Make<gameproto121::GameSceneData>([](auto& m) { m.add_ngwheels()->add_symbol(3); }),
       Make<gameproto121::GameSceneData>([](auto& m) { m.add_ngwheels()->add_symbol(3); }), true},
      {"nested messages apart", Make<gameproto121::GameSceneData>([](auto& m) { m.add_ngwheels()->add_symbol(3); }),
       Make<gameproto121::GameSceneData>([](auto& m) { m.add_ngwheels()->add_symbol(4); }), false},
      {"an empty list element differs from none", Empty<gameproto113::GameSceneData>(),
       Make<gameproto113::GameSceneData>([](auto& m) { m.add_extrafields(); }), false},
      {"the two wheel lists are different fields", Make<gameproto121::GameSceneData>([](auto& m) { m.add_ngwheels(); }),
       Make<gameproto121::GameSceneData>([](auto& m) { m.add_fgwheels(); }), false},
      {"an unnamed enumeration value",
       Make<gameproto113::SCPlayerBetRes>([](auto& m) { m.set_gamestatus(static_cast<gameproto113::GameStatus>(7)); }),
       Make<gameproto113::SCPlayerBetRes>([](auto& m) { m.set_gamestatus(static_cast<gameproto113::GameStatus>(7)); }),
       true},
      {"text fields", Make<gameproto113::SCPlayerBetRes>([](auto& m) { m.set_roundid("R1"); }),
       Make<gameproto113::SCPlayerBetRes>([](auto& m) { m.set_roundid("R2"); }), false},
      {"an unrecognised field makes a difference",
       Make<gameproto113::SCPlayerBetRes>([](auto& m) { m.set_roundid("R1"); }),
       Make<gameproto113::SCPlayerBetRes>([](auto& m) {
         // The declared part matches the other side, which leaves the unrecognised field 6 as the
         // only difference.
         m.set_roundid("R1");
         Unknown(m)->AddVarint(6, 1);
       }),
       false},
      {"unrecognised fields alike, whatever order their numbers came in",
       Make<gameproto121::GameSceneData>([](auto& m) {
         // Fields 4 and 6 are added here in the opposite order to the other side, so a comparison
         // in order of arrival would fail this row. Two values under the same number are not
         // covered by it.
         Unknown(m)->AddVarint(4, 1);
         Unknown(m)->AddFixed32(6, 9);
       }),
       Make<gameproto121::GameSceneData>([](auto& m) {
         Unknown(m)->AddFixed32(6, 9);
         Unknown(m)->AddVarint(4, 1);
       }),
       true},
      {"unrecognised values apart", Make<gameproto121::GameSceneData>([](auto& m) { Unknown(m)->AddVarint(4, 1); }),
       Make<gameproto121::GameSceneData>([](auto& m) { Unknown(m)->AddVarint(4, 2); }), false},
      {"same bytes, different classes",
       Make<gameproto113::GameSceneData_winSymbolIndex>([](auto& m) { m.add_symbol(3); }),
       Make<gameproto113::SCPlayerBetRes_winSymbolIndex>([](auto& m) { m.add_symbol(3); }), false},
      {"same names, different schemas", Empty<gameproto113::CSBetLevelReq>(), Empty<gameproto121::CSBetLevelReq>(),
       false},
      {"a present empty nested record differs from none", Empty<gameproto111::SCRecRes>(),
       Make<gameproto111::SCRecRes>([](auto& m) { m.mutable_winmul(); }), false},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    // Two separate objects, so an equal verdict has to come from their contents and not from their
    // being one and the same.
    const std::unique_ptr<Message> a = p.a();
    const std::unique_ptr<Message> b = p.b();
    EXPECT_EQ(proto::PergameEquals(*a, *b), p.equal);
    EXPECT_EQ(proto::PergameEquals(*b, *a), p.equal) << "symmetric";
    // A message must equal itself even when it holds a NaN, which a comparison of doubles with ==
    // would deny.
    EXPECT_TRUE(proto::PergameEquals(*a, *a));
    if (p.equal) {
      // Hashed containers rely on this rule: if equal messages hashed apart, a lookup could miss
      // an element that is present.
      EXPECT_EQ(proto::PergameHash(*a), proto::PergameHash(*b));
    } else {
      // Stricter than containers need, since unequal values may share a hash in general. An
      // unequal row added to the table must therefore hash apart as well.
      EXPECT_NE(proto::PergameHash(*a), proto::PergameHash(*b)) << "these differ in a hashed field";
    }
  }
}

TEST(PergameEquality, TheFreeFunctionsBesideTheClassesServeUnorderedSets) {
  gameproto121::SCPlayerBetRes a;
  a.add_stopindex(4);
  a.set_winmoney(std::numeric_limits<double>::quiet_NaN());
  // The copy carries the NaN along with its bits, so the two are equal although their winMoney
  // values are not equal under ==.
  gameproto121::SCPlayerBetRes b = a;
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_EQ(hash_value(a), hash_value(b));
  // From here b differs from a in this field alone, NaN against negative zero.
  b.set_winmoney(-0.0);
  EXPECT_TRUE(a != b);

  // With no hasher or comparison named, the set uses std::hash and operator== for the class, so
  // this line also checks that both are there.
  std::unordered_set<gameproto121::SCPlayerBetRes> seen;
  seen.insert(a);
  seen.insert(gameproto121::SCPlayerBetRes(a));
  seen.insert(b);
  // Three inserts leave two elements: the copy of a is recognised as a duplicate despite its NaN,
  // and b is kept as a different message.
  EXPECT_EQ(seen.size(), 2u);
}

TEST(PergameEquality, ARoundTripKeepsEveryDoubleItsEqualityTellsApart) {
  // The runtime writes a double whenever its bit pattern is not zero: a NaN and a negative zero
  // are both written, and each message reads back equal to its source, the sign of zero kept.
  struct Case {
    const char* name;
    Builder build;
    const char* bytes;
  };
  // Doubles are written low byte first, so the sign of negative zero shows up as the final 80. Tag
  // 29 is field 5 and tag 39 is field 7, both with wire type 1, eight fixed bytes.
  const Case cases[] = {
      {"NaN", Make<gameproto113::SCRecRes>([](auto& m) { m.set_bet(std::numeric_limits<double>::quiet_NaN()); }),
       "29 00 00 00 00 00 00 f8 7f"},
      {"negative zero", Make<gameproto121::SCRecRes>([](auto& m) { m.set_win(-0.0); }), "39 00 00 00 00 00 00 00 80"},
      {"positive zero is not written", Make<gameproto121::SCRecRes>([](auto& m) { m.set_win(0.0); }), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<Message> source = c.build();
    const std::string bytes = proto::ProtoSerialize(*source);
    // For positive zero both sides are empty text, as nothing is written.
    EXPECT_EQ(proto_test::ToHex(bytes), proto_test::NormHex(c.bytes));
    std::unique_ptr<Message> back(source->New());
    // Has to hold before the comparison, which means something only for a fully read message.
    ASSERT_TRUE(proto::ParseMessage(*back, bytes));
    // PergameEquals is used since an ordinary comparison would reject the NaN and let a lost zero
    // sign pass. Positive zero comes back as the default of an absent field, which has the same
    // bits.
    EXPECT_TRUE(proto::PergameEquals(*back, *source));
  }
}

}  // namespace
