// Frames per second that the client receives on loopback and dispatches through ClientSocket to
// the socket helpers. The local test server runs in the same process, on the same io_context,
// and pushes bursts of prepared frames; the client takes them through the per-frame poll as the
// game does, parses each envelope, logs nothing (logging switched off, as in a release build)
// and hands each frame to all twelve helpers, one of which reads the payload and calls back.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/net_io.h"
#include "framework/account/player_account_data.h"
#include "framework/utility/seam.h"
#include "net/client_socket.h"
#include "net/net_types.h"
#include "net/seams.h"
#include "net/socket_helper_collector.h"
#include "proto/envelope.h"
#include "push.pb.h"
#include "shop.pb.h"
#include "tools/lobby_server/test_server.h"

namespace {

using varemo::testserver::Endpoint;
using varemo::testserver::TestServer;

constexpr int kBurst = 1000;

// A client with every helper and an open lobby connection to a quiet local server.
struct Session {
  engine::ManualClock clock;
  engine::Application app{&clock};
  std::unique_ptr<TestServer> server;
  net::ClientSocket* socket = nullptr;
  net::SocketHelperCollector* collector = nullptr;
  bool ok = false;

  Session() {
    RegisterNetTypes();
    Zolv::Varemo::DataStructure::PlayerAccountData::OnGetAccountDataFromSDK("bench-token", 1, "bench", "TW", "1.2.3.4");
    varemo::testserver::Script script = varemo::testserver::Script::Default();
    script.lobby.heartbeatSeconds = 0;
    server = std::make_unique<TestServer>(TestServer::Options{}, script);
    engine::GameObject* object = engine::GameObject::Create("ClientSocket");
    socket = object->AddComponent<net::ClientSocket>();
    socket->SetUrl(server->LobbyUrlTemplate());
    net::ClientSocket::SetInstance(socket);
    socket->Init();
    collector = net::SocketHelperCollector::CreateWithAllHelpers();
    app.Tick(0);
    bool opened = false;
    socket->ConnectToLobbySocket(net::SocketEventCallback::From([&opened] { opened = true; }));
    ok = engine::NetIO::PollUntil([&opened] { return opened; });
    engine::log::SetEnabled(false);
  }
  ~Session() {
    engine::log::SetEnabled(true);
    seam::Set<net::LobbyNotices>(nullptr);
    net::ClientSocket::Instance = nullptr;
  }
};

// Pushes bursts of `frame` and waits until `received` has counted each one.
void RunBursts(benchmark::State& state, Session& s, const std::string& frame, const int64_t& received) {
  for (auto _ : state) {
    const int64_t target = received + kBurst;
    for (int i = 0; i < kBurst; ++i) s.server->PushRaw(Endpoint::Lobby, frame);
    while (received < target) engine::NetIO::Poll();
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kBurst), benchmark::Counter::kIsRate);
}

void BM_MarqueePushDispatched(benchmark::State& state) {
  Session s;
  if (!s.ok) {
    state.SkipWithError("the local server did not open");
    return;
  }
  // Counts the marquee lines that reach the lobby.
  struct CountingLobby final : net::LobbyNotices {
    int64_t& received;
    explicit CountingLobby(int64_t& counter) : received(counter) {}
    void AddMarqueeMessage(const lbyproto::MarqueeMsg&) override { ++received; }
    void AddLvlUpNotify(const lbyproto::VipLvlUp&) override {}
  };
  int64_t received = 0;
  CountingLobby lobby(received);
  seam::Set<net::LobbyNotices>(&lobby);
  lbyproto::MarqueeMsgList list;
  list.add_marquees()->set_msg("Jackpot on the dragon machine!");
  RunBursts(state, s, proto::EncodeFrame(11, 1, list), received);
}
BENCHMARK(BM_MarqueePushDispatched)->Unit(benchmark::kMillisecond);

void BM_ShopListReplyDispatched(benchmark::State& state) {
  Session s;
  if (!s.ok) {
    state.SkipWithError("the local server did not open");
    return;
  }
  int64_t received = 0;
  s.collector->ShopHelper->Send_DataRequest(
      0, net::ShopSocketHelper::ShopListCallback::From([&received](const lbyproto::ShopList&) { ++received; }));
  engine::NetIO::PollUntil([&received] { return received == 1; });
  lbyproto::ShopList list;
  for (int i = 0; i < 8; ++i) {
    lbyproto::ShopItem* item = list.add_list();
    item->set_buyid("item" + std::to_string(i));
    item->set_itemname("Coins x" + std::to_string((i + 1) * 1000));
    item->set_price(std::to_string(i + 1) + ".99");
  }
  RunBursts(state, s, proto::EncodeFrame(7, 0, list), received);
}
BENCHMARK(BM_ShopListReplyDispatched)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
