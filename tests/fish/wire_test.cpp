// The fish text protocol's wire: exact request frames, the written JSON form (floats, null
// against "", escapes) and the reader rules (letter case, coercions, defaults, refusals).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fish/net/fish_json.h"
#include "fish/net/fish_protocol.h"
#include "fish/net/fish_records.h"
#include "fish/net/fish_requests.h"

namespace {

using fish::Frame;
using fish::ToJson;

// Pins the text protocol from both sides: records built by hand or by the Make functions are
// written to JSON and framed, and JSON texts are read back into records. Whole frames are compared
// as literal strings, so a change in field order, key spelling, number form or null against empty
// text fails a test. A frame is the length of the command name, the name, then the JSON with no
// separator, as in 5Login. Later tests cover the number and text writers alone, then the reader's
// key matching, coercions and refusals, and last a full round trip. This login also upper-cases
// the currency, gcn to GCN.
TEST(FishWire, LoginForHallThreeInGold) {
  fish::FishSession s;
  s.Token = "tk";
  const std::string frame = Frame(fish::cmd::kLogin, ToJson(fish::MakeLogin(3, {987654321, "gcn"}, s)));
  EXPECT_EQ(frame,
            "5Login{\"freegameType\":0,\"bonusType\":0,\"jackpotType\":0,\"goalOdds\":0,\"leftGoalOdds\":0,"
            "\"VendorID\":0,\"PlayerID\":\"987654321\",\"Session\":\"\",\"GameID\":1001012010,\"Currency\":\"GCN\","
            "\"Roomtype\":3,\"Token\":\"tk\",\"UserID\":987654321,\"Timeout\":0,\"Device\":\"\",\"Platform\":\"\","
            "\"ClientIP\":\"\",\"ClassType\":0,\"CashinoID\":\"\",\"PPPlayerID\":0,\"TestPlayer\":false,"
            "\"ExternalSessionID\":\"\",\"SessionTimeout\":0,\"JurisdictionID\":\"\",\"Country\":\"\",\"BetIndex\":0}");
}

TEST(FishWire, BackLobbyWritesUnsetTextsAsNull) {
  fish::FishSession s;
  s.Session = "S1";
  s.pavilion_id = 2;
  const std::string json = ToJson(fish::MakeBackLobby(4, {5, "scn"}, s));
  EXPECT_NE(json.find("\"Session\":\"S1\""), std::string::npos);
  EXPECT_NE(json.find("\"Currency\":\"scn\""), std::string::npos) << "as stored, not upper-cased";
  EXPECT_NE(json.find("\"Roomtype\":2,"), std::string::npos);
  EXPECT_NE(json.find("\"ClassType\":4,"), std::string::npos);
  // Device comes from the session's UseDevice, which is empty here and so is written as an empty
  // text, while Platform and ClientIP hold no value at all and become null.
  EXPECT_NE(json.find("\"Device\":\"\",\"Platform\":null,\"ClientIP\":null"), std::string::npos);
}

TEST(FishWire, RecordFramesAreExact) {
  fish::HitDataRequest hit;
  hit.SeatID = 2;
  hit.BetIndex = 7;
  hit.BulletID = "b1";
  hit.FishID = "f9";
  hit.TypeID = 12;
  // ClientTime is a floating-point field in this record and prints as 0.0; the bet record below
  // holds its ClientTime as an integer, so it prints without a fraction.
  EXPECT_EQ(Frame(fish::cmd::kHit, ToJson(hit)),
            "3Hit{\"SeatID\":2,\"BetIndex\":7,\"BulletID\":\"b1\",\"FishID\":\"f9\",\"ClientTime\":0.0,\"TypeID\":12,"
            "\"FreegameType\":0}");

  fish::BetData bet;
  bet.SeatID = 1;
  bet.BetIndex = 3;
  bet.BetType = 1;
  bet.ClientTime = 1700000000;
  EXPECT_EQ(ToJson(bet),
            "{\"SeatID\":1,\"BetIndex\":3,\"BetType\":1,\"Angle\":0,\"ClientTime\":1700000000,\"Timeout\":0,"
            "\"FreeGame\":false}");

  EXPECT_EQ(ToJson(fish::MakeSlipList(10, "tx")), "{\"starttime\":10,\"endtime\":20,\"page\":\"tx\"}");
  // With an empty first argument the third one becomes the Token; when both are empty the Token is
  // null, not an empty text.
  EXPECT_EQ(ToJson(fish::MakeMsession("", "s", "pp")), "{\"Token\":\"pp\",\"Session\":\"s\"}");
  EXPECT_EQ(ToJson(fish::MakeMsession("", "s", "")), "{\"Token\":null,\"Session\":\"s\"}");
  EXPECT_EQ(ToJson(fish::MakeAngleAndBet(1, 2, 3, 4)), "{\"seatid\":1,\"betindex\":2,\"angle\":3,\"bettype\":4}");
  const std::string session = ToJson(fish::MakeSession("v", "u", {1, "gcn"}, {}));
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the record open. UserID stays 0 although the account's id is 1; the id travels as the
  // PlayerID text.
  EXPECT_EQ(session.rfind("{\"UserID\":0,\"ClientIP\":null,\"PlayerID\":\"1\"", 0), 0u) << session;
}

TEST(FishWire, SessionBoundSenderFrames) {
  fish::FishSession s;
  // Differs from NowToken on purpose of the check: t0 appears in none of the expected frames, so a
  // sender that picked Token instead of NowToken would fail.
  s.Token = "t0";
  s.NowToken = "nt";
  s.Session = "se";
  s.VendorID = 9;
  s.GameID = 77;
  s.Timeout = 30;
  s.UseDevice = "pc";
  s.PPPlayerID = 5;
  // Expected in IntoLobby, under the key CashinoID, and in GetWallet and Transfer under CasinoID.
  // BackLobby and Session leave their CashinoID null even though both casino values are set.
  s.CasinoID = "C1";
  s.CashinoID = "K2";  // the lobby entry's casino: the free-game login carries this one
  s.Lang = "en";
  // These four values reach only the FreeLogin frame; BackLobby writes the same keys as 0 from the
  // same session.
  s.freegameType = 2;
  s.bonustype = 1;
  s.goalOdds = 40;
  s.leftGoalOdds = 12;
  s.pavilion_id = 4;
  const fish::FishAccount a{42, "scn"};
  struct Case {
    std::string frame;
    std::string expected;
  };
  // Near-identical frames differ in small ways that must survive: BackLobby spells the key
  // Roomtype and FreeLogin spells it RoomType. GetCredit is built from the account alone, so its
  // VendorID, GameID and Timeout are 0 and its Session is empty, where GetWallet carries the
  // session's values. Transfer turns the amount 500 into 500.0.
  const Case cases[] = {
      {Frame(fish::cmd::kBackLobby, ToJson(fish::MakeBackLobby(2, a, s))),
       "9BackLobby{\"freegameType\":0,\"bonusType\":0,\"jackpotType\":0,\"goalOdds\":0,\"leftGoalOdds\":0,"
       "\"VendorID\":9,\"PlayerID\":\"42\",\"Session\":\"se\",\"GameID\":77,\"Currency\":\"scn\",\"Roomtype\":4,"
       "\"Token\":\"nt\",\"UserID\":42,\"Timeout\":30,\"Device\":\"pc\",\"Platform\":null,\"ClientIP\":null,"
       "\"ClassType\":2,\"CashinoID\":null,\"PPPlayerID\":5,\"TestPlayer\":false,\"ExternalSessionID\":null,"
       "\"SessionTimeout\":0,\"JurisdictionID\":null,\"Country\":null,\"BetIndex\":0}"},
      {Frame(fish::cmd::kFreeLogin, ToJson(fish::MakeFreeLogin(3, a, s))),
       "9FreeLogin{\"freegameType\":2,\"bonusType\":1,\"jackpotType\":0,\"goalOdds\":40,\"leftGoalOdds\":12,"
       "\"VendorID\":9,\"PlayerID\":\"42\",\"Session\":\"se\",\"GameID\":77,\"Currency\":\"scn\",\"RoomType\":4,"
       "\"Token\":\"nt\",\"UserID\":42,\"Timeout\":30,\"Device\":\"pc\",\"Platform\":null,\"ClientIP\":null,"
       "\"ClassType\":3,\"CashinoID\":\"K2\",\"PPPlayerID\":5,\"TestPlayer\":false,\"ExternalSessionID\":null,"
       "\"SessionTimeout\":0,\"JurisdictionID\":null,\"Country\":null,\"BetIndex\":0}"},
      {Frame(fish::cmd::kSession, ToJson(fish::MakeSession("vt", "gu", a, s))),
       "7Session{\"UserID\":0,\"ClientIP\":null,\"PlayerID\":\"42\",\"Language\":\"en\",\"Currency\":\"scn\","
       "\"Token\":\"nt\",\"OldSession\":\"se\",\"VerifyType\":\"vt\",\"VendorID\":9,\"GameID\":77,\"Timeout\":30,"
       "\"GetURL\":\"gu\",\"CashinoID\":null,\"ppToken\":null,\"ppExtraData\":null,\"PPPlayerID\":5}"},
      {Frame(fish::cmd::kIntoLobby, ToJson(fish::MakeIntoLobby("en", "tk", "v", "g", "pp", "x", s))),
       "9IntoLobby{\"Language\":\"en\",\"Token\":\"tk\",\"VerifyType\":\"v\",\"ClientIP\":null,\"GetURL\":\"g\","
       "\"CashinoID\":\"C1\",\"ppToken\":\"pp\",\"ppExtraData\":\"x\",\"Path\":null}"},
      {Frame(fish::cmd::kGetCredit, ToJson(fish::MakeCredit(a))),
       "9GetCredit{\"VendorID\":0,\"PlayerID\":\"42\",\"Session\":\"\",\"GameID\":0,\"Currency\":\"scn\","
       "\"Timeout\":0,\"PPPlayerID\":0}"},
      {Frame(fish::cmd::kTimeCheck, ToJson(fish::MakeTimeCheck(1700000000, s))),
       "9TimeCheck{\"Token\":\"nt\",\"ClientTime\":1700000000}"},
      {Frame(fish::cmd::kLogout, ToJson(fish::MakeLogout(2, "tk"))), "6Logout{\"roomtype\":2,\"token\":\"tk\"}"},
      {Frame(fish::cmd::kGetWallet, ToJson(fish::MakeGetWallet(a, s))),
       "9GetWallet{\"VendorID\":9,\"PlayerID\":\"42\",\"Session\":\"se\",\"GameID\":77,\"Currency\":\"scn\","
       "\"Timeout\":30,\"CasinoID\":\"C1\",\"PPPlayerID\":5}"},
      {Frame(fish::cmd::kTransfer, ToJson(fish::MakeTransfer(500, a, s))),
       "8Transfer{\"CasinoID\":\"C1\",\"VendorID\":9,\"UserID\":42,\"PlayerID\":\"42\",\"PPPlayerID\":5,"
       "\"Currency\":\"scn\",\"GameID\":77,\"Amount\":500.0,\"ClientIP\":null,\"Device\":\"pc\","
       "\"Platform\":null,\"Session\":\"se\"}"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.frame, c.expected);
}

TEST(FishWire, SkillReportFrames) {
  // The ids set to an empty text here are written as empty texts; the two reports below leave
  // FishID unset and get null.
  fish::FreeSpinData end;  // the bomb's end report
  end.SeatID = 1;
  end.FishID = "";
  end.BulletID = "";
  end.FreegameFishID = "1";
  end.End = true;
  EXPECT_EQ(Frame(fish::cmd::kFreeSpin, ToJson(end)),
            "8FreeSpin{\"SeatID\":1,\"BetIndex\":0,\"FishID\":\"\",\"BetType\":0,\"TypeID\":0,\"BulletID\":\"\","
            "\"FreegameType\":0,\"FreegameFishID\":\"1\",\"End\":true}");
  fish::BonusHitRequest thunderEnd;
  thunderEnd.SeatID = 2;
  thunderEnd.BonusType = 1;
  thunderEnd.End = true;
  EXPECT_EQ(Frame(fish::cmd::kBonusHit, ToJson(thunderEnd)),
            "8BonusHit{\"SeatID\":2,\"BetIndex\":0,\"FishID\":null,\"BetType\":0,\"TypeID\":0,\"BonusType\":1,"
            "\"BonusgameFishID\":null,\"End\":true}");
  fish::MustKillRequest killEnd;
  killEnd.SeatID = 3;
  killEnd.JackpotType = 1;
  killEnd.End = true;
  EXPECT_EQ(Frame(fish::cmd::kMustKill, ToJson(killEnd)),
            "8MustKill{\"SeatID\":3,\"BetIndex\":0,\"FishID\":null,\"BetType\":0,\"TypeID\":0,\"JackpotType\":1,"
            "\"JPFishID\":null,\"End\":true}");
}

TEST(FishWire, FloatingPointTexts) {
  struct Case {
    double value;
    const char* text;
  };
  // Whole values keep a trailing .0, a large value such as 1e21 switches to an exponent with a
  // sign, and one third stops at sixteen digits, the shortest text that reads back as the same
  // double.
  const Case cases[] = {{0.0, "0.0"},
                        {0.1, "0.1"},
                        {2.0, "2.0"},
                        {50000.0, "50000.0"},
                        {-1.5, "-1.5"},
                        {1e21, "1e+21"},
                        {1.0 / 3, "0.3333333333333333"},
                        {123456789012.5, "123456789012.5"}};
  for (const auto& c : cases) {
    std::string out;
    fish::AppendDouble(out, c.value);
    EXPECT_EQ(out, c.text) << c.value;
  }
  std::string f;
  // Widened to a double, 0.1f is about 0.10000000149, so writing it through the double path would
  // expose those extra digits.
  fish::AppendFloat(f, 0.1f);
  EXPECT_EQ(f, "0.1") << "a float's own shortest digits, not those of its double";
  f.clear();
  fish::AppendFloat(f, 25.0f);
  EXPECT_EQ(f, "25.0");
  f.clear();
  fish::AppendDouble(f, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(f, "null") << "JSON has no NaN; a reader refuses the record instead of misreading it";
}

TEST(FishWire, TextEscapes) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Control characters need explicit lengths where a NUL is involved, since a std::string built
  // from a plain literal would end at it. U+0085, U+2028 and U+2029 are escaped although JSON
  // allows them raw, while 0x7F passes through. The broken-byte literals are split in two because
  // a hex escape would otherwise take the following b as another digit.
  const Case cases[] = {
      {"", "\"\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
      {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
      {std::string("\0", 1), "\"\\u0000\""},
      {"\xC2\x85", "\"\\u0085\""},  // U+0085
      {"\xE2\x80\xA8\xE2\x80\xA9", "\"\\u2028\\u2029\""},
      {"/<>\x7f", "\"/<>\x7f\""},                // written as they are
      {"魚\xE2\x9D\x8B", "\"魚\xE2\x9D\x8B\""},  // other characters as UTF-8
      {"a\xFF"
       "b",
       "\"a\xEF\xBF\xBD"
       "b\""},  // a broken byte becomes U+FFFD
  };
  for (const auto& c : cases) {
    std::string out;
    fish::AppendQuoted(out, c.in);
    EXPECT_EQ(out, c.out);
  }
}

TEST(FishWire, ReaderMatchesKeysExactlyThenIgnoringCase) {
  // The keys betindex and SEATID match their fields only by ignoring case. BulletID has both an
  // exact and a loose candidate, and the loose one comes last, so a reader in which the last match
  // wins would return y.
  auto r = fish::FromJson<fish::RevBetData>(R"({"betindex":4,"SEATID":2,"BulletID":"x","bulletid":"y"})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Betindex, 4);
  EXPECT_EQ(r->SeatID, 2);
  EXPECT_EQ(r->BulletID, "x") << "the exact key wins over a case-insensitive one";

  // Ignoring case does not forgive swapped letters: the key is skipped, the record is still
  // readable and the field keeps its default of 0.
  auto lobby = fish::FromJson<fish::LobbyResponse>(R"({"UserID":77})");
  ASSERT_TRUE(lobby);
  EXPECT_EQ(lobby->UesrID, 0) << "UserID does not fill UesrID";
}

TEST(FishWire, ReaderCoercionsAndDefaults) {
  // Coercion runs both ways and also inside arrays, where the text "2" becomes the integer 2.
  auto hit = fish::FromJson<fish::HitDataResponse>(
      R"({"FishID":12345,"Credit":"100.5","SeatID":"3","Win":2,"GoalOdds":[1,"2"],"Extra":{"a":1}})");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->FishID, "12345") << "a number for a text holds its decimal text";
  EXPECT_DOUBLE_EQ(hit->Credit, 100.5) << "a text holding a number for a number";
  EXPECT_EQ(hit->SeatID, 3);
  EXPECT_DOUBLE_EQ(hit->Win, 2.0);
  // The assertion leaves the test when the array is null, so the dereference below never touches
  // an empty optional.
  ASSERT_TRUE(hit->GoalOdds);
  EXPECT_EQ(*hit->GoalOdds, (std::vector<int32_t>{1, 2}));
  EXPECT_FALSE(hit->BulletID) << "absent text stays null";
  EXPECT_FALSE(hit->BonusWin) << "absent array stays null";
  EXPECT_EQ(hit->JpPercent, 0);

  // Absent members keep what the record's constructor gave them, which is not always null: Detail
  // starts as a list whose single element is empty.
  auto slip = fish::FromJson<fish::BetSlipList>(R"({"ID":"1"})");
  ASSERT_TRUE(slip);
  ASSERT_TRUE(slip->Detail);
  ASSERT_EQ(slip->Detail->size(), 1u) << "a new history entry holds one empty detail";
  EXPECT_FALSE((*slip->Detail)[0]);

  // SeatID is a text in this record, so an empty value is legal, and null for a text means unset;
  // null for a number is refused, as the refusal table shows.
  auto empty = fish::FromJson<fish::RevLogin>(R"({"SeatID":"","Session":null})");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->SeatID, "") << "an empty text is kept apart from null";
  EXPECT_FALSE(empty->Session);
}

TEST(FishWire, ReaderRefusals) {
  struct Case {
    const char* json;
    bool readable;
  };
  // The range cases sit just past or far past a limit: 4294967296 is 2 to the 32nd,
  // 18446744073709551615 is above the largest signed 64-bit value, and 1e400 exceeds the largest
  // double, near 1.8e308. Spaces around a number inside a text are accepted.
  const Case cases[] = {
      {R"({"Credit":null})", false},        // null for a number
      {R"({"Credit":"abc"})", false},       // non-numeric text for a number
      {R"({"SeatID":true})", false},        // a flag for a number
      {R"({"BulletID":{"a":1}})", false},   // an object for a text
      {R"({"BulletID":[1]})", false},       // an array for a text
      {R"({"SeatID":4294967296})", false},  // out of a 32-bit field's range
      {R"({"ServerTime":18446744073709551615})", false},
      {R"({"Credit":1e400})", false},  // not a finite number
      {R"({"SeatID":2.5})", true},     // a fraction for an integer: nearest, ties to even
      {R"({"Credit":1e3})", true},
      {R"({"SeatID":" 7 "})", true},
      {R"([1,2])", false},       // not an object
      {R"({"SeatID":)", false},  // not JSON
  };
  for (const auto& c : cases) {
    // Declared inside the loop, so a reason left by an earlier refusal cannot satisfy the check
    // for this one.
    std::string why;
    auto r = fish::FromJson<fish::RevBetData>(std::string_view(c.json), &why);
    EXPECT_EQ(r.has_value(), c.readable) << c.json;
    if (!c.readable) EXPECT_FALSE(why.empty()) << c.json;
  }
  // Half-way values go to the even neighbour, so 2.5 gives 2 where rounding half up would give 3.
  // Together with 1234.75 giving 1235 below, this rules out plain truncation too.
  EXPECT_EQ(fish::FromJson<fish::RevBetData>(std::string_view(R"({"SeatID":2.5})"))->SeatID, 2);
  EXPECT_EQ(fish::FromJson<fish::BonusHitResponse>(std::string_view(R"({"Credit":1234.75})"))->Credit, 1235)
      << "a credit with a fraction keeps the record";
  // 1e300 fits a double but not a float, whose limit is near 3.4e38, so the field's own type sets
  // the range.
  EXPECT_FALSE(fish::FromJson<fish::GetWalletdDataResult>(std::string_view(R"({"Credit":1e300})")))
      << "a number beyond a 32-bit float's range";
  // A flag may arrive as a text, here with a capital letter; null for a flag refuses the whole
  // record, as it does for a number.
  auto flag = fish::FromJson<fish::BonusHitResponse>(std::string_view(R"({"End":"True"})"));
  ASSERT_TRUE(flag);
  EXPECT_TRUE(flag->End);
  EXPECT_FALSE(fish::FromJson<fish::BonusHitResponse>(std::string_view(R"({"End":null})")));
}

TEST(FishWire, WrittenRecordsReadBack) {
  fish::RevLogin login;
  login.Credit = 1234.5;
  login.SeatID = "2";
  // The nested record must exist before its lists are assigned, because Pavilion is empty until
  // then.
  login.Pavilion = fish::RoomInfo{};
  login.Pavilion->Betidlist = std::vector<int32_t>{1, 2, 3};
  login.Pavilion->BetForm = std::vector<float>{0.1f, 0.5f, 1.0f};
  const std::string json = ToJson(login);
  EXPECT_NE(json.find("\"BetForm\":[0.1,0.5,1.0]"), std::string::npos) << json;
  auto back = fish::FromJson<fish::RevLogin>(std::string_view(json));
  ASSERT_TRUE(back);
  // The records are compared through their written form, which covers the nested lists and the
  // unset members in one check. It holds only if floats such as 0.1 are read back to the same
  // value and null members come back as null.
  EXPECT_EQ(ToJson(*back), json);
}

}  // namespace
