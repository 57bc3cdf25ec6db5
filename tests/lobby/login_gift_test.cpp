// The login-gift wheel opened by its scene name in the shipped lobby: the dealing of the pool,
// the labels in thousands, one count-up however often "ShowReward" comes, the coin flight and the
// scene's finish; and the scene's landing slices checked against its labels.
#include <gtest/gtest.h>

#include "support/in_process_client.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/format.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "framework/events/trigger_manager.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/rewards/floating_coin.h"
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

class ShippedLoginGiftTest : public clienttest::InProcessClient {
 protected:
  void SetUp() override {
    BootToLobby();
    ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5));
    StackableUISystem::OpenStackableUI<UILobbyLoginGift>("Lobby_LoginGift", std::make_shared<StackableInfoBase>(), {},
                                                         /*isPreload=*/false);
    ASSERT_TRUE(RunUntil(
        [this] {
          engine::GameObject* o = engine::Find("LobbyLoginGiftPanel");
          panel = o ? o->GetComponent<UILobbyLoginGift>() : nullptr;
          return panel != nullptr && panel->IsOpening();
        },
        3));
  }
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

  panel->_loginDay = 3;
  const double total = panel->RewardValue() * 3;
  engine::ui::PointerInput::ClickOn("LobbyLoginGiftPanel/Spin");
  ASSERT_TRUE(RunUntil([&] { return panel->Counting(); }, 3)) << "the wheel's end starts the count-up";
  RunFor(0.6);
  TriggerManager::Broadcast("ShowReward", TriggerType::Trigger);  // a second one while counting
  // The shown total only grows, in one run of steps, to the exact total.
  double last = -1;
  int steps = 0;
  ASSERT_TRUE(RunUntil(
      [&] {
        engine::Decimal shown;
        std::string text = Total();
        text.erase(std::remove(text.begin(), text.end(), ','), text.end());
        if (!text.empty() && engine::Decimal::TryParse(text, shown)) {
          const double v = shown.ToDouble();
          EXPECT_GE(v, last) << "a second count-up would restart from the bottom";
          if (v > last) ++steps;
          last = v;
        }
        return !panel->Counting();
      },
      5));
  EXPECT_EQ(Total(), engine::Format(total, "N0"));
  EXPECT_LE(steps, 101);
  EXPECT_GE(steps, 90);
  EXPECT_TRUE(panel->_buttonClose.Get()->gameObject().ActiveSelf());

  engine::ui::PointerInput::ClickOn("LobbyLoginGiftPanel/Collect");
  ASSERT_TRUE(RunUntil([] { return FloatingCoinSystem::Instance()->FlyingCount() == 1; }, 1));
  EXPECT_TRUE(panel->_playerInfo.Get()->ActiveSelf());
  ASSERT_TRUE(RunUntil([&] { return !panel->IsOpening(); }, 6)) << "the scene's finish closes the panel";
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

}  // namespace
