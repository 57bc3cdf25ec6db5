// Frame decoding: a mixed stream of lobby and slot frames decoded and routed by the frame
// decoder, against plain protobuf parses of the same payloads into their known classes.
// Target: decode and route within 1.2 times the plain payload parse.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "heartbeat.pb.h"
#include "lbyproto.pb.h"
#include "message.pb.h"
#include "player.pb.h"
#include "proto/envelope.h"
#include "proto/frame_decoder.h"
#include "push.pb.h"
#include "rank.pb.h"
#include "sample_records.h"
#include "shop.pb.h"
#include "slotgameproto.pb.h"

namespace {

using ParseFn = bool (*)(std::string_view);

// Its address converts to ParseFn for any message class T, so parsers of different classes can
// share one vector. The result is the parse's own success flag.
template <class T>
bool ParseAs(std::string_view bytes) {
  // Built and destroyed inside the call, so the baselines pay for a fresh message on each payload.
  T message;
  return message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
}

// Three parallel vectors: index i refers to the same message in each of them, and the benchmarks
// that walk by index depend on that.
struct Stream {
  std::vector<std::string> frames;    // whole frames as they arrive
  std::vector<std::string> payloads;  // the payload bytes of each frame
  std::vector<ParseFn> parsers;       // the payload's class, known at compile time
};

// Appends one entry to each vector, which keeps the indexes aligned. T is deduced from the payload
// and picks the matching ParseAs; the two ids are not checked against T, so a new call has to pair
// them correctly.
template <class T>
void Add(Stream& s, uint32_t mainId, uint32_t subId, const T& payload) {
  s.frames.push_back(proto::EncodeFrame(mainId, subId, payload));
  s.payloads.push_back(proto::ProtoSerialize(payload));
  s.parsers.push_back(&ParseAs<T>);
}

using bench_sample::MakePlayer;

// The static is built on the first call and then shared. Each benchmark takes its reference before
// its timing loop, so building and serializing the messages is not measured.
const Stream& MixedStream() {
  static const Stream stream = [] {
    Stream s;
    lbyproto::Pong pong;
    pong.set_pong("pong");
    Add(s, 24, 0, pong);

    slotgameproto::SCPlayerBetRes spin;
    spin.set_balance("10234.50");
    spin.set_gamemul(2.5);
    spin.set_roundid("R-20260101-000123");
    spin.set_winmoney("125.00");
    spin.set_processflag(3);
    // Fifteen cells: 0 to 10, then 0 to 3 again.
    for (int i = 0; i < 15; ++i) spin.add_panel(i % 11);
    for (int i = 0; i < 15; ++i) spin.add_logos(i * 0.5);
    for (int i = 0; i < 6; ++i) spin.add_gametimes(i);
    // Group g holds the five symbols from g * 5, so the groups are 0-4, 5-9 and 10-14.
    for (int g = 0; g < 3; ++g) {
      auto* w = spin.add_aggregatefields();
      for (int i = 0; i < 5; ++i) w->add_symbol(g * 5 + i);
    }
    Add(s, 3, 0, spin);

    lbyproto::PlayerMeRes me;
    me.set_accountid("5550001");
    me.set_nickname("Lucky Lin");
    me.set_avatar("icon_C");
    me.set_goldcoin(123456.78);
    me.set_silvercoin(9876.5);
    me.set_viplvl("VIP5");
    me.set_vipexp(45000);
    me.set_introduce("Spinning every night");
    me.set_nextvipexp(60000);
    me.set_vipsilver("vip2");
    me.set_vipsilverexp(1200);
    me.set_nextvipsilver(5000);
    me.set_currentgoldexp(30000);
    me.set_currentsilverexp(1000);
    Add(s, 6, 0, me);

    lbyproto::ShopList shop;
    shop.set_shopfreecoin(5000);
    shop.set_freecoinnextsecs(3600);
    for (int i = 0; i < 6; ++i) {
      auto* item = shop.add_list();
      item->set_buyid("com.varemo.coins." + std::to_string(i));
      item->set_sortid(i);
      item->set_itemname("Coins " + std::to_string(i));
      // std::to_string writes six decimals, so the first two prices are "0.990000" and "5.990000".
      item->set_price(std::to_string(i * 5 + 0.99));
      item->set_value(R"([{"type":"GCN","amount":"100000"},{"type":"SCN","amount":"50"}])");
      item->set_ishot(i == 2);
    }
    Add(s, 7, 0, shop);

    lbyproto::GetMessageRsp mail;
    mail.set_total(3);
    for (int i = 0; i < 3; ++i) {
      auto* m = mail.add_list();
      *m->mutable_from() = MakePlayer(i);
      *m->mutable_to() = MakePlayer(i + 10);
      m->set_kind(lbyproto::FriendGift);
      m->set_id(9000 + i);
      m->set_createdat(1767225600 + i);
      // The gift is serialized separately and stored as the content's value, so parsing the mail
      // payload copies these bytes without decoding the gift inside them.
      lbyproto::Gift gift;
      gift.set_type("GCN");
      gift.set_amount("500");
      m->mutable_content()->set_value(proto::ProtoSerialize(gift));
    }
    Add(s, 4, 1, mail);

    lbyproto::BetRankDayListRes rank;
    rank.set_endsecond(4000);
    for (int i = 0; i < 10; ++i) {
      auto* row = rank.add_list();
      row->set_rank(i + 1);
      row->set_accountid(std::to_string(5550000 + i));
      // Scores fall with rank, from 100000 in the first row to 88889.5 in the tenth.
      row->set_score(100000.0 - i * 1234.5);
      row->set_avatar("icon_A");
      row->set_viplvl(i % 6);
      row->set_nickname("ranked" + std::to_string(i));
      row->set_reward(1000.0 / (i + 1));
    }
    Add(s, 5, 1, rank);

    lbyproto::MarqueeMsgList marquee;
    for (int i = 0; i < 3; ++i) {
      auto* line = marquee.add_marquees();
      line->set_msg("Player " + std::to_string(i) + " won 1,000,000 coins in Dragon Fortune!");
      line->set_rate(30);
    }
    Add(s, 11, 1, marquee);

    slotgameproto::CSBetLevelRes level;
    level.set_errcode(0);
    Add(s, 3, 3, level);
    return s;
  }();
  return stream;
}

// A new DecodedFrame for each frame, so creating and destroying the decoded payload is part of the
// measured time.
void BM_DecodeAndRoute(benchmark::State& state) {
  const Stream& s = MixedStream();
  const proto::FrameDecoder decoder;
  for (auto _ : state) {
    for (const std::string& frame : s.frames) {
      proto::DecodedFrame decoded = decoder.Decode(frame);
      benchmark::DoNotOptimize(decoded.payload.get());
    }
  }
  // Counts frames, not passes: the stream has eight, so 1000 iterations report 8000 items.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.frames.size()));
}
BENCHMARK(BM_DecodeAndRoute);

void BM_DecodeAndRouteReused(benchmark::State& state) {
  const Stream& s = MixedStream();
  const proto::FrameDecoder decoder;
  // Declared outside the loop, so one object takes every frame in turn and whatever DecodeInto
  // leaves in it is carried over to the next.
  proto::DecodedFrame decoded;
  for (auto _ : state) {
    for (const std::string& frame : s.frames) {
      benchmark::DoNotOptimize(decoder.DecodeInto(frame, decoded));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.frames.size()));
}
BENCHMARK(BM_DecodeAndRouteReused);

// The baseline: each payload parsed into its own class, type known in advance, no envelope.
void BM_PlainParsePayloads(benchmark::State& state) {
  const Stream& s = MixedStream();
  for (auto _ : state) {
    for (size_t i = 0; i < s.payloads.size(); ++i) {
      // Consuming the returned flag keeps the compiler from dropping the parse as unused work.
      benchmark::DoNotOptimize(s.parsers[i](s.payloads[i]));
    }
  }
  // Add stores one payload per frame, so this rate is directly comparable with the per-frame rates
  // above.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.payloads.size()));
}
BENCHMARK(BM_PlainParsePayloads);

// A hand-written receive: Head parsed, then the payload parsed into its known class.
void BM_PlainParseHeadAndPayload(benchmark::State& state) {
  const Stream& s = MixedStream();
  for (auto _ : state) {
    for (size_t i = 0; i < s.frames.size(); ++i) {
      // Fresh for each frame, and it must outlive the parser call below, which reads the payload
      // through a view into this Head's own string.
      lbyproto::Head head;
      head.ParseFromString(s.frames[i]);
      benchmark::DoNotOptimize(s.parsers[i](head.msg().value()));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.frames.size()));
}
BENCHMARK(BM_PlainParseHeadAndPayload);

}  // namespace

BENCHMARK_MAIN();
