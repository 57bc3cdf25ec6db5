// Percent-encoding, template filling and the game token cut.
#include <gtest/gtest.h>

#include "net/url_text.h"

namespace {

// Encoding works on UTF-8 bytes with upper-case hex: the one character "台" is three bytes and
// becomes %E5%8F%B0. A space becomes %20 rather than a plus sign.
TEST(UrlText, PercentEncodeKeepsOnlyUnreservedCharacters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"AZaz09-._~", "AZaz09-._~"},
      {"a+b/c", "a%2Bb%2Fc"},
      {"x&y=z", "x%26y%3Dz"},
      {"100% sure", "100%25%20sure"},
      {"{0}", "%7B0%7D"},
      {"台", "%E5%8F%B0"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(net::PercentEncode(c.in), c.out) << c.in;
}

TEST(UrlText, PercentDecodeUndoesEncodeAndKeepsMalformedEscapes) {
  EXPECT_EQ(net::PercentDecode(net::PercentEncode("tok+en/42&x=1 台")), "tok+en/42&x=1 台");
  // "%zz" has no hex digits and "%4" ends too early, so both pass through unchanged instead of
  // being dropped.
  EXPECT_EQ(net::PercentDecode("%zz%4"), "%zz%4");
}

// A format or width after the index is accepted but has no effect: "{1,5}" gives "b" without
// padding. A doubled brace stands for a literal one. With three values, index 3 is out of range,
// so the placeholder stays in the text and a problem is reported.
TEST(UrlText, FillTemplateReplacesPlaceholdersAndKeepsWhatItCannotFill) {
  const std::vector<std::string> values = {"a", "b", "c"};
  struct Case {
    const char* templ;
    const char* out;
    bool problem;
  } cases[] = {
      {"ws://h/x?t={0}&u={1}&v={2}&w={1}", "ws://h/x?t=a&u=b&v=c&w=b", false},
      {"{0:D}{1,5}", "ab", false},
      {"{{0}} {0}", "{0} a", false},
      {"p={3}", "p={3}", true},
      {"p={x}", "p={x}", true},
      {"p=}", "p=}", true},
      {"p={0", "p={0", true},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_EQ(net::FillTemplate(c.templ, values, &problem), c.out) << c.templ;
    // The text is returned even when there is a problem, so the caller must look at the problem
    // string to notice it.
    EXPECT_EQ(!problem.empty(), c.problem) << c.templ << ": " << problem;
  }
}

// Values are encoded before filling. The "&" and "=" inside the account become %26 and %3D, so the
// result still has just two parameters.
TEST(UrlText, EncodedValuesCannotAddOrBreakQueryParameters) {
  const std::string url = net::FillTemplate("/lobby?account={0}&ip={1}",
                                            {net::PercentEncode("alice&admin=1"), net::PercentEncode("1.2.3.4#frag")});
  EXPECT_EQ(url, "/lobby?account=alice%26admin%3D1&ip=1.2.3.4%23frag");
}

// The first token wins, and without a following marker it runs to the end of the URL. The text is
// returned undecoded, and a URL with no token gives an empty string.
TEST(UrlText, CutGameTokenTakesTheTextBetweenTheMarkers) {
  struct Case {
    const char* url;
    const char* token;
  } cases[] = {
      {"wss://g/x?gameId=1&fun=true&token=ab+c/d&wallet_mechanism=seamless", "ab+c/d"},
      {"wss://g/x?gameId=1&token=T", "T"},
      {"wss://g/x?gameId=1", ""},
      {"wss://g/x?a=1&token=T&wallet_mechanism=s&token=U", "T"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(net::CutGameToken(c.url), c.token) << c.url;
}

TEST(UrlText, ReplaceAllReplacesEveryOccurrenceLeftToRight) {
  EXPECT_EQ(net::ReplaceAll("fun=true&x=fun=true", "fun=true", "fun=false"), "fun=false&x=fun=false");
  // Three letters become six, so inserted text is not searched again; otherwise this replacement
  // would not end.
  EXPECT_EQ(net::ReplaceAll("aaa", "a", "aa"), "aaaaaa");
  // An empty search text matches nothing and leaves the input as it was.
  EXPECT_EQ(net::ReplaceAll("abc", "", "x"), "abc");
}

}  // namespace
