// The whole cycle of machine 111 in the shipped client, driven by clicks: the lobby tile, the
// currency, the machine scene with its skin and reels, the bet-level panel changed once, ten
// spins through the interface's spin button (wins, a free game, a bet the server refuses, which
// is played as sent), an auto-spin run of five, and the back button, which
// returns to the lobby and unloads the machine's scene. Online against the local test server
// (its drawn spins, seeded), and offline with the demo panels.
#include <gtest/gtest.h>

#include <string>

#include "engine/animator.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/game_states.h"
#include "lobby/hub/ui_coin_select.h"
#include "lobby/hub/ui_lobby.h"
#include "net/client_socket.h"
#include "slot/engine/bet_ladder.h"
#include "slot/engine/components/base_free_game_layout.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/session/slot_layers.h"
#include "slot/session/ui_slot_bet_level.h"
#include "slot/ui/slot_game_ui.h"
#include "support/bus_recorder.h"
#include "support/in_process_client.h"

namespace {

using varemo::testserver::Endpoint;
using Zolv::Varemo::DataStructure::PlayerAccountData;
using Zolv::Varemo::GameFlow::LobbyState;

constexpr const char* kSpin = "SlotGameUI/BottomBar/ButtonSpin";
constexpr const char* kStop = "SlotGameUI/BottomBar/ButtonStop";

class SlotCycleTest : public clienttest::InProcessClient {
 protected:
  SlotCycleTest() {
    UILobby::_isFristLoginIn = false;  // no activity popup over the tiles
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
  }
  ~SlotCycleTest() override {
    app.reset();
    UILobby::_isFristLoginIn = true;
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
  }

  void Boot() {
    BootToLobby();
    ASSERT_TRUE(RunUntil([] { return engine::Find("LobbyCanvas") && !engine::Find("LogoCanvas"); }, 10));
  }

  /// The player's road into the machine: the tile, the currency, confirm; the scene loads.
  void TapMachine(const std::string& coin) {
    engine::ui::PointerInput::ClickOn("LobbyCanvas/GameList/Tiles/GameSelect_111");
    ASSERT_TRUE(RunUntil([] { return UICoinSelect::Instance.Get() && UICoinSelect::Instance.Get()->IsOpen(); }, 2));
    engine::ui::PointerInput::ClickOn("CoinSelect/Panel/" + coin);
    RunFor(0.1);
    engine::ui::PointerInput::ClickOn("CoinSelect/Panel/Confirm");
    ASSERT_TRUE(RunUntil([this] { return log.Contains("[GameSelect] game 111 is ready"); }, 10))
        << "the machine's scene loaded";
    session = SlotGameManager::Instance();
    ASSERT_NE(session, nullptr);
    flow = session->slotGameFlow.Get();
    ASSERT_NE(flow, nullptr);
    RunFor(0.2);
    // The skin and the reels of machine 111.
    ASSERT_NE(SlotUIManager::Instance(), nullptr);
    EXPECT_NE(engine::Find("SlotSkin"), nullptr);
    ASSERT_NE(SlotReelControl::Main(), nullptr);
    EXPECT_TRUE(SlotReelControl::Main()->Ready());
    ASSERT_NE(SlotGameUI::instance(), nullptr);
  }

  /// The bet-level panel shown at entry: level 2 picked and applied by closing the panel.
  void PickSecondLevel() {
    auto* panel = engine::FindObjectOfType<UISlotBetLevel>();
    ASSERT_NE(panel, nullptr);
    const double firstBet = session->BetMoneyNow();
    panel->toggle_Level[1]->SetIsOn(true);
    engine::ui::PointerInput::ClickOn("UISlotBetLevel/Panel/ButtonClose");
    ASSERT_TRUE(RunUntil([panel] { return !panel->gameObject().ActiveSelf() && BetLadder::LevelID() == 1; }, 5));
    RunFor(0.2);
    EXPECT_GT(session->BetMoneyNow(), firstBet) << "level 2 bets more";
    EXPECT_EQ(Shown("SlotGameUI/BottomBar/TextBetNum"), SlotGameUI::ChangeDataToD(session->BetMoneyNow()).ToString());
  }

  static std::string Shown(const std::string& path) {
    engine::GameObject* o = engine::Find(path);
    auto* text = o ? o->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
    return text ? text->text() : std::string("missing");
  }

  bool Settled() const {
    return flow->GetCurrentAnimatorStateInfo(0).IsName("Idle") && !session->isSpining &&
           !session->SettlementPending() && !SlotProcessManager::Instance()->IsRunning() &&
           BaseFreeGameLayoutObject::Live() == nullptr && GameModeStack::GetGameState() == CurrentSlotGameType::InMG;
  }

  /// One click of the spin button, then until the machine waits for the next spin.
  bool SpinAndSettle(double seconds = 90) {
    engine::ui::PointerInput::ClickOn(kSpin);
    RunFor(0.7);
    return RunUntil([this] { return Settled(); }, seconds);
  }

  /// Holds the spin button into auto-spin, lets five spins start, and presses stop.
  void AutoSpinFive(testsupport::BusRecorder& bus) {
    const int before = bus.Count("SetAutoNumber");
    engine::ui::PointerInput::DownOn(kSpin);
    RunFor(1.3);
    engine::ui::PointerInput::UpOn(kSpin);
    EXPECT_TRUE(flow->GetBool("AutoSpin"));
    ASSERT_TRUE(RunUntil([&] { return bus.Count("SetAutoNumber") == before + 5; }, 200)) << "five auto spins";
    EXPECT_EQ(Shown("SlotGameUI/BottomBar/ButtonStop/AutoNumber"), "5");
    engine::ui::PointerInput::ClickOn(kStop);
    RunFor(0.2);
    EXPECT_FALSE(flow->GetBool("AutoSpin"));
    ASSERT_TRUE(RunUntil([this] { return Settled(); }, 90));
    RunFor(3);
    EXPECT_EQ(bus.Count("SetAutoNumber"), before + 5) << "stop ended the run";
  }

  /// The back button: the lobby again, the machine's scene gone.
  void Back() {
    engine::ui::PointerInput::ClickOn("SlotGameUI/ButtonBack");
    ASSERT_TRUE(RunUntil([] { return engine::World::Current().FindScene("Slot_111") == nullptr; }, 5))
        << "the machine's scene was unloaded";
    ASSERT_TRUE(RunUntil([] { return LobbyState::IsInLobby && !SlotGameState::IsInGame; }, 5))
        << "the flow is back in the lobby";
    EXPECT_EQ(SlotGameManager::Instance(), nullptr);
    EXPECT_EQ(SlotGameUI::instance(), nullptr);
    EXPECT_EQ(SlotUtility::Hud, nullptr);
    EXPECT_FLOAT_EQ(SlotHud::timeScale, 1);
    engine::GameObject* lobby = engine::Find("LobbyCanvas");
    ASSERT_NE(lobby, nullptr);
    EXPECT_TRUE(lobby->ActiveInHierarchy()) << "the lobby is shown";
  }

  SlotGameManager* session = nullptr;
  engine::Animator* flow = nullptr;
};

TEST_F(SlotCycleTest, OnlineFromTheTileThroughTenSpinsAutoAndBackToTheLobby) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  std::string error;
  script.slotMachine = varemo::testserver::SlotMachineDraw::FromJson(
      *engine::Resources::LoadJson(SlotGameConfig::AssetPath(111)), &error);
  ASSERT_TRUE(script.slotMachine) << error;
  // Seed 42 draws two wins, then a free game; the second bet is refused.
  script.slotSeed = 42;
  script.startBalance = 1000;
  script.refuseBets = {1};
  GoOnline(std::move(script));
  Boot();
  TapMachine("Gold");
  // The game server's scene data comes while the launch loads the scene: no warning for it.
  EXPECT_TRUE(RunUntil([this] { return log.Contains("RECOVER DATA ISNULL"); }, 5));
  for (const engine::log::Line& line : log.Lines())
    EXPECT_NE(line.level, engine::log::Level::Warning) << "no warning on the way in: " << line.text;
  ASSERT_TRUE(RunUntil([this] { return !server->ReceivedWith(Endpoint::Game, 1, 2).empty(); }, 3)) << "init-over";
  PickSecondLevel();
  EXPECT_EQ(server->ReceivedWith(Endpoint::Game, 3, 3).size(), 1u) << "one level request";
  testsupport::BusRecorder bus({"SetAutoNumber", "FreeGameFinish", "UpdateJpScore"});

  int wins = 0;
  bool refusedSeen = false;
  for (int spin = 1; spin <= 10; ++spin) {
    const size_t betsBefore = server->ReceivedWith(Endpoint::Game, 3, 0).size();
    ASSERT_TRUE(SpinAndSettle()) << "spin " << spin;
    ASSERT_GT(server->ReceivedWith(Endpoint::Game, 3, 0).size(), betsBefore) << "spin " << spin << " was a bet";
    ASSERT_NE(session->result, nullptr);
    if (session->result->errcode != 0) {
      // The refusal is played like any reply; its balance is the server's, untouched by the bet.
      EXPECT_FALSE(refusedSeen) << "one bet is refused";
      refusedSeen = true;
      EXPECT_EQ(spin, 2) << "the second bet was refused";
    }
    if (session->result->WinMoney > engine::Decimal()) ++wins;
    // The shown balance is the server's last record: the spin's, or its free game's last spin.
    ASSERT_NE(SlotProcessManager::Instance()->GetCurentResult(), nullptr);
    EXPECT_DOUBLE_EQ(PlayerAccountData::CurrentCurrencyBalance(),
                     SlotProcessManager::Instance()->GetCurentResult()->blance)
        << "spin " << spin;
  }
  EXPECT_TRUE(refusedSeen);
  EXPECT_GE(bus.Count("FreeGameFinish"), 1) << "a free game was played and settled";
  EXPECT_GE(wins, 2);
  // Every main-game stop grows the grand meter by 1000 (the refused bet's too).
  const int stops = bus.Count("UpdateJpScore");
  EXPECT_GE(stops, 10);
  EXPECT_EQ(session->jPScore.Grand, engine::Decimal(50000 + 1000 * stops));

  AutoSpinFive(bus);
  Back();
  EXPECT_TRUE(net::ClientSocket::Instance->IsLobbyAlive()) << "the lobby connection is alive";
  RunFor(6);
  EXPECT_TRUE(net::ClientSocket::Instance->IsLobbyAlive()) << "its heartbeat goes on";
  EXPECT_EQ(lobbies, 1) << "no new login";
}

TEST_F(SlotCycleTest, OfflineWithTheDemoPanelsAndBackToTheLobby) {
  Boot();
  PlayerAccountData::UpdateBalance(100, 100);
  TapMachine("Silver");
  PickSecondLevel();
  testsupport::BusRecorder bus({"SetAutoNumber", "FreeGameFinish"});
  engine::Random::InitState(17);
  for (int spin = 1; spin <= 10; ++spin) {
    if (spin == 4) TriggerManager::Broadcast("SetDemoFreeGame", TriggerType::Trigger, "FG");
    const int settled = log.Count(">>>SettlementFinish");
    ASSERT_TRUE(SpinAndSettle()) << "spin " << spin;
    EXPECT_GT(log.Count(">>>SettlementFinish"), settled) << "spin " << spin << " reached its round's end";
  }
  EXPECT_GE(bus.Count("FreeGameFinish"), 1) << "the demo free game (a drawn panel may bring another)";
  EXPECT_DOUBLE_EQ(PlayerAccountData::SilverCoin(), 100) << "offline play spends nothing";
  AutoSpinFive(bus);
  Back();
}

}  // namespace
