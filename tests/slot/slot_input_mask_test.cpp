// The input mask of machine 111 against the local slot server: the bet level the entry's close
// applies is asked behind the mask, which is drawn over the machine and takes the taps while the
// answer is on its way; once the answer came the machine below takes them again.
#include <gtest/gtest.h>

#include "engine/object.h"
#include "engine/ui/event_system.h"
#include "framework/flow/game_states.h"
#include "framework/flow/scene_loading.h"
#include "net/client_socket.h"
#include "net/socket_helper_collector.h"
#include "net/socket_helpers.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slotgameproto.pb.h"
#include "support/in_process_client.h"

namespace {

using varemo::testserver::Endpoint;

class SlotInputMaskTest : public clienttest::InProcessClient {
 protected:
  SlotInputMaskTest() {
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
    SlotUtility::isDisconnect = false;
  }
  ~SlotInputMaskTest() override {
    app.reset();
    GameModeStack::Clear();
    SlotUtility::ClearCurrentSlotConfig();
  }
  static engine::GameObject* TopAt(const char* path) {
    auto point = engine::ui::PointerInput::ScreenPointOf(path);
    return point ? engine::ui::EventSystem::current()->RaycastTop(*point) : nullptr;
  }
  size_t Bets() const { return server->ReceivedWith(Endpoint::Game, 3, 0).size(); }
};

TEST_F(SlotInputMaskTest, TheLevelIsAskedBehindTheMaskAndTheMachineTakesTapsAfterTheAnswer) {
  GoOnline(varemo::testserver::Script::Default());
  BootToLobby();
  // The lobby's road to the table of machine 111, then its scene.
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  ASSERT_NE(helpers, nullptr);
  std::string url;
  helpers->BrandHelper->Send_GetGameUrlRequest(
      111, net::BrandSocketHelper::SlotUrlCallback::From([&](const std::string& u) { url = u; }));
  ASSERT_TRUE(RunUntil([&] { return !url.empty(); }, 5));
  net::ClientSocket::Instance->ConectToGameSocket(url);
  ASSERT_TRUE(RunUntil([helpers] { return helpers->MainGameHelper->IsSitDown(); }, 5));
  SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(111)));
  Zolv::Varemo::GameFlow::LobbyState::GoToSlotGame();
  LoadSceneHelper::LoadAdditiveScene("Slot_111");
  ASSERT_TRUE(RunUntil([] { return SlotGameManager::Instance() && SlotProcessManager::Instance(); }, 10));
  RunFor(0.1);

  engine::GameObject* mask = engine::Find("InputMask");
  ASSERT_NE(mask, nullptr) << "the machine's scene places the mask";
  engine::GameObject* blocker = &mask->transform().Find("Blocker")->gameObject();
  EXPECT_FALSE(blocker->ActiveInHierarchy()) << "no request waits: the mask is down";

  // The entry's bet-level panel closed by the player: level 1 is asked, the server is slow.
  server->SetSilent(Endpoint::Game, true);
  engine::ui::PointerInput::ClickOn("UISlotBetLevel/Panel/ButtonClose");
  ASSERT_TRUE(RunUntil([&] { return !server->ReceivedWith(Endpoint::Game, 3, 3).empty(); }, 3));
  RunFor(0.3);
  EXPECT_TRUE(blocker->ActiveInHierarchy()) << "the mask is up while the level is asked";
  EXPECT_EQ(TopAt("SlotGameUI/BottomBar/ButtonSpin"), blocker) << "the mask is drawn over the spin button";
  engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ButtonSpin");
  RunFor(0.8);
  EXPECT_EQ(Bets(), 0u) << "a tap on spin behind the mask sends no bet";

  // The answer: the mask goes, the spin button takes the next tap.
  server->SetSilent(Endpoint::Game, false);
  slotgameproto::CSBetLevelRes answer;
  answer.set_errcode(0);
  server->Push(Endpoint::Game, 3, 3, &answer);
  ASSERT_TRUE(RunUntil([&] { return !blocker->ActiveInHierarchy(); }, 3)) << "the answer took the mask down";
  EXPECT_NE(TopAt("SlotGameUI/BottomBar/ButtonSpin"), blocker);
  RunFor(0.5);
  engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ButtonSpin");
  EXPECT_TRUE(RunUntil([&] { return Bets() == 1; }, 3)) << "the machine below takes taps again";
}

}  // namespace
