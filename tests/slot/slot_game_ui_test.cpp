// The in-game interface of machine 111 in the shipped client: the total-win figure's rules, the
// bet text, turbo, the sound switches, and the balance check before a spin (online), whose
// refusal opens the not-enough-balance panel and holds the spin only until the player can pay.
#include <gtest/gtest.h>

#include <string>

#include "engine/object.h"
#include "engine/resources.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "framework/account/player_account_data.h"
#include "framework/audio/audio_manager.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/scene_loading.h"
#include "framework/localisation/language.h"
#include "net/client_socket.h"
#include "net/socket_helper_collector.h"
#include "net/socket_helpers.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/ui/slot_game_ui.h"
#include "support/bus_recorder.h"
#include "support/in_process_client.h"

namespace {

using varemo::testserver::Endpoint;
using Zolv::Varemo::DataStructure::PlayerAccountData;

constexpr const char* kSpin = "SlotGameUI/BottomBar/ButtonSpin";

class SlotGameUITest : public clienttest::InProcessClient {
 protected:
  SlotGameUITest() {
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
  }
  ~SlotGameUITest() override {
    app.reset();
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
  }

  /// Online: the game connection to the local server's table of machine 111.
  void OpenTable() {
    net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
    std::string url;
    helpers->BrandHelper->Send_GetGameUrlRequest(
        111, net::BrandSocketHelper::SlotUrlCallback::From([&](const std::string& u) { url = u; }));
    ASSERT_TRUE(RunUntil([&] { return !url.empty(); }, 5));
    net::ClientSocket::Instance->ConectToGameSocket(url);
    ASSERT_TRUE(RunUntil([helpers] { return helpers->MainGameHelper->IsSitDown(); }, 5));
  }

  void EnterMachine() {
    SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(111)));
    Zolv::Varemo::GameFlow::LobbyState::GoToSlotGame();
    LoadSceneHelper::LoadAdditiveScene("Slot_111");
    ASSERT_TRUE(RunUntil([] { return SlotGameUI::instance() && SlotProcessManager::Instance(); }, 10));
    ui = SlotGameUI::instance();
    session = SlotGameManager::Instance();
    RunFor(0.1);
    engine::GameObject* levels = engine::Find("UISlotBetLevel");
    ASSERT_NE(levels, nullptr);
    engine::ui::PointerInput::ClickOn("UISlotBetLevel/Panel/ButtonClose");
    ASSERT_TRUE(RunUntil([levels] { return !levels->ActiveSelf(); }, 5));
  }

  std::string FigureText() const { return ui->TextTotalWin->textNumber->text(); }
  bool FigureShown() const { return ui->TextTotalWin->gameObject().ActiveSelf(); }

  /// Clicks spin (the click counts after the double-click interval).
  void ClickSpin() {
    engine::ui::PointerInput::ClickOn(kSpin);
    RunFor(0.7);
  }

  SlotGameUI* ui = nullptr;
  SlotGameManager* session = nullptr;
};

TEST_F(SlotGameUITest, TheTotalWinFigureAddsResetsAndShowsTheFreeGameTotal) {
  BootToLobby();
  EnterMachine();
  struct Step {
    const char* amount;
    const char* extra;  // nullptr: none
    const char* shown;  // the figure's text once rolled; nullptr: hidden
  };
  // clang-format off
  const Step steps[] = {
      {"1.5",  nullptr, "1.50"},
      {"2",    nullptr, "3.50"},     // wins add up until a reset
      {"-1",   nullptr, nullptr},    // the reset: value 0, hidden
      {"2.5K", nullptr, "2500.00"},  // a shortened amount
      {"-1",   nullptr, nullptr},
      {"0",    nullptr, nullptr},    // nothing won: stays hidden
      {"3",    "fg",    "7.00"},     // the free-game total, whatever the amount
      {"x",    nullptr, "7.00"},     // not an amount: nothing changes
  };
  // clang-format on
  TriggerManager::Broadcast("UpdateTotalWinForFG", TriggerType::Trigger, "7");
  for (const Step& step : steps) {
    const engine::Boxed extra = step.extra ? engine::Boxed(std::string(step.extra)) : engine::Boxed();
    TriggerManager::Broadcast("UpdateTotalWinUI", TriggerType::Trigger, step.amount, extra);
    RunFor(1.5);
    SCOPED_TRACE(step.amount);
    EXPECT_EQ(FigureShown(), step.shown != nullptr);
    if (step.shown) EXPECT_EQ(FigureText(), step.shown);
    else EXPECT_EQ(ui->TotalWinValue(), engine::Decimal());
  }
}

TEST_F(SlotGameUITest, TheMenuButtonOpensTheMachinesPayTableAndItsCloseButtonShutsIt) {
  BootToLobby();
  EnterMachine();
  ASSERT_TRUE(ui->payTableImage);
  engine::GameObject* table = &ui->payTableImage->transform().Parent()->gameObject();
  ASSERT_EQ(table->Name(), "PayTable");
  EXPECT_FALSE(table->ActiveSelf());
  engine::ui::PointerInput::ClickOn("SlotGameUI/ButtonMenu");
  RunFor(0.1);
  ASSERT_TRUE(table->ActiveInHierarchy()) << "the menu opens the pay table";
  ASSERT_NE(ui->payTableImage->sprite(), nullptr);
  EXPECT_EQ(ui->payTableImage->sprite()->name, "PayTable");
  EXPECT_EQ(ui->payTableText->text(), Language::Instance()->GetText("Slot_111_PayTable"));
  EXPECT_NE(ui->payTableText->text(), "Slot_111_PayTable") << "the key has a text";
  engine::ui::PointerInput::ClickOn("SlotGameUI/ButtonMenuClose");
  RunFor(0.1);
  EXPECT_FALSE(table->ActiveSelf());
}

TEST_F(SlotGameUITest, BetTextTurboAndTheSoundSwitches) {
  struct BetCase {
    double bet;
    const char* shown;
  };
  for (const BetCase& c : {BetCase{0.5, "0.5"}, BetCase{100, "100"}, BetCase{0.00001, "0.00001"}, BetCase{2.25, "2.25"},
                           BetCase{1e-7, "0.0000001"}, BetCase{1.5e-6, "0.0000015"}, BetCase{-2e-5, "-0.00002"}})
    EXPECT_EQ(SlotGameUI::ChangeDataToD(c.bet).ToString(), c.shown) << c.bet;

  BootToLobby();
  EnterMachine();
  EXPECT_EQ(ui->TextBetNum->text(), SlotGameUI::ChangeDataToD(session->BetMoneyNow()).ToString());

  // Offline, the tester's key Q names the top game mode.
  engine::ui::Input::KeyDown(engine::ui::KeyCode::Q);
  RunFor(0.05);
  engine::ui::Input::KeyUp(engine::ui::KeyCode::Q);
  EXPECT_TRUE(log.Contains("[SlotGameManager] top game mode: InMG"));

  // Turbo halves the waits after the reels; off restores them.
  engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ToggleTurbo");
  RunFor(0.1);
  EXPECT_FLOAT_EQ(SlotHud::timeScale, 2);
  EXPECT_FLOAT_EQ(SlotReelControl::timeScale, 2);
  engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ToggleTurbo");
  RunFor(0.1);
  EXPECT_FLOAT_EQ(SlotHud::timeScale, 1);

  // Music off mutes it; on gives back the volume it had.
  AudioManager* audio = AudioManager::Instance();
  ASSERT_NE(audio, nullptr);
  TriggerManager::Broadcast("SetBGMVolume", TriggerType::Trigger, "0.7");
  TriggerManager::Broadcast("SetSFXVolume", TriggerType::Trigger, "0.3");
  testsupport::BusRecorder bus({"SaveVolume"});
  engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ToggleMusic");
  RunFor(0.1);
  EXPECT_FLOAT_EQ(audio->BGM, 0);
  EXPECT_FLOAT_EQ(audio->SFX, 0.3f) << "the effects keep theirs";
  engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ToggleMusic");
  RunFor(0.1);
  EXPECT_FLOAT_EQ(audio->BGM, 0.7f);
  engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ToggleSound");
  RunFor(0.1);
  EXPECT_FLOAT_EQ(audio->SFX, 0);
  engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ToggleSound");
  RunFor(0.1);
  EXPECT_FLOAT_EQ(audio->SFX, 0.3f);
  EXPECT_EQ(bus.Count("SaveVolume"), 4) << "every switch saves";
}

TEST_F(SlotGameUITest, ARefusalForTheBalanceHoldsTheSpinOnlyUntilThePlayerCanPay) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  script.startBalance = 500;
  GoOnline(std::move(script));
  BootToLobby();
  OpenTable();
  EnterMachine();
  net::SocketHelperCollector::Instance->MainGameHelper->SendGameInitOver(false);
  testsupport::BusRecorder bus({"ClickSpin"});
  const double bet = session->BetMoneyNow();
  ASSERT_GT(bet, 0.01);
  const auto bets = [this] { return server->ReceivedWith(Endpoint::Game, 3, 0).size(); };

  // Gold below the bet: no spin, the panel names the currency.
  PlayerAccountData::SetCurrency("gcn");
  PlayerAccountData::UpdateGoldBalance(bet - 0.01);
  ClickSpin();
  EXPECT_EQ(bus.Count("ClickSpin"), 0);
  EXPECT_FALSE(ui->CanSpin());
  auto* panel = engine::FindObjectOfType<PanelNoMoneyCtrl>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->info->text(), "Your Gold balance is not enough for the game");
  EXPECT_TRUE(engine::Find(kSpin)->ActiveSelf()) << "the spin button is back";
  // The panel lies over the machine on its top layer: a click on its close button reaches it.
  engine::ui::RectTransformUtility::SyncLayout(panel->btnClose->transform());
  engine::ui::PointerInput::Click(engine::ui::RectTransformUtility::ScreenCenter(panel->btnClose->transform()));
  RunFor(0.1);
  EXPECT_FALSE(panel->gameObject().ActiveSelf()) << "the close button took the click";
  ClickSpin();
  EXPECT_EQ(bus.Count("ClickSpin"), 0) << "still not enough";
  EXPECT_TRUE(panel->gameObject().ActiveSelf()) << "the panel opened again";
  panel->btnClose->Press();

  // A balance exactly the bet frees the spin.
  PlayerAccountData::UpdateGoldBalance(bet);
  EXPECT_TRUE(ui->CanSpin());
  ClickSpin();
  EXPECT_EQ(bus.Count("ClickSpin"), 1);
  ASSERT_TRUE(
      RunUntil([&] { return bets() == 1 && !session->isSpining && !SlotProcessManager::Instance()->IsRunning(); }, 30));
  RunFor(1);

  // Silver: the reused panel is rewritten for the currency.
  PlayerAccountData::SetCurrency("scn");
  PlayerAccountData::UpdateSilverBalance(0);
  ClickSpin();
  EXPECT_EQ(engine::FindObjectOfType<PanelNoMoneyCtrl>(), panel) << "the pooled panel is reused";
  EXPECT_EQ(panel->info->text(), "Your SLIVER balance is not enough for the game");
  panel->btnClose->Press();
  EXPECT_EQ(bets(), 1u);

  // A bet change that the balance covers frees the spin too.
  PlayerAccountData::SetCurrency("gcn");
  engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ButtonBetPlus");
  RunFor(1);
  const double higher = session->BetMoneyNow();
  if (higher > bet) {
    PlayerAccountData::UpdateGoldBalance(bet);
    ClickSpin();
    EXPECT_FALSE(ui->CanSpin()) << "the higher bet is not covered";
    panel->btnClose->Press();
    engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ButtonBetMinus");
    RunFor(1);
    EXPECT_DOUBLE_EQ(session->BetMoneyNow(), bet);
    EXPECT_TRUE(ui->CanSpin()) << "the lower bet is";
  } else {
    ADD_FAILURE() << "bet plus did not raise the bet (" << higher << ")";
  }

  // Online too the tester's key Q names the top game mode.
  EXPECT_FALSE(log.Contains("top game mode"));
  engine::ui::Input::KeyDown(engine::ui::KeyCode::Q);
  RunFor(0.05);
  engine::ui::Input::KeyUp(engine::ui::KeyCode::Q);
  EXPECT_TRUE(log.Contains("[SlotGameManager] top game mode: InMG"));

  // Test mode does not look at the balance.
  session->isTest = true;
  EXPECT_TRUE(ui->JudgeBet());
  session->isTest = false;
}

TEST(SlotResultSound, ByTheResultsFeatureBits) {
  struct Case {
    uint32_t flag;
    const char* sound;
  };
  // clang-format off
  const Case cases[] = {
      {0, "NormalGameWin"}, {1, "NormalGameWin"}, {2, "FreeGameWin"}, {3, "FreeGameWin"},
      {4, "BonusGameWin"},  {5, "BonusGameWin"},  {6, "NormalGameWin"}, {8, "JacketPotWin"},
      {9, "JacketPotWin"},  {16, "ScatterWin"},   {17, "ScatterWin"},   {18, "NormalGameWin"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(SlotGameManager::ResultSound(c.flag), c.sound) << c.flag;
}

}  // namespace
