// The client's real wiring (app/composition.cpp) with the shipped assets: every required seam is
// filled, a missing one refuses the start by name, and the seams that used to stay unset in the
// client now act: the badge tree's collect list at login, the marquee pushes, the lobby language
// pack's release, the stacked
// panels' scene loading, the slot-scene gate with the main-game helper's scene load and result
// conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "app/composition.h"
#include "app/registration.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/net_io.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/world.h"
#include "fish/fish_links.h"
#include "framework/account/player_account_data.h"
#include "framework/assets/assets_manager.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_services.h"
#include "framework/flow/scene_loading.h"
#include "framework/localisation/language.h"
#include "framework/native/desktop_sdk.h"
#include "framework/native/native_bridge.h"
#include "framework/ui/hint_node.h"
#include "framework/ui/stackable_ui.h"
#include "framework/utility/seam.h"
#include "lobby/news/ui_scroll_msg.h"
#include "lobby/service_links.h"
#include "message.pb.h"
#include "net/client_socket.h"
#include "net/seams.h"
#include "net/socket_helper_collector.h"
#include "proto/envelope.h"
#include "push.pb.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/process_layout.h"
#include "slotgameproto.pb.h"
#include "support/in_process_client.h"
#include "tools/lobby_server/test_server.h"

namespace {

namespace flow = Zolv::Varemo::GameFlow;
using varemo::testserver::Endpoint;

constexpr double kFrame = 1.0 / 60.0;

// The whole client in this process, composed as the executable composes it.
using ClientWiringTest = clienttest::InProcessClient;

TEST_F(ClientWiringTest, EveryRequiredSeamIsFilled) {
  EXPECT_EQ(varemo::RequiredSeams(),
            (std::vector<std::string_view>{"LobbyConnection", "LobbyScreens", "InboxSource", "SlotSceneGate",
                                           "LobbyNotices", "SlotResults", "FishConnection"}));
  EXPECT_TRUE(varemo::MissingSeams().empty());
  EXPECT_TRUE(varemo::CheckSeams());
  EXPECT_FALSE(log.Contains("is not set"));
  // Each is the higher module's implementation, not a stand-in.
  EXPECT_NE(dynamic_cast<LobbyConnectionLink*>(seam::Get<flow::LobbyConnection>()), nullptr);
  EXPECT_NE(dynamic_cast<LobbyScreensLink*>(seam::Get<flow::LobbyScreens>()), nullptr);
  EXPECT_NE(dynamic_cast<MailboxInboxLink*>(seam::Get<InboxSource>()), nullptr);
  EXPECT_NE(dynamic_cast<MainGameSlotSceneGate*>(seam::Get<SlotSceneGate>()), nullptr);
  EXPECT_NE(dynamic_cast<LobbyNoticesLink*>(seam::Get<net::LobbyNotices>()), nullptr);
  EXPECT_NE(seam::Get<net::SlotResults>(), nullptr);
  EXPECT_NE(dynamic_cast<FishConnectionLink*>(seam::Get<net::FishConnection>()), nullptr);
}

TEST_F(ClientWiringTest, AMissingSeamRefusesTheStartAndNamesIt) {
  struct Case {
    std::string_view name;
    std::function<void()> clear;
  };
  const Case cases[] = {
      {"LobbyConnection", [] { seam::Set<flow::LobbyConnection>(nullptr); }},
      {"LobbyScreens", [] { seam::Set<flow::LobbyScreens>(nullptr); }},
      {"InboxSource", [] { seam::Set<InboxSource>(nullptr); }},
      {"SlotSceneGate", [] { seam::Set<SlotSceneGate>(nullptr); }},
      {"LobbyNotices", [] { seam::Set<net::LobbyNotices>(nullptr); }},
      {"SlotResults", [] { seam::Set<net::SlotResults>(nullptr); }},
      {"FishConnection", [] { seam::Set<net::FishConnection>(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    varemo::ComposeClient();
    c.clear();
    engine::log::Capture refusal;
    EXPECT_FALSE(varemo::CheckSeams());
    EXPECT_EQ(varemo::MissingSeams(), std::vector<std::string_view>{c.name});
    EXPECT_TRUE(refusal.Contains("[varemo] seam '" + std::string(c.name) + "' is not set"));
    EXPECT_EQ(refusal.Count("is not set"), 1);
  }
  varemo::ComposeClient();
  EXPECT_TRUE(varemo::CheckSeams());
  // The optional seams are filled here too, and nowhere else.
  EXPECT_NE(seam::Get<ReelModeFollower>(), nullptr);
  EXPECT_NE(seam::Get<ResumedBetTaker>(), nullptr);
  // The account store's machine code is the device-ID plug-in's answer.
  Zolv::Varemo::DataStructure::PlayerAccountData::ResetForTests();
  AndroidInfoManager::DeviceId = "device-77";
  EXPECT_EQ(Zolv::Varemo::DataStructure::PlayerAccountData::MachineCode(), "device-77");
  AndroidInfoManager::DeviceId.clear();
  Zolv::Varemo::DataStructure::PlayerAccountData::ResetForTests();
}

TEST_F(ClientWiringTest, AfterLoginTheBadgeTreeAsksTheServerForTheCollectList) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  auto list = std::make_shared<lbyproto::GetMessageRsp>();
  lbyproto::Message* reward = list->add_list();
  reward->set_kind(lbyproto::Reward);
  lbyproto::Message* collected = list->add_list();
  collected->set_kind(lbyproto::FriendGift);
  collected->set_state(lbyproto::Collected);
  list->add_list()->set_kind(lbyproto::FriendAddRequest);
  list->add_list()->set_kind(lbyproto::FriendGift);
  script.replies.push_back(varemo::testserver::ReplyRule{4, 1, {varemo::testserver::ScriptedFrame{4, 1, list}}});
  GoOnline(std::move(script));
  BootToLobby();

  ASSERT_TRUE(RunUntil([this] { return !server->ReceivedWith(Endpoint::Lobby, 4, 1).empty(); }, 5))
      << "the login asked for the collect list";
  ASSERT_TRUE(RunUntil([] { return HintNodeSystem::ValueOf(HintNodeKey::KeyInboxRequest) == 1; }, 5));
  EXPECT_EQ(HintNodeSystem::ValueOf(HintNodeKey::KeyInboxCollect), 2) << "a reward and a gift still to collect";
}

TEST_F(ClientWiringTest, AMarqueePushReachesTheLobbyMarquee) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  auto lines = std::make_shared<lbyproto::MarqueeMsgList>();
  lines->add_marquees()->set_msg("Jackpot on the dragon machine!");
  script.lobby.pushes.push_back(
      varemo::testserver::ScheduledPush{500, varemo::testserver::ScriptedFrame{11, 1, lines}});
  GoOnline(std::move(script));
  BootToLobby();
  auto arrived = [] {
    for (const ScrollMsgData& m : UIScrollMsg::Messages())
      if (m.Info == "Jackpot on the dragon machine!") return true;
    for (const ScrollMsgData& m : UIScrollMsg::CachedMessages())
      if (m.Info == "Jackpot on the dragon machine!") return true;
    return false;
  };
  EXPECT_TRUE(RunUntil(arrived, 5)) << "the push went through the lobby's notices";
  UIScrollMsg::ClearMarqueeList();
}

TEST_F(ClientWiringTest, ANewLobbyPackGivesTheOldOneAndItsAtlasBackToThePackageLoader) {
  BootToLobby();
  Language* language = Language::Instance();
  ASSERT_NE(language, nullptr);
  engine::packages::ContentPackages& packages = AssetsManager::Packages();
  // The counts are the process's (other runs in this process may hold packs too).
  const int en = packages.RefCount("LobbyLanguage_en");
  const int zh = packages.RefCount("LobbyLanguage_zh");
  ASSERT_GE(en, 1) << "the boot loaded the lobby pack through the packages";
  engine::log::Capture release;
  language->InitLanguage("zh", "LobbyLanguage_zh");
  ASSERT_TRUE(RunUntil([&] { return packages.RefCount("LobbyLanguage_zh") == zh + 1; }, 2));
  EXPECT_EQ(packages.RefCount("LobbyLanguage_en"), en - 1) << "the old pack went back";
  EXPECT_FALSE(release.Contains("nothing to release"));
  // A request overtaken by a newer one gives its pack back as soon as it arrives.
  language->InitLanguage("en", "LobbyLanguage_en");
  language->InitLanguage("zh", "LobbyLanguage_zh");
  RunUntil([] { return false; }, 0.5);
  EXPECT_EQ(packages.RefCount("LobbyLanguage_en"), en - 1);
  EXPECT_EQ(packages.RefCount("LobbyLanguage_zh"), zh + 1);
  EXPECT_EQ(language->GetText("Lobby_FreeCoin"), "免費金幣");
}

TEST_F(ClientWiringTest, APanelOpenedThroughTheStackGoesThroughTheSceneLoadingService) {
  BootToLobby();
  ASSERT_NE(LoadSceneHelper::Host(), nullptr) << "the start-up scene carries the scene-loading service";
  engine::log::Capture panels;
  bool opened = false;
  StackableUISystem::OpenStackableUI<SimpleStackablePanel>(
      "UIStackSample_C", nullptr, [&] { opened = true; }, false);
  ASSERT_TRUE(RunUntil([&] { return opened; }, 5));
  // The service checks the packages first, then loads and records the scene.
  EXPECT_TRUE(panels.Contains(">>> Start LoadAAdditiveScene(UIStackSample_C)"));
  const std::vector<std::string>& recorded = LoadSceneHelper::RecordedSceneNames();
  EXPECT_NE(std::find(recorded.begin(), recorded.end(), "UIStackSample_C"), recorded.end());
  EXPECT_NE(engine::World::Current().FindScene("UIStackSample_C"), nullptr);

  // Closing unloads it through the service, which forgets the name.
  StackableUISystem::Instance()->CurrentUI()->CloseUI();
  ASSERT_TRUE(RunUntil([] { return engine::World::Current().FindScene("UIStackSample_C") == nullptr; }, 2));
  const std::vector<std::string>& after = LoadSceneHelper::RecordedSceneNames();
  EXPECT_EQ(std::find(after.begin(), after.end(), "UIStackSample_C"), after.end());
}

TEST_F(ClientWiringTest, TheGameServersSceneDataOpensTheSlotSceneGateAndLoadsTheSlotScene) {
  BootToLobby();
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  ASSERT_NE(helpers, nullptr);
  ASSERT_TRUE(helpers->MainGameHelper);
  engine::GameObject* object = engine::GameObject::Create("SlotLoader");
  auto* loader = object->AddComponent<SceneProgressComponentHelper>();
  loader->_sceneName = "SlotGame_Fafafa";

  // Before the scene data the gate is shut.
  engine::log::Capture before;
  loader->LoadScene();
  app->Tick(kFrame);
  EXPECT_FALSE(before.Contains("LoadAAdditiveScene(SlotGame_Fafafa)"));

  // The scene data arrives: the main-game helper converts it through the slot engine and asks
  // the loaded scene-progress loader to load its scene, which the gate now lets through.
  slotgameproto::GameSceneData data;
  data.set_roundid("R-resume");
  data.set_balance("1234.5");
  const std::string frame = proto::EncodeFrame(2, 0, data);
  engine::log::Capture after;
  ASSERT_NE(net::ClientSocket::Instance, nullptr);
  net::ClientSocket::Instance->OnBinaryReceived(nullptr,
                                                {reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()});
  EXPECT_TRUE(helpers->MainGameHelper->canLoadScnene);
  ASSERT_NE(helpers->MainGameHelper->Result(), nullptr) << "the slot engine converted the state to resume";
  RunUntil([&] { return after.Contains("LoadAAdditiveScene(SlotGame_Fafafa)"); }, 2);
  EXPECT_TRUE(after.Contains("LoadAAdditiveScene(SlotGame_Fafafa)"));
}

}  // namespace
