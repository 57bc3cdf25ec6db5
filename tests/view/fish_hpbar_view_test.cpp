// The HP-bar fish table as a player meets it, offline, in the whole client: hall 5 of the
// fish-room lobby opens the table whose fish carry health bars; holding the pointer on the sea
// fires at the fish, a hit drains the fish's bar on the drawn picture (the health line shorter,
// the red line behind it), and after a bet raise a fish worth no more than the bet is drawn
// see-through and bullets pass it by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/random.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/input_script.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/view/painter.h"
#include "fish/fish_launch.h"
#include "fish/fishes/fish_f3.h"
#include "fish/lobby/lobby_logic.h"
#include "fish/table/game_logic.h"
#include "fish/table/player_seat.h"
#include "support/in_process_client.h"
#include "view/picture_checks.h"

namespace {

using engine::view::Rgb;

using clienttest::Box;

// The screen centre (from the bottom left) and the picture box (from the top left) of an
// interface object.
engine::Vec2 ScreenCentre(engine::GameObject& o) {
  engine::Vec3 corners[4];
  engine::ui::RectTransformUtility::GetWorldCorners(o.transform(), corners);
  const engine::ui::Camera* camera = engine::ui::RectTransformUtility::EventCameraOf(o);
  const engine::Vec2 a = engine::ui::RectTransformUtility::WorldToScreenPoint(camera, corners[0]);
  const engine::Vec2 b = engine::ui::RectTransformUtility::WorldToScreenPoint(camera, corners[2]);
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// The picture box (from the top left) of an interface object.
Box PictureBox(engine::GameObject& o, int height) { return clienttest::PictureBoxOf(o, height); }

// Pixels near a bar colour (the bars' fills are plain colours, so a wide tolerance).
int CountIn(const engine::view::Painter& p, Box b, Rgb colour) { return clienttest::CountIn(p, b, colour, 30); }

constexpr Rgb kHealth{51, 230, 77};   // the health line's fill (0.2, 0.9, 0.3)
constexpr Rgb kRedLine{230, 26, 26};  // the red line's fill (0.9, 0.1, 0.1)

class FishHPBarView : public clienttest::InProcessClient {
 protected:
  void Press(const std::string& line) {
    std::string error;
    ASSERT_TRUE(engine::ui::InputScript::Run(line, &error)) << error;
  }
  // Holds the pointer on a screen point a little longer than the fire period, then lets go.
  void HoldOn(engine::Vec2 p) {
    Press("down " + std::to_string(p.x) + " " + std::to_string(p.y));
    RunFor(0.35);
    Press("up " + std::to_string(p.x) + " " + std::to_string(p.y));
    RunFor(0.5);
  }
  void Play();
  // Live fish of the table with a shown bar and a proxy well inside the screen.
  std::vector<FishF3*> FishOnScreen() {
    std::vector<FishF3*> out;
    FishManager* registry = FishManager::instance;
    if (registry == nullptr) return out;
    for (Fish* f : registry->GetFishListCurrentGame()) {
      auto* f3 = dynamic_cast<FishF3*>(f);
      if (f3 == nullptr || f3->IsDead || !f3->HPBar || !f3->HPBar->HpObj || !f3->HPBar->HpObj->ActiveInHierarchy() ||
          !f3->Fish2D || !f3->Fish2D->ActiveInHierarchy())
        continue;
      const engine::Vec2 c = ScreenCentre(*f3->Fish2D);
      if (c.x > 150 && c.x < 1130 && c.y > 200 && c.y < 620) out.push_back(f3);
    }
    return out;
  }
};

// The client's whole run, in a process of its own: the in-process client's flow expects to boot
// once per process (earlier in-process runs of this executable leave the bus to themselves).
TEST_F(FishHPBarView, HitsDrainTheBarOnScreenAndFishWorthNoMoreThanTheBetTurnSeeThrough) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Play();
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

void FishHPBarView::Play() {
  engine::Random::InitState(11);
  BootToLobby();
  fish::EnterFishGame();
  ASSERT_TRUE(RunUntil([] { return engine::Find("RoomLobby/Halls/Hall5") != nullptr; }, 15));
  RunFor(1);
  Press("click-on RoomLobby/Halls/Hall5");
  ASSERT_TRUE(RunUntil(
      [] {
        GameLogic* g = GameLogic::GetInstance();
        PlayerSeat* s = g ? g->getLocalPlayerSeat() : nullptr;
        return s != nullptr && !s->BetIDList.empty() && dynamic_cast<FishManagerF3*>(FishManager::instance);
      },
      30))
      << "hall 5 opens the HP-bar table";
  PlayerSeat& seat = *GameLogic::GetInstance()->getLocalPlayerSeat();
  EXPECT_EQ(seat.BetID, 21);
  EXPECT_DOUBLE_EQ(seat.BetValue, 50);
  ASSERT_TRUE(RunUntil([&] { return !FishOnScreen().empty(); }, 40)) << "fish with bars swim in";

  // Fire at fish until one of them lives on with a drained bar that no other bar covers.
  const auto overlaps = [](Box a, Box b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; };
  // In the open: nothing else drawn over the bar (other bars, labels, buttons, pop-ups); the sea
  // and the fish pictures are drawn beneath the bars.
  const auto inside = [](engine::Transform* t, engine::Transform* root) {
    for (; t != nullptr; t = t->Parent())
      if (t == root) return true;
    return false;
  };
  const auto clear = [&](FishF3* f) {
    const Box box = PictureBox(*f->HPBar->HpObj, 720);
    for (engine::ui::Graphic* g : engine::FindObjectsOfType<engine::ui::Graphic>()) {
      if (!g->IsActiveAndEnabled() || g->VisibleColor().a <= 0.01f) continue;
      if (inside(&g->transform(), &f->HPBar->transform())) continue;
      if (FishManager::instance && inside(&g->transform(), &FishManager::instance->FishPool_2D->transform())) continue;
      const Box other = PictureBox(g->gameObject(), 720);
      if ((other.x1 - other.x0) * (other.y1 - other.y0) > 1280 * 720 / 2) continue;  // the sea
      if (overlaps(box, other)) return false;
    }
    return true;
  };
  FishF3* hit = nullptr;
  for (int shot = 0; shot < 120 && hit == nullptr; ++shot) {
    std::vector<FishF3*> fish = FishOnScreen();
    if (fish.empty()) {
      RunFor(1);
      continue;
    }
    HoldOn(ScreenCentre(*fish[static_cast<std::size_t>(shot) % fish.size()]->Fish2D));
    for (FishF3* f : FishOnScreen())
      if (f->HPBar->HPValue() < 0.9f && clear(f)) hit = f;
  }
  ASSERT_NE(hit, nullptr) << "no fish lived on with its bar drained in the open";
  EXPECT_FLOAT_EQ(hit->HPBar->BGValue(), 1.f) << "the red line trails the health";

  engine::view::Painter painter{1280, 720, VAREMO_ASSETS_DIR};
  ASSERT_TRUE(painter.Ok()) << painter.Error();
  painter.Paint();
  const Box drained = PictureBox(*hit->HPBar->HpObj, painter.Height());
  const int width = drained.x1 - drained.x0;
  ASSERT_GT(width, 40);
  // Left of the health value the health line, right of it the red line.
  const int edge = drained.x0 + static_cast<int>(static_cast<float>(width) * hit->HPBar->HPValue());
  const Box healthPart{drained.x0 + 3, drained.y0 + 3, edge - 3, drained.y1 - 3};
  const Box lostPart{edge + 3, drained.y0 + 3, drained.x1 - 3, drained.y1 - 3};
  const int lostArea = (lostPart.x1 - lostPart.x0) * (lostPart.y1 - lostPart.y0);
  ASSERT_GT(lostArea, 0);
  EXPECT_GT(CountIn(painter, lostPart, kRedLine), lostArea / 2) << "the drained part shows the red line";
  EXPECT_EQ(CountIn(painter, lostPart, kHealth), 0);
  EXPECT_GT(CountIn(painter, healthPart, kHealth), 0) << "the health line is drawn";
  for (FishF3* f : FishOnScreen()) {
    if (f == hit || f->HPBar->HPValue() < 1.f || !clear(f)) continue;
    const Box full = PictureBox(*f->HPBar->HpObj, painter.Height());
    EXPECT_EQ(CountIn(painter, full, kRedLine), 0) << "a bar never hit shows no red line";
    break;
  }

  // Raise the bet with the seat's own button until the cheapest fish (worth 2 x 50) is not worth more.
  engine::GameObject* plus = nullptr;
  for (engine::ui::Button* b : seat.gameObject().GetComponentsInChildren<engine::ui::Button>(true))
    if (b->name() == "BetPlus") plus = &b->gameObject();
  ASSERT_NE(plus, nullptr);
  const engine::Vec2 at = ScreenCentre(*plus);
  // A coin or a banner may pass over the button for a moment: the player presses again.
  for (int press = 0; press < 5 && seat.BetID == 21; ++press) {
    Press("click " + std::to_string(at.x) + " " + std::to_string(at.y));
    RunFor(0.3);
  }
  ASSERT_EQ(seat.BetID, 22);
  EXPECT_DOUBLE_EQ(seat.BetValue, 100);
  FishF3* cheap = nullptr;
  ASSERT_TRUE(RunUntil(
      [&] {
        for (FishF3* f : FishOnScreen())
          if (f->betvalue <= 100.f && !f->isSpecial) cheap = f;
        return cheap != nullptr;
      },
      30))
      << "a fish worth no more than 100 swims on screen";
  EXPECT_FALSE(cheap->CanHit);
  EXPECT_FLOAT_EQ(cheap->HPBar->Alpha(), 0.25f);
  const engine::ui::Image* picture = cheap->Fish2D->GetComponent<engine::ui::Image>();
  ASSERT_NE(picture, nullptr);
  EXPECT_LT(picture->color.a, 0.25f) << "drawn see-through";
  const float before = cheap->HPBar->HPValue();
  for (int i = 0; i < 4 && cheap->Fish2D && cheap->Fish2D->ActiveInHierarchy(); ++i)
    HoldOn(ScreenCentre(*cheap->Fish2D));
  if (cheap->HPBar) EXPECT_FLOAT_EQ(cheap->HPBar->HPValue(), before) << "bullets pass a fish that cannot be hit";
}

}  // namespace
