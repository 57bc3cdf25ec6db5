// The login-gift wheel the shipped lobby opens at the first entry of a day: the run of login days,
// the dealing of the pool, the labels in thousands, the wheel's animation starting the count-up
// and the coin flight, the scene's finish; and the scene's landing slices checked against its
// labels.
#include <gtest/gtest.h>

#include "support/in_process_client.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/format.h"
#include "engine/prefs.h"
#include "engine/scene_data.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/text.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/scene_loading.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/rewards/floating_coin.h"
#include "lobby/rewards/login_gift_opener.h"
#include "lobby/rewards/ui_lobby_login_gift.h"

namespace {

TEST(LoginGiftLabelTest, SliceLabelsCountThousands) {
  struct Case {
    double value;
    const char* label;
  };
  const Case cases[] = {{30000, "30K"}, {900000, "900K"}, {1000, "0K"}, {1500, "1.5K"}, {200000, "200K"}, {0, "0K"}};
  for (const Case& c : cases) EXPECT_EQ(UILobbyLoginGift::BonusToSymbol(c.value), c.label) << c.value;
}

// The offline client booted to the lobby; the lobby opens the wheel itself at the day's first
// entry. The stored run says the player came yesterday for the second day in a row.
class ShippedLoginGiftTest : public clienttest::InProcessClient {
 protected:
  void SetUp() override {
    showLoginGift = true;
    engine::PlayerPrefs::SetString(LoginGiftOpener::kLastDayKey, std::to_string(Today() - 1));
    engine::PlayerPrefs::SetInt(LoginGiftOpener::kDaysKey, 2);
    BootToLobby();
    ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5));
    ASSERT_TRUE(RunUntil([this] { return (panel = Panel()) != nullptr && panel->IsOpening(); }, 3));
  }
  static UILobbyLoginGift* Panel() {
    engine::GameObject* o = engine::Find("LobbyLoginGiftPanel");
    return o ? o->GetComponent<UILobbyLoginGift>() : nullptr;
  }
  int64_t Today() { return LoginGiftOpener::LocalDay(clock.WallMillis()); }
  std::string Total() const { return panel->_textRewardTotal.Get()->text(); }
  UILobbyLoginGift* panel = nullptr;
};

TEST_F(ShippedLoginGiftTest, DealsThePoolCountsUpOnceAndFliesTheCoins) {
  // Every pool value is dealt to exactly one slice; the 900K slices are red.
  std::vector<double> dealt = panel->_wheelbonuslist, pool = panel->bonusList;
  std::sort(dealt.begin(), dealt.end());
  std::sort(pool.begin(), pool.end());
  EXPECT_EQ(dealt, pool);
  int red = 0;
  for (size_t i = 0; i < panel->_wheelbonustextlist.size(); ++i) {
    engine::ui::Text* label = panel->_wheelbonustextlist[i].Get();
    EXPECT_EQ(label->text(), UILobbyLoginGift::BonusToSymbol(panel->_wheelbonuslist[i]));
    if (label->color == engine::Color{1, 0, 0, 1}) {
      ++red;
      EXPECT_EQ(label->text(), "900K");
    }
  }
  EXPECT_EQ(red, 2);
  EXPECT_FALSE(panel->_buttonClose.Get()->gameObject().ActiveSelf()) << "no close before the reward";

  EXPECT_EQ(panel->_loginDay, 3) << "the third day in a row";
  const double total = panel->RewardValue() * 3;
  engine::ui::PointerInput::ClickOn("LobbyLoginGiftPanel/Spin");
  RunFor(2.5);
  EXPECT_FALSE(panel->Counting()) << "the wheel is still turning";
  ASSERT_TRUE(RunUntil([&] { return panel->Counting(); }, 1)) << "the wheel's landing starts the count-up";
  RunFor(0.6);
  TriggerManager::Broadcast("ShowReward", TriggerType::Trigger);  // a second one runs beside the first
  // The total is counted up in steps to the exact total.
  std::set<std::string> shown;
  ASSERT_TRUE(RunUntil(
      [&] {
        shown.insert(Total());
        return !panel->Counting();
      },
      5));
  EXPECT_EQ(Total(), engine::Format(total, "N0"));
  EXPECT_GE(shown.size(), 90u);
  EXPECT_TRUE(shown.count(engine::Format(total * 0.01, "N0"))) << "the first step";
  EXPECT_TRUE(panel->_buttonClose.Get()->gameObject().ActiveSelf());

  // The animation's end flies the coins to the strip; the scene's finish closes the panel.
  ASSERT_TRUE(RunUntil([] { return FloatingCoinSystem::Instance()->FlyingCount() == 1; }, 3));
  EXPECT_TRUE(panel->_playerInfo.Get()->ActiveSelf());
  ASSERT_TRUE(RunUntil([&] { return !panel->IsOpening(); }, 6)) << "the scene's finish closes the panel";
}

// Unloading the panel's scene destroys the panel, which forgets the scene's record once.
TEST_F(ShippedLoginGiftTest, UnloadingTheSceneForgetsItsRecordOnce) {
  auto recorded = [] {
    const std::vector<std::string>& names = LoadSceneHelper::RecordedSceneNames();
    return std::count(names.begin(), names.end(), "Lobby_LoginGift");
  };
  ASSERT_EQ(recorded(), 1);
  ASSERT_TRUE(LoadSceneHelper::UnloadSceneAsync("Lobby_LoginGift"));
  ASSERT_TRUE(RunUntil([] { return Panel() == nullptr; }, 2));
  EXPECT_EQ(log.Count("卸載場景Record>>>Lobby_LoginGift"), 1);
  EXPECT_EQ(recorded(), 0);
}

TEST_F(ShippedLoginGiftTest, LandingSlicesOutsideTheSceneDataAreRefused) {
  struct Case {
    std::vector<int32_t> types, slices;
    int32_t winner;
    bool error;
  };
  const Case cases[] = {
      {{1}, {0, 5, 10}, 5, false}, {{2}, {0, 5, 99}, 0, true},  // a slice beyond the sixteen labels
      {{2}, {0, 5, -1}, 0, true},                               // a negative slice
      {{7}, {0, 5, 10}, 0, true},                               // an animation with no landing slice
      {{}, {0, 5, 10}, 0, true},                                // no animation at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.winner);
    log.Clear();
    panel->_animationType = c.types;
    panel->_rewardIndexList = c.slices;
    panel->Init();
    EXPECT_EQ(panel->_rewardIndex, c.winner);
    EXPECT_EQ(log.Contains("[UILobbyLoginGift]"), c.error);
    EXPECT_EQ(panel->_wheelbonuslist.size(), 16u) << "dealing again uses the whole pool again";
  }
}

TEST(LoginGiftDayTest, TheRunOfDaysGoesOnStartsAgainOrWaits) {
  struct Case {
    int64_t today, lastDay;
    int32_t days, loginDay;
  };
  const Case cases[] = {{100, 99, 4, 5}, {100, 100, 4, 0}, {100, 97, 4, 1}, {100, 99, 0, 1}, {100, 101, 3, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(LoginGiftOpener::NextLoginDay(c.today, c.lastDay, c.days), c.loginDay) << c.today - c.lastDay;
  EXPECT_EQ(LoginGiftOpener::LocalDay(86400000 - 1), 0);
  EXPECT_EQ(LoginGiftOpener::LocalDay(-1), -1);
}

class FirstEntryLoginGiftTest : public clienttest::InProcessClient {};

TEST_F(FirstEntryLoginGiftTest, OpensAtTheFirstLobbyEntryOfADayOnly) {
  showLoginGift = true;
  BootToLobby();
  auto open = [] {
    engine::GameObject* o = engine::Find("LobbyLoginGiftPanel");
    UILobbyLoginGift* p = o ? o->GetComponent<UILobbyLoginGift>() : nullptr;
    return p != nullptr && p->IsOpening() ? p : nullptr;
  };
  ASSERT_TRUE(RunUntil([&] { return open() != nullptr; }, 5)) << "the first entry opens the wheel";
  EXPECT_EQ(open()->_loginDay, 1);
  engine::ui::Input::PressBack();
  ASSERT_TRUE(RunUntil([&] { return open() == nullptr; }, 3)) << "the back key closes it";

  // The lobby entered again the same day: nothing opens.
  ASSERT_NE(engine::SceneData::LoadScene("Lobby"), nullptr);
  RunFor(3);
  EXPECT_EQ(open(), nullptr) << "the second entry of the day opens nothing";
  EXPECT_EQ(log.Count("[LoginGiftOpener] login day"), 1);

  // The next day's first entry opens it for the second day.
  clock.SetWallMillis(clock.WallMillis() + 86400000);
  ASSERT_NE(engine::SceneData::LoadScene("Lobby"), nullptr);
  ASSERT_TRUE(RunUntil([&] { return open() != nullptr; }, 5));
  EXPECT_EQ(open()->_loginDay, 2);
}

}  // namespace
