// Every shipped machine as the player meets it: online against the local server drawing that
// machine's spins, entered from its lobby tile by clicks, the bet-level panel closed by a click and
// one spin played by a click on the spin button; the painted picture then shows every reel cell's
// symbol where the reel set places it, the spin's win line over the reels, the spin button, and
// nothing opaque over the reels.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/scene_data.h"
#include "view/slot_screen.h"

namespace {

struct Machine {
  int id;
  int32_t seed;  // the server's draw: a first spin that opens no feature over the reels
};

void PrintTo(const Machine& m, std::ostream* os) { *os << "machine " << m.id << " (seed " << m.seed << ")"; }

class EveryMachineScreen : public clienttest::SlotScreenClient, public ::testing::WithParamInterface<Machine> {};

TEST_P(EveryMachineScreen, ItsReelsSymbolsAndSpinButtonAreDrawn) {
  const Machine m = GetParam();
  const std::string name = "machine " + std::to_string(m.id);
  GoOnlineDrawing(m.id, m.seed);
  ASSERT_NE(engine::SceneData::LoadScene("StartUp"), nullptr);
  ASSERT_NO_FATAL_FAILURE(EnterFromTile(m.id));
  ExpectMachineOnScreen(name + " at entry", /*withBalance=*/false);
  // The seeded first spin wins along a line: the line is drawn over the reels while it is shown.
  engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ButtonSpin");
  ASSERT_TRUE(
      RunUntil([] { return SlotLineManager::instance && !SlotLineManager::instance->ShownLines().empty(); }, 20))
      << name << ": the spin's win line is shown";
  ExpectWinLinesOnScreen(name);
  ASSERT_NO_FATAL_FAILURE(WaitForTheSpinsEnd());
  ExpectMachineOnScreen(name + " after a spin", /*withBalance=*/false);
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryMachineScreen,
                         ::testing::Values(Machine{111, 1}, Machine{113, 1}, Machine{114, 1}, Machine{201, 1},
                                           Machine{205, 1}, Machine{206, 1}, Machine{207, 1}, Machine{208, 1},
                                           Machine{209, 1}, Machine{210, 1}, Machine{211, 1}, Machine{212, 1},
                                           Machine{213, 1}),
                         [](const ::testing::TestParamInfo<Machine>& info) { return std::to_string(info.param.id); });

}  // namespace
