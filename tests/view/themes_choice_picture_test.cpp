// The choices of the themed machines as the window shows them: each machine is played offline
// into its choice, a picture of the screen is written as a PNG at the choice, and every choice
// button is drawn where a click reaches it (its pixels change when the button is taken away).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/system_info.h"
#include "engine/view/painter.h"
#include "slot/themes_kit.h"

namespace {

struct ChoiceRow {
  int32_t machine;
  /// The feature bits of the demo panel that leads to the choice.
  uint32_t bits;
  std::vector<std::string> buttons;
};

void PrintTo(const ChoiceRow& row, std::ostream* out) { *out << "machine " << row.machine; }

const ChoiceRow kRows[] = {
    {201, 16, {"HiFG", "AnyGame"}},
    {208, 2, {"spins_5", "spins_8", "spins_10", "spins_15", "spins_20"}},
    {211, 2, {"Spins5", "Spins8", "Spins10"}},
    {210, 4, {"Scene0", "Scene1"}},
    {113, 4, {"PickRail1", "PickRail2", "PickRail3"}},
    {213, 4, {"PickRail1", "PickRail2", "PickRail3"}},
    {209, 4, {"PathPick0", "PathPick1", "PathPick2", "PathPick3"}},
    {213, 16, {"WheelSpin"}},
};

class ThemeChoicePicture : public themekit::ThemeMachine, public ::testing::WithParamInterface<ChoiceRow> {
 protected:
  /// The picture pixel under a screen point (screen y grows upwards, picture rows downwards).
  static engine::view::Rgb PixelAt(const engine::view::Painter& painter, engine::Vec2 screen) {
    return painter.Pixel(static_cast<int>(screen.x), painter.Height() - static_cast<int>(screen.y) - 1);
  }
};

TEST_P(ThemeChoicePicture, TheChoiceIsDrawnWithItsButtonsWhereAClickReachesThem) {
  const ChoiceRow& row = GetParam();
  EnterMachine(row.machine);
  if (HasFatalFailure()) return;
  std::shared_ptr<BetResultData> result;
  for (const WhellsData& panel : DemoPanels())
    if ((static_cast<uint32_t>(panel.resultProcessType) & row.bits) == row.bits) {
      result = DemoSpinSource::ToResult(panel);
      break;
    }
  ASSERT_NE(result, nullptr) << "the machine has a demo panel into its choice";
  Play(result);
  auto shown = [&] {
    for (const std::string& name : row.buttons) {
      engine::GameObject* b = engine::Find(name);
      if (!b || !b->ActiveInHierarchy()) return false;
    }
    return true;
  };
  ASSERT_TRUE(RunUntil(shown, 30)) << "the choice opened";
  RunFor(0.5);

  engine::view::Painter painter(engine::SystemInfo::ScreenWidth(), engine::SystemInfo::ScreenHeight(),
                                VAREMO_ASSETS_DIR);
  ASSERT_TRUE(painter.Ok()) << painter.Error();
  painter.Paint();
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("varemo-choice-" + std::to_string(::getpid()) + "-" + std::to_string(row.machine) + ".png");
  std::string error;
  ASSERT_TRUE(painter.SavePng(file, &error)) << error;
  const std::optional<engine::view::Picture> picture = engine::view::ReadPng(file, &error);
  std::filesystem::remove(file);
  ASSERT_TRUE(picture) << error;

  std::vector<engine::Vec2> points;
  std::vector<engine::view::Rgb> before;
  for (const std::string& name : row.buttons) {
    const std::optional<engine::Vec2> point = engine::ui::PointerInput::ScreenPointOf(name);
    ASSERT_TRUE(point) << name;
    engine::GameObject* top = engine::ui::EventSystem::current()->RaycastTop(*point);
    EXPECT_EQ(top ? top->Name() : std::string("nothing"), name) << "a click at " << name << " reaches it";
    points.push_back(*point);
    const int x = static_cast<int>(point->x), y = picture->height - static_cast<int>(point->y) - 1;
    before.push_back(picture->At(x, y));
  }
  for (const std::string& name : row.buttons) engine::Find(name)->SetActive(false);
  painter.Paint();
  for (size_t i = 0; i < row.buttons.size(); ++i)
    EXPECT_NE(PixelAt(painter, points[i]), before[i])
        << row.buttons[i] << " is drawn in the picture (colour " << int(before[i].r) << "," << int(before[i].g) << ","
        << int(before[i].b) << ")";
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeChoicePicture, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ChoiceRow>& info) {
                           return "Machine" + std::to_string(info.param.machine) + "_" + info.param.buttons.front();
                         });

}  // namespace
