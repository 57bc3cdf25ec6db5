// Fuzz target of the bet-reply conversion: any bytes that parse as a spin reply (or as the state
// to resume) must convert into a result record that keeps the conversion's promises (copied
// panels and groups, the award rule, the feature bits as sent), and the result chain must reach
// a decision for it without touching anything it does not own.
#include <google/protobuf/stubs/logging.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slotgameproto.pb.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "bet-reply conversion broke its promise: %s\n", what);
    std::abort();
  }
}

class QueueHost : public ProcessChainHost {
 public:
  void Delay(float, std::function<void()> fn) override { pending.push_back(std::move(fn)); }
  ProcessLayoutBase* CreateLayout(const std::string&, LayoutParent) override { return nullptr; }
  void SettlementFinish() override {}
  std::vector<std::function<void()>> pending;
};

int32_t machine = 0;

template <class Message>
void CheckCommon(const Message& m, const BetResultData& r) {
  Check(r.Panel.size() == static_cast<size_t>(m.panel_size()), "panel copied");
  Check(r.onSwitchPanel.size() == static_cast<size_t>(m.onswitchpanel_size()), "switch panel copied");
  Check(r.agLogos.size() == static_cast<size_t>(m.logos_size()), "logos copied");
  Check(r.otherFields.size() == static_cast<size_t>(m.otherfields_size()), "other fields copied");
  Check(r.ExtraFields.size() == static_cast<size_t>(m.extrafields_size()), "extra groups copied");
  const bool fromLogos = r.AGTimes != 0 || m.otherfields().empty();
  Check(r.award.size() == static_cast<size_t>(fromLogos ? m.logos_size() : m.otherfields_size()), "award rule");
  if (m.gametimes_size() > 1) Check(r.FGTimes == m.gametimes(1), "free-game count");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::log::SetEnabled(false);
  engine::log::SetConsoleLevel("off");
  // Text fields with bad UTF-8 make the parser log a line each; the fuzzer meets thousands.
  google::protobuf::SetLogHandler(nullptr);
  SlotUtility::CurrentSlotGameID = machine;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int32_t kMachines[] = {0, 111, 112, 113, 114, 118, 120};
  machine = size > 0 ? kMachines[data[0] % 7] : 0;
  slotgameproto::SCPlayerBetRes reply;
  if (reply.ParseFromArray(data, static_cast<int>(size))) {
    auto result = SlotUtility::ConvertToResultData(reply);
    Check(result != nullptr, "a record");
    CheckCommon(reply, *result);
    Check(result->ProcessFlag == reply.processflag(), "feature bits as sent");
    Check(result->errcode == reply.errcode(), "refusal code kept");
    Check(result->aggregateFields.size() == static_cast<size_t>(reply.aggregatefields_size()), "win groups copied");

    static SlotGameConfig config = [] {
      SlotGameConfig c;
      for (SlotProcessType t :
           {SlotProcessType::LowPay, SlotProcessType::HighPay, SlotProcessType::FreeGame, SlotProcessType::Other,
            SlotProcessType::BonusGame, SlotProcessType::JacketPot, SlotProcessType::ScatterGame}) {
        SlotGameProcessData e;
        e.Type = t;
        e.LayoutObject = "Layout";
        c.ProcessSetting.push_back(e);
      }
      return c;
    }();
    QueueHost host;
    SlotProcessManager chain(&config, &host);
    chain.OnGetResult(result);
    // Every queued step runs into a layout that cannot be created and moves on, so the chain ends.
    for (size_t i = 0; i < host.pending.size() && i < 64; ++i) {
      std::function<void()> step = std::move(host.pending[i]);
      step();
    }
    Check(!chain.IsRunning(), "the chain reaches its end");
  }
  slotgameproto::GameSceneData scene;
  if (scene.ParseFromArray(data, static_cast<int>(size))) {
    auto result = SlotUtility::ConvertToResultData(scene);
    Check(result != nullptr, "a resume record");
    CheckCommon(scene, *result);
    Check(result->ProcessFlag == 0, "resume data sets no feature bits");
  }
  return 0;
}
