// The big-win counter spawned by the shipped spawner template with its win data (its class by
// the win's size, the count reaching the amount, its life time by class), and the shipped
// jackpot meters following only the bet of "UpdaetJpInfo".
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/handle.h"
#include "engine/ui/text.h"
#include "session_fixture.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/session/slot_big_win.h"

namespace {

using sessiontest::FindIn;

// Drives the win counter and the jackpot meters through TriggerManager broadcasts, then reads back
// texts, animator states and whether the objects still exist. Time passes only when a test calls
// Run, so each expectation belongs to a known moment of game time.
class SlotBigWinTest : public sessiontest::SessionTest {
 protected:
  /// Spawns a counter through the shipped spawner with `data`; returns it.
  SlotBigWin* Spawn(const SlotBigWinData& data) {
    // The spawner has to exist before the broadcast it answers. It is kept for the whole test, so
    // a second Spawn does not add another one reacting to the same event.
    if (!spawner) spawner = Make("Prefabs/Slot/SlotBigWinSpawner");
    if (!spawner) return nullptr;
    TriggerManager::Broadcast("SlotBigWin", TriggerType::Trigger, {}, engine::Boxed(data));
    // Only one counter is returned, so a test that spawns twice must first get rid of the earlier
    // counter.
    return spawner->GetComponentInChildren<SlotBigWin>();
  }
  engine::GameObject* spawner = nullptr;
};

// Both thresholds are inclusive and mega takes precedence: with 0, 0, 0 the range meets both and
// the class is Mega. The win stays at 100 throughout, so only the range decides.
TEST(SlotBigWinClass, ByRangeAgainstThresholds) {
  struct Case {
    float range, super, mega;
    BigWinClass expected;
  };
  // clang-format off
  const Case cases[] = {
      {5, 10, 20, BigWinClass::Big},
      {10, 10, 20, BigWinClass::Super},   // equal to the super threshold
      {19.9f, 10, 20, BigWinClass::Super},
      {20, 10, 20, BigWinClass::Mega},    // equal to the mega threshold
      {50, 10, 20, BigWinClass::Mega},
      {0, 0, 0, BigWinClass::Mega},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyBigWin(SlotBigWinData{100, c.range, c.super, c.mega}), c.expected)
        << c.range << " " << c.super << " " << c.mega;
  }
}

TEST_F(SlotBigWinTest, SuperWinCountsUpAndLivesTwiceItsTime) {
  SlotBigWin* win = Spawn(SlotBigWinData{12345.5f, 12, 10, 20});
  ASSERT_NE(win, nullptr);
  // Handles, because the counter destroys itself during the test; a handle then tests false where
  // a raw pointer would dangle.
  engine::Handle<engine::GameObject> object(&win->gameObject());
  engine::Handle<SlotBigWin> counter(win);
  Run(1.0 / 60.0);
  EXPECT_EQ(counter->Class(), BigWinClass::Super);
  EXPECT_FLOAT_EQ(counter->scrollTime, 4);
  EXPECT_FLOAT_EQ(counter->DestoryTime, 10);
  auto* text = FindIn(object.Get(), "WinNum")->GetComponent<engine::ui::Text>();
  // Half a second is well inside the 4 seconds of scrollTime, so the text must lie strictly
  // between zero and the full amount.
  Run(0.5);
  EXPECT_NE(text->text(), "0.00") << "counting";
  EXPECT_NE(text->text(), "12,345.50");
  Run(6);
  EXPECT_TRUE(counter->Counted());
  EXPECT_EQ(text->text(), "12,345.50");
  Run(0.25);
  EXPECT_EQ(FindIn(object.Get(), "TextParent")->transform().localScale.x, 1.f) << "the pulse is over";
  EXPECT_EQ(object->GetComponent<engine::Animator>()->CurrentStateName(), "SuperWin");
  ASSERT_TRUE(object);
  // About 6.8 seconds have passed by now, already more than the single 5 seconds that 10 is twice
  // of; 3.5 more reach about 10.3, past DestoryTime.
  Run(3.5);
  EXPECT_FALSE(object) << "gone after twice its life time";
}

TEST_F(SlotBigWinTest, MegaWinTriplesItsLifeAndBigWinOfZeroEndsAtOnce) {
  SlotBigWin* mega = Spawn(SlotBigWinData{500, 40, 10, 20});
  ASSERT_NE(mega, nullptr);
  engine::Handle<engine::GameObject> megaObject(&mega->gameObject());
  Run(4.0 / 60.0);
  EXPECT_EQ(mega->Class(), BigWinClass::Mega);
  EXPECT_FLOAT_EQ(mega->DestoryTime, 15);
  EXPECT_EQ(megaObject->GetComponent<engine::Animator>()->CurrentStateName(), "MegaWin");
  // Removed by hand instead of waiting out its 15 seconds; the frame run afterwards lets the
  // removal finish, so the next Spawn cannot return this counter.
  engine::Destroy(megaObject.Get());
  Run(1.0 / 60.0);

  SlotBigWin* zero = Spawn(SlotBigWinData{0, 1, 10, 20});
  ASSERT_NE(zero, nullptr);
  engine::Handle<engine::GameObject> zeroObject(&zero->gameObject());
  Run(1);
  EXPECT_EQ(zero->Class(), BigWinClass::Big);
  EXPECT_TRUE(zero->Counted());
  EXPECT_EQ(FindIn(zeroObject.Get(), "WinNum")->GetComponent<engine::ui::Text>()->text(), "0.00");
  // With the second already run this makes 5.1 seconds, just past the plain life time of 5 that
  // Super doubles and Mega triples.
  Run(4.1);
  EXPECT_FALSE(zeroObject);
}

TEST_F(SlotBigWinTest, JackpotMetersFollowTheBetAndRollToTheGrownScore) {
  engine::GameObject* meters = Make("Prefabs/Slot/SlotJackpotUI");
  ASSERT_NE(meters, nullptr);
  // Looks the text up anew at each call, so it gives what the meter shows at that moment.
  auto shown = [&](const char* name) {
    return FindIn(meters, name)->GetComponentInChildren<engine::ui::Text>()->text();
  };
  struct Case {
    double bet;
    const char *mini, *minor, *major, *grand;
  };
  // clang-format off
  const Case cases[] = {
      {0.5,  "5.00",  "12.50", "50.00",  "250.00"},
      {2,    "20.00", "50.00", "200.00", "1000.00"},
      {0.01, "0.10",  "0.25",  "1.00",   "5.00"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // No frame is run before the checks, so the meters must change within the broadcast. They show
    // fixed multiples of the bet: 10, 25, 100 and 500, so a bet of 0.5 gives 5.00, 12.50, 50.00
    // and 250.00.
    TriggerManager::Broadcast("UpdaetJpInfo", TriggerType::Trigger, {}, engine::Boxed(c.bet));
    EXPECT_EQ(shown("Mini"), c.mini) << c.bet;
    EXPECT_EQ(shown("Minor"), c.minor) << c.bet;
    EXPECT_EQ(shown("Major"), c.major) << c.bet;
    EXPECT_EQ(shown("Grand"), c.grand) << c.bet;
  }
  // The template wires the grown meters of a stop: Grand and Major roll to them, Minor and Mini
  // keep following the bet.
  JPScore grown{engine::Decimal(5000), engine::Decimal(99999), engine::Decimal(77777), engine::Decimal(1000)};
  TriggerManager::Broadcast("UpdateJpScore", TriggerType::Trigger, {}, engine::Boxed(grown));
  // Unlike a bet change, the grown scores are rolled to over time. Minor and Mini must still show
  // the last bet of 0.01, as 0.25 and 0.10, and not the 5000 or 1000 also sent.
  Run(2);
  EXPECT_EQ(shown("Grand"), "99999.00");
  EXPECT_EQ(shown("Major"), "77777.00");
  EXPECT_EQ(shown("Minor"), "0.25");
  EXPECT_EQ(shown("Mini"), "0.10");
  engine::Destroy(meters);
  Run(1.0 / 60.0);
  // Nothing is asserted here: the test passes if the broadcast does not reach into the destroyed
  // meters.
  TriggerManager::Broadcast("UpdaetJpInfo", TriggerType::Trigger, {}, engine::Boxed(1.0));  // unbound: nothing
}

// The panels are looked up without running a frame, so each must be created inside its own
// broadcast and carry exactly the searched name.
TEST_F(SlotBigWinTest, SessionSpawnersReachEachPanel) {
  UseMachine(111);
  engine::GameObject* spawners = Make("Prefabs/Slot/SlotSessionSpawners");
  ASSERT_NE(spawners, nullptr);
  TriggerManager::Broadcast("SlotBigWin", TriggerType::Trigger, {}, engine::Boxed(SlotBigWinData{10, 1, 10, 20}));
  TriggerManager::Broadcast("SlotJPGame", TriggerType::Trigger);
  TriggerManager::Broadcast("SlotDemoFreeGame", TriggerType::Trigger);
  EXPECT_NE(FindIn(spawners, "SlotBigWin"), nullptr);
  EXPECT_NE(FindIn(spawners, "SlotJPGame"), nullptr);
  EXPECT_NE(FindIn(spawners, "SlotFreeGame"), nullptr);
}

}  // namespace
