// The any-game (hold-and-collect) board from its shipped template in machine 111's scene: the
// starting board's pins, the entry result played as the first spin, a collector that lands with
// the first ingot (left unpinned), the collectors' sums (gold ingots only, in cell order), the final payment of
// every pinned item once, exactly, and the end of the feature through the flow and the bus.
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

TEST_F(SlotAGGameTest, CollectorsSumTheIngotsAndTheEndPaysEveryPinOnce) {
  EnterMachine();
  SlotGameManager* session = SlotGameManager::Instance();
  const double bet = session->BetMoneyNow();
  ASSERT_GT(bet, 0);

  // The starting board: an ingot of 200 on cell 5 and a collector of 50 on cell 6 (its own value:
  // it never collects); the entry's own spin lands an ingot of 100 on cell 0 and a collector on
  // cell 1 in the same spin. No spin is left after it.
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
  entry->agLogos[0] = 100.9;  // the whole number counts
  entry->AGTimes = 0;
  entry->award = std::vector<int32_t>(15, 0);

  testsupport::BusRecorder bus({"UpdateTotalWinUI", "UpdateTotalWinForFG", "FreeGameFinish", "AnyGameLoopWin",
                                "AutoFreeSpin", "slot001_028", "slot001_029", "slot001_030"});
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

  // Paid, in cell order: 100 (cell 0), the collector's 100 + 200 (cell 1), 200 (cell 5), 50 (cell 6).
  std::vector<std::string> paid;
  for (const auto& t : bus.Texts("UpdateTotalWinUI"))
    if (t != "-1") paid.push_back(t);
  const std::vector<std::string> expected = {
      (k * engine::Decimal(100)).ToString(), (k * engine::Decimal(300)).ToString(),
      (k * engine::Decimal(200)).ToString(), (k * engine::Decimal(50)).ToString()};
  EXPECT_EQ(paid, expected);
  ASSERT_EQ(bus.Texts("UpdateTotalWinForFG").size(), 1u);
  EXPECT_EQ(bus.Texts("UpdateTotalWinForFG")[0], (k * engine::Decimal(650)).ToString()) << "exact, not cut";
  EXPECT_GE(bus.Count("slot001_028"), 2) << "the collector's and the final collection's first sounds";
  EXPECT_TRUE(log.Contains("totalWin: " + (k * engine::Decimal(650)).ToString()));
  // The flow asked for each spin from its free-spin state (the entry spin, then the end), and the
  // session's settlement replay of the total brings it back to its idle state.
  EXPECT_EQ(bus.Count("AutoFreeSpin"), 2);
  engine::Animator* flow = session->slotGameFlow.Get();
  ASSERT_TRUE(RunUntil(
      [&] { return flow->GetCurrentAnimatorStateInfo(0).IsName("Idle") && !session->SettlementPending(); }, 30));
  EXPECT_FALSE(flow->GetBool("InAnyGame"));
  EXPECT_EQ(session->TotalWinForFG, k * engine::Decimal(650));
}

// With no ingot on the starting board, a collector landing beside the first ingot finds none
// counted yet: it stays unpinned and the feature pays the ingot alone.
TEST_F(SlotAGGameTest, ACollectorLandingWithTheFirstIngotIsNotPinned) {
  EnterMachine();
  const double bet = SlotGameManager::Instance()->BetMoneyNow();
  auto entry = std::make_shared<BetResultData>();
  entry->onSwitchPanel = std::vector<int32_t>(15, 0);
  entry->otherFields = std::vector<double>(15, 0);
  entry->Panel = std::vector<int32_t>(15, 7);
  entry->Panel[0] = 1;
  entry->Panel[1] = 2;
  entry->agLogos = std::vector<double>(15, 0);
  entry->agLogos[0] = 100;
  entry->AGTimes = 0;
  entry->award = std::vector<int32_t>(15, 0);
  testsupport::BusRecorder bus({"UpdateTotalWinForFG", "FreeGameFinish"});
  SlotAGGame* game = SlotAGGame::Create(engine::TemplateRef("Prefabs/Slot/SlotAGGame"), entry, true);
  ASSERT_NE(game, nullptr);
  engine::Handle<SlotAGGame> live(game);
  bool ingotPinned = false, collectorPinned = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        if (live) {
          const auto& pins = live->pinningList;
          ingotPinned = ingotPinned || std::find(pins.begin(), pins.end(), 0) != pins.end();
          collectorPinned = collectorPinned || std::find(pins.begin(), pins.end(), 1) != pins.end();
        }
        return bus.Count("FreeGameFinish") == 1;
      },
      60));
  EXPECT_TRUE(ingotPinned);
  EXPECT_FALSE(collectorPinned);
  EXPECT_EQ(bus.Texts("UpdateTotalWinForFG"),
            std::vector<std::string>{(SlotAGGame::CellValue(1, bet) * engine::Decimal(100)).ToString()});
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

// Machine 201 online against the local slot game server, played as a player does: the spin button,
// the scatter choice's any-game button, then the board rolls, pins and collects by itself.

namespace {

class SlotAGGameOnline : public themekit::ThemeMachine {};

TEST_F(SlotAGGameOnline, TheChoiceClickedOpensTheBoardThatRollsPinsCollectsAndPays) {
  std::vector<slotgameproto::SCPlayerBetRes> replies;
  replies.push_back(themekit::Reply(16, {}, "0", {13, 3, 13, 7, 2, 13, 11, 13, 3, 8, 11, 13, 13, 3, 13}));
  // The choice's answer: on the starting board an ingot of 200 (sent as 13) on cell 5 and a
  // collector of 50 on cell 6; its own spin lands an ingot of 100 on cell 0 and a collector on
  // cell 1. The machine counts no further spin, and the main game's win chain has nothing to show
  // (a win display that closes at once would end the board: "FinalHighPayFinish").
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
  EXPECT_EQ(game->reelList[0]->GetTargetImageGroupForTurns()->_imageIndex[0], 12) << "cell 0 landed as gold";

  // The new ingot plays its win, the collector collects with a coin flight, then every value flies.
  bool won = false, flew = false;
  // A handle: the flights' root goes with the board when the feature ends.
  engine::Handle<engine::GameObject> fly = game->flyObjContent;
  ASSERT_TRUE(fly);
  ASSERT_TRUE(RunUntil(
      [&] {
        if (game && game->allGoldIngotsList.count(0) && game->allGoldIngotsList[0].Animator &&
            game->allGoldIngotsList[0].Animator->GetCurrentAnimatorStateInfo(0).IsName("Win"))
          won = true;
        if (fly && fly->transform().ChildCount() > 0) flew = true;
        return bus->Count("FreeGameFinish") == 1;
      },
      60));
  EXPECT_TRUE(won) << "the ingot landed in the spin played its win";
  EXPECT_TRUE(flew) << "values flew across the board";
  std::vector<std::string> paid;
  for (const auto& t : bus->Texts("UpdateTotalWinUI"))
    if (t != "-1") paid.push_back(t);
  EXPECT_EQ(paid,
            (std::vector<std::string>{(k * engine::Decimal(100)).ToString(), (k * engine::Decimal(300)).ToString(),
                                      (k * engine::Decimal(200)).ToString(), (k * engine::Decimal(50)).ToString()}));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
  EXPECT_EQ(session->TotalWinForFG, k * engine::Decimal(650));
  EXPECT_FALSE(game) << "the board closed";
}

}  // namespace
