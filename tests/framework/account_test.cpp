// The account store beyond its fallbacks: the default session token as a setting, balance
// updates before the first server record, the redraw requests, the machine code asked for again
// while the device has not answered, the avatar from the lobby atlas, and the restart path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/object.h"
#include "engine/packages/content_packages.h"
#include "engine/resources.h"
#include "engine/ui/image.h"
#include "framework/account/player_account_data.h"
#include "framework/events/message_manager.h"
#include "framework/flow/boot_types.h"
#include "framework/flow/flow_services.h"
#include "framework/flow/game_flow.h"
#include "framework/utility/seam.h"
#include "framework_fixture.h"

using Zolv::Varemo::DataStructure::DeviceIdSource;
using Zolv::Varemo::DataStructure::PlayerAccountData;
using Zolv::Varemo::GameFlow::FlowServices;
using Zolv::Varemo::GameFlow::GameFlow;

namespace {

namespace fs = std::filesystem;

// Drives PlayerAccountData, a store whose state is static and so outlives each test, through its
// SDK, server and balance entry points, then checks the getters, the broadcasts and the log. The
// fixture resets the store on both sides of a test and puts back the resource root, the default
// packages and the flow services that a test may have replaced. The default token is read from a
// settings file under the resource root, so SettingsRoot has to run before the first TokenInfo
// call that should see it.
constexpr const char* kDefaultToken = "89abcdef0123456789abcdef01234567";

class AccountTest : public FrameworkTest {
 protected:
  // Another test in the same process may have left account data behind, so the reset cannot wait
  // for the destructor.
  AccountTest() { PlayerAccountData::ResetForTests(); }
  ~AccountTest() override {
    PlayerAccountData::ResetForTests();
    // The shipped root is restored before the temporary directory is deleted, so resources never
    // point at a directory that is gone.
    engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
    engine::packages::ContentPackages::SetDefault(nullptr);
    FlowServices::Instance() = FlowServices{};
    if (!root.empty()) fs::remove_all(root);
  }

  // A resource root holding only an account settings file with `text`.
  void SettingsRoot(const std::string& text) {
    // The process id keeps test programs running side by side apart. Within one process the path
    // stays the same, so a second call overwrites the file of the first.
    root = fs::temp_directory_path() / ("varemo-account-test-" + std::to_string(::getpid()));
    fs::create_directories(root / "Settings");
    // The unnamed stream closes at the end of this statement, so the text is fully written before
    // the root is switched to it.
    std::ofstream(root / "Settings" / "AccountSetting.json") << text;
    engine::Resources::SetRoot(root);
  }

  // Stays empty unless SettingsRoot ran, which is how the destructor knows whether there is a
  // directory to delete.
  fs::path root;
};

}  // namespace

TEST_F(AccountTest, ShippedSettingsHaveNoDefaultToken) {
  // The capture has to exist before TokenInfo is called, since complaints about the settings are
  // logged when they are read.
  engine::log::Capture log;
  EXPECT_EQ(PlayerAccountData::TokenInfo(), "");
  EXPECT_FALSE(log.Contains("[PlayerAccountData]")) << "the shipped settings read cleanly";
}

TEST_F(AccountTest, DefaultTokenComesFromTheSettingsAndIsNeverLogged) {
  // The text carries a line comment on purpose: the settings reader must accept it although strict
  // JSON does not.
  SettingsRoot(std::string(R"({ // the build's session token
    "_defaultTokenInfo": ")") +
               kDefaultToken + "\"}");
  engine::log::Capture log;
  EXPECT_EQ(PlayerAccountData::TokenInfo(), kDefaultToken);
  // It stays until the SDK supplies a token.
  PlayerAccountData::OnGetAccountDataFromSDK("", 7, "u", "TW", "1.2.3.4");
  // The SDK call above passed an empty token, which leaves the default in place. Only the
  // non-empty one below replaces it.
  EXPECT_EQ(PlayerAccountData::TokenInfo(), kDefaultToken);
  PlayerAccountData::OnGetAccountDataFromSDK("fromsdk", 7, "u", "TW", "1.2.3.4");
  EXPECT_EQ(PlayerAccountData::TokenInfo(), "fromsdk");
  EXPECT_FALSE(log.Contains(kDefaultToken));
}

TEST_F(AccountTest, BadDefaultTokenSettingsAreReportedWithoutTheValue) {
  struct Case {
    const char* settings;
    const char* token;
    const char* report;
  };
  // A text of the wrong shape is reported but still used as the token, while a number or a cut-off
  // file yields an empty one. In the first case the report must not quote the value.
  for (const Case& c :
       {Case{R"({"_defaultTokenInfo": "Not-A-Token"})", "Not-A-Token", "not 32 lower-case"},
        Case{R"({"_defaultTokenInfo": 42})", "", "unreadable"}, Case{R"({"_defaultTokenInfo": )", "", "unreadable"}}) {
    // Without the reset the store could answer from the previous case instead of reading the new
    // file.
    PlayerAccountData::ResetForTests();
    SettingsRoot(c.settings);
    engine::log::Capture log;
    EXPECT_EQ(PlayerAccountData::TokenInfo(), c.token) << c.settings;
    EXPECT_TRUE(log.Contains(c.report)) << c.settings;
    // An empty token is skipped because every line contains the empty text, so the check could not
    // hold.
    if (*c.token != '\0') EXPECT_FALSE(log.Contains(c.token)) << c.settings;
  }
}

TEST_F(AccountTest, BalanceUpdatesBeforeTheFirstRecordAreKeptAndAnnounced) {
  int announced = 0;
  // Starts as true so that the later false can only come from the callback having run.
  bool carriedRecord = true;
  TriggerManager::Bind("UpdateUIPlayerInfo", TriggerCallBack::From([&](const std::string&, const engine::Boxed& o) {
                         ++announced;
                         carriedRecord = o.HasValue();
                       }),
                       {});
  PlayerAccountData::UpdateGoldBalance(12.5);
  PlayerAccountData::UpdateSilverBalance(3);
  PlayerAccountData::UpdateBalance(20, 30);
  // One broadcast for each call, also for UpdateBalance, which sets both balances: gold first,
  // then silver.
  EXPECT_EQ(announced, 3);
  EXPECT_FALSE(carriedRecord) << "no record yet: the broadcast carries none";
  EXPECT_DOUBLE_EQ(PlayerAccountData::GoldCoin(), 20);
  EXPECT_DOUBLE_EQ(PlayerAccountData::SilverCoin(), 30);
  // The first record brings the server's balances.
  auto record = std::make_shared<lbyproto::PlayerMeRes>();
  record->set_goldcoin(1);
  record->set_silvercoin(2);
  PlayerAccountData::OnGetAccountDataFromGameServer(record);
  // The server's 1 replaces the locally kept 20 instead of being added to it, and the same event
  // is announced again, now with the record attached.
  EXPECT_DOUBLE_EQ(PlayerAccountData::GoldCoin(), 1);
  EXPECT_TRUE(carriedRecord);
}

TEST_F(AccountTest, TheMissingRecordIsReportedOnceHoweverOftenItIsRead) {
  engine::log::Capture log;
  // Reading without a record returns null each time, but only the first read logs. Callers may
  // therefore poll this getter without flooding the log.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PlayerAccountData::PlayerInfo(), nullptr);
  EXPECT_EQ(log.Count("還未取得PlayerMeRes相關資訊"), 1);
  PlayerAccountData::OnGetAccountDataFromGameServer(std::make_shared<lbyproto::PlayerMeRes>());
  EXPECT_NE(PlayerAccountData::PlayerInfo(), nullptr);
  EXPECT_EQ(log.Count("還未取得PlayerMeRes相關資訊"), 1);
}

TEST_F(AccountTest, EverySdkAndServerUpdateAsksTheProfileToRedraw) {
  int redraws = 0;
  // Kept in a variable because the same callback is needed to remove it. It refers to a local
  // counter, so it must be removed before the test returns.
  auto listener = engine::Callback<>::From([&] { ++redraws; });
  KvetCore::MessageManager::AddListener("UILM_UpdateUI", listener);
  PlayerAccountData::OnGetAccountDataFromSDK("t", 1, "u", "TW", "ip");
  PlayerAccountData::OnGetAccountDataFromGameServer(std::make_shared<lbyproto::PlayerMeRes>());
  PlayerAccountData::OnGetAccountDataFromGameServer(std::make_shared<lbyproto::PlayerMeRes>());
  KvetCore::MessageManager::RemoveListener("UILM_UpdateUI", listener);
  // One SDK update and two server updates. The second record equals the first and still asks for a
  // redraw, so updates are not compared with what is already there.
  EXPECT_EQ(redraws, 3);
}

TEST_F(AccountTest, MachineCodeIsAskedForAgainWhileTheDeviceHasNotAnswered) {
  // The device answers only at the third question.
  struct SlowDevice final : DeviceIdSource {
    int asked = 0;
    std::string DeviceId() override { return ++asked < 3 ? std::string() : std::string("dev-9"); }
  } device;
  // Puts the slow device in place of the real id source for the length of this scope.
  seam::Scoped<DeviceIdSource> deviceSeam(&device);
  EXPECT_EQ(PlayerAccountData::MachineCode(), "");
  EXPECT_EQ(PlayerAccountData::MachineCode(), "");
  EXPECT_EQ(PlayerAccountData::MachineCode(), "dev-9");
  EXPECT_EQ(PlayerAccountData::MachineCode(), "dev-9");
  // Empty answers are not remembered, so the first three calls each ask the device. The fourth
  // returns the stored id and leaves the count at 3.
  EXPECT_EQ(device.asked, 3);
}

TEST_F(AccountTest, AvatarComesFromTheLobbyAtlasOrStaysOnFailure) {
  engine::GameObject::Create("GameFlow")->AddComponent<GameFlow>();
  auto* image = engine::GameObject::Create("Avatar")->AddComponent<engine::ui::Image>();

  // The shipped catalogue holds the "Lobby" atlas: a named avatar, and "icon_A" for none.
  PlayerAccountData::GetAvatar("icon_B", image);
  // The sprite is set by a load that finishes in later frames, so it is checked only after a few
  // of them have run.
  app.RunFrames(3);
  ASSERT_NE(image->sprite(), nullptr);
  EXPECT_EQ(image->sprite()->name, "icon_B");
  PlayerAccountData::GetAvatar("", image);
  app.RunFrames(3);
  ASSERT_NE(image->sprite(), nullptr);
  EXPECT_EQ(image->sprite()->name, "icon_A");

  // A catalogue without the atlas: the load fails and the image keeps what it shows.
  std::string error;
  // The catalogue parses, but its key list is empty, so a lookup of the atlas has nothing to find.
  auto catalog = engine::packages::Catalog::Parse(R"({"packages": {"builtin": {"builtin": true}}, "keys": {}})",
                                                  "avatar catalogue", &error);
  ASSERT_TRUE(catalog.has_value()) << error;
  engine::packages::ContentPackages::SetDefault(std::make_unique<engine::packages::ContentPackages>(
      std::move(*catalog), nullptr, fs::temp_directory_path() / "varemo-account-avatar-cache"));
  engine::log::Capture log;
  PlayerAccountData::GetAvatar("icon_C", image);
  app.RunFrames(3);
  EXPECT_TRUE(log.Contains("Load failed."));
  ASSERT_NE(image->sprite(), nullptr);
  // Still the sprite from the step before: a failed load neither clears the image nor shows the
  // requested name.
  EXPECT_EQ(image->sprite()->name, "icon_A");
}

TEST_F(AccountTest, RestartPathClearsTheLoginFlagsButKeepsTheValues) {
  RegisterBootTypes();
  PlayerAccountData::OnGetAccountDataFromSDK("t", 11, "user", "TW", "ip");
  PlayerAccountData::OnGetAccountDataFromGameServer(std::make_shared<lbyproto::PlayerMeRes>());
  // Both the SDK data and the server record have arrived, so the account counts as bound. This is
  // an ASSERT because the false checks below would prove nothing if the flags had never been set.
  ASSERT_TRUE(PlayerAccountData::IsAccountBinded());
  GameFlow::GoBackLogo("關閉所有連結", EnterLobbyState::WithLogin);
  EXPECT_FALSE(PlayerAccountData::IsGetDataFromSDK());
  EXPECT_FALSE(PlayerAccountData::IsGetDataFromGameServer());
  EXPECT_FALSE(PlayerAccountData::IsAccountBinded());
  EXPECT_EQ(PlayerAccountData::UserID(), 11);
  // The id and the record outlive the restart, so a non-null PlayerInfo does not mean that the
  // player is logged in. The flags answer that.
  EXPECT_NE(PlayerAccountData::PlayerInfo(), nullptr);
}
