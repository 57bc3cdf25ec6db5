// The fish connection: answers relayed to the bus (at once, or held while a scene loads and then
// delivered in arrival order, or dropped after the bound), failing results and their boxes,
// secrets kept out of the log, and sends that never claim to be sent when nothing went out.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/object.h"
#include "fish/net/fish_protocol.h"
#include "fish/net/zolv_socket.h"
#include "fish_fixture.h"

namespace fishtest {
namespace {

// Feeds raw JSON frames to one ZolvSocket through Receive and reads the outcome from the recorded
// bus events and the captured log. The constructor's tick must come first, because the component
// becomes the instance in Start. LoadingControl::IsDone is shared static state that decides
// whether an answer is relayed inside Receive or held, and held answers come out only during later
// ticks. The sending tests run without an open connection, so they check what is refused and what
// stays unlogged.
class ZolvSocketTest : public FishTest {
 protected:
  ZolvSocketTest() {
    auto* obj = engine::GameObject::Create("ZolvSocket");
    socket_ = obj->AddComponent<ZolvSocket>();
    app.Tick();  // Start registers the instance
  }
  ZolvSocket* socket_;
};

TEST_F(ZolvSocketTest, TheFirstStartedComponentIsTheInstance) {
  EXPECT_EQ(ZolvSocket::Instance(), socket_);
  auto* second = engine::GameObject::Create("Second")->AddComponent<ZolvSocket>();
  // The second component has to run its Start before the check below means anything; until then it
  // has had no chance to take over the instance.
  app.Tick();
  EXPECT_EQ(ZolvSocket::Instance(), socket_) << "a second component does not replace a live one";
  (void)second;
  // Clears the instance within the call itself: no tick follows before the check.
  ZolvSocket::LobbyDestroy();
  EXPECT_EQ(ZolvSocket::Instance(), nullptr);
}

TEST_F(ZolvSocketTest, AnAnswerGoesToTheBusUnderItsCommandWord) {
  // ShowMsg is recorded as well, so a box opened for a successful answer would show up as an extra
  // entry on the tape.
  testsupport::BusRecorder bus({"3Bet", "ShowMsg"});
  socket_->Receive(R"({"CMDType":"3Bet","Data":{"SeatID":1,"BulletID":"b7","Credit":99.5},"Result":0})");
  // Only the Data object travels, without CMDType or Result, and its keys come out in alphabetical
  // order: SeatID was sent first and arrives last. Comparisons against the tape have to be written
  // in that order.
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{R"(3Bet:T:{"BulletID":"b7","Credit":99.5,"SeatID":1})"}));
}

TEST_F(ZolvSocketTest, AFailingHitResetsTheFireModesThenOpensItsBox) {
  testsupport::BusRecorder bus({"3Hit", "ShowMsg", "Auto_Active", "AFK_Active", "Lock_Active", "Trigger_NormalShot",
                                "SetAutoFire", "SetAFKFire", "SetLockFire"});
  engine::log::Capture log;
  socket_->Receive(R"({"CMDType":"3Hit","Data":{"Result":7},"Result":1})");
  // The outer Result of 1 marks the failure, while the inner 7 picks the box and the logged code.
  // All seven resets come before the box, and the 3Hit itself is missing from the tape although it
  // is recorded, so a failing answer is not relayed.
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{
                            "Auto_Active:U:", "AFK_Active:U:", "Lock_Active:U:", "Trigger_NormalShot:T:",
                            "SetAutoFire:U:", "SetAFKFire:U:", "SetLockFire:U:", "ShowMsg:T:MessageBox_Error7"}));
  EXPECT_TRUE(log.Contains(">>> ErrorResultCode：7"));

  bus.Clear();
  // With an inner 0 there is no code to name a box, so the general Error15 opens. The outer 3 does
  // not appear in its name.
  socket_->Receive(R"({"CMDType":"3Hit","Data":{"Result":0},"Result":3})");
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"ShowMsg:T:MessageBox_Error15"})) << "no resets for inner 0";

  bus.Clear();
  // This frame carries failing results too, yet opens no box: the empty command word is enough to
  // have it ignored.
  socket_->Receive(R"({"CMDType":"","Data":{"Result":9},"Result":4})");
  socket_->Receive("not json at all");
  EXPECT_TRUE(bus.Tape().empty()) << "an empty command word is ignored, a broken frame dropped";
}

TEST_F(ZolvSocketTest, AnswersHeldByASceneLoadArriveAfterItInArrivalOrder) {
  testsupport::BusRecorder bus({"3Bet", "3Hit", "9GetCredit"});
  LoadingControl::IsDone = false;
  socket_->Receive(R"({"CMDType":"3Hit","Data":{"n":1},"Result":0})");
  // The half second puts the first answer's once-a-second check out of step with the two that
  // follow, so arrival order has to hold even when the checks fall due at different times.
  TickSeconds(0.5);
  socket_->Receive(R"({"CMDType":"3Bet","Data":{"n":2},"Result":0})");
  socket_->Receive(R"({"CMDType":"9GetCredit","Data":{"n":3},"Result":0})");
  TickSeconds(3);
  EXPECT_TRUE(bus.Tape().empty());
  // The count shows that the empty tape means held answers, not lost ones.
  EXPECT_EQ(socket_->HeldAnswers(), 3u);

  LoadingControl::IsDone = true;
  TickSeconds(1.1);  // every held answer is checked once a second
  EXPECT_EQ(bus.Tape(),
            (std::vector<std::string>{R"(3Hit:T:{"n":1})", R"(3Bet:T:{"n":2})", R"(9GetCredit:T:{"n":3})"}));
  // Sent before any further tick, so the next check passes only if Receive relays the answer
  // itself.
  socket_->Receive(R"({"CMDType":"3Hit","Data":{"n":4},"Result":0})");
  EXPECT_EQ(bus.Tape().back(), R"(3Hit:T:{"n":4})") << "with nothing held an answer goes at once";
  TickSeconds(0.1);
  EXPECT_EQ(socket_->HeldAnswers(), 0u);
}

TEST_F(ZolvSocketTest, AnswersWaitForASlowSceneChangeWithoutATimeLimit) {
  testsupport::BusRecorder bus({"3Hit", "ShowMsg"});
  LoadingControl::IsDone = false;
  socket_->Receive(R"({"CMDType":"3Hit","Data":{"n":1},"Result":0})");
  TickSeconds(300);  // a slow package download
  EXPECT_TRUE(bus.Tape().empty());
  EXPECT_EQ(socket_->HeldAnswers(), 1u) << "a kill answer is kept, however long the load takes";
  LoadingControl::IsDone = true;
  // Slightly more than the one-second check interval, so one check is certain to fall after the
  // load has ended.
  TickSeconds(1.1);
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{R"(3Hit:T:{"n":1})"}));
  EXPECT_EQ(socket_->HeldAnswers(), 0u);
}

TEST_F(ZolvSocketTest, ReceivedSecretsStayOutOfTheLog) {
  engine::log::Capture log;
  // The token appears twice, as a field of its own and inside the query string of an address in a
  // list. Masking by field name alone would leave the second one readable.
  socket_->Receive(
      R"({"CMDType":"7Session","Data":{"Session":"S-123","Token":"T-456","Secret":"Q","GameAdress":["wss://h/x?a=1&token=T-456&b=2"]},"Result":0})");
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find("S-123"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("T-456"), std::string::npos) << line.text;
  }
  // Proves that the frame was logged at all; with an empty log the loop above would pass without
  // checking anything.
  EXPECT_TRUE(log.Contains(">>>> "));
}

TEST_F(ZolvSocketTest, WithoutAnOpenConnectionNothingIsLoggedAsSent) {
  engine::log::Capture log;
  socket_->GetCredit();
  socket_->Bet(R"({"SeatID":1})");
  EXPECT_EQ(log.Count(">>>>"), 0) << "no connection: nothing sent, nothing logged";
  // The return value tells the caller that the frame did not go out.
  EXPECT_FALSE(socket_->SendFrame("3Bet", "{}"));
}

TEST_F(ZolvSocketTest, AConnectionThatFailsToOpenIsReported) {
  testsupport::BusRecorder bus({"ShowMsg", "OpenMask"});
  engine::log::Capture log;
  bool opened = false;
  // A loopback address with a port where no server is expected, so the attempt fails without
  // leaving the machine. The query carries a secret to be looked for in the log afterwards.
  socket_->Connect("ws://127.0.0.1:1/fish?token=SECRET", [&] { opened = true; });
  // Called while the connection is still being opened, before any failure has been delivered.
  socket_->Login(3);
  EXPECT_EQ(log.Count(">>>>"), 0) << "a frame not handed to an open connection is not logged as sent";
  // The failure needs both network polling and app ticks to reach the bus, so the loop alternates
  // them. It stops at the first recorded event, and the 400 rounds keep a missing report from
  // hanging the test.
  for (int i = 0; i < 400 && bus.Tape().empty(); ++i) {
    app.Tick();
    engine::NetIO::PollUntil([&] { return !bus.Tape().empty(); }, 5);
  }
  EXPECT_FALSE(opened);
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"ShowMsg:T:MessageBox_Error15", "OpenMask:U:"}));
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("SECRET"), std::string::npos) << line.text;
}

}  // namespace
}  // namespace fishtest
