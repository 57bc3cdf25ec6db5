// The room lobby's input mask while the fish connection is being made: drawn over the halls and
// taking their taps until the server answers the connection, then gone, so a hall pick reaches
// the lobby. A door in front of the local fish server holds the connection's handshake until
// the test lets it through.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "engine/object.h"
#include "engine/ui/event_system.h"
#include "support/bus_recorder.h"
#include "table_fixture.h"

namespace fishtest {
namespace {

/// A TCP door on 127.0.0.1: a connection waits in its backlog, unanswered, until Open() pumps it
/// through to the target port both ways.
class HeldDoor {
 public:
  explicit HeldDoor(unsigned short target) : target_(target) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    socklen_t n = sizeof a;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 4) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
      return;
    port_ = ntohs(a.sin_port);
  }
  ~HeldDoor() {
    stop_ = true;
    if (pump_.joinable()) pump_.join();
    ::close(listen_);
  }
  unsigned short Port() const { return port_; }
  void Open() {
    pump_ = std::thread([this] { Pump(); });
  }
  /// Takes the waiting connection and closes it unanswered.
  void Refuse() {
    const int in = ::accept(listen_, nullptr, nullptr);
    if (in >= 0) ::close(in);
  }

 private:
  static sockaddr_in Loopback(unsigned short port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
  }
  void Pump() {
    const int in = ::accept(listen_, nullptr, nullptr);
    const int out = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to = Loopback(target_);
    if (in >= 0 && ::connect(out, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
      pollfd fds[2] = {{in, POLLIN, 0}, {out, POLLIN, 0}};
      char buf[8192];
      bool open = true;
      while (open && !stop_) {
        if (::poll(fds, 2, 20) <= 0) continue;
        for (int i = 0; i < 2 && open; ++i) {
          if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
          const ssize_t k = ::read(fds[i].fd, buf, sizeof buf);
          open = k > 0 && ::write(fds[1 - i].fd, buf, static_cast<size_t>(k)) == k;
        }
      }
    }
    if (in >= 0) ::close(in);
    ::close(out);
  }

  int listen_ = -1;
  unsigned short port_ = 0, target_ = 0;
  std::atomic<bool> stop_{false};
  std::thread pump_;
};

class FishInputMaskTest : public TableTest {
 protected:
  /// Online, with the game address naming the door in front of the fish server; enters the room
  /// lobby and returns the mask's blocker.
  engine::GameObject* EnterBehindTheDoor() {
    fish_ = std::make_unique<varemo::fishserver::FishServer>();
    const std::string url = fish_->Url();  // ws://127.0.0.1:<port>/fish
    door_ = std::make_unique<HeldDoor>(static_cast<unsigned short>(std::stoi(url.substr(url.rfind(':') + 1))));
    if (door_->Port() == 0) return nullptr;
    varemo::testserver::Script script = varemo::testserver::Script::Default();
    auto reply = std::make_shared<lbyproto::GameUrlResp>();
    reply->set_gameurl("ws://127.0.0.1:" + std::to_string(door_->Port()) +
                       "/fish?gameId=1001012010&fun=true&token=tok&wallet_mechanism=seamless");
    script.replies.push_back(varemo::testserver::ReplyRule{12, 0, {varemo::testserver::ScriptedFrame{12, 0, reply}}});
    GoOnline(std::move(script));
    BootToLobby();
    fish::EnterFishGame();
    if (!RunUntil([] { return engine::FindObjectOfType<LobbyLogic>() != nullptr; }, 10)) return nullptr;
    engine::GameObject* mask = engine::Find("InputMask");
    return mask ? &mask->transform().Find("Blocker")->gameObject() : nullptr;
  }
  std::unique_ptr<HeldDoor> door_;
};

TEST_F(FishInputMaskTest, TheMaskCoversTheHallsUntilTheConnectionIsAnsweredThenTheHallsTakeTaps) {
  engine::GameObject* blocker = EnterBehindTheDoor();
  ASSERT_NE(blocker, nullptr) << "the room lobby places the mask";
  HeldDoor& door = *door_;

  // The connection is being made: the mask is drawn over the halls and a tap on one reaches nothing.
  ASSERT_TRUE(RunUntil([&] { return blocker->ActiveInHierarchy(); }, 5)) << "the mask is up while connecting";
  auto hall = engine::ui::PointerInput::ScreenPointOf("RoomLobby/Halls/Hall2");
  ASSERT_TRUE(hall.has_value());
  EXPECT_EQ(engine::ui::EventSystem::current()->RaycastTop(*hall), blocker);
  testsupport::BusRecorder bus({"SelectRoom"});
  engine::ui::PointerInput::ClickOn("RoomLobby/Halls/Hall2");
  RunFor(0.3);
  EXPECT_EQ(bus.Count("SelectRoom"), 0) << "the tap behind the mask picked a hall";

  // The server answers: the mask goes and the hall takes the tap.
  door.Open();
  ASSERT_TRUE(RunUntil([] { return ZolvSocket::Instance() != nullptr && ZolvSocket::Instance()->IsOpen(); }, 10));
  ASSERT_TRUE(RunUntil([&] { return !blocker->ActiveInHierarchy(); }, 3)) << "the open connection took it down";
  engine::ui::PointerInput::ClickOn("RoomLobby/Halls/Hall2");
  ASSERT_TRUE(RunUntil([&] { return bus.Count("SelectRoom") == 1; }, 2)) << "a hall takes the tap again";
  EXPECT_EQ(bus.Texts("SelectRoom")[0], "2");
}

TEST_F(FishInputMaskTest, AConnectionClosedUnansweredTakesTheMaskDownUnderItsBox) {
  engine::GameObject* blocker = EnterBehindTheDoor();
  ASSERT_NE(blocker, nullptr);
  ASSERT_TRUE(RunUntil([&] { return blocker->ActiveInHierarchy(); }, 5));
  door_->Refuse();
  ASSERT_TRUE(RunUntil([&] { return !blocker->ActiveInHierarchy(); }, 10)) << "the mask stayed over the lobby";
  engine::GameObject* box = engine::Find("DialogCanvas/SceneBoxes/MessageBox_Error15/Panel");
  ASSERT_NE(box, nullptr) << "the refusal's box is shown";
  EXPECT_TRUE(box->ActiveInHierarchy());
}

}  // namespace
}  // namespace fishtest
