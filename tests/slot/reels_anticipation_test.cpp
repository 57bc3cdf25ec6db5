// The anticipation check: scatter counts, the Wild rule, the game-type filter, single-reel and
// unsupported conditions, and frames that stop showing once they no longer pass.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "reels_fixture.h"
#include "slot/reels/call_game_handler.h"

namespace {

// Builds a frame with a single trigger: `count` cells of `icon`, counted the way `type` says. With
// `mode` left at None the frame also passes while the fixture's mode stack holds InMG; the InFG
// case below does not.
SlotFrameData Frame(int32_t icon, int32_t count, SlotFrameReelConditionType type = SlotFrameReelConditionType::Total,
                    CurrentSlotGameType mode = CurrentSlotGameType::None) {
  SlotFrameData f;
  f.GameType = mode;
  f.SlotFrameObject = engine::TemplateRef("Prefabs/Slot/Reels_CallFrame");
  f.TriggerValue.push_back({"", icon, count, type});
  return f;
}

// A 5x3 panel of Normal symbols with `icon` on the top cell of each reel in `reels`.
std::vector<int32_t> PanelWith(int32_t icon, std::initializer_list<int> reels) {
  // The base panel holds neither 0 nor 10, so the only Wilds and Scatters are the ones placed
  // here. Cells are row-major, so index r is the top of reel r only for r from 0 to 4.
  std::vector<int32_t> p = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6};
  for (int r : reels) p[static_cast<size_t>(r)] = icon;
  return p;
}

}  // namespace

TEST(ReelsAnticipation, TheFirstListeningReelByTheFrameConditions) {
  reelstest::MachineFixture fx;  // machine 111: 0 Wild, 10 Scatter
  struct Case {
    const char* name;
    SlotFrameData frame;
    std::vector<int32_t> panel;
    int32_t start;
    bool shown, wild;
  };
  // `start` is the reel after the one that completes the count, held to the last reel: Scatters on
  // reels 0 and 2 complete at reel 2 and give 3, while reels 3 and 4 complete at reel 4 and still
  // give 4. In the "two in one reel" panel the Scatters are cells 0 and 5, both on reel 0, so the
  // start is reel 1.
  const std::vector<Case> cases = {
      {"two scatters on reels 0 and 2", Frame(10, 2), PanelWith(10, {0, 2}), 3, true, false},
      {"two scatters on reels 3 and 4: the last reel", Frame(10, 2), PanelWith(10, {3, 4}), 4, true, false},
      {"one scatter", Frame(10, 2), PanelWith(10, {1}), CallGameHandler::kNone, false, false},
      {"wilds complete at reel 3: the start stays", Frame(0, 2), PanelWith(0, {1, 3}), CallGameHandler::kNone, true,
       false},
      {"wilds complete at reel 1", Frame(0, 2), PanelWith(0, {0, 1}), 2, true, true},
      {"wilds complete on the last reel: no frame", Frame(0, 2), PanelWith(0, {2, 4}), CallGameHandler::kNone, false,
       false},
      {"a free-game frame in the main game", Frame(10, 2, SlotFrameReelConditionType::Total, CurrentSlotGameType::InFG),
       PanelWith(10, {0, 1}), CallGameHandler::kNone, false, false},
      {"two in one reel",
       Frame(10, 2, SlotFrameReelConditionType::InSingleReel),
       {10, 1, 2, 3, 4, 10, 5, 6, 7, 8, 1, 2, 3, 4, 5},
       1,
       true,
       false},
      {"single-reel counts restart per reel", Frame(10, 2, SlotFrameReelConditionType::InSingleReel),
       PanelWith(10, {0, 1}), CallGameHandler::kNone, false, false},
  };
  for (const Case& c : cases) {
    // Each case gets its own configuration and handler, so no frame or Wild state carries over
    // from the case before.
    SlotIconFrameConfig config;
    config.CallGameFrames = {c.frame};
    CallGameHandler handler(1, nullptr, &config);
    EXPECT_EQ(handler.UpdateCallGameState(c.panel, 3), c.start) << c.name;
    EXPECT_EQ(handler.CurrentFrames().size(), c.shown ? 1u : 0u) << c.name;
    EXPECT_EQ(handler.GetWildType(), c.wild) << c.name;
    for (auto& [k, obj] : handler.FrameMapping()) engine::Destroy(obj.Get());
  }
}

TEST(ReelsAnticipation, UnsupportedConditionsAndStaleFrames) {
  reelstest::MachineFixture fx;
  engine::log::Capture log;
  SlotIconFrameConfig config;
  // The first frame asks for just one Scatter, which the panels below do have, so its absence is
  // due to its condition type and not to the count.
  config.CallGameFrames = {Frame(10, 1, SlotFrameReelConditionType::ContinousReel), Frame(10, 2)};
  CallGameHandler handler(1, nullptr, &config);
  EXPECT_EQ(handler.UpdateCallGameState(PanelWith(10, {0, 1}), 3), 2);
  EXPECT_EQ(handler.CurrentFrames().size(), 1u) << "the continuous-reel frame never passes";
  EXPECT_TRUE(log.Contains("意料外的分支"));
  // The same handler is used again: one Scatter is below the second frame's two, so the list from
  // the first call must be emptied.
  EXPECT_EQ(handler.UpdateCallGameState(PanelWith(10, {0}), 3), CallGameHandler::kNone);
  EXPECT_TRUE(handler.CurrentFrames().empty()) << "a frame that passed last spin is not shown now";

  // Without a configuration of its own the handler takes the current machine's frames.
  CallGameHandler machine(1, nullptr, nullptr);
  EXPECT_TRUE(log.Contains("[聽牌資料]取得完畢"));
  EXPECT_EQ(machine.UpdateCallGameState(PanelWith(10, {0, 1}), 3), 2) << "machine 111's scatter frame";
  EXPECT_EQ(machine.CurrentFrames().size(), 1u);
  for (auto& [k, obj] : machine.FrameMapping()) engine::Destroy(obj.Get());

  // The handler reads the current configuration when it is built, so this must come before the
  // constructor below.
  SlotUtility::ClearCurrentSlotConfig();
  CallGameHandler none(1, nullptr, nullptr);
  EXPECT_TRUE(log.Contains("尚無指定SlotConfig"));
  EXPECT_TRUE(log.Contains("[聽牌資料]未取得"));
  // Three Scatters are more than the two that gave a start above, so kNone here comes from having
  // no frames at all.
  EXPECT_EQ(none.UpdateCallGameState(PanelWith(10, {0, 1, 2}), 3), CallGameHandler::kNone);
  none.HideAllCallObject();
  EXPECT_TRUE(log.Contains("_frameMapping 為空/數量為0"));
  for (auto& [k, obj] : handler.FrameMapping()) engine::Destroy(obj.Get());
}
