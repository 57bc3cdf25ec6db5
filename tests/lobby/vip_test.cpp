// The VIP level-up popup's whole cycle in the shipped client against the local server (pushes
// gathered, bonus counted up, collect flight, player record asked for, closed with the music
// back; a gold and a silver level-up in two popups), the VIP panel opened by the hub's button,
// and the older VIP view's percentage and icons.
#include <gtest/gtest.h>

#include "support/bus_recorder.h"
#include "support/in_process_client.h"

#include <memory>
#include <string>

#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/account/player_account_data.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/rewards/floating_coin.h"
#include "lobby/vip/ui_lobby_vip.h"
#include "lobby/vip/vip_level_up.h"
#include "player.pb.h"
#include "push.pb.h"

namespace {

using varemo::testserver::Endpoint;

// The level is passed as text with its prefix, as "VIP3" or "vip7". The popup reads the number
// from either spelling.
lbyproto::VipLvlUp LevelUp(const char* level, double coin, const char* type) {
  lbyproto::VipLvlUp up;
  up.set_viplvl(level);
  up.set_getcoin(coin);
  up.set_level_type(type);
  return up;
}

class ShippedVipTest : public clienttest::InProcessClient {
 protected:
  // The tests here share the default script, so the boot can happen in SetUp. If one of these
  // ASSERTs fails, GoogleTest skips the test body.
  void SetUp() override {
    GoOnline(varemo::testserver::Script::Default());
    BootToLobby();
    // The tests use both instances without a null check, so they must exist before any test body
    // runs.
    ASSERT_TRUE(RunUntil([] { return VIPLevelUp::Instance() != nullptr && FloatingCoinSystem::Instance(); }, 5));
    ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5));
  }
  static std::string Text(const std::string& path) {
    engine::GameObject* o = engine::Find(path);
    engine::ui::Text* t = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text() : "<none>";
  }
  // A missing object counts as not shown, and so does an active one under an inactive parent.
  static bool Shown(const std::string& path) {
    engine::GameObject* o = engine::Find(path);
    return o != nullptr && o->ActiveInHierarchy();
  }
};

TEST_F(ShippedVipTest, ALevelUpPushOpensCountsUpFliesTheCoinsAndClosesWithTheMusicBack) {
  testsupport::BusRecorder bus({"PauseBGM", "ReplayBGM", "OpenMask", "Lobby_009", "Lobby_006"});
  VIPLevelUp* popup = VIPLevelUp::Instance();
  const std::string root = "DontDestroy/" + popup->gameObject().Name();
  // Taken before the pushes, so that a later increase can be put down to the collected bonus.
  const size_t recordsBefore = server->ReceivedWith(Endpoint::Lobby, 6, 0).size();

  lbyproto::VipLvlUp first = LevelUp("VIP3", 100, "gold"), second = LevelUp("VIP5", 250, "gold");
  server->Push(Endpoint::Lobby, 11, 2, &first);
  RunFor(0.2);
  server->Push(Endpoint::Lobby, 11, 2, &second);
  ASSERT_TRUE(RunUntil([&] { return popup->Pending().size() == 2; }, 1)) << "both pushes reached the popup";
  EXPECT_EQ(popup->State(), VIPLevelUp::LayoutType::Waiting);
  // With the 0.2 s before, at least 1.0 s has passed since the first push. The popup would have
  // opened by now if the second push had not restarted its delay.
  RunFor(0.8);
  EXPECT_EQ(popup->State(), VIPLevelUp::LayoutType::Waiting) << "the second push moved the opening back";
  ASSERT_TRUE(RunUntil([&] { return popup->State() == VIPLevelUp::LayoutType::Playing; }, 1));
  // The two gathered records are combined in different ways: the level is the higher of 3 and 5,
  // the bonus the sum 100 + 250 = 350.
  EXPECT_EQ(popup->MaxLvl(), 5);
  EXPECT_DOUBLE_EQ(popup->TotalGold(), 350);
  EXPECT_EQ(bus.Count("PauseBGM"), 1);
  EXPECT_EQ(bus.Count("Lobby_009"), 1);
  EXPECT_TRUE(Shown(root + "/Gold"));
  EXPECT_FALSE(Shown(root + "/Silver"));
  EXPECT_EQ(Text(root + "/Level"), "5");
  EXPECT_FALSE(Shown(root + "/Collect")) << "the button waits for the opening";

  // After the opening: the button shows and the bonus counts up to the sum.
  ASSERT_TRUE(RunUntil([&] { return Shown(root + "/Collect"); }, 2));
  const auto* coinImage = engine::Find(root + "/CoinIcon")->GetComponent<engine::ui::Image>();
  ASSERT_NE(coinImage->sprite(), nullptr);
  EXPECT_EQ(coinImage->sprite()->name, "Icon_Gold") << "the gold coin beside a gold bonus";
  // The label runs through smaller amounts while it counts, so the final text is awaited instead
  // of being read once.
  ASSERT_TRUE(RunUntil([&] { return Text(root + "/MoneyFrame/Money") == "350"; }, 2))
      << Text(root + "/MoneyFrame/Money");

  engine::ui::PointerInput::ClickOn(root + "/Collect");
  ASSERT_TRUE(RunUntil([&] { return bus.Count("Lobby_006") == 1; }, 1)) << "the click collected";
  EXPECT_GE(FloatingCoinSystem::Instance()->FlyingCount(), 1) << "the coins fly to the bar";
  EXPECT_TRUE(Shown("CoinFlightLayer/GoldBar"));
  // The button is pressed again while the coins are flying. The unchanged count of the collect
  // event shows that the bonus is not taken twice.
  engine::ui::PointerInput::ClickOn(root + "/Collect");
  RunFor(0.1);
  EXPECT_EQ(bus.Count("Lobby_006"), 1) << "a second press collects nothing more";

  ASSERT_TRUE(RunUntil([&] { return server->ReceivedWith(Endpoint::Lobby, 6, 0).size() > recordsBefore; }, 5))
      << "the player record is asked for once the coins arrived";
  // The state returns to Off because no record is left over. With one still pending it would go
  // back to Waiting, as the next test shows.
  ASSERT_TRUE(RunUntil([&] { return popup->State() == VIPLevelUp::LayoutType::Off; }, 3)) << "the popup closes";
  EXPECT_EQ(bus.Count("ReplayBGM"), 1) << "the music comes back";
  EXPECT_FALSE(Shown(root + "/Gold"));
  EXPECT_FALSE(Shown(root + "/Collect"));
  // Every mask the popup opened was closed again.
  int open = 0;
  // A Trigger counts as an opening and any other type as a closing, so the sum is zero when they
  // balance.
  for (const auto& e : bus.Of("OpenMask")) open += e.type == TriggerType::Trigger ? 1 : -1;
  EXPECT_EQ(open, 0);
}

TEST_F(ShippedVipTest, AGoldAndASilverLevelUpAreShownInTwoPopupsNeverSummed) {
  VIPLevelUp* popup = VIPLevelUp::Instance();
  lbyproto::VipLvlUp gold = LevelUp("VIP3", 100, "gold"), silver = LevelUp("vip7", 40, "silver");
  // Both pushes go out together and are gathered during the same wait. The popup then takes the
  // records in the oldest one's currency and leaves the other in Pending.
  server->Push(Endpoint::Lobby, 11, 2, &gold);
  server->Push(Endpoint::Lobby, 11, 2, &silver);
  ASSERT_TRUE(RunUntil([&] { return popup->State() == VIPLevelUp::LayoutType::Playing; }, 3));
  EXPECT_TRUE(popup->IsGold()) << "the oldest record's currency";
  EXPECT_DOUBLE_EQ(popup->TotalGold(), 100);
  EXPECT_EQ(popup->MaxLvl(), 3);
  ASSERT_EQ(popup->Pending().size(), 1u) << "the silver level-up waits for its own popup";
  // Closing directly skips the collect step. As the silver record is still pending, the popup
  // returns to Waiting and opens again without a new push.
  popup->CloseAllItems();
  EXPECT_EQ(popup->State(), VIPLevelUp::LayoutType::Waiting);
  ASSERT_TRUE(RunUntil([&] { return popup->State() == VIPLevelUp::LayoutType::Playing; }, 3));
  EXPECT_FALSE(popup->IsGold());
  EXPECT_DOUBLE_EQ(popup->TotalGold(), 40);
  EXPECT_EQ(popup->MaxLvl(), 7);
}

TEST_F(ShippedVipTest, TheHubsVipButtonOpensThePanelWithBothLaddersAndTheTable) {
  engine::ui::PointerInput::ClickOn("LobbyCanvas/TopBar/ButtonVIP");
  ASSERT_TRUE(RunUntil([] { return engine::Find("LobbyVipPanel") != nullptr; }, 3)) << "the VIP scene opened";
  auto* panel = engine::Find("LobbyVipPanel")->GetComponent<UILobbyVip_v2>();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(RunUntil([&] { return panel->IsOpening(); }, 1));
  ASSERT_TRUE(RunUntil([&] { return !panel->_vipDataList.empty(); }, 1));
  // The table data and the row objects are checked separately: ten entries must have produced ten
  // children.
  EXPECT_EQ(panel->_vipDataList.size(), 10u);
  EXPECT_EQ(engine::Find("LobbyVipPanel/Rows")->transform().ChildCount(), 10);
  EXPECT_EQ(Text("LobbyVipPanel/Rows/VipRow/Level"), "VIP1");
  // The built-in player record (gold VIP3, silver vip12) as the account store keeps it.
  EXPECT_EQ(Text("LobbyVipPanel/goldLadder/Top"), "VIP03");
  // The ladder writes the level with at least two digits in capitals, so "vip12" becomes "VIP12"
  // and "VIP3" becomes "VIP03".
  EXPECT_EQ(Text("LobbyVipPanel/silverLadder/Top"), "VIP12");

  // A new record while open redraws the ladders from the account store.
  auto record = std::make_shared<lbyproto::PlayerMeRes>(*Zolv::Varemo::DataStructure::PlayerAccountData::PlayerInfo());
  // The record is a copy of the stored one, so these two values are all that changes and the rest
  // of the panel keeps its data.
  record->set_vipexp(1234);
  record->set_nextvipexp(5000);
  Zolv::Varemo::DataStructure::PlayerAccountData::OnGetAccountDataFromGameServer(record);
  // No frame is run between the store's update and this check, so the redraw has to happen within
  // the call itself.
  EXPECT_EQ(Text("LobbyVipPanel/goldLadder/Current"), "1,234.00");
  EXPECT_EQ(Text("LobbyVipPanel/goldLadder/Next"), "/5,000.00");
  engine::ui::Input::PressBack();
  EXPECT_TRUE(RunUntil([&] { return !panel->IsOpening(); }, 1)) << "the back key closes it";
}

TEST_F(ShippedVipTest, TheOlderViewShowsALevelWithItsToggleIconsAndPercentage) {
  engine::ui::PointerInput::ClickOn("LobbyCanvas/TopBar/ButtonVIP");
  ASSERT_TRUE(RunUntil([] { return engine::Find("LobbyVipPanel") != nullptr; }, 3));
  UILobbyVip* old = nullptr;
  // The older panel is looked up by name among the root objects of the scene that holds the new
  // one. It is then switched on and given a frame before it is used.
  for (engine::GameObject* root : engine::Find("LobbyVipPanel")->scene()->RootObjects())
    if (root->Name() == "LobbyVipOldPanel") old = root->GetComponent<UILobbyVip>();
  ASSERT_NE(old, nullptr);
  old->gameObject().SetActive(true);
  RunFor(clienttest::kFrame);
  int changes = 0;
  // Levels count from 1 and the lists from 0, so level 5 belongs to toggle 4. The listener is
  // added before SetVIP so that it catches the switching.
  old->_toggles.at(4).Get()->onValueChanged.AddListener([&] { ++changes; });
  old->SetVIP(5, 2500, 5000);
  EXPECT_TRUE(old->_toggles[4].Get()->isOn());
  EXPECT_GE(changes, 1) << "switched off and on again, so its handlers run";
  // 2500 of 5000 fills half the bar, and the label shows the same fraction as a percentage.
  EXPECT_FLOAT_EQ(old->_perPointsBar.Get()->value(), 0.5f);
  EXPECT_EQ(old->_perPoints.Get()->text(), "50.0%");
  EXPECT_EQ(old->CurrentIconIndex(), 4);
  EXPECT_EQ(old->NextIconIndex(), 5);
  // Beyond the icons and toggles: no toggle, the icons clamp to the last one.
  old->SetVIP(12, 1, 3);
  // The current icon is level - 1 and the next one is the level itself. For level 12 that would be
  // 11 and 12, and both are held at the last index, 9.
  EXPECT_EQ(old->CurrentIconIndex(), 9);
  EXPECT_EQ(old->NextIconIndex(), 9);
  // Level 0 would give icon -1, which is raised to 0. The threshold of 0 must not be divided by.
  old->SetVIP(0, 1, 0);
  EXPECT_EQ(old->CurrentIconIndex(), 0);
  EXPECT_EQ(old->_perPoints.Get()->text(), "0%") << "no threshold: nothing reached";
  // From the account store (gold VIP3).
  old->UpdateUI();
  // The stored gold level 3 selects toggle 2, by the same shift of one.
  EXPECT_TRUE(old->_toggles[2].Get()->isOn());
}

TEST(LobbyVipViewTest, PercentageKeepsTheRoundedFractionsPlaces) {
  struct Case {
    float current, next;
    const char* text;
    float fraction;
  };
  // The fraction is rounded to two places before it is multiplied, and its number of decimals
  // stays in the text: 0.5 gives "50.0", 0.57 gives "57.00" and 1 gives "100". For 1 of 3 the
  // rounded 0.33 is also what the bar receives, not 0.3333.
  const Case cases[] = {
      {2500, 5000, "50.0", 0.5f}, {57, 100, "57.00", 0.57f}, {5000, 5000, "100", 1.f},
      {1, 3, "33.00", 0.33f},     {0, 5000, "0", 0.f},       {10, 0, "0", 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at a value no case expects, so a call that leaves the output unset fails, even in the
    // case with a threshold of 0.
    float fraction = -1;
    EXPECT_EQ(UILobbyVip::PercentText(c.current, c.next, &fraction), c.text);
    EXPECT_FLOAT_EQ(fraction, c.fraction);
  }
}

}  // namespace
