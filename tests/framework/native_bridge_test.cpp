// The SDK bridge against the desktop stand-in of the account SDK: initialisation, the three
// login roads, repeated answers, account switches (good and failed), the close reaction, the
// missing-token refusal, payments, the zone binding, the device identifier, and the rule that
// no log line carries the login token.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animator.h"
#include "engine/object.h"
#include "fake_links.h"
#include "framework/account/player_account_data.h"
#include "framework/events/time_counter.h"
#include "framework/flow/boot_services.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/boot_types.h"
#include "framework/flow/flow_services.h"
#include "framework/flow/game_flow.h"
#include "framework/flow/scene_loading.h"
#include "framework/native/desktop_sdk.h"
#include "framework/native/native_bridge.h"
#include "framework/ui/hint_node.h"
#include "framework_fixture.h"

using Zolv::Varemo::DataStructure::PlayerAccountData;
using Zolv::Varemo::GameFlow::FlowServices;
using Zolv::Varemo::GameFlow::GameFlow;

namespace {

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
// Differs from kToken, so a check of the stored token tells the switched account from the first
// one.
constexpr const char* kSwitchToken = "fedcba9876543210fedcba9876543210";

// A flow that only holds its parameters: nothing consumes the triggers the bridge sets.
const char* kIdleFlow = R"({
  "parameters": [{"name": "IsFinished", "kind": "trigger"}, {"name": "BackToLogo", "kind": "trigger"},
                 {"name": "BundleUpdated", "kind": "bool"}],
  "states": [{"name": "Idle"}]
})";

// Country and address are fixed here, and the offline login test expects the same values in the
// account store.
interop::DesktopSdkAccount Account(const char* token, int64_t id, const char* name) {
  interop::DesktopSdkAccount a;
  a.token = token;
  a.userId = id;
  a.userName = name;
  a.country = "TW";
  a.ip = "10.0.0.7";
  return a;
}

// The connection layer as the bridge sees it, recorded.
struct FakeConnection {
  // Chooses the road: offline, the connect call reports success itself; online, the test has to
  // call onConnected.
  bool online = false;
  // Raised by leaveLobby and not lowered by the fake, so a test that logs in again after a switch
  // sets it back itself.
  bool leaving = false;
  int connects = 0;
  int leaves = 0;
  // Kept after the connect call, so a test can open or close the connection at a moment of its
  // choice.
  std::function<void()> onConnected;
  std::function<void()> onClosed;
  // Offline the connection reports success inside the call, as the real one does.
  FakeLobbyConnection s;
  // The hooks capture this, so the fake has to stay at one address while it is installed. The
  // fixture holds it as a member.
  void Install() {
    seam::Set<Zolv::Varemo::GameFlow::LobbyConnection>(&s);
    s.useServer = [this] { return online; };
    s.isLeavingLobby = [this] { return leaving; };
    s.leaveLobby = [this] {
      ++leaves;
      leaving = true;
    };
    s.isFirstLogin = [] { return true; };
    s.connectToLobbySocket = [this](std::function<void()> connected, std::function<void()> closed) {
      ++connects;
      onConnected = std::move(connected);
      onClosed = std::move(closed);
      // Reported last, because the bridge's reaction runs at once: the count and both callbacks
      // have to be in place by then.
      if (!online && onConnected) onConnected();
    };
  }
};

class NativeBridgeTest : public FrameworkTest {
 protected:
  NativeBridgeTest() {
    PlayerAccountData::ResetForTests();
    RegisterBootTypes();
    // Without a default token, an account with an empty one has nothing to fall back on unless the
    // test supplies it.
    PlayerAccountData::SetDefaultTokenInfo("");
    SceneProgressComponentHelper::_currentPercent = 0.f;
    HintNodeSystem::Instance.reset();
    // The object names repeat from test to test, so a message left in the queue would reach this
    // test's bridge on its first tick.
    interop::JavaBridge::DropPending();
    settings.account = Account(kToken, 4242, "desk%player");
    interop::DesktopSdkSettings::Preset(settings);
    connection.Install();

    engine::GameObject* flowObject = engine::GameObject::Create("GameFlow");
    animator = flowObject->AddComponent<engine::Animator>();
    animator->SetController(engine::AnimatorController::FromText(kIdleFlow, "idle_flow.json"));
    flowObject->AddComponent<GameFlow>();
    bridge = engine::GameObject::Create("NativeBridge")->AddComponent<NativeBridge>();
    // Lets the new components start before a test calls them.
    app.Tick();
  }
  ~NativeBridgeTest() override {
    interop::DesktopSdkSettings::Preset(std::nullopt);
    // The destructor body runs before the members are destroyed, so the pointer is taken out while
    // the fake still exists.
    seam::Set<Zolv::Varemo::GameFlow::LobbyConnection>(nullptr);
    FlowServices::Instance() = FlowServices{};
    PlayerAccountData::ResetForTests();
    interop::JavaBridge::DropPending();
  }

  // Starts the SDK and delivers its "initsdk" answer.
  void StartSdk() {
    bridge->InitializePlugin(std::string(NativeBridge::kPluginName));
    app.Tick();
    // The start-up answer has just set this trigger. Clearing it makes a later Finished() speak of
    // the login alone.
    animator->ResetTrigger("IsFinished");
  }
  std::shared_ptr<interop::DesktopSdk> Sdk() const { return interop::DesktopSdk::Last(); }
  // Nothing in the idle flow consumes the trigger, so reading it does not change it and it stays
  // set until ResetTrigger.
  bool Finished() { return animator->GetBool("IsFinished"); }

  interop::DesktopSdkSettings settings;
  FakeConnection connection;
  engine::Animator* animator = nullptr;
  NativeBridge* bridge = nullptr;
};

}  // namespace

TEST_F(NativeBridgeTest, InitialisationAnswerMovesTheFlowOnOnce) {
  bridge->InitializePlugin(std::string(NativeBridge::kPluginName));
  EXPECT_FALSE(Finished()) << "the answer comes on a later frame, not inside the call";
  app.Tick();
  EXPECT_TRUE(Finished());
  ASSERT_NE(Sdk(), nullptr);
  EXPECT_EQ(Sdk()->CallsOf("sdkInit").size(), 1u);

  // A repeated answer must not set the trigger again (it would skip a later state).
  animator->ResetTrigger("IsFinished");
  engine::log::Capture log;
  // The answer is queued like a real one, so the tick has to come before the check that the
  // trigger stayed clear.
  Sdk()->SendAnswer(interop::DesktopSdk::AnswerText("initsdk", 1, nullptr));
  app.Tick();
  EXPECT_FALSE(Finished());
  EXPECT_TRUE(log.Contains("initsdk answer ignored"));
}

TEST_F(NativeBridgeTest, FailedInitialisationLeavesTheFlowWhereItIs) {
  settings.initStatus = 0;
  // Repeated after the change and before InitializePlugin, so the SDK starts with the new status.
  interop::DesktopSdkSettings::Preset(settings);
  engine::log::Capture log;
  bridge->InitializePlugin(std::string(NativeBridge::kPluginName));
  app.Tick();
  EXPECT_FALSE(Finished());
  EXPECT_TRUE(log.Contains("INIT FAIL"));
}

TEST_F(NativeBridgeTest, UnknownPluginClassIsReportedAndNothingIsCalled) {
  engine::log::Capture log;
  bridge->InitializePlugin("com.example.Missing");
  app.Tick();
  EXPECT_EQ(bridge->PluginInstance(), nullptr);
  EXPECT_TRUE(log.Contains("Plugin Instance Error"));
  // Without a plug-in instance the click has to end before the connection layer is reached.
  bridge->OnBtnClickLogin();
  EXPECT_EQ(connection.connects, 0);
}

TEST_F(NativeBridgeTest, OfflineSdkLoginFillsTheStoreAndFinishesInsideTheCall) {
  StartSdk();
  bridge->OnBtnClickLogin();
  // Offline, everything happens before the call returns.
  EXPECT_EQ(connection.connects, 1);
  EXPECT_TRUE(Finished());
  // The fixture set the progress to 0, so this value comes from the login.
  EXPECT_FLOAT_EQ(SceneProgressComponentHelper::_currentPercent, 0.85f);
  EXPECT_NE(HintNodeSystem::Instance, nullptr);
  EXPECT_EQ(PlayerAccountData::TokenInfo(), kToken);
  EXPECT_EQ(PlayerAccountData::UserID(), 4242);
  // The percent sign in the name has to arrive unchanged.
  EXPECT_EQ(PlayerAccountData::UserAccount(), "desk%player");
  EXPECT_EQ(PlayerAccountData::Country(), "TW");
  EXPECT_EQ(PlayerAccountData::IP(), "10.0.0.7");
  EXPECT_TRUE(PlayerAccountData::IsGetDataFromSDK());
}

TEST_F(NativeBridgeTest, RepeatedLoginAnswerOpensNoSecondConnection) {
  StartSdk();
  bridge->OnBtnClickLogin();
  ASSERT_EQ(connection.connects, 1);
  engine::log::Capture log;
  // The login has already been answered, and a loginsdk answer is taken only while one is awaited,
  // so the count stays at 1.
  Sdk()->SendAnswer(interop::DesktopSdk::AnswerText("loginsdk", 1, &settings.account));
  app.Tick();
  EXPECT_EQ(connection.connects, 1);
  EXPECT_TRUE(log.Contains("loginsdk answer ignored"));
}

TEST_F(NativeBridgeTest, EmptyAutoLoginAnswerWaitsForTheCallback) {
  // Makes the login call itself return nothing. The bridge then has to stay ready for the answer
  // that comes through the callback.
  settings.loginReply = interop::LoginReply::None;
  interop::DesktopSdkSettings::Preset(settings);
  StartSdk();
  engine::log::Capture log;
  bridge->OnBtnClickLogin();
  EXPECT_TRUE(log.Contains(">>>> SDK Callback NULL"));
  EXPECT_EQ(connection.connects, 0);
  // The SDK answers later through the callback: the player is logged in.
  Sdk()->SendAnswer(interop::DesktopSdk::AnswerText("loginsdk", 1, &settings.account));
  app.Tick();
  EXPECT_EQ(connection.connects, 1);
  EXPECT_TRUE(Finished());
}

TEST_F(NativeBridgeTest, FailedOrEmptyLoginAnswersDoNotLogIn) {
  struct Case {
    const char* name;
    std::string answer;
    const char* expected;
  };
  // Covers a refusal, a success without an account, text that does not parse, a status of the
  // wrong type and an unknown type. Each has its own log text, and none may end the wait.
  const std::vector<Case> cases = {
      {"status 0", interop::DesktopSdk::AnswerText("loginsdk", 0, nullptr), "Login FAIL"},
      {"no account", interop::DesktopSdk::AnswerText("loginsdk", 1, nullptr), "carries no account"},
      {"not JSON", "{\"type\": \"loginsdk\", \"status\": ", "unreadable"},
      {"status as an object", R"({"type":"loginsdk","status":{}})", "unreadable"},
      {"unknown type", R"({"type":"somethingElse","status":1})", ">>>> TYPE:somethingElse"},
  };
  settings.loginReply = interop::LoginReply::None;
  interop::DesktopSdkSettings::Preset(settings);
  StartSdk();
  bridge->OnBtnClickLogin();
  for (const Case& c : cases) {
    engine::log::Capture log;
    // Handed straight to the bridge, so no tick is needed before the checks.
    bridge->ReceiveIOSOrAndroidMessage(c.answer);
    EXPECT_EQ(connection.connects, 0) << c.name;
    EXPECT_TRUE(log.Contains(c.expected)) << c.name;
  }
  // The login still waits: a good answer afterwards logs the player in.
  bridge->ReceiveIOSOrAndroidMessage(interop::DesktopSdk::AnswerText("loginsdk", 1, &settings.account));
  EXPECT_EQ(connection.connects, 1);
}

TEST_F(NativeBridgeTest, OnlineLoginWithoutAnyTokenDoesNotConnectAndSaysWhy) {
  settings.account.token = "";
  interop::DesktopSdkSettings::Preset(settings);
  connection.online = true;
  StartSdk();
  engine::log::Capture log;
  bridge->OnBtnClickLogin();
  EXPECT_EQ(connection.connects, 0);
  EXPECT_TRUE(log.Contains("no session token"));
  EXPECT_FALSE(Finished());
}

TEST_F(NativeBridgeTest, OnlineLoginWithTheDefaultTokenConnects) {
  settings.account.token = "";
  interop::DesktopSdkSettings::Preset(settings);
  // The SDK account brings an empty token and this one takes its place, so the connection that the
  // previous test saw refused is opened.
  PlayerAccountData::SetDefaultTokenInfo(kSwitchToken);
  connection.online = true;
  StartSdk();
  bridge->OnBtnClickLogin();
  ASSERT_EQ(connection.connects, 1);
  EXPECT_FALSE(Finished()) << "online, the flow waits for the connection to open";
  // Online the fake only stores the reaction, so calling it here is what sets the trigger.
  connection.onConnected();
  EXPECT_TRUE(Finished());
}

TEST_F(NativeBridgeTest, SuccessfulSwitchRestartsAndTheNextLoginUsesTheSwitchedAccount) {
  StartSdk();
  bridge->OnBtnClickLogin();
  animator->ResetTrigger("IsFinished");
  // Counted now, so the login after the switch can be shown not to ask the SDK again.
  const size_t sdkLogins = Sdk()->CallsOf("sdkAutoLogin").size();

  // The SDK announces a switch by itself. Within one tick the bridge leaves the lobby, sets
  // BackToLogo, caches the new account and enters the Switch state.
  Sdk()->SwitchAccount(Account(kSwitchToken, 777, "other%player"));
  app.Tick();
  EXPECT_EQ(connection.leaves, 1);
  EXPECT_TRUE(animator->GetBool("BackToLogo"));
  EXPECT_EQ(bridge->CurrentLoginState, EnterLobbyState::Switch);
  ASSERT_TRUE(bridge->CacheSwitchData().has_value());

  // The old connection's close arrives after the restart began: no second restart, and the
  // login state stays Switch.
  animator->ResetTrigger("BackToLogo");
  connection.onClosed();
  EXPECT_FALSE(animator->GetBool("BackToLogo"));
  EXPECT_EQ(bridge->CurrentLoginState, EnterLobbyState::Switch);

  // The next login takes the switched account without asking the SDK.
  connection.leaving = false;
  bridge->OnBtnClickLogin();
  EXPECT_EQ(Sdk()->CallsOf("sdkAutoLogin").size(), sdkLogins);
  EXPECT_EQ(PlayerAccountData::UserID(), 777);
  EXPECT_EQ(PlayerAccountData::TokenInfo(), kSwitchToken);
  EXPECT_EQ(connection.connects, 2);
  EXPECT_TRUE(Finished());
  // Logging in with the cached account ends the Switch state and puts the bridge back in the
  // ordinary one.
  EXPECT_EQ(bridge->CurrentLoginState, EnterLobbyState::WithLogin);
}

TEST_F(NativeBridgeTest, ASwitchAnswerWithAnotherStatusSwitchesAllTheSame) {
  StartSdk();
  bridge->OnBtnClickLogin();
  // Status 0 means failure in the init and login answers, but a switch answer with it is carried
  // out like a successful one.
  Sdk()->SwitchAccount(Account(kSwitchToken, 777, "other%player"), /*status=*/0);
  app.Tick();
  EXPECT_EQ(connection.leaves, 1);
  EXPECT_TRUE(animator->GetBool("BackToLogo"));
  EXPECT_EQ(bridge->CurrentLoginState, EnterLobbyState::Switch);
  ASSERT_TRUE(bridge->CacheSwitchData().has_value());
  connection.leaving = false;
  bridge->OnBtnClickLogin();
  EXPECT_EQ(PlayerAccountData::UserID(), 777);
}

TEST_F(NativeBridgeTest, CloseReactionRestartsOnlyWhileTheLobbyIsBeingLeft) {
  connection.online = true;
  StartSdk();
  bridge->OnBtnClickLogin();
  connection.onConnected();

  connection.onClosed();  // a silent loss: the heartbeat decides, not this reaction
  EXPECT_FALSE(animator->GetBool("BackToLogo"));

  connection.leaving = true;  // a language change left the lobby
  // The same reaction as above with only the leaving flag changed, so that flag decides whether
  // the flow restarts.
  connection.onClosed();
  EXPECT_TRUE(animator->GetBool("BackToLogo"));
  EXPECT_EQ(bridge->CurrentLoginState, EnterLobbyState::WithLogin);
}

TEST_F(NativeBridgeTest, ReEntryWithoutSdkLoginConnectsAndResetsTheLoginState) {
  StartSdk();
  // Makes the click skip the SDK and go straight to the connection. The state holds for one login,
  // after which it is WithLogin again.
  bridge->CurrentLoginState = EnterLobbyState::ReEnterLobbyWithoutLoginSDK;
  bridge->OnBtnClickLogin();
  EXPECT_EQ(connection.connects, 1);
  EXPECT_TRUE(Finished());
  EXPECT_TRUE(Sdk()->CallsOf("sdkAutoLogin").empty());
  EXPECT_EQ(bridge->CurrentLoginState, EnterLobbyState::WithLogin);
  // Leaving that connection (a language change) still goes back to the logo.
  connection.leaving = true;
  connection.onClosed();
  EXPECT_TRUE(animator->GetBool("BackToLogo"));
}

TEST_F(NativeBridgeTest, OnlyTheSdkLoginRoadEndsTheBootTimingInItsReactions) {
  connection.online = true;
  StartSdk();
  engine::log::Capture log;
  bridge->OnBtnClickLogin();
  connection.onConnected();
  EXPECT_TRUE(log.Contains("〔計時器〕【SDK登入後連大廳】秒數:"));
  // Its close reaction ends whichever task runs, lost lobby or not.
  TimeCounter::CountStart("later");
  // The reaction ends the running task without looking at its name, so even this unrelated one is
  // finished.
  connection.onClosed();
  EXPECT_TRUE(log.Contains("〔計時器〕【later】秒數:"));

  // The re-entry road leaves its timing running: the next finish ends it.
  bridge->CurrentLoginState = EnterLobbyState::ReEnterLobbyWithoutLoginSDK;
  bridge->OnBtnClickLogin();
  connection.onConnected();
  EXPECT_FALSE(log.Contains("〔計時器〕【重回大廳(無須SDK LOGIN)】"));
  // Prints the name and the seconds of the task that was still running, which proves that neither
  // reaction ended it.
  TimeCounter::CountFinish();
  EXPECT_TRUE(log.Contains("〔計時器〕【重回大廳(無須SDK LOGIN)】秒數:"));
}

TEST_F(NativeBridgeTest, NoLogLineCarriesTheToken) {
  // Opened before the SDK starts, so that initialisation, login, switch and the repeated answer
  // are all captured.
  engine::log::Capture log;
  StartSdk();
  bridge->OnBtnClickLogin();
  Sdk()->SwitchAccount(Account(kSwitchToken, 777, "other%player"));
  app.Tick();
  bridge->OnBtnClickLogin();
  bridge->ReceiveIOSOrAndroidMessage(R"({"type":"loginsdk","status":1,"mUserbean":{"token":")" + std::string(kToken) +
                                     R"(","userId":1}})");
  // Keeps the next two checks from passing on an empty log.
  ASSERT_GT(log.Lines().size(), 5u);
  EXPECT_FALSE(log.Contains(kToken));
  EXPECT_FALSE(log.Contains(kSwitchToken));
  // The received text is still logged with its token value blanked, so the checks above do not
  // pass merely because the line was dropped.
  EXPECT_TRUE(log.Contains(">>>> Receive SDK Callback :["));
}

TEST(NativeBridgeText, BlankTokenRemovesOnlyTheTokenValue) {
  struct Case {
    std::string in;
    std::string out;
  };
  // The rows fix the edges: spaces around the colon stay, an escaped quote does not end the value,
  // "token" as a value is left alone, and text without the key comes back unchanged.
  const std::vector<Case> cases = {
      {R"({"mUserbean":{"token":"abc","userId":1}})", R"({"mUserbean":{"token":"","userId":1}})"},
      {R"({"token" : "a\"b", "x":"token"})", R"({"token" : "", "x":"token"})"},
      {R"({"type":"initsdk"})", R"({"type":"initsdk"})"},
      {R"({"token":"abc)", R"({"token":")"},  // an unterminated value is blanked to the end
      {R"({"token":"abc","b":{"token":"def)", R"({"token":"","b":{"token":")"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NativeBridge::BlankToken(c.in), c.out) << c.in;
}

TEST(NativeBridgeText, BlankTokenHandlesAOneMegabyteToken) {
  // A backtracking pattern needs stack in proportion to the value: this one must not.
  const std::string token(1 << 20, 'x');
  // The number of backslashes is even, so they pair off and none of them escapes the y that
  // follows.
  const std::string escaped = std::string(1 << 19, '\\') + std::string(1 << 19, 'y');  // pairs of backslashes
  const std::string in =
      R"({"mUserbean":{"token":")" + token + R"(","userId":1},"x":{"token": ")" + escaped + R"("},"type":"loginsdk"})";
  // Both values, about a megabyte each, become empty, while the space after the second colon and
  // the fields behind them stay.
  EXPECT_EQ(NativeBridge::BlankToken(in),
            R"({"mUserbean":{"token":"","userId":1},"x":{"token": ""},"type":"loginsdk"})");
}

TEST_F(NativeBridgeTest, SecondPurchaseReplacesTheFirstAndTheOutcomeIsLogged) {
  StartSdk();
  engine::log::Capture log;
  // Neither purchase is answered before the tick. PayData holds only B, but both requests went to
  // the SDK, so two outcomes come back.
  bridge->Buy(R"({"gameOrderId":"A"})");
  bridge->Buy(R"({"gameOrderId":"B"})");
  EXPECT_EQ(bridge->PayData(), R"({"gameOrderId":"B"})");
  std::vector<interop::DesktopSdkCall> pays = Sdk()->CallsOf("sdkPay");
  ASSERT_EQ(pays.size(), 2u);
  EXPECT_EQ(pays[1].args.at(0), R"({"gameOrderId":"B"})");
  app.Tick();
  EXPECT_EQ(log.Count("購買成功"), 2);
  // Changed on the SDK that is already running, so the next payment fails without a restart.
  Sdk()->Settings().payStatus = 0;
  bridge->OnBtnClickPay();
  app.Tick();
  EXPECT_TRUE(log.Contains("SDK購買結果:失敗"));
  EXPECT_TRUE(log.Contains("購買失敗"));
}

TEST_F(NativeBridgeTest, BindingOnceBothSourcesArrivedSendsTheZoneRequest) {
  StartSdk();
  bridge->OnBtnClickLogin();
  // The binding needs the SDK account, in place after the login, and the server's player record,
  // which is handed over below.
  EXPECT_TRUE(Sdk()->CallsOf("bindZoon").empty()) << "the server record has not arrived yet";
  auto record = std::make_shared<lbyproto::PlayerMeRes>();
  record->set_nickname("Ann");
  // The digit in this text becomes the request's level: "vip3" is sent as the number 3, while
  // vipLevel goes out empty.
  record->set_vipsilver("vip3");
  PlayerAccountData::OnGetAccountDataFromGameServer(record);
  std::vector<interop::DesktopSdkCall> binds = Sdk()->CallsOf("bindZoon");
  ASSERT_EQ(binds.size(), 1u);
  nlohmann::json request = nlohmann::json::parse(binds[0].args.at(0));
  EXPECT_EQ(request["gameCoin"], "NOT BUYING");
  EXPECT_EQ(request["gameOrderId"], "NOT BUYING");
  EXPECT_EQ(request["gameZoneId"], "TW");
  EXPECT_EQ(request["level"], 3);
  // The numeric user id 4242 travels as a string, unlike level.
  EXPECT_EQ(request["roleId"], "4242");
  EXPECT_EQ(request["roleName"], "Ann");
  EXPECT_EQ(request["vipLevel"], "");
  // Taken from the fake's isFirstLogin, which answers true.
  EXPECT_EQ(request["isFirst"], true);
  // The keys travel in the request's field order.
  EXPECT_EQ(binds[0].args.at(0).find("\"gameCoin\""), 1u);
  // A second record in the same login does not bind again.
  PlayerAccountData::OnGetAccountDataFromGameServer(record);
  EXPECT_EQ(Sdk()->CallsOf("bindZoon").size(), 1u);
}

TEST_F(NativeBridgeTest, DeviceIdentifierArrivesOnTheNextFrame) {
  settings.deviceId = "device-1234";
  interop::DesktopSdkSettings::Preset(settings);
  // The identifier is static, so a value from an earlier test would hide whether the plug-in has
  // answered.
  AndroidInfoManager::DeviceId.clear();
  engine::GameObject::Create("AndroidInfoManager")->AddComponent<AndroidInfoManager>();
  EXPECT_EQ(AndroidInfoManager::GetDeviceId(), "") << "before the plug-in answers";
  app.Tick();
  EXPECT_EQ(AndroidInfoManager::DeviceId, "device-1234");
  EXPECT_EQ(AndroidInfoManager::GetDeviceId(), "device-1234");
}

TEST_F(NativeBridgeTest, CallbackToAMissingObjectIsReportedAndDropped) {
  engine::log::Capture log;
  // The first message names an object that does not exist, the second an existing object without
  // that method. Both are logged and dropped on the tick, and neither stays queued for another
  // try.
  interop::JavaBridge::SendMessage("NoSuchObject", "ReceiveIOSOrAndroidMessage", "{}");
  interop::JavaBridge::SendMessage("NativeBridge", "NoSuchMethod", "{}");
  app.Tick();
  EXPECT_TRUE(log.Contains("no active scene object 'NoSuchObject'"));
  EXPECT_TRUE(log.Contains("has no method 'NoSuchMethod'"));
  EXPECT_EQ(interop::JavaBridge::PendingCount(), 0u);
}
