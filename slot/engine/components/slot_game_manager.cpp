#include "slot/engine/components/slot_game_manager.h"

#include <fmt/ranges.h>

#include <charconv>
#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/time.h"
#include "engine/ui/input.h"
#include "engine/world.h"
#include "framework/account/coin_definition.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/game_states.h"
#include "framework/flow/scene_loading.h"
#include "framework/native/adjust_event.h"
#include "framework/ui/dialogs.h"
#include "net/client_socket.h"
#include "net/helpers/slot_socket_helper.h"
#include "net/socket_helper_collector.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/reels/slot_reel_manager.h"
#include "slot/session/slot_logos.h"
#include "slot/slot_events.h"

using Zolv::Varemo::DataStructure::PlayerAccountData;

namespace {

engine::Handle<SlotGameManager>& Live() {
  static engine::Handle<SlotGameManager> live;
  return live;
}

net::SlotSocketHelper* SlotHelper() {
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  return helpers ? helpers->SlotHelper.Get() : nullptr;
}

bool ParseDecimal(const std::string& text, engine::Decimal& out) { return engine::Decimal::TryParse(text, out); }

// A routine that runs `fn` after `seconds` of real time.
engine::Routine AfterRealtime(float seconds, std::function<void()> fn) {
  return [](float wait, std::function<void()> action) -> engine::Routine {
    co_await engine::WaitForSecondsRealtime{wait};
    action();
  }(seconds, std::move(fn));
}

}  // namespace

float StandInReels::StopSpin() {
  TriggerManager::Broadcast(TriggerIDCollection::SlotReelController::ShowResult, TriggerType::Trigger);
  return 0;
}

StandInReels& StandInReels::Instance() {
  static StandInReels reels;
  return reels;
}

SlotGameManager* SlotGameManager::Instance() { return Live().Get(); }

std::string_view SlotGameManager::ResultSound(uint32_t flag) {
  switch (flag) {
    case 2:
    case 3: return TriggerIDCollection::SlotGameSoundID::FreeGameWin;
    case 4:
    case 5: return TriggerIDCollection::SlotGameSoundID::BonusGameWin;
    case 8:
    case 9: return TriggerIDCollection::SlotGameSoundID::JacketPotWin;
    case 16:
    case 17: return TriggerIDCollection::SlotGameSoundID::ScatterWin;
    default: return TriggerIDCollection::SlotGameSoundID::NormalGameWin;
  }
}

void SlotGameManager::ReadFields(engine::Fields& fields) {
  fields.Read("slotGameFlow", slotGameFlow);
  fields.Read("SlotGameID", SlotGameID);
  fields.Read("autoSpinTime", autoSpinTime);
  fields.Read("reelControl", reelControl);
  fields.Read("demoWhellsNumber", demoWhellsNumber);
}

void SlotGameManager::Awake() {
  if (!Live()) {
    GameModeStack::AddGameState(CurrentSlotGameType::InMG);
    Live().Reset(this);
    isInstance_ = true;
  }
  isTest = false;
  // The lobby makes the machine's configuration current before the scene loads; a scene entered
  // without it (or with another machine's) makes its own current, so the chain and the ladder
  // of this scene read the right machine.
  if (SlotGameID != 0 && (!SlotUtility::HasCurrentSlotConfig() || SlotUtility::CurrentMachine() != SlotGameID)) {
    if (std::shared_ptr<SlotGameConfig> own = SlotGameConfig::Load(SlotGameConfig::AssetPath(SlotGameID))) {
      engine::log::Info("SlotGameManager: machine {} made current by its scene", SlotGameID);
      SlotUtility::SetCurrentSlotConfig(std::move(own));
    }
  }
}

void SlotGameManager::Start() {
  config_ = SlotUtility::CurrentSlotConfigShared();
  BindEvents();
  BetLadder::SetGameLevel(0);
  TriggerManager::Broadcast(TriggerIDCollection::LobbyUI::UpdateUIPlayerInfoByLocalData, TriggerType::Trigger);
  _balance = engine::Decimal::FromDouble(PlayerAccountData::CurrentCurrencyBalance());
  ladder_ = std::make_unique<BetLadder>(config_ ? config_->BetConfig.get() : nullptr,
                                        PlayerAccountData::CurrentCurrency(), this);
  ladder_->Start();
  // Machine 111's interface shows its bet when it starts itself.
  if (SlotUtility::Hud && SlotUtility::CurrentMachine() != 111) SlotUtility::Hud->UpdateBetButtons();
  demo.Load("SlotConfig/DemoWhells");
}

void SlotGameManager::AdoptResumedBet(double bet) {
  if (!ladder_ || ladder_->betMoney != 0 || bet == 0) return;
  ladder_->betMoney = bet;
  ladder_->UpdateLevelByBetMoney();
}

void SlotGameManager::Update() {
  // The tester's key Q names the top game mode.
  if (engine::ui::Input::GetKeyDown(engine::ui::KeyCode::Q))
    engine::log::Info("[SlotGameManager] top game mode: {}", ToString(GameModeStack::GetGameState()));
  // The tester's panels (offline only): F1 to F4 the built-in free-game, bonus, any-game and
  // jackpot panels, the digit keys the demo panel of that number, for the next spin.
  if (!Online()) {
    using engine::ui::KeyCode;
    static constexpr std::pair<KeyCode, const char*> kModes[] = {
        {KeyCode::F1, "FG"}, {KeyCode::F2, "BG"}, {KeyCode::F3, "AG"}, {KeyCode::F4, "JP"}};
    for (const auto& [key, mode] : kModes)
      if (engine::ui::Input::GetKeyDown(key))
        TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::SetDemoFreeGame, TriggerType::Trigger, mode);
    for (int digit = 0; digit <= 9; ++digit) {
      if (!engine::ui::Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + digit))) continue;
      demoWhellsNumber = std::to_string(digit);
      TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::SetDemoWhells, TriggerType::Trigger);
    }
  }
  // A state to resume that arrived for this table goes to the chain once it exists.
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  net::MainGameSocketHelper* mainGame = helpers ? helpers->MainGameHelper.Get() : nullptr;
  if (mainGame && mainGame->canLoadScnene && mainGame->Result() && SlotProcessManager::Instance()) mainGame->InitData();
}

void SlotGameManager::OnDestroy() {
  bindings_.clear();
  if (isInstance_) {
    isInstance_ = false;
    Live().Reset(nullptr);
  }
}

void SlotGameManager::BindEvents() {
  auto bind = [this](std::string_view id, auto&& fn) {
    bindings_.push_back(TriggerManager::Connect(id, TriggerCallBack::Bound(this, std::forward<decltype(fn)>(fn)), {}));
  };
  bind(TriggerIDCollection::SlotGameManager::ClickSpin,
       [this](const std::string& s, const engine::Boxed& o) { ClickSpin(s, o); });
  bind(TriggerIDCollection::SlotGameManager::StopSpin,
       [this](const std::string& s, const engine::Boxed& o) { StopSpin(s, o); });
  bind(TriggerIDCollection::SlotGameManager::FreeGameFinish,
       [this](const std::string&, const engine::Boxed&) { StartSettlement(TotalWinForFG); });
  bind(TriggerIDCollection::SlotGameManager::BonusGameFinish,
       [this](const std::string&, const engine::Boxed&) { StartSettlement(TotalWinForBG); });
  bind(TriggerIDCollection::SlotGameManager::UpdateTotalWin, [this](const std::string& s, const engine::Boxed&) {
    engine::Decimal v;
    if (ParseDecimal(s, v) && v > engine::Decimal()) TotalWin += v;
  });
  bind(TriggerIDCollection::SlotGameManager::UpdateTotalWinForFG, [this](const std::string& s, const engine::Boxed&) {
    engine::Decimal v;
    if (ParseDecimal(s, v) && v > engine::Decimal()) TotalWinForFG += v;
    engine::log::Info("TotalWinForFG  : {} ", TotalWinForFG.ToString());
  });
  bind(TriggerIDCollection::SlotGameManager::UpdateTotalWinForBG, [this](const std::string& s, const engine::Boxed&) {
    engine::Decimal v;
    if (ParseDecimal(s, v)) TotalWinForBG += v;
  });
  bind(TriggerIDCollection::SlotGameManager::ResetTotalWinForFG,
       [this](const std::string&, const engine::Boxed&) { TotalWinForFG = engine::Decimal(); });
  bind(TriggerIDCollection::SlotGameManager::ResetTotalWinForBG,
       [this](const std::string&, const engine::Boxed&) { TotalWinForBG = engine::Decimal(); });
  bind(TriggerIDCollection::SlotGameManager::SetSlotConfig, [this](const std::string&, const engine::Boxed&) {
    // Back on the machine's own configuration after a feature that switched it, with its levels.
    if (config_) SlotUtility::SetCurrentSlotConfig(config_);
    BetLadder::SetBetLevelMapping(SlotUtility::CurrentBetConfig(), PlayerAccountData::CurrentCurrency());
  });
  bind(TriggerIDCollection::SlotGameManager::SetMainGameWheels, [this](const std::string&, const engine::Boxed& o) {
    const WhellsData* panel = o.As<WhellsData>();
    if (!panel) {
      engine::log::Warning("SetMainGameWheels without a panel; the reels stay");
      return;
    }
    if (auto* reels = dynamic_cast<SlotReelControl*>(&Reels())) {
      reels->ResetWhell();
      reels->SetWhellData(*panel);
      reels->ResetWheelsToFinalWhell();
    }
  });
  bind(TriggerIDCollection::SlotReelController::ShowResult,
       [this](const std::string& s, const engine::Boxed& o) { ShowResult(s, o); });
  bind(TriggerIDCollection::SlotGameManager::SetDemoFreeGame, [this](const std::string& s, const engine::Boxed&) {
    demo.SetDemoFreeGame(s, SlotUtility::CurrentMachine(), Online());
  });
  bind(TriggerIDCollection::SlotGameManager::SetDemoWhells, [this](const std::string& s, const engine::Boxed&) {
    demo.SetDemoWhells(s.empty() ? demoWhellsNumber : s, SlotUtility::CurrentMachine(), Online());
  });
  bind(TriggerIDCollection::SlotGameManager::UpdateTopUI,
       [this](const std::string& s, const engine::Boxed& o) { OnTopUI(s, o); });
}

bool SlotGameManager::Online() const {
  net::ClientSocket* socket = net::ClientSocket::Instance.Get();
  return socket != nullptr && socket->UseServer();
}

SlotReels& SlotGameManager::Reels() {
  if (engine::GameObject* object = reelControl.Get())
    for (const auto& component : object->Components())
      if (auto* reels = dynamic_cast<SlotReels*>(component.get())) return *reels;
  return StandInReels::Instance();
}

void SlotGameManager::SetFlowTrigger(const char* name) {
  if (engine::Animator* flow = slotGameFlow.Get()) flow->SetTrigger(name);
}

bool SlotGameManager::FlowFlag(const char* name) {
  engine::Animator* flow = slotGameFlow.Get();
  return flow && flow->HasParameter(name) && flow->GetBool(name);
}

// ---- the spin ----

void SlotGameManager::ClickSpin(const std::string&, const engine::Boxed&) {
  if (isSpining) {
    engine::log::Info("ClickSpin while a spin is under way; ignored");
    return;
  }
  SlotProcessManager* chain = SlotProcessManager::Instance();
  const bool mainGame = GameModeStack::GetGameState() == CurrentSlotGameType::InMG;
  if (leaving_ || (SlotUtility::Hud && !SlotUtility::Hud->CanSpin())) {
    engine::log::Info("ClickSpin while the interface does not allow a spin; ignored");
    CancelSpinState();
    return;
  }
  if (!mainGame || settlementPending_ || (chain && chain->IsRunning())) {
    // The flow entered its spin state anyway (nothing to spin now): send it back.
    engine::log::Info("ClickSpin outside the main game or while a round is presented; ignored");
    CancelSpinState();
    return;
  }
  isSpining = true;
  stopPending_ = false;
  // The scene's reels label cash cells by the bet and divide their stop waits by the turbo factor.
  if (auto* reels = dynamic_cast<SlotReelControl*>(&Reels())) {
    reels->betMoney = BetMoneyNow();
    reels->isTest = isTest;
  }
  SlotReelControl::timeScale = SlotHud::timeScale > 0 ? SlotHud::timeScale : 1;
  // Triggers left over from an earlier round would skip this round's states.
  if (engine::Animator* flow = slotGameFlow.Get()) {
    flow->ResetTrigger("SettlementFinish");
    flow->ResetTrigger("ShowResult");
    flow->ResetTrigger("Stop");
    flow->ResetTrigger("SpinCancel");
  }
  spinResult_.reset();
  if (!Online() || isTest) {
    LocalSpin();
    return;
  }
  net::SlotSocketHelper* helper = SlotHelper();
  if (!helper || !ladder_) {
    engine::log::Error("SlotGameManager: no slot connection helper or bet ladder; the spin is given up");
    GiveUpSpin();
    return;
  }
  if (chain) chain->SetHasGetResult(false);
  const double bet = ladder_->betMoney;
  engine::log::Info("betMoney :  {}", bet);
  const uint64_t number = ++betNumber_;
  // No time-out: the spin waits for its answer however long it takes (a lost connection is the
  // connection layer's to handle).
  SendBetRequest(bet, {}, [this, number](const std::shared_ptr<BetResultData>& reply) { OnBetResult(number, reply); });
}

void SlotGameManager::SendBetRequest(double bet, const std::vector<int32_t>& conditions, ReplyHandler onReply) {
  net::SlotSocketHelper* helper = SlotHelper();
  if (!helper) return;
  // The helper keeps one reply callback, the last request's: a request is only sent while no
  // other waits, so every reply answers the request sent last.
  helper->Send_Bet(bet,
                   net::SlotSocketHelper::BetCallback::Bound(
                       this,
                       [onReply = std::move(onReply)](const std::shared_ptr<BetResultData>& reply) {
                         if (onReply) onReply(reply);
                       }),
                   conditions);
}

void SlotGameManager::OnBetResult(uint64_t number, const std::shared_ptr<BetResultData>& reply) {
  if (number != betNumber_ || answeredBet_ >= number) {
    // A second reply to a bet already played would start the reels and take the bet again.
    engine::log::Warning("A second reply to a bet already answered; ignored");
    return;
  }
  answeredBet_ = number;
  if (!reply) {
    engine::log::Error("SlotGameManager: an empty bet reply; the spin is given up");
    GiveUpSpin();
    return;
  }
  // A reply with an error code is played like any other: its panel, its win and its balance are
  // the server's word on the round.
  if (reply->errcode != 0) engine::log::Info("The bet reply carries errcode {}; it is played as sent", reply->errcode);
  result = reply;
  spinResult_ = reply;
  // The shown balance drops by the bet at once; the round's end shows the server's record.
  // (An amount that is not above 0 is not shown: a bet of the whole balance keeps the old amount
  // on the strip until the round's end shows the server's.)
  UpdateTopUI(_balance - engine::Decimal::FromDouble(BetMoneyNow()));
  Reset();
  winMoney = reply->WinMoney;
  // The reel logos show this spin's per-cell logos as each reel lands.
  if (PanelLogoManager* logos = PanelLogoManager::Instance()) logos->SetData(reply->agLogos);
  Reels().SetWhellData(*reply);
  Reels().Spin();
  AdjustEventManager::ReportSlotSpin();
  StartReels();
}

void SlotGameManager::GiveUpSpin() {
  isSpining = false;
  stopPending_ = false;
  CloseMask();
  CancelSpinState();
}

bool SlotGameManager::TakesSpin() const {
  if (isSpining || leaving_ || settlementPending_) return false;
  if (SlotUtility::Hud && !SlotUtility::Hud->CanSpin()) return false;
  if (GameModeStack::GetGameState() != CurrentSlotGameType::InMG) return false;
  const SlotProcessManager* chain = SlotProcessManager::Instance();
  return !(chain && chain->IsRunning());
}

void SlotGameManager::CancelSpinState() {
  // Only a flow waiting in its spin state is sent back; a cancel left set would end the next spin.
  engine::Animator* flow = slotGameFlow.Get();
  if (!flow) return;
  const engine::AnimatorStateInfo state = flow->GetCurrentAnimatorStateInfo(0);
  if (state.IsName("Spin") || state.IsName("Stop")) flow->SetTrigger("SpinCancel");
}

void SlotGameManager::LocalSpin() {
  Reset();
  WhellsData panel = demo.GetWhellData(SlotUtility::CurrentMachine());
  demo.whellsData = panel;
  if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->SetDemoData(panel);
  if (PanelLogoManager* logos = PanelLogoManager::Instance())
    logos->SetData(std::vector<double>(panel.logos.begin(), panel.logos.end()));
  Reels().SetWhellData(panel);
  Reels().Spin();
  StartReels();
}

void SlotGameManager::StartReels() {
  const bool autoSpin = FlowFlag("AutoSpin");
  if (autoSpin) TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::SetAutoNumber, TriggerType::Trigger);
  if (stopPending_) {
    // The player (or the interface's own stop) pressed stop while the bet's answer was on its way.
    stopPending_ = false;
    StopSpin({}, {});
    return;
  }
  // The interface stops a plain spin itself; in auto-spin, and in a scene without an interface or
  // reel controller, the stop comes after the auto-spin time.
  if (autoSpin || &Reels() == &StandInReels::Instance() || SlotUtility::Hud == nullptr) {
    const float scale = engine::Time::timeScale > 0 ? engine::Time::timeScale : 1;
    StartCoroutine(AfterRealtime(autoSpinTime / scale, [this] { SetFlowTrigger("Stop"); }));
  }
}

void SlotGameManager::Reset() {
  TotalWin = engine::Decimal();
  TotalWinForFG = engine::Decimal();
  TotalWinForBG = engine::Decimal();
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger, "-1");
}

void SlotGameManager::StopSpin(const std::string&, const engine::Boxed&) {
  if (GameModeStack::GetGameState() != CurrentSlotGameType::InMG) return;
  if (!isSpining) {
    engine::log::Info("StopSpin without a spin under way; ignored");
    return;
  }
  if (Online() && !isTest && !spinResult_ && answeredBet_ < betNumber_) {
    // The reels have not started: they stop as soon as the answer starts them.
    stopPending_ = true;
    return;
  }
  const float reelTime = Reels().StopSpin() * engine::Time::timeScale;
  engine::log::Info(">>> SlotGameManager.StopSpin().reelTime ： {}", reelTime);
  StartCoroutine(Present(reelTime));
  // The jackpot meters grow with every main-game stop.
  jpGrandNum += PlayerBet * engine::Decimal(1000);
  jpMajorNum += PlayerBet * engine::Decimal(500);
  jPScore = JPScore{engine::Decimal(5000), jpGrandNum, jpMajorNum, engine::Decimal(1000)};
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateJpScore, TriggerType::Trigger, {},
                            engine::Boxed(jPScore));
}

engine::Routine SlotGameManager::Present(float reelTime) {
  co_await engine::WaitForSeconds{reelTime};
  co_await engine::WaitForSeconds{PresentationDelay()};
  HandOver();
}

float SlotGameManager::PresentationDelay() {
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::ShowAwardIcon, TriggerType::Trigger, {},
                            engine::Boxed(demo.whellsData));
  const float a = Reels().ShowGoldCollect();
  float c = 0;
  const int32_t machine = SlotUtility::CurrentMachine();
  const std::shared_ptr<const BetResultData> spin = spinResult_;
  if (spin && (machine == 113 || machine == 114 || machine == 118 || machine == 120)) {
    const uint32_t f = spin->ProcessFlag & ~1u;
    if (f == 2 || f == 16) {
      c = Reels().ShowSpecialAni(SlotIconType::Scatter, 3.0f);
    } else if (f == 4) {
      TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::BonusGameWin, TriggerType::Trigger);
      c = Reels().ShowSpecialAni(SlotIconType::Bonus, 2.0f);
    }
  }
  const float d = Reels().ShowAwardEffectTime();
  float delay = a + 0.1f + c + d;
  if (spin && spin->MultiWild > 1.0) {
    TriggerManager::Broadcast(TriggerIDCollection::SlotReelController::ShowMultiWild, TriggerType::Trigger,
                              fmt::format("{}", spin->MultiWild));
    delay += 1.0f;
  }
  return delay;
}

void SlotGameManager::HandOver() {
  if (engine::Animator* flow = slotGameFlow.Get()) flow->ResetTrigger("SettlementFinish");
  SetFlowTrigger("ShowResult");
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger,
                            winMoney.ToString());
  SlotProcessManager* chain = SlotProcessManager::Instance();
  std::shared_ptr<const BetResultData> spin = std::move(spinResult_);
  {
    // One line per spin: what the reels show, what it won, and the balance shown.
    const std::vector<int32_t>& panel = spin ? spin->Panel : demo.whellsData.whell;
    const engine::Decimal won = spin ? winMoney : engine::Decimal::FromDouble(demo.whellsData.Odd);
    engine::log::Info("[SlotGameManager] spin result: panel [{}] won {} balance {}", fmt::join(panel, " "),
                      won.ToString(), _balance.ToString());
  }
  if (chain && spin) {
    // The win displays that show the server's balance come with the themes; until one has shown
    // it, the round's end shows it (the same value again when one did).
    // A refused balance shows nothing: the shown one keeps its last good value.
    // A feature that played its steps as server results made the last one current: its balance
    // holds what the feature paid.
    engine::Handle<SlotGameManager> self(this);
    chain->TriggerOnceOnProcessEnd([self, spin] {
      SlotGameManager* session = self.Get();
      SlotProcessManager* ended = SlotProcessManager::Instance();
      if (!session) return;
      std::shared_ptr<const BetResultData> last = ended ? ended->GetCurentResult() : nullptr;
      if (!last || last->OnlyHighPay || !(last->blance > 0)) last = spin;
      if (!last->balanceKept) session->ShowServerBalance(last->blance);
    });
    chain->OnGetResult(spin);
  } else if (chain && Online()) {
    // A local spin while online (the debug switch): the flow's offline start does not run.
    chain->OnGetResult(chain->DemoData());
  }
  winMoney = engine::Decimal();
  resultProcessType = ResultProcessType::NormalWin;
  isSpining = false;
}

void SlotGameManager::ShowResult(const std::string&, const engine::Boxed&) {
  if (GameModeStack::GetGameState() != CurrentSlotGameType::InMG) return;
  if (config_ && config_->GameType == SlotGameType::LineGame) Reels().ShowLineEffect();
  else Reels().ShowAwardEffect();
  if (result) TriggerManager::Broadcast(ResultSound(result->ProcessFlag), TriggerType::Trigger);
}

// ---- balance, totals, settlement ----

void SlotGameManager::UpdateTopUI(const engine::Decimal& blance) {
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTopUI, TriggerType::Trigger, blance.ToString());
}

void SlotGameManager::OnTopUI(const std::string& s, const engine::Boxed&) {
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) {
    engine::log::Warning("UpdateTopUI: \"{}\" is not an amount", s);
    return;
  }
  engine::log::Info("balance:  {}", value);
  if (value <= 0) return;
  _balance = engine::Decimal::FromDouble(value);
  if (PlayerAccountData::CurrentCurrency() == CoinDefinition::Gold) PlayerAccountData::UpdateGoldBalance(value);
  else PlayerAccountData::UpdateSilverBalance(value);
}

void SlotGameManager::ShowServerBalance(double balance) {
  if (!(balance >= 0)) {
    engine::log::Warning("The server's balance {} is not an amount to show", balance);
    return;
  }
  engine::log::Info("balance:  {}", balance);
  _balance = engine::Decimal::FromDouble(balance);
  if (PlayerAccountData::CurrentCurrency() == CoinDefinition::Gold) PlayerAccountData::UpdateGoldBalance(balance);
  else PlayerAccountData::UpdateSilverBalance(balance);
}

void SlotGameManager::OnFreeGameFinish(const engine::Decimal& totalWinInFG) {
  engine::log::Info("FreeGame Finish>>>{}", totalWinInFG.ToString());
  if (totalWinInFG > engine::Decimal()) TotalWinForFG += totalWinInFG;
  SetFlowTrigger("FreeGameEnd");
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::FreeGameFinish, TriggerType::Trigger);
  if (SlotUtility::Hud) SlotUtility::Hud->ShowSpinButton();
}

void SlotGameManager::OnBonusGameFinish(const engine::Decimal& totalWinInBG) {
  engine::log::Info("BonusGame Finish>>>{}", totalWinInBG.ToString());
  if (totalWinInBG > engine::Decimal()) TotalWinForBG += totalWinInBG;
  SetFlowTrigger("BonusGameEnd");
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::BonusGameFinish, TriggerType::Trigger);
  if (SlotUtility::Hud) SlotUtility::Hud->ShowSpinButton();
}

void SlotGameManager::StartSettlement(engine::Decimal win) {
  settlementPending_ = true;
  StartCoroutine(Settle(std::move(win)));
}

engine::Routine SlotGameManager::Settle(engine::Decimal total) {
  co_await engine::WaitForSeconds{0.5f};
  // The replay is a round of its own: no spin until its end frees the machine (machines 111,
  // 113 and 114 leave the spin as it is).
  const int32_t machine = SlotUtility::CurrentMachine();
  if (SlotUtility::Hud && machine != 111 && machine != 113 && machine != 114) SlotUtility::Hud->SetCanSpin(false);
  ReplayTotal(total);
}

void SlotGameManager::ReplayTotal(const engine::Decimal& total) {
  settlementPending_ = false;
  const engine::Decimal odd = PlayerBet == engine::Decimal() ? total : total / PlayerBet;
  demo.whellsData.Odd = odd.ToDouble();
  demo.whellsData.resultProcessType = static_cast<uint32_t>(ResultProcessType::NormalWin);
  resultProcessType = ResultProcessType::NormalWin;
  if (SlotProcessManager* chain = SlotProcessManager::Instance())
    chain->SetShowData(odd, ResultProcessType::NormalWin, true);
}

// ---- bet steps and levels ----

void SlotGameManager::AddBetMoneyIndex() {
  if (isSpining || !ladder_) return;
  ladder_->AddBetMoneyIndex();
}

void SlotGameManager::MinusBetMoneyIndex() {
  if (isSpining || !ladder_) return;
  ladder_->MinusBetMoneyIndex();
}

void SlotGameManager::SelectGameLevel(int32_t serverLevel, std::function<void()> onReply) {
  net::SlotSocketHelper* helper = SlotHelper();
  if (!helper) {
    onReply();
    return;
  }
  helper->Send_SelectGameLevel(serverLevel,
                               net::SlotSocketHelper::SelectedCallback::Bound(this, [onReply] { onReply(); }));
}

void SlotGameManager::UpdateBetButtons() {
  if (SlotUtility::Hud) SlotUtility::Hud->UpdateBetButtons();
}

void SlotGameManager::LeaveGame() {
  if (leaving_) return;
  leaving_ = true;
  engine::log::Info("[SlotGameManager] leaving machine {} for the lobby", SlotUtility::CurrentMachine());
  if (FlowFlag("AutoSpin")) slotGameFlow->SetBool("AutoSpin", false);
  const std::string scene = gameObject().scene() ? gameObject().scene()->Name() : std::string();
  // The flow goes back to the lobby and the game connection closes, then the machine's scene goes.
  if (net::ClientSocket* socket = net::ClientSocket::Instance.Get()) socket->LeaveGame();
  else if (SlotGameState::IsInGame) SlotGameState::BackToLobby();
  if (scene.empty() || !LoadSceneHelper::UnloadSceneAsync(scene))
    engine::log::Error("[SlotGameManager] the machine's scene \"{}\" could not be unloaded", scene);
}

void SlotGameManager::UpdateGroupToDefault() {
  if (SlotReelManager::instance) SlotReelManager::instance->UpdateGroupToDefault();
}

void SlotGameManager::OpenMask() { UIMaskController::OpenMask(); }

void SlotGameManager::CloseMask() { UIMaskController::CloseMask(); }

void SlotGameManager::UpdateItemIcon(int32_t level) {
  TriggerManager::Broadcast(slot_events::kUpdaetItemIcon, TriggerType::Trigger, {}, engine::Boxed(level));
}

void SlotGameManager::UpdateJpInfo(double betMoney) {
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdaetJpInfo, TriggerType::Trigger, {},
                            engine::Boxed(betMoney));
}

void SlotGameManager::After(float seconds, std::function<void()> fn) {
  StartCoroutine(AfterRealtime(seconds, std::move(fn)));
}

// ---- feature steps ----

void SlotGameManager::SendFeatureStep(std::vector<int32_t> conditions, FeatureReply onReply,
                                      std::function<void()> onNotSent) {
  net::SlotSocketHelper* helper = SlotHelper();
  if (!Online() || !helper) {
    engine::log::Warning("SlotGameManager: a feature step needs the slot game connection; nothing is sent");
    if (onNotSent) onNotSent();
    return;
  }
  // Like a spin, a feature step waits for its answer with no time-out.
  SendBetRequest(0, conditions, std::move(onReply));
}
