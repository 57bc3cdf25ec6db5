// Resume per machine: a state to resume, converted as the connection layer converts it, runs
// through each machine's shipped chain; exactly the layouts its pending counts need are created,
// recovered and executed with the record, by the machine's own rules.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slotgameproto.pb.h"

namespace {

// A layout that keeps the chain waiting and records what it was asked.
class HeldLayout : public ProcessLayoutBase {
 public:
  void Init() override {}
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()>) override { executed = result; }
  void OnProcessDestroy() override {}
  void RecoverBeforeExecute(const BetResultData&) override { recovered = true; }
  bool recovered = false;
  std::shared_ptr<const BetResultData> executed;
};

class RecordingHost : public ProcessChainHost {
 public:
  void Delay(float, std::function<void()>) override {}
  ProcessLayoutBase* CreateLayout(const std::string& layoutTemplate, LayoutParent) override {
    created.insert(layoutTemplate.substr(layoutTemplate.rfind('/') + 1));
    layouts.push_back(std::make_unique<HeldLayout>());
    return layouts.back().get();
  }
  void SettlementFinish() override {}
  std::set<std::string> created;
  std::vector<std::unique_ptr<HeldLayout>> layouts;
};

using Set = std::set<std::string>;

TEST(ResumePerMachine, TheLayoutsAStateToResumeNeeds) {
  engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
  const std::vector<int32_t> fg = {0, 3}, bg = {2}, sm = {0, 0, 0, 0, 2}, none = {};
  const std::string fgLayout = "FreeGameLayout";
  struct Case {
    int32_t machine;
    std::vector<int32_t> gameTimes;
    Set layouts;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {111, fg, {"BaseFreeGameLayout"}},
      {111, bg, {"LowPayLayout", "HighPayLayout", "BonusGameLayout"}},  // the bonus count is also 111's any-game count
      {111, sm, {"LowPayLayout", "HighPayLayout"}},
      {112, fg, {fgLayout}},
      {112, bg, {"BonusGameLayout"}},
      {112, sm, {}},
      {113, fg, {fgLayout}},
      {113, bg, {"MineBonusGame"}},                                     // 113's rail bonus board
      {113, sm, {}},
      {114, fg, {"LowPayLayout", "HighPayLayout", fgLayout, "MineAnyGame"}},  // the free-game count is also 114's any-game count
      {114, bg, {"BonusGameLayout"}},
      {114, sm, {"LowPayLayout", "HighPayLayout", "MineAnyGame"}},
      {118, fg, {fgLayout}},
      {118, bg, {}},
      {118, sm, {fgLayout}},                                            // 118 resumes its free game on the count at 4
      {120, fg, {fgLayout}},
      {120, bg, {"BonusGameLayout"}},
      {120, sm, {}},
  };
  // clang-format on
  for (int32_t machine : {111, 112, 113, 114, 118, 120}) {
    std::vector<Case> all = cases;
    all.push_back({machine, none, {}});
    for (const Case& c : all) {
      if (c.machine != machine) continue;
      SCOPED_TRACE("machine " + std::to_string(machine) + ", counts " + std::to_string(c.gameTimes.size()));
      std::shared_ptr<SlotGameConfig> config = SlotGameConfig::Load(SlotGameConfig::AssetPath(machine));
      ASSERT_NE(config, nullptr);
      SlotUtility::SetCurrentSlotConfig(config);
      slotgameproto::GameSceneData scene;
      scene.set_bet(2);
      scene.set_roundid("R1");
      for (int32_t t : c.gameTimes) scene.add_gametimes(t);
      std::shared_ptr<const BetResultData> record = SlotUtility::ConvertToResultData(scene);
      EXPECT_EQ(SlotUtility::isDisconnect, c.gameTimes != none);

      RecordingHost host;
      host.machine = machine;
      SlotProcessManager chain(config.get(), &host);
      chain.Recover(record);
      EXPECT_EQ(host.created, c.layouts);
      for (const auto& layout : host.layouts) {
        EXPECT_TRUE(layout->recovered);
        EXPECT_EQ(layout->executed, record);
      }
      EXPECT_EQ(chain.IsRunning(), !c.layouts.empty()) << "a resumed layout holds the round until it finishes";
    }
  }
  SlotUtility::ClearCurrentSlotConfig();
}

}  // namespace
