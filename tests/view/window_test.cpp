// The window on SDL's offscreen driver: mouse presses at window points reach the engine's event
// system at the screen point under them, also once the window is resized (the picture letterboxed
// in it); a move while pressed drags; Escape is the back key; closing the window ends the pumping.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/selectable.h"
#include "engine/ui_test_util.h"
#include "engine/view/painter.h"
#include "engine/view/window.h"

namespace {

using engine::ui::Input;

// A drag handler that counts its drag events.
class DragProbe : public engine::Component,
                  public engine::ui::IBeginDragHandler,
                  public engine::ui::IDragHandler,
                  public engine::ui::IEndDragHandler {
 public:
  void OnBeginDrag(engine::ui::PointerEventData&) override { ++begins; }
  void OnDrag(engine::ui::PointerEventData& e) override { moved = moved + e.delta; }
  void OnEndDrag(engine::ui::PointerEventData&) override { ++ends; }
  int begins = 0, ends = 0;
  engine::Vec2 moved{};
};
using engine::ui::KeyCode;

class WindowTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    UiFixture::SetUp();
    window = std::make_unique<engine::view::Window>(1280, 720, "test");
    // A button 200 x 100 at 300 pixels right of the screen's centre.
    engine::GameObject* button = Rect("Ok", Canvas("Main"), {300, 0}, {200, 100});
    button->AddComponent<engine::ui::Image>();
    button->AddComponent<engine::ui::Button>()->onClick.AddListener([this] { ++clicks; });
    app.Tick();
  }
  void TearDown() override {
    window.reset();
    UiFixture::TearDown();
  }

  void Button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(window->Handle());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  void Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(window->Handle());
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }

  // Shows a frame, then presses and releases the left button at a window point.
  void ClickAt(int x, int y) {
    window->Show(painter.Surface());
    Button(SDL_MOUSEBUTTONDOWN, x, y);
    Button(SDL_MOUSEBUTTONUP, x, y);
    EXPECT_TRUE(window->Pump(1280, 720, 1280, 720));
    app.Tick();
  }

  engine::view::Painter painter{1280, 720, VAREMO_TEST_DATA_DIR};
  std::unique_ptr<engine::view::Window> window;
  int clicks = 0;
};

TEST_F(WindowTest, ClicksReachTheButtonUnderThemAtAnyWindowSize) {
  ASSERT_TRUE(window->Ok()) << window->Error();
  ClickAt(940, 360);  // the button's centre
  EXPECT_EQ(clicks, 1);
  ClickAt(640, 360);  // the screen's centre: nothing there
  EXPECT_EQ(clicks, 1);
  ClickAt(940, 300);  // 60 pixels above the centre: beyond the button's top edge at 310
  EXPECT_EQ(clicks, 1);

  // Half the size and twice as wide: the picture sits at 320..960 x 0..360 of 1280 x 360.
  SDL_SetWindowSize(window->Handle(), 1280, 360);
  ClickAt(320 + 470, 180);
  EXPECT_EQ(clicks, 2) << "the button's centre, scaled and letterboxed";
  ClickAt(470, 180);
  EXPECT_EQ(clicks, 2) << "the same window point as the button's centre before the resize";
}

TEST_F(WindowTest, AMoveWhilePressedDragsWhatIsUnderThePress) {
  engine::GameObject* list = Rect("List", engine::Find("Main"), {-300, 0}, {300, 300});
  list->AddComponent<engine::ui::Image>();
  auto* probe = list->AddComponent<DragProbe>();
  app.Tick();
  window->Show(painter.Surface());
  Button(SDL_MOUSEBUTTONDOWN, 340, 360);
  EXPECT_TRUE(window->Pump(1280, 720, 1280, 720));
  app.Tick();
  Motion(350, 330);
  Motion(380, 300);  // the moves of one frame reach the engine as one
  EXPECT_TRUE(window->Pump(1280, 720, 1280, 720));
  app.Tick();
  EXPECT_EQ(probe->begins, 1);
  EXPECT_EQ(probe->moved, (engine::Vec2{40, 60})) << "screen y grows upward";
  Button(SDL_MOUSEBUTTONUP, 380, 300);
  EXPECT_TRUE(window->Pump(1280, 720, 1280, 720));
  app.Tick();
  EXPECT_EQ(probe->ends, 1);
  EXPECT_EQ(clicks, 0);
}

TEST_F(WindowTest, EscapeIsTheBackKeyAndClosingEndsThePump) {
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&key);
  EXPECT_TRUE(window->Pump(1280, 720, 1280, 720));
  app.Tick();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  key.type = SDL_KEYUP;
  SDL_PushEvent(&key);
  EXPECT_TRUE(window->Pump(1280, 720, 1280, 720));
  app.Tick();
  app.Tick();
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(window->Pump(1280, 720, 1280, 720));
}

}  // namespace
