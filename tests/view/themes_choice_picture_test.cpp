// The choices of the themed machines as the window shows them: each machine is played offline
// into its choice, a picture of the screen is written as a PNG at the choice, and every choice
// button is drawn where a click reaches it (its pixels change when the button is taken away).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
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
  /// A board of alike cards: every button under it that can be pressed (`buttons` unused).
  std::string board = {};
  /// Names the row in the test's name.
  std::string name = {};
  /// Buttons pressed through the pointer first, on the way to the choice.
  std::vector<std::string> first = {};
  /// Seconds the choice is left to settle before the picture.
  double settle = 1.5;
};

void PrintTo(const ChoiceRow& row, std::ostream* out) { *out << "machine " << row.machine << row.name; }

const ChoiceRow kRows[] = {
    {201, 16, {"HiFG", "AnyGame"}},
    {208, 2, {"spins_5", "spins_8", "spins_10", "spins_15", "spins_20"}},
    {211, 2, {"Spins5", "Spins8", "Spins10"}},
    {210, 4, {"Scene0", "Scene1"}},
    {113, 4, {"PickRail1", "PickRail2", "PickRail3"}},
    {213, 4, {"PickRail1", "PickRail2", "PickRail3"}},
    {209, 4, {"PathPick0", "PathPick1", "PathPick2", "PathPick3"}},
    {213, 16, {"WheelSpin"}},
    {207, 4, {"Ball1", "Ball2", "Ball3", "Ball4", "Ball5", "Ball6"}},
    {201, 8, {}, "FaJackpot", "Jackpot"},
    {210, 4, {}, "Items", "Items", {"Scene0"}, 4},
    {206, 4, {"Collect"}},
};

/// The buttons under `root` that are shown and can be pressed.
std::vector<engine::GameObject*> PressableUnder(engine::GameObject* root) {
  std::vector<engine::GameObject*> found, open = {root};
  while (!open.empty()) {
    engine::GameObject* object = open.back();
    open.pop_back();
    for (int i = 0; i < object->ChildCount(); ++i) open.push_back(object->Child(i));
    auto* button = object->GetComponent<engine::ui::Button>();
    if (object != root && object->ActiveInHierarchy() && button && button->interactable()) found.push_back(object);
  }
  return found;
}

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
  auto buttons = [&] {
    std::vector<engine::GameObject*> found;
    if (!row.board.empty()) {
      engine::GameObject* board = engine::Find(row.board);
      if (board && board->ActiveInHierarchy()) found = PressableUnder(board);
      return found;
    }
    for (const std::string& name : row.buttons) {
      engine::GameObject* b = engine::Find(name);
      if (!b || !b->ActiveInHierarchy()) return std::vector<engine::GameObject*>{};
      found.push_back(b);
    }
    return found;
  };
  for (const std::string& press : row.first)
    ASSERT_TRUE(RunUntil([&] { return PressIfShown(press); }, 30)) << press << " pressed (" << Covered() << ")";
  ASSERT_TRUE(RunUntil([&] { return !buttons().empty(); }, 30)) << "the choice opened";
  RunFor(row.settle);
  const std::vector<engine::GameObject*> shown = buttons();
  ASSERT_FALSE(shown.empty()) << "the choice stays open";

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
  if (!std::getenv("VAREMO_KEEP_PICTURES")) std::filesystem::remove(file);
  ASSERT_TRUE(picture) << error;

  std::vector<engine::Vec2> points;
  std::vector<engine::view::Rgb> before;
  for (engine::GameObject* button : shown) {
    const std::optional<engine::Vec2> at =
        button->transform().IsRect()
            ? std::optional<engine::Vec2>(engine::ui::RectTransformUtility::ScreenCenter(button->transform()))
            : engine::ui::PointerInput::ScreenPointOf(button->Name());
    ASSERT_TRUE(at) << button->Name();
    const engine::Vec2 point = *at;
    ASSERT_TRUE(point.x >= 0 && point.y >= 0 && point.x < picture->width && point.y < picture->height)
        << button->Name() << " stands in the window (its centre at " << point.x << ", " << point.y << ")";
    engine::GameObject* top = engine::ui::EventSystem::current()->RaycastTop(point);
    bool reached = false;
    for (engine::GameObject* o = top; o && !reached; o = o->Parent()) reached = o == button;
    EXPECT_TRUE(reached) << "a click at " << button->Name() << " reaches it, not "
                         << (top ? top->Name() : std::string("nothing"));
    points.push_back(point);
    const int x = static_cast<int>(point.x), y = picture->height - static_cast<int>(point.y) - 1;
    before.push_back(picture->At(x, y));
  }
  for (engine::GameObject* button : shown) button->SetActive(false);
  painter.Paint();
  for (size_t i = 0; i < shown.size(); ++i)
    EXPECT_NE(PixelAt(painter, points[i]), before[i])
        << shown[i]->Name() << " is drawn in the picture (colour " << int(before[i].r) << "," << int(before[i].g) << ","
        << int(before[i].b) << ")";
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeChoicePicture, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<ChoiceRow>& info) {
                           const ChoiceRow& row = info.param;
                           return "Machine" + std::to_string(row.machine) + "_" +
                                  (row.name.empty() ? row.buttons.front() : row.name);
                         });

}  // namespace
