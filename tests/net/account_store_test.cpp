// The account store as the connection layer uses it: fallbacks, VIP level forms, balance
// updates and the once-per-login zone binding.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/object.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_manager.h"
#include "framework/native/native_bridge.h"

namespace {

using Zolv::Varemo::DataStructure::PlayerAccountData;

// The store is static and outlives a fixture, so it is reset on both sides of each test: before,
// to drop what an earlier suite left behind, and after, so that no record or balance leaks into
// the next one.
class AccountStore : public ::testing::Test {
 protected:
  void SetUp() override { PlayerAccountData::ResetForTests(); }
  void TearDown() override { PlayerAccountData::ResetForTests(); }
  // Declared before app_, which takes its address: members are built in this order and destroyed
  // in reverse, so the clock outlives the application.
  engine::ManualClock clock_;
  engine::Application app_{&clock_};
};

TEST_F(AccountStore, EmptyFieldsReadAsTheirStoredFallbacks) {
  PlayerAccountData::SetDefaultTokenInfo("0123456789abcdef0123456789abcdef");
  EXPECT_EQ(PlayerAccountData::TokenInfo(), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(PlayerAccountData::CurrentCurrency(), "scn");
  // With no currency set the code reads "scn", so the second argument, 20, is the current balance;
  // after SetCurrency("gcn") it is the first, 10.
  PlayerAccountData::UpdateBalance(10, 20);
  EXPECT_DOUBLE_EQ(PlayerAccountData::CurrentCurrencyBalance(), 20);
  PlayerAccountData::SetCurrency("gcn");
  EXPECT_DOUBLE_EQ(PlayerAccountData::CurrentCurrencyBalance(), 10);
  EXPECT_EQ(PlayerAccountData::IP(), "666.666.666.666");
  EXPECT_EQ(PlayerAccountData::UserAccount(), "test%test%test");
  EXPECT_EQ(PlayerAccountData::VipLv(), "1");
  const std::string nick = PlayerAccountData::NickName();
  EXPECT_EQ(nick.rfind("TEST", 0), 0u);
  // The fallback name is made once and then kept: a second read must return the same text, not a
  // fresh TEST name.
  EXPECT_EQ(PlayerAccountData::NickName(), nick);
  engine::log::Capture logs;
  EXPECT_EQ(PlayerAccountData::PlayerInfo(), nullptr);
  EXPECT_TRUE(logs.Contains("還未取得PlayerMeRes相關資訊"));
  EXPECT_EQ(PlayerAccountData::Country(), "NONE");
  EXPECT_TRUE(logs.Contains("尚未取得SDK資訊:國家地區"));
  // The SDK's token replaces the default one.
  PlayerAccountData::OnGetAccountDataFromSDK("t0k", 5, "u", "TW", "1.1.1.1");
  EXPECT_EQ(PlayerAccountData::TokenInfo(), "t0k");
  EXPECT_FALSE(logs.Contains("t0k"));
}

TEST_F(AccountStore, VipLevelsAreNormalised) {
  struct Case {
    const char* in;
    const char* out;
    // VIP0 and unreadable input give a bare "0", while other one-digit levels are padded: 7
    // becomes "07".
    int asInt;
  } cases[] = {{"VIP3", "03", 3}, {"vip12", "12", 12}, {"VIP0", "0", 0},
               {"", "0", 0},      {"7", "07", 7},      {"VIPx", "0", 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(PlayerAccountData::FormatVIP(c.in), c.out) << c.in;
    EXPECT_EQ(PlayerAccountData::FormatVIPToInt(c.in), c.asInt) << c.in;
  }
}

TEST_F(AccountStore, TheServerRecordIsKeptNormalisedAndBalanceUpdatesAnnounceIt) {
  int announced = 0;
  std::shared_ptr<lbyproto::PlayerMeRes> seen;
  auto onInfo = TriggerCallBack::From([&](const std::string&, const engine::Boxed& o) {
    ++announced;
    seen = o.Shared<lbyproto::PlayerMeRes>();
  });
  TriggerManager::Bind("UpdateUIPlayerInfo", onInfo, {});
  auto record = std::make_shared<lbyproto::PlayerMeRes>();
  record->set_viplvl("VIP3");
  record->set_vipsilver("vip12");
  record->set_goldcoin(1);
  PlayerAccountData::OnGetAccountDataFromGameServer(record);
  // Two shared_ptr compare equal when they point at the same object, so the store keeps the
  // caller's record and normalises it in place: the local record now reads "03" and "12".
  EXPECT_EQ(PlayerAccountData::PlayerInfo(), record);
  EXPECT_EQ(record->viplvl(), "03");
  EXPECT_EQ(record->vipsilver(), "12");
  EXPECT_EQ(PlayerAccountData::VipLv(), "03");
  EXPECT_EQ(PlayerAccountData::VipSLv(), "12");
  EXPECT_EQ(record->avatar(), "icon_A");
  EXPECT_EQ(announced, 1);
  PlayerAccountData::UpdateGoldBalance(1234.5);
  // The callback captures locals by reference, so it is unbound before they go out of scope.
  TriggerManager::UnBind("UpdateUIPlayerInfo", onInfo, {});
  EXPECT_EQ(announced, 2);
  EXPECT_EQ(seen, record);
  EXPECT_DOUBLE_EQ(PlayerAccountData::GoldCoin(), 1234.5);
  EXPECT_DOUBLE_EQ(record->goldcoin(), 1234.5);
}

TEST_F(AccountStore, TheZoneBindingRunsOncePerLoginAfterBothSources) {
  // The SDK bridge binds the zone; each binding logs its line.
  engine::GameObject::Create("NativeBridge")->AddComponent<NativeBridge>();
  engine::log::Capture log;
  auto binds = [&] { return log.Count("BindZone>>>"); };
  // The record alone binds nothing; the SDK data completes the pair and binds once. A later record
  // in the same login must not bind again.
  PlayerAccountData::OnGetAccountDataFromGameServer(std::make_shared<lbyproto::PlayerMeRes>());
  EXPECT_EQ(binds(), 0);
  PlayerAccountData::OnGetAccountDataFromSDK("t", 1, "u", "TW", "ip");
  EXPECT_EQ(binds(), 1);
  PlayerAccountData::OnGetAccountDataFromGameServer(std::make_shared<lbyproto::PlayerMeRes>());
  EXPECT_EQ(binds(), 1);
  // Starts a new login: what has arrived is forgotten, so both sources are needed again, this time
  // in the other order, and the count goes from 1 to 2.
  PlayerAccountData::InitPlayerDataGetState();
  EXPECT_FALSE(PlayerAccountData::AllowBind());
  PlayerAccountData::OnGetAccountDataFromSDK("t", 1, "u", "TW", "ip");
  PlayerAccountData::OnGetAccountDataFromGameServer(std::make_shared<lbyproto::PlayerMeRes>());
  EXPECT_EQ(binds(), 2);
}

}  // namespace

namespace {

TEST_F(AccountStore, ARecordWithAnAbsurdBalanceKeepsTheHeldOneEverywhere) {
  // These held balances are what the bad fields must fall back to: NaN in gold leaves 300 and -3
  // in silver leaves 40, in the store and in the record.
  PlayerAccountData::UpdateBalance(300, 40);
  auto record = std::make_shared<lbyproto::PlayerMeRes>();
  record->set_goldcoin(std::numeric_limits<double>::quiet_NaN());
  record->set_silvercoin(-3);
  PlayerAccountData::OnGetAccountDataFromGameServer(record);
  EXPECT_DOUBLE_EQ(PlayerAccountData::GoldCoin(), 300);
  EXPECT_DOUBLE_EQ(PlayerAccountData::SilverCoin(), 40);
  ASSERT_NE(PlayerAccountData::PlayerInfo(), nullptr);
  EXPECT_DOUBLE_EQ(PlayerAccountData::PlayerInfo()->goldcoin(), 300) << "the held record carries no bad value";
  EXPECT_DOUBLE_EQ(PlayerAccountData::PlayerInfo()->silvercoin(), 40);
}

}  // namespace
