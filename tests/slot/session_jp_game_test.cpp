// The shipped jackpot card pick: the pick's end by a table of pick sequences, the whole board
// offline (cards dealt, the third pick of a kind ending the picking, picked cards left bright, the
// settlement paying the client's price), and a board that could never end refused when it starts.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/random.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/scene_loading.h"
#include "session_fixture.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/session/slot_jp_game.h"
#include "support/bus_recorder.h"
#include "support/in_process_client.h"

namespace {

using sessiontest::FindIn;

TEST(JPPickEnd, FirstKindPickedThreeTimesWins) {
  struct Case {
    std::vector<int> picks;
    std::optional<int> won;
    size_t decidedAt;  // picks counted when the kind was decided (0: never)
  };
  // clang-format off
  const Case cases[] = {
      {{0, 0, 0}, 0, 3},
      {{0, 1, 2, 3, 0, 1, 2, 3, 2}, 2, 9},   // eight picks, two of each kind, then the ninth decides
      {{3, 3, 1, 3, 1, 1}, 3, 4},             // a later third pick of another kind changes nothing
      {{0, 1, 0, 1}, std::nullopt, 0},
      {{}, std::nullopt, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    JPPickCounter counter;
    size_t decidedAt = 0;
    for (size_t i = 0; i < c.picks.size(); ++i)
      if (counter.Pick(c.picks[i]) && decidedAt == 0) decidedAt = i + 1;
    EXPECT_EQ(counter.Won(), c.won);
    EXPECT_EQ(decidedAt, c.decidedAt);
  }
}

class SlotJPGameTest : public sessiontest::SessionTest {};

TEST_F(SlotJPGameTest, ThirdPickOfAKindWinsItsJackpotOffline) {
  UseMachine(111);
  engine::Random::InitState(3);
  testsupport::BusRecorder bus({"UpdateTotalWin"});
  engine::GameObject* made = Make("Prefabs/Slot/SlotJPGame");
  ASSERT_NE(made, nullptr);
  engine::Handle<engine::GameObject> panel(made);
  auto* game = made->GetComponent<SlotJPGame>();
  Run(1.0 / 60.0);
  EXPECT_EQ(FindIn(made, "Grand")->GetComponent<engine::ui::Text>()->text(), "50,000.00");
  EXPECT_EQ(FindIn(made, "Mini")->GetComponent<engine::ui::Text>()->text(), "1,000.00");
  engine::GameObject* board = FindIn(made, "Board");
  ASSERT_EQ(game->allCards.size(), 12u);
  EXPECT_EQ(board->transform().ChildCount(), 12);
  // The template shows the board as soon as the panel starts.
  EXPECT_TRUE(board->ActiveSelf());

  auto cardOf = [&](int kind, int nth) -> JPGameCard* {
    for (const auto& c : game->allCards)
      if (c->ID() == kind && nth-- == 0) return c.Get();
    return nullptr;
  };
  // Two of each kind, then the third Major; a quick further pick of a Grand changes nothing.
  for (int kind = 0; kind < 4; ++kind) {
    cardOf(kind, 0)->cardButton->Press();
    cardOf(kind, 1)->cardButton->Press();
  }
  EXPECT_FALSE(log.Contains("JP Win"));
  cardOf(2, 2)->cardButton->Press();
  EXPECT_TRUE(log.Contains("JP Win"));
  cardOf(3, 2)->cardButton->Press();
  EXPECT_FALSE(cardOf(3, 2)->isSelect) << "picking is over";
  EXPECT_EQ(game->jPGamePrize, JPGamePrize::Major);
  Run(0.6);
  EXPECT_EQ(cardOf(3, 2)->cardImage->color.r, 0.4f) << "a card not picked is shown dimmed";
  EXPECT_EQ(cardOf(2, 0)->cardImage->color.r, 1.f) << "a picked card is left alone";
  Run(2.0);
  EXPECT_TRUE(FindIn(made, "Settlement")->ActiveSelf());
  EXPECT_EQ(FindIn(made, "Prize")->GetComponent<engine::ui::Text>()->text(), "MAJOR");
  ASSERT_TRUE([&] {
    for (int i = 0; i < 600 && panel; ++i) Run(1.0 / 60.0);
    return !panel;
  }()) << "the panel removed itself";
  ASSERT_EQ(bus.Count("UpdateTotalWin"), 1);
  EXPECT_EQ(engine::Decimal::Parse(bus.Texts("UpdateTotalWin")[0]), engine::Decimal(10000));
}

TEST_F(SlotJPGameTest, BoardWithTwoCardsOfAKindIsRefused) {
  UseMachine(111);
  std::ifstream in(std::string(VAREMO_ASSETS_DIR) + "/Prefabs/Slot/SlotJPGame.json");
  nlohmann::json doc = nlohmann::json::parse(in);
  for (auto& c : doc["objects"][0]["components"])
    if (c["type"] == "SlotJPGame") c["fields"]["oneKindCardCount"] = 2;
  engine::SceneData::AddDocument("Tests/SlotJPGameTwoOfAKind", doc.dump());
  engine::GameObject* made = Make("Tests/SlotJPGameTwoOfAKind");
  ASSERT_NE(made, nullptr);
  engine::Handle<engine::GameObject> panel(made);
  Run(2.0 / 60.0);
  EXPECT_TRUE(log.Contains("can never end the pick"));
  EXPECT_FALSE(panel);
}

class SlotJPGameOnlineTest : public clienttest::InProcessClient {
 protected:
  SlotJPGameOnlineTest() {
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
  }
  ~SlotJPGameOnlineTest() override {
    app.reset();
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
  }
};

TEST_F(SlotJPGameOnlineTest, ClientPricedPrizeIsNotPaidOnline) {
  GoOnline();
  BootToLobby();
  SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(111)));
  Zolv::Varemo::GameFlow::LobbyState::GoToSlotGame();
  LoadSceneHelper::LoadAdditiveScene("Slot_111");
  ASSERT_TRUE(RunUntil([] { return SlotGameManager::Instance() && SlotProcessManager::Instance(); }, 10));
  ASSERT_TRUE(SlotGameManager::Instance()->Online());
  testsupport::BusRecorder bus({"UpdateTotalWin"});
  engine::GameObject* made = engine::Instantiate(engine::TemplateRef("Prefabs/Slot/SlotJPGame"));
  ASSERT_NE(made, nullptr);
  engine::Handle<engine::GameObject> panel(made);
  auto* game = made->GetComponent<SlotJPGame>();
  RunFor(0.05);
  TriggerManager::Broadcast("ShowJPItem", TriggerType::Trigger);
  int picked = 0;
  for (const auto& card : game->allCards)
    if (card->ID() == 0 && picked < 3) {
      card->cardButton->Press();
      ++picked;
    }
  ASSERT_TRUE(RunUntil([&] { return !panel; }, 15)) << "the pick ended";
  EXPECT_EQ(bus.Count("UpdateTotalWin"), 0);
  EXPECT_TRUE(log.Contains("MINI won; the server's result pays it"));
}

}  // namespace
