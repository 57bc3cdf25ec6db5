// The fish connection against the local fish server over loopback: a login in hall 3 answered
// on the bus, a refused command's boxes, and a connection closed by the server reported.
#include <gtest/gtest.h>

#include <thread>

#include "engine/log.h"
#include "engine/object.h"
#include "fish/net/fish_json.h"
#include "fish/net/fish_records.h"
#include "fish/net/zolv_socket.h"
#include "fish_fixture.h"
#include "support/test_pki.h"
#include "tools/fish_server/fish_server.h"

namespace fishtest {
namespace {

// Client and server run in one test process, and each exchange is awaited through Until on
// something visible: a callback, a bus entry or a connection count. What was sent is read from the
// server's record and log lines, what came back from the bus tape. The recorder is made before the
// action it watches, and a command is sent only after ConnectOpen has seen the connection open.
class FishLoopbackTest : public FishTest {
 protected:
  FishLoopbackTest() {
    socket_ = engine::GameObject::Create("ZolvSocket")->AddComponent<ZolvSocket>();
    app.Tick();
  }
  // ASSERT_TRUE needs a void function, so keep this return type; a failure leaves this helper, not
  // the test that called it.
  void ConnectOpen() {
    bool open = false;
    socket_->Connect(server_.Url(), [&] { open = true; });
    ASSERT_TRUE(Until([&] { return open; }));
  }
  varemo::fishserver::FishServer server_;
  ZolvSocket* socket_;
};

TEST_F(FishLoopbackTest, LoginInHallThreeIsAnsweredOnTheBus) {
  testsupport::BusRecorder bus({"5Login"});
  engine::log::Capture log;
  socket_->session.Token = "SECRET-TOKEN";
  ConnectOpen();
  socket_->Login(3);
  ASSERT_TRUE(Until([&] { return !bus.Tape().empty(); }));

  ASSERT_EQ(server_.Received().size(), 1u);
  const auto& req = server_.Received()[0];
  EXPECT_EQ(req.command, "5Login");
  EXPECT_EQ(req.record.value("Roomtype", 0), 3);
  EXPECT_EQ(req.record.value("Token", ""), "SECRET-TOKEN");
  // rfind from position 0 is a starts-with check. It pins the raw text, with freegameType as the
  // first key, which look-ups by name cannot show.
  EXPECT_EQ(req.raw.rfind("5Login{\"freegameType\":0,", 0), 0u);

  // Cuts off "5Login:T:" and leaves the answer's JSON. The copy is named because the string_view
  // passed on points into it.
  const std::string text = bus.Tape()[0].substr(std::string("5Login:T:").size());
  auto login = fish::FromJson<fish::RevLogin>(std::string_view(text));
  ASSERT_TRUE(login);
  EXPECT_EQ(login->SeatID, "1");
  EXPECT_DOUBLE_EQ(login->Credit, 1000.0);
  ASSERT_TRUE(login->Pavilion && login->Pavilion->Betidlist);
  EXPECT_EQ(login->Pavilion->Betidlist->size(), 5u);

  // Shows that the send was logged at all; over an empty log the loop below would pass without
  // checking anything.
  EXPECT_TRUE(log.Contains(">>>> 5Login{"));
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find("SECRET-TOKEN"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("fish-session"), std::string::npos) << line.text;
  }
}

TEST_F(FishLoopbackTest, ARefusedCommandOpensItsBox) {
  testsupport::BusRecorder bus({"ShowMsg", "9GetCredit"});
  server_.refusals["9GetCredit"] = 404;
  ConnectOpen();
  socket_->GetCredit();
  ASSERT_TRUE(Until([&] { return bus.Tape().size() >= 2; }));
  // 9GetCredit is recorded too, so the exact match also shows that the refused command put no
  // answer on the bus.
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"ShowMsg:T:MessageBox_Error15", "ShowMsg:T:MessageBox_Error400"}));
}

TEST_F(FishLoopbackTest, AConnectionClosedByTheServerIsReportedAndDropped) {
  testsupport::BusRecorder bus({"ShowMsg", "OpenMask"});
  ConnectOpen();
  server_.Close();
  ASSERT_TRUE(Until([&] { return !socket_->HasConnection(); }));
  // The loss of an open connection is told as a lost game on the pop-up, not as a login elsewhere.
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"OpenMask:U:"}));
  engine::log::Capture log;
  socket_->GetCredit();
  EXPECT_EQ(log.Count(">>>>"), 0) << "after the close nothing is sent";
}

TEST_F(FishLoopbackTest, ADisconnectWeStartedIsNotReported) {
  testsupport::BusRecorder bus({"ShowMsg", "OpenMask"});
  ConnectOpen();
  socket_->Disconnect();
  // The result is not tested here; the next check reports the actual count if the wait runs out.
  Until([&] { return server_.LiveCount() == 0; });
  EXPECT_EQ(server_.LiveCount(), 0);
  EXPECT_TRUE(bus.Tape().empty());
}

class FishLoopbackTlsTest : public FishTest {
 protected:
  FishLoopbackTlsTest() {
    engine::WebSocket::SetCaFile(ca_.CaFile());
    socket_ = engine::GameObject::Create("ZolvSocket")->AddComponent<ZolvSocket>();
    app.Tick();
  }
  ~FishLoopbackTlsTest() override { engine::WebSocket::SetCaFile(""); }
  nettest::TestPki ca_;
  // Must stay below ca_: members are built in declaration order, and this initializer issues its
  // certificate from ca_.
  varemo::fishserver::FishServer server_{0, nettest::TestPki::ServerContext(ca_.Issue({"IP:127.0.0.1"}))};
  ZolvSocket* socket_;
};

TEST_F(FishLoopbackTlsTest, LoginOverWssWithACheckedCertificate) {
  // Without this a server on plain ws would let the test pass with no TLS involved.
  ASSERT_EQ(server_.Url().rfind("wss://", 0), 0u);
  testsupport::BusRecorder bus({"5Login"});
  bool open = false;
  socket_->Connect(server_.Url(), [&] { open = true; });
  ASSERT_TRUE(Until([&] { return open; }));
  socket_->Login(1);
  ASSERT_TRUE(Until([&] { return !bus.Tape().empty(); }));
  EXPECT_EQ(server_.Received().at(0).record.value("Roomtype", 0), 1);
}

}  // namespace
}  // namespace fishtest
