// The shipped table's mode toggles and bet buttons, clicked on screen: each toggle sends its mode
// event to the local seat, only the mode the seat is in shows, and a mode the seat leaves by
// itself (a touch, a fish click that locks) shows at once.
#include <gtest/gtest.h>

#include "engine/system_info.h"
#include "engine/ui/input_script.h"
#include "engine/ui/toggle.h"
#include "table_fixture.h"

namespace fishtest {
namespace {

class FireModeTest : public TableTest {
 protected:
  void SetUp() override {
    engine::SystemInfo::SetScreenSize(1280, 720);
    SitAtTable(1);
  }
  void Click(const std::string& path) {
    ASSERT_TRUE(engine::ui::InputScript::Run("click-on " + path));
    RunFor(0.1);
  }
  static bool On(const char* name) {
    return engine::Find(std::string("Table/ScaleView/FireModes/") + name)->GetComponent<engine::ui::Toggle>()->isOn();
  }
  static std::string Shown() {
    std::string s;
    for (const char* n : {"AutoFire", "AFKFire", "LockBtn"}) s += On(n) ? '1' : '0';
    return s;
  }
};

TEST_F(FireModeTest, EachToggleSetsItsModeAndOnlyTheSeatsModeShows) {
  PlayerSeat& s = Local();
  EXPECT_EQ(Shown(), "000");
  struct Step {
    const char* click;
    SeatShotType mode;
    const char* shown;
  } steps[] = {
      {"AutoFire", SeatShotType::AutoShot, "100"},  {"LockBtn", SeatShotType::LockShot, "001"},
      {"LockBtn", SeatShotType::NormalShot, "000"}, {"AFKFire", SeatShotType::AFKShot, "010"},
      {"AutoFire", SeatShotType::AutoShot, "100"},  {"AutoFire", SeatShotType::NormalShot, "000"},
  };
  for (const Step& step : steps) {
    Click(std::string("Table/ScaleView/FireModes/") + step.click);
    EXPECT_EQ(s.FireType, step.mode) << "after " << step.click;
    EXPECT_EQ(Shown(), step.shown) << "after " << step.click;
  }
}

TEST_F(FireModeTest, AModeTheSeatLeavesOrEntersByItselfShowsAtOnce) {
  PlayerSeat& s = Local();
  Click("Table/ScaleView/FireModes/LockBtn");
  ASSERT_EQ(s.FireType, SeatShotType::LockShot);
  s.Touch(false, {0, 0, 0});  // a release ends the lock
  RunFor(0.05);
  EXPECT_EQ(s.FireType, SeatShotType::NormalShot);
  EXPECT_EQ(Shown(), "000");

  // A click on a fish while the lock button is shown locks that fish.
  const FishView fish{"F1", 10003, {100, 100, 0}};
  fake.fish = {fish};
  TriggerManager::Broadcast("ClickFish", TriggerType::Trigger, "", engine::Boxed(fish));
  RunFor(0.05);
  EXPECT_EQ(s.FireType, SeatShotType::LockShot);
  EXPECT_EQ(s.TargetFishID, "F1");
  EXPECT_EQ(Shown(), "001");
}

TEST_F(FireModeTest, TheLocalSeatsBetButtonsStepThroughTheHallsBetsAndWrapAround) {
  PlayerSeat& s = Local();
  const std::string panel = "Table/ScaleView/Seat0/PlayerSeat/UI/";
  ASSERT_TRUE(engine::Find(panel + "BetPlus")->ActiveInHierarchy()) << "the local seat shows its bet buttons";
  engine::Transform* other = GameLogic::getSeat(2)->transform().Find("UI/BetPlus");
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->gameObject().ActiveInHierarchy()) << "another seat shows none";
  const int32_t first = s.BetIndex;
  const std::size_t n = s.BetIDList.size();
  ASSERT_GE(n, 2u);
  Click(panel + "BetPlus");
  EXPECT_EQ(s.BetIndex, (first + 1) % static_cast<int32_t>(n));
  EXPECT_EQ(s.BetID, s.BetIDList[static_cast<std::size_t>(s.BetIndex)]);
  Click(panel + "BetMinus");
  Click(panel + "BetMinus");
  EXPECT_EQ(s.BetIndex, (first + static_cast<int32_t>(n) - 1) % static_cast<int32_t>(n));
}

}  // namespace
}  // namespace fishtest
