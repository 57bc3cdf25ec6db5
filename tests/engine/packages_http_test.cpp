// Content packages from an http:// store on loopback: a small server inside the test runs on
// the engine's own per-frame polled I/O context and sends each body a piece per frame, so the
// client sees its progress rise over frames with no thread and no sleep.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "tests/engine/packages_fixture.h"

#include "engine/net_io.h"
#include "engine/world.h"

namespace pkgtest {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Serves files by path; a body goes out `piece` bytes per frame.
class PacedServer {
 public:
  // Port 0 makes the system pick a free port, which Base() reads back from the acceptor, so test
  // runs side by side do not fight over one number.
  explicit PacedServer(std::size_t piece)
      : piece_(piece), acceptor_(engine::NetIO::Context(), tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    Accept();
    // The hook keeps its own copy of the shared flag and tests it before OnFrame() touches the
    // server.
    hook_ = engine::World::Current().ConnectHook(engine::Phase::Input, [this, alive = alive_] {
      if (*alive) OnFrame();
    });
  }
  // The flag drops before the sockets close. Closing cancels the pending accept and reads, and
  // their handlers run later with an error, perhaps after the server is gone; they must return
  // before using a member.
  ~PacedServer() {
    *alive_ = false;
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    for (auto& s : sessions_) s->socket.close(ignored);
  }

  // Replaces what the path gave before. A session copies its body when its request is read, so a
  // change here reaches only requests that come after it.
  void Serve(const std::string& path, std::string body, int status = 200) { routes_[path] = {status, std::move(body)}; }
  std::string Base(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + path;
  }
  const std::vector<std::string>& Requests() const { return requests_; }

 private:
  // One connection, which answers one request. An empty head means the request has not been read
  // yet, and OnFrame() skips the session until then.
  struct Session {
    explicit Session(asio::io_context& io) : socket(io) {}
    tcp::socket socket;
    asio::streambuf in;
    std::string head;
    std::string body;
    std::size_t sent = 0;
    bool headSent = false;
    bool writing = false;
    bool done = false;
  };

  // Keeps one accept pending: the handler queues the next one as its last step. An error or a dead
  // server returns before that and ends the chain.
  void Accept() {
    auto s = std::make_shared<Session>(engine::NetIO::Context());
    acceptor_.async_accept(s->socket, [this, s, alive = alive_](boost::system::error_code ec) {
      if (ec || !*alive) return;
      sessions_.push_back(s);
      asio::async_read_until(
          s->socket, s->in, "\r\n\r\n", [this, s, alive](boost::system::error_code ec2, std::size_t) {
            // This read can outlast the server just as the accept can, so it makes the same check
            // before it uses routes_ or requests_.
            if (ec2 || !*alive) return;
            std::istream request(&s->in);
            std::string method, target;
            request >> method >> target;
            // Recorded before the route lookup, so Requests() also counts targets that end in a
            // 404.
            requests_.push_back(target);
            auto it = routes_.find(target);
            const int status = it == routes_.end() ? 404 : it->second.first;
            s->body = it == routes_.end() ? std::string("no such file") : it->second.second;
            // The length is that of the body really sent, even where the catalogue lists another
            // size. Connection: close fits the single answer per session.
            s->head = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Not Found") +
                      "\r\nContent-Length: " + std::to_string(s->body.size()) + "\r\nConnection: close\r\n\r\n";
          });
      Accept();
    });
  }

  // One piece per session per frame.
  void OnFrame() {
    for (auto& s : sessions_) {
      // A session with a write in flight waits, because two overlapping async_write calls on one
      // socket could mix their bytes.
      if (s->done || s->writing || s->head.empty()) continue;
      std::string piece;
      if (!s->headSent) {
        piece = s->head;
        s->headSent = true;
      } else if (s->sent < s->body.size()) {
        // The last piece is cut to what is left: a 250-byte body at 100 per frame goes out as 100,
        // 100 and 50, after a frame that carried the head alone.
        piece = s->body.substr(s->sent, piece_);
        s->sent += piece.size();
      } else {
        boost::system::error_code ignored;
        // Reached only when no write is pending, so the client gets the whole body before the end
        // of the stream.
        s->socket.shutdown(tcp::socket::shutdown_send, ignored);
        s->done = true;
        continue;
      }
      // asio::buffer only points at the bytes. The handler's copy of data keeps them alive until
      // the write ends, and it uses the session alone, so it needs no check of the flag.
      auto data = std::make_shared<std::string>(std::move(piece));
      s->writing = true;
      asio::async_write(s->socket, asio::buffer(*data),
                        [s, data](boost::system::error_code, std::size_t) { s->writing = false; });
    }
  }

  std::size_t piece_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  tcp::acceptor acceptor_;
  engine::ScopedConnection hook_;
  std::map<std::string, std::pair<int, std::string>> routes_;
  std::vector<std::shared_ptr<Session>> sessions_;
  std::vector<std::string> requests_;
};

class PackageHttpTest : public PackagesTest {
 protected:
  // Package and catalogue entry come from the same bytes the server hands out, so size and digest
  // match unless a test changes a route. The filler makes the lobby package long enough to need
  // several pieces.
  void SetUp() override {
    server_ = std::make_unique<PacedServer>(100);
    common_ = AddPackage("common", {{"Data/common.json", "{\"level\": 1}"}});
    lobby_ = AddPackage("lobby", {{"Data/lobby.json", "{\"level\": 7}"}, {"Data/filler.txt", std::string(700, 'y')}},
                        {"common"});
    AddKey("Lobby", "Settings", "Data/lobby.json", "lobby");
    server_->Serve("/pkgs/common.pkg", common_);
    server_->Serve("/pkgs/lobby.pkg", lobby_);
  }
  // Runs before the fixture's members are destroyed, so the server lets go of its hook and sockets
  // while the application still exists.
  void TearDown() override { server_.reset(); }
  // Base() with the trailing slash is the store's address; the package's file name follows it, as
  // in the routes set above.
  ContentPackages& OpenHttp() { return Open(server_->Base("/pkgs/")); }

  std::unique_ptr<PacedServer> server_;
  std::string common_, lobby_;
};

TEST_F(PackageHttpTest, SizeAndDownloadWithProgressRisingFrameByFrameToOne) {
  auto& packages = OpenHttp();
  auto size = packages.GetDownloadSizeAsync({"Lobby"});
  ASSERT_TRUE(Finish(size));
  EXPECT_EQ(size->Result(), static_cast<std::int64_t>(common_.size() + lobby_.size()));

  auto dl = packages.DownloadDependenciesAsync({"Lobby"});
  std::vector<float> fractions;
  std::vector<float> bytes;
  // The frame limit turns a stalled transfer into a failed assertion instead of an endless loop.
  // Samples are taken after the tick, so the last one belongs to the frame that finished.
  for (int i = 0; i < 2000 && !dl->IsDone(); ++i) {
    app.Tick();
    fractions.push_back(dl->Progress());
    bytes.push_back(dl->GetDownloadStatus().Percent());
  }
  ASSERT_TRUE(dl->IsDone());
  ASSERT_TRUE(dl->Succeeded()) << dl->Error();
  // Equal neighbours count as sorted, so a frame in which no bytes arrived is allowed; only a fall
  // fails.
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  EXPECT_TRUE(std::is_sorted(bytes.begin(), bytes.end()));
  EXPECT_GT(std::set<float>(bytes.begin(), bytes.end()).size(), 4u) << "the body came in pieces over frames";
  EXPECT_EQ(fractions.back(), 1.f);
  EXPECT_EQ(ReadFile(cache_ / "lobby.pkg"), lobby_);
  EXPECT_EQ(ReadFile(cache_ / "common.pkg"), common_);

  auto load = packages.LoadAssetAsync("Lobby");
  ASSERT_TRUE(Finish(load));
  EXPECT_TRUE(load->Succeeded()) << "loads from the cache without asking the store";
  // One request for each of the two packages: asking for the size and loading from the cache added
  // none.
  EXPECT_EQ(server_->Requests().size(), 2u);
}

TEST_F(PackageHttpTest, ConcurrentDownloadsShareOneRequestPerPackage) {
  auto& packages = OpenHttp();
  auto first = packages.DownloadDependenciesAsync({"Lobby"});
  // Two frames let the first download get under way, so the second call meets a transfer already
  // started.
  app.Tick();
  app.Tick();
  auto second = packages.DownloadDependenciesAsync({"Lobby"});
  ASSERT_TRUE(Finish(first));
  ASSERT_TRUE(Finish(second));
  EXPECT_TRUE(first->Succeeded()) << first->Error();
  EXPECT_TRUE(second->Succeeded()) << second->Error();
  EXPECT_EQ(std::count(server_->Requests().begin(), server_->Requests().end(), "/pkgs/lobby.pkg"), 1);
}

TEST_F(PackageHttpTest, ServerFaultsFailAndLeaveTheCacheAlone) {
  struct Case {
    const char* name;
    std::string body;
    int status;
    const char* expect;
  };
  std::string tampered = lobby_;
  // Flipping one bit keeps the length, so the size still agrees with the catalogue and the digest
  // has to catch the change.
  tampered[10] ^= 0x01;
  const std::vector<Case> cases = {
      {"missing", "gone", 404, "answered 404"},
      {"digest", tampered, 200, "SHA-256"},
      {"too long", lobby_ + "tail", 200, "download of package \"lobby\" failed"},
  };
  // A good old copy of the package sits in the cache.
  WriteFile(cache_ / "lobby.pkg", "old good copy");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_->Serve("/pkgs/lobby.pkg", c.body, c.status);
    // Each case opens a new system on the same cache folder, so the old copy must survive all the
    // faults in turn.
    auto& packages = OpenHttp();
    auto dl = packages.DownloadDependenciesAsync({"Lobby"});
    ASSERT_TRUE(Finish(dl));
    EXPECT_FALSE(dl->Succeeded());
    EXPECT_NE(dl->Error().find(c.expect), std::string::npos) << dl->Error();
    // The old copy does not match the catalogue, which is why a download is tried at all, yet a
    // failed one must not remove or overwrite it.
    EXPECT_EQ(ReadFile(cache_ / "lobby.pkg"), "old good copy");
  }
}

}  // namespace
}  // namespace pkgtest
