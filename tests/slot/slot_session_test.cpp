// Machine 111 as the shipped client plays it: the scene "Slot_111" loaded through the client's
// scene loading after the flow's "SlotGame", its flow, session controller and result chain from
// the shipped assets. Offline the spins come from the demo panels and a built-in free game runs
// to its settlement; online they are bets on the local slot server, one of them refused (and played
// as sent) and one answered late; a state to resume that leaves a free game pending resumes it; the totals, the
// jackpot meters and the treasure counter follow the bus; the machine plays on by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/animator.h"
#include "engine/audio/audio_engine.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/game_states.h"
#include "framework/flow/scene_loading.h"
#include "framework/ui/dialogs.h"
#include "net/client_socket.h"
#include "net/socket_helper_collector.h"
#include "net/socket_helpers.h"
#include "slot/engine/components/base_free_game_layout.h"
#include "slot/engine/components/slot_autoplay.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/session/slot_free_game.h"
#include "slot/session/slot_jp_game.h"
#include "slot/session/slot_logos.h"
#include "slot/session/ui_slot_bet_level.h"
#include "slot/ui/slot_game_ui.h"
#include "support/bus_recorder.h"
#include "support/in_process_client.h"

namespace {

using varemo::testserver::Endpoint;
using Zolv::Varemo::DataStructure::PlayerAccountData;

class SlotSessionTest : public clienttest::InProcessClient {
 protected:
  SlotSessionTest() {
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
    SlotUtility::isDisconnect = false;  // a resumed state of an earlier test keeps the bet-level panel shut
  }
  ~SlotSessionTest() override {
    app.reset();
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
  }

  /// Opens the game connection to the local server's table of machine 111 (the lobby's road).
  void OpenTable() {
    net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
    ASSERT_NE(helpers, nullptr);
    std::string url;
    helpers->BrandHelper->Send_GetGameUrlRequest(
        111, net::BrandSocketHelper::SlotUrlCallback::From([&](const std::string& u) { url = u; }));
    ASSERT_TRUE(RunUntil([&] { return !url.empty(); }, 5)) << "the game address came";
    net::ClientSocket::Instance->ConectToGameSocket(url);
    ASSERT_TRUE(RunUntil([helpers] { return helpers->MainGameHelper->IsSitDown(); }, 5)) << "seated at the table";
  }

  /// The lobby's launch: the configuration made current, the flow's "SlotGame", the scene.
  void EnterMachine() {
    SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(111)));
    Zolv::Varemo::GameFlow::LobbyState::GoToSlotGame();
    LoadSceneHelper::LoadAdditiveScene("Slot_111");
    ASSERT_TRUE(RunUntil([] { return SlotGameManager::Instance() && SlotProcessManager::Instance(); }, 10))
        << "the machine scene loaded";
    session = SlotGameManager::Instance();
    flowAnimator = session->slotGameFlow.Get();
    ASSERT_NE(flowAnimator, nullptr);
    RunFor(0.1);
    // The bet-level panel opens with the machine: the player closes it (keeping level 1).
    engine::GameObject* levels = engine::Find("UISlotBetLevel");
    ASSERT_TRUE(levels && levels->ActiveSelf()) << "the bet-level panel is shown at entry";
    engine::ui::PointerInput::ClickOn("UISlotBetLevel/Panel/ButtonClose");
    ASSERT_TRUE(RunUntil([levels] { return !levels->ActiveSelf(); }, 5)) << "the bet-level panel closed";
  }

  bool InState(const char* name) const { return flowAnimator->GetCurrentAnimatorStateInfo(0).IsName(name); }

  /// True when the machine waits for the next spin: no spin, round, feature or replay under way.
  bool Settled() const {
    return InState("Idle") && !session->isSpining && !session->SettlementPending() &&
           !SlotProcessManager::Instance()->IsRunning() && BaseFreeGameLayoutObject::Live() == nullptr &&
           GameModeStack::GetGameState() == CurrentSlotGameType::InMG;
  }

  /// Clicks the interface's spin button (a click counts once the double-click interval is over).
  void PressSpin() {
    engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ButtonSpin");
    RunFor(0.7);
  }

  /// Presses spin and runs until the machine is settled again (a demo panel or a drawn spin may
  /// start a free game); false when it is not within `seconds`.
  bool SpinAndSettle(double seconds = 60) {
    PressSpin();
    return RunUntil([this] { return Settled(); }, seconds);
  }

  int Settlements() const { return log.Count(">>>SettlementFinish"); }

  SlotGameManager* session = nullptr;
  engine::Animator* flowAnimator = nullptr;
};

TEST_F(SlotSessionTest, OfflineDemoSpinsAndAFreeGameRunThroughTheChain) {
  BootToLobby();
  EnterMachine();
  testsupport::BusRecorder bus({"ClickSpin", "StopSpin", "AleardyCanSpin", "FreeGameFinish", "UpdateTotalWinForFG"});
  EXPECT_TRUE(InState("Idle"));
  EXPECT_EQ(GameModeStack::States(), (std::vector<CurrentSlotGameType>{CurrentSlotGameType::InMG}));

  std::vector<std::vector<int32_t>> panels;
  for (const DemowhellsData& d : session->demo.demowhellsData)
    if (d.GameID == 111)
      for (const WhellsData& w : d.demowhells) panels.push_back(w.whell);
  ASSERT_FALSE(panels.empty());
  engine::Random::InitState(11);
  for (int spin = 1; spin <= 3; ++spin) {
    const int settled = Settlements();
    ASSERT_TRUE(SpinAndSettle()) << "spin " << spin;
    EXPECT_GT(Settlements(), settled) << "the round reached its end";
    const auto played = SlotProcessManager::Instance()->GetCurentResult();
    ASSERT_NE(played, nullptr);
    EXPECT_NE(std::find(panels.begin(), panels.end(), played->Panel), panels.end()) << "a demo panel of 111";
    EXPECT_DOUBLE_EQ(played->BetMoney, 1.0);
  }
  EXPECT_EQ(bus.Count("ClickSpin"), 3);
  EXPECT_EQ(bus.Count("StopSpin"), 3);

  // The tester's free-game panel: the generic free game plays its spins, ends and is settled.
  const int settledBefore = Settlements();
  const int freeGamesBefore = bus.Count("FreeGameFinish");
  const size_t reportsBefore = bus.Texts("UpdateTotalWinForFG").size();
  TriggerManager::Broadcast("SetDemoFreeGame", TriggerType::Trigger, "FG");
  PressSpin();
  // The reels land (2.9 s) and fly the Wilds' coins to the treasure (3 s each) before the chain runs.
  ASSERT_TRUE(RunUntil([] { return BaseFreeGameLayoutObject::Live() != nullptr; }, 30));
  EXPECT_EQ(GameModeStack::GetGameState(), CurrentSlotGameType::InFG);
  EXPECT_EQ(session->FreeGameCount, 5) << "a local result carries no count: the template's";
  // The free game's end brings back the spin button a feature's presentation may have hidden.
  engine::GameObject* spinButton = engine::Find("SlotGameUI/BottomBar/ButtonSpin");
  ASSERT_NE(spinButton, nullptr);
  spinButton->SetActive(false);
  // Five free spins with their landings, wins and waits (a spin with an anticipation lands later).
  ASSERT_TRUE(RunUntil([&] { return bus.Count("FreeGameFinish") == freeGamesBefore + 1; }, 120))
      << "the free game ended";
  EXPECT_TRUE(spinButton->ActiveInHierarchy()) << "the free game's end shows the spin button";
  EXPECT_EQ(bus.Texts("UpdateTotalWinForFG").size() - reportsBefore, 5u) << "one report per free spin";
  EXPECT_EQ(session->FreeGameCount, 0);
  // The free game's round ends, then the settlement replays its total as a second round.
  ASSERT_TRUE(RunUntil([&] { return Settlements() == settledBefore + 2 && Settled(); }, 20));
  EXPECT_TRUE(log.Contains("Free game object Execute()"));
  EXPECT_EQ(GameModeStack::States(), (std::vector<CurrentSlotGameType>{CurrentSlotGameType::InMG}));
  EXPECT_EQ(BaseFreeGameLayoutObject::Live(), nullptr) << "the free game destroyed itself";
  const auto replay = SlotProcessManager::Instance()->GetCurentResult();
  ASSERT_NE(replay, nullptr);
  EXPECT_TRUE(replay->OnlyHighPay) << "the settlement replayed the free game's total";
  EXPECT_EQ(replay->WinMoney, session->TotalWinForFG);

  // The machine plays on after the feature.
  ASSERT_TRUE(SpinAndSettle());
  EXPECT_EQ(bus.Count("ClickSpin"), 5) << "every spin was asked for once";
}

TEST_F(SlotSessionTest, TotalsJackpotMetersAndTheTreasureFollowTheBus) {
  BootToLobby();
  EnterMachine();
  testsupport::BusRecorder bus({"UpdateJpScore", "CollectTreasure"});
  for (const char* win : {"2.5", "-5", "x"})
    TriggerManager::Broadcast("UpdateTotalWinForFG", TriggerType::Trigger, win);
  for (const char* win : {"2.5", "-5"}) TriggerManager::Broadcast("UpdateTotalWinForBG", TriggerType::Trigger, win);
  EXPECT_EQ(session->TotalWinForFG.ToString(), "2.5") << "only gains count in the free-game total";
  EXPECT_EQ(session->TotalWinForBG.ToString(), "-2.5") << "the bonus total takes both signs";
  TriggerManager::Broadcast("ResetTotalWinForFG", TriggerType::Trigger);
  EXPECT_EQ(session->TotalWinForFG, engine::Decimal());

  // "SetSlotConfig" puts back the machine's own amount-to-level map that a feature had replaced.
  const BetConfig* betConfig = SlotUtility::CurrentBetConfig();
  const CurrencyBetData* own = betConfig ? betConfig->FindCurrency(PlayerAccountData::CurrentCurrency()) : nullptr;
  ASSERT_NE(own, nullptr);
  ASSERT_GE(own->BetDatas.size(), 2u);
  ASSERT_FALSE(own->BetDatas[1].BetMoneyLevels.empty());
  const double upper = own->BetDatas[1].BetMoneyLevels.front();
  const int32_t upperLevel = own->BetDatas[1].Threadhold - 1;
  ASSERT_GT(upperLevel, 0);
  BetLadder::SetBetLevelMapping(nullptr, "");
  ASSERT_EQ(BetLadder::GetLevelIDByBetAmound(upper), 0);
  TriggerManager::Broadcast("SetSlotConfig", TriggerType::Trigger);
  EXPECT_EQ(BetLadder::GetLevelIDByBetAmound(upper), upperLevel);

  engine::Random::InitState(3);
  // The meters sit on the scene's foreground layer.
  const auto meter = [](const char* name) {
    engine::GameObject* value = engine::Find(std::string("SlotSkin/Layer_Foreground/SlotJackpotUI/") + name + "/Value");
    return value ? value->GetComponentInChildren<engine::ui::Text>(true)->text() : std::string("missing");
  };
  // Before any stop the meters follow the bet.
  const engine::Decimal bet = engine::Decimal::FromDouble(session->BetMoneyNow());
  EXPECT_EQ(meter("Grand"), (bet * engine::Decimal(500)).Cut(2).ToString());
  EXPECT_EQ(meter("Major"), (bet * engine::Decimal(100)).Cut(2).ToString());
  EXPECT_EQ(meter("Mini"), (bet * engine::Decimal(10)).Cut(2).ToString());
  // Every main-game stop grows the grand and major meters (50000 + 1000·n, 10000 + 500·n) and
  // the scene's meters roll to them.
  for (int spin = 0; spin < 2; ++spin) ASSERT_TRUE(SpinAndSettle());
  EXPECT_EQ(bus.Count("UpdateJpScore"), 2);
  EXPECT_EQ(session->jPScore.Grand.ToString(), "52000");
  EXPECT_EQ(session->jPScore.Major.ToString(), "11000");
  EXPECT_EQ(session->jPScore.Minor.ToString(), "5000");
  EXPECT_EQ(session->jPScore.Mini.ToString(), "1000");
  RunFor(1.5);
  EXPECT_EQ(meter("Grand"), "52000.00");
  EXPECT_EQ(meter("Major"), "11000.00");
  EXPECT_EQ(meter("Mini"), (bet * engine::Decimal(10)).Cut(2).ToString()) << "the mini meter follows the bet only";

  // The scene's treasure counter: every third collection lifts it one level.
  engine::GameObject* treasure = engine::Find("Treasure");
  ASSERT_NE(treasure, nullptr);
  auto* counter = treasure->GetComponent<engine::Animator>();
  // The scene's reels already flew one coin per Wild of the spins.
  const int fromSpins = bus.Count("CollectTreasure");
  const auto level = [](int collections) { return "Level" + std::to_string(std::min(3, collections / 3)); };
  EXPECT_TRUE(counter->GetCurrentAnimatorStateInfo(0).IsName(level(fromSpins))) << fromSpins << " collections";
  for (int i = 0; i < 3; ++i) TriggerManager::Broadcast("CollectTreasure", TriggerType::Trigger);
  RunFor(0.1);
  EXPECT_TRUE(counter->GetCurrentAnimatorStateInfo(0).IsName(level(fromSpins + 3)));
}

TEST_F(SlotSessionTest, TheMachineCanBePlayedWithoutTheLobbysTap) {
  EXPECT_FALSE(PlaySlotAfterLobby(999)) << "no such machine";
  ASSERT_TRUE(PlaySlotAfterLobby(111));
  BootToLobby();
  // A round of the scene's reels takes up to some 25 s of game time (anticipation, 3 s per Wild's coin).
  ASSERT_TRUE(RunUntil([this] { return Settlements() >= 3; }, 150)) << "rounds follow each other by themselves";
  auto* levels = engine::FindObjectOfType<UISlotBetLevel>(true);
  ASSERT_NE(levels, nullptr);
  EXPECT_FALSE(levels->gameObject().ActiveSelf()) << "the bet-level panel was closed by a click on its close button";
  EXPECT_TRUE(log.Contains("[varemo] playing machine 111 offline"));
  EXPECT_TRUE(SlotGameState::IsInGame);

  // A feature that waits for the player: the next press waits with it, instead of pressing into
  // it (and being refused) once a second; once it ends, the rounds go on.
  session = SlotGameManager::Instance();
  flowAnimator = session->slotGameFlow.Get();
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
  GameModeStack::AddGameState(CurrentSlotGameType::InBG);
  const int settled = Settlements();
  const int refused = log.Count("ClickSpin outside the main game");
  const int presses = log.Count("CanSpin : ");
  RunFor(10);
  EXPECT_EQ(log.Count("ClickSpin outside the main game"), refused);
  EXPECT_EQ(log.Count("CanSpin : "), presses) << "no press into the feature";
  GameModeStack::RemoveGameStatePeek();
  EXPECT_TRUE(RunUntil([&] { return Settlements() > settled; }, 60)) << "the rounds go on after the feature";
}

TEST_F(SlotSessionTest, OnlineBetsIncludingARefusedAndASlowOne) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  std::string error;
  script.slotMachine = varemo::testserver::SlotMachineDraw::FromJson(
      *engine::Resources::LoadJson(SlotGameConfig::AssetPath(111)), &error);
  ASSERT_TRUE(script.slotMachine) << error;
  script.slotSeed = 7;
  script.startBalance = 500;
  script.refuseBets = {1};
  script.silentBets = {2};
  GoOnline(std::move(script));
  BootToLobby();
  OpenTable();
  EnterMachine();
  net::SocketHelperCollector::Instance->MainGameHelper->SendGameInitOver(false);
  testsupport::BusRecorder bus({"OpenMask", "AleardyCanSpin"});
  const double bet = session->BetMoneyNow();
  ASSERT_GT(bet, 0);

  // Bet 0: drawn by the server, played through the chain. While the reels roll the shown balance
  // is the one before less the bet; at the round's end it is the server's.
  const double start = PlayerAccountData::CurrentCurrencyBalance();
  const std::shared_ptr<const BetResultData> none = session->result;
  PressSpin();
  ASSERT_TRUE(RunUntil([&] { return session->result != none; }, 10)) << "the first bet's reply";
  EXPECT_DOUBLE_EQ(PlayerAccountData::CurrentCurrencyBalance(), start - bet);
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60)) << "the first bet";
  EXPECT_EQ(server->ReceivedWith(Endpoint::Game, 3, 0).size(), 1u);
  const int settledFirst = Settlements();
  EXPECT_GE(settledFirst, 1);
  ASSERT_NE(session->result, nullptr);
  const double afterFirst = session->result->blance;
  EXPECT_GT(afterFirst, 0);
  EXPECT_DOUBLE_EQ(PlayerAccountData::CurrentCurrencyBalance(), afterFirst);

  // Bet 1: refused by the server (error code, its balance unchanged, no panel). It is played like
  // any other reply: the round runs to its end, and the balance shown at the end is the server's,
  // so the refusal takes nothing.
  ASSERT_TRUE(SpinAndSettle()) << "the refused bet";
  EXPECT_EQ(server->ReceivedWith(Endpoint::Game, 3, 0).size(), 2u);
  EXPECT_GT(Settlements(), settledFirst) << "the refused reply was played as a round";
  ASSERT_NE(SlotProcessManager::Instance()->GetCurentResult(), nullptr);
  EXPECT_EQ(SlotProcessManager::Instance()->GetCurentResult()->errcode, varemo::testserver::kBalanceInsufficient);
  EXPECT_DOUBLE_EQ(PlayerAccountData::CurrentCurrencyBalance(), afterFirst);
  EXPECT_TRUE(log.Contains("errcode 4; it is played as sent"));
  EXPECT_EQ(log.Count("is outside the 0-cell panel"), 1) << "the reels tell of the missing panel once";
  EXPECT_EQ(engine::FindObjectOfType<PanelNoMoneyCtrl>(), nullptr) << "the balance covered the bet";
  const int settledRefused = Settlements();

  // Bet 2: the server is slow. Nothing times out: the spin waits, the reels do not start and a
  // second press sends nothing; when the answer comes it is played.
  PressSpin();
  const auto waitingFor = session->result;
  for (int step = 0; step < 3 * 120; ++step) app->Tick(1.0 / 3.0);  // two minutes of game time
  EXPECT_TRUE(session->isSpining) << "still waiting for the answer";
  EXPECT_EQ(session->result, waitingFor) << "nothing was played";
  EXPECT_EQ(Settlements(), settledRefused);
  EXPECT_FALSE(log.Contains("got no answer"));
  EXPECT_DOUBLE_EQ(PlayerAccountData::CurrentCurrencyBalance(), afterFirst);
  PressSpin();
  EXPECT_EQ(server->ReceivedWith(Endpoint::Game, 3, 0).size(), 3u) << "a second press sends no bet";
  slotgameproto::SCPlayerBetRes slow;
  slow.set_balance("123.5");
  slow.set_roundid("RSLOW");
  slow.set_winmoney("0");
  for (int32_t cell = 0; cell < 15; ++cell) slow.add_panel(1 + cell % 5);
  // Played as a bet of the whole shown balance: the strip does not show 0 while the reels roll.
  session->_balance = engine::Decimal::FromDouble(bet);
  server->Push(Endpoint::Game, 3, 0, &slow);
  ASSERT_TRUE(RunUntil([&] { return session->result != waitingFor; }, 10)) << "the slow answer came";
  EXPECT_DOUBLE_EQ(PlayerAccountData::CurrentCurrencyBalance(), afterFirst) << "an amount of 0 is not shown";
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60)) << "the slow answer was played";
  ASSERT_NE(session->result, nullptr);
  EXPECT_EQ(session->result->roundID, "RSLOW");
  EXPECT_GT(Settlements(), settledRefused);
  EXPECT_DOUBLE_EQ(PlayerAccountData::CurrentCurrencyBalance(), 123.5);

  // Bet 3: the machine plays again.
  ASSERT_TRUE(SpinAndSettle()) << "the bet after the slow one";
  EXPECT_EQ(server->ReceivedWith(Endpoint::Game, 3, 0).size(), 4u);
  EXPECT_NE(session->result->roundID, "RSLOW");
  EXPECT_DOUBLE_EQ(PlayerAccountData::CurrentCurrencyBalance(), session->result->blance);
}

TEST_F(SlotSessionTest, AFeatureStepAndALevelChangeWaitForTheirAnswers) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  script.silentBets = {0};
  GoOnline(std::move(script));
  BootToLobby();
  OpenTable();
  EnterMachine();
  testsupport::BusRecorder bus({"OpenMask", "AleardyCanSpin"});

  // Debug panels are for offline play only.
  TriggerManager::Broadcast("SetDemoFreeGame", TriggerType::Trigger, "FG");
  EXPECT_FALSE(session->demo.demofreegame);
  EXPECT_TRUE(log.Contains("debug panels act only offline"));

  // A feature step (a bet of 0 with the player's choice) that gets no answer waits for it: the
  // mask stays open and nothing is given up.
  bool notSent = false, answered = false;
  UIMaskController::OpenMask();  // a feature layout waits behind the mask
  session->SendFeatureStep(
      {0, 0, 5}, [&](const std::shared_ptr<BetResultData>&) { answered = true; }, [&] { notSent = true; });
  ASSERT_TRUE(RunUntil([this] { return server->ReceivedWith(Endpoint::Game, 3, 0).size() == 1; }, 2));
  slotgameproto::CSPlayerBet sent;
  ASSERT_TRUE(sent.ParseFromString(server->ReceivedWith(Endpoint::Game, 3, 0)[0].payload));
  EXPECT_EQ(sent.bet(), 0);
  EXPECT_EQ(std::vector<int32_t>(sent.conditions().begin(), sent.conditions().end()), (std::vector<int32_t>{0, 0, 5}));
  for (int step = 0; step < 3 * 120; ++step) app->Tick(1.0 / 3.0);  // two minutes of game time
  EXPECT_FALSE(notSent);
  EXPECT_FALSE(answered);
  EXPECT_EQ(bus.Of("OpenMask").back().type, TriggerType::Trigger) << "the mask still waits";
  EXPECT_TRUE(bus.Texts("AleardyCanSpin").empty()) << "the spin button is not freed";
  slotgameproto::SCPlayerBetRes step;
  step.set_balance("10");
  server->Push(Endpoint::Game, 3, 0, &step);
  ASSERT_TRUE(RunUntil([&] { return answered; }, 5)) << "the late answer reaches the step";
  UIMaskController::CloseMask();

  // A bet step into the next level asks the server, which does not answer: the mask waits for it.
  server->SetSilent(Endpoint::Game, true);
  const int levelsBefore = static_cast<int>(server->ReceivedWith(Endpoint::Game, 3, 3).size());
  BetLadder* ladder = session->Ladder();
  ASSERT_NE(ladder, nullptr);
  while (BetLadder::GetLevelIDByBetAmound(ladder->betMoney) == 0) session->AddBetMoneyIndex();
  EXPECT_EQ(bus.Of("OpenMask").back().type, TriggerType::Trigger) << "the mask is open while the level is asked";
  ASSERT_TRUE(
      RunUntil([&] { return static_cast<int>(server->ReceivedWith(Endpoint::Game, 3, 3).size()) > levelsBefore; }, 2));
  for (int step = 0; step < 3 * 600; ++step) app->Tick(1.0 / 3.0);  // ten minutes of game time
  EXPECT_EQ(bus.Of("OpenMask").back().type, TriggerType::Trigger) << "the mask still waits for the answer";
  EXPECT_EQ(BetLadder::GetLevelIDByBetAmound(session->BetMoneyNow()), BetLadder::LevelID())
      << "the amount belongs to the level asked";
  server->SetSilent(Endpoint::Game, false);
}

TEST_F(SlotSessionTest, OnlineTheFreeGamePlaysTheServersSpinsAndShowsWhatItPaid) {
  // The spin that wins two free games, then the server's two free spins with their wins and the
  // balance that holds them.
  auto reply = [](uint32_t flag, int32_t freeGames, const char* win, const char* balance) {
    auto res = std::make_shared<slotgameproto::SCPlayerBetRes>();
    res->set_processflag(flag);
    res->set_winmoney(win);
    res->set_balance(balance);
    for (int32_t cell = 0; cell < 15; ++cell) res->add_panel(1 + cell % 5);
    res->add_gametimes(0);
    res->add_gametimes(freeGames);
    return res;
  };
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  script.bets = {reply(2, 2, "0", "997"), reply(1, 1, "10", "1007"), reply(1, 0, "14.5", "1021.5")};
  GoOnline(std::move(script));
  BootToLobby();
  OpenTable();
  EnterMachine();
  net::SocketHelperCollector::Instance->MainGameHelper->SendGameInitOver(false);
  testsupport::BusRecorder bus({"UpdateTotalWinForFG", "FreeGameFinish"});
  PressSpin();
  ASSERT_TRUE(RunUntil([] { return BaseFreeGameLayoutObject::Live() != nullptr; }, 20)) << "the free game started";
  ASSERT_TRUE(RunUntil([&] { return bus.Count("FreeGameFinish") == 1; }, 120)) << "the free game ended";
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60)) << "the free game was settled";

  const auto bets = server->ReceivedWith(Endpoint::Game, 3, 0);
  ASSERT_EQ(bets.size(), 3u) << "the spin and one step per free spin";
  for (size_t i = 1; i < bets.size(); ++i) {
    slotgameproto::CSPlayerBet sent;
    ASSERT_TRUE(sent.ParseFromString(bets[i].payload));
    EXPECT_EQ(sent.bet(), 0) << "a free spin is a feature step";
  }
  EXPECT_EQ(bus.Texts("UpdateTotalWinForFG"), (std::vector<std::string>{"10", "14.5"})) << "the server's wins";
  EXPECT_TRUE(log.Contains("Free game over: 24.5 won"));
  EXPECT_DOUBLE_EQ(PlayerAccountData::CurrentCurrencyBalance(), 1021.5) << "the balance holds the win shown";
  EXPECT_EQ(session->_balance, engine::Decimal::FromDouble(1021.5));
}

TEST_F(SlotSessionTest, AStateToResumeWithAPendingFreeGameResumesIt) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  std::string error;
  script.sceneData = varemo::testserver::MakeMessage(
      "slotgameproto.GameSceneData",
      R"({"bet":1,"RoundID":"R9","WinMoney":"0","gameTimes":[0,4],"Panel":[1,2,3,4,5,6,7,8,9,1,2,3,4,5,6]})", &error);
  ASSERT_NE(script.sceneData, nullptr) << error;
  GoOnline(std::move(script));
  BootToLobby();
  OpenTable();
  EnterMachine();
  net::SocketHelperCollector::Instance->MainGameHelper->SendGameInitOver(false);
  ASSERT_TRUE(RunUntil([] { return BaseFreeGameLayoutObject::Live() != nullptr; }, 10)) << "the free game resumed";
  EXPECT_TRUE(log.Contains("RECOVER>>進行斷線重連"));
  EXPECT_TRUE(SlotUtility::isDisconnect);
  EXPECT_EQ(GameModeStack::GetGameState(), CurrentSlotGameType::InFG);
  EXPECT_EQ(session->FreeGameCount, 4) << "the resumed record's count";
  EXPECT_EQ(SlotProcessManager::Instance()->GetCurentResult()->roundID, "R9");
  ASSERT_TRUE(RunUntil(
      [this] {
        return InState("Idle") && GameModeStack::GetGameState() == CurrentSlotGameType::InMG &&
               !SlotProcessManager::Instance()->IsRunning();
      },
      60))
      << "the resumed free game played out and was settled";
}

}  // namespace

namespace {

// The screen point (from the bottom left) at the centre of an interface object.
engine::Vec2 ScreenCentre(engine::GameObject& o) {
  engine::Vec3 corners[4];
  engine::ui::RectTransformUtility::GetWorldCorners(o.transform(), corners);
  const engine::Vec3 mid{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2, corners[0].z};
  return engine::ui::RectTransformUtility::WorldToScreenPoint(engine::ui::RectTransformUtility::EventCameraOf(o), mid);
}

}  // namespace

TEST_F(SlotSessionTest, TheJackpotPickAndTheDemoFreeGameArePlayedByClicks) {
  BootToLobby();
  EnterMachine();
  testsupport::BusRecorder bus({"UpdateTotalWin", "FreeGameFinish"});

  // The machine's feature button opens the card pick; the player turns cards until one kind
  // comes up three times.
  engine::ui::PointerInput::ClickOn("SlotDemoFeatures/ButtonJPGame");
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<SlotJPGame>() != nullptr; }, 2)) << "the card pick opened";
  RunFor(0.2);
  std::vector<JPGameCard*> cards = engine::FindObjectsOfType<JPGameCard>();
  ASSERT_EQ(cards.size(), 12u);
  std::map<int32_t, int> picks;
  int32_t won = -1;
  for (JPGameCard* card : cards) {
    engine::ui::PointerInput::Click(ScreenCentre(card->gameObject()));
    RunFor(0.1);
    ASSERT_TRUE(card->isSelect) << "the click reached the card";
    if (++picks[card->ID()] == 3) {
      won = card->ID();
      break;
    }
  }
  ASSERT_GE(won, 0);
  // A further click after the decision changes nothing.
  for (JPGameCard* card : cards)
    if (!card->isSelect) {
      engine::ui::PointerInput::Click(ScreenCentre(card->gameObject()));
      RunFor(0.1);
      EXPECT_FALSE(card->isSelect);
      break;
    }
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<SlotJPGame>() == nullptr; }, 15))
      << "the settlement ended and the panel went";
  const char* prizes[] = {"1000", "5000", "10000", "50000"};
  ASSERT_EQ(bus.Texts("UpdateTotalWin"), std::vector<std::string>{prizes[won]});
  EXPECT_EQ(session->TotalWin.ToString(), prizes[won]);

  // The demo free game plays its spins by itself and ends the feature.
  engine::ui::PointerInput::ClickOn("SlotDemoFeatures/ButtonFreeGame");
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<SlotFreeGameSystem::SlotFreeGame>() != nullptr; }, 2))
      << "the demo free game opened";
  ASSERT_TRUE(RunUntil([&] { return bus.Count("FreeGameFinish") == 1; }, 120)) << "the free game ended";
  EXPECT_EQ(bus.Texts("UpdateTotalWin").size(), 1u + 5u) << "one report per free spin";
  RunFor(0.1);
  EXPECT_EQ(engine::FindObjectOfType<SlotFreeGameSystem::SlotFreeGame>(), nullptr);
}

TEST_F(SlotSessionTest, TheTestersKeyHPlaysTheSampleSlideshow) {
  BootToLobby();
  EnterMachine();
  SlideshowDisplayer* show = engine::FindObjectOfType<SlideshowDisplayer>();
  ASSERT_NE(show, nullptr) << "the machine's scene carries its slideshow";
  engine::GameObject* row = show->_root.Get();
  ASSERT_NE(row, nullptr);
  auto tape = [row] {
    std::string out;
    for (int i = 0; i < row->transform().ChildCount(); ++i) {
      engine::GameObject& child = row->transform().GetChild(i)->gameObject();
      if (!child.ActiveInHierarchy()) continue;
      auto* image = child.GetComponent<engine::ui::Image>();
      out += child.Name() == "Plus" ? std::string("+") : image && image->sprite() ? image->sprite()->name : "?";
    }
    return out;
  };
  EXPECT_EQ(tape(), "");
  engine::ui::Input::TapKey(engine::ui::KeyCode::H);
  RunFor(0.1);
  EXPECT_EQ(tape(), "Symbol1+Symbol1+Symbol2+Symbol1+Symbol1");
  RunFor(2.0);
  EXPECT_EQ(tape(), "Symbol4+Symbol4+Symbol4");
}

TEST_F(SlotSessionTest, ASpinsSoundCuesReachTheAudioEngine) {
  BootToLobby();
  EnterMachine();
  const std::vector<std::string> cues = {"slot001_012", "AwardLineSFX", "AwardSFX", "NormalGameWin"};
  testsupport::BusRecorder bus(cues);
  engine::audio::AudioEngine::ClearHistory();
  engine::Random::InitState(11);
  // Spins until one has sounded a cue (a win or an anticipation; the drawn panels are seeded).
  const auto cuesSent = [&] {
    int n = 0;
    for (const std::string& cue : cues) n += bus.Count(cue);
    return n;
  };
  for (int spin = 0; spin < 20 && cuesSent() == 0; ++spin) ASSERT_TRUE(SpinAndSettle());
  int broadcast = 0;
  for (const std::string& cue : cues) {
    int played = 0;
    for (const engine::audio::PlayRecord& r : engine::audio::AudioEngine::History())
      played += r.kind == engine::audio::PlayRecord::Kind::OneShot && r.event == "event:/SFX/" + cue ? 1 : 0;
    EXPECT_EQ(played, bus.Count(cue)) << cue << ": every broadcast of the cue plays its sound";
    if (bus.Count(cue) > 0) EXPECT_EQ(log.Count("[Audio] plays event:/SFX/" + cue), 1) << "logged once";
    broadcast += bus.Count(cue);
  }
  EXPECT_GT(broadcast, 0) << "the drawn spins sound at least one cue";
}
