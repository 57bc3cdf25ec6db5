// The golden wheel and the pick-a-box lotteries at the shipped table, opened from the grant queue,
// on the manual clock: the wheel's labels and relabelling, amount texts, automatic pick and close;
// the lottery's countdown, automatic pick, prize and decoys, and close.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "engine/object.h"
#include "engine/ui/event_system.h"
#include "fish/bonus/lottery.h"
#include "fish/bonus/turntable.h"
#include "fish/net/network.h"
#include "framework/ui/fly_coin_msg.h"
#include "framework/ui/spawners.h"
#include "support/bus_recorder.h"
#include "table_fixture.h"

namespace fishtest {
namespace {

// Runs each game through the real grant queue with the local player already seated. The queue
// holds one grant at a time and opens the next a second after a close, so a test that opens
// several games must see ExtraBonusClose and then run 1.1 s before the next Open.
class BonusGameTest : public TableTest {
 protected:
  void SetUp() override { SitAtTable(1); }
  // Queues a grant for the local seat, since the queue ignores other seats. Without a prize list
  // the prize becomes its only entry; tests that look at decoys pass the prize first and the other
  // values after it. The short run lets the queue open the game before the caller looks for it.
  void Open(int type, double prize, std::vector<double> wins = {}) {
    auto m = std::make_shared<ExtraBonusMsg>();
    m->BonusType = type;
    m->Reward = prize;
    if (wins.empty()) wins = {prize};
    m->BonusWin = wins;
    m->SeatId = Local().SeatID;
    m->Is_Local = true;
    TriggerManager::Broadcast("AddExtraBonus", TriggerType::Trigger, "", engine::Boxed(m));
    RunFor(0.05);
  }
  /// Sets the coin value of the table's hall.
  void Coin(float value) { Network::Instance()->minbet[static_cast<std::size_t>(Table().pavilion_id - 1)] = value; }
  // Null when no wheel is open, which the tests also use to check that a closed wheel is gone.
  static Turntable* Wheel() { return engine::FindObjectOfType<Turntable>(); }
  static Lottery* Boxes() { return engine::FindObjectOfType<Lottery>(); }
  /// Clicks an object's centre through the event system, as a tap in the window would.
  void Tap(const engine::Transform& t) {
    // The click takes a full path, so names are put in front while walking up to the root: Pick3
    // becomes Select/Pick3, then gains the wheel's name and those of its parents.
    std::string path = t.gameObject().Name();
    for (const engine::Transform* p = t.Parent(); p != nullptr; p = p->Parent())
      path = p->gameObject().Name() + "/" + path;
    engine::ui::PointerInput::ClickOn(path);
    RunFor(0.05);
  }
  // The texts in BetValue order, so an index here is a label's index and not a pointer's number.
  static std::vector<std::string> Labels(const Turntable& t) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < t.BetValue.size(); ++i) out.push_back(t.LabelText(i));
    return out;
  }
};

TEST(TurntableText, AmountsReadInThousandsAndMillions) {
  // The edges matter: 999 keeps its plain form, 1000 is the first to turn to K, and 999999 must
  // stay 999.999K instead of rounding up to 1M.
  const std::vector<std::pair<double, std::string>> cases = {
      {999, "999"}, {1000, "1K"}, {1500, "1.5K"}, {999999, "999.999K"}, {2000000, "2M"}, {0.6, "0.6"}, {12.5, "12.5"}};
  for (const auto& [amount, text] : cases) EXPECT_EQ(Turntable::getshow(amount), text) << amount;
}

TEST_F(BonusGameTest, TheWheelLabelsThePrizeAndNineOfTheHallsDecoys) {
  struct Case {
    float coin;
    double prize;
    std::set<std::string> decoys;  // every decoy a label may show
    std::size_t left;              // decoys left out
  };
  // The ten decoys at coin value 1; another coin value scales them, so 0.6 turns 50 into 30 and
  // 200 into 120.
  const std::set<std::string> hall1 = {"50", "60", "70", "80", "90", "100", "120", "140", "160", "200"};
  // A decoy equal to the prize may not appear. Prize 100 strikes out the 100 and leaves exactly
  // nine, so none is left over; prizes 110 and 7 match no decoy, so one of the ten stays unused.
  const std::vector<Case> cases = {
      {1.f, 100, {"50", "60", "70", "80", "90", "120", "140", "160", "200"}, 0},
      {1.f, 110, hall1, 1},
      {0.6f, 7, {"30", "36", "42", "48", "54", "60", "72", "84", "96", "120"}, 1},
  };
  for (const Case& c : cases) {
    Coin(c.coin);
    Open(4, c.prize);
    Turntable* t = Wheel();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->BetValue.size(), 10u);
    TriggerManager::Broadcast("OnTurnStart", TriggerType::Trigger, "2");
    std::vector<std::string> labels = Labels(*t);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), Turntable::getshow(c.prize)), 1) << c.prize;
    // The set folds equal labels together, so nine entries left after taking out the prize prove
    // that no decoy is shown twice.
    std::set<std::string> shown(labels.begin(), labels.end());
    shown.erase(Turntable::getshow(c.prize));
    EXPECT_EQ(shown.size(), 9u) << "nine different decoys";
    for (const std::string& d : shown) EXPECT_TRUE(c.decoys.count(d)) << d << " in hall coin " << c.coin;
    EXPECT_EQ(c.decoys.size() - shown.size(), c.left);
    // The wheel is removed before it can finish, so the test sends the close in its place, with
    // the wheel's own grant, and then waits out the queue's one-second pause.
    engine::Destroy(&t->gameObject());
    TriggerManager::Broadcast("ExtraBonusClose", TriggerType::Trigger, "", engine::Boxed(t->SpwanData));
    RunFor(1.1);
  }
}

TEST_F(BonusGameTest, TheSpinStopsWithThePrizeUnderTheChosenPointer) {
  // pointer -> label of each text index after the spin
  const std::vector<std::pair<std::string, std::vector<std::size_t>>> cases = {
      {"1", {9, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"2", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"3", {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}},
  };
  // A text moves by the pointer's number minus two, wrapping round the ten labels. For pointer 1
  // text 0 goes to label 9 and text 1 to label 0; pointer 2 moves nothing; for pointer 3 text 9
  // wraps to label 0.
  for (const auto& [pointer, labelOf] : cases) {
    Open(4, 2500);
    Turntable* t = Wheel();
    ASSERT_NE(t, nullptr);
    TriggerManager::Broadcast("OnTurnStart", TriggerType::Trigger, pointer);
    TriggerManager::Broadcast("OnTurnRun", TriggerType::Trigger);
    RunFor(1.05);
    for (std::size_t text = 0; text < 10; ++text)
      EXPECT_EQ(t->LabelText(labelOf[text]), t->showtext[text]) << "pointer " << pointer << " text " << text;
    // The loop only compares labels with showtext, whatever that holds; this ties text 0 to the
    // prize, 2500 shown as 2.5K.
    EXPECT_EQ(t->LabelText(labelOf[0]), "2.5K");
    engine::Destroy(&t->gameObject());
    TriggerManager::Broadcast("ExtraBonusClose", TriggerType::Trigger, "", engine::Boxed(t->SpwanData));
    RunFor(1.1);
  }
}

TEST_F(BonusGameTest, AWheelWithFewerOrMoreLabelsRelabelsWhatItHas) {
  for (const std::size_t labels : {std::size_t{4}, std::size_t{12}}) {
    auto m = std::make_shared<ExtraBonusMsg>();
    m->Reward = 75;
    m->SeatId = Local().SeatID;
    // Built directly instead of through the queue, so the label list can be resized before the
    // wheel's first frame. The grant must therefore be attached by hand.
    engine::GameObject* obj =
        engine::Instantiate(engine::TemplateRef("FishGame/Bonus/Turntable"), &Table().transform());
    ASSERT_NE(obj, nullptr);
    obj->AddComponent<TriggerSpawnData>()->data = engine::Boxed(m);
    Turntable* t = obj->GetComponent<Turntable>();
    t->SpinTime = 0;
    const engine::Handle<engine::ui::Text> first = t->BetValue[0];
    // Four keeps the first labels only; twelve fills the two new places with the handle of the
    // first label.
    t->BetValue.resize(labels, first);
    RunFor(0.05);
    for (const char* pointer : {"1", "3"}) {
      TriggerManager::Broadcast("OnTurnStart", TriggerType::Trigger, pointer);
      // Called directly, so the relabelling is checked without running a spin.
      t->SetShowBetValue();
      const std::vector<std::string> shown = Labels(*t);
      ASSERT_EQ(shown.size(), labels);
      EXPECT_EQ(std::count(shown.begin(), shown.end(), "75"), 1) << labels << " labels, pointer " << pointer;
      // The same shift as on the full wheel, wrapped at the actual label count: pointer 1 puts the
      // prize on the last label, 3 of four or 11 of twelve, and pointer 3 puts it on label 1.
      EXPECT_EQ(shown[std::string(pointer) == "1" ? labels - 1 : 1], "75");
    }
    engine::Destroy(obj);
    RunFor(0.05);
  }
}

// Each deadline is bracketed by a check about 0.1 s before it and another just after, so a changed
// delay fails in either direction.
TEST_F(BonusGameTest, UnpickedTheWheelPicksPositionOneAtTenSecondsSpinsTenLaterAndClosesFourAfterTheEnd) {
  testsupport::BusRecorder bus({"OnTurnStart", "OnTurnRun", "OnTurnEnd", "ExtraBonusClose", "SpawnCoinTextMini"});
  Open(4, 1234.567);
  Turntable* t = Wheel();
  ASSERT_NE(t, nullptr);
  RunFor(4.5);
  // After 4.5 s there are 5.5 s left, and the countdown rounds up to 6.
  EXPECT_EQ(t->CountDown->text(), "6");
  RunFor(5.4);
  EXPECT_EQ(bus.Count("OnTurnStart"), 0);
  RunFor(0.2);
  EXPECT_EQ(bus.Texts("OnTurnStart"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(t->CountDown->text(), "10") << "the automatic pick gives the spin a fresh ten seconds";
  RunFor(9.9);
  EXPECT_EQ(bus.Count("OnTurnRun"), 0);
  RunFor(0.2);
  EXPECT_EQ(bus.Count("OnTurnRun"), 1);
  ASSERT_TRUE(RunUntil([&] { return bus.Count("OnTurnEnd") == 1; }, 10));
  // The four seconds count from OnTurnEnd, not from the start of the spin, so the test first waits
  // for that event.
  RunFor(3.9);
  EXPECT_EQ(bus.Count("ExtraBonusClose"), 0);
  RunFor(0.2);
  EXPECT_EQ(bus.Count("ExtraBonusClose"), 1);
  EXPECT_EQ(Wheel(), nullptr);
  ASSERT_EQ(bus.Count("SpawnCoinTextMini"), 1);
  // The paid amount is rounded to two decimals: 1234.567 becomes 1234.57.
  EXPECT_DOUBLE_EQ(bus.Of("SpawnCoinTextMini")[0].object.As<FlyCoinMsg>()->Win, 1234.57);
}

// Unlike the automatic pick, a pick by the player does not restart the countdown. 4.02 + 5.9 =
// 9.92 s is still too early for the spin, and 0.2 s more passes the ten.
TEST_F(BonusGameTest, APickAfterFourSecondsLeavesSixUntilTheSpin) {
  testsupport::BusRecorder bus({"OnTurnRun"});
  Open(4, 50);
  RunFor(4.02);
  TriggerManager::Broadcast("OnTurnStart", TriggerType::Trigger, "3");
  EXPECT_EQ(Wheel()->Type, Turntable::Spin);
  RunFor(5.9);
  EXPECT_EQ(bus.Count("OnTurnRun"), 0);
  RunFor(0.2);
  EXPECT_EQ(bus.Count("OnTurnRun"), 1);
}

TEST_F(BonusGameTest, APlayerTapsAWheelPointerAndALotteryBox) {
  testsupport::BusRecorder bus({"OnTurnStart", "ShowResult", "SpawnLotteryCoin", "ExtraBonusClose"});
  Open(4, 70);
  Turntable* t = Wheel();
  ASSERT_NE(t, nullptr);
  RunFor(1);
  const engine::Transform* pick = t->transform().Find("Select/Pick3");
  ASSERT_NE(pick, nullptr);
  Tap(*pick);
  EXPECT_EQ(bus.Texts("OnTurnStart"), (std::vector<std::string>{"3"}));
  EXPECT_EQ(t->selectpos, 3);
  EXPECT_EQ(t->Type, Turntable::Spin);
  // The limit has to cover the rest of the countdown, the spin itself and the four seconds before
  // the close.
  ASSERT_TRUE(RunUntil([&] { return bus.Count("ExtraBonusClose") == 1; }, 30));
  RunFor(1.1);

  Open(3, 25, {25, 5, 6, 7, 8, 9});
  Lottery* l = Boxes();
  ASSERT_NE(l, nullptr);
  RunFor(1);
  const engine::Transform* box = l->transform().Find("Box2");
  ASSERT_NE(box, nullptr);
  Tap(*box);
  // Box names and box indexes both count from zero, so Box2 reports "2" and is read back as
  // BoxText(2).
  EXPECT_EQ(bus.Texts("ShowResult"), (std::vector<std::string>{"2"}));
  EXPECT_TRUE(l->isGetWin);
  EXPECT_EQ(l->selectIndex, 2);
  EXPECT_EQ(l->BoxText(2), "25");
  ASSERT_TRUE(RunUntil([&] { return bus.Count("SpawnLotteryCoin") == 1; }, 2));
  const FlyCoinMsg* coin = bus.Of("SpawnLotteryCoin")[0].object.As<FlyCoinMsg>();
  EXPECT_EQ(coin->Win, 25);
  const engine::Vec3 boxAt = box->Position();
  EXPECT_FLOAT_EQ(coin->Pos.x, boxAt.x) << "the coins leave from the picked box";
  EXPECT_FLOAT_EQ(coin->Pos.y, boxAt.y);
}

TEST_F(BonusGameTest, TheLotteryCountsTenToOneAndPicksABoxByItself) {
  testsupport::BusRecorder bus({"sfx_count", "ShowResult", "SpawnLotteryCoin", "EndLottery", "ExtraBonusClose"});
  Open(2, 88, {88, 1, 2, 3, 4, 5});
  Lottery* l = Boxes();
  ASSERT_NE(l, nullptr);
  std::vector<std::string> seen;
  // The first sfx_count marks the start of the countdown. Half a second more puts every sample in
  // the middle of its second, away from the moment the text changes.
  ASSERT_TRUE(RunUntil([&] { return bus.Count("sfx_count") == 1; }, 1));
  RunFor(0.5);
  for (int s = 0; s < 10; ++s) {
    seen.push_back(l->timer->text());
    RunFor(1);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
  RunFor(0.1);
  ASSERT_EQ(bus.Texts("ShowResult").size(), 1u);
  const std::size_t picked = static_cast<std::size_t>(std::stoi(bus.Texts("ShowResult")[0]));
  // The automatic pick may be any box, so only its range is fixed: this template has five boxes, 0
  // to 4. Whichever it is must show the prize.
  EXPECT_LT(picked, 5u);
  EXPECT_EQ(l->BoxText(picked), "88");
  ASSERT_TRUE(RunUntil([&] { return bus.Count("EndLottery") == 1; }, 1));
  ASSERT_EQ(bus.Count("SpawnLotteryCoin"), 1);
  const FlyCoinMsg* coin = bus.Of("SpawnLotteryCoin")[0].object.As<FlyCoinMsg>();
  EXPECT_EQ(coin->Win, 88);
  EXPECT_EQ(coin->CoinCount, 100);
  // The close comes between 4.4 and 4.6 s after EndLottery.
  RunFor(4.4);
  EXPECT_EQ(bus.Count("ExtraBonusClose"), 0);
  RunFor(0.2);
  EXPECT_EQ(bus.Count("ExtraBonusClose"), 1);
  EXPECT_EQ(Boxes(), nullptr);
}

TEST_F(BonusGameTest, DecoysFillTheOtherBoxesAndALastSecondClickWins) {
  // bonus type -> boxes of its template; six prize values each time
  for (const auto& [type, boxes] : std::vector<std::pair<int, std::size_t>>{{2, 5}, {3, 6}}) {
    testsupport::BusRecorder bus({"ShowResult", "ExtraBonusClose"});
    Open(type, 10, {10, 20, 30, 40, 50, 60});
    Lottery* l = Boxes();
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->BoxCount(), boxes);
    // The countdown starts about half a second after opening, so this click falls in its last
    // tenth of a second. The 0.85 s run after it passes the moment of the automatic pick, which
    // would show up as a second ShowResult.
    RunFor(0.5 + 9.9);
    TriggerManager::Broadcast("ShowResult", TriggerType::Trigger, "1");
    RunFor(0.85);
    EXPECT_EQ(bus.Texts("ShowResult"), (std::vector<std::string>{"1"})) << "the countdown was stopped by the click";
    EXPECT_EQ(l->BoxText(1), "10");
    // A multiset keeps repeats, so a decoy used twice would fail the comparison. Five boxes need
    // four decoys and leave out 60; six boxes use all five.
    std::multiset<std::string> others;
    for (std::size_t i = 0; i < boxes; ++i)
      if (i != 1) others.insert(l->BoxText(i));
    const std::multiset<std::string> expected = boxes == 5 ? std::multiset<std::string>{"20", "30", "40", "50"}
                                                           : std::multiset<std::string>{"20", "30", "40", "50", "60"};
    EXPECT_EQ(others, expected) << "type " << type;
    ASSERT_TRUE(RunUntil([&] { return bus.Count("ExtraBonusClose") == 1; }, 5));
    RunFor(1.1);
  }
}

TEST_F(BonusGameTest, ABadPickIsIgnoredAndALotteryWithoutPrizesStillCloses) {
  testsupport::BusRecorder bus({"SpawnLotteryCoin", "ExtraBonusClose"});
  // Not sent with Open, which would fill an empty prize list with the prize.
  auto m = std::make_shared<ExtraBonusMsg>();
  m->BonusType = 2;
  m->SeatId = Local().SeatID;
  TriggerManager::Broadcast("AddExtraBonus", TriggerType::Trigger, "", engine::Boxed(m));
  RunFor(0.6);
  Lottery* l = Boxes();
  ASSERT_NE(l, nullptr);
  // One index past the last box, one negative and one that is no number. None may use up the pick,
  // so the valid "0" below must still be taken.
  for (const char* bad : {"9", "-1", "box"}) TriggerManager::Broadcast("ShowResult", TriggerType::Trigger, bad);
  EXPECT_FALSE(l->isGetWin);
  EXPECT_TRUE(log.Contains("picked box \"box\""));
  TriggerManager::Broadcast("ShowResult", TriggerType::Trigger, "0");
  EXPECT_TRUE(l->isGetWin);
  ASSERT_TRUE(RunUntil([&] { return bus.Count("ExtraBonusClose") == 1; }, 6));
  EXPECT_EQ(bus.Count("SpawnLotteryCoin"), 0) << "no prize, no coins";
  EXPECT_TRUE(log.Contains("has no prize list"));
}

}  // namespace
}  // namespace fishtest
