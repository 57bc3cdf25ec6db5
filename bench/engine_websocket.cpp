// Messages per second that the WebSocket client receives on loopback. A server in the same
// process, on the same io_context, answers each "burst" request with a burst of binary
// messages; the client takes them through the per-frame poll (NetIO::Poll) as the game does.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/net_io.h"
#include "engine/websocket.h"
#include "tests/engine/net_test_server.h"

namespace {

constexpr int kBurst = 1000;

void BM_WebSocketReceive(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  nettest::WsServer::Options o;
  o.onMessage = [size](nettest::WsServer::Peer& peer, const nettest::WsMessage&) {
    for (int i = 0; i < kBurst; ++i) peer.Send(false, std::string(size, 'm'));
  };
  nettest::WsServer server(o);
  engine::WebSocket ws;
  std::int64_t received = 0;
  ws.AddOnBinary([&](std::span<const std::uint8_t>) { ++received; });
  ws.Connect(server.Url());
  if (!engine::NetIO::PollUntil([&] { return ws.IsOpen(); })) {
    state.SkipWithError("the loopback server did not open");
    return;
  }
  for (auto _ : state) {
    const std::int64_t target = received + kBurst;
    ws.SendText("burst");
    while (received < target) engine::NetIO::Poll();
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
  state.SetBytesProcessed(state.iterations() * kBurst * static_cast<std::int64_t>(size));
  ws.Close();
  engine::NetIO::PollUntil([&] { return ws.State() == engine::WebSocketState::Closed; });
}

}  // namespace

BENCHMARK(BM_WebSocketReceive)->Arg(16)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
