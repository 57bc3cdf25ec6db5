// The painter on small interface trees built here: what lies on top is what a click reaches
// (canvas sorting orders, sibling order), masks clip, canvas groups fade, sprites show their
// picture when a file holds it and a named box otherwise, texts follow their alignment and size,
// and world objects are drawn through the main camera (images, the shapes of per-kind drawers,
// collider outlines).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics2d.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui_test_util.h"
#include "engine/view/painter.h"
#include "engine/view/world_shapes.h"

using namespace engine;
using namespace engine::ui;
using engine::view::Painter;
using engine::view::Rgb;

namespace {

constexpr Rgb kBackground{24, 24, 32};

// A component of a kind the view does not know: drawn by its registered drawer.
class Marker : public Component {
 public:
  int kind = 7;
};

bool Near(Rgb a, Rgb b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

::testing::AssertionResult IsColour(Rgb got, Rgb want, int tolerance = 3) {
  if (Near(got, want, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                       << "), expected (" << int(want.r) << ", " << int(want.g) << ", " << int(want.b)
                                       << ")";
}

class PainterTest : public uitest::UiFixture {
 protected:
  // A picture of the 1280 x 720 screen, its sprite pictures under the test data.
  Painter painter{1280, 720, VAREMO_TEST_DATA_DIR};

  // The picture pixel at a canvas-centred position (overlay canvas at scale 1).
  Rgb At(Vec2 fromCentre) const {
    const Vec2 s = Screen(fromCentre);
    return painter.Pixel(static_cast<int>(s.x), 720 - static_cast<int>(s.y) - 1);
  }

  Image* Box(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size, Color color) {
    auto* image = Rect(name, parent, pos, size)->AddComponent<Image>();
    image->color = color;
    return image;
  }

  // White pixels in a picture rectangle (x, y from the top left).
  int WhiteIn(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Rgb p = painter.Pixel(x, y);
        if (p.r > 200 && p.g > 200 && p.b > 200) ++n;
      }
    return n;
  }
};

}  // namespace

TEST_F(PainterTest, WhatLiesOnTopIsWhatAClickReaches) {
  ASSERT_TRUE(painter.Ok()) << painter.Error();
  // A canvas made later but sorted lower, one sorted higher, and siblings in tree order.
  GameObject* high = Canvas("High", 5);
  GameObject* low = Canvas("Low", 0);
  Box("Red", high, {0, 0}, {200, 200}, {1, 0, 0, 1});
  Box("Blue", low, {0, 0}, {400, 400}, {0, 0, 1, 1});
  Box("Under", low, {300, 0}, {200, 200}, {1, 1, 0, 1});
  Box("Over", low, {350, 0}, {200, 200}, {0, 1, 0, 1});
  app.Tick();
  painter.Paint();

  struct Case {
    Vec2 at;
    Rgb colour;
    const char* hit;
  };
  for (const Case& c :
       {Case{{0, 0}, {255, 0, 0}, "Red"}, Case{{150, 150}, {0, 0, 255}, "Blue"}, Case{{230, 0}, {255, 255, 0}, "Under"},
        Case{{300, 0}, {0, 255, 0}, "Over"}, Case{{-500, 300}, kBackground, nullptr}}) {
    EXPECT_TRUE(IsColour(At(c.at), c.colour)) << c.at.x << ", " << c.at.y;
    GameObject* top = events->RaycastTop(Screen(c.at));
    EXPECT_EQ(top ? top->Name() : std::string("nothing"), c.hit ? c.hit : "nothing");
  }
}

TEST_F(PainterTest, MasksClipAndCanvasGroupsFade) {
  GameObject* canvas = Canvas("Main");
  // A mask showing its own grey graphic, and one hiding it; each with a larger child.
  Image* shown = Box("Shown", canvas, {-300, 0}, {100, 100}, {0.5f, 0.5f, 0.5f, 1});
  shown->gameObject().AddComponent<Mask>();
  Box("Inside", &shown->gameObject(), {20, 0}, {100, 300}, {0, 1, 0, 1});
  Image* hidden = Box("Hidden", canvas, {0, 0}, {100, 100}, {0.5f, 0.5f, 0.5f, 1});
  hidden->gameObject().AddComponent<Mask>()->showMaskGraphic = false;
  Box("Inside", &hidden->gameObject(), {0, 0}, {50, 50}, {0, 1, 0, 1});
  // A half-faded white box.
  Image* faded = Box("Faded", canvas, {300, 0}, {100, 100}, {1, 1, 1, 1});
  faded->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
  app.Tick();
  painter.Paint();

  EXPECT_TRUE(IsColour(At({-300, 0}), {0, 255, 0})) << "the child inside its mask";
  EXPECT_TRUE(IsColour(At({-300, 100}), kBackground)) << "the child beyond its mask is cut";
  EXPECT_TRUE(IsColour(At({-345, 0}), {128, 128, 128})) << "the mask's own graphic";
  EXPECT_TRUE(IsColour(At({0, 0}), {0, 255, 0}));
  EXPECT_TRUE(IsColour(At({40, 40}), kBackground)) << "a mask that hides its graphic draws nothing itself";
  EXPECT_TRUE(IsColour(At({300, 0}), {140, 140, 144}, 4)) << "half of white over the background";
}

TEST_F(PainterTest, SpritesShowTheirPictureOrANamedBox) {
  auto atlas = std::make_shared<SpriteAtlas>("Test");
  atlas->Add(Sprite{.name = "Quarters", .size = {4, 4}});
  atlas->Add(Sprite{.name = "Missing", .size = {4, 4}});
  SpriteAtlasLibrary::Register(atlas);
  GameObject* canvas = Canvas("Main");
  Image* picture = Box("Picture", canvas, {-200, 0}, {200, 200}, {1, 1, 1, 1});
  picture->SetSprite(atlas->GetSprite("Quarters"));
  Image* named = Box("Named", canvas, {200, 0}, {200, 200}, {0, 0, 1, 1});
  named->SetSprite(atlas->GetSprite("Missing"));
  // A horizontal fill shows its left part only.
  Image* filled = Box("Filled", canvas, {-200, -250}, {200, 100}, {1, 1, 1, 1});
  filled->SetSprite(atlas->GetSprite("Quarters"));
  filled->type = ImageType::Filled;
  filled->fillMethod = FillMethod::Horizontal;
  filled->SetFillAmount(0.5f);
  app.Tick();
  painter.Paint();

  // The picture's quarters: red top left, green top right, blue bottom left, white bottom right.
  EXPECT_TRUE(IsColour(At({-250, 50}), {255, 0, 0}));
  EXPECT_TRUE(IsColour(At({-150, 50}), {0, 255, 0}));
  EXPECT_TRUE(IsColour(At({-250, -50}), {0, 0, 255}));
  EXPECT_TRUE(IsColour(At({-150, -50}), {255, 255, 255}));
  // No file: a tile in the name's colour, tinted by the image's blue, with the sprite's name
  // written across its middle.
  const Rgb tile = At({200, 80});
  EXPECT_LE(tile.r + tile.g, 2) << "the blue tint keeps only the name colour's blue";
  EXPECT_FALSE(Near(tile, kBackground));
  EXPECT_GT(WhiteIn(840 - 100, 360 - 10, 840 + 100, 360 + 10), 20) << "the name \"Missing\"";
  EXPECT_TRUE(IsColour(At({-250, -270}), {0, 0, 255})) << "the filled part";
  EXPECT_TRUE(IsColour(At({-150, -270}), kBackground)) << "beyond the fill";
  EXPECT_EQ(painter.Stats().pictures, 2);
  EXPECT_EQ(painter.Stats().placeholders, 1);
  SpriteAtlasLibrary::Release("Test");
}

// What an opaque picture above hides whole is not drawn, and the picture is the same: a box it
// covers is skipped, a box that peeks out beside it and boxes under a translucent cover are drawn.
TEST_F(PainterTest, WhatAnOpaquePictureCoversWholeIsNotDrawn) {
  auto atlas = std::make_shared<SpriteAtlas>("Test");
  atlas->Add(Sprite{.name = "Quarters", .size = {4, 4}});
  SpriteAtlasLibrary::Register(atlas);
  GameObject* canvas = Canvas("Main");
  Box("Hidden", canvas, {-200, 0}, {100, 100}, {1, 0, 1, 1});
  Box("Peeking", canvas, {-200, 0}, {260, 60}, {1, 1, 0, 1});
  Box("Cover", canvas, {-200, 0}, {200, 200}, {1, 1, 1, 1})->SetSprite(atlas->GetSprite("Quarters"));
  Box("UnderGlass", canvas, {200, 0}, {100, 100}, {1, 0, 0, 1});
  Box("Glass", canvas, {200, 0}, {200, 200}, {0, 0, 1, 0.5f});
  app.Tick();
  painter.Paint();

  EXPECT_EQ(painter.Stats().covered, 1) << "only the box wholly under the opaque picture";
  EXPECT_TRUE(IsColour(At({-250, 20}), {255, 0, 0})) << "the picture on top";
  EXPECT_TRUE(IsColour(At({-320, 0}), {255, 255, 0})) << "the box peeking out beside it";
  EXPECT_TRUE(IsColour(At({200, 0}), {127, 0, 128}, 2)) << "red under half-clear blue";
  EXPECT_TRUE(IsColour(At({280, 0}), {12, 12, 144}, 2)) << "the background under half-clear blue";
  SpriteAtlasLibrary::Release("Test");
}

TEST_F(PainterTest, TextsFollowTheirAlignmentAndSize) {
  GameObject* canvas = Canvas("Main");
  auto label = [&](const std::string& name, Vec2 pos, TextAnchor alignment, int size) {
    auto* t = Rect(name, canvas, pos, {400, 200})->AddComponent<Text>();
    t->SetText("<b>Hello</b>");
    t->alignment = alignment;
    t->fontSize = size;
    return t;
  };
  label("TopLeft", {-300, 0}, TextAnchor::UpperLeft, 30);
  label("BottomRight", {300, 0}, TextAnchor::LowerRight, 30);
  label("Small", {-300, -250}, TextAnchor::MiddleCenter, 12);
  label("Large", {300, -250}, TextAnchor::MiddleCenter, 48);
  app.Tick();
  painter.Paint();

  // Picture rectangles of the two 400 x 200 labels: x 140..540 and 740..1140, y 260..460.
  EXPECT_GT(WhiteIn(140, 260, 340, 360), 40) << "upper left holds the text";
  EXPECT_EQ(WhiteIn(340, 360, 540, 460), 0) << "lower right of an upper-left label is empty";
  EXPECT_GT(WhiteIn(940, 360, 1140, 460), 40) << "lower right holds the text";
  EXPECT_EQ(WhiteIn(740, 260, 940, 360), 0);
  EXPECT_GT(WhiteIn(740, 510, 1140, 710), 4 * WhiteIn(140, 510, 540, 710)) << "a larger font covers more";
  EXPECT_GT(WhiteIn(140, 510, 540, 710), 0);
  EXPECT_EQ(painter.Stats().texts, 4);
}

TEST_F(PainterTest, WorldObjectsAreDrawnThroughTheMainCamera) {
  // An orthographic camera 10 units high over the 1280 x 720 screen: 72 pixels a unit.
  GameObject* cam = GameObject::Create("Camera");
  cam->SetTag("MainCamera");
  cam->transform().localPosition = {0, 0, -10};
  cam->AddComponent<ui::Camera>()->orthographicSize = 5;
  // An image on a world object: one unit square (100 pixels at 100 pixels a unit) at x = 3.
  GameObject* sprite = GameObject::Create("Coin");
  sprite->transform().localPosition = {3, 0, 0};
  auto* image = sprite->AddComponent<Image>();
  image->color = {1, 0.5f, 0, 1};
  image->SetSprite(std::make_shared<Sprite>(Sprite{.name = "Coin", .size = {100, 100}}));
  // A kind with its own drawer: a circle of diameter 2 at x = -3, labelled with its kind.
  engine::view::WorldShapes::Register<Marker>([](Marker& m, std::vector<engine::view::WorldShape>& out) {
    out.push_back(
        engine::view::WorldShape::Circle(m.transform().Position(), 2.f, {0, 1, 0, 1}, std::to_string(m.kind)));
  });
  GameObject* fish = GameObject::Create("Fish");
  fish->transform().localPosition = {-3, 0, 0};
  fish->AddComponent<Marker>();
  // A kind without a drawer: its collider's outline, a circle of radius 1 at y = 3.
  GameObject* bullet = GameObject::Create("Bullet");
  bullet->transform().localPosition = {0, 3, 0};
  bullet->AddComponent<CircleCollider2D>()->SetRadius(1);
  app.Tick();
  painter.Paint();
  engine::view::WorldShapes::Unregister<Marker>();

  const Rgb coin = painter.Pixel(640 + 216, 360 + 20);
  EXPECT_TRUE(coin.b == 0 && coin.r > 0 && !Near(coin, kBackground)) << "the image at x = 3, tinted orange";
  EXPECT_TRUE(IsColour(painter.Pixel(640 + 216 + 40, 360), kBackground)) << "half a unit wide each way";
  EXPECT_TRUE(IsColour(painter.Pixel(640 - 216, 360 + 60), {0, 255, 0})) << "the circle at x = -3";
  EXPECT_TRUE(IsColour(painter.Pixel(640 - 216 + 65, 360 + 65), kBackground)) << "outside the circle";
  const Rgb outline = painter.Pixel(640 + 72, 360 - 216);
  EXPECT_TRUE(IsColour(outline, {115, 230, 255}, 40)) << "the collider's outline";
  EXPECT_TRUE(IsColour(painter.Pixel(640 + 40, 360 - 216 + 30), kBackground)) << "an outline only";
  EXPECT_EQ(painter.Stats().shapes, 3);
  EXPECT_EQ(painter.Stats().placeholders, 1);
}

// Sprites without a picture: each a flat tile in its own name's colour (never white), the same
// name in the same colour wherever it stands, tinted by the image's colour, the name written in
// black or white, whichever reads on the tile.
TEST_F(PainterTest, SpritesWithoutAPictureAreTiledInTheirNamesColour) {
  auto atlas = std::make_shared<SpriteAtlas>("Tiles");
  const std::string names[] = {"Icon_01", "Icon_02", "Icon_03", "Wild", "Scatter", "Btn_Spin"};
  for (const std::string& n : names) atlas->Add(Sprite{.name = n, .size = {4, 4}});
  SpriteAtlasLibrary::Register(atlas);
  GameObject* canvas = Canvas("Main");
  for (int i = 0; i < 6; ++i)
    Box(names[i], canvas, {-500.f + 200.f * static_cast<float>(i), 200}, {150, 150}, {1, 1, 1, 1})
        ->SetSprite(atlas->GetSprite(names[i]));
  Box("Again", canvas, {-500, -100}, {150, 150}, {1, 1, 1, 1})->SetSprite(atlas->GetSprite("Icon_01"));
  Box("Red", canvas, {-300, -100}, {150, 150}, {1, 0, 0, 1})->SetSprite(atlas->GetSprite("Icon_02"));
  app.Tick();
  painter.Paint();

  std::vector<Rgb> tiles;
  for (int i = 0; i < 6; ++i) tiles.push_back(At({-500.f + 200.f * static_cast<float>(i) - 60, 260}));
  for (size_t i = 0; i < tiles.size(); ++i) {
    EXPECT_FALSE(tiles[i].r > 240 && tiles[i].g > 240 && tiles[i].b > 240) << names[i] << " is not white";
    EXPECT_FALSE(Near(tiles[i], kBackground, 8)) << names[i];
    for (size_t j = 0; j < i; ++j)
      EXPECT_FALSE(Near(tiles[i], tiles[j], 12)) << names[i] << " and " << names[j] << " look alike";
  }
  EXPECT_TRUE(IsColour(At({-560, -40}), tiles[0], 1)) << "one name, one colour";
  const Rgb red = At({-360, -40});
  EXPECT_TRUE(IsColour(red, {tiles[1].r, 0, 0}, 1)) << "the image's colour tints the tile";
  // The name across each tile's middle: pixels far from the tile's colour, all black or all white.
  for (int i = 0; i < 6; ++i) {
    const int cx = 140 + 200 * i, cy = 720 - 560;
    int black = 0, white = 0;
    for (int y = cy - 8; y < cy + 8; ++y)
      for (int x = cx - 70; x < cx + 70; ++x) {
        const Rgb p = painter.Pixel(x, y);
        black += p.r < 20 && p.g < 20 && p.b < 20;
        white += p.r > 235 && p.g > 235 && p.b > 235;
      }
    EXPECT_GT(std::max(black, white), 15) << names[i] << "'s name is written";
    EXPECT_EQ(std::min(black, white), 0) << names[i] << "'s name has one colour";
  }
  EXPECT_EQ(painter.Stats().placeholders, 8);
  SpriteAtlasLibrary::Release("Tiles");
}

// A turned image is drawn turned: a long thin bar at 90 degrees stands upright, at 45 degrees it
// crosses its bounding box from corner to corner and leaves the other corners empty.
TEST_F(PainterTest, TurnedImagesAreDrawnTurned) {
  GameObject* canvas = Canvas("Main");
  Image* upright = Box("Upright", canvas, {-300, 0}, {300, 20}, {1, 1, 1, 1});
  upright->transform().SetLocalEulerAngles({0, 0, 90});
  Image* slanted = Box("Slanted", canvas, {300, 0}, {300, 20}, {1, 1, 1, 1});
  slanted->transform().SetLocalEulerAngles({0, 0, 45});
  app.Tick();
  painter.Paint();

  EXPECT_TRUE(IsColour(At({-300, 120}), {255, 255, 255})) << "the turned bar reaches up";
  EXPECT_TRUE(IsColour(At({-300, -120}), {255, 255, 255}));
  EXPECT_TRUE(IsColour(At({-420, 0}), kBackground)) << "and no longer reaches sideways";
  // Counter-clockwise 45 degrees: from the lower left to the upper right.
  EXPECT_TRUE(IsColour(At({300 + 80, 80}), {255, 255, 255}));
  EXPECT_TRUE(IsColour(At({300 - 80, -80}), {255, 255, 255}));
  EXPECT_TRUE(IsColour(At({300 - 80, 80}), kBackground)) << "the bounding box's other corners stay empty";
  EXPECT_TRUE(IsColour(At({300 + 80, -80}), kBackground));
}

// The short cuts (opaque boxes written straight in, covered graphics skipped or filled only
// where they show, turned boxes of one colour filled and blended straight in) draw the picture
// the renderer draws without them, pixel for pixel.
TEST_F(PainterTest, ShortCutsDrawWhatTheRendererDraws) {
  auto atlas = std::make_shared<SpriteAtlas>("Test");
  atlas->Add(Sprite{.name = "Missing", .size = {4, 4}});
  SpriteAtlasLibrary::Register(atlas);
  GameObject* canvas = Canvas("Main");
  Box("Ground", canvas, {0, 0}, {1280, 720}, {0.2f, 0.3f, 0.4f, 1});
  Box("Under", canvas, {-300, 100}, {300, 200}, {1, 0, 0, 1});
  Box("Veil", canvas, {0, 0}, {1280, 720}, {0, 0, 0, 0.8f});
  Box("Glass", canvas, {-100, -50}, {500, 300}, {0.9f, 0.8f, 0.1f, 0.3f});
  for (float degrees : {20.f, 135.f}) {
    Image* turned = Box("Turned", canvas, {degrees * 2, 150}, {260, 90}, {0.1f, 0.9f, 0.5f, 0.6f});
    turned->transform().SetLocalEulerAngles({0, 0, degrees});
  }
  // Turned stand-in tiles with their names, translucent and opaque, at odd places and turns,
  // some running off the picture's edges.
  const struct {
    Vec2 at;
    float degrees;
    float alpha;
  } tiles[] = {{{-450.3f, -250.6f}, 33.3f, 0.7f}, {{500.5f, 250.25f}, -71.f, 0.45f}, {{-640, 330}, 12.f, 0.9f},
               {{630, -355}, 200.f, 1},           {{100.7f, -300.1f}, 90.f, 1},      {{-200, 300}, 180.f, 0.5f},
               {{250, 50}, 45.f, 0.02f}};
  for (const auto& t : tiles) {
    Image* tile = Box("Fish", canvas, t.at, {173.3f, 61.7f}, {1, 1, 1, t.alpha});
    tile->SetSprite(atlas->GetSprite("Missing"));
    tile->transform().SetLocalEulerAngles({0, 0, t.degrees});
  }
  Image* masked = Box("Window", canvas, {350, -200}, {200, 120}, {1, 1, 1, 1});
  masked->gameObject().AddComponent<Mask>();
  Box("Clipped", &masked->gameObject(), {60, 30}, {200, 200}, {0.3f, 0.3f, 1, 0.5f});
  Box("ClippedTurned", &masked->gameObject(), {-70, -20}, {150, 60}, {0.8f, 0.2f, 0.2f, 0.6f})
      ->transform()
      .SetLocalEulerAngles({0, 0, 25});
  // Two opaque tiles that cover the glass between them (neither alone does), and one over red.
  Box("Left", canvas, {-230, -50}, {260, 320}, {1, 1, 1, 1})->SetSprite(atlas->GetSprite("Missing"));
  Box("Right", canvas, {30, -50}, {262, 320}, {0.5f, 1, 0.5f, 1});
  Box("Lid", canvas, {-300, 100}, {320, 220}, {0, 0, 1, 1});
  app.Tick();
  painter.Paint();
  Painter plain{1280, 720, VAREMO_TEST_DATA_DIR};
  plain.DrawDirect(false);
  plain.Paint();

  EXPECT_GE(painter.Stats().covered, 1) << "the red box under the lid";
  int differ = 0;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) differ += painter.Pixel(x, y) == plain.Pixel(x, y) ? 0 : 1;
  EXPECT_EQ(differ, 0);
  EXPECT_TRUE(IsColour(At({-300, 100}), {0, 0, 255})) << "the lid";
  SpriteAtlasLibrary::Release("Test");
}
