#pragma once
// The theme kit: a themed machine's scene started as the lobby starts it (configuration made
// current, the flow's "SlotGame", the scene "Slot_N"), with the client's real registration and
// assets on the manual clock; results taken from the machine's demo panels and handed to the
// scene's result chain; the bus recorded in order; steps until an event is heard.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/random.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "framework/account/player_account_data.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/game_states.h"
#include "framework/flow/scene_loading.h"
#include "lobby/hub/ui_coin_select.h"
#include "lobby/hub/ui_lobby.h"
#include "net/client_socket.h"
#include "net/socket_helper_collector.h"
#include "net/socket_helpers.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/demo_play.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/ui/slot_game_ui.h"
#include "slotgameproto.pb.h"
#include "support/bus_recorder.h"
#include "support/in_process_client.h"

namespace themekit {

/// The events a theme test usually follows.
inline std::vector<std::string> DefaultEvents() {
  return {"AutoFreeSpin",   "FreeGameFinish",      "FinalHighPayFinish", "ReCallFreeSpin", "CollectCoin",
          "UpdateTotalWin", "UpdateTotalWinForFG", "UpdateTotalWinUI",   "ShowAwardIcon",  "SlotJackSceneEffect",
          "AleardyCanSpin", "slot001_014",         "slot005_001",        "UpdateTopUI"};
}

/// A spin reply of the slot game server: feature bits, counts by slot of `gameTimes` (1: free
/// spins, 2: high free spins, 5: rounds), the win as text and the panel.
inline slotgameproto::SCPlayerBetRes Reply(uint32_t flag, std::vector<int32_t> times = {}, const char* win = "0",
                                           std::vector<int32_t> panel = {2, 11, 11, 1, 6, 4, 8, 10, 6, 1, 3, 1, 6, 9,
                                                                         0}) {
  slotgameproto::SCPlayerBetRes reply;
  reply.set_processflag(flag);
  reply.set_winmoney(win);
  reply.set_balance("900");
  for (int32_t cell : panel) reply.add_panel(cell);
  for (int32_t t : times) reply.add_gametimes(t);
  return reply;
}

/// A themed machine played offline in the in-process client.
class ThemeMachine : public clienttest::InProcessClient {
 protected:
  /// The seed of the engine's generator in every theme test.
  static constexpr int32_t kSeed = 20261227;

  ThemeMachine() {
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
    // Designer draws and reel strips follow the engine's generator: every run plays the same.
    engine::Random::InitState(kSeed);
  }
  ~ThemeMachine() override {
    UILobby::_isFristLoginIn = true;
    app.reset();
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
  }

  /// Boots to the lobby and enters machine `machine` as the lobby's launch does.
  void EnterMachine(int32_t machine, std::vector<std::string> events = DefaultEvents()) {
    BootToLobby();
    EnterBooted(machine, std::move(events));
  }

  /// Online: plays against the local server answering the machine's bets with `replies` in turn;
  /// boots, sits down at machine `machine`'s table and enters the machine.
  void EnterOnline(int32_t machine, std::vector<slotgameproto::SCPlayerBetRes> replies,
                   std::vector<std::string> events = DefaultEvents()) {
    varemo::testserver::Script script = varemo::testserver::Script::Default();
    for (auto& reply : replies)
      script.bets.push_back(std::make_shared<slotgameproto::SCPlayerBetRes>(std::move(reply)));
    GoOnline(std::move(script));
    BootToLobby();
    net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
    ASSERT_NE(helpers, nullptr);
    std::string url;
    helpers->BrandHelper->Send_GetGameUrlRequest(
        machine, net::BrandSocketHelper::SlotUrlCallback::From([&](const std::string& u) { url = u; }));
    ASSERT_TRUE(RunUntil([&] { return !url.empty(); }, 5)) << "the game address came";
    net::ClientSocket::Instance->ConectToGameSocket(url);
    ASSERT_TRUE(RunUntil([helpers] { return helpers->MainGameHelper->IsSitDown(); }, 5)) << "seated at the table";
    EnterBooted(machine, std::move(events));
    helpers->MainGameHelper->SendGameInitOver(false);
    RunFor(0.2);
  }

  /// The feature-step and spin requests the server received, in order.
  std::vector<slotgameproto::CSPlayerBet> Bets() const {
    std::vector<slotgameproto::CSPlayerBet> bets;
    for (const auto& frame : server->ReceivedWith(varemo::testserver::Endpoint::Game, 3, 0)) {
      bets.emplace_back();
      bets.back().ParseFromString(frame.payload);
    }
    return bets;
  }

  /// Boots to the lobby (online against the local server answering bets with `replies` in turn,
  /// when `online`) and starts machine `machine` from its lobby tile as a player does: the tile's
  /// start ("OnStartGame"), the gold coin, confirm; returns once the tile reports the game ready.
  void EnterFromTile(int32_t machine, bool online, std::vector<slotgameproto::SCPlayerBetRes> replies = {},
                     std::vector<std::string> events = DefaultEvents()) {
    UILobby::_isFristLoginIn = false;  // no activity popup over the tiles
    if (online) {
      varemo::testserver::Script script = varemo::testserver::Script::Default();
      for (auto& reply : replies)
        script.bets.push_back(std::make_shared<slotgameproto::SCPlayerBetRes>(std::move(reply)));
      script.featureSteps = serverFeatureSteps;
      GoOnline(std::move(script));
    }
    BootToLobby();
    ASSERT_TRUE(RunUntil([] { return engine::Find("LobbyCanvas") != nullptr; }, 5));
    // Offline no server fills the wallet, and the currency chooser lets no empty wallet play.
    if (!online) Zolv::Varemo::DataStructure::PlayerAccountData::UpdateBalance(10000, 10000);
    TriggerManager::Broadcast("OnStartGame", TriggerType::Trigger, std::to_string(machine));
    ASSERT_TRUE(RunUntil([] { return UICoinSelect::Instance.Get() && UICoinSelect::Instance.Get()->IsOpen(); }, 3))
        << "the tile of machine " << machine << " opened the currency chooser";
    engine::ui::PointerInput::ClickOn("CoinSelect/Panel/Gold");
    RunFor(0.1);
    engine::ui::PointerInput::ClickOn("CoinSelect/Panel/Confirm");
    const std::string ready = "[GameSelect] game " + std::to_string(machine) + " is ready";
    ASSERT_TRUE(RunUntil([&] { return log.Contains(ready); }, 10)) << "machine " << machine << " started";
    ASSERT_TRUE(SlotGameManager::Instance() && SlotProcessManager::Instance()) << "the machine scene is live";
    session = SlotGameManager::Instance();
    flow = session->slotGameFlow.Get();
    ASSERT_NE(flow, nullptr);
    RunFor(0.2);
    CloseBetLevelPanel();
    bus = std::make_unique<testsupport::BusRecorder>(std::move(events));
    machine_ = machine;
  }

  /// Closes the bet-level panel a themed machine opens on entry, as the player does: a click on
  /// its close button (nothing when the machine shows none).
  void CloseBetLevelPanel() {
    const std::string close = "UISlotBetLevel/Panel/ButtonClose";
    engine::GameObject* button = engine::Find(close);
    if (!button || !button->ActiveInHierarchy()) return;
    ASSERT_TRUE(ClickThroughHitTest(button, close)) << Covered();
    RunFor(0.3);
  }

  /// Presses the button at `path` as a player does, when it is shown, can be pressed and is what
  /// the pointer reaches at its centre: a click there goes through the event system's hit test.
  /// True when the click was sent; otherwise `Covered()` says what stood in the way, if anything.
  static bool PressIfShown(const std::string& path) {
    engine::GameObject* object = engine::Find(path);
    if (!object || !object->ActiveInHierarchy()) return false;
    auto* button = object->GetComponent<engine::ui::Button>();
    if (!button || !button->interactable()) return false;
    return ClickThroughHitTest(object, path);
  }

  /// Every card `PressOneUnder` found shown but covered, with what covered it.
  static std::set<std::string>& CoveredCards() {
    static std::set<std::string> covered;
    return covered;
  }

  /// What the pointer reached instead of the last button it could not press ("": nothing stood
  /// in the way).
  static std::string& Covered() {
    static std::string covered;
    return covered;
  }

  /// Presses the first button under the object at `path` that is shown, can be pressed, is what
  /// the pointer reaches at its centre and is not in `pressed` (which then holds it): boards of
  /// alike cards a player picks one by one. True when a click was sent.
  static bool PressOneUnder(const std::string& path, std::set<const engine::GameObject*>& pressed) {
    engine::GameObject* root = engine::Find(path);
    if (!root || !root->ActiveInHierarchy()) return false;
    std::vector<engine::GameObject*> open = {root};
    while (!open.empty()) {
      engine::GameObject* object = open.back();
      open.pop_back();
      for (int i = object->ChildCount() - 1; i >= 0; --i) open.push_back(object->Child(i));
      if (object == root || pressed.count(object) || !object->ActiveInHierarchy()) continue;
      auto* button = object->GetComponent<engine::ui::Button>();
      if (!button || !button->interactable()) continue;
      if (!ClickThroughHitTest(object, path + "/" + object->Name())) {
        CoveredCards().insert(Covered());
        continue;
      }
      pressed.insert(object);
      return true;
    }
    return false;
  }

  /// Clicks at the centre of `object` (named by `path` in messages) when the hit test there reaches it.
  static bool ClickThroughHitTest(engine::GameObject* object, const std::string& path) {
    engine::ui::EventSystem* events = engine::ui::EventSystem::current();
    engine::Transform& t = object->transform();
    const std::optional<engine::Vec2> point =
        t.IsRect() ? std::optional<engine::Vec2>(engine::ui::RectTransformUtility::ScreenCenter(t))
                   : engine::ui::PointerInput::ScreenPointOf(path);
    if (!events || !point) return false;
    engine::GameObject* top = events->RaycastTop(*point);
    bool reached = false;
    for (engine::GameObject* o = top; o && !reached; o = o->Parent()) reached = o == object;
    if (!reached) {
      Covered() = path + " is covered by " + (top ? top->Name() : std::string("nothing the pointer reaches"));
      return false;
    }
    Covered().clear();
    // Delivered at once: what the hit test reached is what the click lands on.
    engine::ui::PointerInput::Click(*point);
    events->ProcessQueue();
    return true;
  }

  /// Spins as the player does: a click on the machine's spin button, which stops the reels after
  /// its spin time.
  void Spin() {
    ASSERT_NE(SlotGameUI::instance(), nullptr) << "the machine shows its interface";
    engine::GameObject* spin = engine::Find("ButtonSpin");
    ASSERT_NE(spin, nullptr) << "the interface has its spin button";
    ASSERT_TRUE(ClickThroughHitTest(spin, "ButtonSpin")) << Covered();
    RunFor(0.05);
  }

  /// Enters machine `machine` from the open lobby.
  void EnterBooted(int32_t machine, std::vector<std::string> events) {
    SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(machine)));
    ASSERT_NE(SlotUtility::CurrentSlotConfigShared(), nullptr) << "machine " << machine << " has a configuration";
    Zolv::Varemo::GameFlow::LobbyState::GoToSlotGame();
    LoadSceneHelper::LoadAdditiveScene("Slot_" + std::to_string(machine));
    ASSERT_TRUE(RunUntil([] { return SlotGameManager::Instance() && SlotProcessManager::Instance(); }, 10))
        << "the machine scene loaded";
    session = SlotGameManager::Instance();
    flow = session->slotGameFlow.Get();
    ASSERT_NE(flow, nullptr);
    RunFor(0.1);
    CloseBetLevelPanel();
    bus = std::make_unique<testsupport::BusRecorder>(std::move(events));
    machine_ = machine;
  }

  /// The machine's demo panels (assets/SlotConfig/DemoWhells.json).
  std::vector<WhellsData> DemoPanels() const {
    for (const DemowhellsData& d : session->demo.demowhellsData)
      if (d.GameID == machine_) return d.demowhells;
    return {};
  }

  /// The result of the machine's first demo panel carrying every bit of `bits` (a failure when none).
  std::shared_ptr<BetResultData> DemoResultWith(uint32_t bits) const {
    for (const WhellsData& panel : DemoPanels())
      if ((static_cast<uint32_t>(panel.resultProcessType) & bits) == bits) return DemoSpinSource::ToResult(panel);
    ADD_FAILURE() << "machine " << machine_ << " has no demo panel with bits " << bits;
    return std::make_shared<BetResultData>();
  }

  /// The result of the machine's first demo panel whose feature bits are `flag` (a failure when none).
  std::shared_ptr<BetResultData> DemoResult(uint32_t flag) const {
    for (const WhellsData& panel : DemoPanels())
      if (static_cast<uint32_t>(panel.resultProcessType) == flag) return DemoSpinSource::ToResult(panel);
    ADD_FAILURE() << "machine " << machine_ << " has no demo panel with bits " << flag;
    return std::make_shared<BetResultData>();
  }

  /// Hands `result` to the scene's result chain as the session does after a stop.
  void Play(std::shared_ptr<const BetResultData> result) {
    SlotProcessManager::Instance()->OnGetResult(std::move(result));
  }

  /// Steps until `event` has been heard `times` times in all; false when not within `seconds`.
  bool StepUntil(const std::string& event, double seconds = 60, int times = 1) {
    return RunUntil([&] { return bus->Count(event) >= times; }, seconds);
  }

  /// The round is over and the machine waits in its idle state.
  bool Settled() const {
    return flow->GetCurrentAnimatorStateInfo(0).IsName("Idle") && !SlotProcessManager::Instance()->IsRunning() &&
           GameModeStack::GetGameState() == CurrentSlotGameType::InMG;
  }

  /// Online: the feature steps the local server knows get its own answers, the scripted replies
  /// answer the spins.
  bool serverFeatureSteps = false;
  SlotGameManager* session = nullptr;
  engine::Animator* flow = nullptr;
  std::unique_ptr<testsupport::BusRecorder> bus;

 private:
  int32_t machine_ = 0;
};

}  // namespace themekit
