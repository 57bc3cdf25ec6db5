// The client's own receive path without a network: a mixed stream of lobby and slot frames handed
// as envelope bytes to ClientSocket's receive operation, decoded once and delivered to all twelve
// socket helpers of the client, one of which calls back with the decoded message. Against it, a
// bare parse of the same bytes: the envelope, then the payload into its known class, once into
// fresh messages and once into messages reused from frame to frame (as the client reuses its own).
// Logging is off, as in a release build.
// Target: the receive path within 1.2 times the bare parse into reused messages.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "framework/utility/seam.h"
#include "heartbeat.pb.h"
#include "lbyproto.pb.h"
#include "message.pb.h"
#include "net/client_socket.h"
#include "net/net_types.h"
#include "net/seams.h"
#include "net/socket_helper_collector.h"
#include "player.pb.h"
#include "proto/envelope.h"
#include "push.pb.h"
#include "rank.pb.h"
#include "sample_records.h"
#include "shop.pb.h"
#include "slotgameproto.pb.h"

namespace {

using ParseFn = bool (*)(std::string_view);

// The bare parse of one frame: a fresh Head, then a fresh T from its payload bytes.
template <class T>
bool BareParse(std::string_view frame) {
  lbyproto::Head head;
  if (!head.ParseFromArray(frame.data(), static_cast<int>(frame.size()))) return false;
  T payload;
  const std::string& value = head.msg().value();
  return payload.ParseFromArray(value.data(), static_cast<int>(value.size()));
}

// The same parse into one Head and one T per message class kept from frame to frame, as the
// client keeps its own decoded messages: the baseline the receive path is held against.
template <class T>
bool BareParseReused(std::string_view frame) {
  static lbyproto::Head head;
  static T payload;
  if (!head.ParseFromArray(frame.data(), static_cast<int>(frame.size()))) return false;
  const std::string& value = head.msg().value();
  return payload.ParseFromArray(value.data(), static_cast<int>(value.size()));
}

struct Stream {
  std::vector<std::string> frames;
  std::vector<ParseFn> parsers;
  std::vector<ParseFn> reusingParsers;
};

template <class T>
void Add(Stream& s, uint32_t mainId, uint32_t subId, const T& payload) {
  s.frames.push_back(proto::EncodeFrame(mainId, subId, payload));
  s.parsers.push_back(&BareParse<T>);
  s.reusingParsers.push_back(&BareParseReused<T>);
}

using bench_sample::MakePlayer;

// Frames the client receives in a lobby and slot session, each read by ClientSocket or a helper.
const Stream& MixedStream() {
  static const Stream stream = [] {
    Stream s;
    lbyproto::Pong pong;
    pong.set_pong("pong");
    Add(s, lbyproto::MAIN_PING, 0, pong);

    lbyproto::ShopList shop;
    shop.set_shopfreecoin(5000);
    shop.set_freecoinnextsecs(3600);
    for (int i = 0; i < 6; ++i) {
      auto* item = shop.add_list();
      item->set_buyid("com.varemo.coins." + std::to_string(i));
      item->set_sortid(i);
      item->set_itemname("Coins " + std::to_string(i));
      item->set_price(std::to_string(i * 5 + 0.99));
      item->set_value(R"([{"type":"GCN","amount":"100000"},{"type":"SCN","amount":"50"}])");
      item->set_ishot(i == 2);
    }
    Add(s, lbyproto::MAIN_SHOP, lbyproto::SHOP_LIST, shop);

    lbyproto::GetMessageRsp mail;
    mail.set_total(3);
    for (int i = 0; i < 3; ++i) {
      auto* m = mail.add_list();
      *m->mutable_from() = MakePlayer(i);
      *m->mutable_to() = MakePlayer(i + 10);
      m->set_kind(lbyproto::FriendGift);
      m->set_id(9000 + i);
      m->set_createdat(1767225600 + i);
    }
    Add(s, lbyproto::MAIL_MSG, lbyproto::GET_MESSAGE_LIST, mail);

    lbyproto::PlayerOtherRes other;
    other.set_accountid("5550007");
    other.set_nickname("Lucky Lin");
    other.set_avatar("icon_C");
    other.set_goldcoin(123456.78);
    other.set_silvercoin(9876.5);
    other.set_viplvl("VIP5");
    other.set_vipexp(45000);
    other.set_introduce("Spinning every night");
    other.set_isfrd(1);
    Add(s, lbyproto::MAIN_PLAYER, lbyproto::PLAYER_OTHER, other);

    lbyproto::MarqueeMsgList marquee;
    for (int i = 0; i < 3; ++i) {
      auto* line = marquee.add_marquees();
      line->set_msg("Player " + std::to_string(i) + " won 1,000,000 coins in Dragon Fortune!");
      line->set_rate(30);
    }
    Add(s, lbyproto::MAIN_PUSH, lbyproto::MARQUEE_MSG, marquee);

    slotgameproto::CSBetLevelRes level;
    level.set_errcode(0);
    Add(s, lbyproto::GAME_MSG, slotgameproto::SUB_Bet_Select, level);
    return s;
  }();
  return stream;
}

// The client's connection object and every helper, online with no connection opened, with a
// callback waiting on each reply kind of the stream.
struct Client {
  engine::ManualClock clock;
  engine::Application app{&clock};
  net::ClientSocket* socket = nullptr;
  net::SocketHelperCollector* helpers = nullptr;
  int64_t calls = 0;
  // Counts the marquee lines that reach the lobby.
  struct CountingLobby final : net::LobbyNotices {
    int64_t& received;
    explicit CountingLobby(int64_t& counter) : received(counter) {}
    void AddMarqueeMessage(const lbyproto::MarqueeMsg&) override { ++received; }
    void AddLvlUpNotify(const lbyproto::VipLvlUp&) override {}
  } lobby{calls};

  Client() {
    RegisterNetTypes();
    engine::GameObject* object = engine::GameObject::Create("ClientSocket");
    socket = object->AddComponent<net::ClientSocket>();
    net::ClientSocket::SetInstance(socket);
    engine::log::SetEnabled(false);
    socket->Init();
    helpers = net::SocketHelperCollector::CreateWithAllHelpers();
    app.Tick(0);
    seam::Set<net::LobbyNotices>(&lobby);
    // Requests made once, so each reply kind has its callback (no connection: they go nowhere).
    engine::log::Capture quiet;  // the "no connection" lines of these requests
    helpers->ShopHelper->Send_DataRequest(
        0, net::ShopSocketHelper::ShopListCallback::From([this](const lbyproto::ShopList&) { ++calls; }));
    helpers->MailboxHelper->Send_GetCollectList(
        net::MailboxSocketHelper::GetMessageCallback::From([this](const lbyproto::GetMessageRsp&) { ++calls; }));
    helpers->PlayerInfoHelper->Send_GetOtherPlayerInfo(
        "5550007",
        net::PlayerSocketHelper::PlayerOtherCallback::From([this](const lbyproto::PlayerOtherRes&) { ++calls; }));
    helpers->SlotHelper->Send_SelectGameLevel(1, net::SlotSocketHelper::SelectedCallback::From([this] { ++calls; }));
  }
  ~Client() {
    engine::log::SetEnabled(true);
    seam::Set<net::LobbyNotices>(nullptr);
    net::ClientSocket::Instance = nullptr;
  }

  void Receive(const std::string& frame) {
    socket->OnBinaryReceived(nullptr, {reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()});
  }
};

void BM_ClientReceivePath(benchmark::State& state) {
  const Stream& s = MixedStream();
  Client client;
  for (auto _ : state) {
    for (const std::string& frame : s.frames) client.Receive(frame);
  }
  benchmark::DoNotOptimize(client.calls);
  // Every frame but the pong ends in a callback (the marquee in one per line).
  const int64_t perRound = static_cast<int64_t>(s.frames.size()) - 1 + 2;
  if (client.calls != perRound * static_cast<int64_t>(state.iterations())) state.SkipWithError("a callback was missed");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.frames.size()));
}
BENCHMARK(BM_ClientReceivePath);

// The baseline: each frame parsed bare, envelope and payload, into fresh objects.
void BM_BareParse(benchmark::State& state) {
  const Stream& s = MixedStream();
  for (auto _ : state) {
    for (size_t i = 0; i < s.frames.size(); ++i) benchmark::DoNotOptimize(s.parsers[i](s.frames[i]));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.frames.size()));
}
BENCHMARK(BM_BareParse);

// The baseline: each frame parsed bare into messages reused from frame to frame.
void BM_BareParseReused(benchmark::State& state) {
  const Stream& s = MixedStream();
  for (auto _ : state) {
    for (size_t i = 0; i < s.frames.size(); ++i) benchmark::DoNotOptimize(s.reusingParsers[i](s.frames[i]));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.frames.size()));
}
BENCHMARK(BM_BareParseReused);

}  // namespace

BENCHMARK_MAIN();
