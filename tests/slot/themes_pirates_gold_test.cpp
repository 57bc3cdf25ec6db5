// The Pirates gold reels and power frames on the machine's scene: gold backgrounds shown while the
// reels spin and hidden reel by reel after the stop, overlays by the shape of each gold reel,
// the 3/4/5 gold-run displays, power effects by bet level, and frames lit up to the level; the
// machine's four-level panel closed at its last level.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/ui/sprite.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/bet_ladder.h"
#include "slot/session/ui_slot_bet_level.h"
#include "slot/themes/pirates/pirates_gold_reels.h"
#include "themes_kit.h"

namespace {

constexpr int32_t kPirates = 211;
using Reels = std::vector<std::vector<int32_t>>;

WhellsData GoldPanel(const Reels& gold, std::vector<int32_t> power = {}, double odd = 0) {
  WhellsData w;
  w.whell.assign(15, 3);
  for (const auto& reel : gold) w.goldReels.emplace_back(reel);
  w.powerReels = std::move(power);
  w.Odd = odd;
  return w;
}

void Send(const char* id, const engine::Boxed& o = {}) { TriggerManager::Broadcast(id, TriggerType::Trigger, "", o); }

TEST(PiratesGoldRun, WholeGoldReelsSideBySide) {
  struct Case {
    Reels gold;
    int32_t type;
  };
  const std::vector<Case> cases = {
      {{{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 1, 0}}, 0},
      {{{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 1},
      {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 2},
      {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}}, -1},
      {{{0, 0, 0}, {1, 1, 1}, {1, 1, 0}, {1, 1, 1}, {0, 0, 0}}, -1},
      {{}, -1},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    std::vector<goldReelsItem> gold;
    for (const auto& reel : cases[i].gold) gold.emplace_back(reel);
    EXPECT_EQ(SlotPiratesCollectController::GoldRunType(gold), cases[i].type) << "case " << i;
  }
}

class ThemesPiratesGold : public themekit::ThemeMachine {
 protected:
  SlotPiratesCollectController* Gold() {
    engine::GameObject* o = engine::Find("PiratesGold");
    return o ? o->GetComponent<SlotPiratesCollectController>() : nullptr;
  }
};

TEST_F(ThemesPiratesGold, TheFreeGameSetsTheGoldPresentationAsideUntilItEnds) {
  EnterMachine(kPirates, {"FreeGameFinish"});
  SlotPiratesCollectController* gold = SlotPiratesCollectController::instance;
  ASSERT_NE(gold, nullptr);
  EXPECT_TRUE(gold->Bound());
  Play(DemoResultWith(2));
  ASSERT_TRUE(RunUntil([] { return PressIfShown("Spins5"); }, 10)) << Covered();
  RunFor(0.1);
  EXPECT_FALSE(gold->Bound()) << "the pick unbinds the gold presentation";
  ASSERT_TRUE(StepUntil("FreeGameFinish", 200));
  EXPECT_TRUE(gold->Bound()) << "the end of the free game binds it again";
}

TEST_F(ThemesPiratesGold, ALocalSpinOfThreeGoldReelsPlaysTheGoldRun) {
  EnterFromTile(kPirates, false);
  if (HasFatalFailure()) return;
  SlotPiratesCollectController* gold = Gold();
  ASSERT_NE(gold, nullptr);
  // The machine's demo panel with gold on reels 1 to 3 and a win of 12.
  TriggerManager::Broadcast("SetDemoWhells", TriggerType::Trigger, "3");
  Spin();
  ASSERT_TRUE(RunUntil([&] { return log.Contains(">>> 3連金"); }, 15)) << "the gold run played";
  EXPECT_EQ(gold->goldReels.size(), 4u) << "an overlay on each gold reel";
  EXPECT_EQ(gold->goldReelWinText->text(), "12");
}

TEST_F(ThemesPiratesGold, BackgroundsOverlaysRunAndPower) {
  EnterMachine(kPirates, {});
  SlotPiratesCollectController* gold = Gold();
  ASSERT_NE(gold, nullptr) << "the machine scene places the controller";
  EXPECT_EQ(SlotPiratesCollectController::instance, gold);
  Send("SetGameLevel", engine::Boxed(int32_t{1}));
  engine::log::Capture log;
  Send("CollectData",
       engine::Boxed(GoldPanel({{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 1, 0}}, {1, 0, 2}, 12.5)));
  ASSERT_EQ(gold->goldBGList.size(), 5u);
  RunFor(0.05);
  std::vector<bool> shown;
  for (const auto& reel : gold->goldBGList) shown.push_back(reel.front()->ActiveSelf());
  EXPECT_EQ(shown, (std::vector<bool>{false, true, true, true, true})) << "reels holding gold show it while spinning";

  Send("StopSpin");
  ASSERT_EQ(gold->goldOverlays.size(), 4u);
  const std::vector<std::array<int32_t, 4>> expected = {{1, 1, 0, 4}, {2, 1, 0, 8}, {3, 1, 0, 12}, {4, 1, 1, 17}};
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& o = gold->goldOverlays[i];
    EXPECT_EQ((std::array<int32_t, 4>{o.reel, o.type, o.row, o.cellIndex}), expected[i]) << "overlay " << i;
  }
  EXPECT_EQ(gold->goldReels.size(), 4u);
  engine::Animator* power0 = gold->lvFrame[0].framesEffect.Get();
  engine::Animator* power2 = gold->lvFrame[2].framesEffect.Get();
  EXPECT_TRUE(power0->gameObject().ActiveSelf()) << "frame 0 is powered at the stop";
  // Reel i's background goes StartSecond + StopSecond of the machine's reel set after the stop:
  // 0.9 s for reel 1, 1.8 s for reel 4.
  RunFor(1.0);
  EXPECT_FALSE(gold->goldBGList[1].front()->ActiveSelf());
  EXPECT_TRUE(gold->goldBGList[4].front()->ActiveSelf());
  RunFor(0.9);
  EXPECT_FALSE(gold->goldBGList[4].front()->ActiveSelf());

  Send("ShowAwardIcon");
  EXPECT_FALSE(power2->gameObject().ActiveSelf()) << "frame 2 is above the bet level";
  EXPECT_TRUE(log.Contains(">>> 3連金"));
  EXPECT_EQ(gold->goldReelWinText->text(), "12.5");
  RunFor(0.1);
  EXPECT_TRUE(gold->goldReelWinAnim->GetCurrentAnimatorStateInfo(0).IsName("Run3"));
  RunFor(1.6);
  EXPECT_FALSE(power0->gameObject().ActiveSelf()) << "power effects go 3 s after the stop";

  // The next spin's panel takes the overlays away; a server result shows nothing.
  Send("CollectData", engine::Boxed(GoldPanel({})));
  EXPECT_TRUE(gold->goldReels.empty());
  Send("StopSpin");
  Send("ShowAwardIcon");
  EXPECT_TRUE(gold->goldOverlays.empty());
  EXPECT_EQ(log.Count("連金"), 1);
}

TEST_F(ThemesPiratesGold, OverlayShapesAndLevelFrames) {
  EnterMachine(kPirates, {});
  SlotPiratesCollectController* gold = Gold();
  ASSERT_NE(gold, nullptr);
  Send("CollectData", engine::Boxed(GoldPanel({{1, 1, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 1, 1}})));
  Send("StopSpin");
  ASSERT_EQ(gold->goldOverlays.size(), 4u);
  // {type, row}: gold from the top anchors at its last gold row, other part-gold at its first.
  const std::vector<std::pair<int32_t, int32_t>> shapes = {{0, 1}, {0, 2}, {1, 2}, {1, 0}};
  for (size_t i = 0; i < shapes.size(); ++i)
    EXPECT_EQ(std::make_pair(gold->goldOverlays[i].type, gold->goldOverlays[i].row), shapes[i]) << "overlay " << i;

  auto lit = engine::ui::SpriteAtlasLibrary::FindSprite(gold->framesState);
  ASSERT_NE(lit, nullptr);
  auto litLevels = [&] {
    std::vector<bool> out;
    for (const LevelFrame& frame : gold->lvFrame) out.push_back(frame.frams.front()->sprite() == lit);
    return out;
  };
  Send("SetGameLevel", engine::Boxed(int32_t{1}));
  EXPECT_EQ(litLevels(), (std::vector<bool>{true, true, false, false}));
  Send("SetGameLevel", engine::Boxed(int32_t{3}));
  EXPECT_EQ(litLevels(), (std::vector<bool>{true, true, true, true}));
  Send("SetGameLevel", engine::Boxed(int32_t{0}));
  EXPECT_EQ(litLevels(), (std::vector<bool>{true, true, true, true})) << "a lower level keeps the frames lit";
}

// The machine's four-level panel shown again, its fourth level picked and the panel closed, each a
// click through the hit test: that level is applied with its own first bet.
class ThemesPiratesBetLevel : public themekit::ThemeMachine {};

TEST_F(ThemesPiratesBetLevel, ClosingAtTheFourthLevelTakesItsFirstBet) {
  EnterMachine(kPirates);
  auto* panel = engine::FindObjectOfType<UISlotBetLevel>(true);  // hidden since the first close
  ASSERT_NE(panel, nullptr);
  panel->OpenBetLevelPanel();
  RunFor(0.1);
  const std::string pick = "UISlotBetLevel/Panel/StopLevels/StopLevel4";
  ASSERT_TRUE(ClickThroughHitTest(engine::Find(pick), pick)) << Covered();
  RunFor(0.1);
  ASSERT_EQ(panel->_currentSelectedLevelID, 3) << "the fourth level is shown";
  log.Clear();
  const std::string close = "UISlotBetLevel/Panel/ButtonClose";
  ASSERT_TRUE(ClickThroughHitTest(engine::Find(close), close)) << Covered();
  ASSERT_TRUE(RunUntil([] { return BetLadder::LevelID() == 3; }, 5));
  EXPECT_FALSE(log.Contains("no amount for level"));
  EXPECT_DOUBLE_EQ(session->BetMoneyNow(), 20) << "the fourth level's first bet for the chosen coin";
}

}  // namespace
