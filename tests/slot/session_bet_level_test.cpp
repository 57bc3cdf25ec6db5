// The shipped bet-level panels in machine 111 as the client plays it offline (the lobby, the
// machine's scene, the panel template): what each level shows, the first close applying level 1,
// a close with the level in force only hiding the panel, another level applying its first bet,
// bet steps into another level moving the panel's level, and the four-level variant's cycling.
#include <gtest/gtest.h>

#include "engine/scene_data.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/scene_loading.h"
#include "slot/engine/bet_ladder.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/session/ui_slot_bet_level.h"
#include "support/bus_recorder.h"
#include "support/in_process_client.h"

namespace {

class BetLevelPanelTest : public clienttest::InProcessClient {
 protected:
  BetLevelPanelTest() {
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
  }
  ~BetLevelPanelTest() override {
    app.reset();
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
  }

  /// The lobby's launch of machine 111: its configuration made current, the flow's "SlotGame",
  /// its scene, run until the session is up.
  void EnterMachine111() {
    BootToLobby();
    SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(111)));
    Zolv::Varemo::GameFlow::LobbyState::GoToSlotGame();
    LoadSceneHelper::LoadAdditiveScene("Slot_111");
    ASSERT_TRUE(RunUntil([] { return SlotGameManager::Instance() && SlotProcessManager::Instance(); }, 10));
    session = SlotGameManager::Instance();
  }

  /// Machine 111 entered, then the panel template placed in the machine's scene.
  void EnterWithPanel(const char* templatePath) {
    EnterMachine111();
    RunFor(0.1);
    root = engine::Instantiate(engine::TemplateRef(templatePath));
    ASSERT_NE(root, nullptr);
    panel = root->GetComponent<UISlotBetLevel>();
    ASSERT_NE(panel, nullptr);
    RunFor(0.05);
  }

  std::string Sprite(engine::ui::Image* image) const {
    return image && image->sprite() ? image->sprite()->name : std::string("none");
  }
  std::vector<std::string> Symbols() const {
    std::vector<std::string> out;
    for (const auto& image : panel->images) out.push_back(Sprite(image.Get()));
    return out;
  }
  std::vector<bool> Effects() const {
    std::vector<bool> out;
    for (const auto& effect : panel->bigOddObjEffect) out.push_back(effect->ActiveSelf());
    return out;
  }

  SlotGameManager* session = nullptr;
  engine::GameObject* root = nullptr;
  UISlotBetLevel* panel = nullptr;
};

TEST(BetLevelTables, VariantsAndOddText) {
  // clang-format off
  EXPECT_EQ(BetLevelIndexs(0), (std::array<int32_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(BetLevelIndexs(1), (std::array<int32_t, 4>{0, 0, 0, 1}));
  EXPECT_EQ(BetLevelIndexs(2), (std::array<int32_t, 4>{0, 0, 1, 1}));
  EXPECT_EQ(BetLevelIndexs(3), (std::array<int32_t, 4>{0, 1, 1, 1}));
  EXPECT_EQ(BetLevelIndexs(4), (std::array<int32_t, 4>{1, 1, 1, 1}));
  EXPECT_EQ(PiratesBetLevelIndexs(0), (std::array<int32_t, 4>{1, 0, 0, 0}));
  EXPECT_EQ(PiratesBetLevelIndexs(3), (std::array<int32_t, 4>{1, 1, 1, 1}));
  // clang-format on
  EXPECT_EQ(BetLevelOddText(FafafaIconBetData{{"50", "20", "5"}}), "5 - 50 \n4 - 20 \n3 - 5");
  EXPECT_EQ(BetLevelOddText(FafafaIconBetData{{"50"}}), "5 - 50 \n4 -  \n3 - ");
}

TEST_F(BetLevelPanelTest, LevelsShowTheirPicturesAndClosingAppliesThePick) {
  EnterWithPanel("Prefabs/Slot/UISlotBetLevel");
  testsupport::BusRecorder bus({"SetGameLevel", "UpdaetJpInfo"});
  // Level 1 first, with each level's first bet of the player's currency (three levels in 111).
  EXPECT_EQ(Symbols(), (std::vector<std::string>{"Symbol1", "Symbol2", "Symbol3", "Symbol4"}));
  EXPECT_EQ(Effects(), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(panel->oddTexts[0]->text(), "5 - 50 \n4 - 20 \n3 - 5");
  std::vector<std::string> bets;
  for (const auto& t : panel->bet_Texts) bets.push_back(t->text());
  EXPECT_EQ(bets, (std::vector<std::string>{"0.2", "2", "10", "", ""}));  // offline: silver

  // Level 3: big-odd pictures and effects of symbols 3 and 4 only, the item icons alike.
  panel->toggle_Level[2]->SetIsOn(true);
  EXPECT_EQ(Symbols(), (std::vector<std::string>{"Symbol1", "Symbol2", "Symbol7", "Symbol8"}));
  EXPECT_EQ(Effects(), (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(Sprite(panel->itemIcon[3].Get()), "Symbol8");
  EXPECT_EQ(panel->oddTexts[2]->text(), "5 - 60 \n4 - 24 \n3 - 9");

  // First close with level 1 shown: level 1 is still applied (a request behind the mask).
  panel->toggle_Level[0]->SetIsOn(true);
  log.Clear();
  panel->buttonClose->Press();
  RunFor(0.05);
  EXPECT_TRUE(log.Contains("切換LevelID:0"));
  EXPECT_FALSE(root->ActiveSelf());
  ASSERT_EQ(bus.Count("SetGameLevel"), 1);
  EXPECT_EQ(*bus.Of("SetGameLevel")[0].object.As<int32_t>(), 0);

  // Shown again and closed with the level in force: only hidden, "SetGameLevel" again.
  log.Clear();
  panel->OpenBetLevelPanel();
  EXPECT_TRUE(panel->toggle_Level[0]->isOn());
  panel->CloseBetLevelPanel();
  EXPECT_FALSE(log.Contains("切換LevelID"));
  EXPECT_FALSE(root->ActiveSelf());
  EXPECT_EQ(bus.Count("SetGameLevel"), 2);

  // Another level: applied, the bet becomes its first bet and the meters follow it.
  panel->OpenBetLevelPanel();
  panel->toggle_Level[1]->SetIsOn(true);
  panel->CloseBetLevelPanel();
  RunFor(0.05);
  EXPECT_EQ(BetLadder::LevelID(), 1);
  EXPECT_DOUBLE_EQ(session->BetMoneyNow(), 2);
  EXPECT_FALSE(root->ActiveSelf());
  ASSERT_GE(bus.Count("UpdaetJpInfo"), 1);
  EXPECT_DOUBLE_EQ(*bus.Of("UpdaetJpInfo").back().object.As<double>(), 2);
  EXPECT_EQ(*bus.Of("SetGameLevel").back().object.As<int32_t>(), 1);

  // Bet steps from a level-2 bet into level 3 move the panel's level through "UpdaetItemIcon".
  session->AddBetMoneyIndex();  // 4
  session->AddBetMoneyIndex();  // 10, level 3
  RunFor(0.05);
  EXPECT_EQ(panel->_currentSelectedLevelID, 2);
  EXPECT_EQ(Sprite(panel->itemIcon[2].Get()), "Symbol7");
  // A level outside 0..4 keeps the variants.
  TriggerManager::Broadcast("UpdaetItemIcon", TriggerType::Trigger, {}, engine::Boxed(int32_t{7}));
  EXPECT_EQ(panel->_currentSelectedLevelID, 2);
  EXPECT_EQ(panel->indexs, (std::array<int32_t, 4>{0, 0, 1, 1}));
}

TEST_F(BetLevelPanelTest, ThePlayerOpensTheScenesPanelAgainFromTheInfoButtonAndPicksALevel) {
  EnterMachine111();
  RunFor(0.5);
  engine::GameObject* shown = engine::Find("UISlotBetLevel");
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(shown->ActiveSelf()) << "the skin shows the panel at entry";
  engine::ui::PointerInput::ClickOn("UISlotBetLevel/Panel/ButtonClose");
  ASSERT_TRUE(RunUntil([shown] { return !shown->ActiveSelf(); }, 2)) << "the first close applied level 1";

  engine::ui::PointerInput::ClickOn("BetLevelOpener/ButtonInfo");
  ASSERT_TRUE(RunUntil([shown] { return shown->ActiveSelf(); }, 2)) << "the info button opened the panel again";
  engine::ui::PointerInput::ClickOn("UISlotBetLevel/Panel/Levels/Level2");
  RunFor(0.1);
  engine::ui::PointerInput::ClickOn("UISlotBetLevel/Panel/ButtonClose");
  ASSERT_TRUE(RunUntil([shown] { return !shown->ActiveSelf(); }, 2)) << "the close applied the pick";
  EXPECT_EQ(BetLadder::LevelID(), 1);
  EXPECT_DOUBLE_EQ(session->BetMoneyNow(), 2) << "level 2's first bet";

  // During a feature the info button does not take the click.
  SlotUtility::Hud->SetBackButtonActive(false);
  engine::ui::PointerInput::ClickOn("BetLevelOpener/ButtonInfo");
  RunFor(0.2);
  EXPECT_FALSE(shown->ActiveSelf());
}

TEST_F(BetLevelPanelTest, VariantCyclesItsLevelsUntilAStopToggle) {
  EnterWithPanel("Prefabs/Slot/UISlotBetLevelForPirates");
  auto shown = [&] { return panel->_currentSelectedLevelID; };
  EXPECT_EQ(shown(), 0);
  EXPECT_EQ(Effects(), (std::vector<bool>{true, false, false, false}));
  RunFor(2.0);
  EXPECT_EQ(shown(), 1);
  RunFor(2.0);
  EXPECT_EQ(shown(), 2);
  EXPECT_EQ(Effects(), (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(panel->oddTexts[0]->text(), "3");
  panel->toggle_Level_Stop[1]->SetIsOn(true);  // pick level 2: the cycling stops
  EXPECT_EQ(shown(), 1);
  RunFor(3.0);
  EXPECT_EQ(shown(), 1);
  panel->CloseBetLevelPanel();
  RunFor(0.05);
  EXPECT_EQ(BetLadder::LevelID(), 1);
  EXPECT_FALSE(root->ActiveSelf());
}

}  // namespace
