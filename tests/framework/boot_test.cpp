// The boot states one by one (each in a small graph of its own, with the connection layer as a
// double), then the whole offline boot from the shipped start-up scene to the live lobby.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/animator.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/scene_data.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_types.h"
#include "engine/world.h"
#include "fake_links.h"
#include "framework/account/player_account_data.h"
#include "framework/assets/assets_manager.h"
#include "framework/assets/content_types.h"
#include "framework/flow/boot_services.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/boot_types.h"
#include "framework/flow/flow_services.h"
#include "framework/flow/game_flow.h"
#include "framework/flow/scene_loading.h"
#include "framework/localisation/language.h"
#include "framework/native/desktop_sdk.h"
#include "framework/native/native_bridge.h"
#include "framework/ui/stackable_ui.h"
#include "framework/ui/ui_service_types.h"
#include "framework_fixture.h"

namespace flow = Zolv::Varemo::GameFlow;
using flow::GameFlow;
using Zolv::Varemo::DataStructure::PlayerAccountData;

namespace {

// One boot state between an idle state and nothing else: the triggers it sets stay pending.
std::string OneStateGraph(const std::string& state, const std::string& fields = "{}") {
  // The graph has no transitions, so a state is reached only through Play and nothing uses up a
  // trigger it sets. `state` serves as both state name and behaviour type, and `fields` is spliced
  // in as raw JSON, so it must be a complete JSON object such as {"AssetCheckKeys": []}.
  return R"({"parameters": [{"name": "IsFinished", "kind": "trigger"}, {"name": "BackToLogo", "kind": "trigger"},
                            {"name": "FishGame", "kind": "trigger"}, {"name": "SlotGame", "kind": "trigger"},
                            {"name": "BundleUpdated", "kind": "bool"}],
             "states": [{"name": "Idle"}, {"name": ")" +
         state + R"(", "behaviours": [{"type": ")" + state + R"(", "fields": )" + fields + R"(}]}]})";
}

// A panel scene made in code: what the panel cache finds after a load.
void MakePanelScene(const std::string& name) {
  engine::World& world = engine::World::Current();
  // The new scene is active only while the panel is built, so the root object belongs to it;
  // restoring the previous scene keeps the test's later objects out of the panel scene.
  engine::Scene* previous = world.ActiveScene();
  world.SetActiveScene(world.CreateScene(name));
  engine::GameObject* root = engine::GameObject::Create(name + "Panel");
  // The panel carries the bare scene name while its object has a suffix: "Lobby_Rank" gives the
  // object "Lobby_RankPanel" with _uiName "Lobby_Rank".
  root->AddComponent<SimpleStackablePanel>()->_uiName = name;
  world.SetActiveScene(previous);
}

// The connection layer and the panel loader as doubles, recorded.
struct Doubles {
  // Turned on by adoptClientSocket, so a second pass through the same code finds a connection and
  // must not create another.
  bool socketExists = false;
  int adopted = 0;
  std::string adoptedName;
  int connects = 0;
  int recordRequests = 0;
  // When false, a record request is still counted but is refused, and its callback is dropped.
  bool recordAvailable = true;
  // The completion callback of the last accepted record request. The test calls it to play the
  // record's arrival; it is empty until a request was accepted, so check recordRequests first.
  std::function<void()> onRecord;
  int initStates = 0;
  int overlay = 0;
  int camera = 0;
  // Panel loads waiting to be completed by the test, in request order.
  std::vector<std::pair<std::string, std::function<void()>>> panelLoads;

  FakeLobbyConnection s;
  FakeLobbyScreens screens;
  FakePanelScenes panels;

  // The seams get raw pointers to the members and the lambdas capture `this`, so the object must
  // stay at one address from here until Uninstall. The panel loader is left alone; only
  // HoldPanelLoads replaces it.
  void Install() {
    seam::Set<flow::LobbyConnection>(&s);
    seam::Set<flow::LobbyScreens>(&screens);
    s.clientSocketExists = [this] { return socketExists; };
    s.adoptClientSocket = [this](engine::GameObject& created) {
      ++adopted;
      adoptedName = created.Name();
      socketExists = true;
      return true;
    };
    s.useServer = [] { return false; };
    // Reports success inside the call itself, so a login needs no extra frames here. The second
    // callback is never run.
    s.connectToLobbySocket = [this](std::function<void()> connected, std::function<void()>) {
      ++connects;
      if (connected) connected();
    };
    s.requestPlayerInfo = [this](std::function<void()> done) {
      ++recordRequests;
      if (!recordAvailable) return false;
      onRecord = std::move(done);
      return true;
    };
    s.mainGameInitState = [this] { ++initStates; };
    screens.switchLevelUpToOverlay = [this] { ++overlay; };
    screens.switchLevelUpToCamera = [this] { ++camera; };
  }
  void Uninstall() {
    seam::Set<flow::LobbyConnection>(nullptr);
    seam::Set<flow::LobbyScreens>(nullptr);
    seam::Set<PanelScenes>(nullptr);
  }
  // Call this before the lobby state is entered, or its first loads go past the double.
  void HoldPanelLoads() {
    panels.loadAdditiveScene = [this](const std::string& name, std::function<void()> loaded) {
      panelLoads.emplace_back(name, std::move(loaded));
    };
    seam::Set<PanelScenes>(&panels);
  }
  // The scene is built before the callback runs, because the callback's side looks for the panel
  // at once. Entries stay in the list afterwards, so indices remain valid whatever order the test
  // completes them in.
  void CompletePanelLoad(size_t index) {
    MakePanelScene(panelLoads.at(index).first);
    panelLoads.at(index).second();
  }
};

// Fixture for the single-state tests and the full boot. The constructor brings static state to a
// known start, installs the doubles and listens on the trigger bus; Enter then builds a flow
// object around one state, and tests read the outcome from pending triggers, the doubles' counters
// and the recorded broadcasts. The destructor takes the doubles out and clears what would leak
// into the next test.
class BootTest : public FrameworkTest {
 protected:
  BootTest() {
    RegisterEngineUiTypes();
    RegisterContentTypes();
    RegisterInterfaceServiceTypes();
    RegisterBootTypes();
    PlayerAccountData::ResetForTests();
    RegisterBootTypes();
    LoadSceneHelper::ResetForTests();
    AssetsManager::ResetForTests();
    StackableUISystem::ClearPreload();
    engine::PlayerPrefs::DeleteAll();
    // These are static members that outlive a test, so values left by an earlier one in the same
    // process would change which path a state takes.
    SceneProgressComponentHelper::_currentPercent = 0.f;
    flow::LogoState::fristLogin = true;
    flow::LobbyState::IsInLobby = false;
    interop::JavaBridge::DropPending();
    interop::DesktopSdkSettings::Preset(interop::DesktopSdkSettings{});
    doubles.Install();
    TriggerManager::Bind("LoadingLobby",
                         TriggerCallBack::From([this](const std::string&, const engine::Boxed&) { ++loadingLobby; }),
                         {});
    TriggerManager::Bind("AddDownloadKey",
                         TriggerCallBack::From([this](const std::string& key, const engine::Boxed& o) {
                           downloadKeys.emplace_back(key, engine::ToInt32(o));
                         }),
                         {});
    TriggerManager::Bind("CheckAssetSize", TriggerCallBack::From([this](const std::string&, const engine::Boxed& o) {
                           // A payload of another type gives a null pointer and is not recorded,
                           // so the size of sizeChecks counts only broadcasts that carried a list
                           // of keys.
                           if (const auto* list = o.As<std::vector<std::string>>()) sizeChecks.push_back(*list);
                         }),
                         {});
  }
  ~BootTest() override {
    // A destructor body runs before the members are destroyed, so the seams are cleared while the
    // doubles they point to still exist.
    doubles.Uninstall();
    flow::FlowServices::Instance() = flow::FlowServices{};
    interop::DesktopSdkSettings::Preset(std::nullopt);
    engine::PlayerPrefs::DeleteAll();
    Language::_downloadedGameKeys.Keys.clear();
    LoadSceneHelper::ResetForTests();
  }

  // A flow object (with the scene loader's host) playing one boot state.
  template <class State>
  State* Enter(const std::string& state, const std::string& fields = "{}") {
    engine::GameObject* object = engine::GameObject::Create("GameFlow");
    // Boot states unload scenes, and the flow object has to outlive the scene it was created in.
    engine::DontDestroyOnLoad(object);
    animator = object->AddComponent<engine::Animator>();
    animator->SetController(engine::AnimatorController::FromText(OneStateGraph(state, fields), state + ".json"));
    object->AddComponent<GameFlow>()->SetStateNames({state});
    object->AddComponent<LoadSceneHelper>();
    app.Tick();
    animator->Play(state);
    app.Tick();  // entered: the preparation runs
    app.Tick();  // the work runs once the preparation is seen finished
    return animator->GetBehaviour<State>();
  }
  // Leaves the state and enters it again.
  void ReEnter(const std::string& state) {
    // The same animator and behaviour object are used again, so fields changed in the first pass
    // are still there in the second. Pending triggers are kept too; a caller that wants to see one
    // set anew must reset it first. Enter must have run before.
    animator->Play("Idle");
    app.Tick();
    animator->Play(state);
    app.Tick();
    app.Tick();
  }
  // Reading does not consume the trigger, so it can be checked repeatedly. The same call reads the
  // plain bool BundleUpdated.
  bool Trigger(const char* name) { return animator->GetBool(name); }
  int CountObjectsNamed(const std::string& name) {
    int n = 0;
    engine::World::Current().ForEachObject([&](engine::GameObject& o) { n += o.Name() == name ? 1 : 0; }, true);
    return n;
  }

  Doubles doubles;
  engine::Animator* animator = nullptr;
  int loadingLobby = 0;
  std::vector<std::pair<std::string, int32_t>> downloadKeys;
  std::vector<std::vector<std::string>> sizeChecks;
};

}  // namespace

TEST_F(BootTest, StartUpRegistersTheAtlasHandlerAndStartsTheSdk) {
  // Starts with no handler, so the later HasHandler check can only pass through the state's own
  // registration. The handler is static, hence the same clearing at the end.
  engine::ui::SpriteAtlasManager::SetAtlasRequested({});
  auto* bridge = engine::GameObject::Create("NativeBridge")->AddComponent<NativeBridge>();
  Enter<flow::StartUpState>("StartUpState");
  EXPECT_TRUE(engine::ui::SpriteAtlasManager::HasHandler());
  // The test never initialises the plugin itself, so an instance here shows that the state did.
  ASSERT_NE(bridge->PluginInstance(), nullptr);
  app.Tick();  // the SDK's answer arrives
  EXPECT_TRUE(Trigger("IsFinished"));
  engine::ui::SpriteAtlasManager::SetAtlasRequested({});
}

TEST_F(BootTest, AtlasRequestDeliversTheAtlasOfItsKey) {
  engine::ui::SpriteAtlasManager::SetAtlasRequested({});
  std::shared_ptr<engine::ui::SpriteAtlas> delivered;
  int calls = 0;
  engine::log::Capture log;
  flow::StartUpState::RequestAtlas("NoSuchAtlas", [&](std::shared_ptr<engine::ui::SpriteAtlas>) { ++calls; });
  app.RunFrames(3);
  EXPECT_EQ(calls, 0) << "a failed load leaves the request unanswered";
  EXPECT_TRUE(log.Contains("【SPRITE ATLAS MANAGER】要求NoSuchAtlas"));
  EXPECT_EQ(log.Count("the sprite atlas NoSuchAtlas is missing: no file SpriteAtlas/NoSuchAtlas.json"), 1);
  flow::StartUpState::RequestAtlas("NoSuchAtlas", [&](std::shared_ptr<engine::ui::SpriteAtlas>) { ++calls; });
  app.RunFrames(3);
  EXPECT_EQ(calls, 0);
  // The capture spans both requests, so a count of 1 means the second failure added no further
  // line.
  EXPECT_EQ(log.Count("is missing"), 1) << "a missing atlas is reported once";
}

TEST_F(BootTest, LogoUnloadsTheStartUpSceneFirstAndTheLastRecordedSceneLater) {
  engine::World::Current().CreateScene("StartUp");
  Enter<flow::LogoState>("LogoState");
  app.RunFrames(5);
  EXPECT_EQ(flow::LogoState::tempLastestScene, "StartUp");
  EXPECT_TRUE(Trigger("IsFinished"));
  EXPECT_EQ(engine::World::Current().FindScene("StartUp"), nullptr);
  ASSERT_NE(engine::World::Current().FindScene("Logo"), nullptr);

  // The lobby came after the logo; the next pass unloads it.
  LoadSceneHelper::LoadAdditiveScene("Lobby");
  app.RunFrames(5);
  // With the logo scene gone, finding it at the end proves that the second pass loaded it again.
  ASSERT_TRUE(LoadSceneHelper::UnloadSceneAsync("Logo"));
  app.RunFrames(2);
  // The first pass left the trigger pending; without the reset the check after the second pass
  // would succeed even if that pass never finished.
  animator->ResetTrigger("IsFinished");
  ReEnter("LogoState");
  app.RunFrames(5);
  EXPECT_EQ(flow::LogoState::tempLastestScene, "Lobby");
  EXPECT_TRUE(Trigger("IsFinished"));
  EXPECT_EQ(engine::World::Current().FindScene("Lobby"), nullptr);
  EXPECT_NE(engine::World::Current().FindScene("Logo"), nullptr);
}

TEST_F(BootTest, EmptyPackageListTakesTheNoPackageRoad) {
  engine::GameObject::Create("Language")->AddComponent<Language>();
  int builds = 0;
  TriggerManager::Bind("ShowMsg", TriggerCallBack::From([&](const std::string& box, const engine::Boxed&) {
                         // Only a ShowMsg broadcast with the parameter "ShowWait" counts; it
                         // stands as the sign that the text table is being built.
                         builds += box == "ShowWait" ? 1 : 0;
                       }),
                       {});
  engine::log::Capture log;
  Enter<flow::CheckBundleState>("CheckBundleState", R"({"AssetCheckKeys": []})");
  EXPECT_TRUE(Trigger("BundleUpdated"));
  EXPECT_TRUE(Trigger("IsFinished"));
  EXPECT_EQ(builds, 1) << "the lobby text table is built";
  EXPECT_TRUE(sizeChecks.empty());
  EXPECT_TRUE(log.Contains("確認Bundle是否更新，因為還沒有實質功能，暫時先直接進入Login"));
}

TEST_F(BootTest, PackageCheckAddsTheLanguageKeysAndSendsOnlyTheLobbyKeyToItsHandler) {
  engine::PlayerPrefs::SetString("lang", "en");
  // The empty key in the middle must be skipped; otherwise the list would hold a bare "_en".
  Language::_downloadedGameKeys.Keys = {"Fafafa", "", "Zeus"};
  auto* state = Enter<flow::CheckBundleState>("CheckBundleState", R"({"AssetCheckKeys": ["DontDestroy"]})");
  ASSERT_NE(state, nullptr);
  // The key from the state's fields stays as it is and comes first. Downloaded games follow in
  // their order with the language added, "Fafafa" and "en" giving "Fafafa_en", and the lobby's
  // language key closes the list.
  const std::vector<std::string> expected = {"DontDestroy", "Fafafa_en", "Zeus_en", "LobbyLanguage_en"};
  EXPECT_EQ(state->AssetCheckKeys, expected);
  ASSERT_EQ(downloadKeys.size(), 1u);
  EXPECT_EQ(downloadKeys[0], (std::pair<std::string, int32_t>{"LobbyLanguage_en", 1001}));
  ASSERT_EQ(sizeChecks.size(), 1u);
  EXPECT_EQ(sizeChecks[0], expected);
  EXPECT_FLOAT_EQ(SceneProgressComponentHelper::_currentPercent, 0.2f);
  EXPECT_FALSE(Trigger("IsFinished")) << "the package components move the flow on";
  EXPECT_FALSE(Trigger("BundleUpdated"));

  // A later pass (after a return to the logo) checks the same keys: the list does not grow.
  ReEnter("CheckBundleState");
  EXPECT_EQ(state->AssetCheckKeys, expected);
  ASSERT_EQ(sizeChecks.size(), 2u);
  EXPECT_EQ(sizeChecks[1], expected);
}

TEST_F(BootTest, DownloadDoneCreatesTheConnectionAndTheAnalyticsManagerOnce) {
  Enter<flow::BundleUpdate>("BundleUpdate");  // a flow to receive the trigger
  // Clears whatever entering the state left pending, so the later check sees only the trigger set
  // by DownLoadDone.
  animator->ResetTrigger("IsFinished");
  engine::GameObject* root = engine::GameObject::Create("Analytics");
  engine::GameObject* boot = engine::GameObject::Create("BootPackages");
  // The component is added to an inactive object so that _admRoot is filled in before its awake
  // code runs.
  boot->SetActive(false);
  auto* done = boot->AddComponent<BundleUpdateForMono>();
  done->_admRoot = root;
  boot->SetActive(true);
  done->DownLoadDone();
  app.RunFrames(4);
  EXPECT_EQ(doubles.adopted, 1);
  EXPECT_EQ(doubles.adoptedName, "ClientSocket");
  EXPECT_TRUE(Trigger("IsFinished"));
  EXPECT_FLOAT_EQ(SceneProgressComponentHelper::_currentPercent, 0.7f);
  ASSERT_EQ(root->transform().ChildCount(), 1);
  EXPECT_EQ(root->transform().GetChild(0)->gameObject().Name(), "AdjustEventManager");

  // A later pass finds the connection object: it only moves the flow on.
  animator->ResetTrigger("IsFinished");
  done->DownLoadDone();
  app.RunFrames(4);
  EXPECT_EQ(doubles.adopted, 1);
  EXPECT_EQ(root->transform().ChildCount(), 1);
  EXPECT_TRUE(Trigger("IsFinished"));
}

TEST_F(BootTest, LoginSetsItsProgressAndAsksTheBridge) {
  auto* bridge = engine::GameObject::Create("NativeBridge")->AddComponent<NativeBridge>();
  // No start-up state runs in this test, so the plugin is set up by hand, and the tick lets its
  // answer arrive before the login asks the bridge.
  bridge->InitializePlugin(std::string(NativeBridge::kPluginName));
  app.Tick();
  Enter<flow::LoginState>("LoginState");
  EXPECT_EQ(doubles.connects, 1);
  EXPECT_TRUE(Trigger("IsFinished"));
  EXPECT_FLOAT_EQ(SceneProgressComponentHelper::_currentPercent, 0.85f);
}

TEST_F(BootTest, LobbyFirstEntryCreatesTheLobbyObjectsFetchesTheRecordAndPreloadsThePanels) {
  doubles.HoldPanelLoads();
  auto* lobby =
      Enter<flow::LobbyState>("LobbyState", R"({"PreloadScenes": ["Lobby_Main_V3", "Lobby_Rank", "Lobby_Vip_V2"]})");
  ASSERT_NE(lobby, nullptr);
  app.RunFrames(3);
  EXPECT_EQ(CountObjectsNamed("DontDestroy"), 1);
  EXPECT_TRUE(lobby->LobbyInstanceSpawned());
  ASSERT_EQ(doubles.recordRequests, 1);
  EXPECT_TRUE(doubles.panelLoads.empty()) << "the panels wait for the player's record";
  EXPECT_FALSE(flow::LobbyState::IsInLobby);

  // Everything checked next happens inside this call, without a tick: the lobby is marked as
  // entered and all three panel loads are requested.
  doubles.onRecord();
  EXPECT_TRUE(flow::LobbyState::IsInLobby);
  ASSERT_EQ(doubles.panelLoads.size(), 3u);
  // The loads complete in any order; the preparation finishes once, with the last.
  doubles.CompletePanelLoad(2);
  doubles.CompletePanelLoad(0);
  app.Tick();
  EXPECT_FALSE(lobby->PreloadFinish);
  EXPECT_EQ(loadingLobby, 0);
  doubles.CompletePanelLoad(1);
  EXPECT_TRUE(lobby->PreloadFinish);
  EXPECT_FLOAT_EQ(SceneProgressComponentHelper::_currentPercent, 0.92f);
  // PreloadFinish is set within the last load's callback, but the LoadingLobby broadcast and the
  // main game's init state follow only in the next frame.
  app.Tick();
  EXPECT_EQ(loadingLobby, 1);
  EXPECT_EQ(doubles.initStates, 1);

  // A second entry: no new lobby objects, no record request, the preload starts at once.
  doubles.panelLoads.clear();
  ReEnter("LobbyState");
  EXPECT_EQ(CountObjectsNamed("DontDestroy"), 1);
  EXPECT_EQ(doubles.recordRequests, 1);
  EXPECT_EQ(doubles.panelLoads.size(), 3u);
  EXPECT_TRUE(flow::LobbyState::IsInLobby);
  animator->Play("Idle");
  app.Tick();
  EXPECT_FALSE(flow::LobbyState::IsInLobby);
}

TEST_F(BootTest, LobbyWithoutARecordToFetchPreloadsAtOnce) {
  doubles.recordAvailable = false;
  doubles.HoldPanelLoads();
  auto* lobby = Enter<flow::LobbyState>("LobbyState", R"({"PreloadScenes": ["Lobby_Main_V3"]})");
  app.RunFrames(3);
  ASSERT_EQ(doubles.panelLoads.size(), 1u);
  doubles.CompletePanelLoad(0);
  EXPECT_TRUE(lobby->PreloadFinish);
  app.Tick();
  EXPECT_EQ(loadingLobby, 1);
}

TEST_F(BootTest, LobbyLeftBeforeItsPanelsLoadedIgnoresTheirLateArrival) {
  doubles.HoldPanelLoads();
  doubles.recordAvailable = false;
  auto* lobby = Enter<flow::LobbyState>("LobbyState", R"({"PreloadScenes": ["Lobby_Main_V3"]})");
  app.RunFrames(3);
  ASSERT_EQ(doubles.panelLoads.size(), 1u);
  // The load's callback is still held by the double when the state is left, so completing it
  // afterwards plays the late arrival.
  animator->Play("Idle");
  app.Tick();
  doubles.CompletePanelLoad(0);
  EXPECT_FALSE(lobby->PreloadFinish) << "a late load must not finish a state that was left";
}

TEST_F(BootTest, GoingToAGamePointsTheLevelUpsAndSetsItsTrigger) {
  // The two GoTo calls are static; the state is entered only to have a flow object whose animator
  // can receive their triggers.
  Enter<flow::BundleUpdate>("BundleUpdate");
  flow::LobbyState::GoToFishGame();
  EXPECT_EQ(doubles.overlay, 1);
  EXPECT_TRUE(Trigger("FishGame"));
  flow::LobbyState::GoToSlotGame();
  EXPECT_EQ(doubles.camera, 1);
  EXPECT_TRUE(Trigger("SlotGame"));
}

TEST_F(BootTest, SampleStateWaitsThreeSecondsBeforeItsWork) {
  engine::log::Capture log;
  Enter<flow::SampleState>("SampleState");
  EXPECT_TRUE(log.Contains("Preload"));
  // At 60 frames a second the wait is 180 frames. 170 frames are about 2.8 s, and 15 more make
  // about 3.1 s, so the checks fall clearly on either side of the limit.
  app.RunFrames(170);
  EXPECT_FALSE(Trigger("IsFinished"));
  app.RunFrames(15);
  EXPECT_TRUE(Trigger("IsFinished"));
  EXPECT_TRUE(log.Contains("Load完成"));
  animator->Play("Idle");
  app.Tick();
  EXPECT_TRUE(log.Contains("清除"));
}

// The whole boot from the shipped start-up scene, offline, with the connection layer as a
// double: every state in order, the progress texts, and the live lobby.
TEST_F(BootTest, OfflineBootRunsFromStartUpToTheLiveLobby) {
  doubles.recordAvailable = false;  // offline, nothing would answer a record request
  // The shipped panel scenes carry lobby components, which this framework test cannot register:
  // the preload gets stand-in panel scenes of the same names, each one frame after it is asked for.
  doubles.HoldPanelLoads();
  size_t panelsDone = 0;
  engine::log::Capture log;
  // The shipped scene brings its own flow object and graph, so Enter is not used and `animator`
  // stays null; Trigger cannot be called here, and the order of states is read from the log.
  ASSERT_NE(engine::SceneData::LoadScene("StartUp"), nullptr);
  // At most 1200 frames, which is 20 s at 60 a second; the first LoadingLobby broadcast ends the
  // loop early.
  for (int frame = 0; frame < 60 * 20 && loadingLobby == 0; ++frame) {
    app.Tick();
    // panelsDone carries over between frames, so each load is completed exactly once even when
    // requests arrive in several frames.
    for (; panelsDone < doubles.panelLoads.size(); ++panelsDone) doubles.CompletePanelLoad(panelsDone);
  }
  ASSERT_EQ(loadingLobby, 1) << "the lobby did not open within 20 s";

  std::vector<std::string> order;
  for (const engine::log::Line& line : log.Lines()) {
    const std::string& text = line.text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (text.rfind("[GameFlow] → ", 0) == 0) {
      // The state named last in a state's log text is the one just entered.
      const std::string marker = "[GameFlow] → ";
      size_t at = text.rfind(marker);
      // Cuts out the word between the last marker and the next space. In UTF-8 the marker is 15
      // bytes, so with the marker at 0 and "LogoState" followed by a space at 24, the length is 24
      // - 0 - 15 = 9. Without a following space the length becomes huge and substr stops at the
      // end of the text.
      order.push_back(text.substr(at + marker.size(), text.find(' ', at + marker.size()) - at - marker.size()));
    }
  }
  const std::vector<std::string> expected = {"StartUpState", "LogoState",  "CheckBundleState",
                                             "BundleUpdate", "LoginState", "LobbyState"};
  // The whole list is compared, so a state that is skipped, repeated or out of order fails the
  // test.
  EXPECT_EQ(order, expected);
  for (const char* text : {"Bundle Processing...", "Init CLSO...", "Init CLSO Sucess...", "Logining To Game Server...",
                           "Login Success...", "Start Preloading", "Preloading Success"})
    EXPECT_TRUE(log.Contains(text)) << text;
  EXPECT_EQ(doubles.adopted, 1);
  EXPECT_TRUE(flow::LobbyState::IsInLobby);
  EXPECT_EQ(engine::World::Current().FindScene("StartUp"), nullptr);
  EXPECT_NE(StackableUISystem::Preloaded("Lobby_Main_V3"), nullptr);
}
