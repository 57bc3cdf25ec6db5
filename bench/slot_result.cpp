// A bet reply from its bytes to the result chain's decision: the reply parsed, converted into a
// result record (feature counts by machine, award rule), and run into the chain, whose handlers
// decide from the feature bits which layouts run (delays queued, layouts not created).
// Target: at most 20 µs per reply on one core.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slotgameproto.pb.h"

namespace {

// A host that keeps the delayed steps without running them.
class QueueHost : public ProcessChainHost {
 public:
  void Delay(float, std::function<void()> fn) override { pending.push_back(std::move(fn)); }
  ProcessLayoutBase* CreateLayout(const std::string&, LayoutParent) override { return nullptr; }
  void SettlementFinish() override { ++settled; }
  std::vector<std::function<void()>> pending;
  int settled = 0;
};

std::string ReplyBytes(uint32_t flag) {
  slotgameproto::SCPlayerBetRes reply;
  reply.set_balance("12345.67");
  reply.set_gamemul(2);
  reply.set_roundid("R-20261226-000123");
  reply.set_winmoney("37.50");
  reply.set_processflag(flag);
  for (int i = 0; i < 15; ++i) reply.add_panel(i % 12);
  for (int i = 0; i < 15; ++i) reply.add_logos(i % 3 == 0 ? 5.0 : 0.0);
  for (int t : {0, 8, 0, 0, 0, 0}) reply.add_gametimes(t);
  for (int g = 0; g < 4; ++g) {
    auto* group = reply.add_aggregatefields();
    for (int i = 0; i < 5; ++i) group->add_symbol(g * 5 + i);
  }
  return reply.SerializeAsString();
}

void BM_BetReplyToChainDecision(benchmark::State& state) {
  engine::log::SetEnabled(false);
  SlotGameConfig config;
  config.SlotGameID = 113;
  for (SlotProcessType type :
       {SlotProcessType::LowPay, SlotProcessType::HighPay, SlotProcessType::FreeGame, SlotProcessType::ScatterGame}) {
    SlotGameProcessData entry;
    entry.Type = type;
    entry.LayoutObject = "Layout";
    config.ProcessSetting.push_back(entry);
  }
  QueueHost host;
  SlotProcessManager chain(&config, &host);
  SlotUtility::CurrentSlotGameID = 113;
  const std::vector<std::string> replies{ReplyBytes(0), ReplyBytes(3), ReplyBytes(1), ReplyBytes(19)};
  size_t i = 0;
  for (auto _ : state) {
    const std::string& bytes = replies[i++ % replies.size()];
    slotgameproto::SCPlayerBetRes reply;
    reply.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
    chain.OnGetResult(SlotUtility::ConvertToResultData(reply));
    benchmark::DoNotOptimize(host.pending.size());
    host.pending.clear();
  }
  SlotUtility::CurrentSlotGameID = 0;
}
BENCHMARK(BM_BetReplyToChainDecision);

}  // namespace

BENCHMARK_MAIN();
