// WebSocket client against loopback servers on the same io_context: open, messages both ways,
// hooks, closing by either side, failures with their stages, TLS verification, and safety when
// the owner goes away with operations pending.
#include "engine/websocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/net_io.h"
#include "net_test_server.h"
#include "support/test_pki.h"

using namespace engine;
using nettest::WsMessage;
using nettest::WsServer;

namespace {

// Drives the network from the test's own thread until `done` holds, and returns false if the limit
// runs out first. Client and servers share one io_context, so the same poll moves both ends.
// Callers assert the result before they index into events, errors or peers.
bool Until(const std::function<bool()>& done) { return NetIO::PollUntil(done, 20000); }

std::string Lower(std::string s) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char may hold for bytes above 127.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return s;
}

// Lets tests write bytes as plain integers; the cast keeps the low eight bits of each.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// Every notification of one connection, as short text lines in arrival order.
struct Recorder {
  // The listeners capture `this`, so a recorder has to stay where it was built for as long as its
  // connection can notify. Tests create it before Connect so that no notification is missed.
  explicit Recorder(WebSocket& ws) {
    ws.AddOnOpen([this] { events.push_back("open"); });
    ws.AddOnBinary([this](std::span<const std::uint8_t> b) {
      std::string line = "binary:";
      // Every byte is followed by a comma, so {1, 2} reads "binary:1,2," and an empty message is
      // just "binary:".
      for (auto c : b) line += std::to_string(c) + ",";
      events.push_back(line);
    });
    ws.AddOnText([this](std::string_view t) { events.push_back("text:" + std::string(t)); });
    ws.AddOnError([this](const WebSocketError& e) {
      // The full error is stored beside the short line, so tests can compare the order of events
      // and still inspect the message, stage and HTTP status.
      errors.push_back(e);
      events.push_back(std::string("error:") + NetStageName(e.stage));
    });
    ws.AddOnClose([this](int code, const std::string& reason) {
      events.push_back("close:" + std::to_string(code) + ":" + reason);
    });
  }
  bool Has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
  bool HasPrefix(const std::string& p) const {
    // rfind with position 0 can match only at the start of the line, so this is a prefix test and
    // not a search.
    return std::any_of(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(p, 0) == 0; });
  }
  std::vector<std::string> events;
  std::vector<WebSocketError> errors;
};

// Gives each test an engine application on a manual clock and a capture of the log. `clock` is
// declared before `app` because the application keeps using it: members are destroyed in reverse
// order, so the clock goes last.
class WebSocketTest : public ::testing::Test {
 protected:
  ManualClock clock;
  Application app{&clock};
  log::Capture logs;

  // Opens `ws` to `server` and waits for the open notification.
  void Open(WebSocket& ws, Recorder& rec, WsServer& server) {
    ws.Connect(server.Url());
    // Stops on an error as well as on success, so a failed opening ends the wait at once and the
    // next assertion can print its description.
    ASSERT_TRUE(Until([&] { return rec.Has("open") || !rec.errors.empty(); }));
    ASSERT_TRUE(rec.Has("open")) << (rec.errors.empty() ? "" : rec.errors.front().Describe());
    ASSERT_TRUE(ws.IsOpen());
  }
};

}  // namespace

TEST_F(WebSocketTest, BinaryAndTextMessagesEchoInOrderIncludingEmptyOnes) {
  WsServer server;
  WebSocket ws;
  Recorder rec(ws);
  Open(ws, rec, server);

  ws.SendBinary(Bytes({1, 2, 0, 255}));
  ws.SendBinary({});
  ws.SendText("hello");
  ws.SendText("");
  ws.SendText("\xE4\xB8\xAD\xE6\x96\x87");  // UTF-8 text passes unchanged
  // One open notification and five echoes make six events.
  ASSERT_TRUE(Until([&] { return rec.events.size() == 6; }));

  EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "binary:1,2,0,255,", "binary:", "text:hello",
                                                  "text:", "text:\xE4\xB8\xAD\xE6\x96\x87"}));
  // The server's copy is checked as well, because the echoes alone would not show whether the text
  // or binary kind was right on arrival.
  ASSERT_EQ(server.Received().size(), 5u);
  EXPECT_FALSE(server.Received()[0].text);
  // The length is passed explicitly because the data contains a zero byte, at which a plain C
  // string would end.
  EXPECT_EQ(server.Received()[0].data, std::string("\x01\x02\x00\xff", 4));
  EXPECT_FALSE(server.Received()[1].text);
  EXPECT_TRUE(server.Received()[1].data.empty());
  EXPECT_TRUE(server.Received()[3].text);
  EXPECT_TRUE(server.Received()[3].data.empty());
}

// An exception from a listener is caught by the connection and logged, and reading goes on. The
// recorder's listeners are hooked before the throwing ones.
TEST_F(WebSocketTest, AMessageItsListenerCannotUseCostsThatMessageOnly) {
  WsServer server;
  WebSocket ws;
  Recorder rec(ws);
  // A listener that cannot use a value (a NaN amount turned into a decimal) throws.
  ws.AddOnText([](std::string_view t) {
    if (t == "bad") throw std::overflow_error("decimal overflow: not a finite number");
  });
  ws.AddOnBinary([](std::span<const std::uint8_t> b) {
    // The 100000 character text checks that the log entry is shortened instead of carrying the
    // whole exception message.
    if (b.size() == 1) throw std::overflow_error(std::string(100000, 'x'));
  });
  Open(ws, rec, server);

  ws.SendText("bad");
  ws.SendBinary(Bytes({7}));
  ws.SendText("good");
  ASSERT_TRUE(Until([&] { return rec.Has("text:good"); })) << "the connection stopped reading";
  EXPECT_TRUE(ws.IsOpen());
  // One refusal for "bad" and one for the single byte message.
  EXPECT_EQ(logs.Count("was refused"), 2);
  for (const log::Line& line : logs.Lines()) EXPECT_LT(line.text.size(), 1024u) << "the refusal is cut";
}

TEST_F(WebSocketTest, NothingIsDeliveredOutsideThePollAndFramesDriveIt) {
  WsServer server;
  WebSocket ws;
  Recorder rec(ws);
  ws.Connect(server.Url());
  // Connect only starts the attempt; even its first notification has to wait for a poll.
  EXPECT_EQ(ws.State(), WebSocketState::Connecting);
  EXPECT_TRUE(rec.events.empty());

  // Frames alone (the input-phase hook) carry the connection through to the echo.
  bool sent = false;
  // The loop is bounded by a number of frames, so a connection that never opens fails the
  // comparison below instead of hanging the test.
  for (int i = 0; i < 200000 && rec.events.size() < 2; ++i) {
    app.Tick();
    if (ws.IsOpen() && !sent) {
      ws.SendText("ping");
      sent = true;
      EXPECT_EQ(rec.events, std::vector<std::string>{"open"});  // the echo is not inside the call
    }
  }
  EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "text:ping"}));
}

// Uses no fixture because it needs two applications, one after the other. The second round fails
// if only the first application of the process were hooked up to poll the network.
TEST(WebSocketApplications, EachNewApplicationPollsTheNetwork) {
  std::unique_ptr<WsServer> server;
  for (int round = 0; round < 2; ++round) {
    ManualClock clock;
    Application app(&clock);
    // Created once, inside the first application's lifetime, and kept for the second round, so
    // both rounds connect to the same server.
    if (!server) server = std::make_unique<WsServer>();
    WebSocket ws;
    Recorder rec(ws);
    ws.Connect(server->Url());
    for (int i = 0; i < 200000 && !rec.Has("open"); ++i) app.Tick();
    EXPECT_TRUE(rec.Has("open")) << "round " << round;
  }
}

TEST_F(WebSocketTest, ListenersAreHookedAndUnhookedOneByOne) {
  WsServer server;
  WebSocket ws;
  std::vector<std::string> seen;
  // Each Add call returns an id, and the matching Remove call takes it. Removing openA leaves
  // openB in place.
  const int openA = ws.AddOnOpen([&] { seen.push_back("openA"); });
  ws.AddOnOpen([&] { seen.push_back("openB"); });
  ws.RemoveOnOpen(openA);
  const int textA = ws.AddOnText([&](std::string_view t) { seen.push_back("textA:" + std::string(t)); });
  int textB = 0;
  // B unhooks C while a message is being delivered: C is not called for it.
  int textC = 0;
  textB = ws.AddOnText([&](std::string_view t) {
    seen.push_back("textB:" + std::string(t));
    // `textC` is captured by reference, so by the time a message arrives it holds the id assigned
    // further down.
    ws.RemoveOnText(textC);
  });
  textC = ws.AddOnText([&](std::string_view t) { seen.push_back("textC:" + std::string(t)); });
  const int binary = ws.AddOnBinary([&](std::span<const std::uint8_t>) { seen.push_back("binary"); });

  ws.Connect(server.Url());
  ASSERT_TRUE(Until([&] { return ws.IsOpen(); }));
  ws.RemoveOnText(textA);
  ws.RemoveOnBinary(binary);
  // The server still receives and echoes this message, but its listener is gone, so nothing is
  // added to `seen`.
  ws.SendBinary(Bytes({7}));
  ws.SendText("one");
  ASSERT_TRUE(Until([&] { return server.Received().size() == 2; }));
  ws.SendText("two");
  // The three entries are openB and the two texts that B hears; A was removed before any text was
  // sent.
  ASSERT_TRUE(Until([&] { return seen.size() == 3; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"openB", "textB:one", "textB:two"}));
  (void)textB;

  ws.RemoveAllListeners();
  ws.SendText("three");
  // Four messages in total: the byte, "one", "two" and "three".
  ASSERT_TRUE(Until([&] { return server.Received().size() == 4; }));
  // A condition that is always false keeps the poll running for its full limit, which gives a late
  // echo the chance to arrive before the count is checked.
  NetIO::PollUntil([] { return false; }, 20);
  EXPECT_EQ(seen.size(), 3u);
}

// A send counts only between the open state and the call to Close. Everything outside that span is
// dropped without being queued for later and without an error notification.
TEST_F(WebSocketTest, SendsWhileNotOpenAreDropped) {
  WsServer server;
  WebSocket ws;
  Recorder rec(ws);
  ws.SendText("before connect");
  ws.Connect(server.Url());
  ws.SendText("while opening");
  ws.SendBinary(Bytes({1}));
  ASSERT_TRUE(Until([&] { return ws.IsOpen(); }));
  ws.SendText("marker");
  // "marker" was accepted just before this, so it still goes out ahead of the close; the send
  // after it does not.
  ws.Close(1000, "bye");
  EXPECT_FALSE(ws.IsOpen());
  ws.SendText("after close");
  ASSERT_TRUE(Until([&] { return rec.HasPrefix("close:"); }));
  ws.SendText("after closed");
  NetIO::PollUntil([] { return false; }, 20);

  // Of the six sends one arrived, so those made while opening were not held back and delivered
  // after the open.
  ASSERT_EQ(server.Received().size(), 1u);
  EXPECT_EQ(server.Received()[0].data, "marker");
  EXPECT_TRUE(rec.errors.empty());
}

TEST_F(WebSocketTest, ServerCloseCodeAndReasonReachOnClose) {
  struct Case {
    int code;
    std::string reason;
    std::string expected;
  };
  // The cases are an application code with a reason, a normal close without one, and a standard
  // code with one. An empty reason still leaves the second colon in the recorded line.
  for (const Case& c : std::vector<Case>{
           {4001, "bye", "close:4001:bye"}, {1000, "", "close:1000:"}, {1001, "going away", "close:1001:going away"}}) {
    WsServer server;
    WebSocket ws;
    Recorder rec(ws);
    Open(ws, rec, server);
    // The client can be open before the server has counted its side, so the test waits for that
    // before it uses PeerAt(0).
    ASSERT_TRUE(Until([&] { return server.Upgraded() == 1; }));
    server.PeerAt(0).Close(c.code, c.reason);
    ASSERT_TRUE(Until([&] { return rec.HasPrefix("close:"); })) << c.code;
    EXPECT_EQ(rec.events.back(), c.expected);
    // A close by the server is an orderly end, whatever its code, and reports no error.
    EXPECT_TRUE(rec.errors.empty());
    EXPECT_EQ(ws.State(), WebSocketState::Closed);
  }
}

TEST_F(WebSocketTest, OwnCloseWritesQueuedMessagesFirstAndEndsWithOneClose) {
  WsServer server;
  WebSocket ws;
  Recorder rec(ws);
  Open(ws, rec, server);
  ws.SendText("a");
  ws.SendText("b");
  ws.Close(4000, "done");
  // Close only begins the closing handshake; the notification comes from a later poll, once the
  // queued messages are out and the peer has answered.
  EXPECT_EQ(ws.State(), WebSocketState::Closing);
  ws.Close(4002, "again");  // a second close changes nothing
  ASSERT_TRUE(Until([&] { return rec.HasPrefix("close:"); }));
  // Keeps polling after the first close notification, so a second one would be caught by the count
  // below.
  NetIO::PollUntil([] { return false; }, 20);

  ASSERT_EQ(server.Received().size(), 2u);
  EXPECT_EQ(server.Received()[1].data, "b");
  // The first call's code and reason are what the server sees; 4002 and "again" are discarded.
  EXPECT_EQ(server.PeerAt(0).closeCode, 4000);
  EXPECT_EQ(server.PeerAt(0).closeReason, "done");
  EXPECT_EQ(std::count_if(rec.events.begin(), rec.events.end(), [](auto& e) { return e.rfind("close:", 0) == 0; }), 1);
  EXPECT_EQ(rec.events.back(), "close:4000:");  // the peer's answer: our code, no reason of its own
  EXPECT_TRUE(rec.errors.empty());
}

TEST_F(WebSocketTest, CloseWhileOpeningAbandonsTheAttemptWithOneClose) {
  WsServer server;
  WebSocket ws;
  Recorder rec(ws);
  ws.Connect(server.Url());
  ws.Close(1000, "never mind");
  // No handshake has taken place, so there is no peer to wait for and the state is Closed at once.
  // The notification itself still comes from the poll.
  EXPECT_EQ(ws.State(), WebSocketState::Closed);
  ASSERT_TRUE(Until([&] { return !rec.events.empty(); }));
  NetIO::PollUntil([] { return false; }, 50);
  // The caller's own code and reason are reported here, unlike after a completed handshake, where
  // the peer's answer is. Neither an open nor an error appears.
  EXPECT_EQ(rec.events, std::vector<std::string>{"close:1000:never mind"});
}

TEST_F(WebSocketTest, ConnectionRefusedIsReportedOnceAtTheConnectStage) {
  WebSocket ws;
  Recorder rec(ws);
  // The query string carries a marker so that the last check can prove that addresses are not
  // logged with their parameters.
  ws.Connect("ws://127.0.0.1:" + std::to_string(nettest::UnusedPort()) + "/lobby?token=SECRET");
  ASSERT_TRUE(Until([&] { return !rec.errors.empty(); }));
  NetIO::PollUntil([] { return false; }, 50);

  // A connection that was never open ends with the error alone; no close notification follows it.
  EXPECT_EQ(rec.events, std::vector<std::string>{"error:connect"});
  EXPECT_NE(rec.errors[0].message.find("refused"), std::string::npos) << rec.errors[0].message;
  // The attempt ended before any HTTP exchange, so there is no status to report.
  EXPECT_FALSE(rec.errors[0].HasResponse());
  EXPECT_EQ(ws.State(), WebSocketState::Closed);
  EXPECT_FALSE(logs.Contains("SECRET"));
}

TEST_F(WebSocketTest, RefusedUpgradeCarriesTheResponseStatusAndReason) {
  WsServer::Options o;
  // The server takes the connection but answers the upgrade request with this status instead of
  // switching protocols.
  o.refuseStatus = 403;
  o.refuseReason = "Banned Here";
  WsServer server(o);
  WebSocket ws;
  Recorder rec(ws);
  ws.Connect(server.Url());
  ASSERT_TRUE(Until([&] { return !rec.errors.empty(); }));
  NetIO::PollUntil([] { return false; }, 50);

  EXPECT_EQ(rec.events, std::vector<std::string>{"error:websocket handshake"});
  const WebSocketError& e = rec.errors[0];
  EXPECT_EQ(e.stage, NetStage::Handshake);
  // The status and reason are kept as separate fields, so callers need not parse them out of the
  // text that Describe builds.
  EXPECT_EQ(e.httpStatus, 403);
  EXPECT_EQ(e.httpReason, "Banned Here");
  EXPECT_NE(e.Describe().find("(HTTP 403 Banned Here)"), std::string::npos) << e.Describe();
}

TEST_F(WebSocketTest, LostConnectionReportsAReadErrorThenAnAbnormalClose) {
  WsServer server;
  WebSocket ws;
  Recorder rec(ws);
  Open(ws, rec, server);
  ASSERT_TRUE(Until([&] { return server.Upgraded() == 1; }));
  server.PeerAt(0).Drop();
  ASSERT_TRUE(Until([&] { return rec.HasPrefix("close:"); }));
  // A connection that had been open reports both the error and a close, in that order. Code 1006
  // stands for an end without a close frame, which is why no reason comes with it.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "error:read", "close:1006:"}));
  EXPECT_FALSE(rec.errors[0].HasResponse());
}

TEST_F(WebSocketTest, OversizedMessageFailsTheConnection) {
  WsServer::Options o;
  // The server replies to whatever it gets with 11 bytes, one more than the limit of 10 set below.
  o.onMessage = [](WsServer::Peer& p, const WsMessage&) { p.Send(false, std::string(11, 'x')); };
  WsServer server(o);
  WebSocket ws;
  ws.SetMaxMessageBytes(10);
  Recorder rec(ws);
  Open(ws, rec, server);
  ws.SendText("go");
  ASSERT_TRUE(Until([&] { return rec.HasPrefix("close:"); }));
  // The outcome matches a lost connection: the message is not delivered, not even in part, and the
  // connection does not continue after it.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "error:read", "close:1006:"}));
}

TEST_F(WebSocketTest, MalformedAddressesFailAtTheUrlStageFromThePoll) {
  // The list covers a missing or wrong scheme, a missing host, ports outside 1 to 65535 such as 0
  // and 65536, a port with a letter in it, a user part, an unclosed bracket and a space in the
  // host.
  for (const char* url : {"", "localhost:80", "http://127.0.0.1/", "ws://", "ws://:80/", "ws://host:0/",
                          "ws://host:65536/", "ws://host:8x/", "ws://user:SECRET@host/", "ws://[::1/", "ws://ho st/"}) {
    WebSocket ws;
    Recorder rec(ws);
    ws.Connect(url);
    // Although the address can be judged at once, Connect does not call listeners itself. Callers
    // can rely on errors arriving from the poll for every kind of failure.
    EXPECT_TRUE(rec.events.empty()) << url;
    ASSERT_TRUE(Until([&] { return !rec.errors.empty(); })) << url;
    EXPECT_EQ(rec.events, std::vector<std::string>{"error:url"}) << url;
    // The address with a user part must not have its password repeated in the error text.
    EXPECT_EQ(rec.errors[0].message.find("SECRET"), std::string::npos) << rec.errors[0].message;
  }
}

TEST_F(WebSocketTest, AClosedConnectionCanConnectAgainAndConnectWhileOpenIsIgnored) {
  WsServer server;
  WebSocket ws;
  Recorder rec(ws);
  Open(ws, rec, server);
  // A second Connect on an open connection logs a line and leaves the existing connection as it
  // was.
  ws.Connect(server.Url());
  EXPECT_TRUE(logs.Contains("[WebSocket] Connect ignored"));
  EXPECT_TRUE(ws.IsOpen());
  ws.Close();
  ASSERT_TRUE(Until([&] { return rec.HasPrefix("close:"); }));

  // Dropped so that what follows belongs to the second connection.
  rec.events.clear();
  ws.Connect(server.Url());
  ASSERT_TRUE(Until([&] { return ws.IsOpen(); }));
  ws.SendText("again");
  ASSERT_TRUE(Until([&] { return rec.Has("text:again"); }));
  // Two upgrades, the first opening and the reconnect, also show that the ignored Connect never
  // reached the server.
  EXPECT_EQ(server.Upgraded(), 2);
}

TEST_F(WebSocketTest, OpeningThatNeverAnswersTimesOutOnTheEngineClock) {
  WsServer::Options o;
  // The server accepts the connection and then sends nothing, which leaves the client waiting for
  // the upgrade answer.
  o.silent = true;
  WsServer server(o);
  WebSocket ws;
  Recorder rec(ws);
  ws.Connect(server.Url());
  ASSERT_TRUE(Until([&] { return server.Accepted() == 1; }));
  // Gives the client time to get into the handshake, the step that the timeout message is expected
  // to name.
  NetIO::PollUntil([] { return false; }, 20);
  EXPECT_TRUE(rec.events.empty());

  // The limit is measured on the manual clock, so the test need not really wait. At 29 nothing has
  // happened, and 29 + 2 = 31 is past the limit.
  clock.Advance(29);
  NetIO::PollUntil([] { return false; }, 5);
  EXPECT_TRUE(rec.events.empty());
  clock.Advance(2);
  ASSERT_TRUE(Until([&] { return !rec.errors.empty(); }));
  EXPECT_EQ(rec.errors[0].stage, NetStage::Timeout);
  // The stage says that it timed out; the message says which step it was in.
  EXPECT_NE(rec.errors[0].message.find("websocket handshake"), std::string::npos) << rec.errors[0].message;
  EXPECT_EQ(ws.State(), WebSocketState::Closed);
}

// ---- the owner going away ----

TEST_F(WebSocketTest, DestroyingTheOwnerWithOperationsPendingCallsNobody) {
  WsServer server;
  // Declared before the sockets and counted by every listener, so one number covers all four
  // connections at whatever point each was destroyed.
  int calls = 0;
  auto hookAll = [&](WebSocket& ws) {
    ws.AddOnOpen([&] { ++calls; });
    ws.AddOnText([&](std::string_view) { ++calls; });
    ws.AddOnError([&](const WebSocketError&) { ++calls; });
    ws.AddOnClose([&](int, const std::string&) { ++calls; });
  };
  {
    auto opening = std::make_unique<WebSocket>();
    hookAll(*opening);
    opening->Connect(server.Url());
    opening.reset();  // while resolving / connecting
  }
  {
    auto refused = std::make_unique<WebSocket>();
    hookAll(*refused);
    refused->Connect("ws://127.0.0.1:" + std::to_string(nettest::UnusedPort()) + "/");
    refused.reset();  // its failure is on the way
  }
  {
    auto bad = std::make_unique<WebSocket>();
    hookAll(*bad);
    bad->Connect("nonsense");
    bad.reset();  // its url error is posted
  }
  auto open = std::make_unique<WebSocket>();
  hookAll(*open);
  open->Connect(server.Url());
  ASSERT_TRUE(Until([&] { return open->IsOpen(); }));
  ASSERT_TRUE(Until([&] { return server.Upgraded() >= 1; }));
  // The successful opening has already been counted, so the count restarts here and covers only
  // what comes after the connection is destroyed.
  calls = 0;
  open->SendText("in flight");
  open.reset();  // an echo and a write are pending

  // The open connection is closed politely ("going away"), and nobody hears of anything.
  auto sawGoingAway = [&] {
    // The abandoned attempt may have reached the server as well, so the position of the open
    // connection's peer is not known and all of them are searched.
    for (size_t i = 0; i < server.PeerCount(); ++i)
      if (server.PeerAt(i).closeCode == 1001) return true;
    return false;
  };
  EXPECT_TRUE(Until(sawGoingAway));
  // Leaves time for the refused connection, the posted url error and the pending echo to surface
  // if anything still held on to the listeners.
  NetIO::PollUntil([] { return false; }, 100);
  EXPECT_EQ(calls, 0);
}

TEST_F(WebSocketTest, AListenerMayDestroyTheConnectionThatCallsIt) {
  WsServer server;
  auto ws = std::make_unique<WebSocket>();
  int after = 0;
  // Destroys the connection from inside its own delivery. The connection therefore must not touch
  // its members or go on to the next listener once this one returns.
  ws->AddOnText([&](std::string_view) { ws.reset(); });
  ws->AddOnText([&](std::string_view) { ++after; });  // never reached: the owner is gone
  ws->AddOnClose([&](int, const std::string&) { ++after; });
  ws->Connect(server.Url());
  ASSERT_TRUE(Until([&] { return ws->IsOpen(); }));
  ws->SendText("x");
  // A second message is on its way when the first echo destroys the owner, so its echo has to find
  // nobody to call.
  ws->SendText("y");
  ASSERT_TRUE(Until([&] { return ws == nullptr; }));
  NetIO::PollUntil([] { return false; }, 100);
  EXPECT_EQ(after, 0);
}

// ---- TLS ----

class WebSocketTlsTest : public WebSocketTest {
 protected:
  // Built on first use and then shared by the tests of this class, so certificates issued in
  // different tests come from the same authority.
  static nettest::TestPki& Pki() {
    static nettest::TestPki pki;
    return pki;
  }
  // The CA file is a setting of the class and not of one socket, so it is put back after each test
  // and does not reach the next.
  void TearDown() override { WebSocket::SetCaFile(""); }
};

TEST_F(WebSocketTlsTest, CertificatesAreVerifiedAgainstTheConfiguredAuthority) {
  struct Case {
    const char* name;
    nettest::PemPair serverCert;
    bool configureCa;
    std::string host;      // host in the address
    std::string expected;  // "" opens, else a piece of the error message
  };
  // One certificate names both the host and the address, so the first three cases differ only in
  // the address used and in whether the authority is configured.
  const auto good = Pki().Issue({"DNS:localhost", "IP:127.0.0.1"});
  std::vector<Case> cases = {
      {"trusted, by address", good, true, "127.0.0.1", ""},
      {"trusted, by name (SNI)", good, true, "localhost", ""},
      {"authority not configured", good, false, "127.0.0.1", "bad certificate"},
      {"address not in the certificate", Pki().Issue({"DNS:other.example"}), true, "127.0.0.1",
       "bad certificate: IP address mismatch"},
      {"name not in the certificate", Pki().Issue({"IP:127.0.0.1"}), true, "localhost",
       "bad certificate: hostname mismatch"},
      {"self-signed", nettest::TestPki::SelfSigned({"IP:127.0.0.1"}), true, "127.0.0.1",
       "bad certificate: self-signed certificate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before Connect, and again for each case, so that no case inherits the authority of the
    // one before.
    WebSocket::SetCaFile(c.configureCa ? Pki().CaFile() : "");
    WsServer::Options o;
    o.tls = nettest::TestPki::ServerContext(c.serverCert);
    WsServer server(o);
    WebSocket ws;
    Recorder rec(ws);
    // Both host spellings lead to the same loopback server; what changes is the identity that the
    // certificate has to match.
    ws.Connect("wss://" + c.host + ":" + std::to_string(server.Port()) + "/");
    ASSERT_TRUE(Until([&] { return rec.Has("open") || !rec.errors.empty(); }));
    if (c.expected.empty()) {
      ASSERT_TRUE(rec.Has("open")) << rec.errors[0].Describe();
      ws.SendText("secure");
      ws.SendBinary(Bytes({}));
      // The open notification and two echoes. The empty binary message is sent over TLS as well,
      // where it must still arrive as a message.
      ASSERT_TRUE(Until([&] { return rec.events.size() == 3; }));
      EXPECT_EQ(rec.events, (std::vector<std::string>{"open", "text:secure", "binary:"}));
      ws.Close(1000, "bye");
      ASSERT_TRUE(Until([&] { return rec.HasPrefix("close:"); }));
      EXPECT_EQ(rec.events.back(), "close:1000:");
      // The reason reached the server even though the answer that ended the connection carried
      // none.
      EXPECT_EQ(server.PeerAt(0).closeReason, "bye");
    } else {
      // A rejected certificate gives a single error and no open, so nothing can be sent to a
      // server that failed verification.
      ASSERT_EQ(rec.errors.size(), 1u);
      EXPECT_EQ(rec.errors[0].stage, NetStage::TlsHandshake);
      // Both sides are lowered, so a difference in capitals in the TLS library's wording does not
      // fail the case.
      EXPECT_NE(Lower(rec.errors[0].message).find(Lower(c.expected)), std::string::npos) << rec.errors[0].message;
      EXPECT_FALSE(ws.IsOpen());
    }
  }
}

TEST_F(WebSocketTlsTest, AConnectionsOwnAuthorityOverridesTheGlobalOne) {
  WsServer::Options o;
  o.tls = nettest::TestPki::ServerContext(Pki().Issue({"IP:127.0.0.1"}));
  WsServer server(o);
  WebSocket::SetCaFile("");  // global: system store, which does not know the test CA

  WebSocket own;
  // Applies to this socket alone. The other one connects to the same server at the same time and
  // still uses the global setting.
  own.UseCaFile(Pki().CaFile());
  Recorder ownRec(own);
  own.Connect(server.Url());
  WebSocket global;
  Recorder globalRec(global);
  global.Connect(server.Url());
  // Waits for both outcomes together: success with the socket's own authority and failure without
  // it.
  ASSERT_TRUE(Until([&] { return ownRec.Has("open") && !globalRec.errors.empty(); }));
  EXPECT_EQ(globalRec.errors[0].stage, NetStage::TlsHandshake);

  WebSocket missing;
  missing.UseCaFile("/nonexistent/ca.pem");
  Recorder missingRec(missing);
  missing.Connect(server.Url());
  // An unreadable CA file is not reported by UseCaFile. It surfaces as a TLS error when
  // connecting, with the path in the message, and verification is not skipped.
  ASSERT_TRUE(Until([&] { return !missingRec.errors.empty(); }));
  EXPECT_EQ(missingRec.errors[0].stage, NetStage::TlsHandshake);
  EXPECT_NE(missingRec.errors[0].message.find("/nonexistent/ca.pem"), std::string::npos);
}
