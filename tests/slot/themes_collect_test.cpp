// The collect controllers on their machines' scenes: the scan of the first two reels (rules,
// cells, how often the cash reels start), the cash reels 2.5 s of real time later, a reset that
// leaves a pending start running, the Dragon multiplier label and stop sounds, the Egypt colour
// reels and trails, and the Jack scene effect; a spin the server answers starts the cash reels.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "framework/events/trigger_manager.h"
#include "slot/engine/bet_ladder.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/reel_data.h"
#include "slot/themes/collect/slot_collect.h"
#include "themes_kit.h"

namespace {

constexpr int32_t kJTW = 206;
constexpr int32_t kDragon = 208;
constexpr int32_t kJack = 209;
constexpr int32_t kEgypt = 212;
constexpr int32_t kMine = 113;

// A 15-cell panel of filler symbols with `icon` at `cells` (more pairs may follow).
WhellsData Panel(std::map<int32_t, int32_t> cellIcons) {
  // Cells are numbered row by row over five reels, cell = row * 5 + reel, so 6 is row 1 of reel 1.
  // Keys must stay within 0 to 14, since the write below is not range-checked.
  WhellsData w;
  w.whell.assign(15, 7);
  for (auto [cell, icon] : cellIcons) w.whell[static_cast<size_t>(cell)] = icon;
  return w;
}

// Handlers run inside the broadcast: the tests read godIndex straight after this call, without
// running any frames.
void SendPanel(const WhellsData& w) {
  TriggerManager::Broadcast("CollectData", TriggerType::Trigger, "", engine::Boxed(w));
}

// Null when either the object or the component is missing, so a test asserts on the result before
// using it.
template <class T>
T* Controller(const char* object) {
  engine::GameObject* o = engine::Find(object);
  return o ? o->GetComponent<T>() : nullptr;
}

class ThemesCollect : public themekit::ThemeMachine {
 protected:
  // Count takes in both the triggers and the withdrawals of an id, while Texts holds the triggers
  // alone; the difference gives the withdrawals.
  int Triggers(const std::string& id) const { return static_cast<int>(bus->Texts(id).size()); }
  int UnTriggers(const std::string& id) const { return bus->Count(id) - Triggers(id); }
};

TEST_F(ThemesCollect, ScanTableOnTheDragonMachine) {
  EnterMachine(kDragon, {"CashReelSpin"});
  auto* dragon = Controller<SlotDragonCollectController>("DragonCollect");
  ASSERT_NE(dragon, nullptr) << "the machine scene places the controller";
  struct Case {
    const char* what;
    std::vector<listCollectObjData> rules;
    // Keyed by panel cell (row * 5 + reel), whereas godIndex below counts down the reels (reel * 3
    // + row): cell 6 is expected as 1 * 3 + 1 = 4.
    std::map<int32_t, int32_t> cells;
    std::vector<int32_t> godIndex;
    // Expected number of CashReelSpin triggers, not a yes or no: three occurrences against a
    // required count of 2 start the reels twice, at the second and at the third.
    int starts;
  };
  // The scan goes down reel 0 and then reel 1. In the third case the 13 in cell 0 therefore comes
  // first and becomes the tracked icon, and both 12s are passed over. In the last case two
  // occurrences fall short of the first rule's 3, though the second rule's 1 would have fired.
  const std::vector<Case> cases = {
      {"reel 0 row 0 and reel 1 row 1", {{12, 2}}, {{0, 12}, {6, 12}}, {0, 4}, 1},
      {"each occurrence from the required one starts the reels", {{12, 2}}, {{0, 12}, {5, 12}, {1, 12}}, {0, 1, 3}, 2},
      {"only the first distinct collect icon is tracked", {{12, 2}, {13, 2}}, {{0, 13}, {5, 12}, {1, 12}}, {0}, 0},
      {"reels 2 to 4 are not scanned", {{12, 2}}, {{2, 12}, {3, 12}, {9, 12}, {14, 12}}, {}, 0},
      {"a required count of 1 does not fire on the first occurrence", {{12, 1}}, {{6, 12}}, {4}, 0},
      {"a required count of 1 fires from the second occurrence", {{12, 1}}, {{6, 12}, {11, 12}}, {4, 5}, 1},
      {"the first rule of an icon wins", {{12, 3}, {12, 1}}, {{0, 12}, {1, 12}}, {0, 3}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The scene's own rules are replaced before Init, and the bus is cleared after it, so the
    // counts below belong to this case's panel alone.
    dragon->listCollectObjDatas = c.rules;
    dragon->Init();
    bus->Clear();
    SendPanel(Panel(c.cells));
    EXPECT_EQ(dragon->godIndex, c.godIndex);
    EXPECT_EQ(dragon->CashReelPending(), c.starts > 0);
    EXPECT_EQ(UnTriggers("CashReelSpin"), 1) << "each scan withdraws the last presentation first";
    // Longer than the 2.5 s wait, so this case's starts have all fired before the next case clears
    // the bus.
    RunFor(3);
    EXPECT_EQ(Triggers("CashReelSpin"), c.starts);
  }
}

TEST_F(ThemesCollect, AServerSpinWithTwoWildDragonsStartsTheCashReels) {
  // Icon 12 at reel 0 row 0 and reel 1 row 1 of the server's panel.
  const std::vector<int32_t> panel = {12, 3, 4, 5, 6, 7, 12, 8, 9, 10, 3, 4, 5, 6, 7};
  EnterFromTile(kDragon, true, {themekit::Reply(1, {}, "0", panel)}, {"CashReelSpin"});
  // A fatal assertion inside a helper leaves only the helper, so the test has to stop itself here.
  if (HasFatalFailure()) return;
  auto* dragon = Controller<SlotDragonCollectController>("DragonCollect");
  ASSERT_NE(dragon, nullptr);
  Spin();
  // The child is looked up through its parent and kept, so the same object can be checked hidden
  // before the start and shown after it.
  engine::GameObject* view = engine::Find("CashReelBanner");
  engine::Transform* shown = view ? view->transform().Find("CashReels") : nullptr;
  ASSERT_NE(shown, nullptr) << "the machine scene shows the cash reels";
  engine::GameObject* banner = &shown->gameObject();
  EXPECT_FALSE(banner->ActiveInHierarchy());
  ASSERT_TRUE(RunUntil([&] { return Triggers("CashReelSpin") == 1; }, 15)) << "the cash reels started";
  EXPECT_TRUE(banner->ActiveInHierarchy()) << "the scene plays the cash reels";
  // Panel cells 0 and 6 in reel order: 0 * 3 + 0 and 1 * 3 + 1.
  EXPECT_EQ(dragon->godIndex, (std::vector<int32_t>{0, 4}));
  EXPECT_TRUE(log.Contains("SetCollectData[12,3,4,5,6,7,12,8,9,10,3,4,5,6,7]"));
}

TEST_F(ThemesCollect, CashReelsStartAfterTwoAndAHalfSecondsEvenAfterAReset) {
  EnterMachine(kJTW, {"CashReelSpin"});
  auto* jtw = Controller<JTWCollectController>("JTWCollect");
  ASSERT_NE(jtw, nullptr);
  const WhellsData hit = Panel({{0, 12}, {5, 12}, {11, 12}});
  SendPanel(hit);
  // 2.4 s and then 0.2 s more bracket the 2.5 s wait from both sides. The bus is not cleared in
  // this test, so the later counts of 2 and 3 include the earlier starts.
  RunFor(2.4);
  EXPECT_EQ(Triggers("CashReelSpin"), 0);
  RunFor(0.2);
  EXPECT_EQ(Triggers("CashReelSpin"), 1);

  // A reset while the wait runs clears the scan but leaves the waiting start running.
  SendPanel(hit);
  RunFor(1);
  TriggerManager::Broadcast("ResetReel", TriggerType::Trigger);
  // The scan's result and the pending start are separate state: an empty godIndex must not be
  // taken to mean that nothing is waiting.
  EXPECT_TRUE(jtw->godIndex.empty());
  EXPECT_TRUE(jtw->CashReelPending());
  RunFor(3);
  EXPECT_EQ(Triggers("CashReelSpin"), 2);
  EXPECT_FALSE(jtw->CashReelPending());
  // So does the next spin's panel without the icons.
  SendPanel(hit);
  RunFor(1);
  SendPanel(Panel({}));
  RunFor(3);
  EXPECT_EQ(Triggers("CashReelSpin"), 3);
  EXPECT_TRUE(jtw->godIndex.empty());
}

TEST_F(ThemesCollect, TheMineMachineStartsItsCashReelsOnThreeBonusIcons) {
  EnterMachine(kMine, {"CashReelSpin"});
  ASSERT_NE(Controller<SlotMineCollectController>("MineCollect"), nullptr) << "the machine scene places the controller";
  // The rule here is the scene's own. Both icons lie on reel 0; the third, added below in cell 6,
  // is on reel 1, so the count runs across the two reels.
  SendPanel(Panel({{0, 11}, {5, 11}}));
  RunFor(3);
  EXPECT_EQ(Triggers("CashReelSpin"), 0) << "two of three";
  SendPanel(Panel({{0, 11}, {5, 11}, {6, 11}}));
  RunFor(3);
  EXPECT_EQ(Triggers("CashReelSpin"), 1);
}

TEST_F(ThemesCollect, DragonStopSoundsAndMultiplierLabel) {
  EnterMachine(kDragon, {"slot008_004", "slot008_006", "slot008_007", "slot008_008"});
  auto* dragon = Controller<SlotDragonCollectController>("DragonCollect");
  ASSERT_NE(dragon, nullptr);
  std::vector<std::string> cues;
  // Clearing first makes the front event the sound of this stop; "-" stands for a silent one.
  auto landing = [&](int reel, std::vector<int32_t> icons) {
    bus->Clear();
    TriggerManager::Broadcast("ListenSingleReel", TriggerType::Trigger, std::to_string(reel), engine::Boxed(icons));
    cues.push_back(bus->events.empty() ? "-" : bus->events.front().id);
  };
  // A stop showing icon 12 moves the sequence one step, however many it shows: the two on reel 0
  // count once. Reel 2 has none and leaves the sequence where it was, so reel 3 gets the third
  // sound, which reel 4 then repeats.
  landing(0, {3, 12, 12});
  landing(1, {12, 4, 5});
  landing(2, {1, 2, 3});
  landing(3, {12, 1, 1});
  landing(4, {1, 12, 1});
  EXPECT_EQ(cues, (std::vector<std::string>{"slot008_006", "slot008_007", "-", "slot008_008", "slot008_008"}));
  landing(0, {12, 1, 1});
  EXPECT_EQ(cues.back(), "slot008_006") << "the leftmost reel starts the sequence again";

  engine::ui::Text* label = dragon->MultiWild.Get();
  ASSERT_NE(label, nullptr);
  TriggerManager::Broadcast("ShowMultiWild", TriggerType::Trigger, "3");
  // The sound has played by 2.7 s while the label is still empty; the text appears before 3.0 s.
  RunFor(2.7);
  EXPECT_EQ(label->text(), "") << "the label waits for the burst";
  EXPECT_EQ(bus->Count("slot008_004"), 1);
  RunFor(0.3);
  EXPECT_EQ(label->text(), "x3");
  // A value of -1 empties the label at once, with no wait.
  TriggerManager::Broadcast("ShowMultiWild", TriggerType::Trigger, "-1");
  EXPECT_EQ(label->text(), "");
  TriggerManager::Broadcast("ShowMultiWild", TriggerType::Trigger, "2");
  RunFor(3);
  EXPECT_EQ(label->text(), "x2");
  SendPanel(Panel({}));
  EXPECT_EQ(label->text(), "") << "a new spin clears the label";
}

TEST_F(ThemesCollect, EgyptColourReelsSkinAndTrails) {
  EnterMachine(kEgypt, {"CashReelSpin", "SetSpinType"});
  auto* egypt = Controller<EgyptCollectController>("EgyptCollect");
  ASSERT_NE(egypt, nullptr);
  ASSERT_EQ(egypt->cashReel.size(), 4u);
  // Cells 1 and 6 are both on reel 1. Icon 2 selects the blue set: skin 2, the blue coin sprite
  // and the trails' "blue" state.
  SendPanel(Panel({{1, 2}, {6, 2}}));
  ASSERT_EQ(bus->Texts("SetSpinType").size(), 1u) << "the cash-reel stop is asked for at once";
  const auto spinTypes = bus->Of("SetSpinType");
  const auto* type = spinTypes.front().object.As<SpinType>();
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(*type, SpinType::CashReelSpin);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(egypt->cashReel[i]->ActiveSelf(), i == 2) << "skin " << i;
  // The controller changes the sprite in the icon data that SlotUtility hands out, so the lookup
  // comes after the panel is sent.
  const SlotGameIconData* coin = SlotUtility::GetIconData(BetLadder::LevelID(), 12);
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->SpriteIconNormal, "Slot_212/CashBlue");
  EXPECT_FALSE(egypt->bigTrail->gameObject().ActiveSelf());
  RunFor(2.6);
  EXPECT_EQ(bus->Texts("CashReelSpin").size(), 1u);
  // The trails are checked a little after the start, once their animators have had time to enter
  // the state.
  RunFor(0.1);
  for (const auto& trail : egypt->smallTrail) {
    EXPECT_TRUE(trail->gameObject().ActiveSelf());
    EXPECT_TRUE(trail->GetCurrentAnimatorStateInfo(0).IsName("blue"));
  }
  EXPECT_TRUE(egypt->bigTrail->GetCurrentAnimatorStateInfo(0).IsName("blue"));
  // A reset hides the trails again.
  TriggerManager::Broadcast("ResetReel", TriggerType::Trigger);
  EXPECT_FALSE(egypt->smallTrail[0]->gameObject().ActiveSelf());
  EXPECT_FALSE(egypt->bigTrail->gameObject().ActiveSelf());
}

TEST_F(ThemesCollect, JackIgnoresPanelsAndPlaysTheSceneEffect) {
  EnterMachine(kJack, {"CashReelSpin"});
  auto* jack = Controller<SlotJackCollectController>("JackCollect");
  ASSERT_NE(jack, nullptr);
  SendPanel(Panel({{0, 12}, {5, 12}}));
  EXPECT_TRUE(jack->reelData.empty());
  // Count includes withdrawals, so zero also shows that no scan ran: on the Dragon machine even a
  // panel without a hit withdraws once.
  EXPECT_EQ(bus->Count("CashReelSpin"), 0);
  TriggerManager::Broadcast("SlotJackSceneEffect", TriggerType::Trigger);
  RunFor(0.1);
  EXPECT_TRUE(jack->animator->GetCurrentAnimatorStateInfo(0).IsName("Win"));
}

}  // namespace
