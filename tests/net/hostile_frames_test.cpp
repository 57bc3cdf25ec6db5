// A hostile or broken lobby server: frames that break the WebSocket protocol (sent by a server
// that then answers nothing, not even the closing handshake), and connections that fail before
// they open. Each is reported at warning level with its reason, and a broken
// connection takes the close path at once instead of waiting for the heartbeat deadline.
#include "net_fixture.h"

namespace nettest {
namespace {

using Script = varemo::testserver::Script;

class HostileServer : public NetTest {
 protected:
  // The warning lines captured so far.
  std::vector<std::string> Warnings() const {
    std::vector<std::string> out;
    for (const engine::log::Line& line : logs_.Lines())
      if (line.level == engine::log::Level::Warning) out.push_back(line.text);
    return out;
  }
  bool WarningHas(const std::string& text) const {
    for (const std::string& line : Warnings())
      if (line.find("SOCKET ERROR:") != std::string::npos && line.find(text) != std::string::npos) return true;
    return false;
  }
};

struct HostileFrame {
  const char* name;
  const char* wireHex;  // as the server writes it, below the framing
  const char* reason;   // what the warning line says
};

TEST_F(HostileServer, ABrokenFrameIsReportedWithItsReasonAndClosesTheConnectionAtOnce) {
  const std::vector<HostileFrame> cases = {
      {"text frame with invalid UTF-8", "81 02 c3 28", "not valid utf8"},
      {"reserved data opcode", "83 00", "illegal opcode"},
      {"reserved control opcode", "8b 00", "illegal opcode"},
      {"header announcing 2^62 bytes", "82 7f 40 00 00 00 00 00 00 00", "exceeded the locally configured limit"},
  };
  for (const HostileFrame& c : cases) {
    SCOPED_TRACE(c.name);
    Script script = Script::Default();
    std::string error;
    const std::optional<Script> scripted = Script::FromJson(
        std::string(R"({"lobby": {"pushes": [{"afterMs": 500, "hang": true, "wireHex": ")") + c.wireHex + R"("}]}})",
        &error);
    ASSERT_TRUE(scripted) << error;
    script.lobby.pushes = scripted->lobby.pushes;
    StartServer(script);
    MakeSocket();
    ASSERT_TRUE(OpenLobby());
    Settle();
    logs_.Clear();
    const int closesBefore = closes_;

    app_->Tick(0.5);  // the server sends the frame
    Settle();
    for (int frame = 0; frame < 2 && closes_ == closesBefore; ++frame) {
      app_->Tick(1.0 / 60);
      Settle();
    }
    EXPECT_EQ(closes_, closesBefore + 1) << "the close path was not taken within two frames";
    EXPECT_TRUE(logs_.Contains("→ → → ClientSocket CLOSE"));
    EXPECT_TRUE(WarningHas(c.reason)) << "no warning line with the reason \"" << c.reason << "\"";
    EXPECT_TRUE(socket_->LobbySocket() == nullptr || !socket_->LobbySocket()->IsOpen());
    for (const std::string& line : Warnings()) {
      EXPECT_EQ(line.find("127.0.0.1"), std::string::npos) << line;
      EXPECT_EQ(line.find(net::PercentEncode(kToken)), std::string::npos) << line;
    }
    server_.reset();
    engine::Destroy(&socket_->gameObject());
    app_->Tick(0);
  }
}

TEST_F(HostileServer, AConnectionThatCannotOpenSaysWhyAtWarningLevel) {
  // Nothing listens on the port once the server is gone.
  StartServer();
  const std::string url = server_->LobbyUrlTemplate();
  server_.reset();
  MakeSocket();
  socket_->SetUrl(url);
  socket_->ConnectToLobbySocket();
  ASSERT_TRUE(Pump([&] { return logs_.Contains("SOCKET ERROR:"); }));
  EXPECT_TRUE(WarningHas("Connection refused")) << "the warning line carries the reason";
  for (const std::string& line : Warnings()) EXPECT_EQ(line.find("127.0.0.1"), std::string::npos) << line;
}

}  // namespace
}  // namespace nettest
