// Envelope decoding, the error-box table and the masking of secrets in log lines.
#include <gtest/gtest.h>

#include <set>

#include "fish/net/fish_protocol.h"

namespace {

using Kind = fish::DecodedPackage::Kind;

// Checks the protocol helpers as plain functions, with no socket or bus: an error code gives box
// names, a frame gives a decoded package, a log line gives its masked form. Most checks are table
// rows that print their input on failure, so a new case is usually one more row. The helpers meet
// in a failed package, which carries the same boxes the error table gives for its inner code.
TEST(FishProtocol, TheTwentyTwoCommandWordsAreDistinct) {
  const std::set<std::string_view> words(std::begin(fish::cmd::kAll), std::end(fish::cmd::kAll));
  // The set drops repeats, so one word entered twice among 22 would give 21. Adding a command
  // means raising this number.
  EXPECT_EQ(words.size(), 22u);
}

TEST(FishProtocol, ErrorBoxes) {
  struct Case {
    int code;
    std::vector<std::string> boxes;
  };
  // 423 and 503 have boxes of their own, so they must be picked out before the wider rules: 404
  // gives two boxes, and 502 gives the same box twice, which must not be merged into one.
  const Case cases[] = {
      {1, {"MessageBox_Error1"}},
      {7, {"MessageBox_Error7"}},
      {15, {"MessageBox_Error15"}},
      {423, {"MessageBox_Error423"}},
      {503, {"MessageBox_Error503"}},
      {400, {"MessageBox_Error15", "MessageBox_Error400"}},
      {404, {"MessageBox_Error15", "MessageBox_Error400"}},
      {499, {"MessageBox_Error15", "MessageBox_Error400"}},
      {502, {"MessageBox_Error15", "MessageBox_Error15"}},
      {16, {"MessageBox_Error15"}},
      {399, {"MessageBox_Error15"}},
      {600, {"MessageBox_Error15"}},
      {-1, {"MessageBox_Error15"}},
  };
  for (const auto& c : cases) EXPECT_EQ(fish::ErrorBoxes(c.code), c.boxes) << c.code;
}

TEST(FishProtocol, EnvelopeKinds) {
  struct Case {
    const char* frame;
    Kind kind;
    const char* command;
    const char* data;
  };
  // No Result, or the text "0", counts as success, and lower-case keys are accepted. An empty or
  // absent command is ignored even with Result 5. A non-zero Result without a numeric Result
  // inside Data is dropped, as is Data that is an array.
  const Case cases[] = {
      {R"({"CMDType":"3Bet","Data":{"a":1},"Result":0})", Kind::kAnswer, "3Bet", R"({"a":1})"},
      {R"({"cmdtype":"3Bet","data":{"a":1}})", Kind::kAnswer, "3Bet", R"({"a":1})"},
      {R"({"CMDType":"9TimeCheck"})", Kind::kAnswer, "9TimeCheck", ""},
      {R"({"CMDType":"3Bet","Data":{"a":1},"Result":"0"})", Kind::kAnswer, "3Bet", R"({"a":1})"},
      {R"({"CMDType":"","Result":5})", Kind::kIgnored, "", ""},
      {R"({"Result":5,"Data":{"Result":3}})", Kind::kIgnored, "", ""},
      {R"({"CMDType":"3Hit","Result":1})", Kind::kDropped, "3Hit", ""},
      {R"({"CMDType":"3Hit","Result":1,"Data":{"Result":"x"}})", Kind::kDropped, "3Hit", ""},
      {R"({"CMDType":"3Hit","Data":[1],"Result":0})", Kind::kDropped, "", ""},
      {R"({"CMDType":{},"Result":0})", Kind::kDropped, "", ""},
      {R"({"CMDType":"3Hit","Result":null})", Kind::kDropped, "", ""},
      {R"([])", Kind::kDropped, "", ""},
      {"", Kind::kDropped, "", ""},
      {"5Login{}", Kind::kDropped, "", ""},
  };
  for (const auto& c : cases) {
    const fish::DecodedPackage p = fish::DecodePackage(c.frame);
    EXPECT_EQ(p.kind, c.kind) << c.frame;
    // Command and data are compared for answers only; in the other rows those columns are not
    // checked.
    if (p.kind == Kind::kAnswer) {
      EXPECT_EQ(p.command, c.command) << c.frame;
      EXPECT_EQ(p.data, c.data) << c.frame;
    }
    if (p.kind == Kind::kDropped) EXPECT_FALSE(p.why.empty()) << c.frame;
  }
  // The outer Result 1 only marks the failure; the inner 404 chooses the boxes.
  const fish::DecodedPackage failed = fish::DecodePackage(R"({"CMDType":"3Hit","Data":{"Result":404},"Result":1})");
  ASSERT_EQ(failed.kind, Kind::kFailed);
  EXPECT_TRUE(failed.resets);
  EXPECT_EQ(failed.inner, 404);
  EXPECT_EQ(failed.boxes, (std::vector<std::string>{"MessageBox_Error15", "MessageBox_Error400"}));
}

TEST(FishProtocol, MaskForLog) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Masking goes by key, so the value "Token" under Name stays. Empty, null and numeric values all
  // become "***", and blanks around a replaced value go with it. The escaped quote in a\"b does
  // not end the value, and an array keeps its brackets.
  const Case cases[] = {
      {R"(5Login{"Session":"","Token":"abc","UserID":1})", R"(5Login{"Session":"***","Token":"***","UserID":1})"},
      {R"({"token":"a\"b","ppToken":"p","OldSession":"o","Secret":"s","ppExtraData":"x"})",
       R"({"token":"***","ppToken":"***","OldSession":"***","Secret":"***","ppExtraData":"x"})"},
      {R"({"Token" : null , "Session":12})", R"({"Token" :"***", "Session":"***"})"},
      {R"({"GameAdress":["wss://h/p?fun=false&token=abc&x=1"],"Lang":"en"})", R"({"GameAdress":["***"],"Lang":"en"})"},
      {R"({"Name":"Token"})", R"({"Name":"Token"})"},
      {R"({"Token":"unterminated)", R"({"Token":"***")"},
      {"plain text", "plain text"},
  };
  for (const auto& c : cases) EXPECT_EQ(fish::MaskForLog(c.in), c.out) << c.in;
  // The limit counts kept characters: 10 of the 100 stay and the ellipsis comes on top.
  EXPECT_EQ(fish::MaskForLog(std::string(100, 'x'), 10), std::string(10, 'x') + "…");
}

}  // namespace
