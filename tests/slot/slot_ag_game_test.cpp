// The any-game (hold-and-collect) board from its shipped template: the starting board's pins,
// the entry result played as the first spin on the starting board (never on the main game's
// panel), later spins as feature bets, a collector that lands with the first ingot (left
// unpinned), the collectors' sums (gold ingots only, in cell order), the final payment of every
// pinned item once, exactly, and the end of the feature through the flow and the bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene_data.h"
#include "engine/ui/event_system.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/scene_loading.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel.h"
#include "slot/themes_kit.h"
#include "slot/ui/slot_ag_game.h"
#include "support/bus_recorder.h"
#include "support/in_process_client.h"

namespace {

class SlotAGGameTest : public clienttest::InProcessClient {
 protected:
  SlotAGGameTest() {
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
  }
  ~SlotAGGameTest() override {
    app.reset();
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
  }

  void EnterMachine() {
    BootToLobby();
    SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(111)));
    Zolv::Varemo::GameFlow::LobbyState::GoToSlotGame();
    LoadSceneHelper::LoadAdditiveScene("Slot_111");
    ASSERT_TRUE(RunUntil([] { return SlotGameManager::Instance() && SlotProcessManager::Instance(); }, 10));
    RunFor(0.2);
  }
};

TEST(SlotAGGameRules, CellValuesAndTreasureSounds) {
  struct Case {
    double award, bet;
    const char* value;
  };
  // clang-format off
  const Case cases[] = {{100, 1, "1.163"}, {1000, 0.5, "5.815"}, {3, 0.01, "0.0003489"}, {0, 5, "0"}};
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(SlotAGGame::CellValue(c.award, c.bet).Normalized().ToString(), c.value) << c.award << " x " << c.bet;
  EXPECT_EQ(TriggerIDCollection::SlotTreasuresSound(0), "slot001_028");
  EXPECT_EQ(TriggerIDCollection::SlotTreasuresSound(11), "slot001_039");
  EXPECT_EQ(TriggerIDCollection::SlotTreasuresSound(12), "") << "the table has twelve sounds";
}

TEST_F(SlotAGGameTest, TheEntrySpinLandsOnTheStartingBoardAndTheEndPaysEachPin) {
  EnterMachine();
  SlotGameManager* session = SlotGameManager::Instance();
  const double bet = session->BetMoneyNow();
  ASSERT_GT(bet, 0);

  // The starting board: an ingot of 200 (sent as 13) on cell 5 and a collector of 50 on cell 6
  // (its own value: it never collects). The entry's own panel holds the main game's symbols,
  // codes 1 and 2 among them: the entry spin lands on the starting board instead, so they pin
  // nothing. No spin is left after it.
  auto entry = std::make_shared<BetResultData>();
  entry->onSwitchPanel = std::vector<int32_t>(15, 0);
  entry->onSwitchPanel[5] = 13;
  entry->onSwitchPanel[6] = 2;
  entry->otherFields = std::vector<double>(15, 0);
  entry->otherFields[5] = 200;
  entry->otherFields[6] = 50;
  entry->Panel = std::vector<int32_t>(15, 7);
  entry->Panel[0] = 1;
  entry->Panel[1] = 2;
  entry->agLogos = std::vector<double>(15, 0);
  entry->agLogos[0] = 100;
  entry->AGTimes = 0;
  entry->award = std::vector<int32_t>(15, 0);

  testsupport::BusRecorder bus({"UpdateTotalWinUI", "UpdateTotalWinForFG", "FreeGameFinish", "AnyGameLoopWin",
                                "AutoFreeSpin", "slot001_028", "slot001_029"});
  SlotAGGame* game = SlotAGGame::Create(engine::TemplateRef("Prefabs/Slot/SlotAGGame"), entry, true);
  ASSERT_NE(game, nullptr);
  engine::Handle<SlotAGGame> live(game);
  EXPECT_EQ(game->anyGameCount, 3);
  EXPECT_EQ(game->pinningList, (std::vector<int32_t>{5, 6}));
  const engine::Decimal k = SlotAGGame::CellValue(1, bet);
  RunFor(0.5);
  EXPECT_EQ(GameModeStack::GetGameState(), CurrentSlotGameType::InAG);
  EXPECT_TRUE(game->wingoldIngotsList.empty()) << "a pin counts after its pause";
  RunFor(1.2);
  ASSERT_EQ(game->wingoldIngotsList.count(6), 1u) << "a starting collector is registered with its own value";
  EXPECT_EQ(game->wingoldIngotsList[6].trueWin, k * engine::Decimal(50));
  EXPECT_TRUE(game->greenTreasures.empty());
  ASSERT_TRUE(RunUntil([&] { return bus.Count("FreeGameFinish") == 1; }, 60)) << "the any game ended";
  RunFor(0.1);
  EXPECT_FALSE(live) << "the panel destroyed itself";
  EXPECT_EQ(GameModeStack::GetGameState(), CurrentSlotGameType::InMG);
  EXPECT_EQ(bus.Count("AnyGameLoopWin"), 1);

  std::vector<std::string> paid;
  for (const auto& t : bus.Texts("UpdateTotalWinUI"))
    if (t != "-1") paid.push_back(t);
  EXPECT_EQ(paid,
            (std::vector<std::string>{(k * engine::Decimal(200)).ToString(), (k * engine::Decimal(50)).ToString()}));
  ASSERT_EQ(bus.Texts("UpdateTotalWinForFG").size(), 1u);
  EXPECT_EQ(bus.Texts("UpdateTotalWinForFG")[0], (k * engine::Decimal(250)).ToString()) << "exact, not cut";
  EXPECT_EQ(bus.Count("slot001_028"), 1);
  EXPECT_EQ(bus.Count("slot001_029"), 1) << "one sound per payment, in turn";
  EXPECT_TRUE(log.Contains("totalWin: " + (k * engine::Decimal(250)).ToString()));
  // The flow asked for each spin from its free-spin state (the entry spin, then the end), and the
  // session's settlement replay of the total brings it back to its idle state.
  EXPECT_EQ(bus.Count("AutoFreeSpin"), 2);
  engine::Animator* flow = session->slotGameFlow.Get();
  ASSERT_TRUE(RunUntil(
      [&] { return flow->GetCurrentAnimatorStateInfo(0).IsName("Idle") && !session->SettlementPending(); }, 30));
  EXPECT_FALSE(flow->GetBool("InAnyGame"));
  EXPECT_EQ(session->TotalWinForFG, k * engine::Decimal(250));
}

TEST_F(SlotAGGameTest, APanelSpawnedAsAPlainTemplateEntersOnTheChainsResult) {
  EnterMachine();
  testsupport::BusRecorder bus({"FreeGameFinish"});
  auto entry = std::make_shared<BetResultData>();
  entry->otherFields = std::vector<double>(15, 0);
  entry->otherFields[3] = 10;
  entry->Panel = std::vector<int32_t>(15, 1);
  entry->AGTimes = 0;
  SlotProcessManager::Instance()->OnGetResult(entry);
  engine::GameObject* object = engine::Instantiate(engine::TemplateRef("Prefabs/Slot/SlotAGGame"));
  ASSERT_NE(object, nullptr);
  RunFor(0.05);
  auto* game = object->GetComponent<SlotAGGame>();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->anyGameCount, 3) << "entered as a new game";
  EXPECT_EQ(game->pinningList, (std::vector<int32_t>{3})) << "the chain's result is the starting board";
  RunFor(1.6);
  EXPECT_EQ(game->allGoldIngotsList.count(3), 1u) << "registered after its pause";
  ASSERT_TRUE(RunUntil([&] { return bus.Count("FreeGameFinish") == 1; }, 60));
}

}  // namespace

namespace {

TEST_F(SlotAGGameTest, InTestModeTheBoardStartsFromTheLocalPanelsAwards) {
  EnterMachine();
  SlotGameManager* session = SlotGameManager::Instance();
  session->isTest = true;
  WhellsData board;
  board.award = std::vector<int32_t>(15, 0);
  board.award[2] = 4000;
  board.award[9] = 1000;
  session->demo.whellsData = board;
  auto entry = std::make_shared<BetResultData>();
  entry->otherFields = std::vector<double>(15, 0);
  entry->otherFields[0] = 50;  // the entry's own board gives way to the local panel
  entry->Panel = std::vector<int32_t>(15, 1);
  SlotAGGame* game = SlotAGGame::Create(engine::TemplateRef("Prefabs/Slot/SlotAGGame"), entry, true);
  ASSERT_NE(game, nullptr);
  // Test mode counts the cells reel by reel: cell 2 (reel 2, row 0) is 6, cell 9 (reel 4, row 1) is 13.
  EXPECT_EQ(game->pinningList, (std::vector<int32_t>{6, 13}));
  RunFor(1.6);
  ASSERT_EQ(game->allGoldIngotsList.count(6), 1u);
  EXPECT_EQ(game->allGoldIngotsList[6].trueWin, SlotAGGame::CellValue(4000, session->BetMoneyNow()));
  EXPECT_EQ(game->startImageGroup.text[2]->text(),
            SlotUtility::CutDecimalWithN(SlotAGGame::CellValue(4000, session->BetMoneyNow()), 2).ToString());
  EXPECT_EQ(game->startImageGroup.text[0]->text(), "") << "a cell without an award is empty";
  session->isTest = false;
  engine::Destroy(&game->gameObject());
  RunFor(0.1);
}

}  // namespace

// Machine 111 online (its server counts the any game's spins): the panel's later spins are
// feature bets answered by the local slot game server. A collector pins only once an ingot is
// counted, and collects the gold ingots only.

namespace {

class SlotAGGameOnline : public themekit::ThemeMachine {
 protected:
  // The entry spin lands on the starting board (with `startingIngot`: an ingot of 200 on cell 5
  // and a collector of 50 on cell 6); the second spin lands an ingot of 100 (the whole number of
  // 100.9) on cell 0 and a collector on cell 1, and the server then counts no spin left. Checks
  // the payments in cell order (in units of bet x 0.01163) and whether the collector was pinned.
  void PlayLaterSpin(bool startingIngot, const std::vector<int>& paidUnits, bool collectorPinned) {
    slotgameproto::SCPlayerBetRes spin = themekit::Reply(0, {0}, "0", std::vector<int32_t>(15, 7));
    spin.set_panel(0, 1);
    spin.set_panel(1, 2);
    for (int i = 0; i < 15; ++i) spin.add_logos(i == 0 ? 100.9 : 0);
    EnterOnline(111, {spin});
    if (HasFatalFailure()) return;
    auto entry = std::make_shared<BetResultData>();
    entry->onSwitchPanel = std::vector<int32_t>(15, 0);
    entry->otherFields = std::vector<double>(15, 0);
    if (startingIngot) {
      entry->onSwitchPanel[5] = 13;
      entry->onSwitchPanel[6] = 2;
      entry->otherFields[5] = 200;
      entry->otherFields[6] = 50;
    }
    entry->Panel = std::vector<int32_t>(15, 7);
    entry->agLogos = std::vector<double>(15, 0);
    entry->AGTimes = 1;
    bus->Clear();
    engine::Handle<SlotAGGame> game(SlotAGGame::Create(engine::TemplateRef("Prefabs/Slot/SlotAGGame"), entry, true));
    ASSERT_TRUE(game);
    const engine::Decimal k = SlotAGGame::CellValue(1, session->BetMoneyNow());
    bool won = false, pinned = false;
    ASSERT_TRUE(RunUntil(
        [&] {
          if (game) {
            const auto& pins = game->pinningList;
            pinned = pinned || std::find(pins.begin(), pins.end(), 1) != pins.end();
            auto ingot = game->allGoldIngotsList.find(0);
            if (ingot != game->allGoldIngotsList.end() && ingot->second.Animator &&
                ingot->second.Animator->GetCurrentAnimatorStateInfo(0).IsName("Win"))
              won = true;
          }
          return bus->Count("FreeGameFinish") == 1;
        },
        60));
    std::vector<slotgameproto::CSPlayerBet> bets = Bets();
    ASSERT_EQ(bets.size(), 1u) << "the entry spin asks nothing; the second is a feature bet";
    EXPECT_EQ(bets[0].bet(), 0);
    EXPECT_TRUE(won) << "the ingot landed in the spin played its win";
    EXPECT_EQ(pinned, collectorPinned);
    std::vector<std::string> paid, expected;
    for (const auto& t : bus->Texts("UpdateTotalWinUI"))
      if (t != "-1") paid.push_back(t);
    engine::Decimal total;
    for (int units : paidUnits) {
      expected.push_back((k * engine::Decimal(units)).ToString());
      total += k * engine::Decimal(units);
    }
    EXPECT_EQ(paid, expected);
    EXPECT_EQ(bus->Texts("UpdateTotalWinForFG"), std::vector<std::string>{total.ToString()});
    ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
    EXPECT_EQ(session->TotalWinForFG, total);
  }
};

// The collector of the second spin collects the starting ingot and the new one (100 + 200); the
// starting collector keeps its own 50.
TEST_F(SlotAGGameOnline, ACollectorCollectsTheIngotsCountedBeforeIt) { PlayLaterSpin(true, {100, 300, 200, 50}, true); }

// With no ingot on the starting board, a collector landing beside the first ingot finds none
// counted yet: it stays unpinned and the feature pays the ingot alone.
TEST_F(SlotAGGameOnline, ACollectorLandingWithTheFirstIngotIsNotPinned) { PlayLaterSpin(false, {100}, false); }

// Machine 201 online, played as a player does: the spin button, the scatter choice's any-game
// button, then the board rolls its entry spin on the starting board and pays what is pinned.
TEST_F(SlotAGGameOnline, TheChoiceClickedOpensTheBoardThatRollsAndPays) {
  std::vector<slotgameproto::SCPlayerBetRes> replies;
  replies.push_back(themekit::Reply(16, {}, "0", {13, 3, 13, 7, 2, 13, 11, 13, 3, 8, 11, 13, 13, 3, 13}));
  // The choice's answer: on the starting board an ingot of 200 (sent as 13) on cell 5 and a
  // collector of 50 on cell 6; its panel carries codes 1 and 2 on cells 0 and 1, which the entry
  // spin does not land on. The main game's win chain has nothing to show (a win display that
  // closes at once would end the board: "FinalHighPayFinish").
  slotgameproto::SCPlayerBetRes entry = themekit::Reply(0, {}, "0", std::vector<int32_t>(15, 7));
  entry.set_panel(0, 1);
  entry.set_panel(1, 2);
  for (int i = 0; i < 15; ++i) {
    entry.add_onswitchpanel(i == 5 ? 13 : i == 6 ? 2 : 0);
    entry.add_otherfields(i == 5 ? 200 : i == 6 ? 50 : 0);
    entry.add_logos(i == 0 ? 100 : 0);
  }
  replies.push_back(entry);
  EnterOnline(201, std::move(replies));
  if (HasFatalFailure()) return;
  Spin();
  ASSERT_TRUE(RunUntil([] { return engine::Find("AnyGame") && engine::Find("AnyGame")->ActiveInHierarchy(); }, 20))
      << "the scatter opened the choice";
  RunFor(0.3);
  ASSERT_TRUE(PressIfShown("AnyGame")) << Covered();
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<SlotAGGame>() != nullptr; }, 10)) << "the board opened";
  std::vector<slotgameproto::CSPlayerBet> bets = Bets();
  ASSERT_EQ(bets.size(), 2u);
  EXPECT_EQ(std::vector<int32_t>(bets[1].conditions().begin(), bets[1].conditions().end()),
            (std::vector<int32_t>{0, 0, 1}));
  engine::Handle<SlotAGGame> game(engine::FindObjectOfType<SlotAGGame>());
  bus->Clear();  // what the board pays from here on
  const engine::Decimal k = SlotAGGame::CellValue(1, session->BetMoneyNow());

  // The starting board's pins get their treasure art above the reels.
  engine::GameObject* pins = game->pinningContent.Get();
  ASSERT_NE(pins, nullptr);
  ASSERT_TRUE(RunUntil([&] { return pins->transform().ChildCount() == 2; }, 5)) << "cells 5 and 6 pinned";
  ASSERT_TRUE(game->allGoldIngotsList[5].Animator) << "the ingot's treasure art";
  const float restY = game->reelList[0]->transform().localPosition.y;
  ASSERT_TRUE(RunUntil([&] { return game->Rolling(); }, 10)) << "the entry's spin rolls the board's reels";
  RunFor(0.2);
  EXPECT_NE(game->reelList[0]->transform().localPosition.y, restY) << "the reel moved";
  ASSERT_TRUE(RunUntil([&] { return !game->Rolling(); }, 10)) << "the reels landed";
  // Reel 0 shows cells 0 (row 0) and 5 (row 1): the pinned ingot lands as gold, cell 0 does not.
  EXPECT_EQ(game->reelList[0]->GetTargetImageGroupForTurns()->_imageIndex[1], 12) << "cell 5 landed as gold";
  EXPECT_NE(game->reelList[0]->GetTargetImageGroupForTurns()->_imageIndex[0], 12) << "cell 0 is empty";

  // Every pinned value flies to the score.
  bool flew = false;
  // A handle: the flights' root goes with the board when the feature ends.
  engine::Handle<engine::GameObject> fly = game->flyObjContent;
  ASSERT_TRUE(fly);
  ASSERT_TRUE(RunUntil(
      [&] {
        if (fly && fly->transform().ChildCount() > 0) flew = true;
        return bus->Count("FreeGameFinish") == 1;
      },
      60));
  EXPECT_TRUE(flew) << "values flew to the score";
  std::vector<std::string> paid;
  for (const auto& t : bus->Texts("UpdateTotalWinUI"))
    if (t != "-1") paid.push_back(t);
  EXPECT_EQ(paid,
            (std::vector<std::string>{(k * engine::Decimal(200)).ToString(), (k * engine::Decimal(50)).ToString()}));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
  EXPECT_EQ(session->TotalWinForFG, k * engine::Decimal(250));
  EXPECT_FALSE(game) << "the board closed";
}

}  // namespace
