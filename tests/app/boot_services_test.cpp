// The framework's boot services as the shipped client runs them against the local test server:
// the SDK bridge's start, login and zone binding, the account store filled from the SDK and from
// the server's player record, the boot's timings, the start-up bar fed through the typed bus,
// the objects kept across scene loads, a purchase push redrawing the player strip, and the
// lobby's analytics triggers reached by a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/scene_data.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "framework/account/player_account_data.h"
#include "framework/native/desktop_sdk.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/hub/ui_lobby.h"
#include "push.pb.h"
#include "support/in_process_client.h"

namespace {

using Zolv::Varemo::DataStructure::PlayerAccountData;

constexpr const char* kToken = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

class BootServicesTest : public clienttest::InProcessClient {
 protected:
  BootServicesTest() {
    UILobby::_isFristLoginIn = false;    // no activity pop-up over the lobby's buttons
    PlayerAccountData::ResetForTests();  // the store as a fresh process has it
    GoOnline({}, kToken);
  }
  ~BootServicesTest() override { UILobby::_isFristLoginIn = true; }

  static std::vector<std::string> Events() {
    std::vector<std::string> names;
    for (const interop::DesktopSdkCall& call : interop::DesktopSdk::Last()->CallsOf("gameEvent"))
      names.push_back(call.args.at(0));
    return names;
  }
  static bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
};

}  // namespace

TEST_F(BootServicesTest, OnlineBootFillsTheStoreBindsOnceAndKeepsItsObjects) {
  ASSERT_NE(engine::SceneData::LoadScene("StartUp"), nullptr);
  // The texts the start-up bar shows on its way, as the typed bus hands them to it.
  std::vector<std::string> details;
  ASSERT_TRUE(RunUntil(
      [&] {
        if (engine::GameObject* detail = engine::Find("ProgressBarCanvas/Bar/Detail"))
          if (auto* text = detail->GetComponent<engine::ui::Text>();
              text && !text->text().empty() && !Has(details, text->text()))
            details.push_back(text->text());
        return lobbies == 1;
      },
      30))
      << "the lobby did not open";
  // The SDK's login answer and the open lobby connection moved it (the connection may open
  // within the frame of the answer, so the bar may skip the answer's text).
  EXPECT_TRUE(log.Contains("PERCENT:0.8"));
  EXPECT_TRUE(Has(details, "Login Success...")) << "the open lobby connection moved the bar";

  // The SDK was started and asked once; its account and the server's record fill the store.
  auto sdk = interop::DesktopSdk::Last();
  ASSERT_NE(sdk, nullptr);
  EXPECT_EQ(sdk->CallsOf("sdkInit").size(), 1u);
  EXPECT_EQ(sdk->CallsOf("sdkAutoLogin").size(), 1u);
  EXPECT_TRUE(log.Contains("INIT Success，準備進行Login"));
  EXPECT_EQ(PlayerAccountData::TokenInfo(), kToken);
  EXPECT_EQ(PlayerAccountData::UserID(), 10001);
  EXPECT_EQ(PlayerAccountData::NickName(), "Tester");
  EXPECT_EQ(PlayerAccountData::VipLv(), "03") << "the server's VIP3";
  EXPECT_EQ(PlayerAccountData::VipSLv(), "12") << "the server's vip12";
  ASSERT_NE(PlayerAccountData::PlayerInfo(), nullptr);
  EXPECT_EQ(PlayerAccountData::PlayerInfo()->viplvl(), "03");
  EXPECT_DOUBLE_EQ(PlayerAccountData::CurrentCurrencyBalance(), 500) << "silver until a currency is chosen";

  // Both sources arrived: the zone was bound once, with the server's record.
  const std::vector<interop::DesktopSdkCall> binds = sdk->CallsOf("bindZoon");
  ASSERT_EQ(binds.size(), 1u);
  const nlohmann::json bind = nlohmann::json::parse(binds[0].args.at(0));
  EXPECT_EQ(bind["gameZoneId"], "TW");
  EXPECT_EQ(bind["level"], 12);
  EXPECT_EQ(bind["roleName"], "Tester");
  EXPECT_EQ(bind["roleId"], "10001");
  EXPECT_EQ(bind["gameOrderId"], "NOT BUYING");
  EXPECT_TRUE(PlayerAccountData::IsAccountBinded());

  // The boot's steps were timed, one at a time.
  EXPECT_TRUE(log.Contains("〔計時器〕【初始化SDK】秒數:"));
  EXPECT_TRUE(log.Contains("〔計時器〕【SDK登入後連大廳】秒數:"));

  // The start-up scene is gone; the flow object and the loading screen (loaded by the start-up
  // scene's delayed call) were kept.
  engine::World& world = engine::World::Current();
  EXPECT_EQ(world.FindScene("StartUp"), nullptr);
  engine::GameObject* flow = engine::Find("GameFlow");
  ASSERT_NE(flow, nullptr);
  EXPECT_EQ(flow->scene(), world.PersistentScene());
  engine::GameObject* loading = engine::Find("LoadingScreen");
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(loading->scene(), world.PersistentScene());

  // A purchase push changes the gold balance: the store keeps it in its record and the lobby's
  // player strip redraws from the record it announces.
  RunFor(1);
  auto* goldText = engine::Find("LobbyCanvas/TopBar/PlayerInfo/Gold")->GetComponent<engine::ui::Text>();
  ASSERT_NE(goldText, nullptr);
  const std::string goldBefore = goldText->text();
  lbyproto::ChargeSucc charge;
  charge.set_buyid("b1");
  auto* gold = charge.add_getcoins();
  gold->set_type("GCN");
  gold->set_getcoin(10);
  gold->set_balance(1234.5);
  server->Push(varemo::testserver::Endpoint::Lobby, 11, 0, &charge);
  ASSERT_TRUE(RunUntil([] { return PlayerAccountData::GoldCoin() == 1234.5; }, 2));
  EXPECT_DOUBLE_EQ(PlayerAccountData::PlayerInfo()->goldcoin(), 1234.5);
  EXPECT_EQ(goldBefore, "1,000.00");
  EXPECT_EQ(goldText->text(), "1,234.50");

  // The lobby hall's first entry is reported once; every opening of the shop is reported.
  const std::vector<std::string> events = Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "first_login_hall_unique"), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetString("first_login_hall_unique"), "true");
  EXPECT_FALSE(Has(Events(), "store_open"));
  engine::ui::PointerInput::ClickOn("LobbyCanvas/TopBar/ButtonShop");
  ASSERT_TRUE(RunUntil([] { return Has(Events(), "store_open"); }, 5)) << "the shop button opened the shop";
  RunFor(1);
  // The panel system lives on the shared persistent host.
  engine::GameObject* host = engine::Find("Singleton");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->scene(), world.PersistentScene());
  EXPECT_NE(host->GetComponent<StackableUISystem>(), nullptr);
  engine::ui::PointerInput::ClickOn("LobbyShopPanel/Close");
  RunFor(1);
  engine::ui::PointerInput::ClickOn("LobbyCanvas/TopBar/ButtonShop");
  auto opened = [] {
    const std::vector<std::string> now = Events();
    return std::count(now.begin(), now.end(), "store_open");
  };
  ASSERT_TRUE(RunUntil([&] { return opened() == 2; }, 5)) << "the second opening was reported";
}
