// The wallet panel's rules on a panel made in code: the smallest amount by hall, an amount above
// the wallet, an amount that is not a number, and the progress bar's run to 0.9.
#include <gtest/gtest.h>

#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "fish/lobby/player_data.h"
#include "fish/lobby/transfer_gold.h"
#include "fish/net/network.h"
#include "fish_fixture.h"

namespace fishtest {
namespace {

// Drives a wallet panel built in code through opening, confirming and its progress run, then reads
// the results from its public fields. The fixture puts the player data and the network component
// on one global object, wires the panel's widgets by hand and runs one frame before a test body
// starts. The tests steer the panel through the hall number, the wallet value and the amount text.
class TransferGoldTest : public FishTest {
 protected:
  TransferGoldTest() {
    engine::GameObject* global = engine::GameObject::Create("F4_GlobalScript");
    data_ = global->AddComponent<PlayerData>();
    global->AddComponent<Network>();
    engine::GameObject* holder = engine::GameObject::Create("Wallet");
    panel_ = holder->AddComponent<TransferGold>();
    engine::GameObject* shown = engine::GameObject::Create("Panel");
    shown->SetActive(false);
    panel_->Panel = shown;
    panel_->Ontrans_GoldNum = engine::GameObject::Create("Amount")->AddComponent<engine::ui::InputField>();
    panel_->LoadingProgerss = engine::GameObject::Create("Progress")->AddComponent<engine::ui::Slider>();
    app.Tick();
  }
  PlayerData* data_;
  TransferGold* panel_;
};

TEST_F(TransferGoldTest, TheSmallestAmountIsTwentyMinimumBetsOfTheHall) {
  struct Case {
    int32_t hall;
    float mingold;
  };
  // At twenty bets each, these floors mean minimum bets of 0.1, 2 and 50; hall -1 shares hall 1's
  // floor.
  for (const Case c : {Case{-1, 2.f}, Case{1, 2.f}, Case{3, 40.f}, Case{5, 1000.f}}) {
    data_->pavilion_id = c.hall;
    panel_->OnTransferGoldExit();
    panel_->open(1, 0);
    EXPECT_FLOAT_EQ(panel_->mingold, c.mingold) << c.hall;
  }
}

TEST_F(TransferGoldTest, TooMuchClosesThePanelAndNonsenseDoesNothing) {
  data_->pavilion_id = 1;
  panel_->open(1, 0);
  panel_->walletvalue = 100;
  // The unreadable amount goes first because it must leave the panel open; 500 against a wallet of
  // 100 then closes it.
  panel_->Ontrans_GoldNum->SetText("abc");
  panel_->OnTransferGoldconfirm();
  EXPECT_TRUE(panel_->Shown());
  EXPECT_EQ(panel_->type, 1);
  panel_->Ontrans_GoldNum->SetText("500");
  panel_->OnTransferGoldconfirm();
  EXPECT_FALSE(panel_->Shown());
}

TEST_F(TransferGoldTest, TheProgressBarRunsToNineTenthsInNineSecondsAndWaits) {
  panel_->type = 6;
  panel_->OnSlider();
  TickSeconds(4.5);
  // At 0.1 a second, 4.5 seconds give 0.45; the tolerance absorbs frame steps.
  EXPECT_NEAR(panel_->LoadingProgerss->value(), 0.45f, 0.02f);
  TickSeconds(6);
  EXPECT_FLOAT_EQ(panel_->LoadingProgerss->value(), 0.9f);
  EXPECT_FALSE(panel_->StartProgress);
}

}  // namespace
}  // namespace fishtest
