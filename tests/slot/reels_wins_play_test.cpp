// Wins on the reels as a player meets them: the lines and win effects shown are the result's own
// groups (a losing panel with a run of equal symbols shows none, a server win exactly its lines),
// offline panels chosen with the tester's keys (digits and F1 to F4), machine 111's logos opening as its reels land,
// and a feature that waits on the player for an hour still carrying the round to its settlement.
#include <gtest/gtest.h>

#include <set>

#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "slot/reels/slot_line_manager.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/session/slot_logos.h"
#include "themes_kit.h"

namespace {

using themekit::Reply;

class ReelsWinsPlay : public themekit::ThemeMachine {
 protected:
  /// Enters machine 111 and closes the bet-level panel it opens with, as a player does.
  void Enter111(bool online, std::vector<slotgameproto::SCPlayerBetRes> replies = {}) {
    if (online) EnterOnline(111, std::move(replies), {"AwardLineSFX"});
    else EnterMachine(111, {"AwardLineSFX"});
    if (HasFatalFailure()) return;
    CloseLevelPanel();
    control = SlotReelControl::Main();
    ASSERT_NE(control, nullptr);
    ASSERT_NE(SlotLineManager::instance, nullptr);
  }

  /// Closes the bet-level panel a machine may open with, as a player does.
  void CloseLevelPanel() {
    engine::GameObject* levels = engine::Find("UISlotBetLevel");
    if (!levels || !levels->ActiveSelf()) return;
    engine::ui::PointerInput::ClickOn("UISlotBetLevel/Panel/ButtonClose");
    ASSERT_TRUE(RunUntil([levels] { return !levels->ActiveSelf(); }, 5)) << "the bet-level panel closed";
  }

  /// What one round showed from the spin press to its settlement.
  struct Shown {
    int lineCues = 0;         // lines drawn ("AwardLineSFX" per line)
    size_t mostLines = 0;     // most line pieces on show at once
    bool winEffect = false;   // a win effect shown under the effect parent
    std::set<int32_t> cells;  // cells listed as winning
    std::vector<int32_t> lines;
  };

  /// Presses the spin button through the pointer and follows the round to its settlement.
  Shown SpinAndWatch() {
    Shown shown;
    const int cuesBefore = bus->Count("AwardLineSFX");
    const int settled = log.Count(">>>SettlementFinish");
    engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ButtonSpin");
    const bool done = RunUntil(
        [&] {
          shown.mostLines = std::max(shown.mostLines, SlotLineManager::instance->ShownLines().size());
          if (engine::GameObject* effects = control->awardEffectContent.Get())
            for (int i = 0; i < effects->ChildCount(); ++i)
              shown.winEffect = shown.winEffect || effects->Child(i)->ActiveSelf();
          for (const ImageItem& item : control->awardImage) shown.cells.insert(item._pos);
          return log.Count(">>>SettlementFinish") > settled && Settled();
        },
        60);
    EXPECT_TRUE(done) << "the round settled";
    RunFor(6);  // lines still being drawn one a second
    shown.mostLines = std::max(shown.mostLines, SlotLineManager::instance->ShownLines().size());
    shown.lineCues = bus->Count("AwardLineSFX") - cuesBefore;
    shown.lines = control->linesID;
    return shown;
  }

  SlotReelControl* control = nullptr;
};

// Machine 111's cells of payline `line` over its first `length` reels.
std::vector<int32_t> LineCells(int line, int length) {
  const auto& shapes = SlotUtility::CurrentSlotConfig()->Lines.LineDatas;
  std::vector<int32_t> cells;
  for (int reel = 0; reel < length; ++reel) {
    const auto& rows = shapes[static_cast<size_t>(line)].Reels[static_cast<size_t>(reel)].Cells;
    cells.push_back(reel + 5 * static_cast<int32_t>(std::find(rows.begin(), rows.end(), true) - rows.begin()));
  }
  return cells;
}

TEST_F(ReelsWinsPlay, OfflinePanelsShowTheirOwnLinesOnly) {
  Enter111(false);
  if (HasFatalFailure()) return;
  const std::vector<WhellsData> panels = DemoPanels();
  ASSERT_GT(panels.size(), 3u);
  // Panel 2 loses, with a run of one symbol along line 7 over four reels.
  ASSERT_EQ(panels[2].Odd, 0);
  const std::vector<int32_t> run = LineCells(7, 4);
  for (int32_t c : run)
    EXPECT_EQ(panels[2].whell[static_cast<size_t>(c)], panels[2].whell[static_cast<size_t>(run[0])]);
  engine::ui::Input::TapKey(engine::ui::KeyCode::Alpha2);
  RunFor(0.1);
  const Shown loss = SpinAndWatch();
  EXPECT_EQ(SlotProcessManager::Instance()->GetCurentResult()->Panel, panels[2].whell) << "the key chose panel 2";
  EXPECT_EQ(loss.lineCues, 0);
  EXPECT_EQ(loss.mostLines, 0u) << "no line is drawn for a spin that paid nothing";
  EXPECT_FALSE(loss.winEffect);
  EXPECT_TRUE(loss.cells.empty());

  // Panel 3 wins along its lines: exactly those are drawn.
  ASSERT_GT(panels[3].Odd, 0);
  ASSERT_FALSE(panels[3].LinesID.empty());
  engine::ui::Input::TapKey(engine::ui::KeyCode::Alpha3);
  RunFor(0.1);
  const Shown win = SpinAndWatch();
  EXPECT_EQ(win.lines, panels[3].LinesID);
  EXPECT_EQ(win.lineCues, static_cast<int>(panels[3].LinesID.size()));
  EXPECT_GT(win.mostLines, 0u);
}

TEST_F(ReelsWinsPlay, AServerWinShowsExactlyItsGroups) {
  // A loss with four equal symbols along the middle row, then a win on lines 0 and 3.
  std::vector<int32_t> losing = {2, 11, 11, 1, 6, 4, 4, 4, 4, 1, 3, 1, 6, 9, 0};
  slotgameproto::SCPlayerBetRes win = Reply(1, {}, "5", {4, 11, 5, 1, 6, 4, 4, 4, 9, 1, 3, 1, 4, 9, 0});
  const std::vector<int32_t> cells = {5, 6, 7, 0, 12};
  auto* group0 = win.add_aggregatefields();
  for (int32_t c : cells) group0->add_symbol(c);
  auto* ids = win.add_aggregatefields();
  ids->add_symbol(0);
  ids->add_symbol(3);
  auto* ends = win.add_aggregatefields();
  ends->add_symbol(3);
  ends->add_symbol(3);
  win.add_aggregatefields();
  Enter111(true, {Reply(0, {}, "0", losing), win, Reply(0, {}, "0", losing)});
  if (HasFatalFailure()) return;

  const Shown loss = SpinAndWatch();
  EXPECT_EQ(SlotProcessManager::Instance()->GetCurentResult()->Panel, losing);
  EXPECT_EQ(loss.lineCues, 0);
  EXPECT_EQ(loss.mostLines, 0u);
  EXPECT_FALSE(loss.winEffect);
  EXPECT_TRUE(loss.cells.empty());

  const Shown won = SpinAndWatch();
  EXPECT_EQ(won.lines, (std::vector<int32_t>{0, 3}));
  EXPECT_EQ(won.lineCues, 2);
  EXPECT_EQ(won.cells, std::set<int32_t>(cells.begin(), cells.end())) << "the cells of group 0 win";

  // A loss right after the win brings no groups: the win's lines are not drawn again.
  const Shown after = SpinAndWatch();
  EXPECT_EQ(after.lineCues, 0);
  EXPECT_EQ(after.mostLines, 0u);
  EXPECT_TRUE(after.lines.empty());
  EXPECT_TRUE(control->awardImage.empty()) << "no cell wins on the loss";
}

TEST_F(ReelsWinsPlay, Machine111LogosOpenAsEachReelLands) {
  Enter111(false);
  if (HasFatalFailure()) return;
  PanelLogoManager* logos = PanelLogoManager::Instance();
  ASSERT_NE(logos, nullptr) << "the machine's scene carries its logos";
  // The tester's key 0 picks the machine's first local panel: its logos sit on cells 0 and 7
  // (reels 0 and 2); the spin hands them to the logos.
  logos->HideAllLogo();
  engine::ui::Input::TapKey(engine::ui::KeyCode::Alpha0);
  RunFor(0.1);
  auto shown = [&] {
    std::set<int> ids;
    for (const auto& logo : logos->_logos)
      if (logo && logo->Shown()) ids.insert(logo->ID());
    return ids;
  };
  engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ButtonSpin");
  std::set<int> firstSeen;
  ASSERT_TRUE(RunUntil(
      [&] {
        if (firstSeen.empty()) firstSeen = shown();
        return shown().size() == 2;
      },
      20))
      << "every logo of the data opened";
  EXPECT_EQ(firstSeen, (std::set<int>{0})) << "reel 0 lands first and opens its own logo only";
  EXPECT_EQ(shown(), (std::set<int>{0, 7}));
}

TEST_F(ReelsWinsPlay, AFeatureWaitsAnHourForThePlayerThenTheRoundSettles) {
  // Dragon's free game waits for the player's pick of a spin count.
  EnterFromTile(208, false, {}, {"FreeGameFinish"});
  if (HasFatalFailure()) return;
  CloseLevelPanel();
  if (HasFatalFailure()) return;
  const std::vector<WhellsData> panels = DemoPanels();
  size_t feature = panels.size();
  for (size_t i = 0; i < panels.size() && i < 10; ++i)
    if (panels[i].resultProcessType & 2u) feature = i;
  ASSERT_LT(feature, panels.size());
  engine::ui::Input::TapKey(static_cast<engine::ui::KeyCode>(static_cast<int>(engine::ui::KeyCode::Alpha0) + feature));
  RunFor(0.1);
  const int settled = log.Count(">>>SettlementFinish");
  engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ButtonSpin");
  auto pickShown = [] {
    engine::GameObject* pick = engine::Find("spins_10");
    return pick && pick->ActiveInHierarchy();
  };
  ASSERT_TRUE(RunUntil(pickShown, 60)) << "the pick is offered";
  for (int step = 0; step < 3 * 3600; ++step) app->Tick(1.0 / 3.0);  // an hour of game time
  EXPECT_TRUE(pickShown()) << "the pick still waits after an hour";
  EXPECT_TRUE(SlotProcessManager::Instance()->IsRunning());
  EXPECT_EQ(log.Count(">>>SettlementFinish"), settled);
  EXPECT_FALSE(log.Contains("did not finish within"));
  // The pick is pressed on its button: the theme layouts' canvas does not take the pointer yet.
  ASSERT_TRUE(PressIfShown("spins_10"));
  ASSERT_TRUE(RunUntil([&] { return log.Count(">>>SettlementFinish") > settled && Settled(); }, 400))
      << "the free game played and the round settled";
  EXPECT_GE(bus->Count("FreeGameFinish"), 1);
}

}  // namespace

namespace {

TEST_F(ReelsWinsPlay, TheTestersKeysChooseTheNextPanelOffline) {
  Enter111(false);
  if (HasFatalFailure()) return;
  struct Case {
    engine::ui::KeyCode key;
    uint32_t bits;  // the built-in panel's feature bits
  };
  for (const Case c :
       {Case{engine::ui::KeyCode::F1, 2}, Case{engine::ui::KeyCode::F3, 16}, Case{engine::ui::KeyCode::F4, 8}}) {
    session->demo.demofreegame = false;
    engine::ui::Input::TapKey(c.key);
    RunFor(0.1);
    EXPECT_TRUE(session->demo.demofreegame) << static_cast<int>(c.key);
    EXPECT_EQ(static_cast<uint32_t>(session->demo.whellsData.resultProcessType), c.bits) << static_cast<int>(c.key);
  }
  // Machine 111 has no built-in bonus panel.
  engine::ui::Input::TapKey(engine::ui::KeyCode::F2);
  RunFor(0.1);
  EXPECT_TRUE(log.Contains(">>> 無對應模式"));
}

}  // namespace
