// HTTP client against a loopback server on the same io_context: bodies and statuses, failures
// with their stages, the size limit, progress, time-outs on the engine clock, cancellation and
// https verification; plus the address parser that the network clients share.
#include "engine/http.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/net_io.h"
#include "net_test_server.h"
#include "support/test_pki.h"

using namespace engine;
using nettest::HttpReply;
using nettest::HttpServer;

namespace {

// The limit makes a request that never finishes show up as a false result, so callers must check
// what this returns.
bool Until(const std::function<bool()>& done) { return NetIO::PollUntil(done, 20000); }

class HttpTest : public ::testing::Test {
 protected:
  // Request time-outs follow this clock, so it moves only when a test advances it. It is declared
  // before the application, which keeps its address.
  ManualClock clock;
  Application app{&clock};
  log::Capture logs;

  // Runs one request to completion; fails the test when no response arrives.
  HttpResponse Fetch(const std::string& url, HttpOptions options = {}, bool head = false) {
    // The empty optional doubles as the flag for "no response yet", and the counter catches a
    // completion that is delivered more than once.
    std::optional<HttpResponse> got;
    int calls = 0;
    auto done = [&](HttpResponse r) {
      ++calls;
      got = std::move(r);
    };
    if (head) HttpClient::Head(url, done, std::move(options));
    else HttpClient::Get(url, done, std::move(options));
    // The callback must not run inside Get or Head, even for a URL that fails at once. Callers
    // rely on this to store the returned request before any callback can use it.
    EXPECT_FALSE(got.has_value()) << "the callback ran inside the call";
    EXPECT_TRUE(Until([&] { return got.has_value(); }));
    // The condition is never true, so this just keeps the I/O running a little longer and gives a
    // wrong second callback the chance to arrive.
    NetIO::PollUntil([] { return false; }, 10);
    EXPECT_EQ(calls, 1);
    return got.value_or(HttpResponse{});
  }
};

}  // namespace

TEST(NetUrl, ReadsSchemesHostsPortsAndTargets) {
  struct Case {
    const char* url;
    const char* scheme;
    const char* host;
    const char* port;
    const char* target;
    bool secure;
  };
  // The rows cover the defaults and the clean-up: port 80 or 443 by scheme, "/" for a missing
  // path, a slash put before a bare query, and a dropped fragment. The scheme is lowered, but the
  // host keeps its case.
  const Case cases[] = {
      {"ws://example.com/lobby?token=a&b=c", "ws", "example.com", "80", "/lobby?token=a&b=c", false},
      {"WSS://Example.com:8443", "wss", "Example.com", "8443", "/", true},
      {"http://127.0.0.1:8080?x=1", "http", "127.0.0.1", "8080", "/?x=1", false},
      {"https://[::1]:9000/a/b#frag", "https", "::1", "9000", "/a/b", true},
      {"https://host", "https", "host", "443", "/", true},
  };
  for (const Case& c : cases) {
    std::string error;
    auto u = NetUrl::Parse(c.url, &error);
    ASSERT_TRUE(u.has_value()) << c.url << ": " << error;
    EXPECT_EQ(u->scheme, c.scheme) << c.url;
    EXPECT_EQ(u->host, c.host) << c.url;
    EXPECT_EQ(u->port, c.port) << c.url;
    EXPECT_EQ(u->target, c.target) << c.url;
    EXPECT_EQ(u->secure, c.secure) << c.url;
  }
  // Parsing strips the brackets from an IPv6 host, so HostPort has to put them back; otherwise the
  // port could not be told from the address.
  EXPECT_EQ(NetUrl::Parse("https://[::1]:9000/", nullptr)->HostPort(), "[::1]:9000");
  // Besides broken syntax, this refuses user information before the host, blanks, an empty port
  // and a port above 65535.
  for (const char* bad : {"", "example.com", "ftp://host/", "http://", "http://host:/", "http://host:99999/",
                          "http://[::1", "http://a b/", "http://host/pa th", "http://u:p@host/"}) {
    std::string error;
    EXPECT_FALSE(NetUrl::Parse(bad, &error).has_value()) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST_F(HttpTest, GetReturnsStatusBodyAndHeaders) {
  HttpServer server;
  server.Route("/pkg/catalog.json", HttpReply{200, "{\"ok\":true}"});
  HttpResponse r = Fetch(server.Url("/pkg/catalog.json"));
  EXPECT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.reason, "OK");
  EXPECT_EQ(r.body, "{\"ok\":true}");
  ASSERT_TRUE(r.contentLength.has_value());
  EXPECT_EQ(*r.contentLength, 11u);
  EXPECT_EQ(r.Header("content-length"), "11");
  EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /pkg/catalog.json"});
  // Searching backwards from position 0 is a starts-with test. The port after the colon is left
  // open because it depends on the server.
  EXPECT_EQ(server.LastHeader("Host").rfind("127.0.0.1:", 0), 0u);
}

TEST_F(HttpTest, ErrorStatusesAreResponsesNotFailures) {
  HttpServer server;
  server.Route("/gone", HttpReply(410, "gone"));
  for (const char* path : {"/missing", "/gone"}) {
    HttpResponse r = Fetch(server.Url(path));
    // A 404 or 410 is a complete answer, so no error or stage is set. Ok being false does not tell
    // a refused status from a failed transfer; errorStage does.
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_FALSE(r.Ok());
    EXPECT_FALSE(r.errorStage.has_value());
  }
  EXPECT_EQ(Fetch(server.Url("/missing")).status, 404);
  EXPECT_EQ(Fetch(server.Url("/gone")).body, "gone");
}

TEST_F(HttpTest, FailuresNameTheirStage) {
  HttpServer server;
  // The header promises 10 bytes but only 3 follow, so the end of the connection has to count as a
  // read failure and not as a short success.
  server.Route("/truncated", HttpReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"));
  server.Route("/garbage", HttpReply::Raw("this is not http\r\n\r\n"));
  struct Case {
    std::string url;
    NetStage stage;
    const char* piece;  // part of the error text
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:" + std::to_string(nettest::UnusedPort()) + "/x?token=SECRET", NetStage::Connect, "refused"},
      {server.Url("/truncated"), NetStage::Read, "read: "},
      {server.Url("/garbage"), NetStage::Read, "read: "},
      {"ws://127.0.0.1/", NetStage::Url, "not an http"},
      {"http://127.0.0.1:0/", NetStage::Url, "port"},
  };
  for (const Case& c : cases) {
    HttpResponse r = Fetch(c.url);
    ASSERT_TRUE(r.errorStage.has_value()) << c.url;
    EXPECT_EQ(*r.errorStage, c.stage) << c.url << ": " << r.error;
    EXPECT_NE(r.error.find(c.piece), std::string::npos) << r.error;
    EXPECT_FALSE(r.Ok());
  }
  // The token in the first URL's query must stay out of the log even though that request failed.
  EXPECT_FALSE(logs.Contains("SECRET"));
}

TEST_F(HttpTest, BodiesOverTheLimitFail) {
  HttpServer server;
  server.Route("/sized", HttpReply(200, std::string(100, 'a')));
  server.Route("/chunked", HttpReply::Chunked(200, std::string(100, 'b')));
  server.Route("/exact", HttpReply(200, std::string(10, 'c')));
  struct Case {
    const char* path;
    bool fits;
  };
  // "/sized" can announce its 100 bytes in advance, but a chunked body has no declared length, so
  // its bytes have to be counted as they arrive. The limit is inclusive: 10 bytes pass with a
  // maximum of 10.
  for (const Case& c : {Case{"/sized", false}, Case{"/chunked", false}, Case{"/exact", true}}) {
    HttpOptions o;
    o.maxBodyBytes = 10;
    HttpResponse r = Fetch(server.Url(c.path), o);
    if (c.fits) {
      EXPECT_TRUE(r.Ok()) << c.path << ": " << r.error;
      EXPECT_EQ(r.body.size(), 10u);
    } else {
      ASSERT_TRUE(r.errorStage.has_value()) << c.path;
      EXPECT_EQ(*r.errorStage, NetStage::Limit) << c.path << ": " << r.error;
      EXPECT_NE(r.error.find("limit of 10 bytes"), std::string::npos) << r.error;
      // A body over the limit is not handed over in part.
      EXPECT_TRUE(r.body.empty());
    }
  }
  // Without a limit of its own, a chunked body arrives whole.
  EXPECT_EQ(Fetch(server.Url("/chunked")).body, std::string(100, 'b'));
}

TEST_F(HttpTest, ProgressRisesToTheTotalBeforeTheCompletion) {
  HttpServer server;
  const std::string body(3 * 1024 * 1024 + 17, 'z');
  server.Route("/big.bundle", HttpReply(200, body));
  std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> steps;
  bool completed = false;
  HttpOptions o;
  o.progress = [&](std::uint64_t got, std::optional<std::uint64_t> total) {
    // Progress must stop before the completion runs, as a caller may have released its progress
    // state by then.
    EXPECT_FALSE(completed);
    steps.emplace_back(got, total);
  };
  HttpResponse r;
  HttpClient::Get(
      server.Url("/big.bundle"),
      [&](HttpResponse res) {
        completed = true;
        r = std::move(res);
      },
      o);
  ASSERT_TRUE(Until([&] { return completed; }));
  EXPECT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.body.size(), body.size());
  ASSERT_GE(steps.size(), 2u);  // a body of megabytes arrives in pieces
  // Strictly greater, so a report that adds no bytes would fail here.
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i].first, steps[i - 1].first);
  EXPECT_EQ(steps.back().first, body.size());
  EXPECT_EQ(steps.back().second, std::optional<std::uint64_t>(body.size()));
}

TEST_F(HttpTest, HeadReportsTheLengthWithoutABody) {
  HttpServer server;
  server.Route("/big.bundle", HttpReply(200, std::string(5000, 'q')));
  HttpResponse r = Fetch(server.Url("/big.bundle"), {}, true);
  EXPECT_TRUE(r.Ok()) << r.error;
  EXPECT_TRUE(r.body.empty());
  ASSERT_TRUE(r.contentLength.has_value());
  // The length comes from the response header alone: it says 5000 while the body stays empty, and
  // this mismatch must not be taken for a truncated read.
  EXPECT_EQ(*r.contentLength, 5000u);
  EXPECT_EQ(server.Requests(), std::vector<std::string>{"HEAD /big.bundle"});
}

TEST_F(HttpTest, ExtraHeadersAreSent) {
  HttpServer server;
  // The reply is fixed at two bytes, so this shows that the header is sent, not that a range is
  // cut out of a larger body.
  server.Route("/part", HttpReply(206, "ab"));
  HttpOptions o;
  o.headers = {{"Range", "bytes=0-1"}};
  EXPECT_EQ(Fetch(server.Url("/part"), o).status, 206);
  EXPECT_EQ(server.LastHeader("Range"), "bytes=0-1");
}

TEST_F(HttpTest, CancelledRequestsNeverCallBack) {
  HttpServer server;
  server.Route("/a", HttpReply(200, "a"));
  int calls = 0;
  HttpRequest req = HttpClient::Get(server.Url("/a"), [&](HttpResponse) { ++calls; });
  EXPECT_TRUE(req.Pending());
  // Nothing has been polled since Get, so this cancels a request before its I/O has had a chance
  // to complete.
  req.Cancel();
  EXPECT_FALSE(req.Pending());
  // The bad URL fails at once but reports later, and cancelling must also drop that waiting
  // failure.
  HttpRequest bad = HttpClient::Get("nonsense", [&](HttpResponse) { ++calls; });
  bad.Cancel();
  // Cancelling from inside a progress report stops the request too.
  HttpOptions o;
  // Declared before the lambda that refers to it and assigned when Get returns. This works because
  // progress is reported only while I/O is being polled.
  HttpRequest fromProgress;
  o.progress = [&](std::uint64_t, std::optional<std::uint64_t>) { fromProgress.Cancel(); };
  server.Route("/big", HttpReply(200, std::string(1 << 20, 'x')));
  fromProgress = HttpClient::Get(
      server.Url("/big"), [&](HttpResponse) { ++calls; }, o);
  ASSERT_TRUE(Until([&] { return !fromProgress.Pending(); }));
  // Pending turns false as soon as the request is cancelled, so the extra polling looks for a
  // callback that slips through afterwards.
  NetIO::PollUntil([] { return false; }, 100);
  EXPECT_EQ(calls, 0);
}

TEST_F(HttpTest, TimeOutsFollowTheEngineClock) {
  HttpServer server;
  server.Route("/stall", HttpReply::Silent());
  struct Case {
    const char* name;
    double idle;
    double total;
    double advance;
    const char* piece;
  };
  // A zero switches off that limit, so each row exercises just one of the two.
  for (const Case& c : {Case{"idle", 5, 0, 5, "no progress for 5 s during read"},
                        Case{"total", 0, 2.5, 2.5, "took longer than 2.5 s"}}) {
    HttpOptions o;
    o.idleTimeoutSeconds = c.idle;
    o.totalTimeoutSeconds = c.total;
    std::optional<HttpResponse> got;
    HttpClient::Get(
        server.Url("/stall"), [&](HttpResponse r) { got = std::move(r); }, o);
    const size_t before = server.Requests().size();
    // The request must have reached the server before the clock moves; otherwise the time-out
    // could strike while connecting and the "during read" text would not match.
    ASSERT_TRUE(Until([&] { return server.Requests().size() == before + 1; })) << c.name;
    // The steps bracket the limit: for 5 s the clock stands at 4.99 with no response allowed, then
    // at 5.01, where the time-out is due.
    clock.Advance(c.advance - 0.01);
    NetIO::PollUntil([] { return false; }, 5);
    EXPECT_FALSE(got.has_value()) << c.name;
    clock.Advance(0.02);
    ASSERT_TRUE(Until([&] { return got.has_value(); })) << c.name;
    ASSERT_TRUE(got->errorStage.has_value());
    EXPECT_EQ(*got->errorStage, NetStage::Timeout) << c.name;
    EXPECT_NE(got->error.find(c.piece), std::string::npos) << got->error;
  }
}

TEST_F(HttpTest, HttpsVerifiesTheServer) {
  nettest::TestPki pki;
  // The certificate is issued for the IP address that the test URL uses, so the first request can
  // pass the check of the host as well as that of the issuer.
  HttpServer server(nettest::TestPki::ServerContext(pki.Issue({"IP:127.0.0.1"})));
  server.Route("/secure", HttpReply(200, "sealed"));
  HttpOptions trusted;
  trusted.caFile = pki.CaFile();
  HttpResponse ok = Fetch(server.Url("/secure"), trusted);
  EXPECT_TRUE(ok.Ok()) << ok.error;
  EXPECT_EQ(ok.body, "sealed");

  // Server, certificate and URL are the same as before, so the missing caFile is the only cause of
  // the refusal.
  HttpResponse refused = Fetch(server.Url("/secure"));  // the system store does not know the test CA
  ASSERT_TRUE(refused.errorStage.has_value());
  EXPECT_EQ(*refused.errorStage, NetStage::TlsHandshake);
  EXPECT_NE(refused.error.find("bad certificate"), std::string::npos) << refused.error;
}
